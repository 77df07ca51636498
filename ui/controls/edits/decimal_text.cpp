/*
 * Converts the numbers of edit fields between typed, shown and stored form. ParseDecimalString
 * splits a text at the separator, reads both halves with ReadWholeNumber and joins them into one
 * scaled integer; FormatDecimalString takes such an integer apart again. LengthToStored and
 * LengthToShown change the unit, and ClampToRange brings a 64-bit result back to 32 bits. Values
 * are narrowed only after a check, so a huge number is refused or held instead of wrapping.
 */
#include "ui/controls/edits/decimal_text.h"

#include "framework/foundation/strings.h"

#include <limits>

namespace Zqpf {

namespace {

// Far beyond 32 bits, yet with room left in 64 so that negating it or adding a parsed fraction
// cannot overflow.
constexpr INT64 kReadLimit = INT64{1} << 62;

INT64 Magnitude(INT64 value)
{
    return value < 0 ? -value : value;
}

bool FitsInt32(INT64 value)
{
    return value >= std::numeric_limits<INT32>::min() && value <= std::numeric_limits<INT32>::max();
}

} // namespace

INT64 ReadWholeNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    INT64 value = 0;
    // The limit is tested before multiplying, so the product cannot overflow. Once reached it is
    // above its own tenth, so further digits leave it there.
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value >= kReadLimit / 10 ? kReadLimit : value * 10 + (text[i] - u'0');
    return negative ? -value : value;
}

INT64 TimesScale(INT64 whole, INT32 scale)
{
    constexpr INT64 kFactorLimit = INT64{1} << 31;
    // With both factors at most 2^31 the product is at most 2^62.
    if (Magnitude(whole) > kFactorLimit || Magnitude(scale) > kFactorLimit) return whole < 0 ? -kReadLimit : kReadLimit;
    return whole * scale;
}

INT32 PowerOfTen(int digits)
{
    INT32 power = 1;
    for (int i = 0; i < digits && i < 9; ++i) power *= 10;
    return power;
}

int DigitsOfScale(INT32 scale)
{
    int digits = 0;
    for (INT32 s = scale; s >= 10; s /= 10) ++digits;
    return digits;
}

bool ParseDecimalString(std::u16string_view text, INT32& value, INT32 scale, WORD maxFractionDigits,
                        std::u16string_view separator, bool allowExtraDigits)
{
    const size_t at = separator.empty() ? std::u16string_view::npos : text.find(separator);
    if (at != std::u16string_view::npos && !allowExtraDigits && text.size() - at - separator.size() > maxFractionDigits)
        return false;
    if (at == std::u16string_view::npos) {
        const INT64 whole = TimesScale(ReadWholeNumber(text), scale);
        if (!FitsInt32(whole)) return false;
        value = static_cast<INT32>(whole);
        return true;
    }
    if (at == 0) return false;
    // A second separator (or any of its characters after the first one found).
    const size_t last = text.find_last_of(separator);
    if (last >= at + separator.size()) return false;
    // The sign is set aside because "-0" reads as plain 0; the text's first character brings it
    // back after the fraction is added: "-0,5" gives 0 + 5, then -5.
    const INT64 whole = TimesScale(Magnitude(ReadWholeNumber(text.substr(0, at))), scale);
    std::u16string fraction(text.substr(at + separator.size()));
    const size_t wanted = static_cast<size_t>(DigitsOfScale(scale));
    // The fraction gets exactly the digits of the scale: at scale 100 "5" becomes "50", at scale
    // 10 "34" becomes "3".
    if (fraction.size() < wanted) fraction.append(wanted - fraction.size(), u'0');
    fraction.resize(wanted);
    INT64 result = whole + ReadWholeNumber(fraction);
    if (text.front() == u'-') result = -result;
    // Checked after the sign is applied, since 2147483648 fits only as a negative number.
    if (!FitsInt32(result)) return false;
    value = static_cast<INT32>(result);
    return true;
}

std::u16string FormatDecimalString(INT32 value, INT32 scale, WORD fractionDigits, std::u16string_view separator,
                                   bool omitZeroFraction)
{
    const INT64 s = scale < 1 ? 1 : scale;
    if (fractionDigits == 0) {
        const std::string whole = std::to_string(static_cast<INT64>(value) / s);
        return std::u16string(whole.begin(), whole.end());
    }
    const INT64 magnitude = Magnitude(value);
    const INT64 whole = magnitude / s;
    INT64 divisor = s / PowerOfTen(fractionDigits);
    // More digits than the scale has would make the divisor 0.
    if (divisor < 1) divisor = 1;
    const INT64 fraction = (magnitude % s) / divisor;
    std::string text = value < 0 ? "-" : "";
    text += std::to_string(whole);
    std::u16string out(text.begin(), text.end());
    if (fraction != 0 || !omitZeroFraction) {
        std::string digits = std::to_string(fraction);
        if (digits.size() < fractionDigits) digits.insert(0, fractionDigits - digits.size(), '0');
        out += separator;
        out.append(digits.begin(), digits.end());
    }
    return out;
}

std::u16string ToEditLineBreaks(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == u'\n') out += u'\r';
        out += c;
    }
    return out;
}

INT64 LengthToStored(INT64 shown, int unit)
{
    const INT64 a = Magnitude(shown);
    INT64 stored = a;
    // One digit more than needed is computed, then 5 is added and that digit dropped to round: 21
    // hundredths of an inch give 533, 538, 53.
    if (unit == kUnitInch) stored = (a * 254 / 10 + 5) / 10;
    // 15 points are 208 thousandths of an inch, then 528, then 53.
    if (unit == kUnitPoint) stored = ((a * 1000 / 72) * 254 / 100 + 5) / 10;
    return shown < 0 ? -stored : stored;
}

INT64 LengthToShown(INT32 stored, int unit)
{
    if (unit == kUnitPoint) return TenthMmToPoint(stored);
    if (unit != kUnitInch) return stored;
    const INT64 a = Magnitude(stored);
    const INT64 shown = (a * 1000 / 254 + 5) / 10;
    return stored < 0 ? -shown : shown;
}

INT32 ClampToRange(INT64 value, INT32 minimum, INT32 maximum)
{
    if (value > maximum) return maximum;
    if (value < minimum) return minimum;
    return static_cast<INT32>(value);
}

} // namespace Zqpf
