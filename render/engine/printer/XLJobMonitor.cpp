/*
 * Registers a print job with the job monitor component and hands job settings and job texts to the
 * marking component. For the monitor, XLBuildJobDescription collects names and parameters from the
 * context, cuts them to field size and passes a descriptor to XLJobMonitorOpen, which checks it,
 * lays out a binary record and returns the client handle. For marking, XLMarkingOpen yields a
 * holder whose handle serves the later calls until XLMarkingClose releases it. Both sides write
 * fixed-offset blocks of zero-padded ANSI texts, and both read the clock and fill their block
 * under the kXLLockMarking lock.
 */
#include "render/engine/printer/XLJobMonitor.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/global_memory.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/host_probes.h"
#include "render/engine/probes/locks.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text_conversions.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/bridges/oem_bridges.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "framework/ddm/identifier_translation.h"
#include "framework/foundation/document_marking.h"
#include "framework/foundation/job_monitor.h"

#include "platform/codepage.h"
#include "platform/owned_file.h"
#include "platform/paths.h"
#include "platform/resources.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Null counts as length 0, so optional texts pass the length limits without a check of their own.
size_t Length(const char* text)
{
    return text ? std::strlen(text) : 0;
}

// Copies bytes instead of storing through a DWORD pointer, so the target needs no alignment.
void PutU32(BYTE* at, DWORD value)
{
    std::memcpy(at, &value, 4);
}

// Null input and a failed conversion both give empty text; a caller that must tell them apart,
// such as XLMarkingSetJobInfo, converts by itself.
std::string Ansi(const WCHAR* text)
{
    if (!text) return {};
    CXLBufferPtr<char> ansi(XLWideToAnsiDup(0, text));
    return ansi ? std::string(ansi.get()) : std::string();
}

// `text` cut to a field of `size` bytes with its terminator, no double-byte character split.
std::string Field(const std::string& text, size_t size)
{
    std::vector<char> field(size);
    XLCopyAnsiField(field.data(), size, text.c_str());
    // The string is built up to the first zero, which drops the padding. `size` must be at least
    // 1.
    return field.data();
}

// The parameter value carries the pointer itself, and a value of 0 becomes null, so callers check
// the result or pass it to Ansi, which accepts null.
const WCHAR* ParamText(XLPDEV* pdev, WORD id)
{
    return reinterpret_cast<const WCHAR*>(XLGetParam(pdev, id, kXLTypeText));
}

// The display name of the current output bin, up to its first carriage return; empty when the
// feature has no current option.
std::string OutputBinText(XLPDEV* pdev)
{
    COemPDEVUni* shell = pdev->pluginPdev;
    Zqpf::CDeviceModelMgr* model = shell ? shell->m_pDeviceModel : nullptr;
    std::string option;
    std::u16string name;
    if (!model || model->GetOptionString("OutputBin", option) != S_OK || option.empty() ||
        !model->GetOptionDisplayNameW("OutputBin", option, name))
        return {};
    const size_t cr = name.find(u'\r');
    if (cr != std::u16string::npos) name.resize(cr);
    return Ansi(name.c_str());
}

// The mailbox number, string 26100 and the text of parameter 435.
std::string MailboxText(XLPDEV* pdev, HMODULE module)
{
    std::u16string text;
    WCHAR mailbox[513] = {};
    // Each of the three parts is optional: one that cannot be had is left out and the others are
    // still joined in this order.
    if (OemGetMailboxNumber(pdev->pluginPdev, mailbox)) text = mailbox;
    WCHAR joint[128] = {};
    if (LoadStringW(module ? module : XLGetResourceModule(), 26100, joint, 128) > 0) text += joint;
    if (const WCHAR* box = ParamText(pdev, 435)) text += box;
    return Ansi(text.c_str());
}

} // namespace

// Clears the whole field first, so the rest of it is zero and the text is terminated however short
// it is cut. Characters are copied whole: with a size of 4, "AB" followed by a double-byte
// character gives "AB", because 2 + 2 exceeds the 3 usable bytes. A null text leaves an empty
// field.
void XLCopyAnsiField(char* field, size_t size, const char* text)
{
    if (!field || size == 0) return;
    std::memset(field, 0, size);
    if (!text) return;
    const UINT codePage = GetACP();
    size_t used = 0;
    for (size_t i = 0; text[i];) {
        // A lead byte directly before the terminator counts as a single byte; a step of two would
        // jump over the terminator and read on past the text.
        const size_t step = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[i])) && text[i + 1] ? 2 : 1;
        if (used + step > size - 1) break;
        std::memcpy(field + used, text + i, step);
        used += step;
        i += step;
    }
}

