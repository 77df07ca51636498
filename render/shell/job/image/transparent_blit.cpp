/*
 * Turns per-pixel transparency into a 1-bit mask and a whitened image for raster operations, and
 * gathers the distinct colours of an image. Both hooks first test the document's method; then the
 * work objects are made, a builder clears mask bits and whitens copy pixels, and XLMaskedBltByRops
 * draws with the results. The mask has to start as all ones, because the builders only clear bits.
 * A constant alpha needs no work objects: it goes through XLDrvBitBlt with the state that
 * XLSetupAlphaBlend prepared. When one of these steps fails, the engine's function is called
 * instead. The colour census is independent of the blits and keeps its state in the caller's
 * XLColorList.
 */
#include "render/shell/job/image/transparent_blit.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/image/XLImage.h"
#include "render/shell/job/image/image_blit.h"

#include "platform/errors.h"

#include <cstring>

namespace {

// Bits tested one by one, so a method of 3 turns on both hooks and 0 neither.
constexpr WORD kMethodAlpha = 1;
constexpr WORD kMethodTransparent = 2;

// A surface without a renderer context yields 0, which makes both hooks return FALSE before they
// look at their other arguments.
WORD Method(SURFOBJ* target)
{
    XLPDEV* pdev = XLContextFromSurface(target);
    return pdev ? pdev->docSettings.transparentMethod : 0;
}

// Reads the raw value, not yet translated to a colour. The stride is signed, so y counts from the
// top row in bottom-up surfaces too. There is no bounds check; callers keep x and y inside
// sizlBitmap.
ULONG Pixel(const SURFOBJ* s, LONG x, LONG y, ULONG bits)
{
    const BYTE* row = static_cast<const BYTE*>(s->pvScan0) + static_cast<ptrdiff_t>(s->lDelta) * y;
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return static_cast<ULONG>(row[x * 2] | (row[x * 2 + 1] << 8));
    case 24: return static_cast<ULONG>(row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16));
    default:
        // The top byte is widened to ULONG before its shift, since a value of 128 or more shifted
        // by 24 would not fit a signed int.
        return static_cast<ULONG>(row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16)) |
               (static_cast<ULONG>(row[x * 4 + 3]) << 24);
    }
}

// The counterpart of Pixel, with the same bit and byte order. Below 8 bits the neighbours in the
// byte must survive, hence the read and merge: for x = 10 at 1 bit, byte 1 is changed only in bit
// 0x20.
void SetPixelValue(SURFOBJ* s, LONG x, LONG y, ULONG bits, ULONG v)
{
    BYTE* row = static_cast<BYTE*>(s->pvScan0) + static_cast<ptrdiff_t>(s->lDelta) * y;
    switch (bits) {
    case 1: row[x / 8] = static_cast<BYTE>((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
    case 4: row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | (v & 0xF) : (row[x / 2] & 0x0F) | ((v & 0xF) << 4)); break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16: row[x * 2] = static_cast<BYTE>(v), row[x * 2 + 1] = static_cast<BYTE>(v >> 8); break;
    case 24: for (int i = 0; i < 3; ++i) row[x * 3 + i] = static_cast<BYTE>(v >> (8 * i)); break;
    default: for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<BYTE>(v >> (8 * i)); break;
    }
}

void ClearMaskBit(SURFOBJ* mask, LONG x, LONG y)
{
    SetPixelValue(mask, x, y, 1, 0);
}

// The three work objects of a masked blit, freed together.
struct CWork
{
    HSURF copy = nullptr, mask = nullptr;
    XLATEOBJ* mono = nullptr;
    CWork() = default;
    // Not copyable, because two owners would delete the same surfaces twice.
    CWork(const CWork&) = delete;
    CWork& operator=(const CWork&) = delete;
    ~CWork()
    {
        if (copy) EngDeleteSurface(copy);
        if (mask) EngDeleteSurface(mask);
        PlvXlateDelete(mono);
    }
    // May stop being useful halfway: if one object fails the others are still held, and the
    // destructor releases them, so callers need no cleanup of their own.
    bool Make(SURFOBJ* source)
    {
        copy = XLCloneSurface(source);
        mask = XLCreateMaskSurface(source->sizlBitmap);
        mono = XLCreateMonoXlate();
        return copy && mask && mono;
    }
};

} // namespace

