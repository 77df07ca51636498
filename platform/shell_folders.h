#pragma once
// The shell's folder calls: known folders by CSIDL and the creation of a folder with its
// missing parents.
//
// Known folders (Windows paths under the machine root; none is created by asking for it):
//   CSIDL_PERSONAL          "%USERPROFILE%\Documents", the user's documents
//   CSIDL_COMMON_DOCUMENTS  "C:\Users\Public\Documents", the documents shared by all users
//   CSIDL_PROGRAM_FILES     "C:\Program Files", where programs are installed
//   CSIDL_COMMON_APPDATA    "C:\ProgramData", the application data shared by all users
//   CSIDL_PROGRAMS          "%USERPROFILE%\AppData\Roaming\Microsoft\Windows\Start Menu\Programs",
//                           the user's Start-menu programs
// Each can be set by a machine setting (platform/settings.h): "PersonalFolder",
// "CommonDocumentsFolder", "ProgramFilesFolder", "CommonAppDataFolder" and "ProgramsFolder"; an
// empty setting plays a system on which the folder is not defined.

#include "platform/types.h"

struct SECURITY_ATTRIBUTES;

inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_PROGRAMS = 0x0002;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Writes the folder (at most MAX_PATH characters with the NUL) into `path` and answers S_OK.
// E_INVALIDARG for a null `path` or another CSIDL; E_FAIL (path emptied) when the folder is
// not defined or too long. The window and the token are not used.
HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// Creates the folder `path` (fully qualified: "X:\..." or "\\server\share\...") with every
// missing parent. Answers ERROR_SUCCESS when it was created, ERROR_ALREADY_EXISTS when the
// folder exists, ERROR_FILE_EXISTS when a file has its name, ERROR_BAD_PATHNAME for a null,
// empty or relative path, ERROR_FILENAME_EXCED_RANGE for one of MAX_PATH characters or more,
// else the error of the folder that could not be made (ERROR_PATH_NOT_FOUND when a file stands
// where a parent should be). The window and the security attributes are not used.
int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const SECURITY_ATTRIBUTES* security);
