#pragma once
// The system's printer-installation entry point "PrintUIEntryW" (the one rundll32 calls in
// "printui.dll"), for its one operation that installers use: "/if", a printer from an INF file.
// It is called directly: "printui.dll" of the system folder is also the library of the print
// dialogs' localized texts, which callers load by that name.
//
//   /if /b "printer name" /f "INF path" /r "port" /m "driver model" [/q] [/u] [/Y]
//
// The INF is read as platform/inf_file.h says; the driver's files are taken from the INF's folder
// (and the subfolders the INF names for them) and installed as AddPrinterDriverExW installs
// them; the printer is added on the port, which must exist, with the print processor "winprint".
// Once both stand, the INF is kept in the Windows folder's "INF" as "oem<N>.inf" with its
// precompiled companion "oem<N>.pnf" (N the first free number; an identical copy already kept is
// used again), as the system keeps the INF files of installed drivers. Nothing is left behind
// when a step fails: a driver that the call installed is removed again and no INF copy is made.
//
// The call runs to its end before it returns. Its result: ERROR_SUCCESS; ERROR_INVALID_PARAMETER
// for a command line without /if, /b, /f, /r or /m; ERROR_FILE_NOT_FOUND for a missing INF or
// driver file; the INF reader's errors; ERROR_UNKNOWN_PORT; ERROR_PRINTER_ALREADY_EXISTS; or the
// spooler's error.

#include "platform/types.h"

#include <string>
#include <vector>

DWORD PlvPrintUIEntry(LPCWSTR commandLine);

// Reads an INF file whole (at most 4 MiB: a larger file is no INF, ERROR_INVALID_DATA).
bool PlvReadInfFile(const std::u16string& path, std::vector<BYTE>* bytes, DWORD* error);
// Keeps the INF's bytes in the Windows folder's "INF" as "oem<N>.inf" with its "oem<N>.pnf"
// (an identical copy kept already is used again); *kept gets the copy's name.
DWORD PlvKeepInfCopy(const std::vector<BYTE>& inf, const std::u16string& source, std::u16string* kept);

// The entry point as rundll32 calls it; the result is the last error.
void PrintUIEntryW(HWND window, HINSTANCE instance, LPCWSTR commandLine, int show);
