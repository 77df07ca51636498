// Showing and enabling windows, the focus, activation, capture, keys and the cursor
// (platform/window.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/sync.h"
#include "platform/windowing/window_internal.h"

#include <cstdlib>

#include <mutex>

namespace {

// Built on first use and never deleted, so the lock works during the static initialization of
// other files and still exists while the program shuts down.
std::mutex& CursorLock()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Callers hold CursorLock() for as long as they use the reference. The point starts at 0,0.
POINT& CursorPoint()
{
    static POINT p{};
    return p;
}

// The comma expression registers the hook during static initialization and then yields true; the
// constant exists only to make that happen. A reset puts the cursor back to 0,0.
const bool kRegistered = (PlvAddResetHook([] {
                              std::lock_guard guard(CursorLock());
                              CursorPoint() = POINT{};
                          }),
                          true);

// Focus, activation and capture are kept in the queue of the calling thread, so a window of
// another thread must be refused before its handle is stored there.
bool OwnedByCaller(HWND window)
{
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    return thread == GetCurrentThreadId();
}

bool IsTopLevel(HWND window)
{
    return !(PlvStyle(window) & WS_CHILD);
}

} // namespace

// The point is copied under the lock, so the caller can use it without holding anything.
POINT PlvCursor()
{
    std::lock_guard guard(CursorLock());
    return CursorPoint();
}

void PlvSetCursor(POINT point)
{
    std::lock_guard guard(CursorLock());
    CursorPoint() = point;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) return FALSE;
    *point = PlvCursor();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    // This only stores the point: no mouse message is sent from here, and the coordinates are not
    // limited to any range.
    PlvSetCursor(POINT{x, y});
    return TRUE;
}

// --- focus -----------------------------------------------------------------------------------

HWND PlvSetFocusWindow(HWND window)
{
    // The bare move of the focus, without the checks that SetFocus makes: it neither looks at
    // styles nor activates anything. It returns the window that had the focus, or null when that
    // one no longer exists.
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const HWND previous = q->focus && IsWindow(q->focus) ? q->focus : nullptr;
    // Stored before any message goes out, so a handler of WM_KILLFOCUS that calls GetFocus already
    // sees the new window.
    q->focus = window;
    if (previous) {
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        // The old window moved the focus again while it lost it: that move stands.
        if (q->focus != window) return previous;
    }
    // The window is tested again because the handler of WM_KILLFOCUS may have destroyed it.
    if (window && IsWindow(window)) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    // The handle of a destroyed window is dropped when somebody asks, so callers get either null
    // or a window that exists.
    if (q->focus && !IsWindow(q->focus)) q->focus = nullptr;
    return q->focus;
}

