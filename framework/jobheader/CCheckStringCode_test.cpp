/*
 * Exercises the list parser and the checks of CCheckStringCode against a table-driven model
 * instead of a real device description. MakeModel stores the same lists for the feature and for
 * its option, so one table of rows can drive both constructors. The UTF-8 and double-byte range
 * tests build their own models, because they need other settings or call the public helpers
 * directly.
 */
#include "framework/jobheader/CCheckStringCode.h"

#include "framework/jobheader/testhelpers/table_model.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using Lists = std::map<std::string, std::list<std::string>>;

// A model whose feature "PJLInfo" option "CNAM" carries the given lists; the device code page is
// `codePage` (0: the ANSI code page) and UTF-8 PJL is on when asked.
plvtest::CTableModel MakeModel(const Lists& lists, int codePage = 0, bool utf8 = false)
{
    plvtest::CTableModel model;
    for (const auto& [attribute, values] : lists) {
        // Both levels get the same values, so the two constructors must give the same verdict.
        model.optionAttributes[{"PJLInfo", "CNAM", attribute}] = values;
        model.featureAttributes[{"PJLInfo", attribute}] = values;
    }
    // The code page takes two entries: the option chosen for "pfsst_FeatureSet" and the
    // "*CodePage:" attribute of that option. With 0 neither is written.
    if (codePage != 0) {
        model.options["pfsst_FeatureSet"] = "ZQ";
        model.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = {std::to_string(codePage)};
    }
    if (utf8) model.options["pfsst_PJLUTF8"] = "On";
    return model;
}

TEST(CCheckStringCodeTest, ParseByteList)
{
    EXPECT_EQ(ParseByteList({"20,7E"}), (std::vector<BYTE>{0x20, 0x7E}));
    // The blank before "7e" is skipped, "zz" adds nothing, and 1FF keeps only its low 8 bits, FF.
    EXPECT_EQ(ParseByteList({"0x20, 7e", "zz", "1FF"}), (std::vector<BYTE>{0x20, 0x7E, 0xFF}));
    EXPECT_EQ(ParseByteList({"20,,7E,"}), (std::vector<BYTE>{0x20, 0x7E})) << "entries without digits";
    // A zero is a real entry, unlike an entry without digits.
    EXPECT_EQ(ParseByteList({"0"}), (std::vector<BYTE>{0x00}));
    // The expected FF comes from the largest 32-bit number; simply cutting the text's own number
    // to 8 bits would give 9A.
    EXPECT_EQ(ParseByteList({"123456789A"}), (std::vector<BYTE>{0xFF})) << "beyond 32 bits";
    EXPECT_TRUE(ParseByteList({}).empty());
}

TEST(CCheckStringCodeTest, CheckByRangesAndForbiddenCharacters)
{
    // In the Shift-JIS rows U+3042 becomes the bytes 82 A0, inside 82 40 to 82 FF, while U+6F22
    // becomes 8A BF and falls outside. In the Western ANSI page e acute is the single byte E9:
    // above 7E, but within the second range A0 to FF. In "20,7E,A0" the A0 has no partner, so it
    // opens no range.
    struct Row
    {
        const char* name;
        Lists lists;
        int codePage;
        std::u16string text;
        bool singleByteOnly;
        bool expected;
    } rows[] = {
        {"no lists: anything that converts", {}, 0, u"abc", false, true},
        {"no lists: also what does not convert", {}, 0, u"\u65E5", false, true},
        {"only double-byte ranges: single byte refused",
         {{"*MinMaxDb:", {"81,40,9F,FC"}}},
         0,
         u"a",
         false,
         false},
        {"only double-byte ranges, single bytes only",
         {{"*MinMaxDb:", {"81,40,9F,FC"}}},
         0,
         u"a",
         true,
         true},
        {"single-byte range", {{"*MinMaxSb:", {"20,7E"}}}, 0, u"Host-1", false, true},
        {"tab outside the range", {{"*MinMaxSb:", {"20,7E"}}}, 0, u"a\tb", false, false},
        {"e acute outside the range", {{"*MinMaxSb:", {"20,7E"}}}, 0, u"caf\u00E9", false, false},
        {"second range", {{"*MinMaxSb:", {"20,7E", "A0,FF"}}}, 0, u"caf\u00E9", false, true},
        {"odd last byte ends the search", {{"*MinMaxSb:", {"20,7E,A0"}}}, 0, u"\u00E9", false, false},
        {"forbidden quote",
         {{"*MinMaxSb:", {"20,7E"}}, {"*InhibitCharsSb:", {"22"}}},
         0,
         u"a\"b",
         false,
         false},
        {"default character", {{"*MinMaxSb:", {"20,7E"}}}, 0, u"\u65E5", false, false},
        {"empty text", {{"*MinMaxSb:", {"41,41"}}}, 0, u"", false, true},
        {"Shift-JIS in range",
         {{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"82,40,82,FF"}}},
         932,
         u"a\u3042",
         false,
         true},
        {"Shift-JIS, single bytes only",
         {{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"82,40,82,FF"}}},
         932,
         u"a\u3042",
         true,
         false},
        {"Shift-JIS outside the double-byte range",
         {{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"82,40,82,FF"}}},
         932,
         u"\u6F22",
         false,
         false},
        {"Shift-JIS forbidden pair",
         {{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"82,40,82,FF"}}, {"*InhibitCharsDb:", {"82,A0"}}},
         932,
         u"\u3042",
         false,
         false},
        {"incomplete double-byte group",
         {{"*MinMaxSb:", {"20,7E"}}, {"*MinMaxDb:", {"82,40,82"}}},
         932,
         u"\u3042",
         false,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new model for each row keeps the lists of one row out of the next.
        plvtest::CTableModel model = MakeModel(row.lists, row.codePage);
        EXPECT_EQ(CCheckStringCode(&model, "PJLInfo", "CNAM").Check(row.text, row.singleByteOnly),
                  row.expected);
        EXPECT_EQ(CCheckStringCode(&model, "PJLInfo").Check(row.text, row.singleByteOnly), row.expected)
            << "feature-level lists";
    }
}

