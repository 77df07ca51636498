#pragma once
// Brushes, pens, raster operations and line attributes.
//
// The engine describes colour by brush objects and mix modes; the page stream by a colour
// space, a brush source, a pen source, a ROP3 code and two transfer modes. A selection writes
// what the engine's brush and mix ask for (through the cached writers, so a repeated brush costs
// nothing): solid colours, the six hatches and pattern bitmaps of 1, 4, 8, 16, 24 and 32 bits,
// which the driver realizes into a record of its own (XLRealizedBrush) when the engine first
// asks. A pattern that is really one colour is sent as that colour.
//
// Colours go through the job's colour conversion (text or graphics): RGB or gray.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// Selection targets; their negatives (255, 254 as bytes) are the same targets in the second
// pass drawn while the page stamp is active.
inline constexpr int kXLTargetPen = 1;
inline constexpr int kXLTargetBrush = 2;
inline constexpr int kXLTargetBoth = 3;

// A realized brush, as the engine keeps it: this head, then the pattern's rows (top first, each
// padded to 4 bytes; 16- and 32-bit pixels stored as 24-bit, blue first), then the colour table
// of the engine's translation (32-bit device colours) when it has one.
struct XLRealizedBrush
{
    LONG width, height;
    DWORD format;      // 1 one bit, 2 four bits, 3 eight bits with a palette; 5 24-bit colour
    WORD flags;        // the surface's, with the top-down bit set
    DWORD paletteCount;
    DWORD paletteOffset; // from the start of the record
    DWORD hatch;       // 0-5 a hatch style, 6 and above a pattern bitmap
    DWORD rowBytes;
};
inline constexpr DWORD kXLBrushFormat24 = 5;

// The foreground and background ROP3 codes of a mix.
struct XLRopPair
{
    BYTE foreground;
    BYTE background;
    // A two-colour pattern over a transparent background is painted in two passes, since the
    // printer combines a transparent pattern's coloured pixels with the page bit by bit (AND)
    // instead of laying them: pass 1 clears what the pattern draws (black on white, D AND T),
    // pass 2 lays its colour into the cleared pixels (colour on black, D OR T). 0 for one pass.
    BYTE transparentPass = 0;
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
// Whether a fill with `brush` under `rops` is a two-colour pattern copied over a transparent
// background, which is painted in the two passes of XLRopPair::transparentPass.
bool XLNeedsTransparentPasses(BRUSHOBJ* brush, const XLRopPair& rops);
// The driver's DrvRealizeBrush: stores the record above for `brush`; FALSE with
// ERROR_INVALID_PARAMETER for a missing brush or a surface without a renderer context, FALSE for
// a pattern format it cannot keep or without memory.
BOOL XLDrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                       ULONG hatch);
// A two-colour pattern (rows of `rowBytes`, 1 a pixel): background 1 opaque, 2 transparent
// (its 1 bits let the page show), sized at `patternResolution` dots per inch (0: the device's
// parameter 348). The colours go through the job's colour conversion, except those whose bit is
// set in `exact` (1 the first, 2 the second): the black and white masks of raster-operation
// passes. 1, or 0.
int XLSelectMonoPattern(XLPDEV* pdev, int target, int background, ULONG first, ULONG second, const POINTL* origin,
                        LONG width, LONG height, DWORD rowBytes, const BYTE* rows, bool hatch,
                        LONG patternResolution = 0, unsigned exact = 0);
int XLSelectColorPattern(XLPDEV* pdev, int target, const POINTL* origin, const XLRealizedBrush* brush);
// The factor of a pattern's destination size: 1200 / the pattern resolution (parameter 348, or
// `patternResolution` when given), halved for hatches; one pattern pixel a device pixel with
// parameter 386.
LONG XLPatternScale(XLPDEV* pdev, bool notHatch, LONG patternResolution = 0);
// Converts `width` x `height` pixels (blue, green, red) through the job's brush conversion into
// `out`: 1 RGB (three bytes a pixel), 2 gray (one byte a pixel), 0 on failure. Without a
// conversion context the pixels pass as they are (1).
int XLConvertBrushColors(XLPDEV* pdev, const BYTE* pixels, DWORD width, DWORD height, BYTE* out, bool text);
// A device colour (blue in the low byte) as the pen's or the brush's source (or both), after the
// colour conversion (`text` for the colour of text); 1, or 0.
int XLSelectSolidColor(XLPDEV* pdev, ULONG color, int target, bool text);
// The pen's width, joins, caps, miter limit and dash pattern from the engine's line
// attributes; 1, or 0.
int XLSetLineAttributes(XLPDEV* pdev, const LINEATTRS* line);
// The dash pattern of a style array: each entry times `multiplier`; a line that starts with a
// gap begins with its last entry. No entries give a solid line. 0 or -1.
int XLSetDashFromStyle(XLPDEV* pdev, ULONG count, const FLOAT_LONG* style, FLOAT_LONG state, FLONG flags,
                       LONG multiplier);
// The brush of the page stamp's passes: an 8 x 8 pattern, black on white in the first pass and
// the brush's colour on black in the second. 1, or 0.
int XLSelectStampBrush(XLPDEV* pdev, int target, BRUSHOBJ* brush, bool secondPass);
// The colour of text as the brush, with the mix's ROP, opaque transfer and the even-odd fill
// that glyphs are filled by. 1, or 0.
int XLSelectTextBrush(XLPDEV* pdev, BRUSHOBJ* brush, MIX mix, bool secondPass);

// A constant-alpha blend's brush (as `target`, kXLTargetBrush for the brush) for the ROP3 0xCA
// (source where the pattern is 1, destination where it is 0): an 8 x 8 ordered dither whose share
// of 1 bits is alpha / 255, with opaque transfer modes. 1, or 0 on failure.
int XLSelectAlphaPattern(XLPDEV* pdev, int target, BYTE alpha);
