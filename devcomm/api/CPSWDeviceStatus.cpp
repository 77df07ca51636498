/*
 * Reads a printer's status tables, jobs and character sets over SNMP, and sends the SET that
 * cancels a job. Most count operations give a fixed column list and a row decoder to ReadTable,
 * which walks the table and fills the member vector that the matching row getter later copies
 * from. Extended trays, jobs and character sets drive the reader themselves because they need
 * further requests. Each client is opened from the target that init fills, so init comes first.
 * The cached vendor character set is shared state: job texts cannot be requested without it.
 */
#include "devcomm/api/CPSWDeviceStatus.h"

#include "devcomm/api/psw_reader.h"
#include "devcomm/api/psw_status_rows.h"
#include "devcomm/logging/pmc_log_secrets.h"

#include <cstdio>
#include <cstring>
#include <string>

using NPswReader::CReader;
using NPswReader::CRow;

namespace {

// The job state that count_jobs filters on: kind 2 keeps the jobs in it, kind 1 all the others.
constexpr INT32 kJobDone = 17;
constexpr const char kMessageColumn[] = "1.3.6.1.4.1.253.8.51.5.1.1.4";
constexpr const char kCancelColumn[] = "1.3.6.1.4.1.253.8.76.3.2.1.1";
constexpr int kCancelValue = 1414;
constexpr const char kVendorTrayColumn[] = "1.3.6.1.4.1.297.2.9999.43.8.2.1.2";

// A community into its field; -2 (the field emptied) for null or a text that does not fit.
LONG StoreCommunity(const char* community, char (&field)[CPSWDeviceStatus::kCommunitySize], bool* set,
                    const char* where)
{
    // Emptied before the check, so a refused call also drops the community stored earlier.
    NPmcLogSecrets::wipe(field, sizeof field);
    *set = false;
    // Null is given the length of the whole field and so takes the same refusal as a text that is
    // too long. With 256 bytes, 255 characters fit and 256 do not; strnlen reads no further than
    // that.
    const size_t length = community ? strnlen(community, sizeof field) : sizeof field;
    if (length >= sizeof field) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] the community is missing or longer than %zu characters. %d",
                where, sizeof field - 1, NPmcStatus::kBadArgument);
        return NPmcStatus::kBadArgument;
    }
    // No terminator is copied: at most 255 bytes are written, and the text ends at the zeros the
    // wipe is relied on to leave. An empty text is accepted too and counts as set, which is why a
    // separate flag is kept.
    std::memcpy(field, community, length);
    *set = true;
    return NPmcStatus::kOk;
}

} // namespace

CPSWDeviceStatus::CPSWDeviceStatus()
{
    std::memset(m_readCommunity, 0, sizeof m_readCommunity);
    std::memset(m_writeCommunity, 0, sizeof m_writeCommunity);
}

CPSWDeviceStatus::~CPSWDeviceStatus()
{
    NPmcLogSecrets::wipe(m_readCommunity, sizeof m_readCommunity);
    NPmcLogSecrets::wipe(m_writeCommunity, sizeof m_writeCommunity);
}

LONG CPSWDeviceStatus::init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* plugin,
                            ULONG timeout, ULONG retries, ULONG max_size)
{
    return m_target.Init(protocol, address, plugin, timeout, retries, max_size, "CPSWDeviceStatus::init");
}

LONG CPSWDeviceStatus::set_read_community(const char* community)
{
    return StoreCommunity(community, m_readCommunity, &m_readCommunitySet, "CPSWDeviceStatus::set_read_community");
}

LONG CPSWDeviceStatus::set_write_community(const char* community)
{
    return StoreCommunity(community, m_writeCommunity, &m_writeCommunitySet,
                          "CPSWDeviceStatus::set_write_community");
}

// Callers pass null, not an empty text, to say that no community was set.
LONG CPSWDeviceStatus::OpenReader(const char* where, const char* community, IPmcGetData** client) const
{
    return m_target.OpenClient(where, false, false, community, client);
}

