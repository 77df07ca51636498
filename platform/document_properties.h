#pragma once
// DocumentProperties: a printer's DEVMODE as its driver makes it, without a user interface.
//
// The call goes, as on the system, to the configuration module of the printer's driver (its
// "Configuration File", loaded by its full path for the call and freed again), whose exported
// DrvDocumentPropertySheets is called without a property sheet (pPSUIInfo null) and a
// DOCUMENTPROPERTYHEADER: with fMode 0 the module answers the size of its DEVMODE; with
// DM_OUT_BUFFER it writes its DEVMODE (merged with pdmIn under DM_IN_BUFFER) into pdmOut, whose
// room cbOut is that size, and answers a positive value. There is no one to prompt:
// DM_IN_PROMPT is refused.
//
// The ANSI form (DocumentPropertiesA) works on DEVMODEs whose two names are narrowed into the
// system code page: the public part is 64 bytes shorter than the wide one (a full wide part of
// 220 bytes gives 156, an older one of 212 gives 148) and the driver's private part follows it.

#include "platform/devmode.h"
#include "platform/types.h"

#include <cstddef>

struct DOCUMENTPROPERTYHEADER
{
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    DWORD cbOut;
    DWORD fMode;
};
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48 && offsetof(DOCUMENTPROPERTYHEADER, hPrinter) == 8 &&
              offsetof(DOCUMENTPROPERTYHEADER, pdmOut) == 32 &&
              offsetof(DOCUMENTPROPERTYHEADER, cbOut) == 40 && offsetof(DOCUMENTPROPERTYHEADER, fMode) == 44);

// The configuration module's entry (pPSUIInfo is a PROPSHEETUI_INFO, null here).
using PFN_DrvDocumentPropertySheets = LONG (*)(void* pPSUIInfo, LPARAM lParam);

// fMode 0: the size of the driver's DEVMODE (public and private part), or -1. With
// DM_OUT_BUFFER: `out` (as large as that size) receives the DEVMODE; IDOK (1), or -1. `in` is
// read under DM_IN_BUFFER. Failures set the last error: ERROR_INVALID_HANDLE for a handle that
// is no printer's, ERROR_INVALID_PARAMETER for DM_OUT_BUFFER without `out` or an input
// DEVMODE shorter than it claims (DM_IN_BUFFER without `in` asks for the driver's own), ERROR_NOT_SUPPORTED
// for DM_IN_PROMPT, ERROR_PROC_NOT_FOUND when the module has no entry, the loader's error when it does not
// load.
LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPCWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         const DEVMODEW* pDevModeInput, DWORD fMode);
// The same with ANSI DEVMODEs (see above) and an ANSI device name.
LONG DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPCSTR pDeviceName, void* pDevModeOutput,
                         const void* pDevModeInput, DWORD fMode);

// The conversions of DocumentPropertiesA, over whole records of `size` bytes (public part and
// dmDriverExtra bytes): `wide` into `ansi` (size - 64 bytes) and back (`ansi` of `size` bytes
// into `wide` of size + 64). FALSE when dmSize is not a public part of its form (166 to 220
// wide, 102 to 156 ANSI), the record claims more than `size` bytes, or a name cannot be
// converted.
BOOL PlvDevmodeWideToAnsi(const BYTE* wide, DWORD size, BYTE* ansi);
BOOL PlvDevmodeAnsiToWide(const BYTE* ansi, DWORD size, BYTE* wide);
