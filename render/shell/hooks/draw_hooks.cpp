/*
 * Adapts the graphics engine's drawing and font calls to the renderer. Strokes and fills are
 * reshaped for one shared entry point, XLDrvPath, and block transfers for another, XLDrvBitBlt,
 * each told by an argument which operation is meant. Font queries go from the device handle to the
 * plug-in PDEV and on to its XLPDEV, which must pass XLIsValidPDEV before its font count is read.
 * A hook that opens a trace entry closes it on every return path, refusals included. No state is
 * kept here between calls.
 */
#include "render/shell/hooks/draw_hooks.h"

#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLPath.h"
#include "render/engine/XLPDEV.h"
#include "render/engine/probes/locks.h"
#include "render/engine/text/XLFontQueries.h"
#include "render/engine/text/XLText.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/job/image/transparent_blit.h"

#include "platform/errors.h"
#include "platform/printoem_uni.h"

#include <cstdlib>

namespace {

// Precondition shared by the two stroking hooks. A geometric line has its width in world units, so
// it needs the transform; a cosmetic line passes with a null xform. Clip and brushes are not
// examined and reach XLDrvPath as given.
bool StrokeArgumentsOk(SURFOBJ* surface, PATHOBJ* path, XFORMOBJ* xform, LINEATTRS* line)
{
    return surface && path && line && (!(line->fl & LA_GEOMETRIC) || xform);
}

// Passes the result through so that a hook can close its trace and return in one statement. In
// Traced(name, XLDrvBitBlt(...)) the argument is evaluated first, so the closing entry is written
// after the drawing is done.
BOOL Traced(const char* name, BOOL result)
{
    (void)XLTraceOut("%s RetValue = %d", name, result);
    return result;
}

// Call this only after the hook's XLTraceIn, since it writes the closing entry. A plain FALSE that
// is no fault of the caller's goes through Traced instead, which sets no error.
BOOL Refuse(const char* name)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return Traced(name, FALSE);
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
    // Nothing is filled, so the fill brush is null and the options are 0. The last argument
    // selects the operation: 1 strokes, 2 fills (OEMFillPath) and 3 does both
    // (OEMStrokeAndFillPath).
    const BOOL result =
        XLDrvPath(surface, path, clip, xform, brush, line, nullptr, brushOrigin, mix, 0, 1);
    (void)XLTraceOut("DrvStrokePath RetValue = %d", result);
    return result;
}

BOOL OEMFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options)
{
    (void)XLTraceIn("DrvFillPath");
    if (!surface || !path) return Refuse("DrvFillPath");
    // Transform, stroke brush and line attributes are null because only a stroke uses them, which
    // is why the check above asks for surface and path alone.
    const BOOL result =
        XLDrvPath(surface, path, clip, nullptr, nullptr, nullptr, brush, brushOrigin, mix, options, 2);
    (void)XLTraceOut("DrvFillPath RetValue = %d", result);
    return result;
}

BOOL OEMStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options)
{
    (void)XLTraceIn("DrvStrokeAndFillPath");
    // The check covers the whole call: bad line attributes also stop the fill, so a refused call
    // draws neither part.
    if (!StrokeArgumentsOk(surface, path, xform, line)) return Refuse("DrvStrokeAndFillPath");
    // The stroke brush goes before the line attributes and the fill brush after them. Both have
    // the same type, so the compiler would not notice a swap.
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

// The trace shows the low 32 bits of the pointer, so on a 64-bit build the logged value can be
// shorter than the real one; the returned pointer is untouched.
PVOID TracedPointer(const char* name, PVOID result)
{
    (void)XLTraceOut("%s RetValue = 0x%08X", name, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(result)));
    return result;
}

PVOID RefusePointer(const char* name)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return TracedPointer(name, nullptr);
}

