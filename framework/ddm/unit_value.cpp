#include "framework/ddm/unit_value.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Zqpf {

namespace {

UINT64 PowerOfTen(int exponent)
{
    UINT64 power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

} // namespace

UINT32 ConvertUnitValue(const CUnitValue& value, int digits, int kind)
{
    UINT64 number = 0;
    int dropped = 0; // the digits of the scale that are not shown
    switch (kind) {
    case kUnitRaw:
        number = value.millimetres;
        break;
    case kUnitMillimetres:
        number = value.millimetres;
        dropped = 3 - digits;
        break;
    case kUnitInches:
        number = value.inches;
        dropped = 5 - digits;
        break;
    case kUnitPoints:
        number = UINT64(value.inches) * 72;
        dropped = 5 - digits;
        break;
    default:
        // The text as the callers know it, without the number put in.
        throw std::invalid_argument("Unknown aUnit(%d).\n");
    }
    // Half of the last shown digit's unit: (number * 10 + 5 * 10^n) / 10.
    if (value.round) number = (number * 10 + 5 * PowerOfTen(std::max(dropped, 0))) / 10;
    if (number > std::numeric_limits<UINT32>::max()) throw std::invalid_argument("Unit value out of range.\n");
    return static_cast<UINT32>(number);
}

bool FormatUnitValue(const CUnitValue& value, WCHAR (&text)[kUnitTextSize], int digits, int kind)
{
    const UINT32 number = ConvertUnitValue(value, digits, kind);
    const UINT32 scale = kind == kUnitMillimetres ? 1000 : kind == kUnitRaw ? 1 : 100000;
    const int scaleDigits = kind == kUnitMillimetres ? 3 : 5;
    std::string out = std::to_string(number / scale);
    if (digits > 0) {
        UINT64 fraction = 0;
        // More digits than the scale holds are zeros after its own (12.345 mm with four digits
        // is 12.3450), not the scale's digits moved right.
        if (kind != kUnitRaw)
            fraction = digits <= scaleDigits ? (number % scale) / PowerOfTen(scaleDigits - digits)
                                             : (number % scale) * PowerOfTen(digits - scaleDigits);
        std::string shown = std::to_string(fraction);
        if (shown.size() < size_t(digits)) shown.insert(0, size_t(digits) - shown.size(), '0');
        out += value.separator;
        out += shown;
    }
    const size_t count = std::min(out.size(), kUnitTextSize - 1);
    for (size_t i = 0; i < count; ++i) text[i] = static_cast<unsigned char>(out[i]);
    text[count] = 0;
    return true;
}

} // namespace Zqpf
