#pragma once
// The raster operations and pixel writes shared by GDI's drawing calls. Platform code only;
// callers of the functions taking a CDcTarget hold PlvRasterLock().

#include "platform/gdi/gdi_table.h"

// The ternary raster operation `code` applied to each bit of a pattern, source and
// destination value.
DWORD PlvRop3(BYTE code, DWORD pattern, DWORD source, DWORD dest);
// A colour as one monochrome bit: 1 when it is nearer white than black.
DWORD PlvToMono(COLORREF color);
// The DC's brush at a pixel of its surface, in the surface's format.
DWORD PlvPatternAt(const CDcTarget& target, int surfaceX, int surfaceY);
// Fills a rectangle of logical coordinates (clipped to the DC's area) with one colour.
void PlvFillSolid(const CDcTarget& target, const RECT& logical, COLORREF color);
