/*
 * Checks the text helpers with tables of named rows, where SCOPED_TRACE puts the row's name into a
 * failure message. Functions that edit in place get a fresh copy of the row's text, and both the
 * answer and the remaining text are compared. The ANSI tests first choose the code page through
 * the "AnsiCodePage" setting, because the function under test takes no code page argument. Each of
 * them sets its own, so neither depends on the order in which they run.
 */
#include "framework/foundation/text_helpers.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zqpf;

TEST(SelectStringVariantTest, PicksTheVariantOfTheKey)
{
    // The rows cover the order of preference (match, default, base) and the ways the walk can end
    // early. In "an empty default gives the base" the empty key field has an empty variant, so the
    // walk goes on to "K", finds no match for "Z" and falls back to "Base".
    struct Row
    {
        const char* name;
        const char* key;
        std::u16string text;
        std::u16string expected;
    } rows[] = {
        {"no carriage return: the whole text", "K", u"Plain", u"Plain"},
        {"matching key", "K", u"Base\rK\rHello", u"Hello"},
        {"other key: base", "L", u"Base\rK\rHello", u"Base"},
        {"second pair", "L", u"Base\rK\rHello\rL\rWorld", u"World"},
        {"variant ends at its carriage return", "K", u"Base\rK\rHello\rL\rWorld", u"Hello"},
        {"default variant kept whole", "L", u"Base\r\rOther\rX", u"Other"},
        {"default at the end of the text", "L", u"Base\rK\rA\r\rDefault", u"Default"},
        {"a later default replaces an earlier", "Z", u"Base\r\rFirst\r\rSecond\rX", u"Second"},
        {"an empty default gives the base", "Z", u"Base\r\r\rK\rA", u"Base"},
        {"a match wins over a default", "K", u"Base\r\rDefault\rK\rMine", u"Mine"},
        {"text ending with a carriage return", "L", u"Base\rK\rHello\r", u"Base"},
        {"key field without a closing carriage return", "K", u"Base\rK", u"Base"},
        {"key field closed by the last character", "K", u"Base\rK\r", u"Base"},
        {"only a carriage return", "K", u"\r", u""},
        {"keys compare as UTF-8", "Größe", u"Base\rGröße\rSize", u"Size"},
        {"keys compare with case", "k", u"Base\rK\rHello", u"Base"},
        {"empty key finds the empty key field", "", u"Base\r\rDefault", u"Default"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts with old content, so that a result which should be empty, as for a lone carriage
        // return, shows that the output was replaced.
        std::u16string out = u"stale";
        SelectStringVariant(out, row.key, row.text);
        EXPECT_EQ(out, row.expected);
    }
}

TEST(TruncateStringTest, CutsByUtf16UnitsWithoutLeavingHalfPairs)
{
    const std::u16string grin = u"\U0001F600";     // D83D DE00
    const std::u16string selector = u"\U000E0100"; // DB40 DD00
    // Lone halves are built from numbers because a universal character name in a literal may not
    // name a surrogate.
    const std::u16string loneHigh(1, char16_t(0xD83D));
    const std::u16string loneLow(1, char16_t(0xDE00));
    // A false strict flag still gives the strict check once the length reaches max: "AB" plus a
    // pair has 4 units against a max of 3, so the high half left at index 2 is removed. The rows
    // for the loose check therefore use a max of 5 with shorter texts. selector.substr(0, 1) is
    // U+DB40 alone, which takes "B" with it in "AB" but has nothing before it to take at the start
    // of the text.
    struct Row
    {
        const char* name;
        std::u16string text;
        int max;
        bool strict;
        std::u16string expected;
        bool changed;
    } rows[] = {
        {"short text unchanged", u"abc", 5, false, u"abc", false},
        {"exact length unchanged", u"abc", 3, false, u"abc", false},
        {"plain cut", u"abcdef", 3, false, u"abc", true},
        {"max 0 leaves the text", u"abc", 0, true, u"abc", false},
        {"negative max leaves the text", u"abc", -1, true, u"abc", false},
        {"empty text", u"", 3, true, u"", false},
        {"pair split by the cut loses its high half", u"AB" + grin, 3, false, u"AB", true},
        {"pair kept whole", u"AB" + grin + u"C", 4, false, u"AB" + grin, true},
        {"lone low surrogate removed when not strict", u"A" + loneLow + u"B", 5, false, u"AB", true},
        {"lone low surrogate at the start", loneLow + u"AB", 5, false, u"AB", true},
        {"lone high surrogate stays when not strict", u"A" + loneHigh + u"B", 5, false,
         u"A" + loneHigh + u"B", false},
        {"lone high surrogate removed when strict", u"A" + loneHigh + u"B", 5, true, u"AB", true},
        {"trailing high surrogate, strict", u"AB" + loneHigh, 5, true, u"AB", true},
        {"variation selector takes its base character", u"AB" + selector.substr(0, 1), 5, true, u"A", true},
        {"variation selector takes a base pair", u"A" + grin + selector.substr(0, 1), 5, true, u"A", true},
        {"variation selector at the start", selector.substr(0, 1) + u"AB", 5, true, u"AB", true},
        {"whole selector pair stays", u"A" + selector, 5, true, u"A" + selector, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text = row.text;
        EXPECT_EQ(TruncateString(text, row.max, row.strict), row.changed);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(TruncateToByteLengthTest, CutsByBytesOfTheCodePage)
{
    // The widths decide the results: "aあb" needs 1 + 2 + 1 bytes in 932, so dropping "b" reaches
    // the limit of 3. In UTF-8 "aé日" needs 1 + 2 + 3 bytes, and losing the last character leaves
    // 3, below the limit of 4. The row with code page 12345 expects every conversion to fail,
    // which removes the text character by character although 10 bytes would be enough.
    struct Row
    {
        const char* name;
        std::u16string text;
        int codePage;
        unsigned max;
        std::u16string expected;
        bool changed;
    } rows[] = {
        {"three ideographs in 932, four bytes", u"日本語", 932, 4, u"日本", true},
        {"mixed widths in 932", u"aあb", 932, 3, u"aあ", true},
        {"fits already", u"日本", 932, 4, u"日本", false},
        {"ASCII in 1252", u"abcdef", 1252, 2, u"ab", true},
        {"UTF-8 widths", u"aé日", 65001, 4, u"aé", true},
        {"a surrogate pair goes whole", u"a\U0001F600", 65001, 4, u"a", true},
        {"max 0 empties", u"abc", 1252, 0, u"", true},
        {"failing code page empties the text", u"abc", 12345, 10, u"", true},
        {"empty text", u"", 932, 0, u"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::u16string text = row.text;
        EXPECT_EQ(TruncateToByteLength(text, row.codePage, row.max), row.changed);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(TruncateDbcsStringTest, NeverSplitsADoubleByteCharacter)
{
    PlvSetSetting("AnsiCodePage", "932");
    // In the row "mixed" the literal is split before "b", since a hex escape would otherwise take
    // the "b" as a further digit. Its lead byte raises the count from 1 to 3, beyond 2, so only
    // "a" stays. A lead byte at the end of "ab" brings the count to 4, which fits a max of 10 but
    // not one of 3.
    struct Row
    {
        const char* name;
        std::string text;
        WORD max;
        std::string expected;
    } rows[] = {
        {"two double-byte characters, max 3", "\x93\xfa\x96\x7b", 3, "\x93\xfa"},
        {"two double-byte characters, max 4", "\x93\xfa\x96\x7b", 4, "\x93\xfa\x96\x7b"},
        {"single bytes", "abcdef", 4, "abcd"},
        {"single-byte katakana count 1", "\xb1\xb2\xb3", 2, "\xb1\xb2"},
        {"mixed",
         "a\x93\xfa"
         "b",
         2, "a"},
        {"max 0", "abc", 0, ""},
        {"lead byte at the end", "ab\x93", 10, "ab\x93"},
        {"lead byte at the end beyond the limit", "ab\x93", 3, "ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string buffer = row.text;
        EXPECT_EQ(TruncateDbcsString(row.max, buffer.data()), 1);
        // Read back through c_str(), because the cut only writes a terminator into the buffer and
        // the string's own size stays the same.
        EXPECT_EQ(std::string(buffer.c_str()), row.expected);
    }
    EXPECT_EQ(TruncateDbcsString(3, nullptr), 0);
}

TEST(TruncateDbcsStringTest, ALeadByteOfAnotherCodePageIsASingleByteInWesternAnsi)
{
    PlvSetSetting("AnsiCodePage", "1252");
    // The same bytes as in the 932 rows: there a max of 3 keeps one character of two bytes, here
    // each byte counts 1 and three stay.
    std::string buffer = "\x93\xfa\x96\x7b";
    EXPECT_EQ(TruncateDbcsString(3, buffer.data()), 1);
    EXPECT_EQ(std::string(buffer.c_str()), "\x93\xfa\x96");
}

TEST(IsBlankStringTest, OnlySpacesAndIdeographicSpaces)
{
    EXPECT_TRUE(IsBlankString(u""));
    EXPECT_TRUE(IsBlankString(u"   "));
    EXPECT_TRUE(IsBlankString(u" \u3000 "));
    EXPECT_FALSE(IsBlankString(u" a "));
    // Tab and no-break space are white space elsewhere but do not count as blank here.
    EXPECT_FALSE(IsBlankString(u"\t"));
    EXPECT_FALSE(IsBlankString(u"\u00a0"));
}

} // namespace
