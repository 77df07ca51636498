#pragma once
// Windows: the headless window system's windows, their classes, geometry and state.
//
// A window is an object in one process-wide tree: its handle, its parent (child windows) or
// owner (top-level windows), class, text, styles, the module instance and id it was created
// with, its procedure, extra bytes, properties, rectangles and state. Top-level windows are
// children of the desktop window (GetDesktopWindow). A window belongs to the thread that
// created it: its procedure runs on that thread only (sends from other threads wait for it,
// platform/windowing/messages.h), and only that thread may destroy it. Focus, activation and
// capture are kept per thread, as the system keeps them per input queue.
//
// Handles are never reused in a process, so a stale handle fails with
// ERROR_INVALID_WINDOW_HANDLE instead of naming another window. The window procedure may
// destroy its own window from inside any message: every caller up the stack finds the handle
// gone and touches nothing of it. Tests: PlvResetProcessState() destroys every window (without
// messages) and forgets every class but the system's.
//
// Nothing is drawn yet (pixels, painting and update regions come later); the system's classes
// are in platform/controls/controls.h and platform/controls/commctrl.h, dialogs in
// platform/dialogs/dialog.h.

#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/windowing/messages.h"

#include <cstddef>
#include <vector>

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
// Extended styles.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// Indexes of GetWindowLongPtrW and SetWindowLongPtrW; a non-negative index reads the window's
// extra bytes (cbWndExtra) at that offset.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWLP_USERDATA = -21;
// Indexes of GetClassLongPtrW and SetClassLongPtrW; a non-negative index reads the class's
// extra bytes (cbClsExtra).
inline constexpr int GCLP_MENUNAME = -8;
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_HMODULE = -16;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;
inline constexpr int GCW_ATOM = -32;
inline constexpr int GCLP_HICONSM = -34;

// Kinds of GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;
// Kinds of GetWindow.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(atom)); }
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// --- classes ----------------------------------------------------------------------------------
//
// A class is found by its name (without regard to ASCII case) or its atom: first a class the
// module instance registered, then one registered with CS_GLOBALCLASS, then the system's own
// ("Button", "Static", "Edit", "ListBox", "ComboBox", "ComboLBox", "#32770" the dialog class,
// and the common controls). Each has its own class style, which SetClassLongPtrW changes for
// every window of the class.

struct WNDCLASSEXW
{
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
static_assert(sizeof(WNDCLASSEXW) == 80 && offsetof(WNDCLASSEXW, lpfnWndProc) == 8 &&
              offsetof(WNDCLASSEXW, hInstance) == 24 && offsetof(WNDCLASSEXW, lpszClassName) == 64);

// Registers a class and answers its atom (0xC000 and up). 0 with ERROR_INVALID_PARAMETER for a
// wrong cbSize, a missing procedure or name, or negative extra sizes (at most 40 bytes each);
// ERROR_CLASS_ALREADY_EXISTS when the instance (or, for CS_GLOBALCLASS, any instance) has one
// of that name.
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
// FALSE with ERROR_CLASS_DOES_NOT_EXIST for a class the instance did not register (the
// system's included), ERROR_CLASS_HAS_WINDOWS while windows of it exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// The class as registered; answers its atom, 0 with ERROR_CLASS_DOES_NOT_EXIST.
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
// A value of the window's class (see the GCL indexes); 0 with ERROR_INVALID_INDEX for another
// index. SetClassLongPtrW answers the previous value.
ULONG_PTR GetClassLongPtrW(HWND window, int index);
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);
// The class name, with GetWindowTextW's size rule (0 with ERROR_INSUFFICIENT_BUFFER for
// maxCount 0 or below).
int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// --- windows ----------------------------------------------------------------------------------

