#pragma once
// Lengths of papers between the units of their sources.
//
// The settings model holds paper sizes, imageable areas and margins in micrometres (signed
// 32-bit). DEVMODE paper fields and the custom size options are tenths of a millimetre, GPD
// values master units (units per inch, "*MasterUnits:"), PostScript custom sizes points. GPD
// values come as texts of the form "PAIR(x, y)" or "(x,y)".

#include "platform/types.h"

#include <string_view>

namespace Zqpf {

// The master units a conversion uses when the description gives none, or gives fewer than 100
// units per inch (which would make the conversion divide by zero).
inline constexpr INT32 kDefaultMasterUnits = 1200;

// The leading decimal number of `text`: blanks and an optional sign first, then the digits up
// to the first character that is not one; 0 without digits (or beyond 32 bits).
INT32 LeadingDecimal(std::string_view text);

// The two numbers of a unit pair: the first "(" of `text`, the first "," after it, the first
// ")" after that; the number between "(" and "," is `x`, the one between "," and ")" is `y`,
// each read by LeadingDecimal. False (x and y unchanged) when one of the three is missing.
bool ParseUnitPair(std::string_view text, INT32& x, INT32& y);

// A GPD length in micrometres: (unsigned 32-bit) value x 254 / (masterUnits / 100), the inner
// division truncating (with 1200 master units the divisor is 12). Master units below 100 are
// taken as kDefaultMasterUnits.
INT32 MasterUnitsToMicrometres(INT32 value, INT32 masterUnits);

// Points from a length: t = value x 10 / divisor, then sign(t) x ((|t| x 720 / 254 + 5 when
// rounding) / 10), integer divisions throughout; with divisor 1000 micrometres become points
// (210000 um gives 595 rounded). A divisor of 0 gives 0.
INT32 ToPoints(INT32 value, INT32 divisor, bool rounding);

// A length from points: v = sign(points) x ((|points| x 2540 / 72 + 5 when rounding) / 10) in
// tenths of a millimetre, then v x multiplier / 10 (multiplier 1000 gives micrometres).
INT32 FromPoints(INT32 points, INT32 multiplier, bool rounding);

} // namespace Zqpf
