#include "render/shell/job/image/image_blit.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/image/transparent_blit.h"

#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr DWORD kStateNoOutput = 0x200000;
// The resolution of the alpha blend's dither pattern.
constexpr WORD kXLParamAlphaPattern = 348;

DWORD ParamValue(XLPDEV* pdev, WORD id)
{
    XLParamInfo info{};
    if (!XLLookupParam(pdev, id, &info)) return 0;
    return static_cast<DWORD>(XLGetParam(pdev, id, info.type));
}

// Whether a ROP3 reads the pattern.
bool UsesPattern(BYTE rop3)
{
    return (((rop3 >> 4) ^ rop3) & 0x0F) != 0;
}

// Clips the source rectangle to the surface and moves the destination edges by the same share.
bool ClipSource(SURFOBJ* source, RECTL& src, RECTL& dst)
{
    const LONG sw = src.right - src.left, sh = src.bottom - src.top;
    if (sw <= 0 || sh <= 0) return false;
    const double kx = double(dst.right - dst.left) / sw, ky = double(dst.bottom - dst.top) / sh;
    RECTL c{std::max<LONG>(src.left, 0), std::max<LONG>(src.top, 0), std::min<LONG>(src.right, source->sizlBitmap.cx),
            std::min<LONG>(src.bottom, source->sizlBitmap.cy)};
    if (c.left >= c.right || c.top >= c.bottom) return false;
    const RECTL d = dst;
    dst.left = d.left + static_cast<LONG>(std::lround((c.left - src.left) * kx));
    dst.right = d.left + static_cast<LONG>(std::lround((c.right - src.left) * kx));
    dst.top = d.top + static_cast<LONG>(std::lround((c.top - src.top) * ky));
    dst.bottom = d.top + static_cast<LONG>(std::lround((c.bottom - src.top) * ky));
    src = c;
    return true;
}

