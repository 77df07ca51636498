#pragma once
// The job layer's image blits: the hook behind DrvBitBlt, DrvCopyBits, DrvStretchBlt and
// DrvStretchBltROP, the masked blits by raster operations that transparent blits and alpha
// blends are made of, the quarter turn of an image, and the gray tests of image colours.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;
struct XLRotationBuffer;
struct XLDownscaler;

// Call kinds of XLDrvBitBlt: the hook that called it, or a pass of XLMaskedBltByRops.
inline constexpr int kXLBlitCopyBits = 0;
inline constexpr int kXLBlitStretch = 1;
inline constexpr int kXLBlitImage = 2;
inline constexpr int kXLBlitStretchRop = 3;
inline constexpr int kXLBlitMasked = 4;
// The stretch mode of an operation handed back without one of its own (COLORONCOLOR).
inline constexpr ULONG kXLStretchColorOnColor = 3;

// The blit hook, by the ROP4: 0x0000 and 0xFFFF fill the rectangle black or white; an operation
// of pattern and destination only fills it with the brush (a second time with the stamp's brush
// while the stamp draws); 0xAAAA leaves the page and 0xCCAA without a mask draws nothing; equal
// ROP3 halves write the source's image (the masked path for black-and-white sources with the
// ROP3 0xB8 and 0xE2, downscaled when the settings ask); a real mask operation goes back to the
// engine (EngStretchBltROP for the stretching kinds, else EngBitBlt) and its answer is the
// hook's; when the engine hands it back, XLBreakDownMaskBlt. A fill whose single clip rectangle cuts it is cut to that rectangle instead of being
// clipped. TRUE on success.
// The stretching kinds hand on the colour adjustment, halftone origin and stretch mode they
// received.
BOOL XLDrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* targetRect,
                 RECTL* sourceRect, POINTL* maskOrigin, BRUSHOBJ* brush, POINTL* brushOrigin, ULONG rop4, int kind,
                 COLORADJUSTMENT* adjustment = nullptr, POINTL* halftoneOrigin = nullptr,
                 ULONG stretchMode = kXLStretchColorOnColor);

// What the renderer does with a mask operation the engine handed back (it cannot draw on the
// printer's surface): the target is taken apart by the 1-bit mask into rectangles of rows with
// the same runs of mask values, and each rectangle is transferred with the operation of its
// value alone (the low byte of `rop4` where the mask is 1, the high byte where it is 0; 0xAA,
// which leaves the page, is not sent). Only transfers of one source pixel a target pixel are
// taken apart; FALSE for a stretched or mirrored one, for a mask that is not a 1-bit bitmap,
// or when a part failed (the parts before it are on the page).
BOOL XLBreakDownMaskBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        const RECTL* targetRect, const RECTL* sourceRect, const POINTL* maskOrigin, BRUSHOBJ* brush,
                        POINTL* brushOrigin, ULONG rop4);
// With a white value: the mask with ROP4 0xEEEE, then the copy with 0x8888; without: the source
// with 0x6666, the mask with 0x2222, the source with 0x6666 again. The AND of the results.
BOOL XLMaskedBltByRops(SURFOBJ* target, SURFOBJ* source, SURFOBJ* copy, SURFOBJ* mask, CLIPOBJ* clip,
                       XLATEOBJ* sourceXlate, XLATEOBJ* maskXlate, RECTL* targetRect, RECTL* sourceRect, bool white);
