/*
 * Takes the graphics engine's drawing and font calls and hands them to the renderer, keeping
 * argument checks, tracing and the final answer on this side. The path hooks share one renderer
 * entry, told apart by a mode number, and the four bit-block hooks share another, told apart by
 * the rectangles, brush and raster operation they pass. Drawing hooks write a trace line on entry
 * and one with the result on exit, including when the stroke and fill checks refuse a call; the
 * font queries write none here. Font queries by face start from the renderer context held in the
 * plug-in PDEV. The one piece of state kept here is the lock around glyph-set queries.
 */
#include "render/shell/draw_hooks.h"

#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLPath.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/text/XLFontQueries.h"
#include "render/engine/text/XLText.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/COemPDEVUni.h"
#include "render/shell/image_blit.h"
#include "render/shell/transparent_blit.h"

#include "platform/errors.h"

#include <cstdlib>
#include <mutex>

namespace {

// The order of the tests matters: line->fl is read after line is known to be non-null. A cosmetic
// line passes with a null transform, while a geometric one needs it because its width is given in
// world units.
bool StrokeArgumentsOk(SURFOBJ* surface, PATHOBJ* path, XFORMOBJ* xform, LINEATTRS* line)
{
    return surface && path && line && (!(line->fl & LA_GEOMETRIC) || xform);
}

// Ends a hook that has already written its entry trace, so the log still shows a matching result
// line. The FALSE it returns is meant to be returned directly by the hook.
BOOL Refuse(const char* name)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    (void)XLTraceOut("%s RetValue = %d", name, FALSE);
    return FALSE;
}

} // namespace

BOOL OEMRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch)
{
    (void)XLTraceIn("DrvRealizeBrush");
    const BOOL result = XLDrvRealizeBrush(brush, target, pattern, mask, xlate, hatch);
    (void)XLTraceOut("DrvRealizeBrush RetValue = %d", result);
    return result;
}

BOOL OEMStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix)
{
    (void)XLTraceIn("DrvStrokePath");
    if (!StrokeArgumentsOk(surface, path, xform, line)) return Refuse("DrvStrokePath");
    // The last argument selects the work: 1 strokes, 2 fills, and 3 does both in one call. A
    // stroke therefore passes no fill brush and 0 for the fill options.
    const BOOL result =
        XLDrvPath(surface, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, 1);
    (void)XLTraceOut("DrvStrokePath RetValue = %d", result);
    return result;
}

BOOL OEMFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options)
{
    (void)XLTraceIn("DrvFillPath");
    // A fill has no line attributes or transform, so StrokeArgumentsOk does not apply and two
    // pointers are enough.
    if (!surface || !path) return Refuse("DrvFillPath");
    const BOOL result =
        XLDrvPath(surface, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options, 2);
    (void)XLTraceOut("DrvFillPath RetValue = %d", result);
    return result;
}

BOOL OEMStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options)
{
    (void)XLTraceIn("DrvStrokeAndFillPath");
    if (!StrokeArgumentsOk(surface, path, xform, line)) return Refuse("DrvStrokeAndFillPath");
    const BOOL result =
        XLDrvPath(surface, path, clip, xform, strokeBrush, line, fillBrush, brushOrigin, mix, options, 3);
    (void)XLTraceOut("DrvStrokeAndFillPath RetValue = %d", result);
    return result;
}

BOOL OEMTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix)
{
    (void)XLTraceIn("DrvTextOut");
    const BOOL result = XLDrvTextOut(surface, str, font, clip, extra, opaque, foreground, opaqueBrush, brushOrigin, mix);
    (void)XLTraceOut("DrvTextOut RetValue = %d", result);
    return result;
}

namespace {

// Glyph-set queries one at a time: the set of character set 128 is built at the first of them.
std::mutex g_fontTreeLock;

} // namespace

