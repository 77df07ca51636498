#pragma once
// A small PJL grammar check of the tests' own, which every header or trailer a test writes must
// pass: the text is lines each ending in the job's line end; the universal exit language may
// stand before a line (and nowhere else); every line starts with "@PJL" and balances its double
// quotes, and no character of it is a control character (U+0000 to U+001F, U+007F to U+009F).
// The characters are those the device reads: the line decoded as UTF-8 in a UTF-8 job (a text
// that says "@PJL SET STRINGCODESET=UTF8" is one whatever the caller says), where a sequence that
// is no UTF-8 fails too, and in the system's ANSI code page otherwise.

#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plvtest {

inline ::testing::AssertionResult IsPjlText(std::string_view text, std::string_view lineEnd,
                                            bool utf8 = false)
{
    constexpr std::string_view kExit = "\x1B%-12345X";
    if (text.find("@PJL SET STRINGCODESET=UTF8") != std::string_view::npos) utf8 = true;
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    const DWORD strict = utf8 ? MB_ERR_INVALID_CHARS : 0;
    size_t number = 0;
    while (!text.empty()) {
        ++number;
        if (text.starts_with(kExit)) text.remove_prefix(kExit.size());
        const size_t end = text.find(lineEnd);
        if (end == std::string_view::npos)
            return ::testing::AssertionFailure() << "line " << number << " has no line end: " << text;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + lineEnd.size());
        if (!line.starts_with("@PJL"))
            return ::testing::AssertionFailure() << "line " << number << " is no PJL line: " << line;
        const int count =
            MultiByteToWideChar(codePage, strict, line.data(), static_cast<int>(line.size()), nullptr, 0);
        std::u16string characters(count > 0 ? static_cast<size_t>(count) : 0, u'\0');
        if (count <= 0 || MultiByteToWideChar(codePage, strict, line.data(), static_cast<int>(line.size()),
                                              characters.data(), count) != count)
            return ::testing::AssertionFailure() << "line " << number << " does not read in "
                                                 << (utf8 ? "UTF-8" : "the ANSI code page") << ": " << line;
        size_t quotes = 0;
        for (const char16_t c : characters) {
            if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                return ::testing::AssertionFailure() << "line " << number << " holds the control character U+"
                                                     << std::hex << static_cast<unsigned>(c) << ": " << line;
            quotes += c == u'"';
        }
        if (quotes % 2 != 0)
            return ::testing::AssertionFailure() << "line " << number << " leaves a quote open: " << line;
    }
    return ::testing::AssertionSuccess();
}

} // namespace plvtest