RECTL Normalise(const RECTL& r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

// The rectangle of a fill and its clip: a single clip rectangle that cuts the target is applied
// to the rectangle itself, the page clipped to the whole page (a rectangle is exact where a clip
// would cost a clip path); any other clip is selected for the target.
bool FillClip(XLPDEV* pdev, CLIPOBJ* clip, const RECTL* sourceRect, RECTL* rect)
{
    const RECTL b = *rect;
    const bool sameSize = !sourceRect || (std::labs(sourceRect->right - sourceRect->left) == b.right - b.left &&
                                          std::labs(sourceRect->bottom - sourceRect->top) == b.bottom - b.top);
    if (sameSize && clip && clip->iDComplexity == DC_RECT) {
        const RECTL& k = clip->rclBounds;
        const bool inside = b.left >= k.left && b.top >= k.top && b.right <= k.right && b.bottom <= k.bottom;
        if (!inside) {
            if (XLSetClipToPage(pdev) != 0) return false;
            *rect = RECTL{std::max(b.left, k.left), std::max(b.top, k.top), std::min(b.right, k.right),
                          std::min(b.bottom, k.bottom)};
            return true;
        }
    }
    return XLSelectClip(pdev, clip, 0, &b, nullptr) != 0;
}

RECTL Bounds(const RECTL& r)
{
    return Normalise(r);
}

bool Empty(const RECTL& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// ROP4 0x0000 and 0xFFFF: the rectangle in black or white, whatever the brush.
BOOL FillBlackOrWhite(XLPDEV* pdev, CLIPOBJ* clip, const RECTL& target, const RECTL* sourceRect, bool white)
{
    if (XLFlushImages(pdev, 1) != 0) return FALSE;
    RECTL b = Bounds(target);
    if (Empty(b)) return TRUE;
    if (!FillClip(pdev, clip, sourceRect, &b)) return FALSE;
    if (Empty(b)) return TRUE;
    // The colour converter says how the fill reaches the page: as a gray, or as the colour its
    // settings make of black or white.
    const BYTE level = white ? 255 : 0;
    BYTE converted[3] = {level, level, level}; // blue, green, red
    bool gray = true;
    if (XLColorConv* cc = XLColorConvOf(pdev)) {
        const BYTE pixel[3] = {level, level, level};
        const int answer = XLColorConvConvertBrush(cc, 0, pdev, pixel, converted, 1, 1, kXLObjectGraphics, 0);
        if (answer == -1) return FALSE;
        gray = answer == 2;
    }
    int failed = XLSetROP(pdev, 0xF0);
    failed |= XLSetPaintTxMode(pdev, 0) | XLSetSourceTxMode(pdev, 0);
    if (gray)
        failed |= XLSetColorSpace(pdev, kXLColorGray) | XLSetBrushGray(pdev, converted[0]);
    else
        failed |= XLSetColorSpace(pdev, kXLColorRGB) | XLSetBrushRGB(pdev, converted[2], converted[1], converted[0]);
    failed |= XLSetNullPen(pdev) | XLSetFillMode(pdev, 1);
    if (failed) return FALSE;
    return XLRectangle(pdev, POINTL{b.left, b.top}, POINTL{b.right, b.bottom}) == 0 ? TRUE : FALSE;
}

// A ROP3 of pattern and destination only: the brush over the rectangle, drawn a second time with
// the stamp's brush while the page's stamp draws.
BOOL FillRectangle(XLPDEV* pdev, CLIPOBJ* clip, const RECTL& target, const RECTL* sourceRect, BRUSHOBJ* brush,
                   POINTL* origin, BYTE rop3)
{
    if (XLFlushImages(pdev, 1) != 0) return FALSE;
    RECTL b = Bounds(target);
    if (Empty(b)) return TRUE;
    if (!FillClip(pdev, clip, sourceRect, &b)) return FALSE;
    if (Empty(b)) return TRUE;
    const XLRopPair rops{rop3, rop3};
    auto draw = [&](int target) {
        if (!XLSelectBrush(pdev, target, origin, UsesPattern(rop3) ? brush : nullptr, &rops)) return false;
        if (XLSetNullPen(pdev) != 0 || XLSetFillMode(pdev, 1) != 0) return false;
        return XLRectangle(pdev, POINTL{b.left, b.top}, POINTL{b.right, b.bottom}) == 0;
    };
    if (!draw(kXLTargetBrush)) return FALSE;
    if (XLIsStampActive(pdev) && XLGetStampMode(pdev) && !draw(256 - kXLTargetBrush)) return FALSE;
    return TRUE;
}

// Whether a ROP4 is a fill of pattern and destination only (a mask surface makes 0xAAA0 and
// 0xAAF0 real mask operations).
bool IsPatternFill(ULONG rop4, bool mask)
{
    static constexpr WORD kFills[] = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F,
                                      0xA0A0, 0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA};
    if (std::find(std::begin(kFills), std::end(kFills), rop4) != std::end(kFills)) return true;
    return !mask && (rop4 == 0xAAA0 || rop4 == 0xAAF0);
}

} // namespace

int XLPrepareImageReduction(XLPDEV* pdev, XLDownscaler* holder, SURFOBJ* source, const RECTL* target, LONG sourceWidth,
                            LONG sourceHeight)
{
    if (!pdev || !holder || !source || !target) return 0;
    const ULONG bits = XLBitsPerPixel(source->iBitmapFormat);
    if (bits == 1 || bits == 4 || bits == 8) return 0;
    if ((ParamValue(pdev, 1302) & 0xFF) == 0 || (ParamValue(pdev, 350) & 0xFFFF) == 0) return 0;
    LONG width = 0, height = 0;
    XLComputeDownscaledSize(pdev, sourceWidth, sourceHeight, std::labs(target->right - target->left),
                            std::labs(target->bottom - target->top), &width, &height);
    if (width >= sourceWidth && height >= sourceHeight) return 0;
    // Rows the downscaler does not take leave the image as it is.
    return XLInitDownscaler(holder, sourceWidth, sourceHeight, width, height) ? 1 : 0;
}