// Decode fills one record from one row. It returns false when the row cannot be used, which ends
// the read with the reader's missing status, and it may clear keep to pass over a row without
// failing. Rows stored before a failure stay in the vector.
template <class T, class Decode>
LONG CPSWDeviceStatus::ReadTable(const char* where, const char* const* columns, size_t count,
                                 std::vector<T>* rows, Decode decode)
{
    // Cleared before the client is opened, so even a failed opening leaves no rows of an earlier
    // call behind.
    rows->clear();
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &client));
    // No path below destroys the client; its release is left to the reader.
    CReader reader(client, where, false);
    for (size_t i = 0; i < count; ++i) PSW_TRY(reader.add(columns[i]));
    // The first column drives the walk, so the order of a column list matters and its first entry
    // cannot be swapped freely.
    PSW_TRY(reader.walk(columns[0]));
    return reader.each_row([&](CRow& row) -> LONG {
        T record;
        bool keep = true;
        if (!decode(row, &record, &keep)) return reader.missing();
        if (keep) rows->push_back(record);
        return NPmcStatus::kOk;
    });
}

// Counts through ReadTable with a decoder that keeps every row.
#define PSW_COUNT(where, columns, rows, decoder)                                                             \
    do {                                                                                                     \
        const LONG read = ReadTable(where, columns, sizeof columns / sizeof columns[0], &rows,               \
                                    [](CRow& row, auto* record, bool*) { return decoder(row, record); });    \
        if (read != NPmcStatus::kOk) return read;                                                            \
        if (count) *count = static_cast<INT32>(rows.size());                                                 \
        return NPmcStatus::kOk;                                                                              \
    } while (0)

// PSW_COUNT returns from the enclosing function on success and on failure, so nothing placed after
// it would run. It uses the parameter count by name, and it needs a real array for the columns,
// because it takes their number with sizeof.
LONG CPSWDeviceStatus::count_storage(INT32* count)
{
    static const char* const kColumns[] = {"1.3.6.1.2.1.25.2.3.1.2", "1.3.6.1.2.1.25.2.3.1.4",
                                           "1.3.6.1.2.1.25.2.3.1.5", "1.3.6.1.2.1.25.2.3.1.3"};
    PSW_COUNT("CPSWDeviceStatus::count_storage", kColumns, m_storage, NPswStatusRows::storage);
}

LONG CPSWDeviceStatus::count_devices(INT32* count)
{
    static const char* const kColumns[] = {"1.3.6.1.2.1.25.3.2.1.2", "1.3.6.1.2.1.25.3.2.1.5",
                                           "1.3.6.1.2.1.25.3.2.1.3"};
    PSW_COUNT("CPSWDeviceStatus::count_devices", kColumns, m_devices, NPswStatusRows::device);
}

namespace {

// Columns of the Printer MIB's input tray table. The plain and the extended tray count share this
// list and the same decoder, so a change here affects both.
const char* const kInputTrayColumns[] = {
    "1.3.6.1.2.1.43.8.2.1.2",  "1.3.6.1.2.1.43.8.2.1.3",  "1.3.6.1.2.1.43.8.2.1.4",  "1.3.6.1.2.1.43.8.2.1.5",
    "1.3.6.1.2.1.43.8.2.1.6",  "1.3.6.1.2.1.43.8.2.1.7",  "1.3.6.1.2.1.43.8.2.1.8",  "1.3.6.1.2.1.43.8.2.1.9",
    "1.3.6.1.2.1.43.8.2.1.10", "1.3.6.1.2.1.43.8.2.1.11", "1.3.6.1.2.1.43.8.2.1.12", "1.3.6.1.2.1.43.8.2.1.13",
    "1.3.6.1.2.1.43.8.2.1.18", "1.3.6.1.2.1.43.8.2.1.21", "1.3.6.1.2.1.43.8.2.1.22",
};

} // namespace

LONG CPSWDeviceStatus::count_input_trays(INT32* count)
{
    PSW_COUNT("CPSWDeviceStatus::count_input_trays", kInputTrayColumns, m_inputTrays,
              NPswStatusRows::input_tray);
}

