#pragma once
// Property sheets of "Comctl32.dll": a frame with a tab control, one tab per page, the page area
// and the buttons OK, Cancel, Apply (unless PSH_NOAPPLYNOW) and Help (PSH_HASHELP).
//
// Every page is a child dialog made from its template (PSP_DLGINDIRECT: pResource; otherwise the
// RT_DIALOG resource pszTemplate of hInstance) when it is first shown, with the page's own copy
// of its PROPSHEETPAGEW (all its dwSize bytes, so callers' extra fields come along) as the
// WM_INITDIALOG lParam, under its activation context (PSP_USEFUSIONCONTEXT: hActCtx) while it is
// made. The tab shows pszTitle (PSP_USETITLE: a text or a string resource of hInstance), else the
// template's caption. PSP_USECALLBACK calls pfnCallback with PSPCB_ADDREF when the page handle is
// made, PSPCB_CREATE before its dialog is (0 leaves the page out) and PSPCB_RELEASE when it goes.
//
// Every template is read before the sheet is made: the sheet's font is the first page's and its
// page area the largest page, in that font's dialog units. A template that is missing or damaged,
// a record of the wrong size or no page at all fail the sheet: PropertySheetW answers -1 and no
// window is left.
//
// Notifications go to the pages as WM_NOTIFY with a PSHNOTIFY (idFrom 0, hwndFrom the sheet);
// each answer is the page's DWLP_MSGRESULT:
//   - a tab picked (the user, PSM_SETCURSEL): PSN_KILLACTIVE to the page shown (TRUE keeps it),
//     then the new page is made if it is not yet, gets PSN_SETACTIVE, is shown and the old one
//     hidden;
//   - OK: PSN_KILLACTIVE to the page shown (TRUE stops), then PSN_APPLY (lParam TRUE) to every
//     page made so far, in page order: PSNRET_INVALID shows that page and keeps the sheet open,
//     PSNRET_INVALID_NOCHANGEPAGE keeps it open on the page shown; when every page agreed the
//     sheet ends;
//   - Apply (enabled by PSM_CHANGED of a page, disabled again by PSM_UNCHANGED of every changed
//     page or a successful apply): as OK with lParam FALSE, and the sheet stays;
//   - Cancel (the button, Escape, the close box): PSN_QUERYCANCEL to the page shown (TRUE keeps
//     the sheet open), then PSN_RESET to every page made, in order, and the sheet ends.
// The sheet's PSM_ messages are below. PSH_USECALLBACK calls the header's pfnCallback with
// PSCB_PRECREATE (the sheet's template, before the window is made) and PSCB_INITIALIZED (the
// sheet, once its pages' tabs stand and before the start page is made).
//
// Modal (the default): PropertySheetW runs the sheet as a modal dialog (platform/dialogs/dialog.h:
// the dialog hook acts as its user) and answers, when it ends, 1 when OK ended it or an earlier
// Apply succeeded (ID_PSRESTARTWINDOWS or ID_PSREBOOTSYSTEM when a page asked for that with
// PSM_RESTARTWINDOWS or PSM_REBOOTSYSTEM), 0 when it was cancelled with nothing applied.
// PSH_MODELESS answers the sheet's window at once; once OK or Cancel ended it the sheet stays,
// PSM_GETCURRENTPAGEHWND answers null and PSM_GETRESULT the result, and its owner
// destroys it. The pages' windows go with the sheet; then each page gets PSPCB_RELEASE.
//
// Wizard (PSH_WIZARD): no tabs; the page area is the top of the sheet and below it the buttons
// Back (ID_PSBACK), Next (ID_PSNEXT) with Finish (ID_WIZFINISH) in its place, Cancel and Help
// (PSH_HASHELP). The caption is the page's title while it is shown (the sheet's caption for a
// page without one). PSM_SETWIZBUTTONS (0, PSWIZB_...) sets what may be pressed: Back enabled
// with PSWIZB_BACK; with PSWIZB_FINISH (or PSWIZB_DISABLEDFINISH: shown but disabled) Finish
// takes Next's place, otherwise Next shows, enabled with PSWIZB_NEXT; the one shown is the
// default button (Enter). A page starts with Back and Next.
//   - Back, Next: PSN_WIZBACK or PSN_WIZNEXT to the page shown; its answer -1 stays, 0 moves to
//     the page before or after the page shown once it answered (a page may have selected
//     another one with PSM_SETCURSEL meanwhile), any other value to the page of that integer
//     template. The move asks PSN_KILLACTIVE of the page left, as a tab picked does.
//   - Finish: PSN_WIZFINISH to the page shown; other than 0 keeps the wizard open, else it ends
//     with 1 (or the restart asked for).
//   - Cancel as in a property sheet (the result 0).