// Creates a window of a registered class. With WS_CHILD, `parent` (required:
// ERROR_TLW_WITH_WSCHILD without one) is its parent and `menu` its id (GWLP_ID); the child goes
// below its siblings. Without it the window is top-level, above the others, and `parent`, when
// given, its owner (a child window is replaced by its top-level ancestor, as the system does);
// an overlapped window (neither WS_CHILD nor WS_POPUP) gets WS_CAPTION and WS_CLIPSIBLINGS.
// CW_USEDEFAULT stands for 0 in x and y, and in width and height for 0 (children and pop-ups) or
// three quarters of the screen (overlapped windows).
// The procedure gets, in this order: WM_NCCREATE (with a CREATESTRUCTW; FALSE ends the creation:
// WM_NCDESTROY, then null), WM_NCCALCSIZE, WM_CREATE (-1 destroys the window: null), WM_SIZE and
// WM_MOVE; the parent then WM_PARENTNOTIFY (WM_CREATE) unless WS_EX_NOPARENTNOTIFY; with
// WS_VISIBLE the window is then shown (ShowWindow SW_SHOW). Errors: ERROR_CANNOT_FIND_WND_CLASS,
// ERROR_INVALID_WINDOW_HANDLE for a `parent` that is not a window.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Destroys the window, as the system does: WM_PARENTNOTIFY (WM_DESTROY) to its parent unless
// WS_EX_NOPARENTNOTIFY; it is hidden (the focus leaves it, to its parent for a child window), the
// windows it owns are destroyed, then WM_DESTROY goes to it and to its descendants (each before
// its children), and WM_NCDESTROY to its descendants and last to it (each after its children).
// Its timers end. FALSE with ERROR_ACCESS_DENIED for the desktop and for a window of another
// thread. A window already being destroyed answers TRUE.
BOOL DestroyWindow(HWND window);

BOOL IsWindow(HWND window);
HWND GetDesktopWindow();
// The thread that created the window (and, when `processId` is given, this process's id); 0
// for a value that is no window.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// A child window's parent; a WS_POPUP window's owner; null for other top-level windows
// (ERROR_SUCCESS) and for a value that is not a window (ERROR_INVALID_WINDOW_HANDLE).
HWND GetParent(HWND window);
// Makes a window a child of another (null: a top-level window) and answers the previous
// parent; the window keeps its position in the new parent's client coordinates.
HWND SetParent(HWND window, HWND newParent);
// GA_PARENT: the parent, the desktop for a top-level window, null for the desktop. GA_ROOT:
// the top-level window the window lies in. GA_ROOTOWNER: GA_ROOT, then its owners to the end
// of the chain (by GetParent). Null for a value that is not a window or another kind.
HWND GetAncestor(HWND window, UINT kind);
// A window related to `window` in z order (GW_HWNDFIRST ... GW_CHILD: its first child).
HWND GetWindow(HWND window, UINT kind);
HWND GetTopWindow(HWND window);
BOOL IsChild(HWND parent, HWND window);

// The text. For a window of the calling thread these send WM_GETTEXT, WM_GETTEXTLENGTH and
// WM_SETTEXT (so a control answers with its own); for another thread's window GetWindowTextW
// and GetWindowTextLengthW read the text the window was given, without a message.
// GetWindowTextW copies at most maxCount - 1 characters and a NUL and answers the characters
// copied; 0 for maxCount 0 or below and for a value that is not a window
// (ERROR_INVALID_WINDOW_HANDLE). A null text empties it.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// A value of the window (the GWL indexes above, or its extra bytes); 0 with ERROR_INVALID_INDEX
// for another index or one past the extra bytes, and with ERROR_INVALID_WINDOW_HANDLE for a
// value that is not a window. SetWindowLongPtrW answers the previous value; a new GWL_STYLE or
// GWL_EXSTYLE is offered to the window first (WM_STYLECHANGING, which may change it) and
// announced after (WM_STYLECHANGED), and takes effect at once; a frame that it changes is
// recalculated by SetWindowPos with SWP_FRAMECHANGED. GWLP_WNDPROC replaces the procedure
// (the caller keeps the previous one to call through CallWindowProcW).
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// Properties: named handles kept on a window (names compare without regard to ASCII case; an
// atom (MAKEINTATOM) names the same property as "#<atom>"). SetPropW replaces a value;
// RemovePropW answers the value it removed (null when there was none). Properties still set when
// the window is destroyed are dropped with it.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
HANDLE GetPropW(HWND window, LPCWSTR name);
HANDLE RemovePropW(HWND window, LPCWSTR name);

// Calls `proc` for every descendant of `parent` (null: every top-level window), depth first in
// z order (a child, then its children, then the next child), as the tree stood at the call; a
// window destroyed meanwhile is skipped. Stops when `proc` answers FALSE.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
// The first direct child of `parent` (null: a top-level window) after `childAfter` (null: from
// the first) whose class (name or atom) and text match; a null class or text matches any.
HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

