#include "platform/printer_dc.h"

#include "platform/api_guard.h"
#include "platform/codepage.h"
#include "platform/devcaps.h"
#include "platform/compstui.h"
#include "platform/errors.h"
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
    std::map<std::u16string, PFN_PLVDEVICECAPABILITIES, CDriverKey> capabilities;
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
                                  d.capabilities.clear();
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
    if (!text) return std::u16string();
    if (!*text) return std::u16string();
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
    return SetDriverEntry(driverName, entry, &CPrinterDcs::capabilities);
}

int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW*)
{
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
    return PlvGuardLastError<int>(-1, [&]() -> int {
        const std::optional<std::u16string> wideDevice = Widen(device);
        const std::optional<std::u16string> widePort = Widen(port);
        if (!device || !wideDevice || !widePort) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        const LPCWSTR portName = port ? widePort->c_str() : nullptr;
        const WORD slot = SlotCharacters(capability);
        if (!output || slot == 0)
            return DeviceCapabilitiesW(wideDevice->c_str(), portName, capability,
                                       reinterpret_cast<LPWSTR>(output), nullptr);
        const int count = DeviceCapabilitiesW(wideDevice->c_str(), portName, capability, nullptr, nullptr);
        if (count <= 0) return count;
        std::vector<WCHAR> wide(size_t(count) * slot, u'\0');
        const int written = DeviceCapabilitiesW(wideDevice->c_str(), portName, capability, wide.data(), nullptr);
        if (written <= 0) return written;
        for (int i = 0; i < std::min(written, count); ++i) {
            const WCHAR* from = wide.data() + size_t(i) * slot;
            char* to = output + size_t(i) * slot;
            size_t length = 0;
            while (length < slot && from[length]) ++length;
            std::memset(to, 0, slot);
            if (length == 0) continue;
            const int bytes = WideCharToMultiByte(CP_ACP, 0, from, static_cast<int>(length), to, slot - 1, nullptr,
                                                  nullptr);
            if (bytes <= 0) to[0] = 0;
        }
        return written;
    });
}

BOOL PlvSetDocumentEventEntry(LPCWSTR driverName, PFN_DRVDOCUMENTEVENT entry)
{
    return SetDriverEntry(driverName, entry, &CPrinterDcs::entries);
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
        return CreateDCW(driver ? wideDriver->c_str() : nullptr, device ? wideDevice->c_str() : nullptr,
                         output ? wideOutput->c_str() : nullptr, nullptr);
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
