/*
 * Gathers a print job's details into one fixed-size byte block and hands that block to the job
 * monitor component. Open starts a monitor session, obtains the ids and fills the block from the
 * job info and the device model; Send then stamps the time, works out any delay and submits the
 * data, and Exec goes ahead once the component has accepted it. The session handle and the
 * accepted flag live in the same block as the records, so each step reads what the previous one
 * left there. Load replaces the block with saved bytes and leaves the object without a session.
 */
#include "framework/jobheader/CJobMonitorClient.h"

#include "framework/foundation/job_monitor.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

// Init writes these right after record A's size, and Load rejects a block that holds anything else
// there.
constexpr DWORD kRecordAValues[3] = {1, 3, 11};
constexpr DWORD kSecondsPerDay = 24 * 60 * 60;
// The longest "<client id>.<job id>" the job header's JCID item takes.
constexpr size_t kMaxClientJobId = 127;
constexpr std::string_view kDirectFaxLine = "@PJL SET JOBATTR=\"@DESE";

// The match is exact and case-sensitive, so "secureprint" or an empty type falls through to
// kKindOther.
DWORD KindOf(const std::string& jobType)
{
    struct CKind
    {
        std::string_view type;
        DWORD kind;
    };
    static constexpr CKind kKinds[] = {
        {"SecurePrint", CJobMonitorClient::kKindSecurePrint},
        {"SamplePrint", CJobMonitorClient::kKindSamplePrint},
        {"DelayedPrint", CJobMonitorClient::kKindDelayedPrint},
        {"SaveToMailBox", CJobMonitorClient::kKindMailBox},
        {"Form", CJobMonitorClient::kKindForm},
        {"Fax", CJobMonitorClient::kKindFaxDirect}, // settled by FillFax
    };
    for (const CKind& k : kKinds)
        if (jobType == k.type) return k.kind;
    return CJobMonitorClient::kKindOther;
}

bool IsKnownKind(DWORD kind)
{
    switch (kind) {
    case CJobMonitorClient::kKindOther:
    case CJobMonitorClient::kKindFax:
    case CJobMonitorClient::kKindSecurePrint:
    case CJobMonitorClient::kKindSamplePrint:
    case CJobMonitorClient::kKindDelayedPrint:
    case CJobMonitorClient::kKindFaxDirect:
    case CJobMonitorClient::kKindForm:
    case CJobMonitorClient::kKindMailBox:
        return true;
    default:
        return false;
    }
}

