#pragma once
// The job layer's image blits: the hook behind DrvBitBlt, DrvCopyBits, DrvStretchBlt and
// DrvStretchBltROP, the masked blits by raster operations that transparent blits and alpha
// blends are made of, the quarter turn of an image, and the gray tests of image colours.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;
struct XLRotationBuffer;

// Call kinds of XLDrvBitBlt.
inline constexpr int kXLBlitImage = 2;
inline constexpr int kXLBlitMasked = 4;

// The blit hook: chooses by the ROP4 (both bytes must be equal; another ROP4 answers FALSE),
// writes the source's image (the masked path for black-and-white sources with the ROP3 0xB8
// and 0xE2, downscaled when the settings ask), or fills the rectangle with the brush for a ROP3
// that uses no source. TRUE on success.
BOOL XLDrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 RECTL* sourceRect, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4, int kind);
// With a white value: the mask with ROP4 0xEEEE, then the copy with 0x8888; without: the source
// with 0x6666, the mask with 0x2222, the source with 0x6666 again. The AND of the results.
BOOL XLMaskedBltByRops(SURFOBJ* target, SURFOBJ* source, SURFOBJ* copy, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* sourceXlate, XLATEOBJ* maskXlate, RECTL* targetRect, RECTL* sourceRect, bool white);
// Checks a constant-alpha blend and prepares its ROP4 in *rop4: 0xCCCC for alpha 255, 0xAAAA for
// 0, otherwise 0xCACA with the alpha pattern as brush. 1 when prepared, 0 otherwise.
int XLSetupAlphaBlend(SURFOBJ* target, BLENDOBJ* blend, ULONG* rop4);
// Turns an image a quarter turn into the rotation buffer: pixel (i, j) goes to row i, column
// height - 1 - j. 0 with *out set; 1 for a depth other than 8, 16, 24, 32, no buffer, or no memory.
int XLRepackImagePixels(DWORD width, DWORD height, DWORD rowBytes, ULONG bits, const BYTE* pixels, BYTE** out,
                        XLRotationBuffer* buffer);
// Mode 1: 2 when every 3-byte pixel has equal components, else 1.
int XLIsGrayImage24(const BYTE* pixels, DWORD width, DWORD height, ULONG bits, int mode);
// 2 when the pixels (3 bytes each) or the palette (3 bytes an entry) are gray, else 1.
int XLClassifyImageColors(XLPDEV* pdev, const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette,
                          DWORD paletteEntries, BYTE pixelKind, ULONG bits);
// Whether the colour plug-in's batch is open, so that images wait in the queue.
bool XLImageBatchOpen(XLPDEV* pdev);