BOOL XLBltImage(XLPDEV* pdev, CLIPOBJ* clip, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* target,
                XLATEOBJ* xlate, BRUSHOBJ* brush, POINTL* brushOrigin, int kind, BYTE rop3)
{
    if (!pdev || !source || !target) return FALSE;
    // Only 24-bit pixels are colours as they stand; any other source needs its translation.
    if (XLBitsPerPixel(source->iBitmapFormat) != 24 && !xlate) return FALSE;
    const RECTL dst = *target;
    const LONG dw = std::labs(dst.right - dst.left), dh = std::labs(dst.bottom - dst.top);
    if (dw == 0 || dh == 0) return TRUE;
    // A mirrored destination keeps its direction through the clipping of the source; the part
    // of the source outside its surface takes its share of the target with it.
    const bool mirrorX = dst.right < dst.left, mirrorY = dst.bottom < dst.top;
    RECTL d = Bounds(dst);
    RECTL src{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
    if (!ClipSource(source, src, d)) return TRUE;
    const bool masked = kind == kXLBlitImage;
    const LONG sw = src.right - src.left, sh = src.bottom - src.top;
    const POINTL from{src.left, src.top};
    const XLRopPair rops{rop3, rop3};
    if (masked && XLCanUseWhiteMask(source, &from, xlate, brush, rop3, sw, sh)) {
        if (mirrorX) std::swap(d.left, d.right);
        if (mirrorY) std::swap(d.top, d.bottom);
        const RECTL bounds = Bounds(d);
        if (!XLSelectClip(pdev, clip, 0, &bounds, nullptr) || !XLSelectBrush(pdev, kXLTargetBrush, brushOrigin, brush, &rops))
            return FALSE;
        return XLWriteWhiteMask(pdev, source, SIZEL{sw, sh}, &from, &d, xlate) ? TRUE : FALSE;
    }
    if (XLSetROP(pdev, rop3) != 0) return FALSE;
    const bool copy = rop3 == 0xCC;
    // A constant-alpha blend brought its own pattern.
    const bool alpha = rop3 == 0xCA && pdev->alphaPatternSelected;
    if (!alpha) {
        if (brush && UsesPattern(rop3)) {
            const POINTL zero{0, 0};
            if (!XLSelectBrush(pdev, kXLTargetBrush, brushOrigin ? brushOrigin : &zero, brush, &rops)) return FALSE;
        } else if (!XLSelectBrush(pdev, kXLTargetBrush, brushOrigin, nullptr, &rops) ||
                   XLSetPaintTxMode(pdev, 0) != 0 || XLSetSourceTxMode(pdev, 0) != 0) {
            return FALSE;
        }
    }
    if (!XLSelectClip(pdev, clip, 0, &d, nullptr)) return FALSE;
    // An unscaled image under a single clip rectangle: only the part inside the rectangle is sent.
    if (pdev->docSettings.trimImagesToClip && clip && clip->iDComplexity == DC_RECT && !mirrorX && !mirrorY &&
        sw == d.right - d.left && sh == d.bottom - d.top) {
        const RECTL k = Normalise(clip->rclBounds);
        const RECTL t{std::max(d.left, k.left), std::max(d.top, k.top), std::min(d.right, k.right),
                      std::min(d.bottom, k.bottom)};
        if (t.left >= t.right || t.top >= t.bottom) return TRUE;
        src = RECTL{src.left + (t.left - d.left), src.top + (t.top - d.top), src.left + (t.right - d.left),
                    src.top + (t.bottom - d.top)};
        d = t;
    }
    if (mirrorX) std::swap(d.left, d.right);
    if (mirrorY) std::swap(d.top, d.bottom);
    const LONG iw = src.right - src.left, ih = src.bottom - src.top;
    const LONG w = std::labs(d.right - d.left), h = std::labs(d.bottom - d.top);
    if (w == 0 || h == 0) return TRUE;
    const POINTL start{src.left, src.top};
    XLDownscaler downscaler{};
    if (masked && copy) (void)XLPrepareImageReduction(pdev, &downscaler, source, &d, iw, ih);
    const float scale[6] = {float(iw) / float(w), 0.0f, 0.0f, float(ih) / float(h), 0.0f, 0.0f};
    const BOOL result = XLWriteImage(pdev, source, &start, &d, xlate, scale, clip, &downscaler, copy) ? TRUE : FALSE;
    XLFreeBandBuffers(&downscaler);
    return result;
}

namespace {

// The mask pixel at (x, y) of a 1-bit mask surface, most significant bit first; 0 outside it.
int MaskBit(const SURFOBJ* mask, LONG x, LONG y)
{
    if (x < 0 || y < 0 || x >= mask->sizlBitmap.cx || y >= mask->sizlBitmap.cy) return 0;
    const BYTE* row = static_cast<const BYTE*>(mask->pvScan0) + static_cast<ptrdiff_t>(mask->lDelta) * y;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// One run of a mask row: target columns [x0, x1) of one mask value.
struct MaskRun
{
    LONG x0, x1;
    int bit;
    bool operator==(const MaskRun&) const = default;
};

} // namespace

BOOL XLBreakDownMaskBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        const RECTL* targetRect, const RECTL* sourceRect, const POINTL* maskOrigin, BRUSHOBJ* brush,
                        POINTL* brushOrigin, ULONG rop4)
{
    if (!target || !mask || !targetRect || mask->iBitmapFormat != BMF_1BPP || !mask->pvScan0) return FALSE;
    const RECTL t = Bounds(*targetRect);
    const LONG w = t.right - t.left, h = t.bottom - t.top;
    if (w <= 0 || h <= 0) return TRUE;
    // Only a transfer of one source pixel a target pixel is taken apart: a stretched mask would
    // need the stretch mode's own choice of pixels.
    const bool mirrored = targetRect->right < targetRect->left || targetRect->bottom < targetRect->top;
    if (mirrored || (sourceRect && (sourceRect->right - sourceRect->left != w || sourceRect->bottom - sourceRect->top != h)))
        return FALSE;
    const POINTL from = sourceRect ? POINTL{sourceRect->left, sourceRect->top} : POINTL{0, 0};
    const POINTL m = maskOrigin ? *maskOrigin : POINTL{0, 0};
    // Where the mask is 1 the low byte's operation applies, where it is 0 the high byte's.
    const BYTE rops[2] = {static_cast<BYTE>((rop4 >> 8) & 0xFF), static_cast<BYTE>(rop4 & 0xFF)};
    BOOL result = TRUE;
    // Rows of the same runs are sent together as one rectangle each.
    std::vector<MaskRun> runs, previous;
    LONG top = 0;
    auto flush = [&](LONG bottom) {
        for (const MaskRun& run : previous) {
            const BYTE rop3 = rops[run.bit];
            if (rop3 == 0xAA) continue; // the destination stays as it is
            RECTL part{t.left + run.x0, t.top + top, t.left + run.x1, t.top + bottom};
            RECTL partSource{from.x + run.x0, from.y + top, from.x + run.x1, from.y + bottom};
            if (!XLDrvBitBlt(target, source, nullptr, clip, xlate, &part, source ? &partSource : nullptr, nullptr,
                             brush, brushOrigin, rop3 | (static_cast<ULONG>(rop3) << 8), kXLBlitImage))
                result = FALSE;
        }
    };
    for (LONG y = 0; y < h; ++y) {
        runs.clear();
        for (LONG x = 0; x < w; ++x) {
            const int bit = MaskBit(mask, m.x + x, m.y + y);
            if (runs.empty() || runs.back().bit != bit) runs.push_back(MaskRun{x, x + 1, bit});
            else runs.back().x1 = x + 1;
        }
        if (y > 0 && runs == previous) continue;
        if (y > 0) flush(y);
        previous.swap(runs);
        top = y;
    }
    flush(h);
    return result;
}

BOOL XLDrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 RECTL* sourceRect, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4, int kind,
                 COLORADJUSTMENT* adjustment, POINTL* halftoneOrigin, ULONG stretchMode)
{
    XLPDEV* pdev = XLContextFromSurface(target);
    if (!pdev || !targetRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->stateFlags & kXLStatePageFailed) return FALSE;
    if (pdev->stateFlags & kStateNoOutput) return TRUE;
    if (XLEnsurePageStarted(pdev) != 0) return FALSE;
    rop4 &= 0xFFFF;
    const BYTE rop3 = static_cast<BYTE>(rop4 & 0xFF);
    if (rop4 == 0x0000 || rop4 == 0xFFFF) return FillBlackOrWhite(pdev, clip, *targetRect, sourceRect, rop4 == 0xFFFF);
    if (IsPatternFill(rop4, mask != nullptr))
        return FillRectangle(pdev, clip, *targetRect, sourceRect, brush, brushOrigin, rop3);
    if (rop4 == 0xAAAA) return XLFlushImages(pdev, 1) == 0 ? TRUE : FALSE;
    // The source only where a mask would let it through, and no mask: nothing reaches the page.
    if (rop4 == 0xCCAA && !mask && brush) return TRUE;
    if (((rop4 >> 8) & 0xFF) == rop3) {
        if (!source || !sourceRect) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (XLBitsPerPixel(source->iBitmapFormat) != 24 && !xlate) return FALSE;
        if (XLColorConvPrepareBlit(XLColorConvOf(pdev), pdev->imageQueue, pdev, XLBitsPerPixel(source->iBitmapFormat),
                                   kXLBlitImage, rop3, targetRect->right - targetRect->left,
                                   targetRect->bottom - targetRect->top) != 0)
            return FALSE;
        if (!XLImageBatchOpen(pdev) && XLFlushImages(pdev, 1) != 0) return FALSE;
        const SIZEL size{sourceRect->right - sourceRect->left, sourceRect->bottom - sourceRect->top};
        return XLBltImage(pdev, clip, source, size, POINTL{sourceRect->left, sourceRect->top}, targetRect, xlate, brush,
                          brushOrigin, kXLBlitImage, rop3);
    }
    // A real mask operation: the engine breaks it into operations the hooks take. An engine
    // that cannot draw on the printer's surface hands it back: the renderer then takes it apart
    // by the mask itself, so that the page still shows it.
    if (XLFlushImages(pdev, 1) != 0) return FALSE;
    BOOL drawn = FALSE;
    if (kind == kXLBlitStretch || kind == kXLBlitStretchRop) {
        drawn = EngStretchBltROP(target, source, mask, clip, xlate, adjustment, halftoneOrigin, targetRect, sourceRect,
                                 maskOrigin, stretchMode, brush, rop4);
    } else {
        POINTL sourceOrigin = sourceRect ? POINTL{sourceRect->left, sourceRect->top} : POINTL{0, 0};
        drawn = EngBitBlt(target, source, mask, clip, xlate, targetRect, sourceRect ? &sourceOrigin : nullptr,
                          maskOrigin, brush, brushOrigin, rop4);
    }
    if (drawn || !mask) return drawn;
    return XLBreakDownMaskBlt(target, source, mask, clip, xlate, targetRect, sourceRect, maskOrigin, brush, brushOrigin,
                              rop4);
}

