#pragma once
// Raster images: a block transfer of pixels becomes one page-stream image (SetCursor, the
// colour space with its palette, BeginImage, ReadImage blocks, EndImage). Images may wait in the
// job's queue until the colour plug-in converted a batch of them, and images with far more
// pixels than the printer shows at the chosen resolution are reduced by area averaging first.
//
// Pixel memory of an image is moveable global memory, locked while it is used. Pixels of the
// colour pipeline are three bytes in blue, green, red order; they become red, green, blue only
// where image or palette data are written.

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// Pixel kinds of an image.
inline constexpr BYTE kXLPixelDirectGray = 3;
inline constexpr BYTE kXLPixelDirectColor = 4;
inline constexpr BYTE kXLPixelJpeg = 5;
inline constexpr BYTE kXLPixelIndexedGray = 10;
inline constexpr BYTE kXLPixelIndexedColor = 11;
// Written-as marks.
inline constexpr BYTE kXLWrittenPlain = 1;
inline constexpr BYTE kXLWrittenJpeg = 4;

// One image on its way to the stream; also the body of a queued image.
struct XLImageDesc
{
    float left, top;
    // Source pixels per destination pixel: (sx, 0, 0, sy, 0, 0).
    float scale[6];
    WORD width, height;
    BYTE reserved[6];
    // 2 when a source surface exists, else 1.
    BYTE eligible;
    BYTE pixelKind;
    BYTE paletteBits;
    WORD paletteEntries;
    WORD paletteBytes;
    // 3 bytes an entry; for the JPEG path of indexed gray images the index-to-gray table.
    BYTE* palette;
    BYTE reserved1;
    BYTE bitsPerComponent;
    BYTE writtenAs;
    // rows x ((bits per pixel x width + 7) / 8), 24 bits a pixel for direct images.
    DWORD byteSize;
    BYTE reserved2[2];
    LONG destWidth, destHeight;
};

// Compression requests of a band.
inline constexpr WORD kXLCompressNone = 0;
inline constexpr WORD kXLCompressDeltaRow = 1;
inline constexpr WORD kXLCompressRunLength = 2;

// The band-writing state of one image.
struct XLImageBand
{
    LONG cursorX, cursorY;
    BYTE colorMapping; // 0 direct, 1 indexed
    BYTE colorSpace;   // 1 gray, 2 RGB
    BYTE colorDepth;   // 0 one bit, 1 four bits, 2 eight bits
    WORD compression;
    LONG startLine;
    LONG blockRows;
    LONG paddedRowBytes;
    LONG rawBlockSize;
    LONG compressedBlockSize;
    WORD padBytes;
    WORD compressedPadSize;
    BYTE* rawBlock;
    BYTE* compressedBlock;
};

// The batch decision of the colour plug-in, kept at the head of the queue: kind (3 while a batch
// is open), bits per pixel, the batch's first destination size and the sizes still to match
// (0 once forgotten).
struct XLBatchRecord
{
    DWORD kind;
    DWORD bitsPerPixel;
    LONG width, height;
    LONG matchWidth, matchHeight;
};

struct XLImageQueueNode;

// The job's image queue (made with the spool cache at StartDoc).
struct XLImageQueue
{
    XLBatchRecord batch;
    DWORD count;
    XLImageQueueNode* first;
    XLImageQueueNode* last;
};

struct XLImageQueueNode
{
    XLImageQueueNode* next;
    LONG rect[4];
    // The first 24 bytes of the clip, and for a complex clip a copy of its path.
    CLIPOBJ clipHead;
    void* clipPath;
    DWORD clipPathBytes;
    DWORD clipPathRecords;
    XLImageDesc desc;
    HGLOBAL memory;
    BYTE* locked;
    XLImageQueueNode* previous;
};

// The area-average downscaler of one image.
struct XLResampleEntry
{
    WORD start, startWeight, end, endWeight;
};
inline constexpr int kXLDownscaleRows = 16;
struct XLDownscaler
{
    DWORD enabled;
    LONG sourceWidth, sourceHeight;
    LONG outputWidth, outputHeight;
    LONG xResolution, yResolution, targetResolution;
    LONG buffered;
    BYTE* rows[kXLDownscaleRows];
    BYTE* reduced[kXLDownscaleRows];
    BYTE* output;
    LONG received;
    LONG outputRow;
    XLResampleEntry* columns;
    XLResampleEntry* rowMap;
};

