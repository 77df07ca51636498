#pragma once
// Window messages: their numbers and records, sending and posting, the thread's queue, timers
// on the message clock, and the pump that tests run. Included by platform/window.h.
//
// A message sent to a window of the calling thread runs its window procedure at once (and may
// send again from inside: sends nest). A message sent to a window of another thread is queued
// for that thread and runs on it when it next retrieves messages (GetMessageW, PeekMessageW, a
// modal loop, PlvPumpMessages) or itself waits for a send; the sender waits meanwhile and runs
// the sends that reach its own thread, so two threads that send to each other do not deadlock.
// A send to a window whose thread has ended fails (0, ERROR_INVALID_WINDOW_HANDLE).
//
// Each thread has one queue, made at its first use, with the messages posted to its windows
// or to itself, the input that the user stand-in (platform/dialogs/user_input.h) gives it, and
// its timers. Retrieval takes, in this order: the messages sent from other threads (run, not
// returned), posted messages, WM_QUIT once no posted message is left, input (keyboard messages
// go to the thread's focus window as they are taken, mouse messages to the capture or the window
// under the point), then WM_TIMER of a timer that is due. As a mouse message is taken its window
// hears, in this order: for a press, WM_PARENTNOTIFY up its parents, then WM_MOUSEACTIVATE when
// its top-level window is not the active one (which activates it unless answered otherwise);
// then WM_SETCURSOR, unless the window captured the mouse. A posted message whose window is gone
// when its turn comes is dropped. When a thread ends, its windows are destroyed without messages
// and sends still waiting for it fail.
//
// The message clock (PlvMessageClock) drives timers and message times: the real monotonic clock
// plus whatever PlvAdvanceMessageClock added. Tests run on a clock that stands still:
// PlvResetProcessState() starts it at 0, and only PlvAdvanceMessageClock moves it, so a timer
// fires exactly when a test lets that much time pass.

#include "platform/types.h"

#include <cstddef>

PLV_DECLARE_HANDLE(HMENU);

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using TIMERPROC = void (*)(HWND window, UINT message, UINT_PTR id, DWORD time);

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_CHANGEUISTATE = 0x0127;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
inline constexpr UINT WM_QUERYUISTATE = 0x0129;
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_ACTIVATE's low word of wParam.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE answers.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// WM_SIZE's wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
// WM_NCHITTEST answers.
inline constexpr LRESULT HTERROR = -2;
inline constexpr LRESULT HTTRANSPARENT = -1;
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTBORDER = 18;
// WM_SYSCOMMAND.
inline constexpr WPARAM SC_CLOSE = 0xF060;
// Mouse key flags of the mouse messages' wParam.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys.
inline constexpr UINT VK_LBUTTON = 0x01;
inline constexpr UINT VK_RBUTTON = 0x02;
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_MENU = 0x12;
inline constexpr UINT VK_CAPITAL = 0x14;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_F1 = 0x70;
inline constexpr UINT VK_F4 = 0x73;
inline constexpr UINT VK_F10 = 0x79;
inline constexpr UINT VK_LSHIFT = 0xA0;
inline constexpr UINT VK_LCONTROL = 0xA2;
inline constexpr UINT VK_LMENU = 0xA4;
inline constexpr UINT VK_APPS = 0x5D;
inline constexpr UINT VK_PACKET = 0xE7;

// A message as the queue hands it out: 48 bytes, as on 64-bit Windows.
struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
    DWORD lPrivate;
};
static_assert(sizeof(MSG) == 48 && offsetof(MSG, wParam) == 16 && offsetof(MSG, time) == 32 &&
              offsetof(MSG, pt) == 36);
using LPMSG = MSG*;

// WM_NCCREATE's and WM_CREATE's record.
struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
static_assert(sizeof(CREATESTRUCTW) == 80 && offsetof(CREATESTRUCTW, cy) == 32 &&
              offsetof(CREATESTRUCTW, style) == 48 && offsetof(CREATESTRUCTW, lpszName) == 56 &&
              offsetof(CREATESTRUCTW, dwExStyle) == 72);
using LPCREATESTRUCTW = CREATESTRUCTW*;

// WM_WINDOWPOSCHANGING's and WM_WINDOWPOSCHANGED's record.
struct WINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
static_assert(sizeof(WINDOWPOS) == 40 && offsetof(WINDOWPOS, x) == 16 && offsetof(WINDOWPOS, flags) == 32);