BOOL XLMaskedBltByRops(SURFOBJ* target, SURFOBJ* source, SURFOBJ* copy, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* sourceXlate, XLATEOBJ* maskXlate, RECTL* targetRect, RECTL* sourceRect, bool white)
{
    auto blt = [&](SURFOBJ* s, XLATEOBJ* x, ULONG rop4) {
        return XLDrvBitBlt(target, s, nullptr, clip, x, targetRect, sourceRect, nullptr, nullptr, nullptr, rop4,
                           kXLBlitMasked);
    };
    if (white) {
        const BOOL a = blt(mask, maskXlate, 0xEEEE);
        const BOOL b = blt(copy, sourceXlate, 0x8888);
        return a && b;
    }
    const BOOL a = blt(source, sourceXlate, 0x6666);
    const BOOL b = blt(mask, maskXlate, 0x2222);
    const BOOL c = blt(source, sourceXlate, 0x6666);
    return a && b && c;
}

BOOL XLSetupAlphaBlend(SURFOBJ* target, BLENDOBJ* blend, ULONG* rop4)
{
    if (!blend || !rop4) return FALSE;
    const BLENDFUNCTION& f = blend->BlendFunction;
    if (f.BlendOp != AC_SRC_OVER || f.BlendFlags != 0 || f.AlphaFormat > 1) return FALSE;
    XLPDEV* pdev = XLContextFromSurface(target);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (XLEnsurePageStarted(pdev) != 0) return FALSE;
    if (f.SourceConstantAlpha == 255 || f.SourceConstantAlpha == 0) {
        const bool copy = f.SourceConstantAlpha == 255;
        *rop4 = copy ? 0xCCCC : 0xAAAA;
        return XLSetROP(pdev, copy ? 0xCC : 0xAA) == 0 ? TRUE : FALSE;
    }
    // Any other alpha: the source where a dither of that density lets it through, the page
    // elsewhere. The transfer modes stay opaque: under transparent ones the printer keeps the page
    // wherever the dither is white, and so the whole blend. The dither's selection may move the
    // pattern resolution, which the other brushes of the page keep.
    const BYTE rop3 = static_cast<BYTE>((*rop4 >> 8) & 0xFF);
    const DWORD resolution = ParamValue(pdev, kXLParamAlphaPattern);
    const bool selected = XLSetROP(pdev, rop3) == 0 && XLSelectAlphaPattern(pdev, kXLTargetBrush, f.SourceConstantAlpha);
    if (ParamValue(pdev, kXLParamAlphaPattern) != resolution) (void)XLSetParam(kXLParamAlphaPattern, pdev, &resolution);
    if (!selected) return FALSE;
    pdev->alphaPatternSelected = 1;
    return TRUE;
}

