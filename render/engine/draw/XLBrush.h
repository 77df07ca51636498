#pragma once
// Brushes, pens, raster operations and line attributes.
//
// The engine describes colour by brush objects and mix modes; the page stream by a colour
// space, a brush source, a pen source, a ROP3 code and two transfer modes. A selection writes
// what the engine's brush and mix ask for (through the cached writers, so a repeated brush costs
// nothing). Solid colours are selected; brushes that need a realization (hatches and pattern
// bitmaps) are refused, so their drawing call fails and the engine is told so.
//
// Until the colour conversion exists a brush's colour passes unchanged as an RGB colour.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// Selection targets; their negatives (255, 254 as bytes) are the same targets in the second
// pass drawn while the page stamp is active.
inline constexpr int kXLTargetPen = 1;
inline constexpr int kXLTargetBrush = 2;
inline constexpr int kXLTargetBoth = 3;

// The foreground and background ROP3 codes of a mix.
struct XLRopPair
{
    BYTE foreground;
    BYTE background;
};

// The pattern ROP3 of a binary raster operation (its low four bits).
BYTE XLRop2ToRop3(ULONG rop2);
// The binary raster operation of a pattern ROP3; 13 (copy pen) for a code not in the table.
ULONG XLRop3ToRop2(BYTE rop3);
XLRopPair XLRopPairFromMix(MIX mix);

// Selects `brush` for `target`, after the ROP of `rops` (the pen keeps only 0xA0, 0xAA, 0xF0 and
// 0xFA; any other becomes 0xF0). Without a brush only the ROP and opaque transfer modes are
// set. 1 when written, 0 on failure or for a brush that is not a solid colour.
int XLSelectBrush(XLPDEV* pdev, int target, const POINTL* origin, BRUSHOBJ* brush, const XLRopPair* rops);
// A device colour (blue in the low byte) as the pen's or the brush's source (or both); 1, or 0.
int XLSelectSolidColor(XLPDEV* pdev, ULONG color, int target, bool text);
// The pen's width, joins, caps, miter limit and dash pattern from the engine's line
// attributes; 1, or 0.
int XLSetLineAttributes(XLPDEV* pdev, const LINEATTRS* line);
// The dash pattern of a style array: each entry times `multiplier`; a line that starts with a
// gap begins with its last entry. No entries give a solid line. 0 or -1.
int XLSetDashFromStyle(XLPDEV* pdev, ULONG count, const FLOAT_LONG* style, FLOAT_LONG state, FLONG flags,
                       LONG multiplier);