// The context of a plug-in PDEV with the offered font `face` (1 to its device-font count).
XLPDEV* ContextWithFace(COemPDEVUni* pdev, ULONG face)
{
    XLPDEV* context = pdev ? pdev->m_pXLPDEV : nullptr;
    // Validity comes first because || stops there, before deviceFontCount is read from a bad
    // context. With 3 device fonts, faces 1 to 3 pass while 0 and 4 give null.
    if (!XLIsValidPDEV(context) || face < 1 || face > context->deviceFontCount) return nullptr;
    return context;
}

// The handle must really be the core's DEVOBJ, as the cast cannot check it. A null handle gives a
// null plug-in, which the queries behind the hooks handle themselves.
COemPDEVUni* PluginOf(DHPDEV dhpdev)
{
    auto* device = static_cast<DEVOBJ*>(dhpdev);
    return device ? static_cast<COemPDEVUni*>(device->pdevOEM) : nullptr;
}

} // namespace

PVOID OEMQueryFontTree(COemPDEVUni* pdev, ULONG face, ULONG mode)
{
    (void)XLTraceIn("DrvQueryFontTree");
    (void)XLTracePrintf("Font Face = %ld\n", static_cast<long>(face));
    XLPDEV* context = ContextWithFace(pdev, face);
    if (!context) return RefusePointer("DrvQueryFontTree");
    if (mode == QFT_GLYPHSET) {
        (void)XLTracePrintf("Mode = QFT_GLYPHSET\n");
        // The result is held in a local so that the lock is left before tracing and returning. A
        // return added between enter and leave would keep the lock held.
        XLEnterGlyphSetLock();
        PVOID set = XLDrvQueryFontTree(context, face);
        XLLeaveGlyphSetLock();
        return TracedPointer("DrvQueryFontTree", set);
    }
    if (mode == QFT_KERNPAIRS) {
        (void)XLTracePrintf("Mode = QFT_KERNPAIRS\n");
        XLFontMetrics* metrics = XLOfferedFont(context, face);
        // A font without metrics or pairs answers null through TracedPointer, so no error is set
        // here, unlike the refusals for a bad face or mode.
        return TracedPointer("DrvQueryFontTree",
                             metrics ? const_cast<FD_KERNINGPAIR*>(XLFontKerningPairs(metrics)) : nullptr);
    }
    (void)XLTracePrintf("Invalid iMode: %d\n", static_cast<int>(mode));
    return RefusePointer("DrvQueryFontTree");
}

IFIMETRICS* OEMQueryFont(COemPDEVUni* pdev, ULONG face)
{
    (void)XLTraceIn("DrvQueryFont");
    (void)XLTracePrintf("Font Face = %ld\n", static_cast<long>(face));
    XLPDEV* context = ContextWithFace(pdev, face);
    if (!context) return static_cast<IFIMETRICS*>(RefusePointer("DrvQueryFont"));
    XLFontMetrics* metrics = XLOfferedFont(context, face);
    // The face was in range, so missing metrics give a traced null without setting an error.
    return static_cast<IFIMETRICS*>(TracedPointer("DrvQueryFont", metrics ? XLFontIfi(metrics) : nullptr));
}

LONG OEMQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                      PVOID buffer, ULONG size)
{
    (void)XLTraceIn("DrvQueryFontData");
    const LONG result = XLDrvQueryFontData(surface, font, mode, glyph, data, buffer, size);
    (void)XLTraceOut("DrvQueryFontData RetValue = %ld", static_cast<long>(result));
    return result;
}