HWND SetFocus(HWND window)
{
    return PlvGuardLastError<HWND>(nullptr, [&]() -> HWND {
        const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
        HWND previous = GetFocus();
        // Null takes the focus from whoever has it and leaves the active window as it is.
        if (!window) return PlvSetFocusWindow(nullptr);
        if (!IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (!OwnedByCaller(window)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // The window has the focus already, so no messages are sent and no activation is tried.
        if (window == previous) return previous;
        // A window that is disabled or minimized, or lies in one, cannot take the focus.
        HWND top = window;
        // Climbs from the window to the first one without WS_CHILD and leaves that one in top. For
        // a field in a panel in a dialog, all three styles are tested and top ends as the dialog.
        for (HWND w = window; w;) {
            const DWORD style = PlvStyle(w);
            if (style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
            top = w;
            if (!(style & WS_CHILD)) break;
            w = GetAncestor(w, GA_PARENT);
        }
        // The top-level window must be active before something in it gets the focus. Activation
        // sends messages whose handlers may destroy the window or activate another one, hence the
        // two tests that follow it.
        if (top != q->active) {
            if (!PlvSetActiveWindow(top, WA_ACTIVE)) return nullptr;
            if (!IsWindow(window)) return nullptr;
            if (top != q->active) return nullptr;
            // Activation may have moved the focus to the top-level window itself, so the earlier
            // answer is stale. With the focus in window 2, SetFocus on a child of window 1 returns
            // 1, not 2.
            previous = GetFocus();
            // A handler that ran during the activation may have put the focus here already; moving
            // it again would send the messages twice.
            if (previous == window) return previous;
        }
        return PlvSetFocusWindow(window);
    });
}

// --- activation -------------------------------------------------------------------------------

bool PlvSetActiveWindow(HWND window, WORD how)
{
    // Runs a fixed sequence: store the new window, tell the old one, raise the new one, tell it,
    // then settle the focus. Each message can run code that activates or destroys windows, so the
    // state is tested again after the messages. The result is true only when the requested state
    // held.
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const HWND previous = q->active && IsWindow(q->active) ? q->active : nullptr;
    // Asking for the window that is active already succeeds without a message; the same goes for
    // null when nothing is active.
    if (window == previous) return true;
    if (window && (!IsWindow(window) || !OwnedByCaller(window))) return false;
    q->active = window;
    if (previous) {
        SendMessageW(previous, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(window));
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
        // A handler of the old window activated something else. That later choice stands, so this
        // call reports false and sends nothing to its own window.
        if (q->active != window) return q->active == window;
    }
    if (!window) {
        // No window is active: none has the focus.
        if (GetFocus()) PlvSetFocusWindow(nullptr);
        return true;
    }
    // The old window's handlers may have destroyed the new one.
    if (!IsWindow(window)) return false;
    // The active window comes to the top of the top-level windows.
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(window, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(previous));
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(previous));
    if (q->active != window || !IsWindow(window)) return false;
    // The focus belongs in the active window; one that kept none of it there takes it itself.
    const HWND focus = GetFocus();
    // A handler of WM_ACTIVATE may have given the focus to a field inside the window; GA_ROOT of
    // that field is the window, so the choice is kept. Only a focus that is missing or lies
    // elsewhere moves to the window itself.
    if (!focus || (focus != window && GetAncestor(focus, GA_ROOT) != window)) PlvSetFocusWindow(window);
    return true;
}

HWND GetActiveWindow()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    if (q->active && !IsWindow(q->active)) q->active = nullptr;
    return q->active;
}

HWND SetActiveWindow(HWND window)
{
    // Read before the change, because it is the return value. Null can therefore mean either a
    // refusal or that no window was active before.
    const HWND previous = GetActiveWindow();
    // Null passes these tests and deactivates the current window. A child window is an error here,
    // whereas SetForegroundWindow climbs to its root.
    if (window && (!IsWindow(window) || !IsTopLevel(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window && (PlvStyle(window) & WS_DISABLED)) return nullptr;
    if (!PlvSetActiveWindow(window, WA_ACTIVE)) return nullptr;
    return previous;
}

HWND GetForegroundWindow()
{
    // No separate foreground window is kept: the answer is the active window of the calling
    // thread.
    return GetActiveWindow();
}

BOOL SetForegroundWindow(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    // A child may be passed: its root window is the one that gets activated.
    const HWND top = GetAncestor(window, GA_ROOT);
    return PlvSetActiveWindow(top, WA_ACTIVE) ? TRUE : FALSE;
}

// --- capture ---------------------------------------------------------------------------------

HWND SetCapture(HWND window)
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const HWND previous = q->capture && IsWindow(q->capture) ? q->capture : nullptr;
    // A refused window changes nothing, and the answer is the present holder.
    if (window && (!IsWindow(window) || !OwnedByCaller(window))) return previous;
    // Stored before WM_CAPTURECHANGED is sent, so the handler already sees the new holder. A
    // window that captures again while holding the capture is sent nothing.
    q->capture = window;
    if (previous && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const HWND previous = q->capture && IsWindow(q->capture) ? q->capture : nullptr;
    // Cleared before the message: a handler that calls ReleaseCapture again finds no holder, and
    // the calls do not nest without end.
    q->capture = nullptr;
    if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    if (q->capture && !IsWindow(q->capture)) q->capture = nullptr;
    return q->capture;
}

SHORT GetKeyState(int virtualKey)
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    // The mask keeps the index between 0 and 255 whatever the caller passes.
    const BYTE state = q->keys[virtualKey & 0xFF];
    // Bit 0x80 moves to the sign bit, so callers can test for a held key with "< 0"; bit 0x01 is
    // passed on. A stored 0x81 gives 0x8001, which is negative as a SHORT.
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// --- going away -------------------------------------------------------------------------------

void PlvReleaseInputOf(HWND window, bool destroying)
{
    // Takes focus, activation, capture and, on destruction, mouse tracking away from a window.
    // Focus and capture are also taken when a descendant holds them, since it goes along with the
    // window.
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const bool child = (PlvStyle(window) & WS_CHILD) != 0;
    const HWND focus = GetFocus();
    if (focus && (focus == window || PlvIsDescendant(window, focus))) {
        if (child) {
            const HWND parent = GetAncestor(window, GA_PARENT);
            // A parent that goes too leaves the focus with nobody.
            bool parentGoes = false;
            PlvWithWindow<int>(parent, 0, [&](CWindow& w) {
                parentGoes = w.destroying;
                return 0;
            });
            // SetFocus makes its usual checks on the parent and may activate its top-level window.
            // When the parent is being destroyed too, that would hand the focus to a window about
            // to vanish.
            if (destroying && parentGoes) PlvSetFocusWindow(nullptr);
            else SetFocus(parent);
        } else {
            PlvSetFocusWindow(nullptr);
        }
    }
    // Asked afresh, because the focus messages above may have changed the active window.
    if (!child && GetActiveWindow() == window) {
        // The owner takes over, when it can be activated.
        HWND owner = GetWindow(window, GW_OWNER);
        if (owner && (!IsWindowVisible(owner) || !IsWindowEnabled(owner) || !OwnedByCaller(owner))) owner = nullptr;
        // With no usable owner this passes null, which deactivates the window and leaves no window
        // active.
        PlvSetActiveWindow(owner, WA_ACTIVE);
    }
    const HWND capture = GetCapture();
    if (capture && (capture == window || PlvIsDescendant(window, capture))) ReleaseCapture();
    // A window that goes is tracked no more (nothing is posted to it).
    if (destroying && q && q->trackWindow && (q->trackWindow == window || PlvIsDescendant(window, q->trackWindow))) {
        q->trackWindow = nullptr;
        q->trackFlags = 0;
    }
}

// --- showing and enabling ---------------------------------------------------------------------

BOOL ShowWindow(HWND window, int command)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // This is the window's own style bit, not IsWindowVisible, which also looks at the
        // parents. It is read before any message is sent, since it is the return value.
        const bool wasVisible = (PlvStyle(window) & WS_VISIBLE) != 0;
        const bool show = command != SW_HIDE;
        const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
        const bool minimized = (PlvStyle(window) & WS_MINIMIZE) != 0;
        // Minimizing a top-level window ends inside this block and does not activate it. A child
        // window skips the block and is treated as an ordinary show.
        if (minimize && !minimized && IsTopLevel(window)) {
            PlvSetStyleBits(window, WS_MINIMIZE, 0);
            // A window that was hidden becomes visible as well, and hears WM_SHOWWINDOW before its
            // visibility changes. The style bit is already set, so IsIconic answers TRUE in that
            // handler.
            if (!wasVisible) {
                SendMessageW(window, WM_SHOWWINDOW, TRUE, 0);
                if (!IsWindow(window)) return FALSE;
                SetWindowPos(window, nullptr, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            }
            if (IsWindow(window)) SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
            return wasVisible ? TRUE : FALSE;
        }
        // The bit is cleared before the client area is measured and WM_SIZE is sent. The size is
        // packed with the width low and the height high: for 200 by 100, the low word is 200 and
        // the high word 100.
        if ((command == SW_SHOWNORMAL || command == SW_RESTORE) && minimized) {
            PlvSetStyleBits(window, 0, WS_MINIMIZE);
            RECT client{};
            GetClientRect(window, &client);
            SendMessageW(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                    static_cast<WORD>(client.bottom - client.top)));
            if (!IsWindow(window)) return wasVisible ? TRUE : FALSE;
        }
        // Visibility does not change, so no WM_SHOWWINDOW is sent. Showing a visible window can
        // still activate it, unless the command is one that leaves activation alone.
        if (show == wasVisible) {
            if (show && IsTopLevel(window) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE && OwnedByCaller(window) &&
                IsWindowEnabled(window))
                PlvSetActiveWindow(window, WA_ACTIVE);
            return wasVisible ? TRUE : FALSE;
        }
        // Sent while the visible bit still has its old value; SetWindowPos changes it afterwards.
        SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!IsWindow(window)) return wasVisible ? TRUE : FALSE;
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        const bool activate = show && IsTopLevel(window) && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                              command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
        // Activation on this path is left to SetWindowPos: it is suppressed for hiding, for child
        // windows and for the commands that show without activating.
        if (!activate) flags |= SWP_NOACTIVATE;
        SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
        return wasVisible ? TRUE : FALSE;
    });
}

