// The job-information record's serialised form over arbitrary bytes: the rendering plug-in reads
// it from a block that another process sent (Deserialize), and the application's override block
// (SetOverrides).

#include "framework/jobheader/CJobInfo.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> SerializeOf(const Zqpf::CJobInfo& info)
{
    std::vector<BYTE> out(info.GetSerializedSize());
    plvfuzz::Check(info.Serialize(out.data(), out.size()) == out.size());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> block(data, data + size);
    Zqpf::CJobInfo info;
    info.SetUtf8(size % 2 == 1);
    const std::vector<BYTE> before = SerializeOf(info);
    if (!info.Deserialize(block)) {
        // A refused block applies nothing.
        plvfuzz::Check(SerializeOf(info) == before);
    } else {
        // What was accepted serialises into a block that reads back into the same record.
        const std::vector<BYTE> once = SerializeOf(info);
        Zqpf::CJobInfo again;
        again.SetUtf8(info.IsUtf8());
        plvfuzz::Check(again.Deserialize(once));
        plvfuzz::Check(SerializeOf(again) == once);
        for (UINT id = 0; id < Zqpf::CJobInfo::kDescriptorCount; ++id) {
            const std::string text = info.GetItemString(id);
            plvfuzz::Check(text.size() < 102848);
            std::u16string wide;
            info.GetItemW(id, wide, 4096);
            info.GetOverrideItemW(id, wide, 522);
        }
    }
    if (info.SetOverrides(block)) plvfuzz::Check(size >= Zqpf::CJobInfo::kOverrideBlockSize);
    return 0;
}
