/*
 * Turns error codes into readable text. Both ErrorText forms go through Text, which asks the
 * system for the message and, when given an insert, formats that message a second time to fill it
 * in.
 */
#include "host/error_text.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <cstdio>
#include <vector>

namespace plvhost {

namespace {

std::string Text(DWORD error, const std::string* insert)
{
    WCHAR text[512];
    // Inserts are left as they stand, since no arguments are passed here; a "%1" survives for the
    // second pass.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, error, 0, text, static_cast<DWORD>(std::size(text)), nullptr);
    const std::string number = "error " + std::to_string(error);
    if (n == 0) return number;
    std::u16string shown(text, n);
    // Without a percent sign there is nothing to fill. If the second pass fails, the unfilled
    // message is kept.
    if (insert && shown.find(u'%') != std::u16string::npos) {
        const std::u16string wide = PlvUtf8ToUtf16(*insert);
        // The array holds only a pointer into `wide`, which must therefore outlive the call.
        DWORD_PTR arguments[] = {reinterpret_cast<DWORD_PTR>(wide.c_str())};
        std::vector<WCHAR> filled(shown.size() + wide.size() + 64);
        n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, shown.c_str(), 0, 0, filled.data(), static_cast<DWORD>(filled.size()),
                           reinterpret_cast<va_list*>(arguments));
        if (n != 0) shown.assign(filled.data(), n);
    }
    return PlvUtf16ToUtf8(shown) + " (" + number + ")";
}

} // namespace

std::string ErrorText(DWORD error)
{
    return Text(error, nullptr);
}

std::string ErrorText(DWORD error, const std::string& insert)
{
    return Text(error, &insert);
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
