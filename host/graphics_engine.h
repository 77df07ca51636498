#pragma once
// The host's graphics engine: the drawing of a printer DC (already in device pixels with the
// DC's state, platform/gdi/print_core.h) turned into the hooked drawing functions of a driver's
// DRVENABLEDATA table, with the engine's objects those functions take (PATHOBJ, CLIPOBJ,
// BRUSHOBJ, LINEATTRS, XFORMOBJ).
//
// An operation whose HOOK_ bit the surface leaves clear, or whose function the table lacks, is
// the engine's own to draw: a printer surface has no pixels for it, so the call is counted as
// not drawn and answers FALSE.

#include "platform/ddi.h"
#include "platform/ddi_draw.h"
#include "platform/ddi_enable.h"
#include "platform/gdi/print_core.h"
#include "platform/types.h"

namespace plvhost {

// The driver side a printer DC draws on: its function table, what its surface hooks, and the
// surface (whose dhpdev is the driver's PDEV).
struct CDriverDevice
{
    DRVENABLEDATA table{};
    FLONG hooks = 0;
    SURFOBJ* surface = nullptr;
    GDIINFO gdi{};
};

// What the engine did with the drawing handed to it.
struct CEngineCounts
{
    ULONG drawn = 0;     // hooked calls the driver answered TRUE
    ULONG refused = 0;   // hooked calls the driver answered FALSE
    ULONG unhooked = 0;  // operations the driver does not hook
};

// One drawing call into the driver's hooks; FALSE when it was refused or not drawn.
//
// Text (ExtTextOutW) goes to DrvTextOut as a string of glyphs with their device positions and
// the font realized for it: the driver's device font when the logical font names one that
// DrvQueryFont offers (glyphs from DrvQueryFontTree's glyph set, advances from
// DrvQueryAdvanceWidths when none are given), else the installed TrueType face the logical font
// chooses, whose FONTOBJ answers the FONTOBJ_ services. The font's escapement and the drawing's
// transform turn the baseline; the alignment places the line about its reference point; the
// bars of an underlined or struck-out font, ETO_OPAQUE's box and ETO_CLIPPED's clip go with it.
//
// A bit-block transfer goes to DrvAlphaBlend or DrvTransparentBlt for a blend or a transparent
// colour; without source to DrvBitBlt; one to one as a source copy to DrvCopyBits, else to
// DrvBitBlt; stretched or mirrored as a source copy to DrvStretchBlt, else to DrvStretchBltROP
// (a source copy too when DrvStretchBlt is not hooked). What is not hooked goes to the engine's
// own function of the kind (EngAlphaBlend, EngTransparentBlt, EngBitBlt, EngStretchBltROP).
BOOL DrawOnDevice(const CDriverDevice& device, const CPlvDrawing& drawing, CEngineCounts* counts);

// The PATHOBJ of a device path (28.4 fixed point, far points held at the edge of its range);
// null for an empty path or without memory. The caller deletes it with EngDeletePath.
PATHOBJ* MakeEnginePath(const CPlvPath& path);

} // namespace plvhost