// Seconds from `local` until the next time the clock shows hour:minute. At 23:30:00 a target of
// 01:00 gives 3600 - 84600 = -81000, plus 86400 is 5400, an hour and a half. A target equal to the
// current time means a full day, so valid clock times give 1 to 86400 and never 0.
LONG XLJobMonitorDelay(BYTE hour, BYTE minute, const SYSTEMTIME& local)
{
    const LONG target = (hour * 60 + minute) * 60;
    const LONG now = (local.wHour * 60 + local.wMinute) * 60 + local.wSecond;
    LONG delay = target - now;
    if (target <= now) delay += 86400;
    return delay;
}

// Parameter 1800 matters for job type 5 alone, and 336 just for types outside 1 to 5. Kind 8
// therefore comes from the default branch alone, which XLBuildJobDescription relies on when it
// picks the job text.
WORD XLJobMonitorKind(DWORD jobType, DWORD parameter1800, DWORD parameter336)
{
    switch (jobType) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 9;
    case 4: return kXLMonitorKindDelayed;
    case 5: return parameter1800 == 1 ? 6 : 1;
    default: return parameter336 == 1 ? 8 : 0;
    }
}

// Lays out two records back to back in one block, B first and A behind it. The caller supplies
// room for both. Clearing everything first means that fields not written below read as zero or
// empty text.
void XLFillJobMonitorRecord(BYTE* block, const XLJobDescriptor& d, const char* jobId, UINT64 seconds,
                            const SYSTEMTIME& local)
{
    std::memset(block, 0, kXLMonitorRecordBSize + kXLMonitorRecordASize);
    BYTE* b = block;
    BYTE* a = block + kXLMonitorRecordBSize;
    PutU32(b, kXLMonitorRecordBSize);
    PutU32(b + 4, 1);
    PutU32(b + 8, 3);
    PutU32(b + 12, 11);
    // The fields adjoin: 16 + 260 = 276, 276 + 256 = 532. A changed size would run into the next
    // field unless the offsets move too.
    XLCopyAnsiField(reinterpret_cast<char*>(b + 16), 260, d.portName);
    XLCopyAnsiField(reinterpret_cast<char*>(b + 276), 256, d.printerName);
    XLCopyAnsiField(reinterpret_cast<char*>(b + 532), 64, d.userName);
    // B refers to A by address, so the filled block must stay where it is; a copy would still
    // point into the old one.
    std::memcpy(b + 600, &a, sizeof a);
    PutU32(a, kXLMonitorRecordASize);
    PutU32(a + 4, d.kind);
    // This field takes just the low 32 bits of the time, unlike the marking block, which keeps all
    // 64.
    PutU32(a + 8, static_cast<DWORD>(seconds));
    XLCopyAnsiField(reinterpret_cast<char*>(a + 12), 260, d.portName);
    XLCopyAnsiField(reinterpret_cast<char*>(a + 272), 64, jobId);
    XLCopyAnsiField(reinterpret_cast<char*>(a + 336), 260, d.documentName);
    // The two kinds of job use different parts of A. The one-shot texts end at 628 + 32 = 660,
    // where the staple flag of the other jobs begins; the part not used stays zero.
    if (d.oneShot == 1) {
        XLCopyAnsiField(reinterpret_cast<char*>(a + 596), 32, d.oneShotFirst);
        XLCopyAnsiField(reinterpret_cast<char*>(a + 628), 32, d.oneShotSecond);
    } else {
        PutU32(a + 660, d.stapleFlag ? 1 : 0);
        XLCopyAnsiField(reinterpret_cast<char*>(a + 732), 80, d.jobText);
    }
    if (d.kind == kXLMonitorKindDelayed) PutU32(a + 664, static_cast<DWORD>(XLJobMonitorDelay(d.hour, d.minute, local)));
}

