// ParseDecimalString and FormatDecimalString over arbitrary typed texts: what a user types into
// a number field, with any scale, digit count and separator the fields use.

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/edits/text_places.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 4096) return 0;
    // The first byte chooses the field: scale 1 to 1000, its digits, extra digits allowed, and
    // a separator of one or two characters.
    const int digits = data[0] & 0x3;
    const INT32 scale = Zqpf::PowerOfTen(digits);
    const bool extra = (data[0] & 0x4) != 0;
    const std::u16string separator = (data[0] & 0x8) ? u"dec" : u",";
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    INT32 value = 0;
    if (!Zqpf::ParseDecimalString(text, value, scale, static_cast<WORD>(digits), separator, extra)) return 0;
    // What a field shows of a value reads back as that value.
    const std::u16string shown = Zqpf::FormatDecimalString(value, scale, static_cast<WORD>(digits), separator, false);
    INT32 again = 0;
    if (!Zqpf::ParseDecimalString(shown, again, scale, static_cast<WORD>(digits), separator, false)) std::abort();
    if (again != value) std::abort();
    (void)Zqpf::FillTextPlaces(text, {shown, text, separator});
    return 0;
}
