// The host's metafile walker over arbitrary bytes, as users hand it their files: it must never
// read past them or loop, and an accepted file's records must account for all of it.

#include "host/emf_player.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plvhost::CEmfSummary summary;
    std::string error;
    const bool accepted = plvhost::WalkEmf(std::span<const BYTE>(data, size), &summary, &error);
    plvfuzz::Check(accepted == error.empty());
    if (accepted) plvfuzz::Check(summary.records >= 2 && summary.drawingRecords + 2 == summary.records &&
                                 static_cast<size_t>(summary.records) * 8 <= size);
    return 0;
}