// Makes two passes: the standard tray table, whose failure is returned, then the vendor column,
// whose failure is not. The two are joined by row position, not by instance.
LONG CPSWDeviceStatus::count_input_trays_ex(INT32* count)
{
    const char* const where = "CPSWDeviceStatus::count_input_trays_ex";
    m_inputTraysEx.clear();
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &client));
    CReader reader(client, where, false);
    for (const char* column : kInputTrayColumns) PSW_TRY(reader.add(column));
    PSW_TRY(reader.walk(kInputTrayColumns[0]));
    PSW_TRY(reader.each_row([&](CRow& row) -> LONG {
        PSWInputTrayInfoEx record = {};
        if (!NPswStatusRows::input_tray(row, &record.tray)) return reader.missing();
        // Set before the second pass, so a tray that the pass does not reach already has its final
        // value.
        record.vendor_value = -1;
        m_inputTraysEx.push_back(record);
        return NPmcStatus::kOk;
    }));
    // The vendor column on the same client; what it cannot give leaves the trays at -1.
    const CPSWTarget& t = m_target;
    // The same client is initialised again with the same target values before the vendor walk. The
    // first step that fails skips the rest of the chain, and its status is dropped.
    if (client->init(t.address, t.protocol, t.port, t.version, &t.v3, t.timeout, t.retries, t.maxSize) ==
            NPmcStatus::kOk &&
        reader.add(kVendorTrayColumn) == NPmcStatus::kOk && reader.walk(kVendorTrayColumn) == NPmcStatus::kOk) {
        // Counts the vendor rows, unreadable ones included, so that later values stay with their
        // trays. With three trays and the vendor rows 7, unreadable, 9, the trays get 7, -1 and 9;
        // a fourth vendor row would be ignored.
        size_t k = 0;
        (void)reader.each_row([&](CRow& row) -> LONG {
            INT32 value = -1;
            if (k < m_inputTraysEx.size() && row.integer(&value)) m_inputTraysEx[k].vendor_value = value;
            ++k;
            return NPmcStatus::kOk;
        });
    }
    // Reached with no trays only when the first walk itself succeeded; the caller's count is then
    // left unwritten.
    if (m_inputTraysEx.empty()) return NPmcStatus::kFailed;
    if (count) *count = static_cast<INT32>(m_inputTraysEx.size());
    return NPmcStatus::kOk;
}

LONG CPSWDeviceStatus::count_output_trays(INT32* count)
{
    static const char* const kColumns[] = {"1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.6",
                                           "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.12"};
    PSW_COUNT("CPSWDeviceStatus::count_output_trays", kColumns, m_outputTrays, NPswStatusRows::output_tray);
}

// Calls ReadTable directly because the lambda in PSW_COUNT ignores the keep flag, which this
// decoder needs. Indexes therefore number the kept rows, not the table's: for toner, another
// supply, toner, the count is 2 and index 1 is the third table row.
LONG CPSWDeviceStatus::count_toners(INT32* count)
{
    static const char* const kColumns[] = {"1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.7",
                                           "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9",
                                           "1.3.6.1.2.1.43.11.1.1.6"};
    const LONG read = ReadTable("CPSWDeviceStatus::count_toners", kColumns, sizeof kColumns / sizeof kColumns[0],
                                &m_toners, [](CRow& row, PSWTonerInfo* record, bool* keep) {
                                    return NPswStatusRows::toner(row, record, keep);
                                });
    if (read != NPmcStatus::kOk) return read;
    if (count) *count = static_cast<INT32>(m_toners.size());
    return NPmcStatus::kOk;
}

LONG CPSWDeviceStatus::count_alerts(INT32* count)
{
    static const char* const kColumns[] = {"1.3.6.1.2.1.43.18.1.1.2", "1.3.6.1.2.1.43.18.1.1.4",
                                           "1.3.6.1.2.1.43.18.1.1.5", "1.3.6.1.2.1.43.18.1.1.6",
                                           "1.3.6.1.2.1.43.18.1.1.7", "1.3.6.1.2.1.43.18.1.1.8"};
    PSW_COUNT("CPSWDeviceStatus::count_alerts", kColumns, m_alerts, NPswStatusRows::alert);
}

