// The stored TrueType font substitution table ("FontSubTable") over arbitrary bytes: other
// components of the package and other processes write it. The entries read must write back to
// a table that reads as the same entries.

#include "framework/model/fonts/CFontSubstitute.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto entries = Zqpf::ParseFontSubTable(std::span<const BYTE>(data, size));
    size_t bytes = 2;
    for (const auto& entry : entries) {
        plvfuzz::Check(!entry.first.empty());
        bytes += 2 * (entry.first.size() + entry.second.size()) + 4;
    }
    plvfuzz::Check(entries.empty() || bytes <= size + 2);
    const auto again = Zqpf::BuildFontSubTable(entries);
    plvfuzz::Check(again.size() == bytes);
    plvfuzz::Check(Zqpf::ParseFontSubTable(again) == entries);
    return 0;
}
