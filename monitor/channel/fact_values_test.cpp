/*
 * Checks the conversions of the printer's fact texts with tables of inputs and expected results,
 * including malformed, empty and oversized texts. No printer or settings file is needed, as the
 * functions under test depend on their arguments alone.
 */
#include "monitor/channel/fact_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Copies unit by unit, which suits the ASCII keys and indexes compared here. Null becomes
// "(none)", so an unexpected null fails the comparison instead of being dereferenced.
std::string Narrow(const char16_t* text)
{
    return text ? std::string(text, text + std::char_traits<char16_t>::length(text)) : "(none)";
}

TEST(FactValuesTest, SleepTimesAndTheirIndex)
{
    // "45" and "-15" fall to the default index, and the twenty nines do too because the number is
    // capped instead of wrapping round to a listed time.
    struct
    {
        const char* value;
        const char* index;
    } rows[] = {
        {"Off", "0"}, {"off", "0"}, {"0", "0"},   {"15", "2"},
        {"30", "3"},  {"60", "4"},  {"120", "5"}, {"180", "6"},
        {"240", "7"}, {"45", "1"},  {"-15", "1"}, {"15min", "2"},
        {" 30", "3"}, {"abc", "0"}, {"", "0"},    {"99999999999999999999", "1"},
        {"O15", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Narrow(Stm::SleepModeIndex(row.value)), row.index);
    }
}

TEST(FactValuesTest, OffsetsInTenthsAndLetterAnswers)
{
    // "1.5" has no sign and so only three characters, one short of the minimum; "+1.5mm" passes
    // because text after position 3 is ignored.
    struct
    {
        const char* value;
        std::optional<int> tenths;
    } offsets[] = {
        {"-1.5", -15},          {"+0.3", 3},
        {" 2.0", 20},           {"-0.0", 0},
        {"-9,9", -99},          {"+1.5mm", 15},
        {"1.5", std::nullopt},  {"-1.", std::nullopt},
        {"-a.5", std::nullopt}, {"-1.x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : offsets) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(Stm::OffsetTenths(row.value), row.tenths);
    }
    EXPECT_EQ(Stm::LetterAnswer("Letter", 'L', 'A'), true);
    EXPECT_EQ(Stm::LetterAnswer("a4", 'L', 'A'), false);
    EXPECT_EQ(Stm::LetterAnswer("Stop", 'S', 'C'), true);
    EXPECT_EQ(Stm::LetterAnswer("continue", 'S', 'C'), false);
    EXPECT_EQ(Stm::LetterAnswer("x", 'L', 'A'), std::nullopt);
    EXPECT_EQ(Stm::LetterAnswer("", 'L', 'A'), std::nullopt);
    EXPECT_EQ(Narrow(Stm::FactKey(403)), "NonGenuineTonerCount");
    EXPECT_EQ(Narrow(Stm::FactKey(704)), "EngFWVer");
    EXPECT_EQ(Stm::FactKey(10001), nullptr);
}

} // namespace
