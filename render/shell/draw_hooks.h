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
