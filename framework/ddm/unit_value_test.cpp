/*
 * Checks the length conversion and its display text against fixed numbers. A table test runs rows
 * through ConvertUnitValue and FormatUnitValue with the same digits and kind, so the fixed-point
 * number and the text cut from it are checked together. A second test covers the refusals: unknown
 * kinds, and results that leave 32 bits through the points factor or the rounding. Length fills
 * both fields of a value as its users do, and Format turns the wide text into UTF-8 for
 * comparison.
 */
#include "framework/ddm/unit_value.h"

#include "framework/foundation/strings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace unit_value_test {
namespace {

using Zqpf::CUnitValue;

// A length of `micrometres` thousandths of a millimetre, with its inch field as the users
// compute it.
CUnitValue Length(UINT32 micrometres, bool round)
{
    CUnitValue value;
    value.millimetres = micrometres;
    // Widened before the multiplication: 12340 * 1000000 is already beyond 32 bits. The division
    // truncates, so 12340 gives 48582 and 25400 gives 100000.
    value.inches = static_cast<UINT32>(UINT64(micrometres) * 1000000 / 254000);
    value.round = round;
    return value;
}

std::string Format(const CUnitValue& value, int digits, int kind)
{
    // The array needs exactly this size, because FormatUnitValue takes a reference to an array of
    // kUnitTextSize characters.
    WCHAR text[Zqpf::kUnitTextSize];
    EXPECT_TRUE(Zqpf::FormatUnitValue(value, text, digits, kind));
    return Zqpf::WStringToUtf8(text);
}

TEST(UnitValueTest, ConvertsAndShowsEachKind)
{
    struct Row
    {
        const char* name;
        UINT32 micrometres;
        bool round;
        int digits;
        int kind;
        // The number after rounding but before the hidden digits are cut off, which is why it can
        // hold more digits than the text shows.
        UINT32 number;
        const char* text;
    };
    // Third row: 12340 gives 48582 in the inch field, two of five digits shown leave three
    // dropped, so 500 is added for 49082, and 49082 / 1000 shows as 0.49. In the last row the inch
    // field does not fit 32 bits, which does not matter since the raw kind reads the millimetre
    // field alone.
    const Row rows[] = {
        {"12.34 mm, one digit, rounded", 12340, true, 1, Zqpf::kUnitMillimetres, 12390, "12.3"},
        {"12.35 mm, one digit, rounded", 12350, true, 1, Zqpf::kUnitMillimetres, 12400, "12.4"},
        {"12.34 mm in inches, two digits", 12340, true, 2, Zqpf::kUnitInches, 49082, "0.49"},
        {"12.34 mm in inches, not rounded", 12340, false, 2, Zqpf::kUnitInches, 48582, "0.48"},
        {"one inch in points", 25400, false, 0, Zqpf::kUnitPoints, 7200000, "72"},
        {"one inch in points, rounded", 25400, true, 0, Zqpf::kUnitPoints, 7250000, "72"},
        {"raw", 12345, true, 0, Zqpf::kUnitRaw, 12345, "12345"},
        {"raw with digits shows a zero fraction", 12345, false, 2, Zqpf::kUnitRaw, 12345, "12345.00"},
        {"millimetres, no digits", 12999, true, 0, Zqpf::kUnitMillimetres, 13499, "13"},
        {"millimetres, two digits", 12345, true, 2, Zqpf::kUnitMillimetres, 12350, "12.35"},
        {"millimetres, three digits", 12345, true, 3, Zqpf::kUnitMillimetres, 12345, "12.345"},
        {"millimetres, four digits", 12345, true, 4, Zqpf::kUnitMillimetres, 12345, "12.3450"},
        {"millimetres, five digits", 5, false, 5, Zqpf::kUnitMillimetres, 5, "0.00500"},
        {"inches, one digit", 25400, true, 1, Zqpf::kUnitInches, 105000, "1.0"},
        {"inches, three digits", 12340, true, 3, Zqpf::kUnitInches, 48632, "0.486"},
        {"inches, five digits", 12340, true, 5, Zqpf::kUnitInches, 48582, "0.48582"},
        {"points, four digits", 1000, false, 4, Zqpf::kUnitPoints, 283464, "2.8346"},
        // 2 m in points is 5669.29 pt: ten times it is beyond 32 bits, the answer is not.
        {"2 m in points, rounded", 2000000, true, 2, Zqpf::kUnitPoints, 566929580, "5669.29"},
        {"the largest raw length", 0xFFFFFFFF, true, 0, Zqpf::kUnitRaw, 0xFFFFFFFF, "4294967295"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CUnitValue value = Length(row.micrometres, row.round);
        EXPECT_EQ(Zqpf::ConvertUnitValue(value, row.digits, row.kind), row.number);
        EXPECT_EQ(Format(value, row.digits, row.kind), row.text);
    }
    CUnitValue comma = Length(12340, true);
    comma.separator = ',';
    EXPECT_EQ(Format(comma, 1, Zqpf::kUnitMillimetres), "12,3");
}

TEST(UnitValueTest, RefusesUnknownKindsAndLengthsBeyond32Bits)
{
    const CUnitValue value = Length(1000, false);
    // The kinds just outside 0 to 3 on either side.
    for (int kind : {-1, 4}) {
        SCOPED_TRACE(kind);
        try {
            (void)Zqpf::ConvertUnitValue(value, 1, kind);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            // The %d stays in the text literally; callers see it without a number.
            EXPECT_STREQ(error.what(), "Unknown aUnit(%d).\n");
        }
        WCHAR text[Zqpf::kUnitTextSize];
        // FormatUnitValue converts first, so the refusal comes before it writes any text.
        EXPECT_THROW((void)Zqpf::FormatUnitValue(value, text, 1, kind), std::invalid_argument);
    }
    // 59652324 hundred-thousandths of an inch are 4294967328 in points: beyond 32 bits.
    CUnitValue far;
    far.inches = 59652324;
    EXPECT_THROW((void)Zqpf::ConvertUnitValue(far, 2, Zqpf::kUnitPoints), std::invalid_argument);
    far.inches = 59652323;
    EXPECT_EQ(Zqpf::ConvertUnitValue(far, 2, Zqpf::kUnitPoints), 4294967256u);
    // With two of five digits shown, rounding adds 500: 4294967256 becomes 4294967756, above
    // 4294967295.
    far.round = true;
    EXPECT_THROW((void)Zqpf::ConvertUnitValue(far, 2, Zqpf::kUnitPoints), std::invalid_argument)
        << "the rounding takes it beyond";
    CUnitValue most;
    most.millimetres = 0xFFFFFFFF;
    most.round = true;
    EXPECT_THROW((void)Zqpf::ConvertUnitValue(most, 0, Zqpf::kUnitMillimetres), std::invalid_argument);
}

} // namespace
} // namespace unit_value_test
