#pragma once
// The file operations every installer step shares: the path helpers, the machine-root fence,
// copies, forced deletions and the one right the installer grants.

#include "platform/types.h"

#include <functional>
#include <string>

namespace Setup {

// "a\b": two parts of a Windows path joined by one backslash.
std::u16string Join(std::u16string_view a, std::u16string_view b);

// True when a file or folder of that path exists.
bool Exists(const std::u16string& path);

// The folder of a CSIDL_ number (SHGetFolderPathW), or empty when the system has none.
std::u16string KnownFolder(int csidl);

// The decimal text of a number.
std::u16string Number(int n);

// True when the Windows path lies inside the machine root (never on the host's own drive Z:, and
// never the root itself): the only places the installer writes to or deletes from, whatever a
// setting, an INF value or a registry value names.
bool IsMachinePath(std::u16string_view path);

// Copies a file onto a machine path (overwriting unless `keepExisting`); FALSE with
// ERROR_ACCESS_DENIED for a target outside the machine root.
BOOL CopyInto(const std::u16string& source, const std::u16string& target, bool keepExisting = false);

// Clears the attributes of a file of the machine root and deletes it; FALSE (nothing done) for a
// path outside it.
BOOL DeleteFileForced(const std::u16string& path);

// Creates a folder of the machine root when it is missing.
void CreateFolder(const std::u16string& path);

// Gives the machine's users (BUILTIN\Users) modify access to this one file, which the package's
// programs write while users run them; nothing is inherited by other objects. Win32 error.
DWORD GrantUsersModify(const std::u16string& path);

// A device instance's "Driver" value names its key below the class key: "{class id}\<digits>"
// and nothing else, so that a value written by someone else cannot name another key.
bool IsDriverKeyName(std::u16string_view name);

// The text with A to Z in lower case (hardware ids compare so).
std::u16string AsciiLower(std::u16string text);

// Sets the machine Run value `runValue` to the quoted full path of `program` (so that no program
// of a shorter name on the way, "C:\Program.exe", runs instead) and starts it once by that path,
// in its own folder, shown as `show` asks. FALSE when the program could not start.
BOOL StartAtLogon(const char16_t* runValue, const std::u16string& program, WORD show);

// Ends every running process whose executable is `program` (a full path; a process whose name
// merely holds the program's name is left alone) and drops its notification-area icons; the
// first failure to end one (nothing more is tried then), else 0.
DWORD EndProgram(const std::u16string& program);

// For n from 0 to 999, the INF copies "<windows>\INF\OEM<n>.INF" that `matches` (given a reader
// of their [Strings] values, 260 characters at most, "Nothing" when missing) are deleted with
// their "OEM<n>.PNF".
void DeleteInfCopiesWhere(const std::u16string& windowsFolder,
                          const std::function<bool(const std::function<std::u16string(const char16_t*)>&)>& matches);

} // namespace Setup
