#pragma once
// The user stand-in: what a user's hand does, as input in the system's order, for tests and the
// main job.
//
// Each call queues input for the thread that owns the window it aims at (keys: the calling
// thread, to its focus window) and, when that is the calling thread, runs the thread's queue
// until it is empty (PlvPumpMessages), so that what the input caused has happened when the call
// returns; inside a modal dialog's hook this runs the dialog's messages. Input for another
// thread waits there until that thread runs its queue.
//
// Mouse input goes where the pointer is when it is taken: to the window that captured the mouse,
// else the window under the point (WindowFromPoint, which asks WM_NCHITTEST); that window is sent
// WM_SETCURSOR, a press is sent WM_MOUSEACTIVATE and activates its top-level window, and a second
// press soon after the first on a window of a CS_DBLCLKS class becomes WM_LBUTTONDBLCLK (the
// presses of separate calls are apart in time: only PlvUserDoubleClick double-clicks). The
// pointer moves to a point (WM_MOUSEMOVE) before it presses there. Keys arrive as WM_KEYDOWN and
// WM_KEYUP (WM_SYSKEYDOWN and WM_SYSKEYUP while Alt is held, Alt itself included), which
// TranslateMessage turns into characters.

#include "platform/types.h"
#include "platform/window.h"

#include <string_view>

// Keys held down around a key press.
inline constexpr UINT kPlvShift = 0x1;
inline constexpr UINT kPlvControl = 0x2;
inline constexpr UINT kPlvAlt = 0x4;

// The pointer moves to a point of the window's client area.
void PlvUserMove(HWND window, POINT point);
// The pointer moves there and rests for the hover time (1000 ms of the message clock pass, so
// that tool tips and hover timers fire).
void PlvUserHover(HWND window, POINT point);
// A click (the left button pressed and released) at a point of the window's client area, or at
// its centre.
void PlvUserClick(HWND window, POINT point);
void PlvUserClick(HWND window);
void PlvUserDoubleClick(HWND window, POINT point);
void PlvUserRightClick(HWND window, POINT point);
// The left button pressed at one point and released at another (of the same window's client
// coordinates), the pointer moving between them.
void PlvUserDrag(HWND window, POINT from, POINT to);

// A key pressed and released with `modifiers` held around it.
void PlvUserKey(UINT virtualKey, UINT modifiers = 0);
// A key pressed, or released, alone (its modifiers are the caller's business).
void PlvUserKeyDown(UINT virtualKey);
void PlvUserKeyUp(UINT virtualKey);
// Text typed into the focus window: each character as its key (with Shift where the US keyboard
// needs it); a character without a key arrives as VK_PACKET. "\r" or "\n" is Enter, "\t" Tab.
void PlvUserType(std::u16string_view text);
// Tab, or Shift+Tab.
void PlvUserTab(bool backwards = false);

// Picks a combo box entry: with the mouse (a click that drops the list, then a click on the row),
// or with the keys (the focus to the combo box, F4, the arrows to the row, Enter). False when the
// index is no row of the combo box.
bool PlvUserPickComboEntry(HWND comboBox, int index, bool byMouse);
// Opens a drop-down combo box's list and dismisses it (a click on the combo box, then Escape).
void PlvUserDismissCombo(HWND comboBox);
// Picks a row of a list box with the mouse (scrolled into view first), double-clicking when
// asked; or with the keys (the focus to it, HOME, then DOWN to the row). False for no such row.
bool PlvUserPickListRow(HWND listBox, int index, bool byMouse, bool doubleClick = false);
// One step of an up-down control with the mouse: a click on its upper (up) or lower half.
void PlvUserStepUpDown(HWND upDown, bool up);
// Drags a track bar's thumb to the place of a position.
void PlvUserDragThumb(HWND trackBar, int position);
// A click on a track bar's channel a little after (forward) or before the thumb: a page step.
void PlvUserPageTrackBar(HWND trackBar, bool forward);
// Picks a tab of a tab control (a property sheet's: PSM_GETTABCONTROL) with a click on it. False
// when the index is no tab.
bool PlvUserPickTab(HWND tabControl, int index);
