#pragma once
// The file operations every installer step shares: the machine-root fence, copies, forced
// deletions and the one right the installer grants.

#include "platform/types.h"

#include <string>

namespace Setup {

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

} // namespace Setup
