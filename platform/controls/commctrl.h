#pragma once
// The common controls: up-down ("msctls_updown32"), track bar ("msctls_trackbar32"),
// date-time picker ("SysDateTimePick32") and tool tips ("tooltips_class32"), with the records
// of their WM_NOTIFY notifications. The classes are there from the start ("Comctl32.dll" is
// part of the system); InitCommonControlsEx only checks its record.
//
// As with the standard controls (platform/controls/controls.h), a notification handler may
// destroy the control; the control then touches nothing of its own.

#include "platform/types.h"
#include "platform/window.h"

#include <cstddef>

struct INITCOMMONCONTROLSEX
{
    DWORD dwSize;
    DWORD dwICC;
};
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8);
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
// TRUE for a record of 8 bytes, FALSE otherwise.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// Common notification codes.
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT NM_SETFOCUS = static_cast<UINT>(-7);
inline constexpr UINT NM_KILLFOCUS = static_cast<UINT>(-8);

// --- up-down ----------------------------------------------------------------------------------
//
// A step (a click on its upper or lower half, UP or DOWN in the buddy with UDS_ARROWKEYS) first
// reads the buddy's number (UDS_SETBUDDYINT), then asks the parent with UDN_DELTAPOS (NMUPDOWN:
// the position and the step; a non-zero answer cancels the step, and the parent may change the
// step); the position then moves by the step from where it is (the parent may have set it
// meanwhile), within the range (UDS_WRAP: around it), and the buddy shows it (with thousands
// separators unless UDS_NOTHOUSANDS). Taken or cancelled, the step ends with WM_VSCROLL
// (UDS_HORZ: WM_HSCROLL), SB_THUMBPOSITION and the position to the parent; releasing the mouse
// or the key sends SB_ENDSCROLL. Up steps towards the range's maximum. UDS_AUTOBUDDY takes the window
// created just before it as its buddy; UDS_ALIGNRIGHT (UDS_ALIGNLEFT) puts it against the buddy's
// right (left) edge and narrows the buddy by its width. The range starts as the system's: a
// minimum of 100 and a maximum of 0, so that up steps down until UDM_SETRANGE32 sets another.

inline constexpr LPCWSTR UPDOWN_CLASSW = u"msctls_updown32";
inline constexpr DWORD UDS_WRAP = 0x0001;
inline constexpr DWORD UDS_SETBUDDYINT = 0x0002;
inline constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
inline constexpr DWORD UDS_ALIGNLEFT = 0x0008;
inline constexpr DWORD UDS_AUTOBUDDY = 0x0010;
inline constexpr DWORD UDS_ARROWKEYS = 0x0020;
inline constexpr DWORD UDS_HORZ = 0x0040;
inline constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
inline constexpr UINT UDM_SETRANGE = WM_USER + 101;
inline constexpr UINT UDM_GETRANGE = WM_USER + 102;
inline constexpr UINT UDM_SETPOS = WM_USER + 103;
inline constexpr UINT UDM_GETPOS = WM_USER + 104;
inline constexpr UINT UDM_SETBUDDY = WM_USER + 105;
inline constexpr UINT UDM_GETBUDDY = WM_USER + 106;
inline constexpr UINT UDM_SETBASE = WM_USER + 109;
inline constexpr UINT UDM_GETBASE = WM_USER + 110;
inline constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
inline constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
inline constexpr UINT UDM_SETPOS32 = WM_USER + 113;
inline constexpr UINT UDM_GETPOS32 = WM_USER + 114;
inline constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);

struct NMUPDOWN
{
    NMHDR hdr;
    int iPos;
    int iDelta;
};
static_assert(sizeof(NMUPDOWN) == 32 && offsetof(NMUPDOWN, iPos) == 24 && offsetof(NMUPDOWN, iDelta) == 28);
using LPNMUPDOWN = NMUPDOWN*;

// --- track bar --------------------------------------------------------------------------------
//
// The thumb moves with the keys (RIGHT and DOWN a line on, LEFT and UP a line back, PAGE DOWN
// and PAGE UP a page, HOME and END to the ends; each that moves it sends the scroll code, and
// releasing the key TB_ENDTRACK), with a click on the channel before or after the thumb (a page
// towards the click, then TB_ENDTRACK at the release) and by dragging the thumb (TB_THUMBTRACK
// with each new position, then TB_THUMBPOSITION and TB_ENDTRACK at the release). The parent gets
// WM_HSCROLL (TBS_VERT: WM_VSCROLL) with the code in the low word of wParam, the position in the
// high word for TB_THUMBTRACK and TB_THUMBPOSITION, and the track bar in lParam. The range starts
// at 0 to 100, the page at a fifth of it (20), the line at 1.

inline constexpr LPCWSTR TRACKBAR_CLASSW = u"msctls_trackbar32";
inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_HORZ = 0x0000;
inline constexpr DWORD TBS_NOTICKS = 0x0010;
inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
inline constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
inline constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

// --- date-time picker -------------------------------------------------------------------------
//
// Shows a SYSTEMTIME by its format (DTM_SETFORMATW; the codes d dd ddd dddd M MM MMM MMMM y yy
// yyyy h hh H HH m mm s ss t tt, and text in single quotes), which is also its window text. One
// field is selected at a time (the first at the start, LEFT and RIGHT or a click move it); UP and
// DOWN, and its up-down child (DTS_UPDOWN; DTS_TIMEFORMAT includes it), step the selected field
// round its range, and each step tells the parent DTN_DATETIMECHANGE (NMDATETIMECHANGE with
// GDT_VALID and the new time). DTM_SETSYSTEMTIME tells nothing. Without a time set it shows the
// local time it was created at.

