#pragma once
// Paths drawn into the pixels of a DC that has them (memory and window DCs). Platform code only.

#include "platform/gdi/gdi_table.h"

// Fills, strokes or both (by the drawing's kind) the drawing's path, in device pixels, with its
// brush colour (a hatched brush fills with its colour), pen colour and pen width, clipped to the
// DC's area. FALSE with ERROR_INVALID_HANDLE for a DC without pixels. Callers hold no lock.
BOOL PlvPathIntoPixels(HDC dc, const CPlvDrawing& drawing);
