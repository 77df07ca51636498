#include "platform/gdi.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <map>
#include <mutex>

namespace {

struct CDeviceContexts
{
    std::mutex lock;
    std::map<HDC, HWND> live; // DC -> its window (null: the screen)
    ULONG_PTR next = 0x01010010;
};

CDeviceContexts& Dcs()
{
    static CDeviceContexts* dcs = new CDeviceContexts;
    return *dcs;
}

void ResetDcs()
{
    CDeviceContexts& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    d.live.clear();
}

const bool kRegistered = (PlvAddResetHook(&ResetDcs), true);

int Dpi(const char* axisSetting)
{
    const DWORD both = PlvGetSettingDword("ScreenDpi", 96);
    return static_cast<int>(PlvGetSettingDword(axisSetting, both));
}

} // namespace

HDC GetDC(HWND window)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (window && !IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        CDeviceContexts& d = Dcs();
        std::lock_guard<std::mutex> guard(d.lock);
        HDC dc = reinterpret_cast<HDC>(d.next);
        d.next += 4;
        d.live.emplace(dc, window);
        return dc;
    });
}

int ReleaseDC(HWND window, HDC dc)
{
    CDeviceContexts& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    const auto it = d.live.find(dc);
    if (it == d.live.end() || it->second != window) return 0;
    d.live.erase(it);
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    {
        CDeviceContexts& d = Dcs();
        std::lock_guard<std::mutex> guard(d.lock);
        if (d.live.find(dc) == d.live.end()) return 0;
    }
    switch (index) {
    case LOGPIXELSX:
        return Dpi("ScreenDpiX");
    case LOGPIXELSY:
        return Dpi("ScreenDpiY");
    default:
        return 0;
    }
}
