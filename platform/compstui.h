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
