#include "platform/gdi.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/printer_dc.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct CDeviceContexts
{
    std::mutex lock;
    std::map<HDC, HWND> live; // DC -> its window (null: the screen)
    std::map<HDC, bool> ics;  // information contexts of printers
    std::map<HDC, int> modes; // graphics modes other than GM_COMPATIBLE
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
    d.ics.clear();
    d.modes.clear();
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
    d.modes.erase(dc);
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

namespace {

constexpr char16_t kFontsKey[] = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr std::u16string_view kTrueTypeSuffix = u" (TrueType)";

bool IsLiveDc(HDC dc)
{
    CDeviceContexts& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    return d.live.count(dc) != 0 || d.ics.count(dc) != 0;
}

struct CFace
{
    std::u16string family;
    std::u16string fullName;
    std::u16string style;
};

// The family of a face: its full name without one trailing style word (two for "Bold Italic").
CFace FaceOf(std::u16string fullName)
{
    CFace face{fullName, fullName, u"Regular"};
    for (std::u16string_view style :
         {u" Bold Italic", u" Bold", u" Italic", u" Oblique", u" Regular", u" Light"}) {
        if (fullName.size() > style.size() && std::u16string_view(fullName).ends_with(style)) {
            face.family = fullName.substr(0, fullName.size() - style.size());
            face.style = std::u16string(style.substr(1));
            break;
        }
    }
    return face;
}

std::vector<CFace> InstalledFaces()
{
    std::vector<CFace> faces;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kFontsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return faces;
    for (DWORD i = 0;; ++i) {
        WCHAR name[512];
        DWORD length = 512;
        const LSTATUS status = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        std::u16string_view text(name, length);
        if (!text.ends_with(kTrueTypeSuffix)) continue;
        text.remove_suffix(kTrueTypeSuffix.size());
        if (text.empty() || text.size() >= LF_FULLFACESIZE) continue;
        CFace face = FaceOf(std::u16string(text));
        if (face.family.size() >= LF_FACESIZE) continue;
        faces.push_back(std::move(face));
    }
    RegCloseKey(key);
    std::sort(faces.begin(), faces.end(), [](const CFace& a, const CFace& b) {
        return a.family != b.family ? a.family < b.family : a.fullName < b.fullName;
    });
    return faces;
}

void CopyName(WCHAR* out, size_t capacity, const std::u16string& text)
{
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

int Report(const CFace& face, FONTENUMPROCW proc, LPARAM lParam)
{
    ENUMLOGFONTW font{};
    font.elfLogFont.lfWeight = face.style.starts_with(u"Bold") ? 700 : 400;
    font.elfLogFont.lfItalic = face.style.ends_with(u"Italic") || face.style == u"Oblique";
    font.elfLogFont.lfOutPrecision = 3; // OUT_STROKE_PRECIS: outline fonts
    CopyName(font.elfLogFont.lfFaceName, LF_FACESIZE, face.family);
    CopyName(font.elfFullName, LF_FULLFACESIZE, face.fullName);
    CopyName(font.elfStyle, LF_FACESIZE, face.style);
    NEWTEXTMETRICW metric{};
    metric.tm.tmWeight = font.elfLogFont.lfWeight;
    metric.tm.tmItalic = font.elfLogFont.lfItalic;
    metric.ntmFlags = face.style == u"Regular" ? 0x40 : 0; // NTM_REGULAR
    return proc(&font.elfLogFont, &metric.tm, TRUETYPE_FONTTYPE, lParam);
}

} // namespace

int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (!IsLiveDc(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::vector<CFace> faces = InstalledFaces();
        int answer = 1;
        const std::u16string* last = nullptr;
        for (const CFace& face : faces) {
            if (family) {
                if (face.family != family) continue;
            } else if (last && *last == face.family) {
                continue; // one call per family
            }
            last = &face.family;
            answer = Report(face, proc, lParam);
            if (answer == 0) break;
        }
        return answer;
    });
}

HDC CreateICW(LPCWSTR, LPCWSTR device, LPCWSTR, const void*)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        HANDLE printer = nullptr;
        if (!device || !OpenPrinterW(device, &printer, nullptr)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        ClosePrinter(printer);
        CDeviceContexts& d = Dcs();
        std::lock_guard<std::mutex> guard(d.lock);
        HDC dc = reinterpret_cast<HDC>(d.next);
        d.next += 4;
        d.ics.emplace(dc, true);
        return dc;
    });
}

BOOL DeleteDC(HDC dc)
{
    if (PlvIsPrinterDC(dc)) return PlvDeletePrinterDC(dc);
    CDeviceContexts& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.ics.erase(dc) == 0) return FALSE;
    d.modes.erase(dc);
    return TRUE;
}

int SetGraphicsMode(HDC dc, int mode)
{
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
    CDeviceContexts& d = Dcs();
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.live.count(dc) == 0 && d.ics.count(dc) == 0) return 0;
    const auto it = d.modes.find(dc);
    const int previous = it == d.modes.end() ? GM_COMPATIBLE : it->second;
    d.modes[dc] = mode;
    return previous;
}
