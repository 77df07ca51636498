#pragma once
// Code-page conversions with the system's semantics.
//
// Supported code pages: 0 (CP_ACP, the system ANSI code page: the setting "AnsiCodePage",
// default 1252), 1 (CP_OEMCP: the setting "OemCodePage", default 437), 65001 (UTF-8), the
// double-byte pages 932, 936, 949 and 950, the single-byte pages 437 and 1250 to 1258, and
// 1200 (UTF-16LE) for IsValidCodePage only. Anything else fails with ERROR_INVALID_PARAMETER.
//
// Length arguments: -1 means a NUL-terminated source whose NUL is converted too (the result
// then counts it); 0 is invalid. A destination size of 0 asks for the size needed. A
// destination that is too small fails with ERROR_INSUFFICIENT_BUFFER and returns 0.
//
// Bad input, without the strict flags: an ill-formed UTF-8 sequence becomes U+FFFD (one per
// maximal subpart); in a double-byte page an invalid byte or pair becomes U+FFFD; in a
// single-byte page an undefined byte becomes U+FFFD, except the five undefined positions of
// 1252, which map to the C1 controls as the system's table does. Characters that the target
// page cannot represent become the default character ('?' unless one is given) and set
// *usedDefaultChar; best-fit approximations are not made. An unpaired surrogate becomes U+FFFD
// in UTF-8 and the default character elsewhere. With MB_ERR_INVALID_CHARS or
// WC_ERR_INVALID_CHARS such input fails with ERROR_NO_UNICODE_TRANSLATION instead.

#include "platform/types.h"

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
inline constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wideChar,
                        int wideCharCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int wideCharCount, LPSTR multiByte,
                        int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);
// True when the byte starts a two-byte character in the given double-byte code page.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);
