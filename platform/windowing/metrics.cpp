// System metrics and parameters, and the frames they give windows (platform/window.h).

#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"
#include "platform/windowing/window_internal.h"

#include <cstring>

namespace {

// Height of the task bar along the bottom of the screen, at 96 dots per inch.
constexpr int kTaskBarHeight = 40;

// Width measures use the horizontal resolution and ScaledY the vertical one, since the two may
// differ. MulDiv rounds to the nearest whole number: 17 at 120 dots per inch is 21.25 and gives
// 21, at 144 it is 25.5 and gives 26.
int Scaled(int value)
{
    return MulDiv(value, PlvScreenDpiX(), 96);
}

int ScaledY(int value)
{
    return MulDiv(value, PlvScreenDpiY(), 96);
}

// Copies at most LF_FACESIZE - 1 units, so a longer name is cut short and the zero fill always
// leaves a terminator behind it.
void SetFace(LOGFONTW& font, const char16_t* face)
{
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    for (size_t i = 0; face[i] && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
}

LOGFONTW UiFont()
{
    LOGFONTW font{};
    // A negative height asks for the height of the characters without their internal leading. Nine
    // points at 96 dots per inch are 9 * 96 / 72 = 12, so lfHeight is -12.
    font.lfHeight = -MulDiv(9, PlvScreenDpiY(), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    SetFace(font, u"DejaVu Sans");
    return font;
}

} // namespace

// The screen size, borders and edges are fixed pixel counts; the other listed metrics are given
// for 96 dots per inch and scaled. An index not listed answers 0 and sets no error.
int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        return 1920;
    case SM_CYSCREEN:
        return 1080;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXVSCROLL:
    case SM_CXHSCROLL:
    case SM_CXHTHUMB:
        return Scaled(17);
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CYVTHUMB:
        return ScaledY(17);
    case SM_CYCAPTION:
        return ScaledY(23);
    case SM_CYSMCAPTION:
        return ScaledY(19);
    case SM_CXFIXEDFRAME:
        return Scaled(3);
    case SM_CYFIXEDFRAME:
        return ScaledY(3);
    case SM_CXSIZEFRAME:
        return Scaled(4);
    case SM_CYSIZEFRAME:
        return ScaledY(4);
    case SM_CXICON:
    case SM_CXCURSOR:
        return Scaled(32);
    case SM_CYICON:
    case SM_CYCURSOR:
        return ScaledY(32);
    case SM_CXSMICON:
        return Scaled(16);
    case SM_CYSMICON:
        return ScaledY(16);
    case SM_CYMENU:
        return ScaledY(20);
    case SM_CXMENUCHECK:
        return Scaled(13);
    case SM_CYMENUCHECK:
        return ScaledY(13);
    case SM_CXDOUBLECLK:
    case SM_CXDRAG:
        return Scaled(4);
    case SM_CYDOUBLECLK:
    case SM_CYDRAG:
        return ScaledY(4);
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT)
{
    if (action == SPI_GETWORKAREA && pvParam) {
        // The screen above the task bar, which lies along its bottom edge.
        RECT* area = static_cast<RECT*>(pvParam);
        // At 96 dots per inch the area is {0, 0, 1920, 1040}. At 144 the task bar scales to 60
        // pixels while the screen stays 1080 high, so the bottom is 1020.
        area->left = 0;
        area->top = 0;
        area->right = GetSystemMetrics(SM_CXSCREEN);
        area->bottom = GetSystemMetrics(SM_CYSCREEN) - ScaledY(kTaskBarHeight);
        return TRUE;
    }
    if (action != SPI_GETNONCLIENTMETRICS || !pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* m = static_cast<NONCLIENTMETRICSW*>(pvParam);
    const UINT size = m->cbSize;
    // Two layouts are taken: the whole structure, and the shorter one that ends before
    // iPaddedBorderWidth. The size in the structure must also agree with uiParam.
    if (size != uiParam || (size != sizeof(NONCLIENTMETRICSW) && size != sizeof(NONCLIENTMETRICSW) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The answer is built in a full local structure and only `size` bytes are copied out, so a
    // caller with the shorter layout gets nothing written past its end.
    NONCLIENTMETRICSW out{};
    out.cbSize = size;
    out.iBorderWidth = 1;
    out.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    out.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    out.iCaptionWidth = GetSystemMetrics(SM_CYCAPTION) - 1;
    out.iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
    out.lfCaptionFont = UiFont();
    out.iSmCaptionWidth = GetSystemMetrics(SM_CYSMCAPTION) - 1;
    out.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
    out.lfSmCaptionFont = UiFont();
    out.iMenuWidth = GetSystemMetrics(SM_CYMENU) - 1;
    out.iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
    out.lfMenuFont = UiFont();
    out.lfStatusFont = UiFont();
    out.lfMessageFont = UiFont();
    out.iPaddedBorderWidth = 0;
    std::memcpy(m, &out, size);
    return TRUE;
}

// Works from the outside in: caption, frame, edges, then scroll bars. At 96 dots per inch a
// sizeable captioned window {0, 0, 300, 200} has the client area {4, 27, 296, 196}; the top is 23
// for the caption plus 4 for the frame.
RECT PlvClientFromWindowRect(const RECT& window, DWORD style, DWORD exStyle)
{
    RECT r = window;
    const bool child = (style & WS_CHILD) != 0;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared; a plain
    // non-zero test would give a caption to a window with only a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    int frameX = 0, frameY = 0;
    // Only the first matching frame counts. A captioned window carries the bits of all but the
    // thick frame, so without this order it could be measured with the thin border.
    if (style & WS_THICKFRAME) {
        frameX = GetSystemMetrics(SM_CXSIZEFRAME);
        frameY = GetSystemMetrics(SM_CYSIZEFRAME);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frameX = GetSystemMetrics(SM_CXFIXEDFRAME);
        frameY = GetSystemMetrics(SM_CYFIXEDFRAME);
    } else if (style & WS_BORDER) {
        frameX = GetSystemMetrics(SM_CXBORDER);
        frameY = GetSystemMetrics(SM_CYBORDER);
    }
    // The edges add to the frame chosen above: a fixed frame of 3 with a client edge of 2 takes 5
    // from each side.
    if (exStyle & WS_EX_CLIENTEDGE) {
        frameX += GetSystemMetrics(SM_CXEDGE);
        frameY += GetSystemMetrics(SM_CYEDGE);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        frameX += GetSystemMetrics(SM_CXBORDER);
        frameY += GetSystemMetrics(SM_CYBORDER);
    }
    (void)child;
    r.left += frameX;
    r.right -= frameX;
    r.top += frameY;
    r.bottom -= frameY;
    if (style & WS_VSCROLL) r.right -= GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame gets an empty client area, not an inverted one: left 4 and
    // right 1 become 4 and 4.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle)
{
    if (!rect) return FALSE;
    // The frame is the same on every side but the caption's; measure it on a large rectangle.
    const RECT big{0, 0, 10000, 10000};
    // The rectangle must stay larger than any frame, or the clamping in PlvClientFromWindowRect
    // would falsify the measured sides.
    const RECT inner = PlvClientFromWindowRect(big, style, exStyle);
    // Each side moves out by its own thickness. A client area {0, 0, 100, 50} with a caption and
    // fixed frame becomes {-3, -26, 103, 53} at 96 dots per inch.
    rect->left -= inner.left;
    rect->top -= inner.top;
    rect->right += big.right - inner.right;
    rect->bottom += big.bottom - inner.bottom;
    return TRUE;
}
