#include "host/error_text.h"

#include "platform/errors.h"
#include "platform/utf.h"

namespace plvhost {

std::string ErrorText(DWORD error)
{
    WCHAR text[512];
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                       FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                   nullptr, error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
    const std::string number = "error " + std::to_string(error);
    if (n == 0) return number;
    return PlvUtf16ToUtf8(std::u16string_view(text, n)) + " (" + number + ")";
}

} // namespace plvhost