// On success the caller owns the client in `handle`. Once the three pointers are known to be
// present, each failure leaves `handle` null, and a client already loaded is uninitialized before
// returning. `jobId` is written on success alone.
int XLJobMonitorOpen(HANDLE* handle, char* jobId, const XLJobDescriptor* d)
{
    if (!handle || !jobId || !d) return kXLMonitorMissing;
    *handle = nullptr;
    if (d->oneShot > 1) return kXLMonitorBadFlag;
    if (!d->portName || !d->documentName || !d->printerName || !d->userName ||
        (d->oneShot == 1 && (!d->oneShotFirst || !d->oneShotSecond)))
        return kXLMonitorMissing;
    // The limits leave room for the terminator: 259 bytes fit a field of 260. Overlong texts are
    // refused here, not cut, so callers shorten them beforehand.
    if (Length(d->portName) >= 260 || Length(d->documentName) >= 260 || Length(d->printerName) >= 256 ||
        Length(d->userName) >= 64 || Length(d->jobText) > 79 || Length(d->oneShotFirst) > 31 ||
        Length(d->oneShotSecond) > 31)
        return kXLMonitorTooLong;
    HANDLE client = Zqpf::JobMonitorLoadApi(0, nullptr);
    if (!client) return kXLMonitorUnavailable;
    // The component writes its identifiers into buffers of ours; they are read within them.
    char clientId[256] = {}, job[256] = {};
    (void)Zqpf::JobMonitorCreateClientId(client, clientId);
    (void)Zqpf::JobMonitorCreateJobId(client, job);
    clientId[255] = job[255] = 0;
    const std::string joined = std::string(clientId) + "." + job;
    // The joined text has at most 47 bytes, so `jobId` needs room for 48 with the terminator.
    if (std::strlen(clientId) >= 64 || std::strlen(job) >= 64 || joined.size() >= 48) {
        Zqpf::JobMonitorUninitialize(client);
        return kXLMonitorTooLong;
    }
    std::vector<BYTE> block(kXLMonitorRecordBSize + kXLMonitorRecordASize);
    {
        // The lock covers the clock readings and the filling, and is released before the component
        // is called.
        const CXLLockGuard lock(kXLLockMarking);
        SYSTEMTIME local{};
        GetLocalTime(&local);
        XLFillJobMonitorRecord(block.data(), *d, joined.c_str(), static_cast<UINT64>(std::time(nullptr)), local);
    }
    if (Zqpf::JobMonitorSetData(client, block.data()) == 0) {
        Zqpf::JobMonitorUninitialize(client);
        return kXLMonitorUnavailable;
    }
    std::memcpy(jobId, joined.c_str(), joined.size() + 1);
    *handle = client;
    return kXLMonitorRegistered;
}

// The model's keyword must read exactly "True", case included, before the component is asked
// whether it is installed and knows the printer.
int XLCanUseMarkingPlugin(XLPDEV* pdev, const char* modelName)
{
    if (!pdev || !modelName) return 0;
    char value[256] = {};
    if (!OemGetDeviceKeyword(pdev->pluginPdev, "*CapSupport_ENABLE_NQD_INTERACTION:", sizeof value, value)) return 0;
    if (std::strcmp(value, "True") != 0) return 0;
    return Zqpf::IsQuenliaInstalled() && Zqpf::IsQuenliaPrinter(modelName) ? 1 : 0;
}

// The file holds two texts in halves of 32 bytes. `first` and `second` must each have room for 32
// bytes; at most 31 are copied, so the cleared last byte remains as terminator even when a half is
// full. A failed read returns 0 with both texts empty.
int XLReadOneShotPath(const std::string& path, char* first, char* second)
{
    if (!first || !second) return 0;
    std::memset(first, 0, 32);
    std::memset(second, 0, 32);
    // At most its 64 bytes: a shorter file leaves the rest of the two texts empty.
    BYTE bytes[64] = {};
    DWORD read = 0;
    if (!PlvReadOwnedFileOnce(path, bytes, sizeof bytes, &read)) return 0;
    for (int i = 0; i < 31 && bytes[i]; ++i) first[i] = static_cast<char>(bytes[i]);
    for (int i = 0; i < 31 && bytes[32 + i]; ++i) second[i] = static_cast<char>(bytes[32 + i]);
    return 1;
}

// Parameter 1799 gives the path without its extension. When it is missing or empty the buffers are
// not touched, so the caller clears them beforehand.
int XLReadOneShotFile(XLPDEV* pdev, char* first, char* second)
{
    if (!pdev) return 0;
    const auto* base = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, 1799, kXLTypeText));
    if (!base || !base[0]) return 0;
    return XLReadOneShotPath(PlvMapPath(std::u16string(base) + u".vzj"), first, second);
}

