#pragma once
// The system's standard controls: "Button", "Static", "Edit", "ListBox", "ComboBox" (with its
// list "ComboLBox"), their styles, messages, notifications and owner-draw records.
//
// Each control keeps its state (check, text, selection, items ...) and tells its parent what a
// user did, as the system's do: WM_COMMAND with the control's id in the low word of wParam, the
// notification in the high word and the control in lParam, sent synchronously. A notification
// handler may destroy the control, or the dialog around it: the control then stops, touching
// nothing of its own. Nothing is painted yet; what painting asks of the parent
// (WM_CTLCOLORSTATIC, WM_DRAWITEM of owner-drawn items) is asked on WM_PAINT, and list boxes
// redraw the items whose selection or focus changed (WM_DRAWITEM with ODA_SELECT or ODA_FOCUS)
// while they are visible.

#include "platform/types.h"
#include "platform/window.h"

#include <cstddef>

// --- owner drawing -------------------------------------------------------------------------

inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 64 && offsetof(DRAWITEMSTRUCT, hwndItem) == 24 &&
              offsetof(DRAWITEMSTRUCT, rcItem) == 40 && offsetof(DRAWITEMSTRUCT, itemData) == 56);
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct MEASUREITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
};
static_assert(sizeof(MEASUREITEMSTRUCT) == 32 && offsetof(MEASUREITEMSTRUCT, itemHeight) == 16 &&
              offsetof(MEASUREITEMSTRUCT, itemData) == 24);
using LPMEASUREITEMSTRUCT = MEASUREITEMSTRUCT*;

// Images of BM_SETIMAGE and STM_SETIMAGE.
inline constexpr WPARAM IMAGE_BITMAP = 0;
inline constexpr WPARAM IMAGE_ICON = 1;
inline constexpr WPARAM IMAGE_CURSOR = 2;

// Scroll codes (WM_HSCROLL, WM_VSCROLL) and scroll bars.
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
inline constexpr int SB_CTL = 2;
inline constexpr int SB_BOTH = 3;

// Shows or hides a window's own scroll bars (WS_VSCROLL, WS_HSCROLL), which changes its client
// area (SetWindowPos with SWP_FRAMECHANGED). FALSE for a value that is no window or another bar.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);

// --- "Button" ---------------------------------------------------------------------------------
//
// A press with the mouse captures it and pushes the button; releasing inside the button clicks
// it (an auto check box toggles, an auto 3-state box steps on, an auto radio button is checked
// and clears the auto radio buttons of its group), then BN_CLICKED goes to the parent; releasing
// outside only lets it go. Space does the same from the keyboard; BM_CLICK is a press and a
// release in its top-left corner. A radio button that gets the focus while unchecked, other than
// by a press, tells BN_CLICKED. BS_NOTIFY adds BN_SETFOCUS, BN_KILLFOCUS and BN_DOUBLECLICKED.

inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_USERBUTTON = 0x8;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_PUSHBOX = 0xA;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_LEFTTEXT = 0x20;
inline constexpr DWORD BS_ICON = 0x40;
inline constexpr DWORD BS_BITMAP = 0x80;
inline constexpr DWORD BS_MULTILINE = 0x2000;
inline constexpr DWORD BS_NOTIFY = 0x4000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;
inline constexpr WORD BN_DOUBLECLICKED = 5;
inline constexpr UINT BST_UNCHECKED = 0x0;
inline constexpr UINT BST_CHECKED = 0x1;
inline constexpr UINT BST_INDETERMINATE = 0x2;
inline constexpr UINT BST_PUSHED = 0x4;
inline constexpr UINT BST_FOCUS = 0x8;

// --- "Static" ---------------------------------------------------------------------------------
//
// A static text is transparent to the mouse (WM_NCHITTEST HTTRANSPARENT) unless SS_NOTIFY, which
// tells STN_CLICKED and STN_DBLCLK. SS_ICON and SS_BITMAP statics keep the image of STM_SETIMAGE
// (a title that is a resource ordinal names its image; images are loaded later, with pixels).

inline constexpr DWORD SS_LEFT = 0x00;
inline constexpr DWORD SS_CENTER = 0x01;
inline constexpr DWORD SS_RIGHT = 0x02;
inline constexpr DWORD SS_ICON = 0x03;
inline constexpr DWORD SS_SIMPLE = 0x0B;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
inline constexpr DWORD SS_OWNERDRAW = 0x0D;
inline constexpr DWORD SS_BITMAP = 0x0E;
inline constexpr DWORD SS_ETCHEDHORZ = 0x10;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;
inline constexpr DWORD SS_NOTIFY = 0x100;
inline constexpr DWORD SS_CENTERIMAGE = 0x200;
inline constexpr DWORD SS_SUNKEN = 0x1000;
inline constexpr UINT STM_SETICON = 0x0170;
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WORD STN_CLICKED = 0;
inline constexpr WORD STN_DBLCLK = 1;

