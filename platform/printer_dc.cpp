/*
 * Carries a printer DC from creation to deletion, and answers DeviceCapabilities through entries
 * registered per driver name. CreateDCW opens the printer, looks up the driver's document event
 * entry and print core in tables shared by the process, and keeps both in a CPrinterDcPart
 * attached to the DC. The document and page calls find that part again, take its lock, and use
 * jobId and inPage to hold callers to the order StartDoc, StartPage, EndPage, EndDoc. Each step
 * goes to the driver's entry, the core and the spooler in turn, and a failed document start or end
 * abandons the job. Entries must be registered before the DC is created, since an open DC keeps
 * the pointers it copied then.
 */
#include "platform/printer_dc.h"

#include "platform/api_guard.h"
#include "platform/codepage.h"
#include "platform/devcaps.h"
#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"
#include "platform/reset.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The number of event codes a driver can return in its filter; AskFilter sizes its buffer by it
// and reads no more than that.
constexpr UINT kFilterRoom = 16;

// Orders driver names by their upper-cased form, so that names differing only in ASCII case are
// one key and a lookup need not repeat the spelling used at registration.
struct CDriverKey
{
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return PlvAsciiUpper(a) < PlvAsciiUpper(b);
    }
};

// The process-wide tables by driver name, all read and changed under `lock`. They hold plain
// pointers and own nothing: a registered core must outlive every DC that copied its pointer, even
// after its entry has been taken away.
struct CPrinterDcs
{
    std::mutex lock;
    std::map<std::u16string, PFN_DRVDOCUMENTEVENT, CDriverKey> entries;
    std::map<std::u16string, PFN_PLVDEVICECAPABILITIES, CDriverKey> capabilities;
    std::map<std::u16string, IPlvPrintCore*, CDriverKey> cores;
};

CPrinterDcs& Dcs()
{
    // Created on first use and never deleted, so the tables can be reached during static
    // initialisation and while the process exits.
    static auto* dcs = new CPrinterDcs;
    return *dcs;
}

// The comma expression registers the reset hook while statics are initialised and then yields
// true. The hook empties the tables only; DCs that are already open keep their copies of the entry
// and the core.
const bool kRegistered = (PlvAddResetHook([] {
                              CPrinterDcs& d = Dcs();
                              std::lock_guard<std::mutex> guard(d.lock);
                              d.entries.clear();
                              d.capabilities.clear();
                              d.cores.clear();
                          }),
                          true);

} // namespace

// A printer DC's own part: its printer, driver entry and core, the device's answers and where
// its document stands. Read and written by the DC's calls on the caller's thread; a program
// that uses one DC from two threads at once (which the system does not allow either) gets the
// calls in some order, each whole, under `lock`.
struct CPrinterDcPart
{
    // Recursive because the driver's entry and the core are called with it held: either may call a
    // DC function for the same DC on the same thread, which would deadlock on a plain mutex.
    std::recursive_mutex lock;
    HANDLE printer = nullptr;
    std::u16string driver;
    std::u16string device;
    // A whole DEVMODE, public part and driver part, as raw bytes; empty when neither the caller
    // nor the printer supplied one.
    std::vector<BYTE> devmode;
    PFN_DRVDOCUMENTEVENT entry = nullptr;
    IPlvPrintCore* core = nullptr;
    std::optional<std::set<int>> filter; // none: every event
    GDIINFO gdi{};
    // Set once the core has filled `gdi`; until then device capability queries answer 0.
    bool haveGdi = false;
    DWORD jobId = 0; // the open document's job; 0 without one
    // True between a successful StartPage and the end of that page. It is only ever set while
    // jobId is not 0, and FinishDocument clears both.
    bool inPage = false;
    ~CPrinterDcPart()
    {
        // The part owns the printer handle. Calls hold the part by shared_ptr, so the handle
        // closes only when the last of them has returned.
        if (printer) ClosePrinter(printer);
    }
    // Without an entry no event is wanted. A filter that the driver returned empty also means
    // none, unlike a missing filter, which means all.
    bool Wants(int event) const { return entry && (!filter || filter->count(event)); }
    int Send(HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize = 0, PVOID out = nullptr)
    {
        // An event that is not delivered answers "unsupported", which callers do not take for a
        // failure; so a driver without an entry, or one that filtered the event out, never blocks
        // a document.
        if (!Wants(event)) return DOCUMENTEVENT_UNSUPPORTED;
        return entry(printer, dc, event, inSize, in, outSize, out);
    }
};

