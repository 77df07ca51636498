#pragma once
// The sample picture of the image-settings previews: an 8-bit DIB of the resource libraries
// whose colour table is recomputed for the lightness, saturation and contrast settings, so that
// only the 256 colours change and the pixels are used as they are.
//
// ReadPaletteDib is the checked reader of such a resource (outside input: the resource library
// may be damaged). AdjustColourTable and the matrix functions compute the colours.

#include "platform/gdi.h"

#include <array>
#include <span>

namespace Zqpf {

inline constexpr size_t kPaletteColours = 256;

struct CPaletteDib
{
    BITMAPINFOHEADER header{};                       // biSize 40 whatever the resource's was
    std::array<RGBQUAD, kPaletteColours> colours{};  // the resource's colour table
    std::span<const BYTE> pixels;                    // biHeight rows, within the resource
};

enum class CPaletteDibKind
{
    kAdjustable, // an 8-bit DIB of 256 colours whose rows all lie in the resource
    kOther,      // a DIB of another kind, loaded as it is
    kDamaged,    // a resource that does not hold what its header says: no picture
};

// Reads a packed DIB (header, colour table, pixels). kAdjustable only when biClrUsed is 256, or
// 0 with 8 bits, and the header (at least 40 bytes), the colour table and biHeight rows of
// biWidth bytes rounded up to whole DWORDs all fit in `resource`; an 8-bit DIB of more than 256
// colours, a negative or zero size, another compression than BI_RGB or rows beyond the end are
// kDamaged. `dib` is filled only for kAdjustable; its pixels borrow `resource`.
CPaletteDibKind ReadPaletteDib(std::span<const BYTE> resource, CPaletteDib& dib);

// The colour matrix of (lightness, saturation, contrast), each clamped to [-100, 100], in 16.16
// fixed point: nine coefficients (red from red, green, blue; green from ...; blue from ...) and
// three equal offsets.
std::array<INT32, 12> MakeColourMatrix(int lightness, int saturation, int contrast);
// One colour-table entry through the matrix, each channel held to 0..255.
void ApplyColourMatrix(const std::array<INT32, 12>& matrix, RGBQUAD& entry);

struct CColourRange
{
    WORD first = 0;
    WORD last = 0;
    SHORT lightness = 0;
    SHORT saturation = 0;
    SHORT contrast = 0;
};
// Adjusts entries first to last (nothing when last < first or last is beyond the table): the
// matrix when any setting is not 0, then, for monochrome output, grey for every entry whose
// channels differ.
void AdjustColourRange(std::array<RGBQUAD, kPaletteColours>& colours, const CColourRange& range, bool monochrome);

} // namespace Zqpf
