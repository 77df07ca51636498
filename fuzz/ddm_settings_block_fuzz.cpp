// The settings block that a caller hands to an access-library session: a block that reads must
// have every name and value inside the given bytes.

#include "ddmif/access/access_blocks.h"
#include "ddmif/plvddm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> bytes(data, data + size);
    std::vector<plvddm::CBlockSection> sections;
    if (plvddm::ReadSettingsBlock(bytes, "QK Test Driver 3", 0x4B51, &sections) != kDdmOk) return 0;
    const BYTE* begin = bytes.data();
    const BYTE* end = begin + bytes.size();
    const auto inside = [&](std::span<const BYTE> s) {
        return s.empty() || (s.data() >= begin && s.data() + s.size() <= end);
    };
    for (const auto& section : sections) {
        if (!inside(section.name)) std::abort();
        for (const auto& value : section.values) {
            if (!inside(value.bytes)) std::abort();
            if ((value.flags & 3) == 0 && section.kind < 100 && value.bytes.size() != 4) std::abort();
        }
    }
    return 0;
}