// Hands out a holder that owns the component's handle; the caller ends it with XLMarkingClose.
// `holder` stays null on each failure after the argument check.
int XLMarkingOpen(const WCHAR* printerName, const WCHAR* modelName, void*, XLMarkingHolder** holder)
{
    if (!printerName || !modelName || !holder) return kXLMarkingBadArgument;
    *holder = nullptr;
    DWORD version = 0;
    if (!XLReadResourceNumber(&version)) return kXLMarkingNoVersion;
    CXLBufferPtr<char> printer(XLWideToAnsiDup(0, printerName));
    CXLBufferPtr<char> model(XLWideToAnsiDup(0, modelName));
    if (!printer || !model) return kXLMarkingTextFailed;
    // Of the languages "VORLA" and "PCLXL", only the page stream's own is enabled.
    HANDLE handle = Zqpf::QuenliaCreateHandle(printer.get(), model.get(), "PCLXL", version);
    if (!handle) return kXLMarkingRefused;
    auto* made = static_cast<XLMarkingHolder*>(XLAllocZero(sizeof(XLMarkingHolder)));
    if (!made) {
        // No holder exists yet to own the handle, so it has to be released here or it would leak.
        Zqpf::QuenliaReleaseHandle(handle);
        return kXLMarkingNoMemory;
    }
    made->handle = handle;
    *holder = made;
    return kXLMarkingOk;
}

// Accepts null. The handle goes first because it is read from the memory freed next; the holder
// must not be used or closed again afterwards.
void XLMarkingClose(XLMarkingHolder* holder)
{
    if (!holder) return;
    if (holder->handle) Zqpf::QuenliaReleaseHandle(holder->handle);
    XLFreeBuffer(holder);
}

// Asks the component which settings it wants and fills in their current values. The list is built
// aside and moved to `out` at the end, so one unknown or unreadable setting fails the whole call
// and leaves `out` as it was.
int XLMarkingBuildSettings(XLMarkingHolder* holder, XLPDEV* pdev, void*, void*, std::vector<XLMarkingEntry>* out)
{
    if (!holder || !holder->handle || !pdev || !out) return kXLMarkingBadArgument;
    const int count = Zqpf::QuenliaGetNumOfIDs(holder->handle);
    if (count < 0) return kXLMarkingRefused;
    if (count == 0) return kXLMarkingEmpty;
    // Bounds the allocation, since the count comes from outside this code.
    if (count > 4096) return kXLMarkingRefused;
    std::vector<XLMarkingEntry> entries(static_cast<size_t>(count));
    // Each entry states its size before the component fills the list, and again after its value is
    // set.
    for (XLMarkingEntry& e : entries) e.size = sizeof(XLMarkingEntry);
    if (Zqpf::QuenliaGetIDList(holder->handle, entries.data()) == 0) return kXLMarkingRefused;
    for (XLMarkingEntry& e : entries) {
        const WORD id = Zqpf::TranslateDdmId(e.id);
        if (id == 0) return kXLMarkingUnknownId;
        // Type, length and value are set anew for each entry because XLReadParam gets their
        // addresses; nothing from one setting carries over to the next.
        WORD type = kXLTypeLong;
        DWORD length = 4;
        BYTE value[8] = {};
        if (XLReadParam(id, pdev, &type, &length, value) != kXLParamOk) return kXLMarkingUnreadable;
        std::memcpy(&e.value, value, 4);
        e.size = sizeof(XLMarkingEntry);
    }
    *out = std::move(entries);
    return kXLMarkingOk;
}

// The block must hold at least 808 bytes, as the last text starts at 548 and takes 260. All four
// pointers are read, and a null one leaves its field empty.
void XLFillMarkingJobInfo(BYTE* block, UINT64 seconds, const char* const texts[4])
{
    std::memset(block, 0, kXLMarkingJobInfoSize);
    PutU32(block, kXLMarkingJobInfoSize);
    std::memcpy(block + 8, &seconds, 8);
    XLCopyAnsiField(reinterpret_cast<char*>(block + 16), 16, texts[0]);
    XLCopyAnsiField(reinterpret_cast<char*>(block + 32), 256, texts[1]);
    XLCopyAnsiField(reinterpret_cast<char*>(block + 288), 260, texts[2]);
    XLCopyAnsiField(reinterpret_cast<char*>(block + 548), 260, texts[3]);
}

int XLMarkingSetJobInfo(HANDLE handle, const WCHAR* const texts[4])
{
    if (!handle || !texts) return kXLMarkingRefused;
    std::string ansi[4];
    const char* pointers[4];
    for (int i = 0; i < 4; ++i) {
        // A missing text becomes an empty one, but a text that cannot be converted refuses the
        // whole call.
        if (texts[i]) {
            CXLBufferPtr<char> converted(XLWideToAnsiDup(0, texts[i]));
            if (!converted) return kXLMarkingRefused;
            ansi[i] = converted.get();
        }
        // Taken after the string has its final value, since a later assignment could invalidate
        // the pointer. The array outlives the block's filling.
        pointers[i] = ansi[i].c_str();
    }
    BYTE block[kXLMarkingJobInfoSize];
    {
        const CXLLockGuard lock(kXLLockMarking);
        XLFillMarkingJobInfo(block, static_cast<UINT64>(std::time(nullptr)), pointers);
    }
    return Zqpf::QuenliaSetJobInfo(handle, block) > 0 ? kXLMarkingOk : kXLMarkingRefused;
}

