#pragma once
// A small PJL grammar check of the tests' own, which every header or trailer a test writes must
// pass: the text is lines each ending in the job's line end; the universal exit language may
// stand before a line (and nowhere else); every line starts with "@PJL", holds no control
// character and balances its double quotes.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace plvtest {

inline ::testing::AssertionResult IsPjlText(std::string_view text, std::string_view lineEnd)
{
    constexpr std::string_view kExit = "\x1B%-12345X";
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
        size_t quotes = 0;
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return ::testing::AssertionFailure()
                       << "line " << number << " holds a control character: " << line;
            quotes += c == '"';
        }
        if (quotes % 2 != 0)
            return ::testing::AssertionFailure() << "line " << number << " leaves a quote open: " << line;
    }
    return ::testing::AssertionSuccess();
}

} // namespace plvtest