BOOL IsIconic(HWND window)
{
    return IsWindow(window) && (PlvStyle(window) & WS_MINIMIZE) != 0 ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    // One lock covers the whole climb, so the parent chain cannot change halfway; that is why the
    // Locked lookups are used.
    std::lock_guard guard(PlvWindowLock());
    const HWND desktop = PlvDesktopLocked();
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) return FALSE;
    while (w) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        // Every window on the way up needs WS_VISIBLE. The climb ends at a window that is no
        // child, or that lies directly on the desktop.
        if (!(w->style & WS_CHILD) || w->parent == desktop) return TRUE;
        w = PlvFindWindowLocked(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The earlier state is the return value. When it already matches the request, neither
        // branch runs and no message is sent.
        const bool wasDisabled = (PlvStyle(window) & WS_DISABLED) != 0;
        if (enable && wasDisabled) {
            PlvSetStyleBits(window, 0, WS_DISABLED);
            SendMessageW(window, WM_ENABLE, TRUE, 0);
        } else if (!enable && !wasDisabled) {
            // Sent while the window is still enabled, so that it can leave a drag or a similar
            // mode first. The handler may destroy the window.
            SendMessageW(window, WM_CANCELMODE, 0, 0);
            if (!IsWindow(window)) return FALSE;
            PlvSetStyleBits(window, WS_DISABLED, 0);
            // A disabled window cannot keep the focus or the mouse.
            if (OwnedByCaller(window)) {
                // Only the window itself is compared: a child of the disabled window keeps the
                // focus or the capture it has.
                if (GetFocus() == window) PlvSetFocusWindow(nullptr);
                if (GetCapture() == window) ReleaseCapture();
            }
            if (IsWindow(window)) SendMessageW(window, WM_ENABLE, FALSE, 0);
        }
        return wasDisabled ? TRUE : FALSE;
    });
}

