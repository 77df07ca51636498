#pragma once
// The C runtime's locale and its wide time formatting, as a program of this system has them:
// _wsetlocale chooses the locale that wcsftime formats in, for the whole process. "" takes the
// user's default locale (GetUserDefaultLCID, platform/locale.h) and "C" the classic one; a
// locale name of the known locales ("de-DE") takes that one. The standard C library's own
// locale is never touched.
//
// wcsftime writes UTF-16: %a the abbreviated weekday, %x the locale's short date, %X its time,
// %Z the time zone's abbreviation (the tm's own, else the C library's for local time), %Y %y
// %m %d %H %I %M %S %p %j %w, and %% one "%". Any other conversion stands as it is written.
// The answer is the number of units written without the terminator, 0 (with an empty text when
// there is room for one) when the result does not fit in `capacity` units.

#include "platform/types.h"

#include <ctime>

inline constexpr int LC_ALL_CRT = 0;

// The locale now in force ("C" or a locale name), or null for a name it does not know (the
// locale then stays as it was). `category` is not used: every category follows.
const WCHAR* _wsetlocale(int category, const WCHAR* locale);

size_t wcsftime(WCHAR* out, size_t capacity, const WCHAR* format, const std::tm* time);
