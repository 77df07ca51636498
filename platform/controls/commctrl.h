#pragma once
// The common controls: up-down ("msctls_updown32"), track bar ("msctls_trackbar32"), list and
// tree views ("SysListView32", "SysTreeView32"),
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

// --- progress bar -----------------------------------------------------------------------------
//
// A sunken well that fills from the left (PBS_VERTICAL: from the bottom) in the highlight colour
// as the position goes from the range's minimum to its maximum (0 to 100 at first). The position
// always lies within the range; PBM_STEPIT past the end starts again from the other end. Each
// setting answers the value before it (PBM_SETRANGE the range packed as MAKELONG).
inline constexpr LPCWSTR PROGRESS_CLASSW = u"msctls_progress32";
inline constexpr DWORD PBS_SMOOTH = 0x01;
inline constexpr DWORD PBS_VERTICAL = 0x04;
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;
inline constexpr UINT PBM_GETPOS = WM_USER + 8;
struct PBRANGE
{
    int iLow;
    int iHigh;
};

// --- IP address control -----------------------------------------------------------------------
//
// Four fields of an IPv4 address, each blank or a number within its range (0 to 255 at first),
// drawn as one sunken box with dots between them. The user types digits into the field that has
// the focus; a third digit, a dot or a blank moves on to the next field, Backspace takes the last
// digit (from an empty field it goes back to the one before), Left and Right move between fields.
// A number above its field's range is cut to the range's top. Every change tells the parent
// EN_CHANGE (WM_COMMAND) and the window's text follows the fields ("192.168..20" with a blank
// third field).
//
// IPM_SETADDRESS fills every field from the packed address (MAKEIPADDRESS: the first field in the
// high byte); IPM_GETADDRESS writes the packed address (a blank field as 0) and answers how many
// fields are not blank; IPM_ISBLANK answers whether all are; IPM_CLEARADDRESS blanks them;
// IPM_SETRANGE (wParam the field 0 to 3, lParam MAKEIPRANGE) answers FALSE for another field;
// IPM_SETFOCUS puts the focus on a field (4 or more: the first blank one).
inline constexpr LPCWSTR WC_IPADDRESSW = u"SysIPAddress32";
inline constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
inline constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
inline constexpr UINT IPM_SETADDRESS = WM_USER + 101;
inline constexpr UINT IPM_GETADDRESS = WM_USER + 102;
inline constexpr UINT IPM_SETRANGE = WM_USER + 103;
inline constexpr UINT IPM_SETFOCUS = WM_USER + 104;
inline constexpr UINT IPM_ISBLANK = WM_USER + 105;
inline constexpr LPARAM MAKEIPADDRESS(BYTE b1, BYTE b2, BYTE b3, BYTE b4)
{
    return static_cast<LPARAM>((static_cast<DWORD>(b1) << 24) | (static_cast<DWORD>(b2) << 16) |
                               (static_cast<DWORD>(b3) << 8) | b4);
}
inline constexpr LPARAM MAKEIPRANGE(BYTE low, BYTE high)
{
    return static_cast<LPARAM>((static_cast<WORD>(high) << 8) | low);
}
inline constexpr BYTE FIRST_IPADDRESS(DWORD x) { return static_cast<BYTE>((x >> 24) & 0xFF); }
inline constexpr BYTE SECOND_IPADDRESS(DWORD x) { return static_cast<BYTE>((x >> 16) & 0xFF); }
inline constexpr BYTE THIRD_IPADDRESS(DWORD x) { return static_cast<BYTE>((x >> 8) & 0xFF); }
inline constexpr BYTE FOURTH_IPADDRESS(DWORD x) { return static_cast<BYTE>(x & 0xFF); }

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

