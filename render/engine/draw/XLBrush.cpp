/*
 * Turns GDI brushes, mixes and line attributes into page stream operators for the pen and the
 * brush. XLDrvRealizeBrush stores a pattern or a hatch number with its palette in a record kept
 * with the brush; XLSelectBrush later fetches that record and leads it to a solid colour, a
 * two-colour pattern or a colour pattern. Colours go through XLConvertBrushColors on the way,
 * except those that serve as a mask. XLSelectSolidColor leaves the transfer mode to its callers,
 * which set it first. The select functions return 1 for success, whereas the operator calls
 * beneath them return 0.
 */
#include "render/engine/draw/XLBrush.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/image/XLImage.h"
#include "render/shell/job/image/image_blit.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/errors.h"

namespace {

// A length of the engine's floats as a 16-bit count of pixels (negative, NaN and huge values
// held to the range).
WORD ClampLength(float value)
{
    // The negated test also catches NaN, for which every comparison is false. Fractions are cut
    // off below: 2.9 gives 2.
    if (!(value > 0.0f)) return 0;
    return value >= 65535.0f ? WORD{65535} : static_cast<WORD>(value);
}

LONG ClampLong(float value)
{
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<LONG>(std::clamp(value, -65535.0f, 65535.0f));
}

// Binary raster operation (mix & 15) to the pattern ROP3 of the same logic.
constexpr BYTE kRop2ToRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                  0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// The six hatches, 16 x 16, one 16-bit row each (0 bits draw the two-pixel lines).
constexpr WORD kHatches[6][16] = {
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0000, 0x0000, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
     0xFFFF, 0xFFFF},
    {0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F,
     0xFE7F, 0xFE7F},
    {0x3FFF, 0x9FFF, 0xCFFF, 0xE7FF, 0xF3FF, 0xF9FF, 0xFCFF, 0xFE7F, 0xFF3F, 0xFF9F, 0xFFCF, 0xFFE7, 0xFFF3, 0xFFF9,
     0xFFFC, 0x7FFE},
    {0x7FFE, 0xFFFC, 0xFFF9, 0xFFF3, 0xFFE7, 0xFFCF, 0xFF9F, 0xFF3F, 0xFE7F, 0xFCFF, 0xF9FF, 0xF3FF, 0xE7FF, 0xCFFF,
     0x9FFF, 0x3FFF},
    {0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0x0000, 0x0000, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F, 0xFE7F,
     0xFE7F, 0xFE7F},
    {0x3FFE, 0x9FFC, 0xCFF9, 0xE7F3, 0xF3E7, 0xF9CF, 0xFC9F, 0xFE3F, 0xFE3F, 0xFC9F, 0xF9CF, 0xF3E7, 0xE7F3, 0xCFF9,
     0x9FFC, 0x3FFE},
};
// The values of the background mode: opaque paints both colours of a pattern, transparent only
// that of the 0 bits.
constexpr int kOpaque = 1;
constexpr int kTransparent = 2;

// The ROP3 codes a pen keeps; a pen draws with copy-pen otherwise.
BYTE PenRop(BYTE rop)
{
    return rop == 0xA0 || rop == 0xAA || rop == 0xF0 || rop == 0xFA ? rop : 0xF0;
}

// Only the plain pen target is narrowed to the pen's operations; a brush, or both targets at once,
// gets the operation as given.
int SetRopFor(XLPDEV* pdev, int target, BYTE rop)
{
    return XLSetROP(pdev, target == kXLTargetPen ? PenRop(rop) : rop);
}

} // namespace

// Mixes run from 1 to 16, so masking with 15 moves 16 (white) to index 0, which is why the table
// starts with 0xFF. Mix 13 (copy pen) gives 0xF0 and mix 11 (no operation) gives 0xAA.
BYTE XLRop2ToRop3(ULONG rop2)
{
    return kRop2ToRop3[rop2 & 15];
}

// Searches the table backwards from the code to its index; index 0 is returned as 16, its mix
// value. A code outside the table counts as copy pen, 13, so callers can compare the result with
// the R2 constants without a failure case.
ULONG XLRop3ToRop2(BYTE rop3)
{
    for (ULONG i = 0; i < 16; ++i)
        if (kRop2ToRop3[i] == rop3) return i == 0 ? 16 : i;
    return 13;
}

// The low byte of a mix is the foreground operation and the next byte the background one: 0x0B0D
// gives 0xF0 and 0xAA, a pattern copied with its background left alone.
XLRopPair XLRopPairFromMix(MIX mix)
{
    return XLRopPair{XLRop2ToRop3(mix & 0xFF), XLRop2ToRop3((mix >> 8) & 0xFF)};
}

// Takes tightly packed pixels, blue first, and returns 0 on failure, 1 when `out` holds three
// bytes a pixel in the same order, or 2 when it holds one gray byte a pixel. Callers must size
// `out` for three bytes a pixel in either case, and must look at the result before reading it.
int XLConvertBrushColors(XLPDEV* pdev, const BYTE* pixels, DWORD width, DWORD height, BYTE* out, bool text)
{
    if (!pdev || !pixels || !out || width == 0 || height == 0) return 0;
    XLColorConv* cc = XLColorConvOf(pdev);
    if (!cc) {
        // Before the job's colour conversion exists colours pass as they are.
        std::memmove(out, pixels, static_cast<size_t>(width) * height * 3);
        return 1;
    }
    // The page's colour detection first; its colour verdict is trusted by the conversion.
    int verdict = 0;
    if (XLDetectImageColorKind(&verdict, nullptr, pdev, pixels, width, height, nullptr, 0, kXLPixelDirectColor, 24) != 0)
        return 0;
    const int kind = XLColorConvConvertBrush(cc, verdict, pdev, pixels, out, width, height,
                                             text ? kXLObjectText : kXLObjectGraphics, 1);
    // Another kind has no layout that the callers could read, so it counts as failure.
    return kind == 1 || kind == 2 ? kind : 0;
}

