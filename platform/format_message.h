#pragma once
// The engine of FormatMessageW over a message text of the caller's (FORMAT_MESSAGE_FROM_STRING).
// Platform code only: callers use FormatMessageW (platform/errors.h).
//
// A message text is outside input (it comes from resource libraries and descriptions), so the
// engine reads it to its NUL and nothing more, and reads an insert's argument only from the
// caller's argument array (FORMAT_MESSAGE_ARGUMENT_ARRAY), at the index the insert names. Its
// output never exceeds kMaxFormattedMessage characters: a width or precision that asks for more
// fails before anything of that size is made.

#include "platform/types.h"

#include <cstdarg>

// The longest text that FormatMessageW makes, in UTF-16 units without the NUL (the system's
// output buffer holds at most 64 KiB).
inline constexpr DWORD kMaxFormattedMessage = 32767;

// The highest insert number a message text can name ("%1" to "%99"), and the argument slots
// that a text naming it can read: an insert "%n!*.*s!" takes its width and precision from the
// slots of inserts n and n + 1 and its value from n + 2.
inline constexpr DWORD kMaxMessageInsert = 99;
inline constexpr DWORD kMessageArgumentSlots = kMaxMessageInsert + 2;

// FormatMessageW with FORMAT_MESSAGE_FROM_STRING set in `flags`; see FormatMessageW.
DWORD PlvFormatMessageFromString(DWORD flags, LPCWSTR format, LPWSTR buffer, DWORD size, va_list* arguments);
