// Window rectangles, positions, z order and the points of the screen (platform/window.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/sync.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>

namespace {

// The screen position of a window's client origin. Callers hold the lock.
POINT ClientOriginLocked(CWindow* w)
{
    // A child's client rectangle is kept in its parent's client coordinates and a top-level
    // window's in screen coordinates, so the offsets add up on the way to the top. A child whose
    // client is at 10,20 in a window whose client is at 103,76 comes to 113,96. The first window
    // without WS_CHILD is added and ends the walk. The desktop adds nothing, and a null window
    // gives 0,0.
    POINT p{0, 0};
    const HWND desktop = PlvDesktopLocked();
    while (w && w->handle != desktop) {
        p.x += w->client.left;
        p.y += w->client.top;
        if (!(w->style & WS_CHILD)) break;
        w = PlvFindWindowLocked(w->parent);
    }
    return p;
}

// A null window stands for the screen itself, with origin 0,0. That lets MapWindowPoints take null
// for either side. This one takes the lock itself, unlike ClientOriginLocked.
bool ClientOrigin(HWND window, POINT* origin)
{
    if (!window) {
        *origin = POINT{0, 0};
        return true;
    }
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *origin = ClientOriginLocked(w);
    return true;
}

// The right and bottom edges lie outside: 0 to 50 holds 49 but not 50, so adjoining rectangles
// never share a point and an empty one holds none.
bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (!rect) return FALSE;
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The stored rectangle of a child is relative to its parent's client area, so the parent's
    // client origin is added. Work on a copy, since the stored one must stay relative.
    RECT r = w->rect;
    if ((w->style & WS_CHILD) && w->handle != PlvDesktopLocked()) {
        const POINT o = ClientOriginLocked(PlvFindWindowLocked(w->parent));
        OffsetRect(&r, o.x, o.y);
    }
    *rect = r;
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    if (!rect) return FALSE;
    return PlvWithWindow<BOOL>(window, FALSE, [&](CWindow& w) {
        *rect = RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
        return TRUE;
    });
}

