#pragma once
// Transparent blits and alpha blends, which the page stream has no means for, drawn with raster
// operations: a mask of the transparent (or, for per-pixel alpha, the mostly transparent) pixels
// and two or three blits through it; a constant alpha as one blit through a dither pattern.
// Whether the renderer takes these calls at all is the document's transparent process method
// (bit 2 transparent blits, bit 1 alpha blends). Also the census of an image's distinct colours.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// The renderer's DrvTransparentBlt and DrvAlphaBlend: FALSE when the method leaves them to the
// engine; what the simulation or, when it could not be made, the engine's own function answers.
BOOL XLDrvTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                         RECTL* sourceRect, ULONG transparentColor, ULONG reserved);
BOOL XLDrvAlphaBlend(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                     RECTL* sourceRect, BLENDOBJ* blend);

// Work surfaces (null without memory): a copy of a bitmap with its own bits, a 1-bit mask of 1s
// (opaque) of a size, and the translation of a mask (0 black, 1 white).
HSURF XLCloneSurface(SURFOBJ* source);
HSURF XLCreateMaskSurface(SIZEL size);
XLATEOBJ* XLCreateMonoXlate();
// The source pixel value that translates to white; -1 when none does.
LONGLONG XLFindWhiteIndex(SURFOBJ* source, XLATEOBJ* xlate);
// Clears the mask's bit of every pixel equal to the transparent colour and, when a white value
// exists (*white), sets the copy's pixel to it. 1, 0 for a format it does not take.
int XLBuildTransparentMask(SURFOBJ* source, XLATEOBJ* xlate, ULONG transparentColor, SURFOBJ* copy, SURFOBJ* mask,
                           bool* white);
// The same for a 32-bit source with alpha: pixels whose alpha is below 128.
int XLBuildAlphaMask(SURFOBJ* source, XLATEOBJ* xlate, SURFOBJ* copy, SURFOBJ* mask, bool* white);

// The census of distinct colours: inactive once more colours were found than it holds.
struct XLColorList
{
    LONG active;
    WORD count;
    WORD capacity;
    LONG mode; // 1: black is not counted; 2: every gray counts as black
    DWORD* colors;
};
// Adds a colour (0xRRGGBB): white never, black not in mode 1. 0, -1 without a list.
int XLAddDistinctColor(XLColorList* list, DWORD color);
// Adds the colours of an image of 1, 4, 8 (through its palette, three bytes an entry) or 24 bits
// a pixel (rows of whole bytes, no padding). The OR of the additions; -1 for bad arguments.
int XLCollectImageColors(XLColorList* list, const BYTE* pixels, DWORD width, DWORD height, ULONG bits,
                         const BYTE* palette);