// The direct child of a window with an id; null with ERROR_CONTROL_ID_NOT_FOUND.
HWND GetDlgItem(HWND dialog, int id);
// A child window's id; 0 for a top-level window or a value that is no window.
int GetDlgCtrlID(HWND window);

// --- geometry ---------------------------------------------------------------------------------
//
// A child's rectangles are kept in its parent's client coordinates, a top-level window's in the
// screen's. The client area is the window rectangle without the frame that WM_NCCALCSIZE
// answers; DefWindowProcW takes off, by the style: a caption (WS_CAPTION: SM_CYCAPTION,
// WS_EX_TOOLWINDOW: SM_CYSMCAPTION), then a frame of SM_CXSIZEFRAME (WS_THICKFRAME), else
// SM_CXFIXEDFRAME (WS_DLGFRAME, WS_CAPTION, WS_EX_DLGMODALFRAME), else SM_CXBORDER (WS_BORDER),
// then SM_CXEDGE for WS_EX_CLIENTEDGE and SM_CXBORDER for WS_EX_STATICEDGE, and the scroll bars
// (WS_VSCROLL: SM_CXVSCROLL on the right, WS_HSCROLL: SM_CYHSCROLL at the bottom).

// SetWindowPos flags.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
inline constexpr UINT SWP_NOCLIENTMOVE = 0x1000;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<LONG_PTR>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2));

BOOL GetWindowRect(HWND window, LPRECT rect); // screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect); // (0, 0, width, height) of the client area
// Moves, sizes, orders, shows or hides a window, as the flags say. The window gets
// WM_WINDOWPOSCHANGING (unless SWP_NOSENDCHANGING; the procedure may change the WINDOWPOS), then
// WM_NCCALCSIZE when its size or frame changed, then WM_WINDOWPOSCHANGED, on which
// DefWindowProcW sends WM_MOVE when the client area moved and WM_SIZE when it changed size.
// SWP_SHOWWINDOW and SWP_HIDEWINDOW set and clear WS_VISIBLE (hiding moves the focus as
// ShowWindow does). A top-level window is activated unless SWP_NOACTIVATE or it is hidden.
// HWND_TOPMOST as `insertAfter` gives a top-level window WS_EX_TOPMOST, HWND_NOTOPMOST takes it
// away (both put it at the top of the z order).
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// SetWindowPos with SWP_NOZORDER | SWP_NOACTIVATE (and SWP_NOREDRAW without `repaint`).
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// Maps points from one window's client coordinates to another's (null: the screen). Answers
// the horizontal offset in its low word and the vertical one in its high word; 0 with the last
// error set for a value that is no window.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// The window rectangle that gives a client rectangle for a style (see above).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

// ChildWindowFromPointEx flags.
inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
// The direct child of `parent` that contains `point` (the parent's client coordinates), the
// topmost in z order, skipping what the flags say; the parent itself when the point lies in
// its client area but in no such child; null outside it.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);
HWND ChildWindowFromPoint(HWND parent, POINT point);
// The deepest visible window at a point of the screen, asking each window under it with
// WM_NCHITTEST: one that answers HTTRANSPARENT lets the point through to the windows beneath
// it (its siblings further down, else its parent). A disabled window yields its parent.
HWND WindowFromPoint(POINT point);

// Rectangle helpers, as the system's.
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT to, const RECT* from);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point); // left and top inside, right and bottom outside
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);

// --- showing, enabling, focus, activation, capture, keys --------------------------------------

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// Shows or hides a window: WM_SHOWWINDOW, then SetWindowPos with SWP_SHOWWINDOW or
// SWP_HIDEWINDOW (activating a top-level window that is shown, except for SW_SHOWNA,
// SW_SHOWNOACTIVATE and SW_SHOWMINNOACTIVE). Hiding the window that has the focus, or one that
// contains it, gives the focus to the hidden child's parent, or to no window when a top-level
// window is hidden (its owner is activated then, when it can be). Answers whether the window was
// visible before. Sizes do not change: maximized windows are shown as they are. SW_MINIMIZE,
// SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE minimize a top-level window (it is shown when it was
// hidden): it gets WS_MINIMIZE and WM_SIZE with SIZE_MINIMIZED; SW_SHOWNORMAL and SW_RESTORE
// restore a minimized one (WS_MINIMIZE cleared, WM_SIZE with SIZE_RESTORED and its client size)
// before it is shown. Its rectangle stays as it was either way.
BOOL ShowWindow(HWND window, int command);
// True when the window is minimized (WS_MINIMIZE).
BOOL IsIconic(HWND window);
// True when the window and every ancestor have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
// Enables or disables a window and answers whether it was disabled before. Disabling sends
// WM_CANCELMODE, sets WS_DISABLED, takes the focus from the window itself (to no window) and
// ends its capture, then WM_ENABLE; enabling clears WS_DISABLED, then WM_ENABLE.
BOOL EnableWindow(HWND window, BOOL enable);
// True when the window lacks WS_DISABLED (its parents are not asked, as on the system).
BOOL IsWindowEnabled(HWND window);