HSURF XLCloneSurface(SURFOBJ* source)
{
    if (!source || !source->pvScan0) return nullptr;
    const LONG stride = source->lDelta < 0 ? -source->lDelta : source->lDelta;
    const bool topDown = source->lDelta > 0;
    // The bits in memory order: from the top row for a top-down surface, else from the bottom.
    const BYTE* first = static_cast<const BYTE*>(source->pvScan0) +
                        (topDown ? 0 : static_cast<ptrdiff_t>(source->lDelta) * (source->sizlBitmap.cy - 1));
    return EngCreateBitmap(source->sizlBitmap, stride, source->iBitmapFormat, topDown ? BMF_TOPDOWN : 0,
                           const_cast<BYTE*>(first));
}

HSURF XLCreateMaskSurface(SIZEL size)
{
    if (size.cx <= 0 || size.cy <= 0) return nullptr;
    // Rounds up to whole bytes: a width of 10 takes 2 bytes a row.
    const LONG rowBytes = (size.cx + 7) / 8;
    const HSURF mask = EngCreateBitmap(size, rowBytes, BMF_1BPP, BMF_TOPDOWN, nullptr);
    // Every pixel starts opaque; the bits that pad a row are set as well.
    if (SURFOBJ* s = EngLockSurface(mask)) std::memset(s->pvBits, 0xFF, s->cjBits);
    return mask;
}

XLATEOBJ* XLCreateMonoXlate()
{
    const ULONG table[2] = {0x000000, 0xFFFFFF};
    return PlvXlateCreate(table, 2);
}

// The 64-bit result keeps -1 apart from every 32-bit pixel value. Zero is a valid answer, for
// instance when palette index 0 is white, so callers must test for >= 0 and not for non-zero.
LONGLONG XLFindWhiteIndex(SURFOBJ* source, XLATEOBJ* xlate)
{
    if (!source) return -1;
    const ULONG bits = XLBitsPerPixel(source->iBitmapFormat);
    auto white = [&](ULONG v) { return (XLATEOBJ_iXlate(xlate, v) & 0xFFFFFF) == 0xFFFFFF; };
    // Indexed formats are searched in ascending order, and the lowest index that translates to
    // white wins.
    if (bits >= 1 && bits <= 8) {
        for (ULONG i = 0; i < (1u << bits); ++i)
            if (white(i)) return i;
        return -1;
    }
    // Deeper formats have too many values to search, so a few candidates are tried in order; the
    // translation decides which one is white.
    const ULONG* candidates = nullptr;
    size_t count = 0;
    static const ULONG k16[] = {0xFFFF, 0x7FFF, 0xFFFE};
    static const ULONG k24[] = {0xFFFFFF};
    static const ULONG k32[] = {0xFFFFFF, 0xFFFFFF00};
    if (bits == 16) candidates = k16, count = 3;
    else if (bits == 24) candidates = k24, count = 1;
    else if (bits == 32) candidates = k32, count = 2;
    for (size_t i = 0; i < count; ++i)
        if (white(candidates[i])) return candidates[i];
    return -1;
}

