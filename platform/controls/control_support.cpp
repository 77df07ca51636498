#include "platform/controls/control_internal.h"

void PlvNotifyParent(HWND control, WORD code)
{
    const HWND parent = GetParent(control);
    if (!parent) return;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                 reinterpret_cast<LPARAM>(control));
}

LRESULT PlvNotify(HWND to, HWND control, NMHDR& header, UINT code)
{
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
    SendMessageW(to, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
    ReleaseDC(window, dis.hDC);
}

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
        target = at - rows + 1;
        return true;
    case VK_NEXT:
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