// Returns the monitor handle, which then belongs to the caller, or null on failure. `jobId` must
// have room for kXLMonitorJobIdSize bytes; it is cleared at once and filled after a successful
// registration, so it reads as empty after a failure.
HANDLE XLBuildJobDescription(const XLJobDescriptionInput* input, XLPDEV* pdev, char* jobId)
{
    if (!input || !pdev || !jobId) return nullptr;
    std::memset(jobId, 0, kXLMonitorJobIdSize);
    std::string printerName = Ansi(input->printerName), portName = Ansi(input->portName);
    // The printer is queried just when a name is missing, and a name given by the caller is kept.
    // If the query fails too, the name stays empty and registration still goes on.
    if (printerName.empty() || portName.empty()) {
        CXLBufferPtr<PRINTER_INFO_5W> info(XLGetPrinterInfo5(input->printer ? input->printer : pdev->printer));
        if (info && printerName.empty()) printerName = Ansi(info->pPrinterName);
        if (info && portName.empty()) portName = Ansi(info->pPortName);
    }
    std::string userName;
    // Parameter 5127 selects the source of the user name: 5121 for 1 and 4, 5150 for 5 and 6.
    // Other values take the caller's name, then the default user name.
    switch (XLGetParam(pdev, 5127, kXLTypeUShort)) {
    case 1:
    case 4: userName = Ansi(ParamText(pdev, 5121)); break;
    case 5:
    case 6: userName = Ansi(ParamText(pdev, 5150)); break;
    default:
        if (input->userName && input->userName[0]) {
            userName = Ansi(input->userName);
        } else {
            WCHAR name[260] = {};
            DWORD size = 260;
            if (XLGetDefaultUserName(name, &size)) userName = Ansi(name);
        }
    }
    const DWORD jobType = static_cast<DWORD>(XLGetParam(pdev, 334, kXLTypeUShort));
    const DWORD form = static_cast<DWORD>(XLGetParam(pdev, 336, kXLTypeUShort));
    XLJobDescriptor d{};
    d.oneShot = jobType == 5 ? 1 : 0;
    d.stapleFlag = XLGetParam(pdev, 326, kXLTypeUShort) != 0 ? 1 : 0;
    d.kind = XLJobMonitorKind(jobType, static_cast<DWORD>(XLGetParam(pdev, 1800, kXLTypeUShort)), form);
    std::string jobText;
    char first[32] = {}, second[32] = {};
    if (jobType == 5) {
        // A one-shot job cannot be described without its two texts, so a failed read ends here,
        // before the monitor is contacted.
        if (!XLReadOneShotFile(pdev, first, second)) return nullptr;
    } else if (jobType == 3) {
        jobText = MailboxText(pdev, input->resourceModule);
    } else if (d.kind == 8) {
        jobText = Ansi(ParamText(pdev, 338));
    } else {
        jobText = OutputBinText(pdev);
    }
    // Each text kept within its field of the description, the terminator included.
    portName = Field(portName, 260);
    printerName = Field(printerName, 256);
    userName = Field(userName, 64);
    jobText = Field(jobText, 80);
    const std::string documentName = Field(Ansi(input->documentName), 260);
    // The descriptor borrows from the local strings, which must not change until XLJobMonitorOpen
    // has copied them into its record.
    d.portName = portName.c_str();
    d.documentName = documentName.c_str();
    d.jobText = d.oneShot ? nullptr : jobText.c_str();
    d.printerName = printerName.c_str();
    d.userName = userName.c_str();
    d.reserved = "";
    d.oneShotFirst = first;
    d.oneShotSecond = second;
    d.hour = static_cast<BYTE>(XLGetParam(pdev, 451, kXLTypeByte));
    d.minute = static_cast<BYTE>(XLGetParam(pdev, 452, kXLTypeByte));
    HANDLE handle = nullptr;
    char joined[kXLMonitorJobIdSize] = {};
    if (XLJobMonitorOpen(&handle, joined, &d) != kXLMonitorRegistered) return nullptr;
    std::memcpy(jobId, joined, sizeof joined);
    return handle;
}
