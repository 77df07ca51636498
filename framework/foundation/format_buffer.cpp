#include "framework/foundation/format_buffer.h"

#include "framework/foundation/strings.h"

#include "platform/errors.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Zqpf {

HRESULT FormatToBuffer(WCHAR* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0 || size > kMaxFormatBuffer || !format) return E_INVALIDARG;
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length) + 1);
        (void)std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    va_end(again);
    if (length < 0) {
        buffer[0] = 0;
        return E_INVALIDARG;
    }
    const std::u16string wide = Utf8ToWString(text);
    size_t n = wide.size();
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
