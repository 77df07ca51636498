/*
 * Converts paper lengths with integer arithmetic and reads number pairs out of text. ParseUnitPair
 * finds the brackets and the comma and leaves each number to LeadingDecimal; the other public
 * functions convert between metric lengths, master units and points. They keep no state, and the
 * point conversions clamp results beyond 32 bits.
 */
#include "framework/model/paper/paper_units.h"

#include <charconv>
#include <cstdlib>

namespace Zqpf {

namespace {

INT32 Clamp(INT64 value)
{
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<INT32>(value);
}

} // namespace

INT32 LeadingDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    // The sign is taken here because from_chars reads no plus sign, and no minus for an unsigned
    // type. A blank after the sign gives 0.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    UINT32 magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || magnitude > UINT32(INT32_MAX)) return 0;
    return negative ? -static_cast<INT32>(magnitude) : static_cast<INT32>(magnitude);
}

bool ParseUnitPair(std::string_view text, INT32& x, INT32& y)
{
    const size_t open = text.find('(');
    if (open == std::string_view::npos) return false;
    const size_t comma = text.find(',', open + 1);
    if (comma == std::string_view::npos) return false;
    const size_t close = text.find(')', comma + 1);
    if (close == std::string_view::npos) return false;
    x = LeadingDecimal(text.substr(open + 1, comma - open - 1));
    y = LeadingDecimal(text.substr(comma + 1, close - comma - 1));
    return true;
}

INT32 MasterUnitsToMicrometres(INT32 value, INT32 masterUnits)
{
    if (masterUnits < 100) masterUnits = kDefaultMasterUnits;
    const UINT32 divisor = static_cast<UINT32>(masterUnits) / 100;
    // Unsigned arithmetic makes a product beyond 32 bits wrap instead of being undefined.
    return static_cast<INT32>(static_cast<UINT32>(value) * 254u / divisor);
}

INT32 ToPoints(INT32 value, INT32 divisor, bool rounding)
{
    if (divisor == 0) return 0;
    const INT64 tenths = INT64(value) * 10 / divisor;
    // Rounding works on the magnitude, so negative lengths mirror positive ones.
    const INT64 magnitude = (std::llabs(tenths) * 720 / 254 + (rounding ? 5 : 0)) / 10;
    return Clamp(tenths < 0 ? -magnitude : magnitude);
}

INT32 FromPoints(INT32 points, INT32 multiplier, bool rounding)
{
    const INT64 magnitude = (std::llabs(INT64(points)) * 2540 / 72 + (rounding ? 5 : 0)) / 10;
    const INT64 tenths = points < 0 ? -magnitude : magnitude;
    INT64 product = 0;
    // At the ends of the INT32 range tenths is about 7.6 billion, and a large multiplier takes the
    // product past 64 bits; the two signs then choose the limit.
    if (__builtin_mul_overflow(tenths, INT64(multiplier), &product))
        return (tenths < 0) != (multiplier < 0) ? INT32_MIN : INT32_MAX;
    return Clamp(product / 10);
}

} // namespace Zqpf
