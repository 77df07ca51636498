// The renderer's reading of an input ICC profile over arbitrary bytes, as a damaged or hostile
// profile file named by the settings would reach it: the header, the tag table, the curves, the
// colorants and the colour tables must be read within the file, and whatever transform results
// must convert pixels without reading past its tables.

#include "render/engine/color/XLColorMath.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Exactly `size` bytes, so that a read past them is seen.
    const std::vector<BYTE> file(data, data + size);
    XLColorTransform t{};
    t.mode = kXLTransformNone;
    const int result = XLParseIccProfile(&t, file.data(), file.size());
    plvfuzz::Check(result == 0 || (result <= -3 && result >= -8 && result != -4 && t.mode == kXLTransformNone));
    if (result == 0) {
        plvfuzz::Check(t.mode == kXLTransformMatrix || (t.mode == kXLTransformLut && t.lut));
        BYTE pixels[8 * 3];
        for (int i = 0; i < 8 * 3; ++i) pixels[i] = static_cast<BYTE>((i & 1) ? 255 : i * 11);
        XLConvertPixels(&t, pixels, pixels, 8);
    }
    XLFreeColorTransform(&t);
    return 0;
}
