/*
 * Reads an 8-bit, 256-colour bitmap resource and shifts a range of its colours by lightness,
 * saturation and contrast, optionally to grey. ReadPaletteDib checks the bytes and copies them
 * out; AdjustColourRange then changes the colour table alone, and the pixels keep their indexes.
 * Factors and offsets are fixed point with 16 fraction bits.
 */
#include "ui/featurectrls/graphics/image_settings_palette.h"

#include "platform/byte_reader.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr UINT64 kInfoHeaderSize = 40;
constexpr DWORD kCompressionRgb = 0;
constexpr int kSettingLimit = 100;

INT32 Fixed(double value)
{
    return static_cast<INT32>(value * 65536.0); // truncated toward zero
}

BYTE Channel(INT64 value)
{
    if (value < 1) return 0;
    if (value > 255) return 255;
    return static_cast<BYTE>(value);
}

} // namespace

CPaletteDibKind ReadPaletteDib(std::span<const BYTE> resource, CPaletteDib& dib)
{
    CByteReader r(resource);
    const UINT64 headerSize = r.U32At(0);
    const INT64 width = static_cast<INT32>(r.U32At(4));
    const INT64 height = static_cast<INT32>(r.U32At(8));
    const WORD planes = r.U16At(12);
    const WORD bitCount = r.U16At(14);
    const DWORD compression = r.U32At(16);
    const DWORD coloursUsed = r.U32At(32);
    // A larger header is accepted, and the colour table then starts at its stated end.
    if (r.Failed() || headerSize < kInfoHeaderSize || headerSize > resource.size()) return CPaletteDibKind::kDamaged;
    const bool palette = coloursUsed == kPaletteColours || (coloursUsed == 0 && bitCount == 8);
    // With 8 bits, 16 colours is another format, but 4096 cannot be true.
    if (!palette) return bitCount == 8 && coloursUsed > kPaletteColours ? CPaletteDibKind::kDamaged : CPaletteDibKind::kOther;
    if (bitCount != 8 || planes != 1 || compression != kCompressionRgb || width <= 0 || height <= 0)
        return CPaletteDibKind::kDamaged;
    const UINT64 tableSize = kPaletteColours * 4;
    const UINT64 stride = (static_cast<UINT64>(width) * 8 + 31) / 32 * 4;
    const UINT64 pixelBytes = stride * static_cast<UINT64>(height); // both below 2^31: no wrap
    // Table and pixels are checked before anything is copied. The largest sizes multiply to about
    // 2^62, which 64 bits hold.
    if (!r.Fits(headerSize, tableSize) || !r.Fits(headerSize + tableSize, pixelBytes)) return CPaletteDibKind::kDamaged;
    CPaletteDib read;
    read.header.biSize = static_cast<DWORD>(kInfoHeaderSize);
    read.header.biWidth = static_cast<LONG>(width);
    read.header.biHeight = static_cast<LONG>(height);
    read.header.biPlanes = 1;
    read.header.biBitCount = 8;
    read.header.biCompression = kCompressionRgb;
    read.header.biClrUsed = static_cast<DWORD>(kPaletteColours);
    for (size_t i = 0; i < kPaletteColours; ++i) {
        const UINT64 at = headerSize + i * 4;
        read.colours[i] = RGBQUAD{r.U8At(at), r.U8At(at + 1), r.U8At(at + 2), 0};
    }
    read.pixels = r.BytesAt(headerSize + tableSize, pixelBytes);
    if (r.Failed()) return CPaletteDibKind::kDamaged;
    // The caller's dib changes only on success.
    dib = read;
    return CPaletteDibKind::kAdjustable;
}

std::array<INT32, 12> MakeColourMatrix(int lightness, int saturation, int contrast)
{
    const double l = std::clamp(lightness, -kSettingLimit, kSettingLimit);
    const double s = std::clamp(saturation, -kSettingLimit, kSettingLimit);
    const double c = std::clamp(contrast, -kSettingLimit, kSettingLimit);
    // Contrast -100 to 100 gives a gain of 0.7 to 1.3. The second offset term holds white in
    // place: at 1.3 it is -76.5, which takes 331.5 back to 255.
    const double g = 1 + 0.003 * c;
    // Saturation runs from half at -100 to double at 100.
    const double m = s >= 0 ? 1 + 0.01 * s : 1 + 0.005 * s;
    const double offset = 0.5 * l + (1 - g) * 255;
    return {Fixed(0.3 * g + 0.7 * m),  Fixed(0.59 * (g - m)),       Fixed(0.11 * (g - m)),
            Fixed(0.3 * (g - m)),      Fixed(0.59 * g + 0.401 * m), Fixed(0.11 * (g - m)),
            Fixed(0.3 * (g - m)),      Fixed(0.59 * (g - m)),       Fixed(0.11 * g + 0.89 * m),
            Fixed(offset),             Fixed(offset),               Fixed(offset)};
}

void ApplyColourMatrix(const std::array<INT32, 12>& matrix, RGBQUAD& entry)
{
    const INT64 red = entry.rgbRed * 257;
    const INT64 green = entry.rgbGreen * 257;
    const INT64 blue = entry.rgbBlue * 257;
    BYTE out[3];
    for (size_t channel = 0; channel < 3; ++channel) {
        const INT32* c = &matrix[channel * 3];
        const INT64 offset = matrix[9 + channel] >> 16; // rounded down
        // Multiplying by 257 widens a byte to 16 bits; the shifts by 2 and 22 take out the 16
        // fraction bits and those 8 again.
        out[channel] = Channel(offset + (((c[0] >> 2) * red + (c[1] >> 2) * green + (c[2] >> 2) * blue) >> 22));
    }
    entry.rgbRed = out[0];
    entry.rgbGreen = out[1];
    entry.rgbBlue = out[2];
}

void AdjustColourRange(std::array<RGBQUAD, kPaletteColours>& colours, const CColourRange& range, bool monochrome)
{
    if (range.last < range.first || range.last >= kPaletteColours) return;
    // Not just a shortcut: with settings of 0 the matrix has 0.991 for green and would turn 150
    // into 149.
    if (range.lightness != 0 || range.saturation != 0 || range.contrast != 0) {
        const std::array<INT32, 12> matrix = MakeColourMatrix(range.lightness, range.saturation, range.contrast);
        for (size_t i = range.first; i <= range.last; ++i) ApplyColourMatrix(matrix, colours[i]);
    }
    if (!monochrome) return;
    for (size_t i = range.first; i <= range.last; ++i) {
        RGBQUAD& entry = colours[i];
        // Greys stay as they are.
        if (entry.rgbRed == entry.rgbGreen && entry.rgbGreen == entry.rgbBlue) continue;
        // The weights 85, 86 and 85 add up to 256, so 255 is the highest result.
        const BYTE grey = static_cast<BYTE>(((entry.rgbBlue + entry.rgbRed) * 85 + entry.rgbGreen * 86) >> 8);
        entry.rgbRed = entry.rgbGreen = entry.rgbBlue = grey;
    }
}

} // namespace Zqpf