LONG CPSWDeviceStatus::get_printer_info(PSWPrinterInfo* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    static const char* const kColumns[] = {"1.3.6.1.2.1.25.3.5.1.1", "1.3.6.1.2.1.25.3.5.1.2"};
    // Reset before the read, so after a failure the member is all zero while the caller's record
    // is untouched.
    m_printer = {};
    std::vector<PSWPrinterInfo> rows;
    PSW_TRY(ReadTable("CPSWDeviceStatus::get_printer_info", kColumns, 2, &rows,
                      [](CRow& row, PSWPrinterInfo* record, bool*) { return NPswStatusRows::printer(row, record); }));
    // When the table has several rows, the last one wins.
    if (!rows.empty()) m_printer = rows.back();
    *out = m_printer;
    return NPmcStatus::kOk;
}

// Fetches one text with a GET on a client of its own, because count_jobs calls this while its own
// client is still going through the job rows. It logs under the name of count_jobs, the operation
// the caller asked for.
LONG CPSWDeviceStatus::ReadMessage(const NPswStatusRows::CMessageKey& key, char (&field)[256]) const
{
    const char* const where = "CPSWDeviceStatus::count_jobs";
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &client));
    CReader reader(client, where, false);
    // Group, message and character set form the instance: 5, 12 and 3 ask for the message column
    // followed by .5.12.3. The longest possible name has 63 characters, so it is not cut.
    char name[128];
    std::snprintf(name, sizeof name, "%s.%u.%d.%d", kMessageColumn, key.group, static_cast<int>(key.message),
                  static_cast<int>(m_vendorCharSet));
    PSW_TRY(reader.add(name));
    return reader.text(field, sizeof field);
}

LONG CPSWDeviceStatus::count_jobs(ULONG kind, INT32* count)
{
    if (kind > 2) return NPmcStatus::kBadArgument;
    // The vendor character set is the last part of each message name, so it must be known before
    // the first row. Zero stands for not yet read. Because this comes before the rows are cleared,
    // a failure here keeps the jobs of the previous call.
    if (m_vendorCharSet == 0) PSW_TRY(get_char_set(1, nullptr));
    const char* const where = "CPSWDeviceStatus::count_jobs";
    m_jobs.clear();
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &client));
    CReader reader(client, where, false);
    for (const char* column : NPswStatusRows::kJobColumns) PSW_TRY(reader.add(column));
    PSW_TRY(reader.walk(NPswStatusRows::kJobColumns[0]));
    PSW_TRY(reader.each_row([&](CRow& row) -> LONG {
        PSWJobInfo job;
        NPswStatusRows::CMessageKey keys[3];
        // A row that cannot be decoded ends the whole walk; it is not skipped.
        const LONG decoded = NPswStatusRows::job(row, &job, keys);
        if (decoded != NPmcStatus::kOk) {
            pmc_log("PSW", NPmcLogLevel::kError, "[%s] a job row the printer sent cannot be read. %d", where,
                    static_cast<int>(decoded));
            return decoded;
        }
        // The texts are fetched before the kind is looked at, so a filtered call costs as many
        // requests as kind 0, and a failed text ends the walk even for a job that would have been
        // left out.
        PSW_TRY(ReadMessage(keys[0], job.text6));
        PSW_TRY(ReadMessage(keys[1], job.text7));
        PSW_TRY(ReadMessage(keys[2], job.text8));
        const bool done = job.state == kJobDone;
        // For jobs in the states 17, 3 and 17, kind 0 keeps three, kind 1 one and kind 2 two.
        if (kind == 0 || (kind == 1 && !done) || (kind == 2 && done)) m_jobs.push_back(job);
        return NPmcStatus::kOk;
    }));
    if (count) *count = static_cast<INT32>(m_jobs.size());
    return NPmcStatus::kOk;
}