int XLBuildTransparentMask(SURFOBJ* source, XLATEOBJ* xlate, ULONG transparentColor, SURFOBJ* copy, SURFOBJ* mask,
                           bool* white)
{
    if (!source || !copy || !mask) return 0;
    const ULONG bits = XLBitsPerPixel(source->iBitmapFormat);
    if (bits == 0) return 0;
    const LONGLONG whiteValue = XLFindWhiteIndex(source, xlate);
    if (white) *white = whiteValue >= 0;
    // The top byte of a 32-bit pixel is no part of the colour, so it is masked off on both sides:
    // 0x80FF00FF matches a transparent colour of 0xFF00FF.
    const ULONG wanted = bits == 32 ? transparentColor & 0xFFFFFF : transparentColor;
    for (LONG y = 0; y < source->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < source->sizlBitmap.cx; ++x) {
            ULONG v = Pixel(source, x, y, bits);
            if (bits == 32) v &= 0xFFFFFF;
            if (v != wanted) continue;
            ClearMaskBit(mask, x, y);
            // White makes the later AND pass neutral: where the mask is 0 the OR pass leaves the
            // page pixel alone, and the AND with white keeps it. Where the mask is 1 the OR makes
            // the page white and the AND leaves the image colour.
            if (whiteValue >= 0) SetPixelValue(copy, x, y, bits, static_cast<ULONG>(whiteValue));
        }
    return 1;
}

int XLBuildAlphaMask(SURFOBJ* source, XLATEOBJ* xlate, SURFOBJ* copy, SURFOBJ* mask, bool* white)
{
    if (!source || !copy || !mask || XLBitsPerPixel(source->iBitmapFormat) != 32) return 0;
    const LONGLONG whiteValue = XLFindWhiteIndex(source, xlate);
    if (white) *white = whiteValue >= 0;
    for (LONG y = 0; y < source->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < source->sizlBitmap.cx; ++x) {
            // The top bit of the alpha byte decides: 0x7F clears the mask bit, 0x80 keeps the
            // pixel opaque. No partial blending takes place.
            if (Pixel(source, x, y, 32) >> 31) continue;
            ClearMaskBit(mask, x, y);
            if (whiteValue >= 0) SetPixelValue(copy, x, y, 32, static_cast<ULONG>(whiteValue));
        }
    return 1;
}

