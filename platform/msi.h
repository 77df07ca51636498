#pragma once
// The installer service's product query. The products of the machine root are the subkeys of
// HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion\Uninstall" named by their product
// codes ("{F0C3E5D1-1ADE-321E-8167-68EF0DE699A5}"): a product with such a key is installed.

#include "platform/types.h"

using INSTALLSTATE = int;
inline constexpr INSTALLSTATE INSTALLSTATE_INVALIDARG = -2;
inline constexpr INSTALLSTATE INSTALLSTATE_UNKNOWN = -1;
inline constexpr INSTALLSTATE INSTALLSTATE_ABSENT = 2;
inline constexpr INSTALLSTATE INSTALLSTATE_DEFAULT = 5;

// INSTALLSTATE_DEFAULT for an installed product, INSTALLSTATE_UNKNOWN for one that is not;
// INSTALLSTATE_INVALIDARG for a text that is not a product code in braces (38 characters of
// hexadecimal digits in the groups 8-4-4-4-12).
INSTALLSTATE MsiQueryProductStateA(LPCSTR product);
INSTALLSTATE MsiQueryProductStateW(LPCWSTR product);
