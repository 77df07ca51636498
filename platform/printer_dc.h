#pragma once
// Printer device contexts: CreateDCW on a printer, ExtEscape on it, and DeleteDC (gdi.h, which
// hands printer DCs here) with the document events the printer's driver is given for each.
//
// The print core gives the platform, for each printer driver it serves in this process, the
// driver's document-event entry (PlvSetDocumentEventEntry), as the system finds the entry in
// the driver's configuration module. A printer DC then runs the entry as the system does:
//   CreateDCW  opens the printer (its handle is the hPrinter of every event of the DC), asks the
//              entry for its filter (DOCUMENTEVENT_QUERYFILTER: an answer other than
//              DOCUMENTEVENT_SUCCESS, or none, means every event), then DOCUMENTEVENT_CREATEDCPRE
//              (hdc null; DOCUMENTEVENT_FAILURE refuses the DC, ERROR_CAN_NOT_COMPLETE) and, once
//              the DC exists, DOCUMENTEVENT_CREATEDCPOST;
//   ExtEscape  DOCUMENTEVENT_ESCAPE with the escape, its input (which the driver may answer
//              into, as the settings interface does) and the output buffer, before the device's
//              own escape handling;
//   DeleteDC   DOCUMENTEVENT_DELETEDC, then closes the printer.
// Events the filter leaves out are not delivered. A printer whose driver has no entry gets a DC
// all the same, whose events go nowhere.
//
// The device's own side of a printer DC (the rendering plug-in: its escapes, StartDoc, drawing)
// is not there yet: ExtEscape answers 0, "not supported", after the document event.
//
// Handles of printer DCs fit in 32 bits (programs keep them in 32-bit fields) and are told
// apart from the window system's DCs. Every call may come from any thread; the entry runs
// outside the platform's lock, on the caller's thread. Tests: PlvResetProcessState forgets
// every DC and entry (without events).

#include "platform/devmode.h"
#include "platform/types.h"

#include <cstddef>

// DrvDocumentEvent codes.
inline constexpr INT DOCUMENTEVENT_CREATEDCPRE = 1;
inline constexpr INT DOCUMENTEVENT_CREATEDCPOST = 2;
inline constexpr INT DOCUMENTEVENT_RESETDCPRE = 3;
inline constexpr INT DOCUMENTEVENT_RESETDCPOST = 4;
inline constexpr INT DOCUMENTEVENT_STARTDOC = 5;
inline constexpr INT DOCUMENTEVENT_STARTPAGE = 6;
inline constexpr INT DOCUMENTEVENT_ENDPAGE = 7;
inline constexpr INT DOCUMENTEVENT_ENDDOC = 8;
inline constexpr INT DOCUMENTEVENT_ABORTDOC = 9;
inline constexpr INT DOCUMENTEVENT_DELETEDC = 10;
inline constexpr INT DOCUMENTEVENT_ESCAPE = 11;
inline constexpr INT DOCUMENTEVENT_ENDDOCPOST = 12;
inline constexpr INT DOCUMENTEVENT_STARTDOCPOST = 13;
inline constexpr INT DOCUMENTEVENT_QUERYFILTER = 14;

// The input of DOCUMENTEVENT_CREATEDCPRE.
struct DOCEVENT_CREATEDCPRE
{
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    DEVMODEW* pdm;
    BOOL bIC;
};
static_assert(sizeof(DOCEVENT_CREATEDCPRE) == 32 && offsetof(DOCEVENT_CREATEDCPRE, bIC) == 24);

// The input of DOCUMENTEVENT_ESCAPE: ExtEscape's escape and input.
struct DOCEVENT_ESCAPE
{
    int iEscape;
    int cjInput;
    PVOID pvInData;
};
static_assert(sizeof(DOCEVENT_ESCAPE) == 16 && offsetof(DOCEVENT_ESCAPE, pvInData) == 8);

// The output of DOCUMENTEVENT_QUERYFILTER: room for cElementsAllocated codes; the driver sets
// cElementsReturned (and cElementsNeeded when it wants more room).
struct DOCEVENT_FILTER
{
    UINT cbSize;
    UINT cElementsAllocated;
    UINT cElementsNeeded;
    UINT cElementsReturned;
    DWORD aDocEventCall[1];
};
static_assert(offsetof(DOCEVENT_FILTER, aDocEventCall) == 16);

// The driver's DrvDocumentEvent: DOCUMENTEVENT_SUCCESS (1), _UNSUPPORTED (0) or _FAILURE (-1)
// (compstui.h).
using PFN_DRVDOCUMENTEVENT = int (*)(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                     PVOID pvOut);

// The print core: `entry` is the document-event entry of the driver `driverName` (compared
// without regard to case) for the DCs created from now on; null takes it away. FALSE with
// ERROR_INVALID_PARAMETER for a null or empty name.
BOOL PlvSetDocumentEventEntry(LPCWSTR driverName, PFN_DRVDOCUMENTEVENT entry);

// A DC of the printer `device` (`driver` null or "WINSPOOL"; `output` not used); `devmode`
// (may be null: the printer's own, as GetPrinterW level 2 gives it) is copied for the DC. Null
// with ERROR_INVALID_PARAMETER without a device, ERROR_NOT_SUPPORTED for another driver (the
// display's DCs come from GetDC), ERROR_INVALID_PRINTER_NAME when no such printer is installed
// or the user may not use it, ERROR_CAN_NOT_COMPLETE when the driver refuses the DC.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode);

// The document event of the escape, then the device's answer (0 so far). -1 with
// ERROR_INVALID_HANDLE for a value that is no live printer DC, with ERROR_INVALID_PARAMETER for
// a negative size or a size without its buffer.
int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);

// For DeleteDC: whether `dc` is a live printer DC, and its deletion (FALSE when it is not one).
bool PlvIsPrinterDC(HDC dc);
BOOL PlvDeletePrinterDC(HDC dc);