#include "platform/controls/commctrl.h"
#include "platform/types.h"
#include "platform/window.h"

#include <cstddef>

PLV_DECLARE_HANDLE(HPROPSHEETPAGE);

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);
using PFNPROPSHEETCALLBACK = int (*)(HWND sheet, UINT message, LPARAM lParam);
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct PROPSHEETPAGEW
{
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCVOID pResource;
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
    HANDLE hActCtx;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
static_assert(sizeof(PROPSHEETPAGEW) == 104 && offsetof(PROPSHEETPAGEW, pszTitle) == 32 &&
              offsetof(PROPSHEETPAGEW, lParam) == 48 && offsetof(PROPSHEETPAGEW, hActCtx) == 88);
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;
// The older sizes a caller may pass: up to pcRefParent, up to pszHeaderSubTitle, up to hActCtx.
inline constexpr DWORD PROPSHEETPAGEW_V1_SIZE = offsetof(PROPSHEETPAGEW, pszHeaderTitle);
inline constexpr DWORD PROPSHEETPAGEW_V2_SIZE = offsetof(PROPSHEETPAGEW, hActCtx);
inline constexpr DWORD PROPSHEETPAGEW_V3_SIZE = offsetof(PROPSHEETPAGEW, hbmHeader);

struct PROPSHEETHEADERW
{
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
    union {
        HBITMAP hbmWatermark;
        LPCWSTR pszbmWatermark;
    };
    HANDLE hplWatermark;
    union {
        HBITMAP hbmHeader;
        LPCWSTR pszbmHeader;
    };
};
static_assert(sizeof(PROPSHEETHEADERW) == 96 && offsetof(PROPSHEETHEADERW, nPages) == 40 &&
              offsetof(PROPSHEETHEADERW, nStartPage) == 48 && offsetof(PROPSHEETHEADERW, ppsp) == 56);
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;
// The older size: up to pfnCallback.
inline constexpr DWORD PROPSHEETHEADERW_V1_SIZE = offsetof(PROPSHEETHEADERW, hbmWatermark);

// Page flags.
inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USEHICON = 0x0002;
inline constexpr DWORD PSP_USEICONID = 0x0004;
inline constexpr DWORD PSP_USETITLE = 0x0008;
inline constexpr DWORD PSP_RTLREADING = 0x0010;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USEREFPARENT = 0x0040;
inline constexpr DWORD PSP_USECALLBACK = 0x0080;
inline constexpr DWORD PSP_PREMATURE = 0x0400;
inline constexpr DWORD PSP_USEFUSIONCONTEXT = 0x4000;
inline constexpr UINT PSPCB_ADDREF = 0;
inline constexpr UINT PSPCB_RELEASE = 1;
inline constexpr UINT PSPCB_CREATE = 2;

// Sheet flags.
inline constexpr DWORD PSH_DEFAULT = 0x00000000;
inline constexpr DWORD PSH_PROPTITLE = 0x00000001;
inline constexpr DWORD PSH_USEHICON = 0x00000002;
inline constexpr DWORD PSH_USEICONID = 0x00000004;
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x00000008;
inline constexpr DWORD PSH_WIZARD = 0x00000020;
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x00000040;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
inline constexpr DWORD PSH_USECALLBACK = 0x00000100;
inline constexpr DWORD PSH_HASHELP = 0x00000200;
inline constexpr DWORD PSH_MODELESS = 0x00000400;
inline constexpr DWORD PSH_NOCONTEXTHELP = 0x02000000;
inline constexpr UINT PSCB_INITIALIZED = 1;
inline constexpr UINT PSCB_PRECREATE = 2;

// The sheet's controls.
inline constexpr int IDHELP = 9;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int IDC_TABCONTROL = 0x3020;
inline constexpr int ID_PSBACK = 0x3023;
inline constexpr int ID_PSNEXT = 0x3024;
inline constexpr int ID_WIZFINISH = 0x3025;

// The wizard's buttons (PSM_SETWIZBUTTONS).
inline constexpr DWORD PSWIZB_BACK = 0x00000001;
inline constexpr DWORD PSWIZB_NEXT = 0x00000002;
inline constexpr DWORD PSWIZB_FINISH = 0x00000004;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;

// Results of PropertySheetW besides 1 and 0.
inline constexpr INT_PTR ID_PSRESTARTWINDOWS = 0x2;
inline constexpr INT_PTR ID_PSREBOOTSYSTEM = 0x3;

// Notifications to the pages.
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
inline constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
inline constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

struct PSHNOTIFY
{
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);
using LPPSHNOTIFY = PSHNOTIFY*;

// Messages to the sheet.
//   PSM_SETCURSEL (index, page handle: the handle when not null): as a tab picked; TRUE when it
//     moved. PSM_SETCURSELID (0, template id) likewise by the page's integer template.
//   PSM_REMOVEPAGE (index, page handle), PSM_ADDPAGE (0, page handle): a page goes (the next is
//     shown when it was the page shown) or is added at the end.
//   PSM_CHANGED (page window), PSM_UNCHANGED (page window): the page has changes, or no more.
//   PSM_RESTARTWINDOWS, PSM_REBOOTSYSTEM: the result of OK becomes ID_PSRESTARTWINDOWS or
//     ID_PSREBOOTSYSTEM (the latter wins).
//   PSM_CANCELTOCLOSE: the changes can no longer be cancelled: Cancel is disabled and OK reads
//     "Close".
//   PSM_QUERYSIBLINGS (wParam, lParam): sent on to every page made, in order, until one answers
//     other than 0; that answer (0 when none).
//   PSM_APPLY: as Apply; TRUE when every page agreed. PSM_PRESSBUTTON (PSBTN_...): as the user's
//     press of that button.
//   PSM_SETTITLEW (PSH_PROPTITLE or 0, text or string id of the sheet's module): the caption,
//     "<text> Properties" with PSH_PROPTITLE.
//   PSM_GETTABCONTROL, PSM_GETCURRENTPAGEHWND: the tab control, the page shown (null once the
//     sheet ended). PSM_ISDIALOGMESSAGE (0, MSG*): IsDialogMessageW of the sheet, for a modeless
//     sheet's loop.
//   PSM_HWNDTOINDEX, PSM_INDEXTOHWND, PSM_PAGETOINDEX, PSM_INDEXTOPAGE: between page windows,
//     handles and indexes (-1 or null when there is none). PSM_GETRESULT: the result.
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;
inline constexpr UINT PSM_RESTARTWINDOWS = WM_USER + 105;
inline constexpr UINT PSM_REBOOTSYSTEM = WM_USER + 106;
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;
inline constexpr UINT PSM_SETCURSELID = WM_USER + 114;
inline constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
inline constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr UINT PSM_SETTITLEW = WM_USER + 120;
inline constexpr UINT PSM_HWNDTOINDEX = WM_USER + 129;
inline constexpr UINT PSM_INDEXTOHWND = WM_USER + 130;
inline constexpr UINT PSM_PAGETOINDEX = WM_USER + 131;
inline constexpr UINT PSM_INDEXTOPAGE = WM_USER + 132;
inline constexpr UINT PSM_GETRESULT = WM_USER + 135;
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;

// A page handle from a page record (copied whole); null with ERROR_INVALID_PARAMETER for a
// record of the wrong size.
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
// Frees a page handle that no sheet took.
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// The sheet (see above): the result of a modal sheet, the window of a modeless one; -1 when it
// cannot be made (ERROR_INVALID_PARAMETER for the header, ERROR_RESOURCE_NAME_NOT_FOUND,
// ERROR_INVALID_DATA ... for a page's template). The page handles of PSH_PROPSHEETPAGE's
// records, and the handles of phpage, belong to the sheet from the call on.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

// --- tab control ----------------------------------------------------------------------------------
//
// "SysTabControl32": a row of tabs along the top of a body framed with a raised edge. A click on
// a tab other than the current one asks the parent with TCN_SELCHANGING (TRUE vetoes) and, when
// allowed, selects it and tells TCN_SELCHANGE; TCM_SETCURSEL selects without telling. Each tab
// is as wide as its text + 12 pixels and as high as the font's height + 6; the current one is
// drawn raised and joined to the body.

inline constexpr LPCWSTR WC_TABCONTROLW = u"SysTabControl32";
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
inline constexpr UINT TCM_GETITEMW = TCM_FIRST + 60;
inline constexpr UINT TCM_SETITEMW = TCM_FIRST + 61;
inline constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr UINT TCN_SELCHANGE = static_cast<UINT>(-551);
inline constexpr UINT TCN_SELCHANGING = static_cast<UINT>(-552);

struct TCITEMW
{
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40 && offsetof(TCITEMW, pszText) == 16 && offsetof(TCITEMW, lParam) == 32);
using LPTCITEMW = TCITEMW*;

struct TCHITTESTINFO
{
    POINT pt;
    UINT flags;
};
inline constexpr UINT TCHT_NOWHERE = 0x0001;
inline constexpr UINT TCHT_ONITEM = 0x0006;