int XLRepackImagePixels(DWORD width, DWORD height, DWORD rowBytes, ULONG bits, const BYTE* pixels, BYTE** out,
                        XLRotationBuffer* buffer)
{
    if ((bits != 8 && bits != 16 && bits != 24 && bits != 32) || !buffer || !pixels || !out) return 1;
    const DWORD step = bits / 8;
    const ULONGLONG need = static_cast<ULONGLONG>(width) * height * step;
    if (need > 0xFFFFFFFFull) return 1;
    if (buffer->capacity < need) {
        auto* grown = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(need)));
        if (!grown) return 1;
        XLFreeBuffer(buffer->memory);
        buffer->memory = grown;
        buffer->capacity = static_cast<DWORD>(need);
    }
    const size_t targetRow = static_cast<size_t>(height) * step;
    for (DWORD j = 0; j < height; ++j) {
        const BYTE* row = pixels + static_cast<size_t>(j) * rowBytes;
        for (DWORD i = 0; i < width; ++i)
            std::memcpy(buffer->memory + i * targetRow + (height - 1 - j) * step, row + i * step, step);
    }
    *out = buffer->memory;
    return 0;
}

int XLIsNearGray(BYTE c0, BYTE c1, BYTE c2)
{
    if (c0 == c1 && c1 == c2) return 1;
    const float mean = (c0 + c1 + c2) / 3.0f;
    static constexpr float kTolerance[4] = {5, 5, 5, 2};
    const float tolerance = kTolerance[std::min(3, static_cast<int>(mean) / 64)];
    const BYTE low = std::min({c0, c1, c2}), high = std::max({c0, c1, c2});
    return low >= mean - tolerance && high <= mean + tolerance ? 1 : 0;
}

