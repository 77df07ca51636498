#pragma once
// Formatting into a counted wide buffer, as the safe string functions of the system do it.

#include "platform/types.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Zqpf {

// The largest buffer FormatToBuffer takes, in characters.
inline constexpr size_t kMaxFormatBuffer = 2147483647u;

// Formats `format` (printf conventions; its text and the texts of its arguments are UTF-8)
// into `buffer` of `size` characters, always NUL-terminated when size is valid. S_OK when it
// fits; 0x8007007A (HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)) with the text cut to
// size - 1 characters (never half a surrogate pair) when it does not; E_INVALIDARG for a null
// buffer, a size of 0 or one above kMaxFormatBuffer (nothing written then).
HRESULT FormatToBuffer(WCHAR* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The text `format` makes of `arguments` (printf conventions), built whole whatever its length,
// into *text; false, *text empty, when the format cannot be applied.
bool FormatTextV(const char* format, va_list arguments, std::string* text) __attribute__((format(printf, 1, 0)));
// As FormatTextV; the empty text when the format cannot be applied.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace Zqpf