// The caller must ensure that four bytes exist at the offset; Load checks the total size first for
// this reason. Copying with memcpy avoids any alignment demand on the offset.
DWORD ReadDwordAt(std::span<const BYTE> bytes, size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

CJobMonitorClient::CJobMonitorClient()
{
    Init();
}

CJobMonitorClient::~CJobMonitorClient()
{
    if (IsOpen()) JobMonitorUninitialize(Handle());
}

HANDLE CJobMonitorClient::Handle() const
{
    HANDLE handle = nullptr;
    std::memcpy(&handle, m_block.data(), sizeof handle);
    return handle;
}

void CJobMonitorClient::SetHandle(HANDLE handle)
{
    std::memcpy(m_block.data(), &handle, sizeof handle);
}

void CJobMonitorClient::PutDword(size_t offset, DWORD value)
{
    std::memcpy(m_block.data() + offset, &value, sizeof value);
}

DWORD CJobMonitorClient::GetDword(size_t offset) const
{
    return ReadDwordAt(m_block, offset);
}

WORD CJobMonitorClient::GetDelayedTime() const
{
    WORD value = 0;
    std::memcpy(&value, m_block.data() + kDelayedTime, sizeof value);
    return value;
}

// Clears the whole field first so that no tail of a longer earlier value remains. Text longer than
// the field is cut, and text that fills it exactly has no terminating zero, which is why GetText
// bounds its scan by the field size.
void CJobMonitorClient::PutText(CField field, std::string_view text)
{
    BYTE* at = m_block.data() + field.offset;
    std::memset(at, 0, field.size);
    std::memcpy(at, text.data(), std::min(text.size(), field.size));
}

std::string CJobMonitorClient::GetText(CField field) const
{
    const char* at = reinterpret_cast<const char*>(m_block.data() + field.offset);
    return std::string(at, strnlen(at, field.size));
}

void CJobMonitorClient::Init()
{
    // This just forgets the handle without releasing it, so an open session must be uninitialized
    // before Init runs.
    SetHandle(nullptr);
    std::fill(m_block.begin() + kRecordAOffset, m_block.begin() + kRecordAOffset + kRecordASize, BYTE{0});
    PutDword(kRecordAOffset, kRecordASize);
    // The three values follow the size DWORD, at offsets 4, 8 and 12 of record A.
    for (size_t i = 0; i < 3; ++i) PutDword(kRecordAOffset + 4 + 4 * i, kRecordAValues[i]);
    std::fill(m_block.begin() + kRecordBOffset, m_block.begin() + kRecordBOffset + kRecordBSize, BYTE{0});
    PutDword(kRecordBOffset, kRecordBSize);
    std::fill(m_block.begin() + kClientId.offset, m_block.end(), BYTE{0});
}

bool CJobMonitorClient::Open(CJobInfo* jobInfo, IDeviceModelMgr* model)
{
    // An earlier session ends even if this call then fails, so a false return leaves no session
    // open.
    if (IsOpen()) Close();
    if (!jobInfo) return false;
    HANDLE handle = JobMonitorInitialize(0);
    if (!handle) return false;
    SetHandle(handle);
    // The component writes each id into its field of the record.
    if (JobMonitorCreateJobId(handle, m_block.data() + kJobId.offset) == 0 ||
        JobMonitorCreateClientId(handle, m_block.data() + kClientId.offset) == 0) {
        Close();
        return false;
    }
    // The ids must exist by now, because this step joins them into the job info's ClientJobId.
    // FillFax comes later since it overwrites the job kind stored here.
    FillFromJobInfo(jobInfo);
    ReadDeviceSettings(model);
    if (jobInfo->GetItemString(CJobInfo::JobType) == "Fax") FillFax(jobInfo);
    return true;
}

void CJobMonitorClient::FillFromJobInfo(CJobInfo* jobInfo)
{
    const bool utf8 = jobInfo->IsUtf8();
    const auto text = [&](UINT id) {
        const std::string value = jobInfo->GetItemString(id);
        return utf8 ? Utf8ToAnsi(value) : value;
    };
    PutText(kDocumentName, text(CJobInfo::DocumentName));
    PutText(kPrinterName, text(CJobInfo::PrinterName));
    PutText(kUserName, text(CJobInfo::UserName));
    const std::string port = text(CJobInfo::PortName);
    PutText(kPortNameA, port);
    PutText(kPortNameB, port);
    PutText(kJobDestination, text(CJobInfo::JobDestination));
    PutDword(kJobKind, KindOf(jobInfo->GetItemString(CJobInfo::JobType)));

    const std::string client = GetText(kClientId), job = GetText(kJobId);
    const std::string joined = client + "." + job;
    // Two empty ids would give just ".", so nothing is stored then. A joined id over the limit is
    // dropped rather than cut, leaving the job info's item as it was.
    if (!client.empty() || !job.empty()) {
        if (joined.size() <= kMaxClientJobId) jobInfo->SetItemString(CJobInfo::ClientJobId, joined);
    }
}

void CJobMonitorClient::ReadDeviceSettings(IDeviceModelMgr* model)
{
    std::string staple;
    const bool stapleRead = model && model->GetOptionString("StapleInMenu", staple) == S_OK;
    // Stapling counts as on unless the model reports exactly "Off"; a missing model or a failed
    // read also gives 1.
    PutDword(kStapleInMenu, stapleRead && staple == "Off" ? 0 : 1);
    INT delayed = 0;
    if (!model || model->GetOptionInt("DelayedPrintTime", delayed) != S_OK) delayed = 0;
    // The hour sits in the high byte and the minute in the low byte, so 0x162D means 22:45.
    // Without a readable setting it is 0, midnight.
    const WORD time = static_cast<WORD>(delayed);
    std::memcpy(m_block.data() + kDelayedTime, &time, sizeof time);
}

void CJobMonitorClient::FillFax(CJobInfo* jobInfo)
{
    PutText(kFaxLine1, jobInfo->GetItemString(CJobInfo::FaxMonitorLine1));
    PutText(kFaxLine2, jobInfo->GetItemString(CJobInfo::FaxMonitorLine2));
    const std::string commands = jobInfo->GetItemString(CJobInfo::FaxCommands);
    DWORD kind = kKindFax;
    for (size_t start = 0; start < commands.size();) {
        // When no newline is left, find returns npos and min turns it into the text's length, so
        // the last line is tested too and the next start ends the loop.
        const size_t end = std::min(commands.find('\n', start), commands.size());
        if (std::string_view(commands).substr(start, end - start).starts_with(kDirectFaxLine)) {
            kind = kKindFaxDirect;
            break;
        }
        start = end + 1;
    }
    PutDword(kJobKind, kind);
}

void CJobMonitorClient::Send()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    SendAt(std::time(nullptr), local);
}