LONG CPSWDeviceStatus::cancel_job(const char* jobId)
{
    const char* const where = "CPSWDeviceStatus::cancel_job";
    if (!jobId) return NPmcStatus::kBadArgument;
    // SNMPv3 is let through because it authenticates by user instead of community. The check
    // stands before anything is created, so a refusal has nothing to release.
    if (!m_writeCommunitySet && m_target.version != kPmcVersionSnmpV3) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] no write community is set; nothing is sent. %d", where,
                NPmcStatus::kNotBound);
        return NPmcStatus::kNotBound;
    }
    // The instance: 101, then the identifier's octets with their number first.
    int status = NPmcStatus::kOk;
    // 0x04 is the BER tag of an OCTET STRING. For the identifier AB the octets are 65 and 66, the
    // index is 2.65.66 and the finished instance is 101.2.65.66.
    IPmsValue* id = pms_create_value(0x04, &status);
    if (!id) return status;
    IPmsOid* index = nullptr;
    status = id->set_bytes(jobId, std::strlen(jobId));
    if (status == NPmcStatus::kOk) index = pms_create_oid(&status);
    if (index) status = index->set_to_index_of(id, false);
    // Both library objects are released by hand, before the status is returned. The instance
    // string holds its own copy of the text, so the index can go before the request is built.
    id->destroy();
    std::string instance;
    if (index && status == NPmcStatus::kOk) {
        size_t length = 0;
        const char* text = pms_oid_text(index, &length);
        instance = "101." + std::string(text, length);
    }
    if (index) index->destroy();
    if (status != NPmcStatus::kOk) return status;
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_writeCommunitySet ? m_writeCommunity : nullptr, &client));
    // Nothing is read through this reader; it is here because the client's release is left to it
    // on the returns below.
    CReader reader(client, where, false);
    const LONG added = client->add_oid_string(kCancelColumn, instance.c_str(), kCancelValue);
    if (added != NPmcStatus::kOk) {
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->add_oid_string() %d", where, static_cast<int>(added));
        return added;
    }
    const LONG set = client->set_data();
    if (set != NPmcStatus::kOk)
        pmc_log("PSW", NPmcLogLevel::kError, "[%s] pGetData->set_data() %d", where, static_cast<int>(set));
    return set;
}

// Works in two steps: the walked column gives a localization number for each device, and a GET on
// the table with device and localization as instance gives the character set. A row for device 1
// with the value 2 asks for the table column followed by .1.2. With several rows the last one
// decides, and a walk without rows leaves the cache as it was.
LONG CPSWDeviceStatus::ReadCharSet(const char* where, const char* column, const char* table, INT32* cache)
{
    IPmcGetData* client = nullptr;
    PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &client));
    CReader reader(client, where, false);
    PSW_TRY(reader.add(column));
    PSW_TRY(reader.walk(column));
    return reader.each_row([&](CRow& row) -> LONG {
        const IPmsVarBind* binding = row.binding();
        std::string_view instance;
        unsigned device = 0;
        if (!binding || !NPswStatusRows::instance_of(binding, column, &instance) ||
            !NPswStatusRows::first_sub_id(instance, &device))
            return reader.missing();
        const int localization = binding->get_value()->get_int32(nullptr);
        // A second client, since the outer one is still delivering rows.
        IPmcGetData* get = nullptr;
        PSW_TRY(OpenReader(where, m_readCommunitySet ? m_readCommunity : nullptr, &get));
        CReader one(get, where, false);
        char name[128];
        std::snprintf(name, sizeof name, "%s.%u.%d", table, device, localization);
        PSW_TRY(one.add(name));
        int value = 0;
        // The cache is written only after this GET has succeeded, so a failure keeps the earlier
        // value.
        PSW_TRY(one.integers(&value, 1));
        *cache = value;
        return NPmcStatus::kOk;
    });
}

// Asks the printer on each call; the cache does not spare the request. A null out is allowed, and
// count_jobs uses it to fill the cache alone.
LONG CPSWDeviceStatus::get_char_set(ULONG which, INT32* out)
{
    if (which > 1) return NPmcStatus::kBadArgument;
    INT32* const cache = which == 0 ? &m_standardCharSet : &m_vendorCharSet;
    const LONG read =
        which == 0 ? ReadCharSet("CPSWDeviceStatus::get_char_set", "1.3.6.1.2.1.43.5.1.1.2", "1.3.6.1.2.1.43.7.1.1.4",
                                 cache)
                   : ReadCharSet("CPSWDeviceStatus::get_char_set", "1.3.6.1.4.1.253.8.51.3.1.1.1",
                                 "1.3.6.1.4.1.253.8.51.4.1.1.7", cache);
    if (read != NPmcStatus::kOk) return read;
    if (out) *out = *cache;
    return NPmcStatus::kOk;
}
