#pragma once
// The system's version: the version query and the version test.
//
// Which Windows this machine is comes from two settings (platform/settings.h):
//   "OsVersion"          the true version as "major.minor.build" (default "10.0.19045", a
//                        Windows 10 build); VerifyVersionInfoW tests against it.
//   "OsReportedVersion"  what GetVersionExW reports (default: the true version). On Windows 8.1
//                        and later the plain version query answers 6.2 to a host process that
//                        does not declare the newer systems in its manifest; set "6.2.9200"
//                        to play such a host.
// A text that does not parse as at least "major.minor" counts as missing. The service pack is
// 0.0, the platform VER_PLATFORM_WIN32_NT and the product type VER_NT_WORKSTATION.

#include "platform/types.h"

inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;
inline constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr BYTE VER_NT_SERVER = 3;

// Type bits of VerifyVersionInfoW and VerSetConditionMask.
inline constexpr DWORD VER_MINORVERSION = 0x0000001;
inline constexpr DWORD VER_MAJORVERSION = 0x0000002;
inline constexpr DWORD VER_BUILDNUMBER = 0x0000004;
inline constexpr DWORD VER_PLATFORMID = 0x0000008;
inline constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
inline constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
inline constexpr DWORD VER_SUITENAME = 0x0000040;
inline constexpr DWORD VER_PRODUCT_TYPE = 0x0000080;

// Conditions of VerSetConditionMask.
inline constexpr BYTE VER_EQUAL = 1;
inline constexpr BYTE VER_GREATER = 2;
inline constexpr BYTE VER_GREATER_EQUAL = 3;
inline constexpr BYTE VER_LESS = 4;
inline constexpr BYTE VER_LESS_EQUAL = 5;
inline constexpr BYTE VER_AND = 6;
inline constexpr BYTE VER_OR = 7;

inline constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
inline constexpr DWORD ERROR_OLD_WIN_VERSION = 1150;

struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);

struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276 &&
              offsetof(OSVERSIONINFOEXW, wProductType) == 282);
using LPOSVERSIONINFOW = OSVERSIONINFOW*;

struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
using LPOSVERSIONINFOA = OSVERSIONINFOA*;
using LPOSVERSIONINFOEXW = OSVERSIONINFOEXW*;

// Fills the record with the reported version. dwOSVersionInfoSize must be set by the caller to
// the size of OSVERSIONINFOW (276) or OSVERSIONINFOEXW (284, which also gets the service pack
// and product fields); any other size fails with ERROR_INSUFFICIENT_BUFFER and a null record
// with ERROR_INVALID_PARAMETER. szCSDVersion is empty.
BOOL GetVersionExW(LPOSVERSIONINFOW info);
// The same with the narrow record; its size must be that of OSVERSIONINFOA (148).
BOOL GetVersionExA(LPOSVERSIONINFOA info);

// Adds `condition` for each type bit of `typeMask` to the condition mask (three bits per type,
// at three times the type's bit index) and answers the new mask. A condition of 0 or above
// VER_OR leaves the mask unchanged.
ULONGLONG VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);

// Tests the true version against the fields of `info` named by `typeMask`, each with its
// condition from `conditionMask`. Major version, minor version, service pack major and minor
// compare as one version, most significant first, as the system does (so 10.0 is at least
// 5.1); the build, platform and product type compare on their own. TRUE when every test holds;
// FALSE with ERROR_OLD_WIN_VERSION when one does not; FALSE with ERROR_BAD_ARGUMENTS for an
// empty type mask or a named field without a condition (VER_SUITENAME is not supported and
// gives ERROR_BAD_ARGUMENTS too).
BOOL VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, DWORDLONG conditionMask);
