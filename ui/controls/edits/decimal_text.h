#pragma once
// The texts of the number fields: fixed-point decimals read from and written to what the user
// sees, the unit arithmetic of lengths, and the range label of a decimal field.
//
// A fixed-point value is an integer in units of 1/scale of the shown unit (scale 10: tenths).
// Lengths are stored in tenths of a millimetre and shown in millimetres, inches or points; the
// arithmetic runs in 64 bits, so no stored value of the model can overflow it, and the callers
// hold what comes back to their field's range.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// The unit a length field shows ("Units": "Inches" 1, "Point" 2, anything else millimetres 0).
inline constexpr int kUnitMillimetre = 0;
inline constexpr int kUnitInch = 1;
inline constexpr int kUnitPoint = 2;

// Reads `text` as a fixed-point number of `scale` with at most `maxFractionDigits` digits after
// `separator` (unless `allowExtraDigits`: then extra digits are cut, never rounded). A text
// without the separator is a whole number. Numbers are read as the C runtime reads them
// (leading blanks, a sign, digits up to the first other character). False, `value` unchanged,
// when the separator comes first, appears twice, is followed by too many digits, or when the
// result does not fit 32 bits. "-,5" gives -5 at scale 10: the sign is the text's first
// character, so a minus zero whole part keeps it.
bool ParseDecimalString(std::u16string_view text, INT32& value, INT32 scale, WORD maxFractionDigits,
                        std::u16string_view separator, bool allowExtraDigits);

// `value` of `scale` with `fractionDigits` digits after `separator` (truncated, not rounded);
// with `omitZeroFraction` a zero fraction is left out. A negative value keeps its "-" also when
// its whole part is 0. A scale below 1 counts as 1.
std::u16string FormatDecimalString(INT32 value, INT32 scale, WORD fractionDigits, std::u16string_view separator,
                                   bool omitZeroFraction);

// Every "\n" as "\r\n", as a multi-line edit box shows line breaks.
std::u16string ToEditLineBreaks(std::u16string_view text);

// The integer that the C runtime reads from `text`: leading blanks and a sign, then digits up to
// the first other character; 0 without digits. Held at +-2^62 instead of wrapping, so a number
// too long for 32 bits reads as one outside every field's range.
INT64 ReadWholeNumber(std::u16string_view text);
// `whole` × `scale`, held at +-2^62 where a factor is too large for the product to mean a 32-bit
// value (so it never overflows).
INT64 TimesScale(INT64 whole, INT32 scale);

// A length in tenths of a millimetre from its shown value of `unit` (inches in hundredths,
// points whole), rounded half away from zero; millimetres are unchanged.
INT64 LengthToStored(INT64 shown, int unit);
// The shown value of a stored length, the inverse of LengthToStored (points as TenthMmToPoint
// rounds them).
INT64 LengthToShown(INT32 stored, int unit);
// `value` held to [minimum, maximum].
INT32 ClampToRange(INT64 value, INT32 minimum, INT32 maximum);

// 10 to the power `digits` (0 to 9).
INT32 PowerOfTen(int digits);
// The number of decimal digits of a power-of-ten scale (log10, truncated): 10 gives 1, 1 gives 0.
int DigitsOfScale(INT32 scale);

} // namespace Zqpf