// Checks a constant-alpha blend (AC_SRC_OVER, no flags, alpha format 0 or 1; FALSE otherwise, and
// with ERROR_INVALID_PARAMETER for a surface without a renderer context) and prepares it on the
// page: alpha 255 is the copy (*rop4 0xCCCC, ROP3 0xCC), alpha 0 leaves the page (0xAAAA, 0xAA);
// any other alpha sets the ROP3 of the high byte of the given *rop4 and selects the dither of
// that density as the brush with opaque transfer modes, which the next image blit with the ROP3
// 0xCA keeps. Parameter 348 is the same afterwards. TRUE when prepared.
BOOL XLSetupAlphaBlend(SURFOBJ* target, BLENDOBJ* blend, ULONG* rop4);
// An image blit of `size` pixels of `source` from `origin` into `target` (mirrored when right <
// left or bottom < top) with the ROP3: FALSE for a source that is not 24 bits without its
// translation. The part of the source outside its surface is left out with its share of the
// target. Call kind 2 writes a black-and-white source under 0xB8 or 0xE2 as a mask and reduces a
// copy of a deep source as the settings ask; with TrimImagesToClip an unscaled image under a
// single clip rectangle is sent only as far as the rectangle shows it. TRUE, or FALSE when a
// selection or a write failed.
BOOL XLBltImage(XLPDEV* pdev, CLIPOBJ* clip, SURFOBJ* source, SIZEL size, POINTL origin, const RECTL* target,
                XLATEOBJ* xlate, BRUSHOBJ* brush, POINTL* brushOrigin, int kind, BYTE rop3);
// Sets up the reduction of an image copy into `holder` (its band buffers freed by
// XLFreeBandBuffers): only for a source deeper than 8 bits while the 1-byte parameter 1302 and
// the 16-bit parameter 350 are both set, and only when the fitted size is smaller than the
// source on an axis and the downscaler takes it. 1 when the image is to be reduced, else 0.
int XLPrepareImageReduction(XLPDEV* pdev, XLDownscaler* holder, SURFOBJ* source, const RECTL* target, LONG sourceWidth,
                            LONG sourceHeight);
// Turns an image a quarter turn into the rotation buffer: pixel (i, j) goes to row i, column
// height - 1 - j. 0 with *out set; 1 for a depth other than 8, 16, 24, 32, no buffer, or no memory.
int XLRepackImagePixels(DWORD width, DWORD height, DWORD rowBytes, ULONG bits, const BYTE* pixels, BYTE** out,
                        XLRotationBuffer* buffer);
// Colour verdicts of the detection.
inline constexpr int kXLVerdictColor = 1;
inline constexpr int kXLVerdictGray = 2;
inline constexpr int kXLVerdictNearGray = 3;
inline constexpr int kXLVerdictNotExamined = 4;
// Test modes: 1 exact, 2 near-gray pixels count as gray.
// 24-bit pixels (blue, green, red): mode 1 gray (2) when every pixel has equal components, mode
// 2 near-gray (3) when every pixel is near gray; else colour (1).
int XLIsGrayImage24(const BYTE* pixels, DWORD width, DWORD height, ULONG bits, int mode);
// An indexed image (rows of whole bytes, pixels from the most significant bit) with its palette
// (three bytes an entry): gray at once when every entry is gray; else colour when a pixel uses
// an entry that is not, gray otherwise (near-gray in mode 2).
int XLIsGrayImagePalette(const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette, DWORD entries,
                         ULONG bits, int mode);
// 1 when the channels are equal, or lie within 5 of their mean (2 from a mean of 192 on).
int XLIsNearGray(BYTE c0, BYTE c1, BYTE c2);
// The colour test of the colour-conversion path: 1 at once when the page's colour is decided;
// otherwise the verdict (mode 2 while the page is open and the job tolerates near gray), and a
// colour verdict decides the page as colour.
int XLClassifyImageColors(XLPDEV* pdev, const BYTE* pixels, DWORD width, DWORD height, const BYTE* palette,
                          DWORD paletteEntries, BYTE pixelKind, ULONG bits);
// The page's automatic colour detection (only while the document, the session and the sheet
// side are open and the page's colour is undecided; the verdict is 4 otherwise): direct 24-bit
// pixels (pixel kind 4) or an indexed image with its palette (kind 11); a colour verdict makes
// the page colour. With *collect 1 the colours examined go into the page's census. 0, or -1
// when the census could not take them (the caller drops the image).
int XLDetectImageColorKind(int* verdict, const int* collect, XLPDEV* pdev, const BYTE* pixels, DWORD width,
                           DWORD height, const BYTE* palette, DWORD paletteEntries, BYTE pixelKind, ULONG bits);
// Frees the page's census.
void XLFreeColorCensus(XLPDEV* pdev);
// Whether the colour plug-in's batch is open, so that images wait in the queue.
bool XLImageBatchOpen(XLPDEV* pdev);