// Works in two locked steps with messages between them. The first step reduces the request to what
// would really change. Then WM_WINDOWPOSCHANGING goes out, the second step stores the result, and
// WM_NCCALCSIZE and WM_WINDOWPOSCHANGED follow. The messages are sent outside the locked blocks,
// and their handlers may destroy the window, so it is looked up again after each. For a child, x
// and y are in the parent's client coordinates.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        WINDOWPOS wp{window, insertAfter, x, y, cx, cy, flags};
        bool topLevel = false;
        {
            std::lock_guard guard(PlvWindowLock());
            CWindow* w = PlvFindWindowLocked(window);
            if (!w || window == PlvDesktopLocked()) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            topLevel = !(w->style & WS_CHILD);
            const RECT& r = w->rect;
            // A move to the present place counts as no move. The true position is filled in either
            // way, so that a handler of WM_WINDOWPOSCHANGING reads real numbers even when the
            // caller passed zeros with SWP_NOMOVE.
            if ((wp.flags & SWP_NOMOVE) || (wp.x == r.left && wp.y == r.top)) {
                wp.flags |= SWP_NOMOVE;
                wp.x = r.left;
                wp.y = r.top;
            }
            if ((wp.flags & SWP_NOSIZE) || (wp.cx == r.right - r.left && wp.cy == r.bottom - r.top)) {
                wp.flags |= SWP_NOSIZE;
                wp.cx = r.right - r.left;
                wp.cy = r.bottom - r.top;
            }
            if (wp.cx < 0) wp.cx = 0;
            if (wp.cy < 0) wp.cy = 0;
            if (!(wp.flags & SWP_NOZORDER)) {
                CWindow* p = PlvFindWindowLocked(w->parent);
                const auto& list = p->children;
                const auto it = std::find(list.begin(), list.end(), window);
                // For the place in the list, both topmost values mean the front; what they do to
                // the style is decided apart from that.
                HWND after = insertAfter == HWND_TOPMOST ? HWND_TOP
                                                         : (insertAfter == HWND_NOTOPMOST ? HWND_TOP : insertAfter);
                // The front of the list is the top of the z order. With children A, B, C, putting
                // B after A changes nothing, nor does A at HWND_TOP, C at HWND_BOTTOM or a window
                // after itself.
                const bool already = (after == HWND_TOP && it == list.begin()) ||
                                     (after == HWND_BOTTOM && it != list.end() && it + 1 == list.end()) ||
                                     (after != HWND_TOP && after != HWND_BOTTOM && it != list.begin() &&
                                      it != list.end() && *(it - 1) == after) ||
                                     after == window;
                // True when HWND_TOPMOST meets a window without the style or HWND_NOTOPMOST one
                // that has it. Without this, a window already in front would get SWP_NOZORDER and
                // its style would never be switched.
                const bool topmostChanges = !(w->style & WS_CHILD) &&
                                            ((insertAfter == HWND_TOPMOST) != ((w->exStyle & WS_EX_TOPMOST) != 0)) &&
                                            (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST);
                if (already && !topmostChanges) wp.flags |= SWP_NOZORDER;
            }
            // Showing what has WS_VISIBLE, or hiding what lacks it, is dropped here, so a repeated
            // call sends no messages.
            if ((wp.flags & SWP_SHOWWINDOW) && (w->style & WS_VISIBLE)) wp.flags &= ~SWP_SHOWWINDOW;
            if ((wp.flags & SWP_HIDEWINDOW) && !(w->style & WS_VISIBLE)) wp.flags &= ~SWP_HIDEWINDOW;
        }
        const UINT kNothing = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;
        // With nothing left to do, no message is sent, but the activation at the end is still
        // considered.
        const bool nothing = (wp.flags & kNothing) == kNothing &&
                             !(wp.flags & (SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW));
        if (!nothing) {
            if (!(wp.flags & SWP_NOSENDCHANGING)) {
                // The handler gets the working copy itself and may edit it. Everything from here
                // on must therefore read wp and not the parameters.
                SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
                if (!IsWindow(window)) return FALSE;
            }
            RECT oldClient{}, newRect{};
            bool resize = false;
            {
                std::lock_guard guard(PlvWindowLock());
                // The pointer from the first locked step must not be kept, because the handler has
                // run in between.
                CWindow* w = PlvFindWindowLocked(window);
                if (!w) return FALSE;
                oldClient = w->client;
                newRect = w->rect;
                // The order matters: the offset moves all four edges and keeps the size, then the
                // size is laid out from the new left and top. A window at 10,10 of 50 x 50 moved
                // to 20,20 ends at 70,70.
                if (!(wp.flags & SWP_NOMOVE)) OffsetRect(&newRect, wp.x - newRect.left, wp.y - newRect.top);
                if (!(wp.flags & SWP_NOSIZE)) {
                    newRect.right = newRect.left + wp.cx;
                    newRect.bottom = newRect.top + wp.cy;
                }
                // SWP_FRAMECHANGED asks for a new client area even when the size stays.
                resize = !(wp.flags & SWP_NOSIZE) || (wp.flags & SWP_FRAMECHANGED);
                // Moving alone carries the client area along.
                OffsetRect(&w->client, newRect.left - w->rect.left, newRect.top - w->rect.top);
                w->rect = newRect;
                if (!(wp.flags & SWP_NOZORDER)) {
                    CWindow* p = PlvFindWindowLocked(w->parent);
                    auto& list = p->children;
                    // The window leaves the list before its new place is sought, so it cannot
                    // appear twice. Moving A after B in A, B, C gives B, C and then B, A, C.
                    list.erase(std::remove(list.begin(), list.end(), window), list.end());
                    HWND after = wp.hwndInsertAfter;
                    // Only top-level windows take or lose the topmost style; for a child both
                    // values just mean the front.
                    if (!(w->style & WS_CHILD)) {
                        if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
                        if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
                    }
                    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) after = HWND_TOP;
                    if (after == HWND_TOP) {
                        list.insert(list.begin(), window);
                    } else if (after == HWND_BOTTOM) {
                        list.push_back(window);
                    } else {
                        auto at = std::find(list.begin(), list.end(), after);
                        // A window to insert after that is not among the siblings puts this one in
                        // front.
                        list.insert(at == list.end() ? list.begin() : at + 1, window);
                    }
                }
                if (wp.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
                if (wp.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
            }
            if (resize) {
                // WM_NCCALCSIZE receives the new window rectangle and its handler cuts it down in
                // place to the client area. Both are in the same coordinates, so the result can be
                // stored as it comes back.
                RECT calc = newRect;
                SendMessageW(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
                if (!IsWindow(window)) return FALSE;
                PlvWithWindow<int>(window, 0, [&](CWindow& w) {
                    w.client = calc;
                    return 0;
                });
            }
            RECT newClient{};
            PlvWindowRects(window, nullptr, &newClient);
            // The client area before and after is compared to tell the receiver of
            // WM_WINDOWPOSCHANGED which of position and size really changed. A new frame that
            // leaves the client area as it was sets both flags.
            if (newClient.left == oldClient.left && newClient.top == oldClient.top) wp.flags |= SWP_NOCLIENTMOVE;
            if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
                newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
                wp.flags |= SWP_NOCLIENTSIZE;
            SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
            // The change has been stored by now, so a window destroyed by this last handler still
            // counts as success, unlike the earlier exits.
            if (!IsWindow(window)) return TRUE;
            if (wp.flags & SWP_HIDEWINDOW) PlvReleaseInputOf(window, false);
        }
        // Reads wp.flags, so a handler that added SWP_NOACTIVATE is obeyed. Only a visible,
        // enabled top-level window of the calling thread is activated.
        if (topLevel && !(wp.flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsWindow(window) &&
            (PlvStyle(window) & WS_VISIBLE) && IsWindowEnabled(window) &&
            GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            PlvSetActiveWindow(window, WA_ACTIVE);
        return TRUE;
    });
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    // SWP_NOZORDER makes the null insert-after handle meaningless; without it, null would mean
    // HWND_TOP.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Null is refused here, though ClientOrigin would take it for the screen. With a client origin of
// 103,76 the screen point 113,96 becomes 10,20. On failure the point is left alone.
BOOL ScreenToClient(HWND window, POINT* point)
{
    POINT o{};
    if (!point || !window || !ClientOrigin(window, &o)) return FALSE;
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    POINT o{};
    if (!point || !window || !ClientOrigin(window, &o)) return FALSE;
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

// Goes through the screen: the offset is the origin of `from` less that of `to`. From 113,96 to
// 103,76 it is 10,20, so 5,5 becomes 15,25. With null points the offset is still returned.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a{}, b{};
    if (!ClientOrigin(from, &a) || !ClientOrigin(to, &b)) return 0;
    const int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // An offset of 0,0 also returns 0. Clearing the last error lets a caller tell that from an
    // unknown window, which sets ERROR_INVALID_WINDOW_HANDLE.
    SetLastError(ERROR_SUCCESS);
    // The offset is packed as two 16-bit halves, dx low and dy high; a negative one has to be read
    // back as a signed short.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// The point is in the parent's client coordinates, as are the children's stored rectangles, so
// they compare directly. Looks only at direct children, front first. A point outside the client
// area gives null, one in no accepted child gives the parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* p = PlvFindWindowLocked(parent);
    if (!p) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    const RECT client{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!Contains(client, point)) return nullptr;
    for (HWND c : p->children) {
        CWindow* w = PlvFindWindowLocked(c);
        if (!w) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(w->style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (w->style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (w->exStyle & WS_EX_TRANSPARENT)) continue;
        if (Contains(w->rect, point)) return c;
    }
    return parent;
}

HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    return ChildWindowFromPointEx(parent, point, CWP_ALL);
}

namespace {

// The window at `screen` among the children of `parent`, from the top of the z order down.
HWND Search(HWND parent, POINT screen)
{
    // Asking one sibling for its hit test runs its window procedure, which can destroy another,
    // hence the IsWindow check on each.
    for (HWND c : PlvChildren(parent)) {
        RECT r{};
        if (!IsWindow(c) || !(PlvStyle(c) & WS_VISIBLE) || !GetWindowRect(c, &r) || !Contains(r, screen)) continue;
        // A disabled window still covers its siblings below, so the search ends here with the
        // parent. Directly under the desktop it yields itself, as the desktop would be turned into
        // null by WindowFromPoint.
        if (PlvStyle(c) & WS_DISABLED) return parent == GetDesktopWindow() ? c : parent;
        // Windows of other threads are not asked; for them the rectangles alone decide.
        if (GetWindowThreadProcessId(c, nullptr) == GetCurrentThreadId()) {
            const LRESULT hit =
                SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
            // HTTRANSPARENT passes the point to the next sibling below. A hit on a part other than
            // the client area, such as the caption, ends the search at this window.
            if (hit == HTTRANSPARENT) continue;
            if (hit != HTCLIENT) return c;
        }
        POINT inside = screen;
        ScreenToClient(c, &inside);
        RECT client{};
        GetClientRect(c, &client);
        if (!Contains(client, inside)) return c;
        // Once a window has taken the point, the siblings beneath it are out, whatever its own
        // children say.
        return Search(c, screen);
    }
    return parent;
}

} // namespace

HWND WindowFromPoint(POINT point)
{
    const HWND desktop = GetDesktopWindow();
    const HWND found = Search(desktop, point);
    return found == desktop ? nullptr : found;
}

// --- rectangles -------------------------------------------------------------------------------

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT to, const RECT* from)
{
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}

// The amounts go on each side, so the width grows by twice dx: 10 to 20 with dx 2 becomes 8 to 22.
// Negative amounts shrink and may turn the rectangle inside out, which IsRectEmpty reports as
// empty.
BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Null and inside-out rectangles count as empty too.
BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    return rect && Contains(*rect, point) ? TRUE : FALSE;
}

// Compares edges only: two empty rectangles at different places differ, and null equals nothing,
// not even null.
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so `out` may be the same rectangle as `a` or `b`. Rectangles that
    // only touch, 0 to 10 and 10 to 20, give 10 to 10, which is empty: `out` is zeroed and the
    // result is FALSE.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}

BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    // An empty rectangle is left out, so its position does not stretch the union. Two empty ones
    // give a zeroed result and FALSE. Otherwise the result is the bounding box: 0 to 10 and 20 to
    // 30 give 0 to 30, gap included.
    if (IsRectEmpty(a)) return IsRectEmpty(b) ? (SetRectEmpty(out), FALSE) : (*out = *b, TRUE);
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// --- painting ---------------------------------------------------------------------------------

