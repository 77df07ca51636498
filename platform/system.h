#pragma once
// Who and where the process runs: the user and machine names.
//
// The user name is the setting "UserName" (platform/settings.h), else the login name of the
// host process's user. The computer name is the setting "ComputerName", else the host name.

#include "platform/types.h"

#include <string>

// The user the process runs as and the machine's name, as the system reports them. The
// current user's name also names the registry hive of HKEY_CURRENT_USER.
std::u16string PlvCurrentUserName();
std::u16string PlvComputerName();

// Size protocol of the system call: with a buffer too small (or none) it fails with
// ERROR_INSUFFICIENT_BUFFER and sets *size to the characters needed including the NUL; on
// success *size is the characters written including the NUL.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// On success *size is the characters written without the NUL; too small a buffer fails with
// ERROR_BUFFER_OVERFLOW and sets *size to the characters needed including the NUL.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

