// The scanning of the printers' texts (the ROM version, the booklet maker's impressions and the
// other "%d" forms): the scanner reads what the C library's sscanf reads wherever sscanf is
// defined, never reads past the text, and refuses a number that does not fit 32 bits.
//
// Input: the first byte picks the format, the rest is the text.

#include "devcomm/snmp/pms_text_scan.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kFormats[] = {
    "Printer Controller v%d.%d.%d - Processor", "Max Impression = %d", "%d.%d", " %d , %d %d", "%d",
};

// sscanf's "%d" is defined only for numbers that fit: a run of at most nine digits always does.
bool NumbersFit(const std::string& text)
{
    size_t run = 0;
    for (const char c : text) {
        run = c >= '0' && c <= '9' ? run + 1 : 0;
        if (run > 9) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const char* format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
    // The text as the readers hold it: up to its first zero byte.
    const std::string all(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text = all.substr(0, std::strlen(all.c_str()));

    std::int32_t values[3] = {-7, -7, -7};
    const size_t converted = NPmsTextScan::scan_decimals(text, format, values, 3);
    plvfuzz::Check(converted <= 3);
    // A capacity smaller than the format's fields stops there and writes nothing beyond it.
    std::int32_t one[2] = {-7, -7};
    const size_t first = NPmsTextScan::scan_decimals(text, format, one, 1);
    plvfuzz::Check(first == (converted > 0 ? 1u : 0u) && one[1] == -7);
    if (converted > 0) plvfuzz::Check(one[0] == values[0]);

    if (NumbersFit(text)) {
        int expected[3] = {-7, -7, -7};
        const int read = std::sscanf(text.c_str(), format, &expected[0], &expected[1], &expected[2]);
        plvfuzz::Check(static_cast<size_t>(read < 0 ? 0 : read) == converted);
        for (size_t i = 0; i < converted; ++i) plvfuzz::Check(expected[i] == values[i]);
    }
    return 0;
}