BOOL XLDrvTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                         RECTL* sourceRect, ULONG transparentColor, ULONG reserved)
{
    if (!(Method(target) & kMethodTransparent)) return FALSE;
    if (!sourceRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else if (source && XLBitsPerPixel(source->iBitmapFormat) != 0) {
        CWork work;
        bool white = false;
        // The order matters: the builder needs the surfaces from Make, and `white` is passed by
        // value only after the builder has set it. Without a white value the passes are XOR, AND
        // NOT mask, XOR: an opaque pixel becomes 0 and then S, a transparent one D ^ S ^ S = D.
        if (work.Make(source) &&
            XLBuildTransparentMask(source, xlate, transparentColor, EngLockSurface(work.copy), EngLockSurface(work.mask),
                                   &white) &&
            XLMaskedBltByRops(target, source, EngLockSurface(work.copy), EngLockSurface(work.mask), clip, xlate,
                              work.mono, targetRect, sourceRect, white))
            return TRUE;
    }
    return EngTransparentBlt(target, source, clip, xlate, targetRect, sourceRect, transparentColor, reserved);
}

BOOL XLDrvAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                     RECTL* sourceRect, BLENDOBJ* blend)
{
    if (!(Method(target) & kMethodAlpha)) return FALSE;
    if (!sourceRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Per-pixel alpha takes the mask path, and only at 32 bits, where a pixel has room for alpha.
    // Other alpha formats, and a null blend, go on to XLSetupAlphaBlend below.
    if (blend && blend->BlendFunction.AlphaFormat == AC_SRC_ALPHA) {
        if (source && XLBitsPerPixel(source->iBitmapFormat) == 32) {
            CWork work;
            bool white = false;
            if (work.Make(source) &&
                XLBuildAlphaMask(source, xlate, EngLockSurface(work.copy), EngLockSurface(work.mask), &white) &&
                XLMaskedBltByRops(target, source, EngLockSurface(work.copy), EngLockSurface(work.mask), clip, xlate,
                                  work.mono, targetRect, sourceRect, white))
                return TRUE;
        }
        return EngAlphaBlend(target, source, clip, xlate, targetRect, sourceRect, blend);
    }
    // The source where the dither is 1, the page where it is 0.
    ULONG rop4 = 0xCACA;
    if (XLSetupAlphaBlend(target, blend, &rop4)) {
        // The brush is null because the setup has already selected the dither as the pattern.
        const BOOL drawn = XLDrvBitBlt(target, source, nullptr, clip, xlate, targetRect, sourceRect, nullptr, nullptr,
                                       nullptr, rop4, kXLBlitImage);
        // Cleared whether or not the blit succeeded, so that a later image blit does not keep this
        // dither.
        if (XLPDEV* pdev = XLContextFromSurface(target)) pdev->alphaPatternSelected = 0;
        if (drawn) return TRUE;
    }
    return EngAlphaBlend(target, source, clip, xlate, targetRect, sourceRect, blend);
}

// A full list is not an error: the answer is still 0, and the caller learns of it from `active`.
int XLAddDistinctColor(XLColorList* list, DWORD color)
{
    if (!list) return -1;
    if (!list->active) return 0;
    color &= 0xFFFFFF;
    if (color == 0xFFFFFF) return 0;
    const BYTE r = static_cast<BYTE>(color >> 16), g = static_cast<BYTE>(color >> 8), b = static_cast<BYTE>(color);
    // Comes after the white test, so white is not folded into black. In mode 2, 0x808080 and
    // 0x101010 both become 0 and take one entry together.
    if (list->mode == 2 && r == g && g == b) color = 0;
    if (list->mode == 1 && color == 0) return 0;
    for (WORD i = 0; i < list->count && i < list->capacity; ++i)
        if (list->colors[i] == color) return 0;
    // Reached only by a colour that is not in the list, so a full list stays active while known
    // colours repeat. With a capacity of 4, the fifth distinct colour turns it off; the four
    // entries remain.
    if (list->count >= list->capacity || !list->colors) {
        list->active = 0;
        return 0;
    }
    list->colors[list->count++] = color;
    return 0;
}

int XLCollectImageColors(XLColorList* list, const BYTE* pixels, DWORD width, DWORD height, ULONG bits,
                         const BYTE* palette)
{
    if (!list || !pixels || (bits <= 8 && !palette)) return -1;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return -1;
    auto entry = [&](DWORD i) {
        const BYTE* p = palette + i * 3;
        return (static_cast<DWORD>(p[0]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[2];
    };
    // Rows are packed without alignment: 5 pixels at 4 bits take 3 bytes, 3 pixels at 24 bits take
    // 9.
    const DWORD rowBytes = bits == 24 ? width * 3 : (width * bits + 7) / 8;
    int result = 0;
    // Both loops also watch `active`, so the scan ends as soon as the list overflows.
    for (DWORD y = 0; y < height && list->active; ++y) {
        const BYTE* row = pixels + static_cast<size_t>(y) * rowBytes;
        bool seen[2] = {false, false};
        for (DWORD x = 0; x < width && list->active; ++x) {
            switch (bits) {
            case 1: {
                const DWORD i = (row[x / 8] >> (7 - x % 8)) & 1;
                seen[i] = true;
                result |= XLAddDistinctColor(list, entry(i));
                // Once both values have occurred, the rest of the row can add nothing, so it is
                // skipped. `seen` starts afresh in the next row.
                if (seen[0] && seen[1]) x = width;
                break;
            }
            case 4: result |= XLAddDistinctColor(list, entry((row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF)); break;
            case 8: result |= XLAddDistinctColor(list, entry(row[x])); break;
            default: {
                const BYTE* p = row + x * 3;
                result |= XLAddDistinctColor(list, (static_cast<DWORD>(p[0]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[2]);
                break;
            }
            }
        }
    }
    return result;
}