// --- list view ----------------------------------------------------------------------------------
//
// "SysListView32" in report mode (other views are laid out as report). Rows are the font's
// height + 3 pixels below a header of the font's height + 6 (none with LVS_NOCOLUMNHEADER); the
// list does not scroll. A click on a row selects it alone and focuses it; Ctrl+click toggles
// it; Shift+click selects the rows from the anchor (the row last clicked without Shift) to it;
// LVS_SINGLESEL keeps one row. Keys go to the parent first as LVN_KEYDOWN; UP, DOWN, HOME, END,
// PRIOR and NEXT then move the focus and the selection (with Shift: the range from the anchor;
// with Ctrl: the focus only), SPACE selects the focused row (Ctrl+SPACE toggles it). Each
// change of a row's state is asked with LVN_ITEMCHANGING (TRUE vetoes it) and told with
// LVN_ITEMCHANGED (NMLISTVIEW, uChanged LVIF_STATE); releasing the button tells NM_CLICK and a
// double click NM_DBLCLK (its second release tells nothing) (NMITEMACTIVATE, iItem the row or -1). The list makes its own tool tip
// (LVM_GETTOOLTIPS) whose one tool is the list window itself with LPSTR_TEXTCALLBACKW: resting
// the pointer on the list sends TTN_GETDISPINFOW to the list's window, where a subclass can
// answer it. LVSCW_AUTOSIZE sizes a column to its widest text + 12 pixels,
// LVSCW_AUTOSIZE_USEHEADER to that or its header's text + 12, and the last column to the rest
// of the client width when that is more. The list draws its header, rows, grid lines, the
// selection in the highlight colours (the whole row with LVS_EX_FULLROWSELECT) and the focus.
// A row keeps the image index LVIF_IMAGE gives it (0 when none); see imagelist.h for drawing it.

inline constexpr LPCWSTR WC_LISTVIEWW = u"SysListView32";
inline constexpr DWORD LVS_REPORT = 0x0001;
inline constexpr DWORD LVS_TYPEMASK = 0x0003;
inline constexpr DWORD LVS_SINGLESEL = 0x0004;
inline constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
inline constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
inline constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
inline constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
inline constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
inline constexpr UINT LVM_GETTOOLTIPS = LVM_FIRST + 78;
inline constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
inline constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
inline constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
inline constexpr UINT LVIF_TEXT = 0x0001;
inline constexpr UINT LVIF_IMAGE = 0x0002;
inline constexpr UINT LVIF_PARAM = 0x0004;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr UINT LVCF_FMT = 0x0001;
inline constexpr UINT LVCF_WIDTH = 0x0002;
inline constexpr UINT LVCF_TEXT = 0x0004;
inline constexpr UINT LVCF_SUBITEM = 0x0008;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;
inline constexpr UINT LVHT_NOWHERE = 0x0001;
inline constexpr UINT LVHT_ONITEMICON = 0x0002;
inline constexpr UINT LVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
inline constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
inline constexpr UINT LVHT_BELOW = 0x0020;
inline constexpr UINT LVN_ITEMCHANGING = static_cast<UINT>(-100);
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);

struct LVITEMW
{
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    UINT* puColumns;
    int* piColFmt;
    int iGroup;
};
static_assert(sizeof(LVITEMW) == 88 && offsetof(LVITEMW, pszText) == 24 && offsetof(LVITEMW, lParam) == 40);
using LPLVITEMW = LVITEMW*;

struct LVCOLUMNW
{
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
};
static_assert(sizeof(LVCOLUMNW) == 56 && offsetof(LVCOLUMNW, pszText) == 16 && offsetof(LVCOLUMNW, iSubItem) == 28);
using LPLVCOLUMNW = LVCOLUMNW*;

struct LVHITTESTINFO
{
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
};
static_assert(sizeof(LVHITTESTINFO) == 24);