namespace {

// The printer part of a DC, or null for an unknown handle and for a DC of another kind. The
// shared_ptr keeps the part alive for the caller even if the DC is deleted meanwhile.
std::shared_ptr<CPrinterDcPart> Find(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state || state->kind != CGdiDc::EKind::Printer) return nullptr;
    return state->printer;
}

// The printer's driver and its own DEVMODE (level 2); false when it cannot be read.
bool ReadPrinter(HANDLE printer, std::u16string* driver, std::vector<BYTE>* devmode)
{
    DWORD needed = 0;
    // This first call has no buffer and is expected to fail; it is made only for the size in
    // `needed`.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    *driver = info->pDriverName ? info->pDriverName : u"";
    // The DEVMODE lies inside `buffer`, which ends with this function, so its bytes are copied
    // out: dmSize + dmDriverExtra, for example 220 + 100 = 320. A printer without one leaves
    // *devmode as it was.
    if (info->pDevMode) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(info->pDevMode);
        devmode->assign(bytes, bytes + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
    }
    return true;
}

// Asks the driver which events it wants. This must run before the first Wants or Send of the DC,
// or that event would go out unfiltered.
void AskFilter(CPrinterDcPart& dc)
{
    // The fixed head of the structure followed by room for 16 codes of 4 bytes, 64 bytes in all,
    // zeroed so that a driver which writes nothing reports no elements.
    std::vector<BYTE> room(offsetof(DOCEVENT_FILTER, aDocEventCall) + kFilterRoom * sizeof(DWORD), 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(room.data());
    filter->cbSize = static_cast<UINT>(room.size());
    filter->cElementsAllocated = kFilterRoom;
    const int answer =
        dc.entry(dc.printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, static_cast<ULONG>(room.size()), filter);
    // Any other answer leaves `filter` unset, so the driver is sent every event.
    if (answer != DOCUMENTEVENT_SUCCESS) return;
    std::set<int> events;
    // The count comes from the driver and is capped at the room given: a reported 20 reads 16
    // codes, not memory past the buffer.
    const UINT returned = std::min(filter->cElementsReturned, kFilterRoom);
    for (UINT i = 0; i < returned; ++i) {
        DWORD code = 0;
        // Code i is copied from its byte offset in the buffer, so code 2 is read 8 bytes after the
        // start of the array.
        std::memcpy(&code, room.data() + offsetof(DOCEVENT_FILTER, aDocEventCall) + i * sizeof(DWORD), sizeof(code));
        events.insert(static_cast<int>(code));
    }
    dc.filter = std::move(events);
}

// Gives `entry` to the driver `driverName` in one of the tables of driver entries (null takes
// it away).
template <typename Entry, typename Table> BOOL SetDriverEntry(LPCWSTR driverName, Entry entry, Table CPrinterDcs::*table)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!driverName || !*driverName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CPrinterDcs& d = Dcs();
        std::lock_guard<std::mutex> guard(d.lock);
        // A second registration replaces the first. Taking away a name that is not in the table
        // still answers TRUE.
        if (entry)
            (d.*table)[driverName] = entry;
        else
            (d.*table).erase(driverName);
        return TRUE;
    });
}

// The text in the ANSI code page as a wide text; nullopt when it does not convert.
std::optional<std::u16string> Widen(LPCSTR text)
{
    // Null and empty both give an empty text, not nullopt, so a caller for whom null has a meaning
    // of its own must test the original pointer.
    if (!text) return std::u16string();
    if (!*text) return std::u16string();
    // A length of -1 makes the count include the terminator: "abc" needs 4, and the resize below
    // cuts the text back to 3.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed) != needed) return std::nullopt;
    wide.resize(static_cast<size_t>(needed - 1));
    return wide;
}

// Slots of a fixed number of characters that the string answers of DeviceCapabilities fill.
WORD SlotCharacters(WORD capability)
{
    // The sizes are in characters per slot. 0 marks a capability whose answer is not handled as
    // slots of text, which DeviceCapabilitiesA then passes through without conversion.
    switch (capability) {
    case DC_PERSONALITY:
        return 32;
    case DC_MEDIAREADY:
    case DC_PAPERNAMES:
        return 64;
    case DC_BINNAMES:
        return 24;
    default:
        return 0;
    }
}

} // namespace

