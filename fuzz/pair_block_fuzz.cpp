// The block of feature and value pairs that the renderer answers to a job query, read by
// ParsePairBlock: the pairs must come from inside the block, and end at an empty name.
#include "framework/model/features/option_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the block is a finding.
    const std::vector<BYTE> block(data, data + size);
    size_t bytes = 0;
    for (const auto& [name, value] :
         Zqpf::ParsePairBlock(std::span<const BYTE>(block.data(), block.size()))) {
        if (name.empty()) std::abort();
        bytes += name.size() + value.size() + 2;
    }
    if (bytes > size) std::abort();
    return 0;
}