inline constexpr LPCWSTR DATETIMEPICK_CLASSW = u"SysDateTimePick32";
inline constexpr DWORD DTS_UPDOWN = 0x0001;
inline constexpr DWORD DTS_SHOWNONE = 0x0002;
inline constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
inline constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
inline constexpr DWORD DTS_TIMEFORMAT = 0x0009;
inline constexpr UINT DTM_GETSYSTEMTIME = 0x1001;
inline constexpr UINT DTM_SETSYSTEMTIME = 0x1002;
inline constexpr UINT DTM_SETFORMATW = 0x1032;
inline constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
inline constexpr DWORD GDT_VALID = 0;
inline constexpr DWORD GDT_NONE = 1;
inline constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);

struct NMDATETIMECHANGE
{
    NMHDR nmhdr;
    DWORD dwFlags;
    SYSTEMTIME st;
};
static_assert(sizeof(NMDATETIMECHANGE) == 48 && offsetof(NMDATETIMECHANGE, dwFlags) == 24 &&
              offsetof(NMDATETIMECHANGE, st) == 28);
using LPNMDATETIMECHANGE = NMDATETIMECHANGE*;

// --- tool tips --------------------------------------------------------------------------------
//
// A tool is a window (TTF_IDISHWND: uId is its handle) or a rectangle of a window's client area
// (uId the caller's id). With TTF_SUBCLASS the tool tip sees the tool window's mouse messages
// itself (without replacing its procedure); otherwise the program relays them (TTM_RELAYEVENT).
// When the pointer rests on a tool for the initial delay (500 ms of the message clock) the tip
// shows its text: for LPSTR_TEXTCALLBACKW tools it asks the tool's window with TTN_GETDISPINFOW
// (NMTTDISPINFOW; the answer is lpszText, the record's own szText, or a string resource of
// hinst), and TTF_DI_SETITEM in the answer keeps it. The shown text (without "&" marks unless
// TTS_NOPREFIX) is the tool tip's window text; an empty text shows nothing. The tip pops on a
// click, when the pointer leaves the tool (seen within 100 ms), and after 5 seconds. TTM_UPDATE asks again for the text
// of the tool shown. Records of 56, 64 and 72 bytes are taken (TTTOOLINFOW up to lpszText,
// lParam or lpReserved).

inline constexpr LPCWSTR TOOLTIPS_CLASSW = u"tooltips_class32";
inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_CENTERTIP = 0x0002;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
inline constexpr UINT TTF_TRACK = 0x0020;
inline constexpr UINT TTF_TRANSPARENT = 0x0100;
inline constexpr UINT TTF_DI_SETITEM = 0x8000;
inline constexpr UINT TTM_ACTIVATE = WM_USER + 1;
inline constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
inline constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
inline constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
inline constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
inline constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
inline constexpr UINT TTM_GETMAXTIPWIDTH = WM_USER + 25;
inline constexpr UINT TTM_POP = WM_USER + 28;
inline constexpr UINT TTM_UPDATE = WM_USER + 29;
inline constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
inline constexpr UINT TTM_DELTOOLW = WM_USER + 51;
inline constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
inline constexpr UINT TTM_GETTOOLINFOW = WM_USER + 53;
inline constexpr UINT TTM_GETTEXTW = WM_USER + 56;
inline constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;
inline constexpr UINT TTM_GETCURRENTTOOLW = WM_USER + 59;
inline constexpr UINT TTN_GETDISPINFOW = static_cast<UINT>(-530);
inline constexpr UINT TTN_SHOW = static_cast<UINT>(-521);
inline constexpr UINT TTN_POP = static_cast<UINT>(-522);
inline constexpr WPARAM TTDT_AUTOMATIC = 0;
inline constexpr WPARAM TTDT_RESHOW = 1;
inline constexpr WPARAM TTDT_AUTOPOP = 2;
inline constexpr WPARAM TTDT_INITIAL = 3;
inline const LPWSTR LPSTR_TEXTCALLBACKW = reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1));

struct TTTOOLINFOW
{
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void* lpReserved;
};
static_assert(sizeof(TTTOOLINFOW) == 72 && offsetof(TTTOOLINFOW, rect) == 24 &&
              offsetof(TTTOOLINFOW, lpszText) == 48 && offsetof(TTTOOLINFOW, lParam) == 56);
using LPTTTOOLINFOW = TTTOOLINFOW*;
inline constexpr UINT TTTOOLINFOW_V1_SIZE = offsetof(TTTOOLINFOW, lParam);
inline constexpr UINT TTTOOLINFOW_V2_SIZE = offsetof(TTTOOLINFOW, lpReserved);
inline constexpr UINT TTTOOLINFOW_V3_SIZE = sizeof(TTTOOLINFOW);

struct NMTTDISPINFOW
{
    NMHDR hdr;
    LPWSTR lpszText;
    WCHAR szText[80];
    HINSTANCE hinst;
    int uFlags;
    LPARAM lParam;
};
static_assert(sizeof(NMTTDISPINFOW) == 216 && offsetof(NMTTDISPINFOW, szText) == 32 &&
              offsetof(NMTTDISPINFOW, hinst) == 192 && offsetof(NMTTDISPINFOW, lParam) == 208);
using LPNMTTDISPINFOW = NMTTDISPINFOW*;
