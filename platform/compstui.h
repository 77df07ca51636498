#pragma once
// The records the common property-sheet UI and the UI cores hand a UI plug-in: the
// property-sheet request and its reasons, the plug-in's sheet parameter block, the common UI's
// option-item request, the job attribute records, the printer upgrade record and the
// document-event results. Laid out as on 64-bit Windows.

#include "platform/devmode.h"
#include "platform/printoem.h"
#include "platform/types.h"

#include <cstddef>

// PROPSHEETUI_INFO: the common UI's request to a sheet function. Version 0x100; Reason one of
// the PROPSHEETUI_REASON_ values; lParamInit the caller's block (for a plug-in, an
// OEMUIPSPARAM); Result what the sheet function answers.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2);
struct PROPSHEETUI_INFO
{
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
static_assert(sizeof(PROPSHEETUI_INFO) == 48 && offsetof(PROPSHEETUI_INFO, hComPropSheet) == 8 &&
              offsetof(PROPSHEETUI_INFO, Result) == 40);
inline constexpr WORD PROPSHEETUI_INFO_VERSION = 0x100;
inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

// The lParam of PROPSHEETUI_REASON_SET_RESULT: the sheet's result (CPSUI_OK when confirmed).
struct SETRESULT_INFO
{
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};
static_assert(sizeof(SETRESULT_INFO) == 24);
inline constexpr LRESULT CPSUI_CANCEL = 0;
inline constexpr LRESULT CPSUI_OK = 1;
inline constexpr LRESULT CPSUI_RESTARTWINDOWS = 2;
inline constexpr LRESULT CPSUI_REBOOTSYSTEM = 3;

// The lParam of PROPSHEETUI_REASON_GET_INFO_HEADER, of which the plug-in sets the title.
struct PROPSHEETUI_INFO_HEADER
{
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    ULONG_PTR IconID;
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

// The plug-in's sheet parameter block (lParamInit of its sheet requests).
struct OEMUIPSPARAM
{
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    DEVMODEW* pPublicDM;
    PVOID pOEMDM;
    PVOID pOEMUserData;
    DWORD dwFlags;
    PVOID pOemEntry;
};
static_assert(sizeof(OEMUIPSPARAM) == 88 && offsetof(OEMUIPSPARAM, pPublicDM) == 48 &&
              offsetof(OEMUIPSPARAM, dwFlags) == 72);
// dwFlags of a printer sheet (a document sheet's DM_NOPERMISSION and DM_USER_DEFAULT are in
// devmode.h).
inline constexpr DWORD DPS_NOPERMISSION = 0x1;

// The common UI's option-item request of IPrintOemUI::CommonUIProp.
struct OEMCUIPPARAM
{
    DWORD cbSize;
    POEMUIOBJ poemuiobj;
    HANDLE hPrinter;
    LPWSTR pPrinterName;
    HANDLE hModule;
    HANDLE hOEMHeap;
    DEVMODEW* pPublicDM;
    PVOID pOEMDM;
    DWORD dwFlags;
    PVOID pDrvOptItems;
    DWORD cDrvOptItems;
    PVOID pOEMOptItems;
    DWORD cOEMOptItems;
    PVOID pOEMUserData;
    PVOID OEMCUIPCallback;
};
static_assert(offsetof(OEMCUIPPARAM, pOEMOptItems) == 88 && offsetof(OEMCUIPPARAM, cOEMOptItems) == 96);
inline constexpr DWORD OEMCUIP_DOCPROP = 1;
inline constexpr DWORD OEMCUIP_PRNPROP = 2;

// The job attribute records of IPrintOemUI2::QueryJobAttributes (levels 1 to 4 grow in order).
struct ATTRIBUTE_INFO_4
{
    DWORD dwJobNumberOfPagesPerSide;
    DWORD dwDrvNumberOfPagesPerSide;
    DWORD dwNupBorderFlags;
    DWORD dwJobPageOrderFlags;
    DWORD dwDrvPageOrderFlags;
    DWORD dwJobNumberOfCopies;
    DWORD dwDrvNumberOfCopies;
    DWORD dwColorOptimization;
    short dmPrintQuality;
    short dmYResolution;
    DWORD dwDuplexFlags;
    DWORD dwNupDirection;
    DWORD dwBookletFlags;
    DWORD dwScalingPercentX;
    DWORD dwScalingPercentY;
};
static_assert(sizeof(ATTRIBUTE_INFO_4) == 56 && offsetof(ATTRIBUTE_INFO_4, dwColorOptimization) == 28 &&
              offsetof(ATTRIBUTE_INFO_4, dwDuplexFlags) == 36);
inline constexpr DWORD DONT_SEND_EXTRA_PAGES_FOR_DUPLEX = 0x2;

// The printer upgrade record of IPrintOemUI::UpgradePrinter, level 1.
struct DRIVER_UPGRADE_INFO_1
{
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

// Results of a document event.
inline constexpr INT DOCUMENTEVENT_FAILURE = -1;
inline constexpr INT DOCUMENTEVENT_UNSUPPORTED = 0;
inline constexpr INT DOCUMENTEVENT_SUCCESS = 1;

// --- the common UI's sheet -------------------------------------------------------------------------
//
// CommonPropertySheetUIW runs a sheet function: PROPSHEETUI_REASON_INIT (lParamInit and lParam
// the caller's value), in which the function adds its pages through pfnComPropSheet; then
// PROPSHEETUI_REASON_GET_INFO_HEADER with a PROPSHEETUI_INFO_HEADER (cbSize 40, hWndParent the
// owner) whose pTitle (a text or a string id of hInst) and Flags (PSUIHDRF_PROPTITLE,
// PSUIHDRF_NOAPPLYNOW) the function fills; then every page in one modal property sheet
// (platform/controls/prsht.h), in the order added; then PROPSHEETUI_REASON_DESTROY (lParam TRUE
// when the sheet ended with OK or an applied change) to every sheet function, the added ones
// before the one that added them. A function answering 0 or less to INIT or GET_INFO_HEADER
// stops it (DESTROY still comes). *result (when given) receives CPSUI_OK, CPSUI_CANCEL,
// CPSUI_RESTARTWINDOWS or CPSUI_REBOOTSYSTEM as the sheet ended. The answer: 1 when the sheet
// was shown, ERR_CPSUI_NO_PROPSHEETPAGE when no page was added, ERR_CPSUI_GETLASTERROR when a
// function refused or the sheet could not be made.
//
// The sheet callback (pfnComPropSheet, with the hComPropSheet its function was given):
//   CPSFUNC_ADD_HPROPSHEETPAGE (page handle): adds it; answers the handle.
//   CPSFUNC_ADD_PROPSHEETPAGEW (PROPSHEETPAGEW*): a page of the caller (CreatePropertySheetPageW);
//     answers its handle, 0 for a bad record.
//   CPSFUNC_ADD_PCOMPROPSHEETUIW (COMPROPSHEETUI*, DWORD* count): the caller's option items as
//     one tree page (below); answers its handle and stores 1 in *count, or answers 0 and stores
//     the ERR_CPSUI_ error there.
//   CPSFUNC_ADD_PFNPROPSHEETUIW (sheet function, its lParam): another sheet function, given its
//     own hComPropSheet and sent INIT at once; answers its handle, 0 when it refused.
//   CPSFUNC_GET_PAGECOUNT: the pages added so far.
//   CPSFUNC_SET_RESULT (handle of a page or function added through this hComPropSheet, result):
//     this handle's function gets PROPSHEETUI_REASON_SET_RESULT with a SETRESULT_INFO of the
//     handle and result, and so on up to the first function; answers 1, -1 for a handle that is
//     not one of this hComPropSheet's.
//   Any other function answers 0.
//
// The tree page of a COMPROPSHEETUI (one DLGPAGE of DP_STD_TREEVIEWPAGE): a "SysTreeView32"
// (kCpsuiTreeViewId) of the items that are not OPTIF_HIDE, nested by Level, each row its name and
// ": " and its current option (list: the OPTPARAM's pData at Sel; range: Sel), and under it the
// current item's controls: its option list as a drop-down list (kCpsuiListId; hidden options
// left out), its range as an edit (kCpsuiRangeId) with an up-down in the range of the second
// OPTPARAM (IconID to lParam), its push button (kCpsuiPushId), its extension check box
// (kCpsuiExtCheckId) or push button (kCpsuiExtPushId); each disabled with OPTIF_DISABLED (the
// extension with OPTIF_EXT_DISABLED), hidden with OPTIF_EXT_HIDE. What the user does calls the
// callback (pfnCallBack; a push button of PUSHBUTTON_TYPE_CALLBACK its OPTPARAM's pData) with a
// CPSUICBPARAM (UserData the COMPROPSHEETUI's, hDlg the page, pCurItem the item, OldSel):
// picking an option or entering a number (clamped to the range) sets Sel and calls
// CPSUICB_REASON_SEL_CHANGED; a disabled option is not taken. The push button calls
// CPSUICB_REASON_PUSHBUTTON, the extension check box flips OPTIF_ECB_CHECKED and calls
// CPSUICB_REASON_ECB_CHANGED, the extension push button CPSUICB_REASON_EXTPUSH; a new current
// item CPSUICB_REASON_OPTITEM_SETFOCUS, the page's activation CPSUICB_REASON_SETACTIVE, its
// apply CPSUICB_REASON_APPLYNOW (CPSUICB_ACTION_NO_APPLY_EXIT keeps the sheet open on the page).
// A change tells the sheet PSM_CHANGED. The answer CPSUICB_ACTION_OPTIF_CHANGED re-reads the
// items marked OPTIF_CHANGED and clears the mark; CPSUICB_ACTION_REINIT_ITEMS re-reads them all.
// The items stay the caller's: the page reads them where they are for as long as the sheet
// runs, checks every record's cbSize and count before it reads it, and writes only Sel and the
// flags named here. Names and option texts may be string ids of hInstCaller. Icons are not drawn.
struct EXTCHKBOX
{
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    LPCWSTR pSeparator;
    LPCWSTR pCheckedName;
    ULONG_PTR IconID;
    WORD wReserved[4];
    ULONG_PTR dwReserved[2];
};
static_assert(sizeof(EXTCHKBOX) == 64 && offsetof(EXTCHKBOX, pTitle) == 8 && offsetof(EXTCHKBOX, IconID) == 32);

struct EXTPUSH
{
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    union {
        void* DlgProc;
        void* pfnCallBack;
    };
    ULONG_PTR IconID;
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
    ULONG_PTR dwReserved[3];
};
static_assert(sizeof(EXTPUSH) == 64 && offsetof(EXTPUSH, IconID) == 24 && offsetof(EXTPUSH, hDlgTemplate) == 32);

struct OPTPARAM
{
    WORD cbSize;
    BYTE Flags;
    BYTE Style;
    LPCWSTR pData;
    ULONG_PTR IconID;
    LPARAM lParam;
    ULONG_PTR dwReserved[2];
};
static_assert(sizeof(OPTPARAM) == 48 && offsetof(OPTPARAM, pData) == 8 && offsetof(OPTPARAM, lParam) == 24);

struct OPTTYPE
{
    WORD cbSize;
    BYTE Type;
    BYTE Flags;
    WORD Count;
    WORD BegCtrlID;
    OPTPARAM* pOptParam;
    WORD Style;
    WORD wReserved[3];
    ULONG_PTR dwReserved[3];
};
static_assert(sizeof(OPTTYPE) == 48 && offsetof(OPTTYPE, pOptParam) == 8 && offsetof(OPTTYPE, Style) == 16);

struct OPTITEM
{
    WORD cbSize;
    BYTE Level;
    BYTE DlgPageIdx;
    DWORD Flags;
    ULONG_PTR UserData;
    LPCWSTR pName;
    union {
        LONG Sel;
        LPCWSTR pSel;
    };
    union {
        EXTCHKBOX* pExtChkBox;
        EXTPUSH* pExtPush;
    };
    OPTTYPE* pOptType;
    DWORD HelpIndex;
    BYTE DMPubID;
    BYTE UserItemID;
    WORD wReserved;
    void* pOIExt;
    ULONG_PTR dwReserved[3];
};
static_assert(sizeof(OPTITEM) == 88 && offsetof(OPTITEM, Flags) == 4 && offsetof(OPTITEM, Sel) == 24 &&
              offsetof(OPTITEM, pExtChkBox) == 32 && offsetof(OPTITEM, pOptType) == 40);

struct DLGPAGE
{
    WORD cbSize;
    WORD Flags;
    void* DlgProc;
    LPCWSTR pTabName;
    ULONG_PTR IconID;
    union {
        WORD DlgTemplateID;
        HANDLE hDlgTemplate;
    };
};
static_assert(sizeof(DLGPAGE) == 40 && offsetof(DLGPAGE, pTabName) == 16 && offsetof(DLGPAGE, DlgTemplateID) == 32);

struct CPSUICBPARAM
{
    WORD cbSize;
    WORD Reason;
    HWND hDlg;
    OPTITEM* pOptItem;
    WORD cOptItem;
    WORD Flags;
    OPTITEM* pCurItem;
    union {
        LONG OldSel;
        LPCWSTR pOldSel;
    };
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
static_assert(sizeof(CPSUICBPARAM) == 64 && offsetof(CPSUICBPARAM, pCurItem) == 32 &&
              offsetof(CPSUICBPARAM, UserData) == 48);
using PFNCPSUICALLBACK = LONG (*)(CPSUICBPARAM* param);

struct COMPROPSHEETUI
{
    WORD cbSize;
    WORD Flags;
    HINSTANCE hInstCaller;
    LPCWSTR pCallerName;
    ULONG_PTR UserData;
    LPCWSTR pHelpFile;
    PFNCPSUICALLBACK pfnCallBack;
    OPTITEM* pOptItem;
    DLGPAGE* pDlgPage;
    WORD cOptItem;
    WORD cDlgPage;
    ULONG_PTR IconID;
    LPCWSTR pOptItemName;
    WORD CallerVersion;
    WORD OptItemVersion;
    ULONG_PTR dwReserved[4];
};
static_assert(sizeof(COMPROPSHEETUI) == 128 && offsetof(COMPROPSHEETUI, pfnCallBack) == 40 &&
              offsetof(COMPROPSHEETUI, cOptItem) == 64 && offsetof(COMPROPSHEETUI, pOptItemName) == 80);

using PFNPROPSHEETUI = LONG_PTR (*)(PROPSHEETUI_INFO* info, LPARAM lParam);

inline constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
inline constexpr UINT CPSFUNC_ADD_PCOMPROPSHEETUIW = 3;
inline constexpr UINT CPSFUNC_ADD_PFNPROPSHEETUIW = 5;
inline constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;

inline constexpr WORD PSUIHDRF_NOAPPLYNOW = 0x0002;
inline constexpr WORD PSUIHDRF_PROPTITLE = 0x0004;

inline constexpr WORD CPSUIF_UPDATE_PERMISSION = 0x0001;
inline constexpr WORD CPSUIF_ICONID_AS_HICON = 0x0002;
inline constexpr WORD CPSUIF_ABOUT_CALLBACK = 0x0004;
inline constexpr WORD DP_STD_TREEVIEWPAGE = 0xFFFF;

inline constexpr DWORD OPTIF_COLLAPSE = 0x00000001;
inline constexpr DWORD OPTIF_HIDE = 0x00000002;
inline constexpr DWORD OPTIF_CALLBACK = 0x00000004;
inline constexpr DWORD OPTIF_CHANGED = 0x00000008;
inline constexpr DWORD OPTIF_CHANGEONCE = 0x00000010;
inline constexpr DWORD OPTIF_DISABLED = 0x00000020;
inline constexpr DWORD OPTIF_ECB_CHECKED = 0x00000040;
inline constexpr DWORD OPTIF_EXT_HIDE = 0x00000080;
inline constexpr DWORD OPTIF_EXT_DISABLED = 0x00000100;
inline constexpr DWORD OPTIF_SEL_AS_HICON = 0x00000200;
inline constexpr DWORD OPTIF_EXT_IS_EXTPUSH = 0x00000400;
inline constexpr BYTE OPTPF_HIDE = 0x01;
inline constexpr BYTE OPTPF_DISABLED = 0x02;
inline constexpr BYTE OPTPF_ICONID_AS_HICON = 0x04;

inline constexpr BYTE TVOT_2STATES = 0;
inline constexpr BYTE TVOT_3STATES = 1;
inline constexpr BYTE TVOT_UDARROW = 2;
inline constexpr BYTE TVOT_TRACKBAR = 3;
inline constexpr BYTE TVOT_SCROLLBAR = 4;
inline constexpr BYTE TVOT_LISTBOX = 5;
inline constexpr BYTE TVOT_COMBOBOX = 6;
inline constexpr BYTE TVOT_EDITBOX = 7;
inline constexpr BYTE TVOT_PUSHBUTTON = 8;
inline constexpr BYTE TVOT_CHKBOX = 9;
inline constexpr BYTE PUSHBUTTON_TYPE_DLGPROC = 0;
inline constexpr BYTE PUSHBUTTON_TYPE_CALLBACK = 1;

inline constexpr WORD CPSUICB_REASON_SEL_CHANGED = 0;
inline constexpr WORD CPSUICB_REASON_PUSHBUTTON = 1;
inline constexpr WORD CPSUICB_REASON_ECB_CHANGED = 2;
inline constexpr WORD CPSUICB_REASON_EXTPUSH = 5;
inline constexpr WORD CPSUICB_REASON_APPLYNOW = 6;
inline constexpr WORD CPSUICB_REASON_OPTITEM_SETFOCUS = 7;
inline constexpr WORD CPSUICB_REASON_SETACTIVE = 10;
inline constexpr WORD CPSUICB_REASON_KILLACTIVE = 11;
inline constexpr LONG CPSUICB_ACTION_NONE = 0;
inline constexpr LONG CPSUICB_ACTION_OPTIF_CHANGED = 1;
inline constexpr LONG CPSUICB_ACTION_REINIT_ITEMS = 2;
inline constexpr LONG CPSUICB_ACTION_NO_APPLY_EXIT = 3;
inline constexpr LONG CPSUICB_ACTION_ITEMS_APPLIED = 4;

inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr LONG ERR_CPSUI_INVALID_PDATA = -3;
inline constexpr LONG ERR_CPSUI_NO_PROPSHEETPAGE = -8;
inline constexpr LONG ERR_CPSUI_MORE_THAN_ONE_TVPAGE = -11;
inline constexpr LONG ERR_CPSUI_INVALID_PDLGPAGE = -13;
inline constexpr LONG ERR_CPSUI_INVALID_DLGPAGE_CBSIZE = -14;
inline constexpr LONG ERR_CPSUI_NULL_POPTITEM = -18;
inline constexpr LONG ERR_CPSUI_INVALID_OPTITEM_CBSIZE = -19;
inline constexpr LONG ERR_CPSUI_INVALID_OPTTYPE_CBSIZE = -20;
inline constexpr LONG ERR_CPSUI_INVALID_OPTTYPE_COUNT = -21;
inline constexpr LONG ERR_CPSUI_INVALID_OPTPARAM_CBSIZE = -22;
inline constexpr LONG ERR_CPSUI_INVALID_EXTPUSH_CBSIZE = -30;
inline constexpr LONG ERR_CPSUI_INVALID_ECB_CBSIZE = -31;
inline constexpr LONG ERR_CPSUI_INVALID_TVOT_TYPE = -23;

// The tree page's controls.
inline constexpr int kCpsuiTreeViewId = 0x3101;
inline constexpr int kCpsuiListId = 0x3102;
inline constexpr int kCpsuiRangeId = 0x3103;
inline constexpr int kCpsuiRangeSpinId = 0x3104;
inline constexpr int kCpsuiPushId = 0x3105;
inline constexpr int kCpsuiExtCheckId = 0x3106;
inline constexpr int kCpsuiExtPushId = 0x3107;
inline constexpr int kCpsuiItemNameId = 0x3108;

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI function, LPARAM lParam, DWORD* result);

// The user stand-in on a tree page: makes an item (its index in the caller's array) the current
// one with a click on its row. False for an item that is hidden or no item.
bool PlvUserPickOptItem(HWND page, int item);