BOOL PlvSetDeviceCapabilitiesEntry(LPCWSTR driverName, PFN_PLVDEVICECAPABILITIES entry)
{
    // Takes effect with the next DeviceCapabilitiesW call, which looks the entry up each time; the
    // DC tables are read only when a DC is created.
    return SetDriverEntry(driverName, entry, &CPrinterDcs::capabilities);
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW*)
{
    // Opens the printer just long enough to learn its driver's name, then hands the question to
    // that driver's registered entry and returns its answer as it is. The DEVMODE argument is not
    // looked at.
    return PlvGuardLastError<int>(-1, [&]() -> int {
        if (!device || !*device) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        HANDLE printer = nullptr;
        if (!OpenPrinterW(device, &printer, nullptr)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return -1;
        }
        std::u16string driver;
        std::vector<BYTE> devmode;
        const bool read = ReadPrinter(printer, &driver, &devmode);
        ClosePrinter(printer);
        if (!read) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return -1;
        }
        // The pointer is copied under the table lock and called after the lock is released, so an
        // entry may itself register entries or ask for capabilities without deadlocking.
        PFN_PLVDEVICECAPABILITIES entry = nullptr;
        {
            CPrinterDcs& d = Dcs();
            std::lock_guard<std::mutex> guard(d.lock);
            const auto found = d.capabilities.find(driver);
            if (found != d.capabilities.end()) entry = found->second;
        }
        if (!entry) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return -1;
        }
        return entry(device, port, capability, output);
    });
}

int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const void*)
{
    // Converts the names, asks the wide function, and turns text answers back into the ANSI code
    // page slot by slot. Other answers go straight into the caller's buffer.
    return PlvGuardLastError<int>(-1, [&]() -> int {
        const std::optional<std::u16string> wideDevice = Widen(device);
        const std::optional<std::u16string> widePort = Widen(port);
        // A null port is allowed and passed on as null. A null device is caught here because Widen
        // turns it into an empty text.
        if (!device || !wideDevice || !widePort) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        const LPCWSTR portName = port ? widePort->c_str() : nullptr;
        const WORD slot = SlotCharacters(capability);
        if (!output || slot == 0)
            return DeviceCapabilitiesW(wideDevice->c_str(), portName, capability,
                                       reinterpret_cast<LPWSTR>(output), nullptr);
        // Asked first without a buffer, for the number of slots only. Three paper names of 64
        // characters then need 192 wide characters, and name 2 starts at character 128.
        const int count = DeviceCapabilitiesW(wideDevice->c_str(), portName, capability, nullptr, nullptr);
        if (count <= 0) return count;
        std::vector<WCHAR> wide(size_t(count) * slot, u'\0');
        const int written = DeviceCapabilitiesW(wideDevice->c_str(), portName, capability, wide.data(), nullptr);
        if (written <= 0) return written;
        // The second answer may differ from the first; the smaller one bounds the loop so that it
        // stays inside `wide`.
        for (int i = 0; i < std::min(written, count); ++i) {
            const WCHAR* from = wide.data() + size_t(i) * slot;
            char* to = output + size_t(i) * slot;
            // A name that fills its slot has no terminator, so the length is counted only up to
            // the slot's end.
            size_t length = 0;
            while (length < slot && from[length]) ++length;
            // Clearing the whole slot supplies the terminator, since the conversion below is given
            // a length and writes none; it is limited to slot - 1 bytes so that one zero always
            // remains.
            std::memset(to, 0, slot);
            if (length == 0) continue;
            const int bytes = WideCharToMultiByte(CP_ACP, 0, from, static_cast<int>(length), to, slot - 1, nullptr,
                                                  nullptr);
            // A text that does not convert or does not fit becomes an empty name, and the other
            // slots are still filled.
            if (bytes <= 0) to[0] = 0;
        }
        return written;
    });
}

BOOL PlvSetDocumentEventEntry(LPCWSTR driverName, PFN_DRVDOCUMENTEVENT entry)
{
    return SetDriverEntry(driverName, entry, &CPrinterDcs::entries);
}

