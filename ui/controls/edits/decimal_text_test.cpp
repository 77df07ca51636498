/*
 * Checks the number text functions without any window. The first three tests are tables whose rows
 * carry a name, an input and the expected result; SCOPED_TRACE adds the row's name to a failure,
 * and the checks are EXPECT, so the remaining rows still run. They concentrate on the edges: the
 * 32-bit extremes, values just past them, negative values below one and scales with more digits
 * than are shown. The last test covers the filling of "%s" places and the line breaks of edit
 * boxes.
 */
#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/edits/text_places.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace Zqpf {
namespace {

constexpr INT32 kMax = std::numeric_limits<INT32>::max();
constexpr INT32 kMin = std::numeric_limits<INT32>::min();

// Where no separator is found the text is read up to its first other character, so "1.5" at scale
// 10 yields 1 and then 10, not a refusal. The longest text stops at the limit of 2^62, which
// TimesScale passes on, and so fails the 32-bit check.
TEST(DecimalTextTest, ParsesFixedPointTexts)
{
    struct CCase
    {
        const char* name;
        const char16_t* text;
        INT32 scale;
        WORD digits;
        const char16_t* separator;
        bool extra;
        std::optional<INT32> value; // none: refused
    };
    const CCase cases[] = {
        {"tenths", u"12,3", 10, 1, u",", false, 123},
        {"minus zero whole part keeps its sign", u"-0,5", 10, 1, u",", false, -5},
        {"a whole number", u"12", 10, 1, u",", false, 120},
        {"extra digits cut", u"12,34", 10, 1, u",", true, 123},
        {"extra digits refused", u"12,34", 10, 1, u",", false, std::nullopt},
        {"separator first", u",5", 10, 1, u",", false, std::nullopt},
        {"a point is no separator: read as the runtime reads it", u"1.5", 10, 1, u",", false, 10},
        {"too many digits for one", u"1,55", 10, 1, u",", false, std::nullopt},
        {"two separators", u"1,2,3", 100, 3, u",", true, std::nullopt},
        {"missing digits padded", u"1,5", 100, 2, u",", false, 150},
        {"a long separator", u"3dec25", 100, 2, u"dec", false, 325},
        {"the largest", u"214748364,7", 10, 1, u",", false, kMax},
        {"the smallest", u"-214748364,8", 10, 1, u",", false, kMin},
        {"one past the largest", u"214748364,8", 10, 1, u",", false, std::nullopt},
        {"a whole number past 32 bits", u"99999999999", 1, 0, u",", false, std::nullopt},
        {"a whole part past 32 bits", u"4294967296,1", 10, 1, u",", false, std::nullopt},
        {"a number past 64 bits at a large scale", u"21121321121121322112132112112132", 1000, 3, u",", false,
         std::nullopt},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 77, so an unchanged value can be told from a parsed one.
        INT32 value = 77;
        const bool parsed = ParseDecimalString(c.text, value, c.scale, c.digits, c.separator, c.extra);
        EXPECT_EQ(parsed, c.value.has_value());
        EXPECT_EQ(value, c.value.value_or(77)) << "a refused text leaves the value";
    }
}

// 129 at scale 100 with one digit is cut to 1,2, not rounded to 1,3. The smallest value has no
// positive counterpart in 32 bits, so its magnitude has to be taken in 64.
TEST(DecimalTextTest, FormatsFixedPointValues)
{
    struct CCase
    {
        const char* name;
        INT32 value;
        INT32 scale;
        WORD digits;
        bool omitZero;
        const char16_t* text;
    };
    const CCase cases[] = {
        {"tenths", 123, 10, 1, false, u"12,3"},
        {"a negative value below one", -5, 10, 1, false, u"-0,5"},
        {"a zero fraction omitted", 120, 10, 1, true, u"12"},
        {"a zero fraction shown", 120, 10, 1, false, u"12,0"},
        {"hundredths", 5, 100, 2, false, u"0,05"},
        {"thousandths", -1234, 1000, 3, false, u"-1,234"},
        {"fewer digits than the scale truncate", 129, 100, 1, false, u"1,2"},
        {"no digits", 129, 10, 0, false, u"12"},
        {"a scale of 0 counts as 1", 7, 0, 0, false, u"7"},
        {"the largest", kMax, 10, 1, false, u"214748364,7"},
        {"the smallest", kMin, 10, 1, false, u"-214748364,8"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatDecimalString(c.value, c.scale, c.digits, u",", c.omitZero), c.text);
    }
    EXPECT_EQ(FormatDecimalString(15, 10, 1, u"dec", false), u"1dec5");
}

// 254 in inches is 254 * 1000 / 254 = 1000, plus 5, divided by 10: 100 hundredths. The extremes
// show that multiplying by 1000 does not wrap.
TEST(DecimalTextTest, LengthsConvertBetweenUnits)
{
    struct CCase
    {
        const char* name;
        int unit;
        INT32 stored;
        INT64 shown;
    };
    const CCase cases[] = {
        {"25.4 mm is one inch", kUnitInch, 254, 100},
        {"25.4 mm is 72 points", kUnitPoint, 254, 72},
        {"millimetres unchanged", kUnitMillimetre, 254, 254},
        {"a negative inch", kUnitInch, -254, -100},
        {"the largest in inches", kUnitInch, kMax, 845466003},
        {"the smallest in inches", kUnitInch, kMin, -845466003},
        {"the largest in points", kUnitPoint, kMax, 608735522},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LengthToShown(c.stored, c.unit), c.shown);
    }
    EXPECT_EQ(LengthToStored(100, kUnitInch), 254);
    EXPECT_EQ(LengthToStored(-100, kUnitInch), -254);
    EXPECT_EQ(LengthToStored(72, kUnitPoint), 254);
    EXPECT_EQ(LengthToStored(7, kUnitMillimetre), 7);
    // Beyond 32 bits the arithmetic does not wrap; the caller holds it to its range.
    EXPECT_EQ(LengthToStored(kMax, kUnitInch), 5454608463LL);
    // A value past 32 bits in either direction ends at the nearer limit.
    EXPECT_EQ(ClampToRange(LengthToStored(kMax, kUnitInch), 0, 5000), 5000);
    EXPECT_EQ(ClampToRange(LengthToStored(kMin, kUnitPoint), -10, 10), -10);
}

TEST(DecimalTextTest, ARangeTextFillsOnlyItsThreePlaces)
{
    EXPECT_EQ(FillTextPlaces(u"(%s - %s %s)", {u"1", u"2", u"mm"}), u"(1 - 2 mm)");
    // A display text of a model's library: its other "%" stay text, a fourth "%s" too.
    EXPECT_EQ(FillTextPlaces(u"%n %d%% [%s..%s] %s %s", {u"0,0", u"9,9", u"in"}), u"%n %d%% [0,0..9,9] in %s");
    // An empty text still uses up its place.
    EXPECT_EQ(FillTextPlaces(u"%s", {u"", u"", u""}), u"");
    // With no place to fill, the texts go unused and the lone "%" at the end stays.
    EXPECT_EQ(FillTextPlaces(u"50%", {u"a", u"b", u"c"}), u"50%");
    EXPECT_EQ(ToEditLineBreaks(u"a\nb\n"), u"a\r\nb\r\n");
}

} // namespace
} // namespace Zqpf
