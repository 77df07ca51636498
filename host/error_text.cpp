#include "host/error_text.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <cstdio>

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

std::string HexText(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

void ReportFailure(const std::string& message)
{
    std::fprintf(stderr, "plvhost: %s\n", message.c_str());
}

} // namespace plvhost
