/*
 * Runs the text checks over tables of rows, each naming the ANSI code page it needs, because the
 * same bytes are cut and judged differently from page to page. Each loop sets "AnsiCodePage"
 * before its call, so no row depends on the page of the row before. The scrambler's test has no
 * table: it compares the result with EncryptString, reads it back with DecryptString and tries the
 * length limits.
 */
#include "framework/jobheader/user_texts.h"

#include "framework/foundation/scramble.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace Zqpf {
namespace {

// The Shift-JIS rows turn on one byte: a cut of 41 82 A0 82 A2 to 4 would end on the lead byte 82,
// so page 932 keeps three bytes, while page 1252 sees single characters and keeps four.
TEST(UserTextsTest, CheckFitBytesByFlag)
{
    // `ok` and `code` are separate columns because a refusal can carry kStringOk, as it does for
    // an empty text and for one cut to nothing.
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        std::string text;
        DWORD flags;
        WORD minimum, maximum;
        bool ok;
        INT code;
        std::string after;
    } rows[] = {
        {"empty text", "1252", "", 0, 0, 8, false, kStringOk, ""},
        {"empty text, empty is an error", "1252", "", kStringEmptyIsError | 0xF, 0, 8, false, kStringOk, ""},
        {"length only, fits", "1252", "0123456789", kStringLengthOnly, 0, 10, true, kStringOk, "0123456789"},
        {"length only never cuts", "1252", "0123456789", kStringLengthOnly | kStringCutToMaximum, 0, 8, false,
         kStringTooLong, "0123456789"},
        {"too long", "1252", "abcde", 0, 0, 4, false, kStringTooLong, "abcde"},
        {"no maximum", "1252", std::string(300, 'a'), 0, 0, 0, true, kStringOk, std::string(300, 'a')},
        {"cut", "1252", "abcdefghij", kStringCutToMaximum, 0, 4, true, kStringOk, "abcd"},
        {"cut keeps a Shift-JIS character whole", "932", "\x41\x82\xA0\x82\xA2",
         kStringCutToMaximum | kStringKeepDbcs, 0, 4, true, kStringOk, "\x41\x82\xA0"},
        {"the same bytes in a single-byte page", "1252", "\x41\x82\xA0\x82\xA2",
         kStringCutToMaximum | kStringKeepDbcs, 0, 4, true, kStringOk, "\x41\x82\xA0\x82"},
        {"cut keeps a GBK character whole", "936", "\xD6\xD0\xCE\xC4", kStringCutToMaximum, 0, 3, true,
         kStringOk, "\xD6\xD0"},
        {"cut to nothing", "932", "\x82\xA0", kStringCutToMaximum | kStringKeepDbcs, 0, 1, false, kStringOk,
         ""},
        {"blanks", "1252", "   ", kStringBlankIsError | 0xF, 0, 8, false, kStringBadChars, "   "},
        {"blanks without a low flag pass", "1252", "   ", kStringBlankIsError, 0, 8, true, kStringOk, "   "},
        {"blanks with a Shift-JIS space", "932", "  \x81\x40", kStringBlankIsError | 0xF, 0, 8, false,
         kStringBadChars, "  \x81\x40"},
        {"too short", "1252", "ab", 0, 3, 8, false, kStringTooShort, "ab"},
        {"long enough", "1252", "abc", 0, 3, 8, true, kStringOk, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        std::string text = row.text;
        // No result code is -1, so a row that expects kStringOk also proves that the code was
        // written.
        INT code = -1;
        EXPECT_EQ(CheckFitBytes(text, row.flags, row.minimum, row.maximum, code), row.ok);
        EXPECT_EQ(code, row.code);
        // Compared for refused rows too: a text that is too long, too short or blank comes back
        // unchanged, while one cut to nothing comes back empty.
        EXPECT_EQ(text, row.after);
    }
}

// The three Japanese characters take six bytes in page 932. A maximum of 5 therefore refuses them,
// or with the cut flag leaves two characters in four bytes, although three wide characters would
// be within 5.
TEST(UserTextsTest, FitWideStringToBytesMeasuresAnsiBytes)
{
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        std::u16string text;
        DWORD flags;
        WORD maximum;
        bool ok;
        INT code;
        std::u16string after;
    } rows[] = {
        {"fits", "1252", u"caf\u00E9", 0, 4, true, kStringOk, u"caf\u00E9"},
        {"no counterpart in the page", "1252", u"\u65E5\u672C", 0, 8, false, kStringBadChars,
         u"\u65E5\u672C"},
        {"two bytes a character", "932", u"\u65E5\u672C\u8A9E", 0, 5, false, kStringTooLong,
         u"\u65E5\u672C\u8A9E"},
        {"cut by characters", "932", u"\u65E5\u672C\u8A9E", kStringCutToMaximum | kStringKeepDbcs, 5, true,
         kStringOk, u"\u65E5\u672C"},
        {"empty", "1252", u"", kStringEmptyIsError, 5, false, kStringOk, u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        std::u16string text = row.text;
        INT code = -1;
        EXPECT_EQ(FitWideStringToBytes(text, row.flags, 0, row.maximum, code), row.ok);
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(text, row.after);
    }
}

// The bytes 81 40 are blank only as the pair of page 932. In page 936 they form another character,
// and in page 1252, or with kStringSingleBytes, the byte 81 is read alone and is no space.
TEST(UserTextsTest, IsBlankMbcsStringKnowsThePagesIdeographicSpace)
{
    struct Row
    {
        const char* name;
        const char* ansiCodePage;
        std::string text;
        DWORD flags;
        DWORD expected;
    } rows[] = {
        {"spaces and the Shift-JIS space", "932", "  \x81\x40", 0, kBlankText},
        {"a lone lead byte", "932", "\x81", 0, 0},
        {"lead byte at the end", "932", " \x81", 0, 0},
        {"empty", "932", "", 0, 0},
        {"a letter", "932", " a", 0, 0},
        {"bytes read alone", "932", "  \x81\x40", kStringSingleBytes, 0},
        {"GBK ideographic space", "936", "\xA1\xA1 ", 0, kBlankText},
        {"GBK character that is 81 40 in Shift-JIS", "936", "\x81\x40", 0, 0},
        {"Big5 ideographic space", "950", "\xA1\x40", 0, kBlankText},
        {"single-byte page", "1252", "\x81\x40", 0, 0},
        {"single-byte page spaces", "1252", "   ", 0, kBlankText},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("AnsiCodePage", row.ansiCodePage);
        EXPECT_EQ(IsBlankMbcsString(row.text, row.flags), row.expected);
    }
}

TEST(UserTextsTest, EncryptStringAIsTheNarrowFormOfEncryptString)
{
    std::string out;
    ASSERT_TRUE(EncryptStringA("s3cret", out));
    EXPECT_EQ(out, EncryptString("s3cret"));
    EXPECT_EQ(DecryptString(out), "s3cret");
    // Only characters of the Base64 alphabet may appear, so the result holds no double quote or
    // line end that could break the PJL line around it.
    EXPECT_EQ(out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    // The longest text allowed: 128 bytes make 42 full groups of 3 and one of 2, so 43 times 4
    // characters.
    ASSERT_TRUE(EncryptStringA(std::string(128, 'p'), out));
    EXPECT_EQ(out.size(), 172u);
    EXPECT_FALSE(EncryptStringA(std::string(129, 'p'), out)) << "longer than the scrambler's room";
    // The call before left 172 characters here, so an empty string shows that the refusal cleared
    // them.
    EXPECT_EQ(out, "");
    EXPECT_FALSE(EncryptStringA("", out));
}

} // namespace
} // namespace Zqpf
