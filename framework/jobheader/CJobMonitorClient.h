#pragma once
// CJobMonitorClient: the record that announces one job to the optional job-monitor component
// (job_monitor.h), with the connection it is handed over on.
//
// The record is one block of 1496 little-endian bytes in the layout the component takes:
//
//   0     handle of the open connection (8 bytes; null when closed)
//   8     record A, 608 bytes, handed to JobMonitorSetData: u32 608, u32 1 (one record B
//         follows), u32 3, u32 11, port name (260), printer name (256), user name (64), at 608
//         the address of record B (set when the record is sent)
//   616   record B, 812 bytes: u32 812, u32 job kind, u32 time stamp (seconds since 1970),
//         port name (260), job id (64), document name (260), two fax monitor lines (32 each),
//         u32 staple-in-menu flag, u32 delay in seconds, job destination (80)
//   1428  client id (64)   1492 byte: accepted   1494 u16 delayed print time (hour << 8 | minute)
//
// Texts are narrow (ANSI) and copied to their field's size; one that fills its field has no
// terminating NUL. The record carries no password or pass code, and nothing of it is logged or
// shown (the job destination and fax lines name the job's recipients).
//
// Closed (Init) -> open (Open true) -> sent (Send) -> closed (Close). One job, one thread.

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <ctime>
#include <span>
#include <string>

namespace Zqpf {

class CJobInfo;
class IDeviceModelMgr;

class CJobMonitorClient
{
public:
    static constexpr size_t kSize = 1496;
    static constexpr size_t kRecordAOffset = 8;
    static constexpr size_t kRecordASize = 608;
    static constexpr size_t kRecordBOffset = 616;
    static constexpr size_t kRecordBSize = 812;

    // A text field: offset in the block and size.
    struct CField
    {
        size_t offset;
        size_t size;
    };
    static constexpr CField kPortNameA{24, 260};
    static constexpr CField kPrinterName{284, 256};
    static constexpr CField kUserName{540, 64};
    static constexpr CField kPortNameB{628, 260};
    static constexpr CField kJobId{888, 64};
    static constexpr CField kDocumentName{952, 260};
    static constexpr CField kFaxLine1{1212, 32};
    static constexpr CField kFaxLine2{1244, 32};
    static constexpr CField kJobDestination{1348, 80};
    static constexpr CField kClientId{1428, 64};
    static constexpr size_t kRecordBPointer = 608;
    static constexpr size_t kJobKind = 620;
    static constexpr size_t kTimeStamp = 624;
    static constexpr size_t kStapleInMenu = 1276;
    static constexpr size_t kDelay = 1280;
    static constexpr size_t kAccepted = 1492;
    static constexpr size_t kDelayedTime = 1494;

    // Job kind codes (record B), from the job information's JobType.
    static constexpr DWORD kKindOther = 0;
    static constexpr DWORD kKindFax = 1;
    static constexpr DWORD kKindSecurePrint = 3;
    static constexpr DWORD kKindSamplePrint = 4;
    static constexpr DWORD kKindDelayedPrint = 5;
    static constexpr DWORD kKindFaxDirect = 6;
    static constexpr DWORD kKindForm = 8;
    static constexpr DWORD kKindMailBox = 9;

    // Runs Init.
    CJobMonitorClient();
    // Closes an open connection.
    ~CJobMonitorClient();
    CJobMonitorClient(const CJobMonitorClient&) = delete;
    CJobMonitorClient& operator=(const CJobMonitorClient&) = delete;

    // No connection; record A zeroed with its size and 1, 3, 11; record B zeroed with its size;
    // client id, accepted flag and delayed time cleared.
    void Init();
    // Opens a connection (closing one still open), has the component fill the job and client
    // ids, and fills the record from the job information and the settings. Stores the text
    // "<client id>.<job id>" as the job's ClientJobId when it is 1 to 127 characters long. False,
    // with no connection, when the component is missing or gives no ids; the job then goes on
    // without the monitor.
    bool Open(CJobInfo* jobInfo, IDeviceModelMgr* model);
    // Stamps the record with the current time (and, for a delayed job, the seconds until its
    // print time) and hands record A to the component; the accepted flag records its answer.
    void Send();
    // Send with the given times: `now` seconds since 1970, `local` the local clock. A delayed
    // job's target is today at the delayed print time (seconds 0), tomorrow when its minute is
    // earlier than the current one; a target within the current minute gives 0, never a delay
    // below zero.
    void SendAt(std::time_t now, const SYSTEMTIME& local);
    // After the job's document: JobMonitorExec when the record was accepted; true when called.
    bool Exec();
    // Ends the connection when one is open and runs Init.
    void Close();

    bool IsOpen() const { return Handle() != nullptr; }
    bool IsAccepted() const { return m_block[kAccepted] != 0; }
    DWORD GetDword(size_t offset) const;
    WORD GetDelayedTime() const;
    // The text of a field, up to its first NUL or its end.
    std::string GetText(CField field) const;
    // The whole block as it is handed over.
    std::span<const BYTE, kSize> Bytes() const { return m_block; }

    // Takes a record that came from elsewhere (a saved or received copy). The block is checked
    // whole before anything is applied: exactly kSize bytes, the sizes and fixed values of
    // records A and B, a known job kind, an accepted byte of 0 or 1 and a delayed time of a real
    // clock time (hour below 24, minute below 60). The handle and the record B address are never
    // taken from outside bytes: the record reads as closed and unsent. False, nothing changed,
    // otherwise.
    bool Load(std::span<const BYTE> bytes);

private:
    HANDLE Handle() const;
    void SetHandle(HANDLE handle);
    void PutDword(size_t offset, DWORD value);
    void PutText(CField field, std::string_view text);
    void FillFromJobInfo(CJobInfo* jobInfo);
    void ReadDeviceSettings(IDeviceModelMgr* model);
    void FillFax(CJobInfo* jobInfo);

    std::array<BYTE, kSize> m_block{};
};

} // namespace Zqpf
