#pragma once
// The Windows environment of the process, and the Windows and system folders.
//
// The environment is the system's, not the host process's: its variables are Windows values
// under the machine root.
//   windir, SystemRoot   "C:\Windows" (GetWindowsDirectoryW)
//   SystemDrive          "C:"
//   USERNAME             the user (PlvCurrentUserName, platform/system.h)
//   COMPUTERNAME         the machine's name (PlvComputerName)
//   USERPROFILE          "C:\Users\<user>"
//   APPDATA              "C:\Users\<user>\AppData\Roaming"
//   LOCALAPPDATA         "C:\Users\<user>\AppData\Local"
//   TEMP, TMP            "C:\Users\<user>\AppData\Local\Temp" (GetTempPathW without its
//                        trailing backslash)
// Each variable, also one not listed, can be set by the setting "Env_" + its name in upper
// case (platform/settings.h; "Env_TMP" -> environment PLV_ENV_TMP); an empty setting removes
// the variable. Names compare without regard to ASCII case.

#include "platform/types.h"

inline constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;

// The variable's value. Answers the characters written without the NUL when `size` holds the
// value and its NUL; otherwise the characters needed including the NUL (nothing written).
// 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);

// Replaces each "%NAME%" whose variable is set by its value; a name that is not set, and a
// '%' without a closing one, stay as written. Answers the characters of the result including
// its NUL; when that exceeds `size`, nothing is written (the answer says what is needed).
// 0 with ERROR_INVALID_PARAMETER for a null source.
DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// The same expansion for a user given by a token (null: the current user). This machine has
// one user, whose environment is the one above, so every token expands alike. TRUE when the
// result with its NUL fits `size`; FALSE with ERROR_INSUFFICIENT_BUFFER (nothing written)
// otherwise, ERROR_INVALID_HANDLE for a non-null value that is not a token handle.
BOOL ExpandEnvironmentStringsForUserW(HANDLE token, LPCWSTR source, LPWSTR destination, DWORD size);

// "C:\Windows" and "C:\Windows\System32". Answer the characters written without the NUL when
// `size` holds the text and its NUL; otherwise the characters needed including the NUL
// (nothing written).
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