BOOL IsWindowEnabled(HWND window)
{
    if (!IsWindow(window)) return FALSE;
    return (PlvStyle(window) & WS_DISABLED) ? FALSE : TRUE;
}

// --- mouse tracking ------------------------------------------------------------------------------

namespace {

// The hover timer of the tracked window: an id no program hands out.
constexpr UINT_PTR kHoverTimer = 0xFFFFFF01;
// Half of this counts on each side of the resting point, so the pointer may stray 2 pixels each
// way.
constexpr int kHoverDistance = 4;

// Ends the given kinds of tracking and leaves the other running. The window is forgotten only when
// neither hover nor leave remains; ending hover alone keeps a leave request alive.
void EndTracking(CThreadQueue& q, DWORD kinds)
{
    if ((kinds & TME_HOVER) && (q.trackFlags & TME_HOVER) && q.trackWindow) KillTimer(q.trackWindow, kHoverTimer);
    q.trackFlags &= ~kinds;
    if (!(q.trackFlags & (TME_HOVER | TME_LEAVE))) q.trackWindow = nullptr;
}

void HoverDue(HWND window, UINT, UINT_PTR, DWORD)
{
    // A timer repeats until it is killed, and a hover is reported once per request.
    KillTimer(window, kHoverTimer);
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    // The request may have been cancelled, or moved to another window, while the timer ran.
    if (!q || q->trackWindow != window || !(q->trackFlags & TME_HOVER)) return;
    POINT p = PlvCursor();
    if (WindowFromPoint(p) != window) return;
    ScreenToClient(window, &p);
    WPARAM keys = 0;
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    // The hover request is used up and must be made again for another message; a leave request
    // stays.
    EndTracking(*q, TME_HOVER);
    PostMessageW(window, WM_MOUSEHOVER, keys, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

} // namespace

void PlvTrackMouseInput(CThreadQueue& q, HWND target, LRESULT hit, POINT screen)
{
    if (!q.trackWindow) return;
    const HWND tracked = q.trackWindow;
    if (target != tracked || hit != HTCLIENT) {
        // Read before EndTracking clears the flags. Moving onto a part of the window outside its
        // client area counts as leaving too.
        const bool leave = (q.trackFlags & TME_LEAVE) != 0;
        EndTracking(q, TME_HOVER | TME_LEAVE);
        if (leave && IsWindow(tracked)) PostMessageW(tracked, WM_MOUSELEAVE, 0, 0);
        return;
    }
    // With the resting point at x = 100, a move to 102 still counts as rest, while 103 sets a new
    // point and starts the wait again. SetTimer with the same window and id replaces the running
    // timer.
    if ((q.trackFlags & TME_HOVER) &&
        (std::abs(screen.x - q.hoverPoint.x) > kHoverDistance / 2 || std::abs(screen.y - q.hoverPoint.y) > kHoverDistance / 2)) {
        // Moved on: the rest starts again here.
        q.hoverPoint = screen;
        SetTimer(tracked, kHoverTimer, q.hoverTime, &HoverDue);
    }
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    // A query fills the caller's structure from the queue and changes no tracking; its window
    // handle is not tested.
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = q->trackFlags;
        track->hwndTrack = q->trackWindow;
        track->dwHoverTime = q->hoverTime;
        return TRUE;
    }
    if (!IsWindow(track->hwndTrack) || !OwnedByCaller(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    // Cancels only the kinds named in the flags, and only when this window is the tracked one.
    // Otherwise nothing happens and the call still succeeds.
    if (track->dwFlags & TME_CANCEL) {
        if (q->trackWindow == track->hwndTrack) EndTracking(*q, kinds);
        return TRUE;
    }
    // A queue tracks one window at a time: the earlier one loses its requests and gets no
    // WM_MOUSELEAVE for that.
    if (q->trackWindow && q->trackWindow != track->hwndTrack) EndTracking(*q, TME_HOVER | TME_LEAVE);
    POINT at = PlvCursor();
    const HWND under = WindowFromPoint(at);
    POINT client = at;
    ScreenToClient(track->hwndTrack, &client);
    RECT r{};
    GetClientRect(track->hwndTrack, &r);
    if (under != track->hwndTrack || !PtInRect(&r, client)) {
        // Not over the window: it is left already.
        if (kinds & TME_LEAVE) PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    q->trackWindow = track->hwndTrack;
    // Added to what is already requested, so asking for hover later does not lose an earlier leave
    // request.
    q->trackFlags |= kinds;
    if (kinds & TME_HOVER) {
        // HOVER_DEFAULT means 400 milliseconds here; other values are taken as given.
        q->hoverTime = track->dwHoverTime == HOVER_DEFAULT ? 400 : track->dwHoverTime;
        q->hoverPoint = at;
        SetTimer(track->hwndTrack, kHoverTimer, q->hoverTime, &HoverDue);
    }
    return TRUE;
}

BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    return TrackMouseEvent(track);
}
