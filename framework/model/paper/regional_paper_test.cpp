/*
 * Checks the default paper, the row lookup and the whole regional table. The first two tests set
 * the "Locale_ICOUNTRY" setting to play a user's country and then call the function, which reads
 * the locale anew. The last test needs no locale: it walks the table and compares each row with
 * groups of country codes written out here a second time.
 */
#include "framework/model/paper/regional_paper.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class RegionalPaperTest : public ::testing::Test
{
protected:
    // Runs after each test, even one that an ASSERT ended early, so a country set here does not
    // reach the next test.
    void TearDown() override { PlvClearSetting("Locale_ICOUNTRY"); }
};

// The rows take both ends of each Letter range and codes just outside them, such as 49 and 50, 54
// to 56, or 592 to 594, where a wrong comparison would show first.
TEST_F(RegionalPaperTest, DefaultPaperByCountry)
{
    struct Row
    {
        const char* country;
        const char* paper;
    } rows[] = {
        {"1", "Letter"},   {"2", "Letter"},   {"3", "A4"},       {"49", "A4"},     {"50", "Letter"},
        {"54", "Letter"},  {"55", "A4"},      {"56", "Letter"},  {"59", "Letter"}, {"60", "A4"},
        {"499", "A4"},     {"500", "Letter"}, {"592", "Letter"}, {"593", "A4"},    {"594", "Letter"},
        {"599", "Letter"}, {"600", "A4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.country);
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        EXPECT_STREQ(Zqpf::GetRegionalDefaultPaperName(), row.paper);
    }
}

TEST_F(RegionalPaperTest, TableRowsByCountry)
{
    // The last two rows expect no entry: 999 lies past the end of the table, and 53 falls between
    // the existing rows 52 and 54.
    struct Row
    {
        const char* country;
        const char* regional; // null: no row
        const char* switchPaper;
    } rows[] = {
        {"86", "Kai", "GCO"},    {"852", "Kai", "GCO"},       {"886", "Kai", "Taiwan"},
        {"1", "Inch", "Taiwan"}, {"44", "Legal13", "Taiwan"}, {"593", "Legal", "Taiwan"},
        {"81", "Mm", "Taiwan"},  {"999", nullptr, nullptr},   {"53", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.country);
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        const Zqpf::CRegionalPaperEntry* entry = Zqpf::FindRegionalPaperEntry();
        if (!row.regional) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        // Stops the test on null, because the next lines read through the pointer.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->regionalSetting, row.regional);
        EXPECT_STREQ(entry->switchPaper, row.switchPaper);
    }
}

TEST_F(RegionalPaperTest, TheTableHoldsEachGroupInAscendingOrder)
{
    // The groups hold 47, 8 and 8 codes; with 1, 2, 81, 86 and 852 that makes 68. As the table has
    // 68 strictly ascending rows that must each fall in a group, no code can be missing or
    // doubled.
    const std::set<INT32> legal13 = {7,   20,  27,  30,  31,  32,  33,  34,  36,  39,  40,  41,
                                     43,  44,  45,  46,  47,  48,  49,  61,  64,  90,  91,  92,
                                     212, 213, 216, 254, 263, 351, 353, 358, 359, 420, 421, 961,
                                     962, 963, 965, 966, 967, 968, 971, 972, 973, 974, 981};
    const std::set<INT32> legal = {51, 52, 54, 55, 56, 57, 58, 593};
    const std::set<INT32> kaiTaiwan = {60, 62, 63, 65, 66, 82, 84, 886};
    size_t count = 0;
    const Zqpf::CRegionalPaperEntry* table = Zqpf::GetRegionalPaperTable(count);
    ASSERT_EQ(count, 68u);
    for (size_t i = 0; i < count; ++i) {
        const Zqpf::CRegionalPaperEntry& row = table[i];
        SCOPED_TRACE(row.country);
        if (i > 0) {
            EXPECT_LT(table[i - 1].country, row.country);
        }
        // Stays empty for a country in no group, which fails the comparison below because the
        // actual text holds at least the slash.
        std::string expected;
        if (row.country == 1 || row.country == 2)
            expected = "Inch/Taiwan";
        else if (legal13.count(row.country))
            expected = "Legal13/Taiwan";
        else if (legal.count(row.country))
            expected = "Legal/Taiwan";
        else if (kaiTaiwan.count(row.country))
            expected = "Kai/Taiwan";
        else if (row.country == 86 || row.country == 852)
            expected = "Kai/GCO";
        else if (row.country == 81)
            expected = "Mm/Taiwan";
        EXPECT_EQ(std::string(row.regionalSetting) + "/" + row.switchPaper, expected);
    }
}

} // namespace