// The buffer that receives quarter-turned images; it only grows.
struct XLRotationBuffer
{
    DWORD capacity;
    BYTE* memory;
};

// Bits a pixel of a bitmap format: 1, 4, 8, 16, 24, 32; 0 for any other.
ULONG XLBitsPerPixel(ULONG format);

// Writes the image of `source` (from `origin`) into `destination` (mirrored when right < left
// or bottom < top), its colours through `xlate`, scaled by `scale`. The plain-copy flag (the
// ROP3 is a source copy) allows JPEG. 1 when written or when there is nothing to write, 0 on
// failure (nothing more of the image is written after a failed write).
int XLWriteImage(XLPDEV* pdev, SURFOBJ* source, const POINTL* origin, const RECTL* destination, XLATEOBJ* xlate,
                 const float* scale, CLIPOBJ* clip, XLDownscaler* downscaler, int plainCopy);
// A 1-bit image of `source` whose white pixels are 1: with the ROP3 0xB8 or 0xE2 the brush
// paints where the source is black and the page shows where it is white. 1, or 0.
int XLWriteWhiteMask(XLPDEV* pdev, SURFOBJ* source, SIZEL size, const POINTL* origin, const RECTL* destination,
                     XLATEOBJ* xlate);
// 1 when the masked path can draw this blit: ROP3 0xB8 or 0xE2, a solid brush, and every source
// pixel of the rectangle black or white after translation.
int XLCanUseWhiteMask(SURFOBJ* source, const POINTL* origin, XLATEOBJ* xlate, BRUSHOBJ* brush, BYTE rop3,
                      LONG width, LONG height);
// Writes every queued image in order: 1 when the queue is empty at the end, 0 at the first
// image that failed (the images left stay queued).
int XLFlushImageQueue(XLPDEV* pdev);
// Frees every queued image with its memory.
void XLFreeImageQueue(XLImageQueue* queue);
// ColorMapping, ColorDepth, SourceWidth, SourceHeight, DestinationSize and BeginImage; 0 or -1.
int XLBeginImage(XLPDEV* pdev, BYTE colorMapping, BYTE colorDepth, WORD width, WORD height, LONG destWidth,
                 LONG destHeight);
// 0 when queued (the queue then owns `memory`), -1 for a bad clip or argument, -2 when no node
// can be had.
int XLQueueImage(XLImageQueue* queue, CLIPOBJ* clip, const RECTL* destination, const XLImageDesc* desc, BYTE* pixels,
                 HGLOBAL memory);

// The page record that the rotation decision reads.
struct XLPageRecord
{
    DWORD orientation;  // the layout's orientation code: 1 turns the page kind
    DWORD paperCode;
    DWORD sourceKind;   // the paper source's kind (4: bypass tray)
    BYTE option438;
    DWORD cells;
    WORD feedCodes[2];
};
// 1 when the page's images must be turned a quarter turn.
int XLDecideImageRotation(XLPDEV* pdev, const XLPageRecord* page);

// Downscaling.
void XLComputeDownscaledSize(XLPDEV* pdev, LONG sourceWidth, LONG sourceHeight, LONG destWidth, LONG destHeight,
                             LONG* outWidth, LONG* outHeight);
// 1 when set up, 0 for sizes it does not take or without memory.
int XLInitDownscaler(XLDownscaler* d, LONG sourceWidth, LONG sourceHeight, LONG outWidth, LONG outHeight);
// Takes a 3-byte row; answers the next output row (outWidth pixels) when one is complete, else
// null. *failed is set when the row cannot be kept.
const BYTE* XLDownscaleAddRow(XLDownscaler* d, const BYTE* row, bool* failed);
void XLFreeBandBuffers(XLDownscaler* d);
// The resample map of n source to m output elements.
void XLBuildResampleMap(XLResampleEntry* map, LONG n, LONG m);

// The translation probe of a source: 0 raw pixels; bit 2 translate to 3 bytes a pixel; with it
// bit 4 swaps red and blue, bit 8 copies the first three bytes of four.
int XLProbeXlate(XLATEOBJ* xlate, ULONG bitsPerPixel);
// Reverses a row of `width` pixels of `bits` (1, 4, 8 or 24) in place.
void XLMirrorRow(BYTE* row, LONG width, ULONG bits);