// Converts the colour as a single pixel and writes it for the pen, the brush or both. With both, a
// failure at the brush leaves the pen already changed.
int XLSelectSolidColor(XLPDEV* pdev, ULONG color, int target, bool text)
{
    if (!pdev) return 0;
    // The colour's bytes lie blue, green, red from the low end.
    const BYTE pixel[3] = {static_cast<BYTE>(color), static_cast<BYTE>(color >> 8), static_cast<BYTE>(color >> 16)};
    BYTE out[3] = {};
    const int kind = XLConvertBrushColors(pdev, pixel, 1, 1, out, text);
    if (kind == 0) return 0;
    const bool gray = kind == 2;
    const BYTE space = gray ? kXLColorGray : kXLColorRGB;
    if (target == kXLTargetPen || target == kXLTargetBoth) {
        // The colour space goes out before the colour it describes. The operators take red first,
        // so the converted bytes are passed in reverse: 0xFF8000 without a change arrives as FF,
        // 80, 00.
        if (XLSetColorSpace(pdev, space) != 0 ||
            (gray ? XLSetPenGray(pdev, out[0]) : XLSetPenRGB(pdev, out[2], out[1], out[0])) != 0)
            return 0;
    }
    if (target == kXLTargetBrush || target == kXLTargetBoth) {
        if (XLSetColorSpace(pdev, space) != 0 ||
            (gray ? XLSetBrushGray(pdev, out[0]) : XLSetBrushRGB(pdev, out[2], out[1], out[0])) != 0)
            return 0;
    }
    return 1;
}

namespace {

// Paint and source get the same mode, 0 for opaque and 1 for transparent. Returns 0 for success
// like the operators, not 1 like the select functions.
int SetTransfer(XLPDEV* pdev, BYTE mode)
{
    return XLSetPaintTxMode(pdev, mode) == 0 && XLSetSourceTxMode(pdev, mode) == 0 ? 0 : -1;
}

// The palette lies behind the rows, whose size varies, so it is found through the stored offset;
// the rows start right after the head.
const ULONG* Palette(const XLRealizedBrush* b)
{
    return reinterpret_cast<const ULONG*>(reinterpret_cast<const BYTE*>(b) + b->paletteOffset);
}

const BYTE* Rows(const XLRealizedBrush* b)
{
    return reinterpret_cast<const BYTE*>(b) + sizeof(XLRealizedBrush);
}

// An index past the stored palette reads as 0, black, so a record without a palette can still be
// selected.
ULONG Entry(const XLRealizedBrush* b, DWORD index)
{
    return index < b->paletteCount ? Palette(b)[index] : 0;
}

// Converts `count` palette entries (red, green, blue each) through the brush path: in place,
// either still three bytes an entry (*space RGB) or one gray byte an entry (*space gray).
bool ConvertPalette(XLPDEV* pdev, BYTE* palette, DWORD count, bool text, BYTE* space)
{
    // The palette is converted as an image one pixel high. The separate buffers make the in-place
    // result possible, and they swap red and blue for the converter's order and back.
    std::vector<BYTE> pixels(static_cast<size_t>(count) * 3), out(static_cast<size_t>(count) * 3);
    for (DWORD i = 0; i < count; ++i) {
        pixels[i * 3] = palette[i * 3 + 2];
        pixels[i * 3 + 1] = palette[i * 3 + 1];
        pixels[i * 3 + 2] = palette[i * 3];
    }
    const int kind = XLConvertBrushColors(pdev, pixels.data(), count, 1, out.data(), text);
    if (kind == 0) return false;
    *space = kind == 2 ? kXLColorGray : kXLColorRGB;
    for (DWORD i = 0; i < count; ++i) {
        if (kind == 2) {
            // Gray entries are packed: entry i moves from byte 3i to byte i, so a palette of 16
            // entries shrinks from 48 bytes to 16.
            palette[i] = out[i];
        } else {
            palette[i * 3] = out[i * 3 + 2];
            palette[i * 3 + 1] = out[i * 3 + 1];
            palette[i * 3 + 2] = out[i * 3];
        }
    }
    return true;
}

// As ConvertPalette for the first `count` entries, but those whose bit is set in `exact` (bit 0
// the first) pass unconverted: the black and white of a raster-operation pass are a mask, not
// colours, and must reach the page as they are in the space of the converted ones.
bool ConvertPaletteExcept(XLPDEV* pdev, BYTE* palette, DWORD count, unsigned exact, BYTE* space)
{
    // The buffers hold two entries, so `count` must not exceed 2. The original is kept because the
    // palette is overwritten in the layout of the resulting space.
    BYTE original[6] = {}, chosen[6] = {};
    std::memcpy(original, palette, static_cast<size_t>(count) * 3);
    DWORD n = 0;
    for (DWORD i = 0; i < count; ++i)
        if (!((exact >> i) & 1)) std::memcpy(chosen + 3 * n++, original + 3 * i, 3);
    *space = kXLColorRGB;
    // When each entry is exact nothing is converted and the space stays RGB. Otherwise the
    // converted entries decide the space for the exact ones too.
    if (n > 0 && !ConvertPalette(pdev, chosen, n, false, space)) return false;
    for (DWORD i = 0, k = 0; i < count; ++i) {
        const bool converted = !((exact >> i) & 1);
        // An exact entry gives its first byte as its gray value, which fits black and white
        // because their three bytes are equal.
        if (*space == kXLColorGray) palette[i] = converted ? chosen[k++] : original[3 * i];
        else std::memcpy(palette + 3 * i, converted ? chosen + 3 * k++ : original + 3 * i, 3);
    }
    return true;
}

// Gives the printed length of a pattern side in device pixels. The scale counts 1200ths of an inch
// for each pattern pixel: 16 pixels at 600 dpi with scale 4 give 16 * 600 * 4 / 1200 = 32. The
// product is formed in 64 bits, and the result is at least 1 so that a tiny pattern does not
// vanish.
WORD DestinationLength(XLPDEV* pdev, LONG pixels, bool notHatch, LONG patternResolution)
{
    const LONG resolution = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    const LONGLONG length = static_cast<LONGLONG>(pixels) * (resolution > 0 ? resolution : 600) *
                            XLPatternScale(pdev, notHatch, patternResolution) / 1200;
    return static_cast<WORD>(std::clamp<LONGLONG>(length, 1, 65535));
}

// The pattern origin is a signed 16-bit pair; holding it to the range keeps a far origin from
// wrapping round to the other sign.
SHORT OriginCoordinate(LONG value)
{
    return static_cast<SHORT>(std::clamp<LONG>(value, -32768, 32767));
}

// Completes the pattern with its origin and sends it. Targets other than the pen go to the brush,
// so callers split the combined target first. The palette and data pointers must stay valid during
// this call, as they often point to the caller's locals.
int WritePattern(XLPDEV* pdev, int target, XLRasterPattern& pattern, const POINTL* origin)
{
    pattern.originX = origin ? OriginCoordinate(origin->x) : 0;
    pattern.originY = origin ? OriginCoordinate(origin->y) : 0;
    return (target == kXLTargetPen ? XLSetPenPattern(pdev, pattern) : XLSetBrushPattern(pdev, pattern)) == 0 ? 1 : 0;
}

} // namespace