// --- "Edit" -----------------------------------------------------------------------------------
//
// Typing replaces the selection. Text beyond the limit (EM_LIMITTEXT; 32767 characters until
// set) is refused with EN_MAXTEXT, as is text wider than a single-line edit without
// ES_AUTOHSCROLL, and any text in an ES_READONLY edit; ES_NUMBER refuses what is no digit. A change
// by the user, EM_REPLACESEL or EM_UNDO tells EN_UPDATE (the text already changed, before it
// shows) then EN_CHANGE; WM_SETTEXT tells both in a single-line edit only, puts the caret at the
// start and empties the undo buffer. The undo buffer is the system's single level: the text the
// last change removed and the range it inserted, a run of typing counting as one change;
// EM_UNDO puts the removed text back in place of the inserted one, which is itself a change that
// a second EM_UNDO reverses. ES_MULTILINE keeps line breaks as CR LF (Enter types them when
// ES_WANTRETURN, or outside a dialog). The focus tells EN_SETFOCUS and EN_KILLFOCUS.
// ES_PASSWORD keeps the text as typed and shows the password character (EM_SETPASSWORDCHAR, "*"
// by default). Positions are UTF-16 units. The formatting rectangle (EM_GETRECT) is the client
// area less a margin of 1 pixel at each side until EM_SETRECT or EM_SETRECTNP sets it.

inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_NOHIDESEL = 0x0100;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// --- "ListBox" --------------------------------------------------------------------------------
//
// A single-selection list of texts (or, owner-drawn without LBS_HASSTRINGS, of item data). With
// LBS_NOTIFY the list tells LBN_SELCHANGE as a click's button is released and for each arrow,
// page, HOME, END or letter key that aims at a row, even when the row was selected already (a
// program's LB_SETCURSEL tells nothing); the second press of a double click tells LBN_DBLCLK.
// The focus is told (LBN_SETFOCUS, LBN_KILLFOCUS) whatever the style. LBS_OWNERDRAWFIXED asks
// the parent for the row height once, at creation (WM_MEASUREITEM), and draws through it
// (WM_DRAWITEM).

inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD LBS_NOREDRAW = 0x0004;
inline constexpr DWORD LBS_MULTIPLESEL = 0x0008;
inline constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;
inline constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr DWORD LBS_MULTICOLUMN = 0x0200;
inline constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
inline constexpr DWORD LBS_NOSEL = 0x4000;
inline constexpr DWORD LBS_COMBOBOX = 0x8000;

inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
inline constexpr UINT LB_GETLISTBOXINFO = 0x01B2;
inline constexpr LRESULT LB_OKAY = 0;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SELCANCEL = 3;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;

// The items per column of a list box: all its items for a single column, the rows that fit for
// LBS_MULTICOLUMN. 0 for a window that is no list box.
DWORD GetListBoxInfo(HWND listBox);

// --- "ComboBox" -------------------------------------------------------------------------------
//
// CBS_SIMPLE shows its list always, below an edit; CBS_DROPDOWN has an edit and a list that drops
// down; CBS_DROPDOWNLIST a selection field and a list that drops down. The list is a "ComboLBox"
// (a child with id 1000 for CBS_SIMPLE; for the drop-down kinds a pop-up window, shown below the
// combo box while dropped) and the edit an "Edit" child (id 1001). A drop-down combo box is as
// high as its field: the height it is given beyond that is not kept. As a user opens the list and
// picks or dismisses, the parent is told, in this order: opening (a click on the field or its
// button, F4, Alt+Down) CBN_DROPDOWN; a row picked with the mouse CBN_SELENDOK, CBN_CLOSEUP,
// CBN_SELCHANGE; a row picked with the keys while the list is down CBN_SELCHANGE at each step,
// then Enter, F4 or Alt+Up CBN_SELENDOK, CBN_CLOSEUP; dismissed (Escape, a click outside the list)
// CBN_SELENDCANCEL, CBN_CLOSEUP, the selection back to the one the list opened with; the arrows
// on a closed list CBN_SELENDOK, CBN_SELCHANGE. The edit's EN_UPDATE and EN_CHANGE become
// CBN_EDITUPDATE and CBN_EDITCHANGE. The focus entering the combo box (its edit and list count as
// part of it) tells CBN_SETFOCUS; leaving it CBN_SELENDCANCEL (dropped or not; a dropped list
// closes, CBN_CLOSEUP), then CBN_KILLFOCUS.
// CBS_OWNERDRAWFIXED asks the parent for the height of the selection field (itemID -1) and of the
// rows (itemID 0) at creation, and draws both through it (the field with ODS_COMBOBOXEDIT).

inline constexpr DWORD CBS_SIMPLE = 0x0001;
inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
inline constexpr UINT CB_SETMINVISIBLE = 0x1701;
inline constexpr UINT CB_GETMINVISIBLE = 0x1702;
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;
// The ids of a combo box's list and edit.
inline constexpr int kComboListId = 1000;
inline constexpr int kComboEditId = 1001;

inline constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
inline constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;

struct COMBOBOXINFO
{
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};
static_assert(sizeof(COMBOBOXINFO) == 64 && offsetof(COMBOBOXINFO, hwndCombo) == 40 &&
              offsetof(COMBOBOXINFO, hwndList) == 56);
using PCOMBOBOXINFO = COMBOBOXINFO*;

// The parts of a combo box in its client coordinates: the selection field or edit (rcItem),
// the drop-down button (rcButton; empty for CBS_SIMPLE, with STATE_SYSTEM_INVISIBLE), the edit
// (hwndItem; the combo box itself without one) and the list. FALSE with ERROR_INVALID_PARAMETER
// for a cbSize other than 64, and for a window that is no combo box.
BOOL GetComboBoxInfo(HWND comboBox, PCOMBOBOXINFO info);