// Takes the clock as arguments, so the result depends on the values passed in and not on when it
// runs.
void CJobMonitorClient::SendAt(std::time_t now, const SYSTEMTIME& local)
{
    PutDword(kTimeStamp, static_cast<DWORD>(now));
    if (GetDword(kJobKind) == kKindDelayedPrint) {
        const WORD time = GetDelayedTime();
        const INT64 targetMinute = (time >> 8) * 60 + (time & 0xFF);
        const INT64 nowMinute = local.wHour * 60 + local.wMinute;
        INT64 delay = targetMinute * 60 - (nowMinute * 60 + local.wSecond);
        // A target minute already past means tomorrow. For 01:30 at 23:00:10, 5400 - 82810 =
        // -77410, and adding 86400 gives 8990 seconds. Within the target minute itself no day is
        // added: at 01:30:20 the result is -20, which becomes 0 below.
        if (targetMinute < nowMinute) delay += kSecondsPerDay;
        PutDword(kDelay, static_cast<DWORD>(std::max<INT64>(delay, 0)));
    }
    // The pointer refers to this object's own block, so it is set just before the call that uses
    // it.
    const BYTE* recordB = m_block.data() + kRecordBOffset;
    std::memcpy(m_block.data() + kRecordBPointer, &recordB, sizeof recordB);
    const int accepted = IsOpen() ? JobMonitorSetData(Handle(), m_block.data() + kRecordAOffset) : 0;
    // Without a session this records 0, which makes Exec return false.
    m_block[kAccepted] = accepted != 0 ? 1 : 0;
}

bool CJobMonitorClient::Exec()
{
    if (!IsOpen() || !IsAccepted()) return false;
    JobMonitorExec(Handle());
    return true;
}

void CJobMonitorClient::Close()
{
    if (IsOpen()) JobMonitorUninitialize(Handle());
    // Resetting the handle here keeps the destructor from releasing the same session again.
    Init();
}

bool CJobMonitorClient::Load(std::span<const BYTE> bytes)
{
    // All checks read the incoming bytes, so a rejected block leaves the current contents and
    // session untouched.
    if (bytes.size() != kSize) return false;
    if (ReadDwordAt(bytes, kRecordAOffset) != kRecordASize ||
        ReadDwordAt(bytes, kRecordBOffset) != kRecordBSize)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (ReadDwordAt(bytes, kRecordAOffset + 4 + 4 * i) != kRecordAValues[i]) return false;
    if (!IsKnownKind(ReadDwordAt(bytes, kJobKind))) return false;
    if (bytes[kAccepted] > 1) return false;
    WORD time = 0;
    std::memcpy(&time, bytes.data() + kDelayedTime, sizeof time);
    // Hours run to 23 and minutes to 59, so 0x173B passes while 0x1800 and 0x003C are refused.
    if ((time >> 8) >= 24 || (time & 0xFF) >= 60) return false;
    if (IsOpen()) JobMonitorUninitialize(Handle());
    std::copy(bytes.begin(), bytes.end(), m_block.begin());
    // The saved handle, record pointer and accepted flag belong to the session that wrote them, so
    // they are cleared rather than reused.
    SetHandle(nullptr);
    std::memset(m_block.data() + kRecordBPointer, 0, sizeof(void*));
    m_block[kAccepted] = 0;
    return true;
}

} // namespace Zqpf
