/*
 * Checks the code-page conversions in both directions, and the queries about the system page and
 * lead bytes. Decode and Encode size a result with one call and fill it with a second, so a
 * refused conversion comes back as an empty string. Tests of errors and of terminated sources call
 * the API directly, because they need its return value and GetLastError. The last test changes the
 * AnsiCodePage setting, and its first two checks depend on the default of 1252 still being in
 * force.
 */
#include "platform/codepage.h"

#include "platform/errors.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the length explicitly, so a NUL among the bytes is converted as data and none is added at
// the end.
std::u16string Decode(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
    return out;
}

// Both calls get `usedDefault`, so the flag is reported even if the caller looks only at the text.
// The default character stays null because page 65001 refuses one.
std::string Encode(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, DWORD flags = 0)
{
    const int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                      usedDefault);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                            usedDefault);
    return out;
}

TEST(CodePageTest, RoundTripsInEveryCodePage)
{
    struct Row
    {
        const char* name;
        UINT cp;
        std::u16string text;
        // A literal is split where a hexadecimal digit follows an escape: in "\xF3" "d" the d
        // would otherwise be read as part of the escape.
        std::string bytes;
    } rows[] = {
        {"utf-8 with a surrogate pair", 65001, u"a\u00E9\u20AC\U0001F600", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"932 kanji and half-width kana", 932, u"\u65E5\u672C\uFF71", "\x93\xFA\x96\x7B\xB1"},
        {"932 trail byte that is a backslash", 932, u"\u8868\\", "\x95\x5C\x5C"},
        {"936", 936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
        {"949", 949, u"\uD55C\uAD6D", "\xC7\xD1\xB1\xB9"},
        {"950", 950, u"\u4E2D\u6587", "\xA4\xA4\xA4\xE5"},
        {"1250", 1250, u"\u0141\u00F3d\u017A", "\xA3\xF3" "d\x9F"},
        {"1251", 1251, u"\u041F\u0440\u0438", "\xCF\xF0\xE8"},
        {"1252", 1252, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        {"1252 undefined positions map to C1", 1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"1253", 1253, u"\u0395\u03BB", "\xC5\xEB"},
        {"1254", 1254, u"\u011F\u015F", "\xF0\xFE"},
        {"1255", 1255, u"\u05E9\u05DC", "\xF9\xEC"},
        {"1256", 1256, u"\u0633\u0644", "\xD3\xE1"},
        {"1257", 1257, u"\u0105\u010D", "\xE0\xE8"},
        {"1258", 1258, u"\u01A1\u01B0", "\xF5\xFD"},
        {"nul in the middle is converted", 1252, std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    // Each row is checked both ways, so its bytes must be the exact form Encode produces. In the
    // backslash row, 95 5C is one character and the second 5C is a real backslash; a byte-wise
    // search would find two.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decode(row.cp, row.bytes), row.text);
        EXPECT_EQ(Encode(row.cp, row.text), row.bytes);
    }
}

TEST(CodePageTest, BadInputBecomesReplacementOrDefaultCharacter)
{
    EXPECT_EQ(Decode(65001, "a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Decode(932, "\x93"), u"\uFFFD");        // a lead byte at the end
    // Only the lead byte is replaced; the 0x20 is decoded again as a space of its own.
    EXPECT_EQ(Decode(932, "\x81\x20"), u"\uFFFD ");   // a lead byte before a byte that cannot trail

    BOOL usedDefault = FALSE;
    EXPECT_EQ(Encode(1252, u"a\u4E2Db", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    EXPECT_EQ(Encode(932, u"\U0001F600"), "?");      // a pair the page cannot hold is one character
    // A lone low surrogate becomes U+FFFD, whose UTF-8 form is EF BF BD, and not '?', since UTF-8
    // can hold the replacement character.
    EXPECT_EQ(Encode(65001, std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
    char buf[8];
    const char16_t han[] = u"\u4E2D";
    EXPECT_EQ(WideCharToMultiByte(1252, 0, han, 1, buf, sizeof buf, "#", nullptr), 1);
    EXPECT_EQ(buf[0], '#');
}

TEST(CodePageTest, StrictFlagsAndArgumentErrors)
{
    // The count of 2 passed below leaves out the literal's NUL, so FF is the last byte seen.
    const char bad[] = "a\xFF";
    WCHAR wbuf[8];
    EXPECT_EQ(MultiByteToWideChar(65001, MB_ERR_INVALID_CHARS, bad, 2, wbuf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    const char16_t lone[] = {0xD800, 0};
    char buf[8];
    EXPECT_EQ(WideCharToMultiByte(65001, WC_ERR_INVALID_CHARS, lone, 1, buf, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    struct Row
    {
        const char* name;
        UINT cp;
        const char* src;
        int srcCount;
        int dstCount;
        DWORD error;
    } rows[] = {
        {"unknown code page", 12345, "a", 1, 8, ERROR_INVALID_PARAMETER},
        {"zero length", 1252, "a", 0, 8, ERROR_INVALID_PARAMETER},
        {"null source", 1252, nullptr, 1, 8, ERROR_INVALID_PARAMETER},
        {"buffer too small", 1252, "abc", 3, 2, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the code left by the previous row, which could otherwise satisfy the check below.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(row.cp, 0, row.src, row.srcCount, wbuf, row.dstCount), 0);
        EXPECT_EQ(GetLastError(), row.error);
    }
    // UTF-8 can represent every character, so giving a default character is an argument error
    // there.
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"a", 1, buf, 8, "?", nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePageTest, TerminatedSourcesCountTheirNul)
{
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
    WCHAR w[4];
    ASSERT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, w, 4), 4);
    EXPECT_EQ(w[3], 0);
    // U+00E9 takes two bytes in UTF-8, C3 A9, and the NUL makes three.
    EXPECT_EQ(WideCharToMultiByte(65001, 0, u"\u00E9", -1, nullptr, 0, nullptr, nullptr), 3);
}

TEST(CodePageTest, AnsiCodePageIsASetting)
{
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(Decode(CP_ACP, "\xE9"), u"\u00E9");
    PlvSetSetting("AnsiCodePage", "932");
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(Decode(CP_ACP, "\x93\xFA"), u"\u65E5");
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0x93));
    // B1 is half-width kana in page 932, a complete character in one byte, so it leads nothing.
    EXPECT_FALSE(IsDBCSLeadByteEx(CP_ACP, 0xB1));
    EXPECT_TRUE(IsValidCodePage(950));
    EXPECT_FALSE(IsValidCodePage(12345));
}

} // namespace