int XLIsGrayImage24(const BYTE* pixels, DWORD width, DWORD height, ULONG, int mode)
{
    if (!pixels) return kXLVerdictColor;
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const BYTE* p = pixels + i * 3;
        if (mode == 2 ? !XLIsNearGray(p[0], p[1], p[2]) : (p[0] != p[1] || p[1] != p[2])) return kXLVerdictColor;
    }
    return mode == 2 ? kXLVerdictNearGray : kXLVerdictGray;
}

int XLIsGrayImagePalette(const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette, DWORD entries, ULONG bits,
                         int mode)
{
    if (!palette || (bits != 1 && bits != 4 && bits != 8)) return kXLVerdictColor;
    const int gray = mode == 2 ? kXLVerdictNearGray : kXLVerdictGray;
    auto grayEntry = [&](DWORD i) {
        if (i >= entries) return true; // an index beyond the palette shows nothing of it
        const BYTE* p = palette + static_cast<size_t>(i) * 3;
        return mode == 2 ? XLIsNearGray(p[0], p[1], p[2]) != 0 : (p[0] == p[1] && p[1] == p[2]);
    };
    bool all = true;
    for (DWORD i = 0; all && i < entries; ++i) all = grayEntry(i);
    if (all) return gray;
    if (!pixels) return kXLVerdictColor;
    const size_t rowBytes = (static_cast<size_t>(bits) * width + 7) / 8;
    for (DWORD y = 0; y < height; ++y) {
        const BYTE* row = pixels + y * rowBytes;
        for (DWORD x = 0; x < width; ++x) {
            const size_t bit = static_cast<size_t>(x) * bits;
            const DWORD index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            if (!grayEntry(index)) return kXLVerdictColor;
        }
    }
    return gray;
}

