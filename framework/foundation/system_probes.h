#pragma once
// System probes: what kind of system and process the plug-ins run in.
//
// The Windows version class, the integrity level and protected mode of the host process, how a
// property sheet was opened, the first usable temporary folder, whether the host is the 32-bit
// application thunk, the logon default user name, DPI scaling and two checks of the user's
// country. No probe raises an error or shows anything: on any system failure each answers its
// neutral value (stated per function) and leaves its out-parameter unchanged.
//
// Only the version checks keep state: three process-wide answers (Windows XP, Vista and 10 or
// later), each computed on first use and then kept. They are filled without a lock; concurrent
// first calls compute the same answer, so a race only repeats the work. (Tests start them
// afresh through PlvResetProcessState.)

#include "platform/types.h"

#include <string>

namespace Zqpf {

// True when the running Windows is major.minor or later (the system's version test, so it
// holds on systems whose plain version query answers an older number).
bool IsOSVersionOrLater(UINT major, UINT minor);
// IsOSVersionOrLater(6, 0), kept after the first call.
bool IsVistaOrLater();

// The version class by the plain version query: 0 unknown (or the query failed), 1 Windows
// 2000, 2 Windows XP, 3 Windows Server 2003, 4 any 6.x version, 5 Windows 10 or later. A host
// of Windows 8.1 or 10 whose plain query answers 6.x gets 4.
int GetOSVersionType();

// The host process's integrity level from the thread's token, else the process's: 0 low or
// lower, 1 medium, 2 high or higher; 3 when it cannot be learned or the system is older than
// Vista.
int GetProcessIntegrityLevel();

// True when the host runs in the browser's protected mode, as "ieframe.dll" reports it; when
// that library or its answer is missing, true exactly when the integrity level is low.
// False when the library cannot be loaded.
bool IsProtectedModeProcess();

// How a property sheet was opened. `kind` is the caller's sheet kind (for instance 0 printer
// sheet, 1 a document sheet that may be the printing-defaults sheet, 2 another document sheet,
// 3 no sheet information). On systems older than XP a sheet whose top-level window does not
// belong to the module "SHELL32" counts as kind 2 whatever was asked, and kind 2 in a shell
// window as kind 1. Answers: kind 0 gives 0; kind 1 gives 1 when the sheet's title holds a
// printing-defaults title, else 2; kind 2 gives 3, 3 gives 4, 4 gives 5, any other 10.
// `match` may be null; `*match` becomes 0, and for kind 1: 3 when the system's localized title matched,
// 2 when one of the built-in titles ("標準の設定", "Printing Defaults") did, 1 when none did.
// When `driverName` (may be null) itself holds a title, that title must occur twice in the
// window title.
int GetUIInvocationType(HWND window, LPCWSTR driverName, int kind, int* match);

// The first of "%TMP%\", "%TEMP%\" and "%windir%\" that expands for the current user, with its
// trailing backslash. False when none does (out unchanged).
bool ExpandEnvironmentFolder(std::u16string& folder);

// The file part of the host's first command-line argument (all of it when it has no
// backslash). False when the command line cannot be split (out unchanged).
bool GetProcessExeName(std::u16string& name);

// True when the host executable is "splwow64" or "splwow64.exe" (ASCII letters in any case).
bool IsSplwow64Process();
// True when the host executable is the spooler's, "spoolsv" or "spoolsv.exe" (ASCII letters in
// any case): the process that renders the jobs spooled as metafiles.
bool IsSpoolerProcess();

// The machine's logon default user name ("DefaultUserName" of the Winlogon key); false when it
// is missing, of size 0 or larger than 256 bytes (out unchanged).
bool GetWinlogonDefaultUserName(std::u16string& name);

// `value` scaled from 96 DPI to the resolution of `dc` on one axis, truncated toward zero; a
// result beyond int's range gives INT_MAX or INT_MIN. `axis` is LOGPIXELSX or LOGPIXELSY; any
// other value means LOGPIXELSY.
int ScaleForDpi(HDC dc, int value, int axis);

// True when the user's country code (locale item ICOUNTRY) is one whose default paper is
// Letter: 1-2, 50-54, 56-59, 500-592 or 594-599. False when it cannot be read.
bool IsLetterCountry();
// True when the user's country code is 7, 30 or 359.
bool IsCyrillicGreekCountry();

} // namespace Zqpf
