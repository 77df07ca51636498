/*
 * Checks the pair parser and the length conversions against fixed results. The parser and
 * master-unit cases are tables whose row name is traced, so a failure tells which row broke; the
 * point conversions are checked one by one.
 */
#include "framework/model/paper/paper_units.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(PaperUnitsTest, UnitPairs)
{
    struct Row
    {
        const char* name;
        std::string_view text;
        bool answer;
        INT32 x;
        INT32 y;
    } rows[] = {
        {"a GPD pair", "PAIR(9921, 14031)", true, 9921, 14031},
        {"a bare pair", "(210,297)", true, 210, 297},
        {"blanks and trailing text", "( 12 mm , 34 mm )", true, 12, 34},
        {"no digits", "(a,b)", true, 0, 0},
        {"no comma", "(12 34)", false, -1, -1},
        {"no bracket", "12, 34", false, -1, -1},
        {"no closing bracket", "(12, 34", false, -1, -1},
        {"a comma before the bracket only", "1,(2)", false, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No row that parses expects -1, so a failed parse that wrote to either output would show.
        // The row without digits expects 0 because it does parse.
        INT32 x = -1, y = -1;
        EXPECT_EQ(Zqpf::ParseUnitPair(row.text, x, y), row.answer);
        EXPECT_EQ(x, row.x);
        EXPECT_EQ(y, row.y);
    }
}

TEST(PaperUnitsTest, MasterUnitsBecomeMicrometres)
{
    // 100 x 254 is 25400, and 25400 / 12 is 2116 with the fraction cut; 1250 / 100 also truncates
    // to 12, hence the same result.
    struct Row
    {
        const char* name;
        INT32 value;
        INT32 units;
        INT32 micrometres;
    } rows[] = {
        {"1200 units: divisor 12", 9921, 1200, 9921 * 254 / 12},
        {"600 units: divisor 6", 100, 600, 100 * 254 / 6},
        {"the fraction is dropped", 100, 1200, 2116},
        {"1250 units truncate to divisor 12", 100, 1250, 2116},
        {"below 100 units: taken as 1200, never a division by zero", 100, 99, 2116},
        {"no units", 100, 0, 2116},
        {"negative units", 100, -600, 2116},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Zqpf::MasterUnitsToMicrometres(row.value, row.units), row.micrometres);
    }
}

TEST(PaperUnitsTest, PointsBothWays)
{
    // 210000 um -> 2100 tenths -> 2100 x 720 / 254 = 5952 -> (5952 + 5) / 10 = 595.
    EXPECT_EQ(Zqpf::ToPoints(210000, 1000, true), 595);
    // 2970 x 720 / 254 is 8418: adding 5 before the division by 10 gives 842, leaving it out gives
    // 841.
    EXPECT_EQ(Zqpf::ToPoints(297000, 1000, true), 842);
    EXPECT_EQ(Zqpf::ToPoints(297000, 1000, false), 841);
    EXPECT_EQ(Zqpf::ToPoints(-210000, 1000, true), -595);
    EXPECT_EQ(Zqpf::ToPoints(2100, 10, true), 595) << "from tenths of a millimetre";
    EXPECT_EQ(Zqpf::ToPoints(2100, 0, true), 0);
    // 595 pt -> 595 x 2540 / 72 = 20990 -> (20990 + 5) / 10 = 2099 tenths.
    EXPECT_EQ(Zqpf::FromPoints(595, 1, true), 209);
    // 2099 x 1000 / 10 keeps the last digit, which the multiplier 1 above loses.
    EXPECT_EQ(Zqpf::FromPoints(595, 1000, true), 209900);
    // 842 x 2540 / 72 is 29703, cut to 2970 tenths; the sign is put back before scaling.
    EXPECT_EQ(Zqpf::FromPoints(-842, 1000, false), -297000);
}

} // namespace
