// The set data of a direct-fax job, over arbitrary bytes, as the document-event side hands it to
// the renderer: taken only when every record its count names lies within it and every text, the
// head's two and each record's three, ends inside its field; then every record loads, with the
// texts behind it, and reads as its destination's texts, and the one past the count does not.

#include "render/engine/XLPDEV.h"
#include "render/shell/job/stream/fax_sets.h"
#include "render/shell/job/stream/generated_page.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool Terminated(const BYTE* text, DWORD size)
{
    for (DWORD at = 0; at + 1 < size; at += 2)
        if (text[at] == 0 && text[at + 1] == 0) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> block(data, data + size);
    XLPDEV pdev{};
    XLFaxSetOptions options{};
    options.setsHaveSettings = 1;
    options.setCount = 1;
    const int taken = XLReceiveFaxSets(&pdev, block.empty() ? nullptr : block.data(), DWORD(block.size()), options);
    WORD count = 0;
    if (block.size() >= kXLSetCountOffset + 2) std::memcpy(&count, block.data() + kXLSetCountOffset, 2);
    bool holds = block.size() >= kXLSetHeadSize &&
                 block.size() >= kXLSetHeadSize + std::size_t(kXLSetRecordSize) * count &&
                 Terminated(block.data() + kXLSetFirstTextOffset, kXLSetFirstTextSize) &&
                 Terminated(block.data() + kXLSetSecondTextOffset, kXLSetSecondTextSize);
    for (DWORD i = 0; holds && i < count; ++i)
        for (int t = 0; t < 3; ++t)
            holds = holds && Terminated(block.data() + kXLSetHeadSize + kXLSetRecordSize * i +
                                            kXLSetRecordTextOffsets[t],
                                        kXLSetRecordTextSizes[t]);
    plvfuzz::Check((taken == 0) == holds);
    plvfuzz::Check(pdev.escapeReplayCount == (holds ? 1u : 0u));
    if (holds) {
        std::vector<BYTE> buffer(kXLSetBufferSize);
        // Every record would be too slow for the largest counts; the first ones and the last.
        for (DWORD i = 0; i < count; i = i < 8 ? i + 1 : (i < count - 1u ? count - 1u : count)) {
            plvfuzz::Check(XLLoadSetSettings(&pdev, i, buffer.data()) == 0);
            plvfuzz::Check(std::memcmp(buffer.data(), block.data() + kXLSetHeadSize + kXLSetRecordSize * i,
                                       kXLSetRecordSize) == 0);
            plvfuzz::Check(Terminated(buffer.data() + kXLSetRecordSize, kXLSetFirstTextSize));
            plvfuzz::Check(Terminated(buffer.data() + kXLSetRecordSize + kXLSetFirstTextSize, kXLSetSecondTextSize));
            const XLSetDestination destination = XLReadSetDestination(buffer.data());
            for (int t = 0; t < 3; ++t)
                plvfuzz::Check(destination.texts[t].size() * 2 < kXLSetRecordTextSizes[t]);
            plvfuzz::Check(destination.texts[4].size() * 2 < kXLSetSecondTextSize);
        }
        plvfuzz::Check(XLLoadSetSettings(&pdev, count, buffer.data()) == -1);
    }
    XLFreeFaxSets(&pdev);
    plvfuzz::Check(pdev.escapeReplayCount == 0 && pdev.faxSets.block == nullptr);
    return 0;
}