BOOL PlvSetPrintCore(LPCWSTR driverName, IPlvPrintCore* core)
{
    return SetDriverEntry(driverName, core, &CPrinterDcs::cores);
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode)
{
    // Builds the DC's part first and the handle afterwards. On every early return the shared_ptr
    // drops the part, whose destructor closes the printer, so no failure path closes it by hand.
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (!device || !*device) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The driver argument may be null or WINSPOOL in any case; the actual driver is taken from
        // the printer's own settings.
        if (driver && !PlvEqualsNoCase(std::u16string_view(driver), std::u16string_view(u"WINSPOOL"))) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        auto dc = std::make_shared<CPrinterDcPart>();
        dc->device = device;
        if (!OpenPrinterW(device, &dc->printer, nullptr)) {
            // Makes certain that the destructor does not close a handle that was never opened.
            dc->printer = nullptr;
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        std::vector<BYTE> own;
        if (!ReadPrinter(dc->printer, &dc->driver, &own)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        // The caller's DEVMODE replaces the printer's own as a whole, with no merging of fields.
        // One whose dmSize is below the full public structure is ignored.
        if (devmode && devmode->dmSize >= sizeof(DEVMODEW)) {
            const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
            dc->devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
        } else {
            dc->devmode = std::move(own);
        }
        {
            // Both pointers are copied here for the DC's whole life; later changes to the tables
            // do not reach it.
            CPrinterDcs& d = Dcs();
            std::lock_guard<std::mutex> guard(d.lock);
            const auto found = d.entries.find(dc->driver);
            if (found != d.entries.end()) dc->entry = found->second;
            const auto core = d.cores.find(dc->driver);
            if (core != d.cores.end()) dc->core = core->second;
        }

        // Points into dc->devmode, so it is valid only until that vector is assigned again, as
        // ResetDCW does.
        DEVMODEW* dm = dc->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dc->devmode.data());
        if (dc->entry) AskFilter(*dc);
        // The driver can refuse the DC at this point. No handle exists yet, so the event carries a
        // null DC.
        if (dc->Wants(DOCUMENTEVENT_CREATEDCPRE)) {
            DOCEVENT_CREATEDCPRE pre{dc->driver.data(), dc->device.data(), dm, FALSE};
            DEVMODEW* out = nullptr;
            if (dc->entry(dc->printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(out), &out) ==
                DOCUMENTEVENT_FAILURE) {
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return nullptr;
            }
        }
        // The handle is made before the core is called because the core receives it; a refusal by
        // the core must therefore remove it again.
        const HDC handle = PlvCreateDc(CGdiDc::EKind::Printer, nullptr, dc);
        if (dc->core) {
            const CPlvPrinterDcInfo info{dc->printer, dc->driver, dc->device, dm};
            if (!dc->core->CreateDc(handle, info, &dc->gdi)) {
                PlvRemoveGdiObject(handle);
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return nullptr;
            }
            dc->haveGdi = true;
        }
        (void)dc->Send(handle, DOCUMENTEVENT_CREATEDCPOST, sizeof(dm), &dm);
        return handle;
    });
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void*)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        const std::optional<std::u16string> wideDriver = Widen(driver);
        const std::optional<std::u16string> wideDevice = Widen(device);
        const std::optional<std::u16string> wideOutput = Widen(output);
        if (!wideDriver || !wideDevice || !wideOutput) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The DEVMODE argument is not passed on, so the DC starts with the printer's own settings.
        // Null names stay null, and CreateDCW refuses a null device.
        return CreateDCW(driver ? wideDriver->c_str() : nullptr, device ? wideDevice->c_str() : nullptr,
                         output ? wideOutput->c_str() : nullptr, nullptr);
    });
}

