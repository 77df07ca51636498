#include "platform/printer_dc.h"

#include "platform/api_guard.h"
#include "platform/compstui.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/spooler.h"
#include "platform/utf.h"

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

// Printer DCs take values from here on, four apart, below 2^31: apart from the window
// system's, within 32 bits.
constexpr ULONG_PTR kFirstHandle = 0x20000010;
constexpr ULONG_PTR kLastHandle = 0x7FFFFFF0;
constexpr UINT kFilterRoom = 16;

struct CPrinterDc
{
    HANDLE printer = nullptr;
    std::u16string driver;
    std::u16string device;
    std::vector<BYTE> devmode;
    PFN_DRVDOCUMENTEVENT entry = nullptr;
    std::optional<std::set<int>> filter; // none: every event
    ~CPrinterDc()
    {
        if (printer) ClosePrinter(printer);
    }
    bool Wants(int event) const { return entry && (!filter || filter->count(event)); }
};

struct CDriverKey
{
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return PlvAsciiUpper(a) < PlvAsciiUpper(b);
    }
};

struct CPrinterDcs
{
    std::mutex lock;
    std::map<std::u16string, PFN_DRVDOCUMENTEVENT, CDriverKey> entries;
    std::map<HDC, std::shared_ptr<CPrinterDc>> live;
    ULONG_PTR next = kFirstHandle;
};

CPrinterDcs& Dcs()
{
    static auto* dcs = new CPrinterDcs;
    return *dcs;
}

const bool kRegistered = (PlvAddResetHook([] {
                              CPrinterDcs& d = Dcs();
                              std::map<HDC, std::shared_ptr<CPrinterDc>> dropped;
                              {
                                  std::lock_guard<std::mutex> guard(d.lock);
                                  d.entries.clear();
                                  dropped.swap(d.live);
                                  d.next = kFirstHandle;
                              }
                          }),
                          true);

std::shared_ptr<CPrinterDc> Find(HDC dc)
{
    CPrinterDcs& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    const auto it = d.live.find(dc);
    return it == d.live.end() ? nullptr : it->second;
}

// A value no live DC has; null when every value is taken.
HDC NextHandle(CPrinterDcs& d)
{
    for (ULONG_PTR tries = 0; tries <= (kLastHandle - kFirstHandle) / 4; ++tries) {
        const HDC dc = reinterpret_cast<HDC>(d.next);
        d.next = d.next >= kLastHandle ? kFirstHandle : d.next + 4;
        if (!d.live.count(dc)) return dc;
    }
    return nullptr;
}

// The printer's driver and its own DEVMODE (level 2); false when it cannot be read.
bool ReadPrinter(HANDLE printer, std::u16string* driver, std::vector<BYTE>* devmode)
{
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    *driver = info->pDriverName ? info->pDriverName : u"";
    if (info->pDevMode) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(info->pDevMode);
        devmode->assign(bytes, bytes + info->pDevMode->dmSize + info->pDevMode->dmDriverExtra);
    }
    return true;
}

void AskFilter(CPrinterDc& dc)
{
    std::vector<BYTE> room(offsetof(DOCEVENT_FILTER, aDocEventCall) + kFilterRoom * sizeof(DWORD), 0);
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(room.data());
    filter->cbSize = static_cast<UINT>(room.size());
    filter->cElementsAllocated = kFilterRoom;
    const int answer =
        dc.entry(dc.printer, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr, static_cast<ULONG>(room.size()), filter);
    if (answer != DOCUMENTEVENT_SUCCESS) return;
    std::set<int> events;
    const UINT returned = std::min(filter->cElementsReturned, kFilterRoom);
    for (UINT i = 0; i < returned; ++i) {
        DWORD code = 0;
        std::memcpy(&code, room.data() + offsetof(DOCEVENT_FILTER, aDocEventCall) + i * sizeof(DWORD), sizeof(code));
        events.insert(static_cast<int>(code));
    }
    dc.filter = std::move(events);
}

} // namespace

