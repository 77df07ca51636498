#pragma once
// The device status object of a bound session: the printer's status tables, jobs and character
// sets, read on request into the exported records.

#include "devcomm/api/CPSWTarget.h"
#include "devcomm/api/plvcomm.h"

#include <vector>

class IPSWPluginUSM;
namespace NPswStatusRows {
struct CMessageKey;
}

// `init` sets the target (no traffic). Each count operation empties the rows of its kind, walks
// the table with one get-data client, keeps the rows and writes their number; a failing read
// returns its status, keeps the rows read before it and leaves the count unwritten. The row
// copies answer from the rows of the last count call (-11 for an index not below their
// number) and never talk to the printer. A failing SNMP step is logged to the "PSW" log with
// its name and status.
//
// The read community is used only when one was set; the write community, which only the job
// cancel uses, has no default: without one (and not over SNMPv3) a cancel sends nothing and
// answers -8. A community longer than 255 characters is refused (the setter answers -2 and
// the community stays unset), never cut. One thread at a time.
class CPSWDeviceStatus
{
public:
    static constexpr size_t kCommunitySize = 256;

    CPSWDeviceStatus();
    ~CPSWDeviceStatus();
    CPSWDeviceStatus(const CPSWDeviceStatus&) = delete;
    CPSWDeviceStatus& operator=(const CPSWDeviceStatus&) = delete;

    // As CPSWDevCommOption::Init.
    LONG init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* plugin, ULONG timeout,
              ULONG retries, ULONG max_size);
    LONG set_read_community(const char* community);
    LONG set_write_community(const char* community);

    LONG count_storage(INT32* count);
    LONG count_devices(INT32* count);
    LONG count_input_trays(INT32* count);
    // The input trays with the vendor's tray column: -1 (the rows kept) when the printer has no
    // input tray; a vendor column that fails or has no rows gives every tray -1.
    LONG count_input_trays_ex(INT32* count);
    LONG count_output_trays(INT32* count);
    // Only the toner rows of the marker supplies (type 3).
    LONG count_toners(INT32* count);
    LONG count_alerts(INT32* count);
    // Kind 0 every job, 1 those whose state is not 17, 2 those whose state is 17 (other kinds
    // -2). Reads the vendor character set first while it is still 0 (its failure is returned
    // before the job rows are touched); each job costs three further GETs for its localised
    // texts. A failure inside a row ends the walk with its status, the rows before it kept.
    LONG count_jobs(ULONG kind, INT32* count);

    LONG get_storage(ULONG index, PSWStorageInfo* out) const { return Copy(m_storage, index, out); }
    LONG get_device(ULONG index, PSWDeviceInfo* out) const { return Copy(m_devices, index, out); }
    LONG get_input_tray(ULONG index, PSWInputTrayInfo* out) const { return Copy(m_inputTrays, index, out); }
    LONG get_input_tray_ex(ULONG index, PSWInputTrayInfoEx* out) const { return Copy(m_inputTraysEx, index, out); }
    LONG get_output_tray(ULONG index, PSWOutputTrayInfo* out) const { return Copy(m_outputTrays, index, out); }
    LONG get_toner(ULONG index, PSWTonerInfo* out) const { return Copy(m_toners, index, out); }
    LONG get_alert(ULONG index, PSWAlertInfo* out) const { return Copy(m_alerts, index, out); }
    LONG get_job(ULONG index, PSWJobInfo* out) const { return Copy(m_jobs, index, out); }

    // Reads the printer status table now: the record of its last row, all zero when it has
    // none; on a failure the record is not written.
    LONG get_printer_info(PSWPrinterInfo* out);
    // One SET of the job's cancel column (instance 101 and the identifier's octets with their
    // number first) to 1414: 0, -7 when the printer does not know the job, -8 without a write
    // community.
    LONG cancel_job(const char* jobId);
    // Reads the standard (0) or the vendor (1) character set and answers it; other values -2.
    LONG get_char_set(ULONG which, INT32* out);

protected:
    // Protected so that a test's subclass can point the object at an agent's own port.
    CPSWTarget m_target;

private:
    template <class T> static LONG Copy(const std::vector<T>& rows, ULONG index, T* out)
    {
        if (!out) return -2;
        if (index >= rows.size()) return -11;
        *out = rows[index];
        return 0;
    }
    LONG OpenReader(const char* where, const char* community, IPmcGetData** client) const;
    template <class T, class Decode>
    LONG ReadTable(const char* where, const char* const* columns, size_t count, std::vector<T>* rows,
                   Decode decode);
    // The character-set reader of the two columns into *cache.
    LONG ReadCharSet(const char* where, const char* column, const char* table, INT32* cache);
    // A localised job text into the field.
    LONG ReadMessage(const NPswStatusRows::CMessageKey& key, char (&field)[256]) const;

    char m_readCommunity[kCommunitySize];
    bool m_readCommunitySet = false;
    char m_writeCommunity[kCommunitySize];
    bool m_writeCommunitySet = false;
    std::vector<PSWStorageInfo> m_storage;
    std::vector<PSWDeviceInfo> m_devices;
    std::vector<PSWInputTrayInfo> m_inputTrays;
    std::vector<PSWInputTrayInfoEx> m_inputTraysEx;
    std::vector<PSWOutputTrayInfo> m_outputTrays;
    std::vector<PSWTonerInfo> m_toners;
    std::vector<PSWAlertInfo> m_alerts;
    std::vector<PSWJobInfo> m_jobs;
    PSWPrinterInfo m_printer = {};
    INT32 m_standardCharSet = 0;
    INT32 m_vendorCharSet = 0;
};