BOOL OEMQueryAdvanceWidths(COemPDEVUni* pdev, FONTOBJ* font, ULONG mode, const HGLYPH* glyphs, USHORT* widths,
                           ULONG count)
{
    (void)XLTraceIn("DrvQueryAdvanceWidths");
    // Tested before anything else, so an empty request succeeds even with a null plug-in, font or
    // buffers.
    if (count == 0) return Traced("DrvQueryAdvanceWidths", TRUE);
    XLPDEV* context = pdev ? pdev->m_pXLPDEV : nullptr;
    // The mode is only range-checked and not passed on, so 0 and 1 give the same widths.
    if (!font || !glyphs || !widths || !XLIsValidPDEV(context) || mode > 1) return Refuse("DrvQueryAdvanceWidths");
    // A context without device fonts, or a font without a transform, has no widths to give;
    // that is no error of the caller's.
    if (context->deviceFontCount == 0 || !FONTOBJ_pxoGetXform(font)) return Traced("DrvQueryAdvanceWidths", FALSE);
    // This must follow the test for zero device fonts: with a count of 0 every iFace would fail
    // here and set an error where a plain FALSE is meant.
    if (font->iFace < 1 || font->iFace > context->deviceFontCount) return Refuse("DrvQueryAdvanceWidths");
    return Traced("DrvQueryAdvanceWidths", XLQueryAdvanceWidths(context, font, glyphs, widths, count));
}

IFIMETRICS* OEMQueryFontHook(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG_PTR* id)
{
    // Cleared before the query, so the caller finds 0 even when the query is refused.
    if (id) *id = 0;
    return OEMQueryFont(PluginOf(dhpdev), face);
}

PVOID OEMQueryFontTreeHook(DHPDEV dhpdev, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id)
{
    if (id) *id = 0;
    return OEMQueryFontTree(PluginOf(dhpdev), face, mode);
}

BOOL OEMQueryAdvanceWidthsHook(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count)
{
    // The untyped buffer is taken as USHORT values, one for each of the count glyphs.
    return OEMQueryAdvanceWidths(PluginOf(dhpdev), font, mode, static_cast<const HGLYPH*>(glyphs),
                                 static_cast<USHORT*>(widths), count);
}

ULONG OEMGetGlyphMode(DHPDEV, FONTOBJ*)
{
    (void)XLTraceIn("DrvGetGlyphMode");
    (void)XLTraceOut("DrvGetGlyphMode RetValue = %ld", static_cast<long>(FO_GLYPHBITS));
    return FO_GLYPHBITS;
}

// The answer tells the engine to use a solid colour, so the index array is left unwritten.
ULONG OEMDitherColor(DHPDEV, ULONG, ULONG, ULONG*)
{
    return DCR_SOLID;
}

// The engine's own result is dropped, so a line it failed to draw is still reported as done;
// OEMPlgBlt and OEMGradientFill work the same way.
BOOL OEMLineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix)
{
    (void)EngLineTo(surface, clip, brush, x1, y1, x2, y2, bounds, mix);
    return TRUE;
}

BOOL OEMPlgBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               COLORADJUSTMENT* adjustment, POINTL* brushOrigin, POINTFIX* corners, RECTL* sourceRect,
               POINTL* maskPoint, ULONG mode)
{
    (void)EngPlgBlt(target, source, mask, clip, xlate, adjustment, brushOrigin, corners, sourceRect, maskPoint, mode);
    return TRUE;
}

BOOL OEMGradientFill(SURFOBJ* surface, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount,
                     PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode)
{
    (void)EngGradientFill(surface, clip, xlate, vertices, vertexCount, mesh, meshCount, extents, ditherOrigin, mode);
    return TRUE;
}

namespace {

// Builds an unscaled source rectangle. Absolute differences keep the size positive for a mirrored
// target: left 110, right 10, top 0, bottom 50 with point (5, 7) gives (5, 7, 105, 57). A null
// point means the origin.
RECTL SourceAt(const POINTL* point, const RECTL* target)
{
    const POINTL p = point ? *point : POINTL{0, 0};
    const LONG w = target ? std::labs(target->right - target->left) : 0;
    const LONG h = target ? std::labs(target->bottom - target->top) : 0;
    return RECTL{p.x, p.y, p.x + w, p.y + h};
}

} // namespace

