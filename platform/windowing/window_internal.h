#pragma once
// The window system's own state, shared by the files of platform/windowing, platform/dialogs
// and platform/controls. Platform code only.
//
// One lock (PlvWindowLock) guards the tree: every window's fields and the classes. It is never
// held while a window procedure runs: a caller copies what it needs, lets go, and looks the
// handle up again after any message, since the procedure may have destroyed the window. A
// queue's lock may be held while the window lock is taken, never the other way round.

#include "platform/errors.h"
#include "platform/window.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// State a system class keeps for one window (a control's items, a dialog's font ...), owned by
// the window and dropped with it. Handlers hold a shared pointer while they run, so the state
// outlives a handler that destroys its own window; they look the window up again before they
// touch it afterwards.
class CWindowData
{
public:
    virtual ~CWindowData() = default;
};

struct CWindowClass
{
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuName = nullptr;
    bool system = false;
    bool global = false;
    std::vector<BYTE> extra;
    int windows = 0;
};

struct CThreadQueue;

struct CProp
{
    std::u16string name; // folded (ASCII upper case); "#<n>" for an atom
    HANDLE data;
};

struct CWindow
{
    HWND handle = nullptr;
    HWND parent = nullptr; // the desktop for a top-level window
    HWND owner = nullptr;  // top-level windows only
    std::vector<HWND> children; // z order, the top first
    std::shared_ptr<CWindowClass> cls;
    std::u16string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    WNDPROC proc = nullptr;
    std::vector<BYTE> extra;
    RECT rect{};   // in the parent's client coordinates, or the screen's
    RECT client{}; // the same coordinates
    std::vector<CProp> props;
    DWORD thread = 0;
    std::shared_ptr<CThreadQueue> queue;
    HFONT font = nullptr; // DefWindowProcW's WM_SETFONT
    std::shared_ptr<CWindowData> data;
    std::vector<HWND> relays; // windows (tool tips, up-downs) that see its mouse and key messages
    bool destroying = false;
    // Painting (paint.cpp): the update region as its bounding rectangle in client coordinates,
    // whether WM_ERASEBKGND and WM_NCPAINT are owed, and an internal WM_PAINT without a region.
    RECT update{};
    bool eraseOwed = false;
    bool frameOwed = false;
    bool internalPaint = false;
};

// DefWindowProcW's WM_NCPAINT: the window's frame, caption and edges in the system's colours.
void PlvDrawFrame(HWND window);

// The first window of a thread that is owed a WM_PAINT and matches the filter (parents before
// their children); null when there is none.
HWND PlvNextPaintWindow(DWORD thread, HWND filter);

// --- the tree ---------------------------------------------------------------------------------

std::mutex& PlvWindowLock();
// The window, or null. Callers hold PlvWindowLock().
CWindow* PlvFindWindowLocked(HWND window);
// The desktop window. Callers hold PlvWindowLock().
HWND PlvDesktopLocked();
// Runs `body` on the window under the lock; answers `failed` with ERROR_INVALID_WINDOW_HANDLE
// when there is no such window.
template <typename T, typename Body> T PlvWithWindow(HWND window, T failed, Body&& body)
{
    std::lock_guard guard(PlvWindowLock());
    CWindow* w = PlvFindWindowLocked(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return failed;
    }
    return body(*w);
}

// Window data: attached by a class procedure (at WM_NCCREATE), read by its handlers.
void PlvSetWindowData(HWND window, std::shared_ptr<CWindowData> data);
std::shared_ptr<CWindowData> PlvGetWindowData(HWND window);
template <typename T> std::shared_ptr<T> PlvWindowData(HWND window)
{
    return std::dynamic_pointer_cast<T>(PlvGetWindowData(window));
}

// The window's style and extended style (0 for no window).
DWORD PlvStyle(HWND window);
DWORD PlvExStyle(HWND window);
// Sets style bits directly, without WM_STYLECHANGING (for a control's own state bits).
void PlvSetStyleBits(HWND window, DWORD set, DWORD clear);
// Sets the text kept for the window without a message (controls that answer WM_GETTEXT
// themselves keep it in step for readers on other threads).
void PlvSetStoredText(HWND window, std::u16string_view text);
std::u16string PlvStoredText(HWND window);
// The class name of a window, or empty.
std::u16string PlvClassName(HWND window);
// The thread queue of a window's thread, or null.
std::shared_ptr<CThreadQueue> PlvQueueOf(HWND window);
// The window's rectangle and client rectangle in its parent's client coordinates (the
// screen's for a top-level window).
bool PlvWindowRects(HWND window, RECT* rect, RECT* client);
// The window's children in z order.
std::vector<HWND> PlvChildren(HWND window);
// True when `window` is a descendant of `ancestor`.
bool PlvIsDescendant(HWND ancestor, HWND window);
// Removes the windows of a thread that ended, without messages.
void PlvDestroyThreadWindows(DWORD thread);
// The windows that see a window's mouse and key messages before its procedure does, as
// TTM_RELAYEVENT (tool tips relay its mouse messages, an up-down its buddy's arrow keys); one
// that answers 1 to a key message eats it.
void PlvAddRelay(HWND window, HWND relay);
void PlvRemoveRelay(HWND window, HWND relay);