int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out)
{
    // The driver's entry sees the escape first and its result is ignored; the return value is the
    // core's, or 0 when the driver has no core.
    return PlvGuardLastError<int>(-1, [&]() -> int {
        const std::shared_ptr<CPrinterDcPart> printerDc = Find(dc);
        if (!printerDc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        // A size of 0 may come with a null pointer; a positive size may not.
        if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        std::lock_guard guard(printerDc->lock);
        // The driver may answer into the input, as the settings interface's receiver does.
        DOCEVENT_ESCAPE event{escape, inSize, const_cast<char*>(in)};
        (void)printerDc->Send(dc, DOCUMENTEVENT_ESCAPE, sizeof(event), &event, static_cast<ULONG>(outSize), out);
        if (!printerDc->core) return 0;
        return printerDc->core->Escape(dc, escape, inSize, in, outSize, out);
    });
}

bool PlvIsPrinterDC(HDC dc)
{
    return Find(dc) != nullptr;
}

HANDLE PlvPrinterDcHandle(HDC dc)
{
    const std::shared_ptr<CPrinterDcPart> printerDc = Find(dc);
    // The handle stays the DC's: it is closed with the part, so the caller must not close it or
    // use it after the DC is gone.
    return printerDc ? printerDc->printer : nullptr;
}

namespace {

// Runs `step` on a live printer DC under its lock; `failed` with ERROR_INVALID_HANDLE for any
// other value.
template <typename T, typename Step> T WithPrinterDc(HDC dc, T failed, Step step)
{
    return PlvGuardLastError<T>(failed, [&]() -> T {
        // This local reference keeps the part and its mutex alive until `step` has returned, even
        // if the DC is deleted during the step.
        const std::shared_ptr<CPrinterDcPart> printerDc = Find(dc);
        if (!printerDc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return failed;
        }
        std::lock_guard guard(printerDc->lock);
        return step(*printerDc);
    });
}

// Ends the open document of `dc` by the core and the spooler: written whole, or abandoned.
bool FinishDocument(HDC handle, CPrinterDcPart& dc, bool abort)
{
    // The state is cleared before the core and the spooler are called, so the DC is ready for a
    // new StartDocW whatever they answer.
    dc.inPage = false;
    dc.jobId = 0;
    const bool written = !dc.core || dc.core->EndDoc(handle, abort);
    // When the core fails to finish a normal document, the job is aborted instead of delivered in
    // part, and the result is false. A requested abort is true only if the core agreed.
    if (abort || !written) {
        AbortPrinter(dc.printer);
        return abort && written;
    }
    return EndDocPrinter(dc.printer) != FALSE;
}

} // namespace

int StartDocW(HDC dc, const DOCINFOW* info)
{
    return WithPrinterDc<int>(dc, SP_ERROR, [&](CPrinterDcPart& d) -> int {
        if (!info || info->cbSize < static_cast<int>(sizeof(DOCINFOW))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        // One document at a time: a second StartDocW is refused until the first has been ended or
        // aborted.
        if (d.jobId) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return SP_ERROR;
        }
        // The event's input is the address of this pointer and its size that of a pointer, not of
        // the DOCINFOW.
        const DOCINFOW* given = info;
        // The driver may refuse the document before its job exists.
        if (d.Send(dc, DOCUMENTEVENT_STARTDOC, sizeof(given), &given) == DOCUMENTEVENT_FAILURE) {
            // A cancellation set by the driver is kept so that the caller can tell it from a
            // failure; any other error becomes the general one.
            if (GetLastError() != ERROR_PRINT_CANCELLED) SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        CPlvDocument document;
        document.name = info->lpszDocName ? info->lpszDocName : u"";
        document.output = info->lpszOutput ? info->lpszOutput : u"";
        document.dataType = info->lpszDatatype ? info->lpszDatatype : u"";
        // "emf" asks for the document to be spooled as a metafile, the spooler's data type.
        if (PlvEqualsNoCase(document.dataType, u"emf")) document.dataType = u"NT EMF 1.008";
        // Empty output and data type texts go to the spooler as null. The pointers lead into
        // `document`, which stays unchanged during the call.
        DOC_INFO_1W spooled{document.name.data(), document.output.empty() ? nullptr : document.output.data(),
                            document.dataType.empty() ? nullptr : document.dataType.data()};
        const DWORD job = StartDocPrinterW(d.printer, 1, reinterpret_cast<BYTE*>(&spooled));
        if (!job) return SP_ERROR;
        document.jobId = job;
        // Set before the core's StartDoc, so a call the core makes back into this DC already sees
        // an open document; both failure paths below set it to 0 again.
        d.jobId = job;
        if (d.core && !d.core->StartDoc(dc, document)) {
            d.jobId = 0;
            AbortPrinter(d.printer);
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        LONG posted = static_cast<LONG>(job);
        // A refusal once the job exists abandons it: nothing of it is delivered.
        if (d.Send(dc, DOCUMENTEVENT_STARTDOCPOST, sizeof(posted), &posted) == DOCUMENTEVENT_FAILURE) {
            // The core started the document, so it is told to abandon it before the spooler's job
            // is aborted.
            if (d.core) (void)d.core->EndDoc(dc, true);
            d.jobId = 0;
            AbortPrinter(d.printer);
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        return static_cast<int>(job);
    });
}

int StartPage(HDC dc)
{
    return WithPrinterDc<int>(dc, SP_ERROR, [&](CPrinterDcPart& d) -> int {
        // Refuses a page without a document and a page inside a page; the error tells the two
        // apart.
        if (!d.jobId || d.inPage) {
            SetLastError(d.jobId ? ERROR_INVALID_PARAMETER : ERROR_SPL_NO_STARTDOC);
            return SP_ERROR;
        }
        (void)d.Send(dc, DOCUMENTEVENT_STARTPAGE, 0, nullptr);
        if (!StartPagePrinter(d.printer)) return SP_ERROR;
        if (d.core && !d.core->StartPage(dc)) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        // Set only once both the spooler and the core have started the page, so EndPage has
        // nothing to end after a failure.
        d.inPage = true;
        return 1;
    });
}

int EndPage(HDC dc)
{
    return WithPrinterDc<int>(dc, SP_ERROR, [&](CPrinterDcPart& d) -> int {
        if (!d.inPage) {
            SetLastError(d.jobId ? ERROR_INVALID_PARAMETER : ERROR_SPL_NO_STARTDOC);
            return SP_ERROR;
        }
        (void)d.Send(dc, DOCUMENTEVENT_ENDPAGE, 0, nullptr);
        // Cleared before the core and spooler are called: after a failure the page counts as
        // ended, and the document can still be ended or aborted.
        d.inPage = false;
        if (d.core && !d.core->EndPage(dc)) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        return EndPagePrinter(d.printer) ? 1 : SP_ERROR;
    });
}

int EndDoc(HDC dc)
{
    return WithPrinterDc<int>(dc, SP_ERROR, [&](CPrinterDcPart& d) -> int {
        if (!d.jobId) {
            SetLastError(ERROR_SPL_NO_STARTDOC);
            return SP_ERROR;
        }
        (void)d.Send(dc, DOCUMENTEVENT_ENDDOC, 0, nullptr);
        // A page left open is ended first, as the system ends it.
        if (d.inPage) {
            d.inPage = false;
            const bool sent = !d.core || d.core->EndPage(dc);
            if (!sent || !EndPagePrinter(d.printer)) {
                // If the open page cannot be ended, the whole document is abandoned, and the
                // ENDDOCPOST event is not sent.
                FinishDocument(dc, d, true);
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return SP_ERROR;
            }
        }
        if (!FinishDocument(dc, d, false)) {
            // Keeps a more exact error left by the core or the spooler and supplies the general
            // one only when none is set.
            if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_CAN_NOT_COMPLETE);
            return SP_ERROR;
        }
        (void)d.Send(dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr);
        return 1;
    });
}

int AbortDoc(HDC dc)
{
    return WithPrinterDc<int>(dc, SP_ERROR, [&](CPrinterDcPart& d) -> int {
        if (!d.jobId) {
            SetLastError(ERROR_SPL_NO_STARTDOC);
            return SP_ERROR;
        }
        (void)d.Send(dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
        // The result is ignored: an abort answers 1 whenever a document was open, and the DC has
        // none afterwards.
        FinishDocument(dc, d, true);
        return 1;
    });
}

HDC ResetDCW(HDC dc, const DEVMODEW* devmode)
{
    return WithPrinterDc<HDC>(dc, nullptr, [&](CPrinterDcPart& d) -> HDC {
        // Settings may change between the pages of a document but not inside a page.
        if (!devmode || devmode->dmSize < sizeof(DEVMODEW) || d.inPage) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const DEVMODEW* given = devmode;
        (void)d.Send(dc, DOCUMENTEVENT_RESETDCPRE, sizeof(given), &given);
        if (d.core) {
            // The core answers into a local record, so a refused reset leaves the DC's device
            // values and its DEVMODE as they were.
            GDIINFO gdi{};
            if (!d.core->ResetDc(dc, devmode, &gdi)) {
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return nullptr;
            }
            d.gdi = gdi;
        }
        const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
        d.devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
        // Taken after the assignment, which may move the vector's buffer; the driver's event then
        // gets the DC's own copy, not the caller's.
        DEVMODEW* kept = reinterpret_cast<DEVMODEW*>(d.devmode.data());
        (void)d.Send(dc, DOCUMENTEVENT_RESETDCPOST, sizeof(kept), &kept);
        return dc;
    });
}

bool PlvPrinterDeviceCaps(HDC dc, int index, int* answer)
{
    const std::shared_ptr<CPrinterDcPart> d = Find(dc);
    // False means only that `dc` is not a printer DC. An index not listed below, or a DC without a
    // core, answers true with 0.
    if (!d) return false;
    std::lock_guard guard(d->lock);
    const GDIINFO& g = d->gdi;
    *answer = 0;
    if (!d->haveGdi) return true;
    switch (index) {
    case DRIVERVERSION: *answer = static_cast<int>(g.ulVersion); break;
    case TECHNOLOGY: *answer = static_cast<int>(g.ulTechnology); break;
    case HORZSIZE: *answer = static_cast<int>(g.ulHorzSize); break;
    case VERTSIZE: *answer = static_cast<int>(g.ulVertSize); break;
    case HORZRES: *answer = static_cast<int>(g.ulHorzRes); break;
    case VERTRES: *answer = static_cast<int>(g.ulVertRes); break;
    case BITSPIXEL: *answer = static_cast<int>(g.cBitsPixel); break;
    case PLANES: *answer = static_cast<int>(g.cPlanes); break;
    case NUMCOLORS: *answer = static_cast<int>(g.ulNumColors); break;
    case TEXTCAPS: *answer = static_cast<int>(g.flTextCaps); break;
    case RASTERCAPS: *answer = static_cast<int>(g.flRaster); break;
    case ASPECTX: *answer = static_cast<int>(g.ulAspectX); break;
    case ASPECTY: *answer = static_cast<int>(g.ulAspectY); break;
    case ASPECTXY: *answer = static_cast<int>(g.ulAspectXY); break;
    case LOGPIXELSX: *answer = static_cast<int>(g.ulLogPixelsX); break;
    case LOGPIXELSY: *answer = static_cast<int>(g.ulLogPixelsY); break;
    case PHYSICALWIDTH: *answer = g.szlPhysSize.cx; break;
    case PHYSICALHEIGHT: *answer = g.szlPhysSize.cy; break;
    case PHYSICALOFFSETX: *answer = g.ptlPhysOffset.x; break;
    case PHYSICALOFFSETY: *answer = g.ptlPhysOffset.y; break;
    default: break;
    }
    return true;
}

BOOL PlvPrinterDcDraw(HDC dc, const CPlvDrawing& drawing)
{
    return WithPrinterDc<BOOL>(dc, FALSE, [&](CPrinterDcPart& d) -> BOOL {
        // Drawing is the core's work alone; a driver without a registered core can print no
        // drawing through the DC.
        if (!d.core) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return FALSE;
        }
        return d.core->Draw(dc, drawing) ? TRUE : FALSE;
    });
}

int PlvPrinterDcDpi(HDC dc, bool vertical)
{
    int answer = 0;
    // 0 means either that `dc` is not a printer DC or that no core gave a resolution, so callers
    // should test for it before dividing.
    if (!PlvPrinterDeviceCaps(dc, vertical ? LOGPIXELSY : LOGPIXELSX, &answer)) return 0;
    return answer;
}

BOOL PlvDeletePrinterDC(HDC dc)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        const std::shared_ptr<CPrinterDcPart> d = Find(dc);
        if (!d) return FALSE;
        {
            // The lock is released at the end of this block, before the handle is removed; `d`
            // keeps the mutex alive until then.
            std::lock_guard guard(d->lock);
            // A document left open is abandoned: nothing of it is delivered half-written.
            if (d->jobId) {
                (void)d->Send(dc, DOCUMENTEVENT_ABORTDOC, 0, nullptr);
                FinishDocument(dc, *d, true);
            }
            (void)d->Send(dc, DOCUMENTEVENT_DELETEDC, 0, nullptr);
            // The core hears of the deletion after the open document has been abandoned and while
            // the handle is still valid.
            if (d->core) d->core->DeleteDc(dc);
        }
        // Removes the handle from the table; the printer itself is closed when `d` and any other
        // call's reference to the part are gone.
        return PlvRemoveGdiObject(dc) ? TRUE : FALSE;
    });
}
