#pragma once
// Printer device contexts: CreateDCW on a printer, ResetDCW, the document steps (StartDocW,
// StartPage, EndPage, EndDoc, AbortDoc), ExtEscape, GetDeviceCaps (gdi.h) and DeleteDC (gdi.h,
// which hands printer DCs here), with the document events the printer's driver is given for each.
// A printer DC lives in the one table of DCs and GDI objects (platform/gdi/gdi_table.h) and draws
// through the print core that serves its driver (platform/gdi/print_core.h, gdi_paths.h).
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
//   StartDocW  DOCUMENTEVENT_STARTDOC (input: the DOCINFOW pointer), the spooler job opened on
//              the DC's printer with DOCINFOW's name, output file and data type ("emf" is the
//              spooler's "NT EMF 1.008"), the core's StartDoc, then DOCUMENTEVENT_STARTDOCPOST
//              (input: the job id as a LONG). DOCUMENTEVENT_FAILURE of the first fails StartDocW
//              before the job is opened, of the second after the core's EndDoc with abort and the
//              job's deletion (ERROR_CAN_NOT_COMPLETE, or ERROR_PRINT_CANCELLED when the driver
//              set it);
//   StartPage  DOCUMENTEVENT_STARTPAGE, the spooler's page, the core's StartPage;
//   EndPage    DOCUMENTEVENT_ENDPAGE, the core's EndPage (the page sent), the spooler's page end;
//   EndDoc     DOCUMENTEVENT_ENDDOC, the core's EndDoc, the job ended (delivered), then
//              DOCUMENTEVENT_ENDDOCPOST; a core that reports the job not written whole makes
//              EndDoc fail and the job is deleted, never delivered half-written;
//   AbortDoc   DOCUMENTEVENT_ABORTDOC, the core's EndDoc with abort, the job deleted;
//   ResetDCW   DOCUMENTEVENT_RESETDCPRE (input: the DEVMODE pointer), the core's ResetDc, then
//              DOCUMENTEVENT_RESETDCPOST; not within a page;
//   ExtEscape  after its event, the core's answer (0, "not supported", without a core);
//   DeleteDC   a document left open is aborted as by AbortDoc, then DOCUMENTEVENT_DELETEDC.
//
// Handles of printer DCs fit in 32 bits (programs keep them in 32-bit fields). Every call may
// come from any thread; the entry and the core run outside the table's lock, on the caller's
// thread. Tests: PlvResetProcessState forgets every DC, entry and core (without events).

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
// The same with the names in the ANSI code page and no DEVMODE of the caller's (a program that
// works in the system code page; the DC takes the printer's own DEVMODE).
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);

// The print core's answers to DeviceCapabilities for the printers of one driver, as the system
// has them from the core driver that the printer's driver runs on: `capability` is a DC_ index
// (devcaps.h), `output` null or the caller's buffer. The answer is the function's result.
using PFN_PLVDEVICECAPABILITIES = int (*)(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output);
// `entry` answers for the driver `driverName` (compared without regard to case) from now on;
// null takes it away. FALSE with ERROR_INVALID_PARAMETER for a null or empty name.
BOOL PlvSetDeviceCapabilitiesEntry(LPCWSTR driverName, PFN_PLVDEVICECAPABILITIES entry);

// The printer `device`'s answer to `capability` from its driver's core (null output: the count
// of elements, as DeviceCapabilities answers). -1 with ERROR_INVALID_PRINTER_NAME for no such
// printer, ERROR_NOT_SUPPORTED when no core in this process serves its driver.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devmode);
// The same with ANSI names; a string answer (DC_PERSONALITY: slots of 32 characters) is written
// in the ANSI code page into slots of the same count of bytes.
int DeviceCapabilitiesA(LPCSTR device, LPCSTR port, WORD capability, LPSTR output, const void* devmode);

// The document event of the escape, then the device's answer (0 so far). -1 with
// ERROR_INVALID_HANDLE for a value that is no live printer DC, with ERROR_INVALID_PARAMETER for
// a negative size or a size without its buffer.
int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);

// GetDeviceCaps indexes a printer DC answers from its driver's GDIINFO (with HORZRES, VERTRES,
// BITSPIXEL, PLANES, NUMCOLORS, RASTERCAPS, LOGPIXELSX and LOGPIXELSY of gdi.h). A printer DC
// without a core answers 0.
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int TEXTCAPS = 34;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
// For GetDeviceCaps: true with *answer for a live printer DC.
bool PlvPrinterDeviceCaps(HDC dc, int index, int* answer);

struct DOCINFOW
{
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};
static_assert(sizeof(DOCINFOW) == 40);
inline constexpr int SP_ERROR = -1;

// The document steps (see above). StartDocW answers the job id; the others a positive value.
// SP_ERROR with ERROR_INVALID_HANDLE for a value that is no live printer DC,
// ERROR_INVALID_PARAMETER for a DOCINFOW shorter than its size, ERROR_INVALID_PRINTER_STATE for
// a second StartDocW, ERROR_SPL_NO_STARTDOC for a page step without a document, and
// ERROR_CAN_NOT_COMPLETE when the core refused the step (the spooler's error when it did).
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
// The DC with a new DEVMODE (its own handle), or null: ERROR_INVALID_PARAMETER for no DEVMODE or
// within a page, ERROR_CAN_NOT_COMPLETE when the core refused it.
HDC ResetDCW(HDC dc, const DEVMODEW* devmode);

// For DeleteDC: whether `dc` is a live printer DC, and its deletion (FALSE when it is not one).
bool PlvIsPrinterDC(HDC dc);
BOOL PlvDeletePrinterDC(HDC dc);
