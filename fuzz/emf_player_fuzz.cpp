// The host's metafile walker and player over arbitrary bytes, as users hand it their files: they
// must never read past them or loop, and an accepted file's records must account for all of it.
// The player draws onto a surface without a device context, so every drawing call it makes is
// refused and only the reading of the records is exercised.

#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <set>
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
    if (accepted) {
        SURFOBJ surface{};
        std::set<DWORD> named;
        plvhost::CEmfPlayback playback;
        std::string playError;
        const bool played = plvhost::PlayEmf(std::span<const BYTE>(data, size), &surface, 600, POINTL{100, 100}, &named,
                                             &playback, &playError);
        plvfuzz::Check(played == playError.empty() && playback.failed == playback.played);
    }
    return 0;
}
