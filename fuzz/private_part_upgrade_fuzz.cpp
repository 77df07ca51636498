// Feeds bytes as an application's private DEVMODE part to the conversion into a current
// default part: the readable bytes are bounded by the part's sizes and the bytes given, the copy
// never leaves the output buffer and never writes the output's header. Anything else, or a read
// out of bounds, is a finding.
#include "framework/model/devmode/CDevmodeHandler.h"
#include "framework/settings/private_part.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0x20000) return 0;
    // The first two bytes choose the output's size; the rest is the part, in a buffer of exactly
    // its size.
    const DWORD outputSize = Zqpf::kPrivatePartHeaderSize + ((DWORD(data[0]) << 8 | data[1]) % 2048);
    const size_t length = size - 2;
    auto part = std::make_unique<BYTE[]>(length ? length : 1);
    if (length) std::memcpy(part.get(), data + 2, length);

    const std::span<const BYTE> readable = Zqpf::ReadablePart(part.get(), length);
    plvfuzz::Check(readable.size() <= length);
    if (!readable.empty()) plvfuzz::Check(readable.data() == part.get());

    auto output = std::make_unique<BYTE[]>(outputSize);
    std::memset(output.get(), 0x5C, outputSize);
    for (size_t at : {0u, 12u}) std::memcpy(output.get() + at, &outputSize, 4);
    const DWORD model = 0x0C40;
    std::memcpy(output.get() + 24, &model, 4);
    std::vector<BYTE> header(output.get(), output.get() + 24);
    (void)Zqpf::UpgradePrivatePart(readable, output.get(), outputSize);
    plvfuzz::Check(std::memcmp(header.data(), output.get(), 24) == 0);
    (void)Zqpf::EffectiveVersion(readable);
    (void)Zqpf::IsOwnPart(readable);
    return 0;
}
