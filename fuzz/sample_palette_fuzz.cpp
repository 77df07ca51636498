// Feeds bytes to the reader of the image-settings sample, as a resource library's RT_BITMAP
// resource reaches it, and adjusts the colours of what it accepts. Nothing may be read outside
// the bytes, and an accepted sample's rows lie inside them.

#include "fuzz/fuzz_support.h"

#include "ui/featurectrls/graphics/image_settings_palette.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const BYTE> bytes(data, size);
    Zqpf::CPaletteDib dib;
    if (Zqpf::ReadPaletteDib(bytes, dib) != Zqpf::CPaletteDibKind::kAdjustable) return 0;
    plvfuzz::Check(dib.header.biBitCount == 8 && dib.header.biWidth > 0 && dib.header.biHeight > 0);
    const size_t stride = (static_cast<size_t>(dib.header.biWidth) + 3) / 4 * 4;
    plvfuzz::Check(dib.pixels.size() == stride * static_cast<size_t>(dib.header.biHeight));
    plvfuzz::Check(dib.pixels.data() >= data && dib.pixels.data() + dib.pixels.size() <= data + size);
    // The settings from the first bytes, beyond their range too.
    Zqpf::CColourRange range;
    range.first = data[0];
    range.last = static_cast<WORD>(data[1] | (size > 2 ? data[2] << 8 : 0));
    range.lightness = static_cast<SHORT>(data[3] * 3 - 300);
    range.saturation = static_cast<SHORT>(data[4] - 128);
    range.contrast = static_cast<SHORT>(data[5] - 128);
    Zqpf::AdjustColourRange(dib.colours, range, (data[6] & 1) != 0);
    return 0;
}
