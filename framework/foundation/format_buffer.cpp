/*
 * Expands printf formats into UTF-8 strings by measuring first and writing second; FormatTextV
 * does that work, and FormatToBuffer converts its result to UTF-16 and cuts it to the caller's
 * buffer.
 */
#include "framework/foundation/format_buffer.h"

#include "framework/foundation/strings.h"

#include "platform/errors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Zqpf {

bool FormatTextV(const char* format, va_list arguments, std::string* text)
{
    text->clear();
    // vsnprintf uses up its argument list, so the second pass needs a copy taken before the first.
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    if (length > 0) {
        // One byte more for the NUL that vsnprintf writes; the later resize drops it, so "abc"
        // takes 4, then 3.
        text->resize(static_cast<size_t>(length) + 1);
        (void)std::vsnprintf(text->data(), text->size(), format, again);
        text->resize(static_cast<size_t>(length));
    }
    va_end(again);
    return length >= 0;
}

std::string FormatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    (void)FormatTextV(format, arguments, &text);
    va_end(arguments);
    return text;
}

HRESULT FormatToBuffer(WCHAR* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0 || size > kMaxFormatBuffer || !format) return E_INVALIDARG;
    va_list arguments;
    va_start(arguments, format);
    std::string text;
    const bool formatted = FormatTextV(format, arguments, &text);
    va_end(arguments);
    if (!formatted) {
        buffer[0] = 0;
        return E_INVALIDARG;
    }
    const std::u16string wide = Utf8ToWString(text);
    size_t n = wide.size();
    // The NUL needs a place too: 5 characters in a buffer of 5 are cut to 4.
    const bool cut = n >= size;
    if (cut) {
        n = size - 1;
        // A high surrogate whose low half falls away goes too.
        if (n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
    }
    wide.copy(buffer, n);
    buffer[n] = 0;
    return cut ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : S_OK;
}

} // namespace Zqpf