BOOL PlvSetDocumentEventEntry(LPCWSTR driverName, PFN_DRVDOCUMENTEVENT entry)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!driverName || !*driverName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CPrinterDcs& d = Dcs();
        std::lock_guard<std::mutex> guard(d.lock);
        if (entry)
            d.entries[driverName] = entry;
        else
            d.entries.erase(driverName);
        return TRUE;
    });
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR, const DEVMODEW* devmode)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (!device || !*device) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (driver && !PlvEqualsNoCase(std::u16string_view(driver), std::u16string_view(u"WINSPOOL"))) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        auto dc = std::make_shared<CPrinterDc>();
        dc->device = device;
        if (!OpenPrinterW(device, &dc->printer, nullptr)) {
            dc->printer = nullptr;
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        std::vector<BYTE> own;
        if (!ReadPrinter(dc->printer, &dc->driver, &own)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        if (devmode && devmode->dmSize >= sizeof(DEVMODEW)) {
            const BYTE* bytes = reinterpret_cast<const BYTE*>(devmode);
            dc->devmode.assign(bytes, bytes + devmode->dmSize + devmode->dmDriverExtra);
        } else {
            dc->devmode = std::move(own);
        }
        {
            CPrinterDcs& d = Dcs();
            std::lock_guard<std::mutex> guard(d.lock);
            const auto found = d.entries.find(dc->driver);
            if (found != d.entries.end()) dc->entry = found->second;
        }

        DEVMODEW* dm = dc->devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dc->devmode.data());
        if (dc->entry) AskFilter(*dc);
        if (dc->Wants(DOCUMENTEVENT_CREATEDCPRE)) {
            DOCEVENT_CREATEDCPRE pre{dc->driver.data(), dc->device.data(), dm, FALSE};
            DEVMODEW* out = nullptr;
            if (dc->entry(dc->printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(pre), &pre, sizeof(out), &out) ==
                DOCUMENTEVENT_FAILURE) {
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return nullptr;
            }
        }
        HDC handle = nullptr;
        {
            CPrinterDcs& d = Dcs();
            std::lock_guard<std::mutex> guard(d.lock);
            handle = NextHandle(d);
            if (handle) d.live.emplace(handle, dc);
        }
        if (!handle) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        if (dc->Wants(DOCUMENTEVENT_CREATEDCPOST))
            (void)dc->entry(dc->printer, handle, DOCUMENTEVENT_CREATEDCPOST, sizeof(dm), &dm, 0, nullptr);
        return handle;
    });
}

int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out)
{
    return PlvGuardLastError<int>(-1, [&]() -> int {
        const std::shared_ptr<CPrinterDc> printerDc = Find(dc);
        if (!printerDc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return -1;
        }
        if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        if (printerDc->Wants(DOCUMENTEVENT_ESCAPE)) {
            // The driver may answer into the input, as the settings interface's receiver does.
            DOCEVENT_ESCAPE event{escape, inSize, const_cast<char*>(in)};
            (void)printerDc->entry(printerDc->printer, dc, DOCUMENTEVENT_ESCAPE, sizeof(event), &event,
                                   static_cast<ULONG>(outSize), out);
        }
        return 0;
    });
}

bool PlvIsPrinterDC(HDC dc)
{
    return Find(dc) != nullptr;
}

BOOL PlvDeletePrinterDC(HDC dc)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::shared_ptr<CPrinterDc> printerDc;
        {
            CPrinterDcs& d = Dcs();
            std::lock_guard<std::mutex> guard(d.lock);
            const auto it = d.live.find(dc);
            if (it == d.live.end()) return FALSE;
            printerDc = std::move(it->second);
            d.live.erase(it);
        }
        if (printerDc->Wants(DOCUMENTEVENT_DELETEDC))
            (void)printerDc->entry(printerDc->printer, dc, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
        return TRUE;
    });
}
