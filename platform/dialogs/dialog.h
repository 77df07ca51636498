#pragma once
// Dialog boxes of the headless window system: dialogs built from DLGTEMPLATEEX templates in
// dialog units of their font, the dialog manager (DefDlgProcW, IsDialogMessageW, the tab and
// group order, the default push button), modeless and modal dialogs, and the hook that acts as
// the user of a modal dialog.
//
// Dialog units: a dialog's base units are those of its font (DS_SETFONT: the template's face at
// its point size, lfHeight = -MulDiv(points, the screen's LOGPIXELSY, 72); without it the system
// font): horizontally the average width of the 52 Latin letters, (width("A".."Z" "a".."z") / 26
// + 1) / 2, vertically the font's tmHeight, both in the screen's pixels (the system's rounding).
// One horizontal dialog unit is a quarter of the first, one vertical unit an eighth of the
// second (MulDiv, rounding halves away from zero). A dialog's x and y place its client area
// (relative to its owner's client area, or the screen with DS_ABSALIGN; a child dialog's
// relative to its parent), its cx and cy size it; the frame comes around it.
//
// Creating a dialog sends, in this order: the dialog window's creation messages
// (platform/window.h), WM_SETFONT to the dialog procedure when the template has a font, the
// controls' creation in template order (each item gets WM_SETFONT with the dialog's font right
// after it is made; a control of BS_DEFPUSHBUTTON becomes the default push button), then
// WM_INITDIALOG (wParam: the first WS_TABSTOP control, lParam: the caller's value). When the
// dialog procedure answers TRUE, that control gets the focus (an edit with its text selected);
// FALSE leaves the focus to the procedure. A template with WS_VISIBLE is then shown.
//
// A dialog procedure answers TRUE for a message it handled; the dialog's answer is then its
// DWLP_MSGRESULT (set to 0 before each call), except for WM_INITDIALOG, WM_CTLCOLOR...,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON, whose answer is the
// procedure's own. FALSE lets the dialog manager handle it (DefDlgProcW).
//
// Templates come from resource libraries and are outside input: the template of a resource is
// read within that resource's bytes (platform/dialogs/dialog_template.h), and a damaged one
// fails the creation with ERROR_INVALID_DATA, leaving no window behind. A template in the
// caller's own memory is trusted to be whole, as on the system.
//
// Every dialog made is recorded (PlvDialogRecords), with how it ended. Tests:
// PlvResetProcessState() clears the records and the hook.

#include "platform/message_box.h"
#include "platform/types.h"
#include "platform/window.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog styles.
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_NOFAILCREATE = 0x0010;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// The dialog's window longs (the dialog class keeps DLGWINDOWEXTRA bytes for them).
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
inline constexpr int DLGWINDOWEXTRA = 30;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// The fixed fields of DLGTEMPLATEEX and DLGITEMTEMPLATEEX, for building templates in memory
// (packed as in the resource; the variable fields follow each). Templates are read field by
// field, never cast onto these.
#pragma pack(push, 2)
struct DLGTEMPLATEEX_HEADER
{
    WORD dlgVer;
    WORD signature;
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    WORD cDlgItems;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};
struct DLGITEMTEMPLATEEX_HEADER
{
    DWORD helpID;
    DWORD exStyle;
    DWORD style;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    DWORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATEEX_HEADER) == 26 && offsetof(DLGTEMPLATEEX_HEADER, cDlgItems) == 16 &&
              offsetof(DLGTEMPLATEEX_HEADER, cy) == 24);
static_assert(sizeof(DLGITEMTEMPLATEEX_HEADER) == 24 && offsetof(DLGITEMTEMPLATEEX_HEADER, x) == 12 &&
              offsetof(DLGITEMTEMPLATEEX_HEADER, id) == 20);

// A modeless dialog from the RT_DIALOG resource `templateName` of a module (null: the
// program), or from a template in memory. Answers the dialog window, or null: the resource's
// lookup error (platform/resources.h), ERROR_INVALID_DATA for a damaged template,
// ERROR_CANNOT_FIND_WND_CLASS for a control class that does not exist (unless DS_NOFAILCREATE:
// that control is left out), ERROR_INVALID_WINDOW_HANDLE for a parent that is no window. A
// dialog destroyed while it was being made answers null too. Nothing is left behind on failure.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCVOID dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param);

