// The unit pairs and numbers of paper attributes over arbitrary text: the GPD keywords of the
// paper options ("*PageDimensions:", "*PrintableOrigin:", ...) and "*MasterUnits:" come from the
// device description, which is outside input. Every conversion stays within its types.

#include "framework/model/paper/paper_units.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    INT32 x = -7, y = -7;
    const bool pair = Zqpf::ParseUnitPair(text, x, y);
    if (!pair && (x != -7 || y != -7)) __builtin_trap();
    const INT32 number = Zqpf::LeadingDecimal(text);
    for (INT32 units : {x, y, number, INT32(0), INT32(99), INT32(100), INT32(1200), INT32(INT32_MAX)}) {
        (void)Zqpf::MasterUnitsToMicrometres(number, units);
        (void)Zqpf::MasterUnitsToMicrometres(x, units);
    }
    for (INT32 divisor : {x, y, INT32(1), INT32(1000), INT32(-1)}) {
        (void)Zqpf::ToPoints(number, divisor, true);
        (void)Zqpf::ToPoints(y, divisor, false);
    }
    (void)Zqpf::FromPoints(number, y, true);
    (void)Zqpf::FromPoints(x, 1000, false);
    return 0;
}