// WM_STYLECHANGING's and WM_STYLECHANGED's record.
struct STYLESTRUCT
{
    DWORD styleOld;
    DWORD styleNew;
};

// WM_NOTIFY's header.
struct NMHDR
{
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
static_assert(sizeof(NMHDR) == 24 && offsetof(NMHDR, idFrom) == 8 && offsetof(NMHDR, code) == 16);
using LPNMHDR = NMHDR*;

// WM_HELP's record.
struct HELPINFO
{
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
static_assert(sizeof(HELPINFO) == 40 && offsetof(HELPINFO, hItemHandle) == 16 && offsetof(HELPINFO, MousePos) == 32);
inline constexpr int HELPINFO_WINDOW = 0x0001;

inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }
inline constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
inline constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }

// Sends a message (see above) and answers the window procedure's result; 0 with
// ERROR_INVALID_WINDOW_HANDLE when the window is gone (or its thread ended before it ran).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What the system does with a message that a procedure does not handle itself: texts
// (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH), the font of WM_SETFONT and WM_GETFONT, the frame of
// WM_NCCALCSIZE and WM_NCHITTEST, WM_CLOSE (DestroyWindow), WM_MOVE and WM_SIZE after
// WM_WINDOWPOSCHANGED, the focus on WM_ACTIVATE, WM_HELP on F1 and WM_CONTEXTMENU on the right
// button's release (both passed on to the parent by child windows), WM_MOUSEACTIVATE and
// WM_SETCURSOR asked of the parent, Alt+F4 as SC_CLOSE, and the colours of the WM_CTLCOLOR
// messages (the 3D face's brush; the window colour's for edits and list boxes).
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls a window procedure (a previous one kept by a subclass); 0 for a null procedure.
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// True while the calling thread runs a message that another thread sent.
BOOL InSendMessage();

// Posts a message into the queue of the window's thread (a null window: the calling thread's
// own queue, as a thread message). FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is
// gone, ERROR_INVALID_PARAMETER when its thread has ended.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a thread message to a thread that has a queue; FALSE with ERROR_INVALID_THREAD_ID
// otherwise.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the calling thread's next retrieval answer WM_QUIT with `exitCode` once its posted
// messages are taken.
void PostQuitMessage(int exitCode);

// PeekMessageW's options.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// Retrieval (see above) of the messages of `window` and its descendants (null: every message of
// the thread; (HWND)-1: thread messages only) within [filterMin, filterMax] (0, 0: all).
// PeekMessageW answers FALSE at once when there is none. GetMessageW waits for one: FALSE
// for WM_QUIT, -1 (ERROR_INVALID_WINDOW_HANDLE) for a window filter that is no window.
BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax);
// Posts WM_CHAR (WM_SYSCHAR) for a key press that makes a character, by the US keyboard: letters
// by Shift and Caps Lock, Control with a letter as 1..26, digits and punctuation, Space, Enter
// ("\r"), Backspace, Tab and Escape; VK_PACKET gives the character it carries (in lPrivate).
// TRUE when it posted one.
BOOL TranslateMessage(const MSG* message);
// Runs a retrieved message: WM_TIMER with a timer procedure calls that procedure; anything else
// the window's procedure. 0 for a thread message or a window of another thread.
LRESULT DispatchMessageW(const MSG* message);
// The message clock at the retrieval of the current message, and the cursor position then.
LONG GetMessageTime();
DWORD GetMessagePos();

// A timer of a window (or of the thread, with a null window: the id is then made up) that
// posts WM_TIMER every `elapse` milliseconds of the message clock (at least 10); one WM_TIMER
// at most waits at a time. Setting an existing id again restarts it. 0 with
// ERROR_INVALID_WINDOW_HANDLE for a window that is gone or belongs to another thread.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// The message clock in milliseconds (see above).
ULONGLONG PlvMessageClock();
// Lets time pass on the message clock: timers that become due fire at the next retrieval.
void PlvAdvanceMessageClock(DWORD milliseconds);

// For tests and the main job: runs the calling thread's queue until it is empty, as a program's
// message loop does (IsDialogMessageW for the messages of a dialog, else TranslateMessage and
// DispatchMessageW), without waiting and without running the clock. A WM_QUIT met is left in
// the queue and ends the run. Answers the number of messages run.
int PlvPumpMessages();