// --- system classes ---------------------------------------------------------------------------

struct CSystemClassSpec
{
    const char16_t* name;
    WNDPROC proc;
    UINT style;
    int wndExtra;
};
// Adds a system class; called from static initialisers of the control files. The class is
// made anew at each PlvResetProcessState(), so a test's class style changes do not stay.
void PlvAddSystemClass(const CSystemClassSpec& spec);

// --- thread queues ----------------------------------------------------------------------------

struct CSentMessage
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;   // guarded by the sender's queue lock
    bool failed = false; // the window was gone, or its thread ended
    std::shared_ptr<CThreadQueue> sender;
};

struct CTimer
{
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    ULONGLONG due;
};

// Input that the user stand-in queues: a key or a mouse event. Keyboard input goes to the focus
// window of the thread when it is taken; mouse input to the capture window or the window under
// `point` (screen coordinates).
struct CInput
{
    UINT message;    // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_MOUSEMOVE,
                     // WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP
    WPARAM wParam;   // the virtual key
    LPARAM lParam;   // the key's flags
    POINT point;     // mouse input
    DWORD character; // VK_PACKET's character
    // A press made long after any earlier one: never the second press of a double click.
    bool apart = false;
};

struct CThreadQueue
{
    DWORD thread = 0;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::deque<CInput> input;
    std::deque<std::shared_ptr<CSentMessage>> incoming;
    std::vector<CTimer> timers;
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    int waitingSenders = 0; // other threads waiting for a send to this one
    // Only the owning thread reads and writes these.
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE keys[256]{};
    int inSendFromOtherThread = 0;
    DWORD messageTime = 0;
    POINT messagePoint{};
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    ULONGLONG lastClickTime = 0;
    POINT lastClickPoint{};
    UINT_PTR nextThreadTimer = 0x7FF0;
    // Mouse tracking (TrackMouseEvent): the window, its TME_HOVER and TME_LEAVE, the hover time
    // and where the pointer came to rest.
    HWND trackWindow = nullptr;
    DWORD trackFlags = 0;
    UINT hoverTime = 400;
    POINT hoverPoint{};
};

// The calling thread's queue, made at its first use.
std::shared_ptr<CThreadQueue> PlvCurrentQueue();
// Wakes the queue's thread (after something was put in it).
void PlvWake(CThreadQueue& queue);
// Queues input for the thread of a queue.
void PlvQueueInput(CThreadQueue& queue, const CInput& input);
// Runs the messages other threads sent to the calling thread; true when it ran any.
bool PlvRunIncomingSends();
// True when the calling thread has nothing to run: no sent, posted, input message or due timer,
// and no other thread waiting for a send to it.
bool PlvQueueIdle();
// Waits at most `milliseconds` for something to reach the calling thread's queue.
void PlvWaitForQueue(DWORD milliseconds);

// Calls the window's procedure on the calling thread (the window must be one of its own); 0 for
// a window that is gone. Tool tips relaying the window's mouse messages see them first.
LRESULT PlvCallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- focus and activation (input.cpp) -------------------------------------------------------

// Moves the focus without the checks of SetFocus; answers the previous focus.
HWND PlvSetFocusWindow(HWND window);
// Activates a top-level window of the calling thread (null: none); false when it cannot.
bool PlvSetActiveWindow(HWND window, WORD how);
// Takes the focus, activation and capture away from a window that is going away or being
// hidden, as the system does.
void PlvReleaseInputOf(HWND window, bool destroying);
// Mouse input taken for a window (with its hit-test code), for the thread's mouse tracking.
void PlvTrackMouseInput(CThreadQueue& queue, HWND target, LRESULT hit, POINT screen);
// The screen position of the cursor.
POINT PlvCursor();
void PlvSetCursor(POINT point);

// --- modeless dialog hook for the pump (dialogs.cpp) ----------------------------------------

// True when a window is a dialog (made by the dialog manager).
bool PlvIsDialogWindow(HWND window);

// --- metrics (metrics.cpp) --------------------------------------------------------------------

// The client rectangle of a window rectangle for a style (DefWindowProcW's WM_NCCALCSIZE).
RECT PlvClientFromWindowRect(const RECT& window, DWORD style, DWORD exStyle);
