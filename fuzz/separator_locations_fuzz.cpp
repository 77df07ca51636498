// ParseSeparatorLocations over arbitrary typed texts: what a user types as the pages after which
// separator sheets go.

#include "ui/dialogs/finishing/separator_locations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<int> locations;
    const int code = Zqpf::ParseSeparatorLocations(text, locations);
    if (code < 0 || code > Zqpf::kSeparatorLocationsTooMany) std::abort();
    // What the parser keeps is always a page the device can separate after.
    for (int location : locations)
        if (location < 2 || location > 9999) std::abort();
    if (code == 0 && locations.size() > 20) std::abort();
    return 0;
}
