// The render data block that the UI plug-in hands the rendering plug-in, over arbitrary bytes:
// the document information walks it as outside input (ParseRenderData). The answer is the
// block's size only when every item was taken; what it keeps lies within the block.

#include "render/shell/plugin/DocumentInfo.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> block(data, data + size);
    DocumentInfoBase info;
    const LONG answer = info.ParseRenderData(nullptr, ULONG(block.size()), block.empty() ? nullptr : block.data(),
                                             nullptr);
    plvfuzz::Check(answer == -1 || answer == LONG(block.size()));
    const std::vector<BYTE>* kept[] = {&info.SessionData(), &info.SettingsList(), &info.MarkingSettings(),
                                       &info.MarkingData(), &info.m_status};
    for (const std::vector<BYTE>* one : kept)
        plvfuzz::Check(one->size() <= block.size());
    return 0;
}
