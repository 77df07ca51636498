/*
 * Makes and frees device contexts, answers what a device can do and lists the installed fonts.
 * PlvCreateDc gives a handle whose state PlvFindDc later finds, and the kind stored there decides
 * how it is freed: window DCs by ReleaseDC, the others by DeleteDC. GetDeviceCaps and DeleteDC ask
 * the printer code first and use this state otherwise.
 */
#include "platform/gdi.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/installed_fonts.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

HDC GetDC(HWND window)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (window && !IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        const HDC dc = PlvCreateDc(CGdiDc::EKind::Window, window);
        PlvAttachWindowSurface(dc, window, false);
        return dc;
    });
}

HDC GetWindowDC(HWND window)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (window && !IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        const HDC dc = PlvCreateDc(CGdiDc::EKind::Window, window);
        // The true here is the one difference from GetDC: the surface is attached for the whole
        // window, frame included.
        PlvAttachWindowSurface(dc, window, true);
        return dc;
    });
}

int ReleaseDC(HWND window, HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    // The window must be the one the DC was made for, null matching null. It is compared only, not
    // looked up with IsWindow, so this check does not need the window to be alive still.
    if (!state || state->kind != CGdiDc::EKind::Window || state->window != window) return 0;
    return PlvRemoveGdiObject(dc) ? 1 : 0;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (int answer = 0; PlvPrinterDeviceCaps(dc, index, &answer)) return answer;
    if (!PlvFindDc(dc)) return 0;
    switch (index) {
    case LOGPIXELSX:
        return PlvScreenDpiX();
    case LOGPIXELSY:
        return PlvScreenDpiY();
    case BITSPIXEL: {
        CDcTarget target;
        if (PlvDcTarget(dc, &target)) return target.surface->bitsPixel;
        return 32;
    }
    case PLANES:
        return 1;
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case NUMCOLORS:
        return -1; // more than 256 colours
    case RASTERCAPS:
        return 0x7E99; // bit blits, stretching, DIBs; no palette (RC_PALETTE clear)
    default:
        return 0;
    }
}

namespace {

void CopyName(WCHAR* out, size_t capacity, const std::u16string& text)
{
    // Keeps one unit for the terminator, so a family name is cut to 31 units; a capacity of 0
    // would wrap and must not be passed.
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

int Report(const CInstalledFace& face, FONTENUMPROCW proc, LPARAM lParam)
{
    ENUMLOGFONTW font{};
    font.elfLogFont.lfWeight = face.bold ? 700 : 400;
    font.elfLogFont.lfItalic = face.italic;
    font.elfLogFont.lfOutPrecision = 3; // OUT_STROKE_PRECIS: outline fonts
    CopyName(font.elfLogFont.lfFaceName, LF_FACESIZE, face.family);
    CopyName(font.elfFullName, LF_FULLFACESIZE, face.fullName);
    CopyName(font.elfStyle, LF_FACESIZE, face.style);
    NEWTEXTMETRICW metric{};
    metric.tm.tmWeight = font.elfLogFont.lfWeight;
    metric.tm.tmItalic = font.elfLogFont.lfItalic;
    metric.ntmFlags = face.style == u"Regular" ? 0x40 : 0; // NTM_REGULAR
    // Both pointers are to the first members of the larger structures, which is how the callback
    // can read the full name, style and flags. The structures live only for this call, so it must
    // copy what it keeps.
    return proc(&font.elfLogFont, &metric.tm, TRUETYPE_FONTTYPE, lParam);
}

} // namespace

int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (!PlvFindDc(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (!proc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::vector<CInstalledFace> faces = PlvInstalledFaces();
        int answer = 1;
        // Only neighbours are compared, so one call per family needs the faces grouped by family.
        // `last` points into `faces`, which must not change during the loop.
        const std::u16string* last = nullptr;
        for (const CInstalledFace& face : faces) {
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
        // The printer is opened only to learn that it exists; it is closed again before the DC is
        // made, and the DC is not given its handle.
        HANDLE printer = nullptr;
        if (!device || !OpenPrinterW(device, &printer, nullptr)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return nullptr;
        }
        ClosePrinter(printer);
        return PlvCreateDc(CGdiDc::EKind::Information, nullptr);
    });
}

BOOL DeleteDC(HDC dc)
{
    if (PlvIsPrinterDC(dc)) return PlvDeletePrinterDC(dc);
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state || state->kind == CGdiDc::EKind::Window) return FALSE;
    return PlvRemoveGdiObject(dc) ? TRUE : FALSE;
}

int SetGraphicsMode(HDC dc, int mode)
{
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) return 0;
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) return 0;
    // Read and write happen under one lock, so of two threads setting the mode each gets the value
    // it replaced. The shared_ptr keeps the state alive even if the handle is removed meanwhile.
    std::lock_guard guard(PlvGdiLock());
    const int previous = state->graphicsMode;
    state->graphicsMode = mode;
    return previous;
}
