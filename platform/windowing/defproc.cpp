// DefWindowProcW: what the system does with a message that a window procedure passes on.

#include "platform/errors.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Tests the style because GetParent also returns a popup's owner. Messages that climb to the
// parent must stop at a top-level window and not reach its owner.
bool IsChildWindow(HWND window)
{
    return (PlvStyle(window) & WS_CHILD) != 0;
}

// Narrows down from the whole window to the client area and then to the frame's parts; whatever is
// left counts as border.
LRESULT HitTest(HWND window, LPARAM lParam)
{
    // These macros keep the sign, which matters for screen positions left of or above the primary
    // monitor.
    const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT wr{};
    if (!GetWindowRect(window, &wr) || !PtInRect(&wr, screen)) return HTNOWHERE;
    POINT client = screen;
    ScreenToClient(window, &client);
    RECT cr{};
    GetClientRect(window, &cr);
    if (PtInRect(&cr, client)) return HTCLIENT;
    const DWORD style = PlvStyle(window);
    RECT rect{}, clientInParent{};
    PlvWindowRects(window, &rect, &clientInParent);
    // The point in the window's own coordinates, against its frame's parts.
    const POINT at{screen.x - wr.left, screen.y - wr.top};
    // Subtracting the window's origin makes the edges comparable with the point. With a window top
    // of 100 and a client top of 125, clientTop is 25, so a point 10 below the window's top lies
    // in the caption.
    const LONG clientTop = clientInParent.top - rect.top, clientBottom = clientInParent.bottom - rect.top;
    const LONG clientLeft = clientInParent.left - rect.left, clientRight = clientInParent.right - rect.left;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the full mask is compared; a
    // non-zero test would give a merely bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION && at.y < clientTop && at.x >= clientLeft && at.x < clientRight)
        return HTCAPTION;
    // The corner where both scroll bars meet satisfies neither test and ends up as HTBORDER.
    if ((style & WS_VSCROLL) && at.x >= clientRight && at.y >= clientTop && at.y < clientBottom) return HTVSCROLL;
    if ((style & WS_HSCROLL) && at.y >= clientBottom && at.x >= clientLeft && at.x < clientRight) return HTHSCROLL;
    return HTBORDER;
}

// Posted by TranslateMessage after F1 is pressed (the system's WM_KEYF1): the help request comes
// after the key itself, so a window that answers F1 on its own still gets asked for help.
constexpr UINT WM_KEYF1 = 0x004D;

HELPINFO HelpFor(HWND window)
{
    HELPINFO info{};
    info.cbSize = sizeof(HELPINFO);
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = GetDlgCtrlID(window);
    info.hItemHandle = window;
    GetCursorPos(&info.MousePos);
    return info;
}

} // namespace

// Follow-up messages go out through SendMessageW, so the window's own procedure sees them first
// and they return here only if it passes them on. Messages without a case yield 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A title that begins with 0xFFFF is a resource ordinal (an icon's id), not a text.
        if (cs && cs->lpszName && cs->lpszName[0] != 0xFFFF) PlvSetStoredText(window, cs->lpszName);
        return TRUE;
    }
    case WM_NCCALCSIZE:
        // lParam points to a plain RECT or to NCCALCSIZE_PARAMS, whose first member is the
        // proposed window rectangle, so one cast serves both forms. The rectangle is replaced in
        // place by the client area.
        if (lParam) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            *r = PlvClientFromWindowRect(*r, PlvStyle(window), PlvExStyle(window));
        }
        return 0;
    case WM_NCHITTEST:
        return HitTest(window, lParam);
    case WM_SETTEXT:
        PlvSetStoredText(window, lParam ? std::u16string_view(reinterpret_cast<LPCWSTR>(lParam)) : u"");
        return TRUE;
    case WM_GETTEXT: {
        // wParam counts the terminator too. Rejecting 0 keeps wParam - 1 from wrapping to a huge
        // length; with 5 and a 17-character text, 4 characters are copied and out[4] gets the
        // terminator.
        if (wParam == 0 || !lParam) return 0;
        const std::u16string text = PlvStoredText(window);
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        const size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(out, text.data(), n * sizeof(WCHAR));
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(PlvStoredText(window).size());
    case WM_SETFONT:
        PlvWithWindow<int>(window, 0, [&](CWindow& w) {
            w.font = reinterpret_cast<HFONT>(wParam);
            return 0;
        });
        return 0;
    case WM_GETFONT:
        return PlvWithWindow<LRESULT>(window, 0, [](CWindow& w) { return reinterpret_cast<LRESULT>(w.font); });
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        RECT client{};
        PlvWindowRects(window, nullptr, &client);
        // WM_MOVE and WM_SIZE originate here, so a procedure that keeps WM_WINDOWPOSCHANGED to
        // itself must not count on receiving them from this handler.
        if (!(wp->flags & SWP_NOCLIENTMOVE))
            SendMessageW(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
        // The WM_MOVE handler may have destroyed the window, hence the second check.
        if (!(wp->flags & SWP_NOCLIENTSIZE) && IsWindow(window))
            SendMessageW(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                    static_cast<WORD>(client.bottom - client.top)));
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(PlvStyle(window) & WS_MINIMIZE)) {
            const HWND focus = GetFocus();
            // Focus already on the window or inside it is left alone, so activation does not pull
            // it away from a child control.
            if (focus != window && !PlvIsDescendant(window, focus)) SetFocus(window);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        if (IsChildWindow(window)) {
            // A parent that passes the message on repeats this step, so the question climbs the
            // chain of children. A non-zero answer wins over the default.
            const LRESULT answer = SendMessageW(GetParent(window), WM_MOUSEACTIVATE, wParam, lParam);
            if (answer) return answer;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR:
        if (IsChildWindow(window) && SendMessageW(GetParent(window), WM_SETCURSOR, wParam, lParam)) return TRUE;
        return FALSE;
    case WM_NCACTIVATE:
        // TRUE lets the title bar change between its active and inactive look.
        return TRUE;
    case WM_KEYF1: {
        HELPINFO info = HelpFor(window);
        // info lives on this stack frame, so the pointer is good only until the send returns. As
        // WM_HELP climbs through parents, hItemHandle still names this window.
        SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is down. The close goes to the root window, so Alt+F4 typed in a
        // child control closes the whole top-level window.
        if (wParam == VK_F4 && (lParam & (1 << 29))) {
            const HWND top = GetAncestor(window, GA_ROOT);
            SendMessageW(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
            // An lParam of -1 tells the receiver that the menu was asked for by keyboard, without
            // a mouse position.
            SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_APPS) SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system and must be masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_HELP:
        if (IsChildWindow(window)) return SendMessageW(GetParent(window), WM_HELP, wParam, lParam);
        return 0;
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Button messages carry client coordinates, but WM_CONTEXTMENU expects screen coordinates.
        ClientToScreen(window, &p);
        SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        // wParam is forwarded unchanged, so a parent can still tell which window was clicked.
        if (IsChildWindow(window)) SendMessageW(GetParent(window), WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_3DFACE));
        // The brush matches the text background set above, so text does not stand out in a
        // different shade. It belongs to the system and must not be deleted by the receiver.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_3DFACE));
    }
    case WM_ERASEBKGND: {
        const auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
        // Returning 0 reports that the background has not been erased.
        if (!brush) return 0;
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        PlvDrawFrame(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Even with nothing to draw, this pair validates the update region; without it WM_PAINT
        // would keep coming.
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return 0;
    }
}