// The focus window of the calling thread (null when it has none).
HWND GetFocus();
// Gives the keyboard focus to a window of the calling thread and answers the previous focus
// window. A window that is disabled or minimized, or lies in one, cannot take it (null). Its
// top-level window is activated first when it is not the active one. The old window gets
// WM_KILLFOCUS (with the new one; GetFocus already answers the new one), then the new one
// WM_SETFOCUS (with the old one), unless the old one's handling moved the focus again, which
// then stands. Null takes the focus away from every window.
HWND SetFocus(HWND window);
// The active top-level window of the calling thread, and activation: the old window gets
// WM_NCACTIVATE (FALSE) and WM_ACTIVATE (WA_INACTIVE), the new one WM_NCACTIVATE (TRUE) and
// WM_ACTIVATE (WA_ACTIVE), on which DefWindowProcW gives the window the focus (a dialog gives it
// to the control that had it). Activating brings the window to the top.
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
// Mouse capture of the calling thread: mouse input goes to the capturing window wherever the
// pointer is. The window losing it gets WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// The state of a key as of the input message the calling thread took last: the high bit while
// it is down, the low bit toggled by each press.
SHORT GetKeyState(int virtualKey);
// The cursor position on the screen (where the user stand-in last put it).
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// The double-click time in milliseconds of the message clock (500).
UINT GetDoubleClickTime();

// Mouse tracking of a window of the calling thread: TME_LEAVE posts WM_MOUSELEAVE once the
// pointer leaves the window's client area (at once when it is not there), TME_HOVER posts
// WM_MOUSEHOVER (the keys, the client point) once it rests within 4 pixels for the hover time
// (HOVER_DEFAULT: 400 ms of the message clock); each ends its tracking. TME_CANCEL ends the
// given kinds, TME_QUERY fills the record with the tracking that stands. A window replaces the
// one tracked before. FALSE with ERROR_INVALID_PARAMETER for a record of another size,
// ERROR_INVALID_WINDOW_HANDLE for a window that is none of the thread's.
struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
static_assert(sizeof(TRACKMOUSEEVENT) == 24);
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
// The same, as "Comctl32.dll" has it.
BOOL _TrackMouseEvent(LPTRACKMOUSEEVENT track);

// --- painting ----------------------------------------------------------------------------------
//
// Every window paints into its own surface (the size of its window rectangle), which GetDC and
// GetWindowDC draw on and read. A window keeps an update region, as its bounding rectangle in
// client coordinates: InvalidateRect and RedrawWindow add to it, and while it is not empty the
// window's thread gets WM_PAINT from GetMessageW and PeekMessageW (after posted messages and
// input, before timers; parents before their children) until BeginPaint or ValidateRect empties
// it. BeginPaint sends WM_NCPAINT when the frame is owed a drawing and WM_ERASEBKGND when an
// erase is owed (fErase then tells whether the window left it undone), and gives a DC clipped
// to the update rectangle. Showing or moving a window invalidates nothing by itself: callers and
// PlvRenderWindow ask for painting.

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 72 && offsetof(PAINTSTRUCT, rcPaint) == 12);
// A DC of the window's client area for a WM_PAINT handler, clipped to the update rectangle
// (rcPaint, empty for a WM_PAINT with nothing to update); the update region is then empty.
// EndPaint frees the DC.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Adds a rectangle of the client area (null: all of it) to the update region; `erase` owes a
// WM_ERASEBKGND. A null window invalidates every top-level window.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Takes a rectangle (null: all) out of the update region: the region empties when the
// rectangle covers it, and shrinks when the rectangle covers it across a whole side.
BOOL ValidateRect(HWND window, const RECT* rect);
// The update region's bounding rectangle (empty when there is none); TRUE when it is not
// empty. With `erase`, an owed WM_ERASEBKGND is sent first.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT to the window when its update region is not empty (or an internal paint is
// owed), and waits for it.
BOOL UpdateWindow(HWND window);

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;
// RDW_INVALIDATE adds `rect` (client coordinates; null: the client area) to the update region,
// with RDW_ERASE owing WM_ERASEBKGND and RDW_FRAME WM_NCPAINT; RDW_VALIDATE takes it out
// (RDW_NOERASE and RDW_NOFRAME drop those owed, RDW_NOINTERNALPAINT an internal paint);
// RDW_INTERNALPAINT owes a WM_PAINT without a region. The children whose rectangles meet it
// follow with RDW_ALLCHILDREN, or when the window has no WS_CLIPCHILDREN, never with
// RDW_NOCHILDREN. RDW_UPDATENOW then paints the window and those children at once (WM_NCPAINT,
// WM_ERASEBKGND, WM_PAINT), RDW_ERASENOW only erases. The region argument is not supported
// (null only).
BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region, UINT flags);

