// Feeds bytes to the checker of stored value layouts, as a layout blob read from the printer's
// data for the sample model's description. Whatever is accepted must describe a buffer that
// every value item reads and writes inside: each item is made over a buffer of exactly the
// layout's size, given a few texts and read back. Anything else, or a read or write out of
// bounds, is a finding.
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/description/CFeatureDataCache.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "fuzz/fuzz_support.h"

#include "platform/paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using Zqpf::CFeatureLayoutEntry;

using plvfuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Zqpf::CDeviceDescription_PlugIn_bin& d = plvfuzz::SampleDescription();
    std::vector<CFeatureLayoutEntry> entries;
    DWORD bufferSize = 0;
    std::string error;
    if (!Zqpf::CFeatureDataCache::DecodeLayout(std::span<const BYTE>(data, size), d, &entries, &bufferSize,
                                               &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(bufferSize <= Zqpf::kMaxFeatureDataSize);
    UINT64 end = 0;
    for (const CFeatureLayoutEntry& e : entries) {
        Check(e.offset == end);
        end += e.ByteSize();
    }
    Check(end == bufferSize);
    // The items get a buffer of exactly the layout's size: a byte beyond it is an overflow.
    auto buffer = std::make_unique<BYTE[]>(bufferSize == 0 ? 1 : bufferSize);
    for (const CFeatureLayoutEntry& e : entries) {
        std::unique_ptr<Zqpf::CFeatureOnDevmode> item;
        if (e.IsPickOne())
            item = std::make_unique<Zqpf::CFeatureOnDevmode_pickOne>(&d, e);
        else
            item = std::make_unique<Zqpf::CFeatureOnDevmode_any>(&d, e);
        std::string defaultText;
        Check(item->GetDefaultOption(&defaultText));
        for (const char* text :
             {defaultText.c_str(), "1", "-1", "0a0b0c", "a long text that fills every slot"}) {
            (void)item->SetText(buffer.get(), text);
            const char* back = nullptr;
            (void)item->GetText(buffer.get(), &back);
        }
    }
    return 0;
}