// A modal dialog: its owner (the top-level window of `parent`) is disabled while it runs, the
// dialog is shown and runs its own loop of the thread's messages (IsDialogMessageW, else
// TranslateMessage and DispatchMessageW) until EndDialog; then the owner is enabled again, the
// dialog destroyed, and the EndDialog value answered. The dialog hook (below), when one is set,
// sees the dialog once it is shown and acts as its user. When nothing is left to run and
// EndDialog has not come, the dialog gets what a user's Escape gives (WM_COMMAND IDCANCEL from
// the dialog manager); should it still not end, the system ends it with IDCANCEL, so that no
// dialog waits for input that cannot come. -1 when the dialog cannot be made (the errors
// above); 0 when its window was destroyed without EndDialog. A WM_QUIT met ends the loop (0)
// and is left in the queue.
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCVOID dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM param);
// Ends a modal dialog with a result: the owner is enabled again and the dialog hidden; its loop
// then destroys it. A modeless dialog is only hidden. FALSE for a window that is no dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);

// The dialog manager: the dialog procedure first (see above), then the defaults of the dialog
// class: the focus kept for the dialog while it is inactive and given back when it is
// activated or gets WM_SETFOCUS, DM_GETDEFID (the default push button's id with DC_HASDEFID),
// DM_SETDEFID, WM_NEXTDLGCTL (lParam TRUE: wParam is the control; else the next, or with wParam
// TRUE the previous, tab item), WM_GETFONT (the dialog's font), WM_CLOSE (IDCANCEL), then
// DefWindowProcW.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Takes a message meant for the dialog or one of its controls and handles the dialog keys:
// Tab and Shift+Tab (WM_NEXTDLGCTL), the arrows within a group (auto radio buttons are clicked
// as they take the focus), Enter (the focused push button, else the default push button, else
// IDOK, as WM_COMMAND BN_CLICKED), Escape (IDCANCEL) and mnemonics (Alt+letter, or the letter
// alone where the focused control takes no characters: a button is clicked, a static or group
// box passes the focus to the next tab item) — each unless the focused control asks for it
// (WM_GETDLGCODE). Anything else is translated and dispatched. FALSE for a message of another
// window.
BOOL IsDialogMessageW(HWND dialog, LPMSG message);

// The next (previous) control in the dialog's tab order after `control` (null: from the
// start; previous: from the end), among the visible and enabled WS_TABSTOP controls, in z order,
// children of WS_EX_CONTROLPARENT windows included, wrapping around. Null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (previous) visible and enabled control of the group that `control` belongs to (from a
// WS_GROUP control up to the next), wrapping; `control` itself when it is alone.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The item's text as a decimal number; *translated (when given) tells whether it was one.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
// BM_SETCHECK and BM_GETCHECK of a dialog item.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks the button `check` and clears every other button of the dialog whose id lies in
// [first, last].
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

// Converts a rectangle from the dialog's units to pixels (see above). FALSE for a window that
// is no dialog.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font at the screen's resolution: the horizontal one in the low
// word, the vertical one in the high word.
LONG GetDialogBaseUnits();

// --- the dialogs shown, and their user ---------------------------------------------------------

enum class EPlvDialogEnd
{
    Open,           // still open
    EndDialog,      // the program called EndDialog (`result`)
    Destroyed,      // its window was destroyed without EndDialog
    SystemCancel,   // the modal loop had nothing left to run: the system ended it with IDCANCEL
    Failed,         // it could not be made
};

struct PlvDialogRecord
{
    HWND window = nullptr;
    HWND owner = nullptr;
    HINSTANCE module = nullptr;
    std::u16string templateName; // "#<id>" for an integer resource, empty for a template in memory
    std::u16string caption;      // the template's title
    bool modal = false;
    EPlvDialogEnd end = EPlvDialogEnd::Open;
    INT_PTR result = 0;
};

// Sees each modal dialog once, on its thread, after WM_INITDIALOG and once it is shown, and
// acts as its user (through platform/dialogs/user_input.h or by messages). It runs without any
// lock of this layer held, so it may open dialogs and message boxes itself.
using PlvDialogHook = std::function<void(HWND dialog, const PlvDialogRecord& record)>;
// Sets the hook (an empty one removes it).
void PlvSetDialogHook(PlvDialogHook hook);
// The dialogs made since the last reset, oldest first.
std::vector<PlvDialogRecord> PlvDialogRecords();