struct NMLISTVIEW
{
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
static_assert(sizeof(NMLISTVIEW) == 64 && offsetof(NMLISTVIEW, ptAction) == 44 && offsetof(NMLISTVIEW, lParam) == 56);
using LPNMLISTVIEW = NMLISTVIEW*;

struct NMITEMACTIVATE
{
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
static_assert(sizeof(NMITEMACTIVATE) == 72 && offsetof(NMITEMACTIVATE, uKeyFlags) == 64);
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

#pragma pack(push, 1)
struct NMLVKEYDOWN
{
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};
#pragma pack(pop)
static_assert(sizeof(NMLVKEYDOWN) == 30 && offsetof(NMLVKEYDOWN, flags) == 26);
using LPNMLVKEYDOWN = NMLVKEYDOWN*;

// --- tree view ----------------------------------------------------------------------------------
//
// "SysTreeView32": items under TVI_ROOT and under each other, in the order inserted (TVI_FIRST,
// TVI_LAST, after an item; TVI_SORT sorts by text). Rows are the font's height + 3 pixels, each
// level indented by 19 pixels; the children of a collapsed item are not shown (TVM_EXPAND,
// TVIS_EXPANDED). A click on a row (TVC_BYMOUSE) or the UP and DOWN keys (TVC_BYKEYBOARD)
// select an item: TVN_SELCHANGINGW asks first (TRUE vetoes) and TVN_SELCHANGEDW tells the
// parent after (NMTREEVIEWW with the old and new item's handle, state and lParam);
// TVM_SELECTITEM (TVGN_CARET) selects likewise (TVC_UNKNOWN); TVM_SELECTITEM (TVGN_FIRSTVISIBLE)
// shows the item in the top row, which TVM_GETNEXTITEM (TVGN_FIRSTVISIBLE) answers. TVM_DELETEITEM of TVI_ROOT
// deletes every item. The tree draws its rows, the selection in the highlight colours and the
// lines of the levels.

PLV_DECLARE_HANDLE(HTREEITEM);
inline constexpr LPCWSTR WC_TREEVIEWW = u"SysTreeView32";
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<LONG_PTR>(-0x0FFFD));
inline constexpr UINT TV_FIRST = 0x1100;
inline constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
inline constexpr UINT TVM_EXPAND = TV_FIRST + 2;
inline constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
inline constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
inline constexpr UINT TVM_HITTEST = TV_FIRST + 17;
inline constexpr UINT TVM_INSERTITEMW = TV_FIRST + 50;
inline constexpr UINT TVM_GETITEMW = TV_FIRST + 62;
inline constexpr UINT TVM_SETITEMW = TV_FIRST + 63;
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVGN_ROOT = 0x0000;
inline constexpr UINT TVGN_NEXT = 0x0001;
inline constexpr UINT TVGN_PREVIOUS = 0x0002;
inline constexpr UINT TVGN_PARENT = 0x0003;
inline constexpr UINT TVGN_CHILD = 0x0004;
inline constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr UINT TVGN_CARET = 0x0009;
inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;
inline constexpr UINT TVC_UNKNOWN = 0x0000;
inline constexpr UINT TVC_BYMOUSE = 0x0001;
inline constexpr UINT TVC_BYKEYBOARD = 0x0002;
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVN_SELCHANGINGW = static_cast<UINT>(-450);
inline constexpr UINT TVN_SELCHANGEDW = static_cast<UINT>(-451);

struct TVITEMW
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
static_assert(sizeof(TVITEMW) == 56 && offsetof(TVITEMW, hItem) == 8 && offsetof(TVITEMW, pszText) == 24 &&
              offsetof(TVITEMW, lParam) == 48);
using LPTVITEMW = TVITEMW*;

struct TVITEMEXW
{
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
    int iIntegral;
    UINT uStateEx;
    HWND hwnd;
    int iExpandedImage;
    int iReserved;
};
static_assert(sizeof(TVITEMEXW) == 80);

struct TVINSERTSTRUCTW
{
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    union {
        TVITEMEXW itemex;
        TVITEMW item;
    };
};
static_assert(sizeof(TVINSERTSTRUCTW) == 96 && offsetof(TVINSERTSTRUCTW, item) == 16);

struct TVHITTESTINFO
{
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
};
static_assert(sizeof(TVHITTESTINFO) == 24);

struct NMTREEVIEWW
{
    NMHDR hdr;
    UINT action;
    TVITEMW itemOld;
    TVITEMW itemNew;
    POINT ptDrag;
};
static_assert(sizeof(NMTREEVIEWW) == 152 && offsetof(NMTREEVIEWW, itemOld) == 32 && offsetof(NMTREEVIEWW, itemNew) == 88);
using LPNMTREEVIEWW = NMTREEVIEWW*;