namespace {

bool PageOpen(const XLPDEV* pdev)
{
    const DWORD open = kXLJobDocument | kXLJobSession | kXLJobPhysicalPage;
    return pdev && (pdev->jobFlags & open) == open;
}

int TestColors(int mode, const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette, DWORD entries,
               BYTE pixelKind, ULONG bits)
{
    if (pixelKind == kXLPixelDirectColor && bits == 24) return XLIsGrayImage24(pixels, width, height, bits, mode);
    // A palette of three bytes an entry; an indexed gray image's one-byte palette is not one.
    if (pixelKind == kXLPixelIndexedColor && (bits == 1 || bits == 4 || bits == 8) && palette)
        return XLIsGrayImagePalette(pixels, width, height, palette, entries, bits, mode);
    return kXLVerdictNotExamined;
}

} // namespace

int XLClassifyImageColors(XLPDEV* pdev, const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette,
                          DWORD paletteEntries, BYTE pixelKind, ULONG bits)
{
    if (pdev && pdev->pageColorDecided == 2) return kXLVerdictColor;
    const int mode = PageOpen(pdev) && pdev->docSettings.grayTolerance ? 2 : 1;
    const int verdict = TestColors(mode, pixels, width, height, palette, paletteEntries, pixelKind, bits);
    if (verdict == kXLVerdictColor && PageOpen(pdev)) {
        pdev->pageColorDecided = 2;
        if (pdev->pageColorMode == 0) pdev->pageColorMode = 2;
    }
    return verdict;
}

int XLDetectImageColorKind(int* verdict, const int* collect, XLPDEV* pdev, const BYTE* pixels, DWORD width,
                           DWORD height, const BYTE* palette, DWORD paletteEntries, BYTE pixelKind, ULONG bits)
{
    int found = kXLVerdictNotExamined;
    if (PageOpen(pdev) && pdev->pageColorMode == 0) {
        const int mode = pdev->docSettings.grayTolerance ? 2 : 1;
        found = TestColors(mode, pixels, width, height, palette, paletteEntries, pixelKind, bits);
        if (found == kXLVerdictColor) {
            pdev->pageColorMode = 2;
            pdev->pageColorDecided = 2;
        }
        if (collect && *collect == 1 && found != kXLVerdictNotExamined) {
            auto* census = static_cast<XLColorList*>(pdev->colorCensus);
            if (!census) {
                // Room for the colours of a page that a few inks can print.
                constexpr WORD kCapacity = 256;
                census = static_cast<XLColorList*>(XLAllocZero(sizeof(XLColorList)));
                DWORD* colors = static_cast<DWORD*>(XLAllocZero(sizeof(DWORD) * (kCapacity + 1)));
                if (!census || !colors) {
                    XLFreeBuffer(census);
                    XLFreeBuffer(colors);
                    if (verdict) *verdict = found;
                    return -1;
                }
                *census = XLColorList{1, 0, kCapacity, 1, colors};
                pdev->colorCensus = census;
            }
            const bool direct = pixelKind == kXLPixelDirectColor;
            if (XLCollectImageColors(census, pixels, width, height, direct ? 24 : bits, direct ? nullptr : palette) < 0) {
                if (verdict) *verdict = found;
                return -1;
            }
        }
    }
    if (verdict) *verdict = found;
    return 0;
}

void XLFreeColorCensus(XLPDEV* pdev)
{
    if (!pdev) return;
    if (auto* census = static_cast<XLColorList*>(pdev->colorCensus)) XLFreeBuffer(census->colors);
    XLFreeBuffer(pdev->colorCensus);
    pdev->colorCensus = nullptr;
}

bool XLImageBatchOpen(XLPDEV* pdev)
{
    const XLColorConv* cc = XLColorConvOf(pdev);
    return pdev && pdev->imageQueue && pdev->imageQueue->batch.kind == 3 && cc && (cc->imageFlags & kXLImgBatch);
}
