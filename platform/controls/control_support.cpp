/*
 * Does the work the controls share: telling a parent of events, measuring text, painting the
 * common look, and showing or hiding scroll bars. Messages to a parent or owner are sent, not
 * posted, so the handler has run by the time the helper returns. For the parent's colours to show,
 * PlvControlColors has to come before PlvDrawControlText, because it leaves its colours in the DC
 * and the text of an enabled control is drawn with them. Helpers that select a font or bitmap put
 * the previous object back.
 */
#include "platform/controls/control_internal.h"

#include "platform/resources.h"

#include <algorithm>

void PlvNotifyParent(HWND control, WORD code)
{
    const HWND parent = GetParent(control);
    if (!parent) return;
    // The id is cut to the low word: id 1001 (0x03E9) with code 7 gives wParam 0x000703E9. The
    // handler may destroy the control, so a caller must not count on it afterwards.
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

LRESULT PlvNotify(HWND to, HWND control, NMHDR& header, UINT code)
{
    // The header is filled even without a receiver. As the message is sent, the record may live on
    // the caller's stack, and what the receiver writes into it is there on return.
    header.hwndFrom = control;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header.code = code;
    if (!to) return 0;
    return SendMessageW(to, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

int PlvTextWidth(HFONT font, std::u16string_view text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    // The font must leave the DC before the release, as it belongs to the caller, who may delete
    // it.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

int PlvFontHeight(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
}

void PlvSendDrawItem(HWND to, HWND window, UINT type, UINT id, UINT item, UINT action, UINT state, const RECT& rect,
                     ULONG_PTR data)
{
    if (!to) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = id;
    dis.itemID = item;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = window;
    dis.hDC = GetDC(window);
    dis.rcItem = rect;
    dis.itemData = data;
    // The owner draws with the control's font, as in the field the control draws itself.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font ? SelectObject(dis.hDC, font) : nullptr;
    SendMessageW(to, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    if (previous) SelectObject(dis.hDC, previous);
    ReleaseDC(window, dis.hDC);
}

// The target is not clamped: Up from row 0 gives -1, and so does End in an empty list.
bool PlvListKeyTarget(WPARAM key, int at, int rows, int count, int& target)
{
    switch (key) {
    case VK_UP:
        target = at < 0 ? 0 : at - 1;
        return true;
    case VK_DOWN:
        target = at + 1;
        return true;
    case VK_PRIOR:
        // A page moves one row less than fits, keeping a row of the old view: with 10 rows, Page
        // Up goes from 25 to 16 and Page Down to 34.
        target = at - rows + 1;
        return true;
    case VK_NEXT:
        // No selection counts as row 0 here, so 10 rows lead to row 9; -1 + 9 would stop at 8.
        target = at < 0 ? rows - 1 : at + rows - 1;
        return true;
    case VK_HOME:
        target = 0;
        return true;
    case VK_END:
        target = count - 1;
        return true;
    default:
        return false;
    }
}

WORD PlvOrdinalTitle(LPCWSTR title)
{
    // A null or empty title fails before title[1] is read; 0xFFFF followed by 101 answers 101.
    return title && title[0] == 0xFFFF ? title[1] : 0;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    DWORD bits = 0;
    switch (bar) {
    case SB_VERT:
        bits = WS_VSCROLL;
        break;
    case SB_HORZ:
        bits = WS_HSCROLL;
        break;
    case SB_BOTH:
        bits = WS_VSCROLL | WS_HSCROLL;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD style = PlvStyle(window);
    const DWORD wanted = show ? (style | bits) : (style & ~bits);
    if (wanted != style) {
        PlvSetStyleBits(window, wanted & bits, ~wanted & bits);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

HBRUSH PlvControlColors(HWND control, HDC dc, UINT message)
{
    const HWND parent = GetParent(control);
    const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    // The defaults go in before the parent is asked, so that its handler can replace them and a
    // parent that sets nothing leaves the system's colours.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_3DFACE));
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    return brush ? brush : GetSysColorBrush(field ? COLOR_WINDOW : COLOR_3DFACE);
}

void PlvDrawControlText(HWND control, HDC dc, HFONT font, std::u16string_view text, RECT rect, UINT format)
{
    const HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    const int mode = SetBkMode(dc, TRANSPARENT);
    // DrawTextW gets -1 as the length and reads up to a null, which a view need not have; the copy
    // adds one.
    const std::u16string copy(text);
    const auto* chars = reinterpret_cast<LPCWSTR>(copy.c_str());
    if (!IsWindowEnabled(control)) {
        // The disabled look: the text in light grey, and in shadow grey one pixel up and left.
        const COLORREF colour = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        RECT shifted = rect;
        OffsetRect(&shifted, 1, 1);
        DrawTextW(dc, chars, -1, &shifted, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        // Drawn second, so the grey covers the highlight where the two overlap.
        DrawTextW(dc, chars, -1, &rect, format);
        SetTextColor(dc, colour);
    } else {
        DrawTextW(dc, chars, -1, &rect, format);
    }
    SetBkMode(dc, mode);
    SelectObject(dc, previous);
}

void PlvDrawImage(HDC dc, HANDLE image, WPARAM type, const RECT& rect)
{
    if (!image) return;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        SIZE size{};
        if (!PlvIconSize(static_cast<HICON>(image), &size)) return;
        // A 32 pixel icon in a width of 100 starts at 34, and the zero width and height draw it at
        // its own size.
        DrawIconEx(dc, rect.left + (rect.right - rect.left - size.cx) / 2, rect.top + (rect.bottom - rect.top - size.cy) / 2,
                   static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    if (type != IMAGE_BITMAP) return;
    BITMAP bm{};
    if (!GetObjectW(image, sizeof(bm), &bm)) return;
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(memory, image);
    BitBlt(dc, rect.left + (rect.right - rect.left - bm.bmWidth) / 2, rect.top + (rect.bottom - rect.top - bm.bmHeight) / 2,
           bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap stays the caller's, so it is taken out of the memory DC before that is deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void PlvDrawArrow(HDC dc, const RECT& rect, EPlvArrow direction, bool enabled)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A 16 by 16 rectangle at the origin gives n = 4 and a centre of 8, 8: the Down arrow fills
    // rows 6 to 9 with 7, 5, 3 and 1 pixels. Tiny rectangles still get 2 rows.
    const int n = std::max(2, std::min(w, h) / 4); // rows of the triangle, its point the last
    const int cx = rect.left + w / 2, cy = rect.top + h / 2;
    const HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < n; ++i) {
        const int half = n - 1 - i; // the base first
        RECT line{};
        switch (direction) {
        case EPlvArrow::Down:
            line = RECT{cx - half, cy - n / 2 + i, cx + half + 1, cy - n / 2 + i + 1};
            break;
        case EPlvArrow::Up:
            line = RECT{cx - half, cy + n / 2 - i, cx + half + 1, cy + n / 2 - i + 1};
            break;
        case EPlvArrow::Right:
            line = RECT{cx - n / 2 + i, cy - half, cx - n / 2 + i + 1, cy + half + 1};
            break;
        case EPlvArrow::Left:
            line = RECT{cx + n / 2 - i, cy - half, cx + n / 2 - i + 1, cy + half + 1};
            break;
        }
        FillRect(dc, &line, ink);
    }
}

void PlvDrawButtonFace(HDC dc, RECT rect, bool pushed)
{
    FillRect(dc, &rect, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &rect, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

std::u16string PlvResourceText(HINSTANCE module, LPCWSTR text)
{
    // Null has to be caught first, since IS_INTRESOURCE would take it for the id 0.
    if (!text) return {};
    if (IS_INTRESOURCE(text)) {
        WCHAR buffer[512];
        // At most 511 characters fit beside the terminator; a longer string is cut.
        const int n = LoadStringW(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 512);
        return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
    }
    return text;
}
