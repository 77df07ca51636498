#pragma once
// Locales: the user's locale and its information, and the user's UI languages.
//
// Settings (platform/settings.h):
//   "UserLocale"    the user's locale by name ("ja-JP") or LCID ("0x0411"); default "en-US".
//                   The known locales are en-US, en-GB, de-DE, fr-FR, es-MX, pt-BR, ru-RU,
//                   el-GR, bg-BG, ja-JP and zh-CN; any other value means en-US.
//   "SystemLocale"  the same for LOCALE_SYSTEM_DEFAULT; default: the user's locale.
//   "UILanguages"   the user's preferred UI languages, names separated by ';' (first =
//                   GetUserDefaultUILanguage); default: the user locale's name.
//   "Locale_" + a type name ("Locale_ICOUNTRY", "Locale_IMEASURE", "Locale_SDECIMAL",
//                   "Locale_STHOUSAND", "Locale_IDATE", "Locale_IPAPERSIZE"): the user's own
//                   value of that item, as the regional settings let a user change it; it
//                   applies to the user's locale unless LOCALE_NOUSEROVERRIDE is given.

#include "platform/types.h"

using LCTYPE = DWORD;
using PZZWSTR = WCHAR*;

inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Items of GetLocaleInfoW.
inline constexpr LCTYPE LOCALE_ILANGUAGE = 0x00000001;
inline constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D; // "0" metric, "1" U.S.
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0000000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0000000F;
inline constexpr LCTYPE LOCALE_IDATE = 0x00000021; // "0" M-D-Y, "1" D-M-Y, "2" Y-M-D
inline constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x00000059;
inline constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x0000005A;
inline constexpr LCTYPE LOCALE_SNAME = 0x0000005C;
inline constexpr LCTYPE LOCALE_IPAPERSIZE = 0x0000100A; // "1" Letter, "5" Legal, "8" A3, "9" A4
// Flags of GetLocaleInfoW.
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

// Flags of GetUserPreferredUILanguages.
inline constexpr DWORD MUI_LANGUAGE_ID = 0x4;
inline constexpr DWORD MUI_LANGUAGE_NAME = 0x8;
inline constexpr DWORD MUI_MERGE_SYSTEM_FALLBACK = 0x10;
inline constexpr DWORD MUI_MERGE_USER_FALLBACK = 0x20;

// The user's locale and its language; the first UI language.
LCID GetUserDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetUserDefaultUILanguage();

// One item of a locale's information. `locale` is LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT or
// the LCID of a known locale (others: ERROR_INVALID_PARAMETER); an unknown item or
// LOCALE_RETURN_NUMBER with a text item gives ERROR_INVALID_FLAGS.
// - Text: with `cchData` 0 answers the characters needed including the NUL (nothing written);
//   otherwise writes the text and its NUL and answers that count, or fails with
//   ERROR_INSUFFICIENT_BUFFER when it does not fit.
// - With LOCALE_RETURN_NUMBER a numeric item ("I...") is written as a DWORD into the buffer
//   (cchData counts WCHARs and must be at least 2) and the answer is 2.
// 0 on failure.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cchData);

// The user's preferred UI languages as a list of texts, each with its NUL and the list with a
// second NUL: names ("ja-JP") with MUI_LANGUAGE_NAME (or no language flag), four hexadecimal
// digits of the LANGID ("0411") with MUI_LANGUAGE_ID (names of unknown locales are then left
// out). The fallback flags are accepted and change nothing. *numLanguages and *bufferSize are
// required. With a null buffer, *bufferSize receives the characters needed and the answer is
// TRUE; a buffer smaller than *bufferSize says fails with ERROR_INSUFFICIENT_BUFFER and
// *bufferSize set to what is needed. Both language flags together: ERROR_INVALID_PARAMETER.
// Also reachable by name as "GetUserPreferredUILanguages" of "kernel32.dll".
BOOL GetUserPreferredUILanguages(DWORD flags, PULONG numLanguages, PZZWSTR buffer, PULONG bufferSize);
