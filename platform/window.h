#pragma once
// Windows: the core of the headless window system.
//
// A window is an object in one process-wide tree: its handle, its parent (child windows) or
// owner (top-level windows), class name, text, styles, the module instance and id it was
// created with. Top-level windows are children of the desktop window
// (GetDesktopWindow). This core has no window classes, procedures or messages yet: a class
// name is kept as given and not checked, and creating or destroying a window sends nothing.
// Windows belong to no thread; every call may be made from any thread.
//
// Handles are never reused in a process, so a stale handle fails with
// ERROR_INVALID_WINDOW_HANDLE instead of naming another window. Tests:
// PlvResetProcessState() destroys every window.

#include "platform/types.h"

PLV_DECLARE_HANDLE(HMENU);

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;

// Window styles that this core acts on (others are kept as given).
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;

// Indexes of GetWindowLongPtrW.
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;

// Kinds of GetAncestor.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// Creates a window. With WS_CHILD, `parent` (required: ERROR_TLW_WITH_WSCHILD without one) is
// its parent and `menu` its id (GWLP_ID). Without it the window is top-level and `parent`, when
// given, its owner; an owner that is a child window is replaced by its top-level ancestor, as
// the system does. `className` may be an atom (MAKEINTATOM), kept as "#<number>"; a null class
// fails with ERROR_INVALID_PARAMETER. A `parent` that is not a window fails with
// ERROR_INVALID_WINDOW_HANDLE. Position and size are not kept yet; `param` is not used.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Destroys the window, its child windows and the windows it owns. The desktop is not
// destroyed (ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND window);

BOOL IsWindow(HWND window);
HWND GetDesktopWindow();

// A child window's parent; a WS_POPUP window's owner; null for other top-level windows
// (ERROR_SUCCESS) and for a value that is not a window (ERROR_INVALID_WINDOW_HANDLE).
HWND GetParent(HWND window);

// GA_PARENT: the parent, the desktop for a top-level window, null for the desktop. GA_ROOT:
// the top-level window the window lies in. GA_ROOTOWNER: GA_ROOT, then its owners to the end
// of the chain (by GetParent). Null for a value that is not a window or another kind.
HWND GetAncestor(HWND window, UINT kind);

// Copies at most maxCount - 1 characters of the text and a NUL; answers the characters copied.
// 0 for maxCount 0 or below, and for a value that is not a window (ERROR_INVALID_WINDOW_HANDLE).
int GetWindowTextW(HWND window, LPWSTR text, int maxCount);
int GetWindowTextLengthW(HWND window);
// Sets the text; a null text empties it.
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// The class name, with GetWindowTextW's size rule (0 with ERROR_INSUFFICIENT_BUFFER for
// maxCount 0 or below).
int GetClassNameW(HWND window, LPWSTR className, int maxCount);

// One of the values above (GWLP_HINSTANCE, GWLP_ID, GWL_STYLE, GWL_EXSTYLE);
// 0 with ERROR_INVALID_INDEX for another index and with ERROR_INVALID_WINDOW_HANDLE for a value
// that is not a window.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