// Returns the size of a pattern pixel in 1200ths of an inch. With parameter 386 at 1 it is a
// device pixel, 2 at 600 dpi, for hatches too. Otherwise the given resolution comes before
// parameter 348: 150 gives 1200 / 150 = 8, and a hatch gets half of that, 4.
LONG XLPatternScale(XLPDEV* pdev, bool notHatch, LONG givenResolution)
{
    const LONG resolution = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    if (XLGetParam(pdev, 386, kXLTypeUShort) == 1 && resolution > 0) return std::max<LONG>(1, 1200 / resolution);
    const LONG patternResolution =
        givenResolution > 0 ? givenResolution : static_cast<LONG>(XLGetParam(pdev, 348, kXLTypeUShort));
    // Without a pattern resolution a pattern pixel is a device pixel.
    LONG scale = patternResolution > 0 ? 1200 / patternResolution : (resolution > 0 ? 1200 / resolution : 2);
    if (!notHatch) scale /= 2;
    // The integer divisions reach 0 for resolutions above 1200 and for a halved 1; a scale of 0
    // would collapse the pattern.
    return std::max<LONG>(1, scale);
}

// Stores the brush as one block: head, rows, palette. A hatch below 6 stores no rows, only its
// number and palette. Patterns of 16, 24 and 32 bits are stored with 24 bits a pixel, while 1, 4
// and 8 bits keep their indices, whose colours are looked up in the palette on selection.
// XLSelectBrush reads the block back through BRUSHOBJ_pvGetRbrush.
BOOL XLDrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG hatch)
{
    XLPDEV* pdev = XLContextFromSurface(target);
    if (!brush || !pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONG width = 0, height = 0;
    DWORD bits = 0, format = 0, rowBytes = 0;
    if (hatch >= 6) {
        if (!pattern || !pattern->pvScan0 || pattern->sizlBitmap.cx <= 0 || pattern->sizlBitmap.cy <= 0) return FALSE;
        switch (pattern->iBitmapFormat) {
        case BMF_1BPP: bits = 1, format = 1; break;
        case BMF_4BPP: bits = 4, format = 2; break;
        case BMF_8BPP: bits = 8, format = 3; break;
        case BMF_16BPP:
        case BMF_24BPP:
        case BMF_32BPP: bits = 24, format = kXLBrushFormat24; break;
        default: return FALSE;
        }
        width = pattern->sizlBitmap.cx;
        height = pattern->sizlBitmap.cy;
        // The limit keeps the size arithmetic below within 32 bits: 4096 * 4096 pixels of 3 bytes
        // are about 50 million bytes. It also keeps the sides within the pattern's 16-bit fields.
        if (width > 4096 || height > 4096) return FALSE;
        // Rows are rounded up to whole 4-byte units: 10 pixels of 1 bit take 4 bytes, and 5 pixels
        // of 24 bits take 16 instead of 15.
        rowBytes = (static_cast<DWORD>(width) * bits + 31) / 32 * 4;
    }
    const DWORD paletteCount = xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate ? std::min<ULONG>(xlate->cEntries, 256) : 0;
    const DWORD rowsSize = rowBytes * static_cast<DWORD>(height);
    const DWORD size = static_cast<DWORD>(sizeof(XLRealizedBrush)) + rowsSize + paletteCount * 4;
    // GDI owns this memory and releases it with the brush, so the failure paths here have nothing
    // to free.
    auto* record = static_cast<BYTE*>(BRUSHOBJ_pvAllocRbrush(brush, size));
    if (!record) return FALSE;
    auto* head = reinterpret_cast<XLRealizedBrush*>(record);
    *head = XLRealizedBrush{width, height, format, static_cast<WORD>((pattern ? pattern->fjBitmap : 0) | BMF_TOPDOWN),
                            paletteCount, static_cast<DWORD>(sizeof(XLRealizedBrush)) + rowsSize, hatch, rowBytes};
    if (paletteCount) std::memcpy(record + head->paletteOffset, xlate->pulXlate, paletteCount * 4);
    if (hatch < 6) return TRUE;
    BYTE* rows = record + sizeof(XLRealizedBrush);
    const ULONG sourceFormat = pattern->iBitmapFormat;
    for (LONG y = 0; y < height; ++y) {
        // The stride is negative for a bottom-up bitmap; the signed 64-bit product then steps
        // backwards, and the stored rows come out top down, as the flag in the head says.
        const BYTE* in = static_cast<const BYTE*>(pattern->pvScan0) + static_cast<LONGLONG>(y) * pattern->lDelta;
        BYTE* out = rows + static_cast<size_t>(y) * rowBytes;
        if (sourceFormat == BMF_16BPP || sourceFormat == BMF_32BPP) {
            for (LONG x = 0; x < width; ++x) {
                const ULONG pixel = sourceFormat == BMF_16BPP ? ULONG(in[x * 2] | (in[x * 2 + 1] << 8))
                                                              : ULONG(in[x * 4] | (in[x * 4 + 1] << 8) |
                                                                      (in[x * 4 + 2] << 16) | (ULONG(in[x * 4 + 3]) << 24));
                // Translation happens now because the translation object comes with this call,
                // whereas the stored record is read later without it.
                const ULONG color = XLATEOBJ_iXlate(xlate, pixel);
                out[x * 3] = static_cast<BYTE>(color);
                out[x * 3 + 1] = static_cast<BYTE>(color >> 8);
                out[x * 3 + 2] = static_cast<BYTE>(color >> 16);
            }
        } else {
            // Copies only the bytes that hold pixels, as the source stride may differ from the
            // stored row length.
            std::memcpy(out, in, (static_cast<size_t>(width) * bits + 7) / 8);
        }
    }
    return TRUE;
}

// Selects a two-colour pattern in which `first` colours the 0 bits and `second` the 1 bits; with a
// transparent background only the 0 bits are drawn. Bits of `exact` mark palette entries that pass
// unconverted, bit 0 for `first` and bit 1 for `second`. Cases that need no pattern end early as a
// solid colour or an empty pen or brush.
int XLSelectMonoPattern(XLPDEV* pdev, int target, int background, ULONG first, ULONG second, const POINTL* origin,
                        LONG width, LONG height, DWORD rowBytes, const BYTE* rows, bool hatch,
                        LONG patternResolution, unsigned exact)
{
    if (!pdev || !rows || width <= 0 || height <= 0) return 0;
    if (target == kXLTargetBoth)
        return XLSelectMonoPattern(pdev, kXLTargetPen, background, first, second, origin, width, height, rowBytes,
                                   rows, hatch, patternResolution, exact) &&
               XLSelectMonoPattern(pdev, kXLTargetBrush, background, first, second, origin, width, height, rowBytes,
                                   rows, hatch, patternResolution, exact);
    auto solid = [&](ULONG color) {
        return SetTransfer(pdev, 0) == 0 && XLSelectSolidColor(pdev, color, target, false) ? 1 : 0;
    };
    // Equal colours make the bits irrelevant, so the rows need not be scanned.
    if (background == kOpaque && first == second) return solid(first);
    // A pattern of one bit value throughout is one colour, or nothing.
    const bool firstBit = (rows[0] & 0x80) != 0;
    // Compares each pixel with the first one, leftmost bit highest, and leaves out the padding
    // bits behind `width`, which may differ without being visible.
    bool uniform = true;
    for (LONG y = 0; uniform && y < height; ++y) {
        const BYTE* row = rows + static_cast<size_t>(y) * rowBytes;
        for (LONG x = 0; x < width; ++x) {
            if (((row[x / 8] >> (7 - x % 8)) & 1) != (firstBit ? 1 : 0)) {
                uniform = false;
                break;
            }
        }
    }
    if (uniform) {
        if (background == kOpaque) return solid(firstBit ? second : first);
        if (!firstBit) return solid(first);
        // Transparent and made of 1 bits only: nothing is to be drawn, so a null pen or brush
        // takes the place of the pattern.
        return (target == kXLTargetPen ? XLSetNullPen(pdev) : XLSetNullBrush(pdev)) == 0 ? 1 : 0;
    }
    const bool transparent = background == kTransparent;
    if (SetTransfer(pdev, transparent ? 1 : 0) != 0) return 0;
    auto rgb = [](ULONG color, BYTE* out) {
        out[0] = static_cast<BYTE>(color >> 16);
        out[1] = static_cast<BYTE>(color >> 8);
        out[2] = static_cast<BYTE>(color);
    };
    // Entry 0 is `first` and entry 1 is `second`, or white when transparent. In the transparent
    // case only entry 0 is converted, and entry 1 is written afterwards in the space that the
    // conversion chose.
    BYTE palette[6];
    rgb(first, palette);
    rgb(transparent ? 0xFFFFFF : second, palette + 3);
    // A transparent pattern converts only its drawn colour; white is what it lets through.
    BYTE space = kXLColorRGB;
    WORD paletteLength = 6;
    if (!ConvertPaletteExcept(pdev, palette, transparent ? 1 : 2, exact, &space)) return 0;
    if (space == kXLColorGray) {
        // Conversion has packed the palette to one byte an entry, so white goes to byte 1 here,
        // but to bytes 3 to 5 in the RGB branch.
        if (transparent) palette[1] = 255;
        // White is what a transparent pattern lets through: its drawn colour must not be white.
        if (transparent && palette[0] == 255) palette[0] = 254;
        paletteLength = 2;
    } else {
        if (transparent) palette[3] = palette[4] = palette[5] = 255;
        // The same step as for gray: pure white would be let through like the background, so the
        // drawn colour becomes 254 in each component, nearly white but still drawn.
        if (transparent && palette[0] == 255 && palette[1] == 255 && palette[2] == 255)
            palette[0] = palette[1] = palette[2] = 254;
    }
    XLRasterPattern p{};
    p.colorSpace = space;
    p.paletteDepth = 2;
    p.paletteLength = paletteLength;
    p.palette = palette;
    p.colorMapping = 1;
    p.colorDepth = 0;
    p.sourceWidth = static_cast<WORD>(width);
    p.sourceHeight = static_cast<WORD>(height);
    p.destinationWidth = DestinationLength(pdev, width, !hatch, patternResolution);
    p.destinationHeight = DestinationLength(pdev, height, !hatch, patternResolution);
    p.padMultiple = 4;
    std::vector<BYTE> data;
    // Rows that already fill 4-byte units are passed without a copy. Others are widened with zero
    // bytes: 6 bytes become 8.
    if (rowBytes % 4 == 0) {
        p.dataLength = rowBytes * static_cast<DWORD>(height);
        p.data = rows;
    } else {
        // The stream's rows are padded to 4 bytes.
        const DWORD padded = (rowBytes + 3) / 4 * 4;
        data.assign(static_cast<size_t>(padded) * height, 0);
        for (LONG y = 0; y < height; ++y) std::memcpy(&data[size_t(y) * padded], rows + size_t(y) * rowBytes, rowBytes);
        p.dataLength = static_cast<DWORD>(data.size());
        p.data = data.data();
    }
    return WritePattern(pdev, target, p, origin);
}

// Sends a realized pattern with its own colours, always opaque. A 24-bit record goes out as direct
// pixels, the others as indices with a palette. A pattern that proves to be of one colour becomes
// a solid colour.
int XLSelectColorPattern(XLPDEV* pdev, int target, const POINTL* origin, const XLRealizedBrush* b)
{
    if (!pdev || !b) return 0;
    if (target == kXLTargetBoth)
        return XLSelectColorPattern(pdev, kXLTargetPen, origin, b) && XLSelectColorPattern(pdev, kXLTargetBrush, origin, b);
    if (SetTransfer(pdev, 0) != 0) return 0;
    const BYTE* rows = Rows(b);
    XLRasterPattern p{};
    p.sourceWidth = static_cast<WORD>(b->width);
    p.sourceHeight = static_cast<WORD>(b->height);
    p.destinationWidth = DestinationLength(pdev, b->width, true, 0);
    p.destinationHeight = DestinationLength(pdev, b->height, true, 0);
    p.colorSpace = kXLColorRGB;
    std::vector<BYTE> data;
    BYTE palette[768] = {};
    if (b->format == kXLBrushFormat24) {
        auto pixel = [&](LONG x, LONG y) {
            const BYTE* q = rows + static_cast<size_t>(y) * b->rowBytes + static_cast<size_t>(x) * 3;
            return ULONG(q[0]) | (ULONG(q[1]) << 8) | (ULONG(q[2]) << 16);
        };
        bool one = true;
        for (LONG y = 0; one && y < b->height; ++y)
            for (LONG x = 0; one && x < b->width; ++x) one = pixel(x, y) == pixel(0, 0);
        // A solid colour is shorter in the stream and is independent of the pattern scale and
        // origin.
        if (one) return XLSelectSolidColor(pdev, pixel(0, 0), target, false);
        // The rows keep their 4-byte padding from realization to the stream; each pixel goes
        // red first.
        const size_t w = static_cast<size_t>(b->width), h = static_cast<size_t>(b->height);
        // The converter takes pixels without row padding, so the rows are packed first; the
        // padding is put back when the stream data is built.
        std::vector<BYTE> pixels(w * h * 3), converted(w * h * 3);
        for (size_t y = 0; y < h; ++y) std::memcpy(&pixels[y * w * 3], rows + y * b->rowBytes, w * 3);
        const int kind = XLConvertBrushColors(pdev, pixels.data(), b->width, b->height, converted.data(), false);
        if (kind == 0) return 0;
        if (kind == 2) {
            // One byte a pixel, rows padded to 4 bytes as realized.
            const size_t padded = (w + 3) / 4 * 4;
            data.assign(padded * h, 0);
            for (size_t y = 0; y < h; ++y) std::memcpy(&data[y * padded], &converted[y * w], w);
            p.colorSpace = kXLColorGray;
        } else {
            // The zero fill leaves the padding bytes defined, and the swap of bytes 0 and 2 turns
            // blue first into red first.
            data.assign(static_cast<size_t>(b->rowBytes) * h, 0);
            for (size_t y = 0; y < h; ++y)
                for (size_t x = 0; x < w; ++x) {
                    const BYTE* c = &converted[(y * w + x) * 3];
                    BYTE* o = &data[y * b->rowBytes + x * 3];
                    o[0] = c[2], o[1] = c[1], o[2] = c[0];
                }
        }
        // Mapping 0 means that the data holds the colours themselves, at 8 bits a component; the
        // palette branch uses 1.
        p.colorMapping = 0;
        p.colorDepth = 2;
        p.padMultiple = 4;
    } else {
        const DWORD count = std::min<DWORD>(b->paletteCount, 256);
        // Indices without a palette have no colours, so the selection fails.
        if (count == 0) return 0;
        bool one = true;
        for (DWORD i = 1; one && i < count; ++i) one = Entry(b, i) == Entry(b, 0);
        if (one) return XLSelectSolidColor(pdev, Entry(b, 0), target, false);
        // The stream gets a palette of the full size for the depth: 2, 16 or 256 entries. Entries
        // that the record lacks stay black from the zeroed buffer, so each index in the rows has
        // an entry.
        const DWORD entries = b->format == 1 ? 2 : b->format == 2 ? 16 : 256;
        for (DWORD i = 0; i < std::min(count, entries); ++i) {
            const ULONG c = Entry(b, i);
            palette[i * 3] = static_cast<BYTE>(c >> 16);
            palette[i * 3 + 1] = static_cast<BYTE>(c >> 8);
            palette[i * 3 + 2] = static_cast<BYTE>(c);
        }
        BYTE space = kXLColorRGB;
        if (!ConvertPalette(pdev, palette, entries, false, &space)) return 0;
        p.colorSpace = space;
        p.paletteDepth = 2;
        p.paletteLength = static_cast<WORD>(space == kXLColorGray ? entries : entries * 3);
        p.palette = palette;
        p.colorMapping = 1;
        // The depth codes 0, 1 and 2 stand for 1, 4 and 8 bits a pixel.
        p.colorDepth = b->format == 1 ? 0 : b->format == 2 ? 1 : 2;
        p.padMultiple = 4;
        data.assign(rows, rows + static_cast<size_t>(b->rowBytes) * b->height);
    }
    p.dataLength = static_cast<DWORD>(data.size());
    p.data = data.data();
    return WritePattern(pdev, target, p, origin);
}

// Chooses the operators for a brush: first the raster operation, if `rops` is given, then the
// transfer mode and the colour or pattern. Without `rops` the current operation stays and a
// pattern is opaque. A null brush sets only the operation and the mode.
int XLSelectBrush(XLPDEV* pdev, int target, const POINTL* origin, BRUSHOBJ* brush, const XLRopPair* rops)
{
    if (!pdev) return 0;
    // The second pass of a stamped page selects the same target.
    const bool secondPass = target < 0 || target >= 254;
    // The second pass is marked by a negated target, which may also arrive as an unsigned byte: -1
    // and 255 both give target 1, and -2 and 254 give 2.
    if (target < 0) target = -target;
    else if (target >= 254) target = 256 - target;
    if (!brush) {
        if (rops && SetRopFor(pdev, target, rops->foreground) != 0) return 0;
        if (SetTransfer(pdev, 0) != 0) return 0;
        return 1;
    }
    const XLRealizedBrush* realized = nullptr;
    // The value 0xFFFFFFFF marks a brush that is not solid; GDI then supplies the record, calling
    // XLDrvRealizeBrush when there is none yet.
    if (brush->iSolidColor == 0xFFFFFFFF) {
        realized = static_cast<const XLRealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
        if (!realized) return 0;
    }
    int background = kOpaque;
    // A hatch has no pixel format of its own, so its number is tested as well as the 1-bit format.
    const bool mono = realized && (realized->hatch < 6 || realized->format == 1);
    const int pass = rops && mono && target == kXLTargetBrush ? rops->transparentPass : 0;
    if (rops) {
        if (XLRop3ToRop2(rops->background) == R2_NOP) background = kTransparent;
        // The two passes paint a see-through pattern by raster operation. Pass 1 ANDs (0xA0) black
        // drawn bits and a white rest, which clears the drawn pixels; pass 2 ORs (0xFA) their
        // colour and a black rest, which fills them. The other pixels keep their value in both, so
        // pass 1 must come before pass 2.
        if (SetRopFor(pdev, target, pass == 1 ? 0xA0 : pass == 2 ? 0xFA : rops->foreground) != 0) return 0;
    }
    if (!realized) {
        // The stamp draws a solid colour as its screen, laid transparently over what is there.
        if (XLIsStampActive(pdev) && XLGetStampMode(pdev)) {
            // XLSelectStampBrush sets its own raster operation, which replaces the one set above.
            if (SetTransfer(pdev, 1) != 0) return 0;
            return XLSelectStampBrush(pdev, target, brush, secondPass);
        }
        if (SetTransfer(pdev, 0) != 0) return 0;
        return XLSelectSolidColor(pdev, brush->iSolidColor, target, false);
    }
    // The colours of the pattern's 0 and 1 bits; in the two passes its drawn bits are black,
    // then their colour, over a background of white, then black.
    auto colors = [&](ULONG drawn, ULONG back) {
        if (pass == 1) return std::pair<ULONG, ULONG>{0x000000, 0xFFFFFF};
        if (pass == 2) return std::pair<ULONG, ULONG>{drawn, 0x000000};
        return std::pair<ULONG, ULONG>{drawn, back};
    };
    // Both colours of a pass take part in the operation, so the transparent background found above
    // no longer applies.
    if (pass) background = kOpaque;
    // Pass 1 keeps both entries exact, as both are mask values. Pass 2 keeps only its black
    // background, so the drawn colour is still converted.
    const unsigned maskEntries = pass == 1 ? 3u : pass == 2 ? 2u : 0u;
    if (realized->hatch < 6) {
        // Each hatch row has two bytes, the left half in the high one, followed by two zero bytes
        // that pad it to 4.
        BYTE rows[16 * 4] = {};
        for (int y = 0; y < 16; ++y) {
            rows[y * 4] = static_cast<BYTE>(kHatches[realized->hatch][y] >> 8);
            rows[y * 4 + 1] = static_cast<BYTE>(kHatches[realized->hatch][y]);
        }
        // For a hatch, palette entry 1 is the drawn colour and entry 0 the background, the reverse
        // of the 1-bit pattern below, whose entries follow the bit values.
        const auto [drawn, back] = colors(Entry(realized, 1), Entry(realized, 0));
        return XLSelectMonoPattern(pdev, target, background, drawn, back, origin, 16, 16, 4, rows, true, 0, maskEntries);
    }
    if (realized->format == 1) {
        const auto [drawn, back] = colors(Entry(realized, 0), Entry(realized, 1));
        return XLSelectMonoPattern(pdev, target, background, drawn, back, origin, realized->width, realized->height,
                                   realized->rowBytes, Rows(realized), false, 0, maskEntries);
    }
    return XLSelectColorPattern(pdev, target, origin, realized);
}

// Tells the caller whether to draw twice, with transparentPass 1 and then 2: only for a two-colour
// pattern copied (0xF0) over an untouched background, as mix 0x0B0D asks. The tests on the brush
// and the operations come first, so a record is fetched only when the answer depends on it.
bool XLNeedsTransparentPasses(BRUSHOBJ* brush, const XLRopPair& rops)
{
    if (!brush || brush->iSolidColor != 0xFFFFFFFF || rops.foreground != 0xF0 ||
        XLRop3ToRop2(rops.background) != R2_NOP)
        return false;
    const auto* realized = static_cast<const XLRealizedBrush*>(BRUSHOBJ_pvGetRbrush(brush));
    return realized && (realized->hatch < 6 || realized->format == 1);
}

// Sends a dash pattern, or a solid line when there is no style, and returns 0 for success. The
// flags decide which member of the FLOAT_LONG union is valid: floats for geometric lines, integers
// for cosmetic ones.
int XLSetDashFromStyle(XLPDEV* pdev, ULONG count, const FLOAT_LONG* style, FLOAT_LONG state, FLONG flags,
                       LONG multiplier)
{
    if (!pdev) return -1;
    if (count == 0 || !style) return XLSetSolidLine(pdev);
    // The count goes out as a 16-bit value, so a longer style is refused rather than cut.
    if (count > 0xFFFF) return -1;
    const bool geometric = flags & LA_GEOMETRIC;
    auto entry = [&](ULONG i) {
        return geometric ? ClampLong(style[i].e) : std::clamp<LONG>(style[i].l, -65535, 65535);
    };
    std::vector<WORD> dashes(count);
    auto scaled = [multiplier](LONG value) { return static_cast<WORD>(std::clamp<LONG>(value * multiplier, 0, 65535)); };
    for (ULONG i = 0; i < count; ++i) dashes[i] = scaled(entry(i));
    LONG offset = geometric ? ClampLong(state.e) : std::clamp<LONG>(state.l, -65535, 65535);
    if (flags & LA_STARTGAP) {
        // The pattern of the page stream starts with a dash: the gap moves to the front.
        const WORD last = dashes.back();
        dashes.pop_back();
        dashes.insert(dashes.begin(), last);
        // The start moves past the entry now in front, so the line still begins with its gap: {3,
        // 5} becomes {5, 3} with offset 5, which skips the dash of 5 and starts in the gap of 3.
        // The entry is added unscaled because the sum is scaled afterwards.
        offset += entry(count - 1);
    }
    return XLSetLineDash(pdev, static_cast<WORD>(count), dashes.data(), scaled(offset));
}

// Sets join, cap, miter limit, width and dashes for a geometric line, but only width and dashes
// for a cosmetic one. Returns 1 for success and stops at the first operator that fails, leaving
// the earlier ones in effect.
int XLSetLineAttributes(XLPDEV* pdev, const LINEATTRS* line)
{
    if (!pdev || !line) return 0;
    if (line->fl & LA_GEOMETRIC) {
        const BYTE join = line->iJoin == JOIN_BEVEL ? 2 : line->iJoin == JOIN_MITER ? 0 : 1;
        const BYTE cap = line->iEndCap == ENDCAP_ROUND ? 1 : line->iEndCap == ENDCAP_SQUARE ? 2 : 0;
        if (XLSetLineJoin(pdev, join) != 0 || XLSetLineCap(pdev, cap) != 0) return 0;
        // The negated test sends NaN to 1 along with limits below 1.
        const float miter = !(line->eMiterLimit >= 1.0f) ? 1.0f : std::min(line->eMiterLimit, 65535.0f);
        // A whole limit such as 10 goes out as a 16-bit integer, one such as 2.5 as a real number.
        const bool whole = miter == std::floor(miter) && miter <= 65535.0f;
        if ((whole ? XLSetMiterLimit(pdev, static_cast<WORD>(miter)) : XLSetMiterLimitReal(pdev, miter)) != 0)
            return 0;
        if (XLSetPenWidth(pdev, ClampLength(line->elWidth.e)) != 0) return 0;
        return XLSetDashFromStyle(pdev, line->cstyle, line->pstyle, line->elStyleState, line->fl, 1) == 0 ? 1 : 0;
    }
    if (XLSetPenWidth(pdev, static_cast<WORD>(std::clamp<LONG>(line->elWidth.l, 0, 65535))) != 0) return 0;
    if (line->fl & LA_ALTERNATE) {
        // An alternate line is one pixel on and one off whatever the resolution, hence the
        // multiplier 1. The start-gap flag is removed so that the line begins with a drawn pixel
        // and the two entries keep their order.
        static const FLOAT_LONG kAlternate[2] = {{.l = 1}, {.l = 1}};
        return XLSetDashFromStyle(pdev, 2, kAlternate, line->elStyleState, line->fl & ~LA_STARTGAP, 1) == 0 ? 1 : 0;
    }
    // A cosmetic style unit is parameter 467 sixhundredths of an inch (24 when unset).
    const UINT_PTR unit = XLGetEffectiveParam(pdev, 467, kXLTypeUShort, 2);
    // The failure value of the read lies above 24 and so ends at the default as well.
    const LONG u = unit >= 1 && unit <= 24 ? static_cast<LONG>(unit) : 24;
    const LONG resolution = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    // Style units become device pixels: 24 gives 24 pixels at 600 dpi and 48 at 1200 dpi.
    const LONG multiplier = u * (resolution > 0 ? resolution : 600) / 600;
    return XLSetDashFromStyle(pdev, line->cstyle, line->pstyle, line->elStyleState, line->fl, multiplier) == 0 ? 1 : 0;
}

// Lays a solid colour as a screen in two passes, in the manner of XLSelectBrush: first black on
// white with AND, then the colour on black with OR. The unscreened pixels keep the page's content.
// A missing or patterned brush counts as black.
int XLSelectStampBrush(XLPDEV* pdev, int target, BRUSHOBJ* brush, bool secondPass)
{
    if (!pdev) return 0;
    // The 0 bits draw: 0xBB leaves pixels 1 and 5 of a row, 0xEE pixels 3 and 7, which makes 16 of
    // 64 pixels, a quarter of the area.
    static constexpr BYTE kRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
    BYTE rows[8 * 4] = {};
    for (int y = 0; y < 8; ++y) rows[y * 4] = kRows[y];
    const ULONG color = brush && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : 0;
    if (XLSetROP(pdev, secondPass ? 0xFA : 0xA0) != 0) return 0;
    return secondPass ? XLSelectMonoPattern(pdev, target, kOpaque, color, 0, nullptr, 8, 8, 4, rows, false, 0, 2)
                      : XLSelectMonoPattern(pdev, target, kOpaque, 0, 0xFFFFFF, nullptr, 8, 8, 4, rows, false, 0, 3);
}

// Prepares the brush for text, using only the foreground half of the mix. The colour is converted
// as text, not as graphics, and a patterned brush gives black. `secondPass` matters only while the
// stamp is drawing.
int XLSelectTextBrush(XLPDEV* pdev, BRUSHOBJ* brush, MIX mix, bool secondPass)
{
    if (!pdev) return 0;
    if (XLSetROP(pdev, XLRopPairFromMix(mix).foreground) != 0) return 0;
    const ULONG color = brush && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : 0;
    if (SetTransfer(pdev, 0) != 0) return 0;
    const int selected = XLIsStampActive(pdev) && XLGetStampMode(pdev)
                             ? XLSelectStampBrush(pdev, kXLTargetBrush, brush, secondPass)
                             : XLSelectSolidColor(pdev, color, kXLTargetBrush, true);
    if (!selected) return 0;
    return XLSetFillMode(pdev, 1) == 0 ? 1 : 0;
}

// Makes a black and white mask whose share of white follows `alpha`. Both entries pass
// unconverted, as they are mask values.
int XLSelectAlphaPattern(XLPDEV* pdev, int target, BYTE alpha)
{
    if (!pdev) return 0;
    // The 8 x 8 Bayer matrix: thresholds 0..63 spread so that every level is even.
    static const BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    // Rounds 0..255 to 0..64 set pixels: 128 gives (8192 + 127) / 255 = 32, half of them, while 1
    // still gives 0. At 0 and 255 the rows are uniform, so XLSelectMonoPattern selects solid black
    // or solid white.
    const unsigned level = (static_cast<unsigned>(alpha) * 64 + 127) / 255;
    BYTE rows[8 * 4] = {};
    // A pixel is set when its threshold lies below the level, so raising the level only adds
    // pixels to those already set.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (kBayer[y][x] < level) rows[y * 4] |= static_cast<BYTE>(0x80 >> x);
    if (!XLSelectMonoPattern(pdev, target, kOpaque, 0x000000, 0xFFFFFF, nullptr, 8, 8, 4, rows, false, 0, 3))
        return 0;
    return XLSetPaintTxMode(pdev, 0) == 0 && XLSetSourceTxMode(pdev, 0) == 0 ? 1 : 0;
}