TEST(CCheckStringCodeTest, Utf8DevicesTestUnicodeRanges)
{
    // The one range runs from U+0020 to U+007E, so U+00E9 fails on the UTF-8 path.
    plvtest::CTableModel model = MakeModel({{"*MinMaxUnicode:", {"00,20,00,7E"}}}, 0, true);
    const CCheckStringCode check(&model, "PJLInfo", "CNAM");
    EXPECT_TRUE(check.Check(u"abc", false));
    EXPECT_FALSE(check.Check(u"caf\u00E9", false));
    // This path finds neither single-byte nor double-byte ranges and accepts the text before it
    // looks at a byte.
    EXPECT_TRUE(check.Check(u"caf\u00E9", true)) << "single bytes only: the device code page test";

    // Three bytes are no full group of 4, so any unit is refused; an empty text has no unit to
    // test and passes.
    plvtest::CTableModel odd = MakeModel({{"*MinMaxUnicode:", {"00,20,00"}}}, 0, true);
    EXPECT_FALSE(CCheckStringCode(&odd, "PJLInfo", "CNAM").Check(u"abc", false));
    EXPECT_TRUE(CCheckStringCode(&odd, "PJLInfo", "CNAM").Check(u"", false));

    // Single-byte ranges of the ANSI form; double-byte characters pass untested.
    PlvSetSetting("AnsiCodePage", "932");
    // In page 932 U+65E5 takes the two bytes 93 FA and is skipped as a pair. U+FF71 is the single
    // byte B1, above 7E, and "@" is 40, inside the range but forbidden.
    plvtest::CTableModel ansi = MakeModel({{"*MinMaxSb:", {"20,7E"}}, {"*InhibitCharsSb:", {"40"}}}, 0, true);
    const CCheckStringCode ranges(&ansi, "PJLInfo", "CNAM");
    EXPECT_TRUE(ranges.CheckWithSystemCodePage(u"a\u65E5"));
    EXPECT_FALSE(ranges.CheckWithSystemCodePage(u"a@b"));
    EXPECT_FALSE(ranges.CheckWithSystemCodePage(u"a\uFF71")) << "a single-byte katakana";
}

TEST(CCheckStringCodeTest, IsInDoubleByteRangeIncludesBothEnds)
{
    // Two groups with a gap between them: 9F FD is one past the end of the first and E0 7F one
    // past the end of the second.
    plvtest::CTableModel model = MakeModel({{"*MinMaxDb:", {"81,40,9F,FC", "E0,40,E0,7E"}}});
    const CCheckStringCode check(&model, "PJLInfo", "CNAM");
    EXPECT_TRUE(check.IsInDoubleByteRange(0x81, 0x40));
    EXPECT_TRUE(check.IsInDoubleByteRange(0x9F, 0xFC));
    EXPECT_TRUE(check.IsInDoubleByteRange(0x85, 0x10)) << "between the ends as one number";
    EXPECT_FALSE(check.IsInDoubleByteRange(0x81, 0x3F));
    EXPECT_FALSE(check.IsInDoubleByteRange(0x9F, 0xFD));
    EXPECT_TRUE(check.IsInDoubleByteRange(0xE0, 0x7E));
    EXPECT_FALSE(check.IsInDoubleByteRange(0xE0, 0x7F));
}

} // namespace
} // namespace Zqpf
