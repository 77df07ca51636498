/*
 * Checks FormatMessageW: what inserts, escapes and conversions give, which texts must fail and
 * with which error, and how the caller's buffer and the system's own texts behave. The first two
 * tests are tables whose rows go through the local Format, which turns a failure into "<error N>"
 * so that texts and errors compare alike. That helper also checks the terminator and the null
 * pointer after a failure, and frees the block, so rows need no clean-up.
 */
#include "platform/format_message.h"

#include "platform/errors.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr DWORD kFromString = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER;

// Formats `text` over an argument array of kMessageArgumentSlots slots: the given values, then
// empty texts. Answers the text, or "<error N>".
std::u16string Format(const std::u16string& text, const std::vector<DWORD_PTR>& values,
                      DWORD flags = kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY)
{
    std::array<DWORD_PTR, kMessageArgumentSlots> slots;
    // Unused slots must hold a readable text, since an insert such as %99 reads its slot as a
    // pointer; with empty texts it adds nothing.
    slots.fill(reinterpret_cast<DWORD_PTR>(u""));
    for (size_t i = 0; i < values.size() && i < slots.size(); ++i) slots[i] = values[i];
    LPWSTR out = nullptr;
    SetLastError(ERROR_SUCCESS);
    const DWORD n = FormatMessageW(flags, text.c_str(), 0, 0, reinterpret_cast<LPWSTR>(&out), 0,
                                   reinterpret_cast<va_list*>(slots.data()));
    // A length of 0 alone is no failure, as an empty text gives it too. The last error, cleared
    // before the call, tells the two apart.
    if (n == 0 && GetLastError() != ERROR_SUCCESS) {
        EXPECT_EQ(out, nullptr);
        const std::string code = std::to_string(GetLastError());
        return u"<error " + std::u16string(code.begin(), code.end()) + u">";
    }
    std::u16string result(out, n);
    // The terminator is read through `out`, so this has to come before LocalFree; `result` already
    // owns its copy.
    EXPECT_EQ(out[n], u'\0');
    LocalFree(out);
    return result;
}

DWORD_PTR Text(const char16_t* text)
{
    return reinterpret_cast<DWORD_PTR>(text);
}

TEST(FormatMessageTest, InsertsAndEscapesOfAMessageText)
{
    struct Row
    {
        const char* name;
        std::u16string text;
        // values[0] belongs to %1. A '*' takes slots too: in "%1!*.*s! %4 %5!*s!" the 4, 2 and
        // first "Bill" serve %1, "Bob" is %4, and 6 and the second "Bill" serve %5, giving "  Bi
        // Bob   Bill".
        std::vector<DWORD_PTR> values;
        std::u16string expected;
    } rows[] = {
        {"inserts by number", u"%2 before %1", {Text(u"one"), Text(u"two")}, u"two before one"},
        {"an insert used twice", u"%1-%1", {Text(u"a")}, u"a-a"},
        {"two-digit numbers", u"%10|%1", {Text(u"a"), 0, 0, 0, 0, 0, 0, 0, 0, Text(u"j")}, u"j|a"},
        {"a third digit is text", u"%100", {Text(u"a"), 0, 0, 0, 0, 0, 0, 0, 0, Text(u"j")}, u"j0"},
        {"more inserts than given read empty slots", u"[%1][%2][%99]", {Text(u"x")}, u"[x][][]"},
        {"escapes", u"100%% %t%r%n% %.%!", {}, u"100% \t\r\r\n .!"},
        {"%0 ends the text", u"keep%0 lost %1", {}, u"keep"},
        {"a lone percent at the end", u"50%", {}, u"50%"},
        {"unknown forms stay as written", u"%s %d %q", {}, u"%s %d %q"},
        {"an explicit string conversion", u"<%1!s!>", {Text(u"v")}, u"<v>"},
        {"width and precision",
         u"<%1!5s!><%2!-4s!><%3!.2s!>",
         {Text(u"ab"), Text(u"c"), Text(u"wxyz")},
         u"<   ab><c   ><wx>"},
        {"widths from the inserts",
         u"%1!*.*s! %4 %5!*s!",
         {4, 2, Text(u"Bill"), Text(u"Bob"), 6, Text(u"Bill")},
         u"  Bi Bob   Bill"},
        {"integers",
         u"%1!d! %2!u! %3!x! %4!X! %5!04d! %6!+d! %7!#x! %8!o!",
         {static_cast<DWORD_PTR>(static_cast<UINT32>(-5)), 7, 255, 255, 42, 3, 16, 8},
         u"-5 7 ff FF 0042 +3 0x10 10"},
        {"64-bit integers",
         u"%1!I64u! %2!lld!",
         {static_cast<DWORD_PTR>(1) << 40, static_cast<DWORD_PTR>(-1)},
         u"1099511627776 -1"},
        {"a character", u"[%1!c!]", {u'Z'}, u"[Z]"},
        {"a null text", u"%1", {0}, u"(null)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Format(row.text, row.values), row.expected);
    }
}

TEST(FormatMessageTest, HostileTextsFailOrStandWithoutReadingPastTheArguments)
{
    struct Row
    {
        const char* name;
        std::u16string text;
        // Each row names its flags, as the outcome depends on them: "%1" without the array flag
        // gives 87 (ERROR_INVALID_PARAMETER). The 122 of other rows is ERROR_INSUFFICIENT_BUFFER.
        DWORD flags;
        std::u16string expected;
    } rows[] = {
        {"inserts without an array", u"%1", kFromString, u"<error 87>"},
        {"a conversion without its closing mark", u"%1!s", kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY,
         u"<error 87>"},
        {"a narrow string", u"%1!S!", kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"<error 87>"},
        {"a pointer conversion", u"%1!p!", kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"<error 87>"},
        {"a width beyond the output", u"%1!40000s!", kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY,
         u"<error 122>"},
        {"a width from an insert that is a text", u"%1!*s!", kFromString | FORMAT_MESSAGE_ARGUMENT_ARRAY,
         u"<error 122>"},
        {"inserts ignored", u"%1!*s! and %2 %%", kFromString | FORMAT_MESSAGE_IGNORE_INSERTS,
         u"%1!*s! and %2 %"},
        {"an unclosed conversion ignored", u"%1!s", kFromString | FORMAT_MESSAGE_IGNORE_INSERTS, u"%1!s"},
        {"a width mask with a text", u"x", kFromString | 0x50, u"<error 87>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // With no values every slot is an empty text. The row that takes its width from one reads
        // the low half of a pointer as a number, which it expects to lie beyond the bound.
        EXPECT_EQ(Format(row.text, {}, row.flags), row.expected);
    }
    // Inserts that repeat a long text grow the output only to its bound.
    std::u16string big(20000, u'a');
    // One copy of 20000 fits under 32767, two would need 40000, so the second append is the one
    // that fails.
    EXPECT_EQ(Format(u"%1%1", {Text(big.c_str())}), u"<error 122>");
    EXPECT_EQ(Format(u"%1", {Text(big.c_str())}).size(), big.size());
}

TEST(FormatMessageTest, ACallersBufferAndTheSystemsTextsStillWork)
{
    WCHAR buffer[8];
    // The size passed is 4, not the 8 of the array, so "abc" with its terminator just fits and
    // "abcd" fails by one.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abc", 0, 0, buffer, 4, nullptr), 3u);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"abcd", 0, 0, buffer, 4, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, nullptr, 0, 0, buffer, 8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    WCHAR system[64];
    EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_ACCESS_DENIED, 0, system, 64, nullptr),
              0u);
    EXPECT_EQ(std::u16string(system), u"Access is denied.\r\n");
}

} // namespace
