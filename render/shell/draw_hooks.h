#pragma once
// The shell's drawing hooks, as plain functions the host (playing the graphics engine) and the
// tests call: each traces its DDI name and result and forwards to the renderer's path drawing.
// A missing surface or path, and for the stroking hooks missing line attributes or a geometric
// line without a transform, answer FALSE with ERROR_INVALID_PARAMETER.

#include "platform/ddi_draw.h"
#include "platform/ddi_text.h"
#include "platform/types.h"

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
// set of offered font `face` (XLDrvQueryFontTree, under a lock of the shell's own), QFT_KERNPAIRS
// the font's kerning pairs ended by a zero pair (null when it has none); another mode or a bad
// context sets ERROR_INVALID_PARAMETER and answers null. OEMQueryFontData: to
// XLDrvQueryFontData. OEMQueryAdvanceWidths: to XLQueryAdvanceWidths (TRUE for a count of 0).
class COemPDEVUni;
PVOID OEMQueryFontTree(COemPDEVUni* pdev, ULONG face, ULONG mode);
// The IFIMETRICS of offered font `face` (1-based), as the engine learns the device fonts; null
// outside the offered fonts or for a bad context.
IFIMETRICS* OEMQueryFont(COemPDEVUni* pdev, ULONG face);
LONG OEMQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                      PVOID buffer, ULONG size);
BOOL OEMQueryAdvanceWidths(COemPDEVUni* pdev, FONTOBJ* font, ULONG mode, const HGLYPH* glyphs, USHORT* widths,
                           ULONG count);

// The image hooks: each forwards to XLDrvBitBlt (DrvCopyBits and DrvStretchBlt as a source
// copy, ROP4 0xCCCC). The source rectangle of DrvBitBlt and DrvCopyBits is the target's size at
// the source point.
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
