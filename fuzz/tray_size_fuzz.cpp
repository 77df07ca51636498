// ParseTraySize and FormatTraySize over arbitrary tray size values, as the device reports them
// through its configuration reading.

#include "framework/model/paper/tray_paper_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 256) return 0;
    const std::string value(reinterpret_cast<const char*>(data), size);
    UINT32 width = 0;
    UINT32 length = 0;
    if (!Zqpf::ParseTraySize(value, width, length)) return 0;
    // A value taken is "*Size:" W "," L, both of decimal digits.
    const std::size_t comma = value.find(',');
    if (value.compare(0, 6, "*Size:") != 0 || comma == std::string::npos ||
        value.find_first_not_of("0123456789", 6) != comma ||
        value.find_first_not_of("0123456789", comma + 1) != std::string::npos)
        std::abort();
    for (const bool inches : {false, true})
        if (Zqpf::FormatTraySize(width, length, inches).size() > 63) std::abort();
    return 0;
}