// --- images from resource libraries -----------------------------------------------------------

inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_LOADFROMFILE = 0x0010;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_CREATEDIBSECTION = 0x2000;
inline constexpr UINT LR_SHARED = 0x8000;
// LoadImageW of IMAGE_BITMAP (0): the module's RT_BITMAP resource, a packed DIB of 1, 4, 8, 16,
// 24 or 32 bits (bottom-up or top-down), as a colour bitmap of its own size, or stretched to
// `width` x `height` where they are not 0. The DIB is checked against the resource's bytes
// before a pixel is read: a damaged one loads as none (null, ERROR_INVALID_DATA), one of absurd
// dimensions fails with ERROR_NOT_ENOUGH_MEMORY, and a missing one with FindResourceW's error.
// The caller deletes the bitmap with DeleteObject (LR_SHARED changes nothing for bitmaps).
//
// IMAGE_ICON (1) and IMAGE_CURSOR (2): the module's RT_GROUP_ICON (RT_GROUP_CURSOR) directory
// names the images; the one that suits the size asked (0: SM_CXICON or SM_CXCURSOR) is taken:
// the same size, else the smallest larger one, else the largest, the most bits among equals.
// Images are DIBs of twice the height (colour rows, then the 1-bit AND mask) with 1 to 32 bits;
// 32-bit images with alpha are drawn by their alpha. Compressed (PNG) images are not read
// (ERROR_NOT_SUPPORTED). The icon has the size asked, else (no LR_DEFAULTSIZE) the image's own,
// stretched to it. A null module loads the system's images (IDI_..., IDC_...). LR_SHARED (and
// every system image) gives the same handle for the same ask, which DestroyIcon keeps; shared
// icons last as long as the process.
//
// With LR_LOADFROMFILE and IMAGE_BITMAP the name is the path of a BMP file (module unused): a
// "BM" file header whose pixel offset lies inside the file, then the DIB as above, checked the
// same way (ERROR_INVALID_DATA when damaged, ERROR_FILE_NOT_FOUND when it cannot be read). Icon
// and cursor files are not read (ERROR_NOT_SUPPORTED).
HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags);
// LoadImageW of a bitmap at its own size.
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
// The pixels of a packed DIB (as a bitmap resource keeps it) as a colour bitmap; null with
// ERROR_INVALID_DATA or ERROR_NOT_ENOUGH_MEMORY as above.
HBITMAP PlvBitmapFromPackedDib(const void* bytes, size_t size);