PVOID OEMQueryFontTree(COemPDEVUni* pdev, ULONG face, ULONG mode)
{
    XLPDEV* context = pdev ? pdev->m_pXLPDEV : nullptr;
    // The mode is checked here together with the context, so below this point anything that is not
    // QFT_GLYPHSET must be QFT_KERNPAIRS.
    if (!XLIsValidPDEV(context) || (mode != QFT_GLYPHSET && mode != QFT_KERNPAIRS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (mode == QFT_GLYPHSET) {
        // Held until the renderer's call has returned, so a second thread cannot enter while the
        // set is being built. The kerning branch does not take this lock.
        const std::lock_guard<std::mutex> lock(g_fontTreeLock);
        return XLDrvQueryFontTree(context, face);
    }
    XLFontMetrics* metrics = XLOfferedFont(context, face);
    // The cast is needed because the DDI returns a plain PVOID; the pairs are const in the
    // renderer, so callers must treat them as read-only.
    return metrics ? const_cast<FD_KERNINGPAIR*>(XLFontKerningPairs(metrics)) : nullptr;
}

IFIMETRICS* OEMQueryFont(COemPDEVUni* pdev, ULONG face)
{
    XLFontMetrics* metrics = XLOfferedFont(pdev ? pdev->m_pXLPDEV : nullptr, face);
    return metrics ? XLFontIfi(metrics) : nullptr;
}

LONG OEMQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                      PVOID buffer, ULONG size)
{
    return XLDrvQueryFontData(surface, font, mode, glyph, data, buffer, size);
}

BOOL OEMQueryAdvanceWidths(COemPDEVUni* pdev, FONTOBJ* font, ULONG, const HGLYPH* glyphs, USHORT* widths,
                           ULONG count)
{
    // Answered before anything else is looked at, so an empty request succeeds even with a null
    // PDEV, font or array.
    if (count == 0) return TRUE;
    return XLQueryAdvanceWidths(pdev ? pdev->m_pXLPDEV : nullptr, font, glyphs, widths, count);
}

namespace {

// Builds the source rectangle for unscaled copies. Absolute differences keep it well ordered when
// the target's edges are swapped: point (10, 20) with a target of left 100, top 50, right 40,
// bottom 80 gives width 60 and height 30, so (10, 20, 70, 50). A null point means the origin, and
// a null target gives an empty rectangle.
RECTL SourceAt(const POINTL* point, const RECTL* target)
{
    const POINTL p = point ? *point : POINTL{0, 0};
    const LONG w = target ? std::labs(target->right - target->left) : 0;
    const LONG h = target ? std::labs(target->bottom - target->top) : 0;
    return RECTL{p.x, p.y, p.x + w, p.y + h};
}

// The blit is an argument of this call, so it has finished before the result line is written.
BOOL Traced(const char* name, BOOL result)
{
    (void)XLTraceOut("%s RetValue = %d", name, result);
    return result;
}

} // namespace

BOOL OEMBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4)
{
    (void)XLTraceIn("DrvBitBlt");
    RECTL sourceRect = SourceAt(sourcePoint, targetRect);
    // Without a source bitmap, as in a pattern fill, the computed rectangle has no meaning and
    // null is passed instead.
    return Traced("DrvBitBlt", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, source ? &sourceRect : nullptr,
                                           maskPoint, brush, brushOrigin, rop4, kXLBlitImage));
}

BOOL OEMCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint)
{
    (void)XLTraceIn("DrvCopyBits");
    RECTL sourceRect = SourceAt(sourcePoint, targetRect);
    // 0xCCCC carries the source-copy code 0xCC in both its foreground and background byte, so no
    // brush is needed.
    return Traced("DrvCopyBits", XLDrvBitBlt(target, source, nullptr, clip, xlate, targetRect, &sourceRect, nullptr,
                                             nullptr, nullptr, 0xCCCC, kXLBlitImage));
}

BOOL OEMStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, void*, POINTL*,
                   RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG)
{
    (void)XLTraceIn("DrvStretchBlt");
    // Scaling is expressed purely by the two rectangles; the colour adjustment, halftone origin
    // and stretch mode are ignored.
    return Traced("DrvStretchBlt", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, maskPoint,
                                               nullptr, nullptr, 0xCCCC, kXLBlitImage));
}

BOOL OEMStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, void*,
                      POINTL*, RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG, BRUSHOBJ* brush,
                      ULONG rop4)
{
    (void)XLTraceIn("DrvStretchBltROP");
    return Traced("DrvStretchBltROP", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, maskPoint,
                                                  brush, nullptr, rop4, kXLBlitImage));
}

BOOL OEMTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                       RECTL* sourceRect, ULONG transparentColor, ULONG reserved)
{
    (void)XLTraceIn("DrvTransparentBlt");
    const BOOL result =
        XLDrvTransparentBlt(target, source, clip, xlate, targetRect, sourceRect, transparentColor, reserved);
    (void)XLTraceOut("DrvTransparentBlt RetValue = %d", result);
    // The renderer's own answer survives just in the trace line above, which is the place to look
    // when a transparent blit is missing from the page.
    return TRUE;
}

BOOL OEMAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                   RECTL* sourceRect, BLENDOBJ* blend)
{
    (void)XLTraceIn("DrvAlphaBlend");
    const BOOL result = XLDrvAlphaBlend(target, source, clip, xlate, targetRect, sourceRect, blend);
    (void)XLTraceOut("DrvAlphaBlend RetValue = %d", result);
    // As with the transparent blit, a FALSE from the renderer shows up in the trace but not in the
    // return value.
    return TRUE;
}
