#pragma once
// The shell's drawing hooks, as plain functions the host (playing the graphics engine) and the
// tests call: each traces its DDI name and result and forwards to the renderer's path drawing.
// A missing surface or path, and for the stroking hooks missing line attributes or a geometric
// line without a transform, answer FALSE with ERROR_INVALID_PARAMETER.

#include "platform/ddi_draw.h"
#include "platform/ddi_text.h"
#include "platform/types.h"

// Every hook writes its DDI trace entry before its work and the entry with " RetValue = "
// after it (the renderer's trace log, when tracing is on); a refused call sets
// ERROR_INVALID_PARAMETER and answers FALSE or null.

// The engine's realization of a brush: to XLDrvRealizeBrush.
BOOL OEMRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch);
BOOL OEMStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL OEMFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL OEMStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
                          LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options);
// The engine's text call: to XLDrvTextOut unchanged.
BOOL OEMTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix);

// The engine's font queries on the device fonts. OEMQueryFontTree: QFT_GLYPHSET gives the glyph
// set of offered font `face` (XLDrvQueryFontTree, under the glyph-set lock), QFT_KERNPAIRS the
// font's kerning pairs ended by a zero pair (null when it has none); another mode, a bad
// context or a face outside 1 to the device-font count is refused. OEMQueryFontData: to
// XLDrvQueryFontData. OEMQueryAdvanceWidths: TRUE for a count of 0; refused without font,
// glyphs or widths, for a bad context, a mode other than 0 and 1 or a face outside the device
// fonts; FALSE without an error for a context without device fonts or a font without a
// transform; otherwise XLQueryAdvanceWidths.
class COemPDEVUni;
PVOID OEMQueryFontTree(COemPDEVUni* pdev, ULONG face, ULONG mode);
// The IFIMETRICS of offered font `face` (1-based), as the engine learns the device fonts; null
// outside the offered fonts or for a bad context.
IFIMETRICS* OEMQueryFont(COemPDEVUni* pdev, ULONG face);
LONG OEMQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                      PVOID buffer, ULONG size);
BOOL OEMQueryAdvanceWidths(COemPDEVUni* pdev, FONTOBJ* font, ULONG mode, const HGLYPH* glyphs, USHORT* widths,
                           ULONG count);

// The same queries in the form of the hook table, on the core's device object (DEVOBJ) as
// DHPDEV; the identifier out values are set to 0.
IFIMETRICS* OEMQueryFontHook(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID OEMQueryFontTreeHook(DHPDEV dhpdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
BOOL OEMQueryAdvanceWidthsHook(DHPDEV dhpdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);
// FO_GLYPHBITS for every font.
ULONG OEMGetGlyphMode(DHPDEV dhpdev, FONTOBJ* font);
// DCR_SOLID for every colour (no trace).
ULONG OEMDitherColor(DHPDEV dhpdev, ULONG mode, ULONG rgb, ULONG* indexes);
// Handed to the engine's own drawing (no trace); TRUE whatever it answers.
BOOL OEMLineTo(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, LONG x1, LONG y1, LONG x2, LONG y2, RECTL* bounds,
               MIX mix);
BOOL OEMPlgBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               COLORADJUSTMENT* adjustment, POINTL* brushOrigin, POINTFIX* corners, RECTL* sourceRect,
               POINTL* maskPoint, ULONG mode);
BOOL OEMGradientFill(SURFOBJ* surface, CLIPOBJ* clip, XLATEOBJ* xlate, TRIVERTEX* vertices, ULONG vertexCount,
                     PVOID mesh, ULONG meshCount, RECTL* extents, POINTL* ditherOrigin, ULONG mode);

// The image hooks: each forwards to XLDrvBitBlt (DrvCopyBits and DrvStretchBlt as a source
// copy, ROP4 0xCCCC). The source rectangle of DrvBitBlt and DrvCopyBits is the target's size at
// the source point. Refused: DrvBitBlt without target or target rectangle; DrvStretchBlt and
// DrvStretchBltROP without target or source rectangle; DrvCopyBits without target, source or
// target rectangle, or from a bitmap onto a target that is no device surface. DrvCopyBits from
// a surface that is no bitmap erases the target rectangle to white (0xFFFFFFFF) instead.
BOOL OEMBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4);
BOOL OEMCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 POINTL* sourcePoint);
BOOL OEMStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   void* colorAdjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                   POINTL* maskPoint, ULONG mode);
BOOL OEMStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      void* colorAdjustment, POINTL* halftoneOrigin, RECTL* targetRect, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, ULONG rop4);

// The transparent-blit and alpha-blend hooks answer TRUE to the engine whatever the renderer
// answers: a call the renderer does not draw is dropped, not handed back to the engine again.
BOOL OEMTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                       RECTL* sourceRect, ULONG transparentColor, ULONG reserved);
BOOL OEMAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                   RECTL* sourceRect, BLENDOBJ* blend);