BOOL OEMBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4)
{
    (void)XLTraceIn("DrvBitBlt");
    if (!target || !targetRect) return Refuse("DrvBitBlt");
    RECTL sourceRect = SourceAt(sourcePoint, targetRect);
    // Without a source, as in a pattern fill, the renderer gets a null rectangle rather than one
    // computed for a surface that does not exist.
    return Traced("DrvBitBlt", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, source ? &sourceRect : nullptr,
                                           maskPoint, brush, brushOrigin, rop4, kXLBlitImage));
}

BOOL OEMCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint)
{
    (void)XLTraceIn("DrvCopyBits");
    // A bitmap is accepted only onto a device surface. A source of another type passes this test
    // whatever the target is, and is dealt with by the erase below.
    if (!target || !source || !targetRect || (target->iType != STYPE_DEVICE && source->iType == STYPE_BITMAP))
        return Refuse("DrvCopyBits");
    // What a device surface holds cannot be read back: the target is erased to white instead.
    if (source->iType != STYPE_BITMAP) return Traced("DrvCopyBits", EngEraseSurface(target, targetRect, 0xFFFFFFFF));
    RECTL sourceRect = SourceAt(sourcePoint, targetRect);
    // From here the source is a bitmap and the target a device surface. Both bytes of 0xCCCC are
    // the source-copy code, so neither mask nor brush is needed and both are null.
    return Traced("DrvCopyBits", XLDrvBitBlt(target, source, nullptr, clip, xlate, targetRect, &sourceRect, nullptr,
                                             nullptr, nullptr, 0xCCCC, kXLBlitCopyBits));
}

BOOL OEMStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, void* adjustment,
                   POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint, ULONG mode)
{
    (void)XLTraceIn("DrvStretchBlt");
    if (!target || !sourceRect) return Refuse("DrvStretchBlt");
    return Traced("DrvStretchBlt", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, maskPoint,
                                               nullptr, nullptr, 0xCCCC, kXLBlitStretch,
                                               static_cast<COLORADJUSTMENT*>(adjustment), halftoneOrigin, mode));
}

BOOL OEMStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      void* adjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect, POINTL* maskPoint,
                      ULONG mode, BRUSHOBJ* brush, ULONG rop4)
{
    (void)XLTraceIn("DrvStretchBltROP");
    if (!target || !sourceRect) return Refuse("DrvStretchBltROP");
    // Unlike OEMStretchBlt, the caller's brush and ROP4 are passed on, since the operation may
    // combine the source with a pattern.
    return Traced("DrvStretchBltROP", XLDrvBitBlt(target, source, mask, clip, xlate, targetRect, sourceRect, maskPoint,
                                                  brush, nullptr, rop4, kXLBlitStretchRop,
                                                  static_cast<COLORADJUSTMENT*>(adjustment), halftoneOrigin, mode));
}

BOOL OEMTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                       RECTL* sourceRect, ULONG transparentColor, ULONG reserved)
{
    (void)XLTraceIn("DrvTransparentBlt");
    // The renderer's answer goes only to the trace, which can therefore show 0 for a call that
    // returned TRUE. Look there when a transparent blit is missing from the output.
    const BOOL result =
        XLDrvTransparentBlt(target, source, clip, xlate, targetRect, sourceRect, transparentColor, reserved);
    (void)XLTraceOut("DrvTransparentBlt RetValue = %d", result);
    return TRUE;
}

BOOL OEMAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                   RECTL* sourceRect, BLENDOBJ* blend)
{
    (void)XLTraceIn("DrvAlphaBlend");
    // As in OEMTransparentBlt, the trace is the only place where a FALSE from the renderer can be
    // seen.
    const BOOL result = XLDrvAlphaBlend(target, source, clip, xlate, targetRect, sourceRect, blend);
    (void)XLTraceOut("DrvAlphaBlend RetValue = %d", result);
    return TRUE;
}
