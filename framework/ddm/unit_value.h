#pragma once
// Lengths as the settings keep them, turned into a fixed-point number of a unit and into the
// text the user interface shows (the special-pages display, the booklet dialog, the favourites
// editor).
//
// Unit kinds (the scale is the units of the fixed-point number per whole unit):
//   0 raw          the millimetre field as it is    scale 1
//   1 millimetres  the millimetre field             scale 1000
//   2 inches       the inch field                   scale 100000
//   3 points       the inch field times 72          scale 100000
//
// With rounding, half a unit of the last digit shown is added before the digits beyond it are
// dropped (12.34 mm shown with one digit is 12.3, 12.35 mm is 12.4). The arithmetic is 64-bit:
// a length whose number in the kind's scale does not fit 32 bits is refused, not wrapped.

#include "platform/types.h"

#include <stdexcept>

namespace Zqpf {

inline constexpr int kUnitRaw = 0;
inline constexpr int kUnitMillimetres = 1;
inline constexpr int kUnitInches = 2;
inline constexpr int kUnitPoints = 3;

// The characters a formatted length may take, its terminator included.
inline constexpr size_t kUnitTextSize = 64;

// A length, filled by its user.
struct CUnitValue
{
    char separator = '.'; // between the whole number and the fraction digits
    UINT32 millimetres = 0; // thousandths of a millimetre
    UINT32 inches = 0;      // hundred-thousandths of an inch (millimetres * 1000000 / 254000)
    bool round = false;     // add half a unit of the last digit shown
};

// The length in the kind's fixed-point scale for `digits` fraction digits (0 to 5), rounded
// when the value asks for it. Throws std::invalid_argument with the text "Unknown aUnit(%d).\n"
// for a kind other than 0 to 3, and with "Unit value out of range.\n" when the number does not
// fit 32 bits.
UINT32 ConvertUnitValue(const CUnitValue& value, int digits, int kind);

// The display text: the whole number, then (with digits) the separator and exactly `digits`
// fraction digits, zero-padded ("12.3", "0.49", "72"; millimetres with four or five digits end
// in zeros); kind 0 shows the whole number and a zero fraction. Cut
// to kUnitTextSize - 1 characters and terminated. True; throws as ConvertUnitValue does.
bool FormatUnitValue(const CUnitValue& value, WCHAR (&text)[kUnitTextSize], int digits, int kind);

} // namespace Zqpf