// The system's icons and cursors (a null module).
inline const LPCWSTR IDI_APPLICATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline const LPCWSTR IDI_ERROR = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513));
inline const LPCWSTR IDI_HAND = IDI_ERROR;
inline const LPCWSTR IDI_QUESTION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));
inline const LPCWSTR IDI_WARNING = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32515));
inline const LPCWSTR IDI_EXCLAMATION = IDI_WARNING;
inline const LPCWSTR IDI_INFORMATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32516));
inline const LPCWSTR IDI_ASTERISK = IDI_INFORMATION;
inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32512));
inline const LPCWSTR IDC_IBEAM = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32513));
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32514));
inline const LPCWSTR IDC_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32649));
// LoadImageW of an icon or cursor of the default size, shared.
HICON LoadIconW(HINSTANCE module, LPCWSTR name);
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// The image that suits `width` x `height` best, scaled down to it (not shared); E_INVALIDARG for
// no size or no out-pointer, else the loader's error as an HRESULT.
HRESULT LoadIconWithScaleDown(HINSTANCE module, LPCWSTR name, int width, int height, HICON* icon);
// Frees an icon that is not shared (a shared one stays and answers TRUE); FALSE with
// ERROR_INVALID_HANDLE for a value that is no icon.
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// An icon from the bytes of one icon image (as an RT_ICON resource holds it); null with
// ERROR_INVALID_DATA for a damaged one.
HICON PlvIconFromImage(const void* bytes, size_t size);
// An icon's size in pixels.
BOOL PlvIconSize(HICON icon, SIZE* size);

inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
inline constexpr UINT DI_DEFAULTSIZE = 0x0008;
// Draws an icon at its size (0: its own, or SM_CXICON with DI_DEFAULTSIZE), stretched to the
// size given otherwise: DI_MASK ANDs the mask into the DC, DI_IMAGE XORs the colours (copies
// them without DI_MASK); DI_NORMAL of an image with alpha blends it instead. A background
// brush, when given, fills the rectangle first. The frame step is not used.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background, UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// The cursor shown (recorded for the process; nothing is drawn); answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// --- rendering a window for people and tests --------------------------------------------------

// A window painted whole: its frame, client area and visible descendants composed at their
// places, at the window's size in pixels of the screen's resolution. Pixels are COLORREFs
// (0x00BBGGRR), rows top-down.
struct PlvWindowPicture
{
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    DWORD At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};
// Paints a window and its descendants now (RedrawWindow with RDW_INVALIDATE, RDW_ERASE,
// RDW_FRAME, RDW_ALLCHILDREN and RDW_UPDATENOW) and composes them; FALSE with
// ERROR_INVALID_WINDOW_HANDLE for a value that is no window. Windows of other threads paint on
// their threads (their threads must be pumping).
BOOL PlvRenderWindow(HWND window, PlvWindowPicture* picture);
// Renders a window as above and writes it as an 8-bit RGB PNG file at `hostPath` (a path of
// this machine, not of the Windows namespace); FALSE with the last error set when the file
// cannot be written.
BOOL PlvWriteWindowPng(HWND window, const char* hostPath);

// --- system metrics and parameters ------------------------------------------------------------

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
inline constexpr int SM_CXMENUCHECK = 71;
inline constexpr int SM_CYMENUCHECK = 72;

// The metrics of this machine's screen: at 96 dots per inch SM_CXSCREEN 1920 and SM_CYSCREEN
// 1080 (not scaled); SM_CXBORDER 1 and SM_CXEDGE 2 (not scaled); and, scaled by the screen's
// resolution ("ScreenDpi" settings) with MulDiv(value, dpi, 96): SM_CXVSCROLL, SM_CYHSCROLL,
// SM_CYVSCROLL, SM_CXHSCROLL, SM_CYVTHUMB, SM_CXHTHUMB 17; SM_CYCAPTION 23; SM_CYSMCAPTION 19;
// SM_CXFIXEDFRAME 3; SM_CXSIZEFRAME 4; SM_CXICON, SM_CXCURSOR 32; SM_CXSMICON 16; SM_CYMENU 20;
// SM_CXMENUCHECK 13; SM_CXDOUBLECLK, SM_CXDRAG 4 (each Y metric as its X one). 0 for any other.
int GetSystemMetrics(int index);

inline constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
struct NONCLIENTMETRICSW
{
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
};
static_assert(sizeof(NONCLIENTMETRICSW) == 504 && offsetof(NONCLIENTMETRICSW, lfMenuFont) == 224);
// SPI_GETNONCLIENTMETRICS into a NONCLIENTMETRICSW whose cbSize (504, or 500 without
// iPaddedBorderWidth) `uiParam` repeats: the metrics above, and every font "DejaVu Sans" of 9
// points at the screen's resolution (the machine's UI font). FALSE with ERROR_INVALID_PARAMETER
// for another action or size. SPI_GETWORKAREA fills a RECT with the work area: the screen
// without the task bar, 40 pixels (scaled) along its bottom edge.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
