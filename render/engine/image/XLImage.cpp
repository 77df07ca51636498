/*
 * Turns a rectangle of a GDI surface into image operators of the page stream. XLWriteImage reads
 * the rows into a global memory block, as palette indexes or blue-first 24-bit pixels and
 * optionally shrunk by the downscaler, then queues the block or writes it through WriteReadyImage.
 * Queued images own their memory and a copy of their clip, and XLFlushImageQueue later writes them
 * in arrival order with the same writer. XLWriteWhiteMask is a shorter way for sources that
 * XLCanUseWhiteMask accepts, packing them to one bit a pixel. The downscaler must be initialised
 * before each run of rows, because it counts the rows it receives.
 */
#include "render/engine/image/XLImage.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImageBlocks.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/locks.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/job/stream/job_layer.h"

#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// XLBeginImage writes each id after the value it belongs to.
constexpr WORD kAttrColorMapping = 0x64;
constexpr WORD kAttrColorDepth = 0x62;
constexpr WORD kAttrSourceWidth = 0x6C;
constexpr WORD kAttrSourceHeight = 0x6B;
constexpr WORD kAttrDestinationSize = 0x67;
constexpr BYTE kOpBeginImage = 0xB0;
constexpr BYTE kOpEndImage = 0xB2;
// Compared with colours whose top byte has been masked off.
constexpr DWORD kWhite = 0xFFFFFF;
// Largest whole-number ratio of source to output size. It bounds how many source rows one output
// row can span, and so how many the downscaler has to keep.
constexpr int kMaxRatio = 14;
// PaletteDepth of 8-bit palette entries.
constexpr BYTE kPalette8Bit = 2;

// Filled once by BitReversal and constant afterwards.
BYTE g_bitReversal[256];
bool g_bitReversalReady = false;

// Entry i holds the bits of i in opposite order: 0x01 gives 0x80 and 0x06 gives 0x60.
const BYTE* BitReversal()
{
    // The lock covers the test and the fill together, so no thread sees the flag set over a
    // half-filled table. The table does not change after that, so callers read it without the
    // lock.
    XLEnterLock(kXLLockBitReversal);
    if (!g_bitReversalReady) {
        for (int i = 0; i < 256; ++i) {
            BYTE r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= static_cast<BYTE>(0x80 >> b);
            g_bitReversal[i] = r;
        }
        g_bitReversalReady = true;
    }
    XLLeaveLock(kXLLockBitReversal);
    return g_bitReversal;
}

// Shifts `bytes` bytes left by `bits` (1 to 7), taking bits from the byte after.
void ShiftLeft(BYTE* row, size_t bytes, unsigned bits)
{
    if (bits == 0) return;
    // Working upwards in place is correct because row[i + 1] is still unshifted when byte i needs
    // its high bits. Zeros enter at the end: 0x12 0x34 shifted by 4 becomes 0x23 0x40.
    for (size_t i = 0; i < bytes; ++i) {
        const BYTE next = i + 1 < bytes ? row[i + 1] : 0;
        row[i] = static_cast<BYTE>((row[i] << bits) | (next >> (8 - bits)));
    }
}

// Assembles the pixel byte by byte, lowest first, so p needs no alignment. Depths other than 16
// and 24 read four bytes.
ULONG ReadPixel(const BYTE* p, ULONG bits)
{
    switch (bits) {
    case 16: return static_cast<ULONG>(p[0] | (p[1] << 8));
    case 24: return static_cast<ULONG>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return static_cast<ULONG>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<ULONG>(p[3]) << 24);
    }
}

// Stores the low byte first, which is blue for translated colours, and drops the top byte.
void PutColor(BYTE* out, ULONG color)
{
    out[0] = static_cast<BYTE>(color & 0xFF);
    out[1] = static_cast<BYTE>((color >> 8) & 0xFF);
    out[2] = static_cast<BYTE>((color >> 16) & 0xFF);
}

// One source row of a direct surface as 3-byte pixels.
void TranslateRow(BYTE* out, const BYTE* in, LONG width, ULONG bits, int probe, XLATEOBJ* xlate)
{
    const ULONG step = bits / 8;
    for (LONG x = 0; x < width; ++x) {
        const BYTE* p = in + static_cast<size_t>(x) * step;
        BYTE* o = out + static_cast<size_t>(x) * 3;
        // Bit 8 of the probe means the channels are already in output order, bit 4 that red and
        // blue are exchanged. Both avoid a translation call for each pixel. A 16-bit pixel has no
        // whole-byte channels, so it goes through the translation.
        if (bits != 16 && (probe & 8)) {
            std::memcpy(o, p, 3);
        } else if (bits != 16 && (probe & 4)) {
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
        } else {
            PutColor(o, XLATEOBJ_iXlate(xlate, ReadPixel(p, bits)));
        }
    }
}

// Clears the top byte, so the result can be compared directly with 0 and kWhite.
ULONG PaletteColor(XLATEOBJ* xlate, ULONG index)
{
    return XLATEOBJ_iXlate(xlate, index) & 0xFFFFFF;
}

// The leftmost pixel sits in the highest bits of its byte. At 1 bit, x = 10 reads byte 1 shifted
// right by 5; at 4 bits, x = 3 reads the low half of byte 1.
ULONG IndexAt(const BYTE* row, LONG x, ULONG bits)
{
    switch (bits) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default: return row[x];
    }
}

// A 1-bit row whose bits are 1 where the pixel is white.
void TranslateRowToMask(BYTE* out, const BYTE* in, LONG width, ULONG bits, XLATEOBJ* xlate)
{
    // Bits are only ORed in below, so the row has to start as zeros, meaning not white.
    std::memset(out, 0, static_cast<size_t>(width + 7) / 8);
    for (LONG x = 0; x < width; ++x) {
        ULONG color;
        if (bits <= 8) color = PaletteColor(xlate, IndexAt(in, x, bits));
        else color = XLATEOBJ_iXlate(xlate, ReadPixel(in + static_cast<size_t>(x) * (bits / 8), bits)) & 0xFFFFFF;
        if (color == kWhite) out[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
}

// Reads the rows of `size` at `origin` of the source into `out`, top row of the destination
// first. False when the rectangle lies outside the surface or a row cannot be kept.
bool ReadSourceRows(SURFOBJ* source, SIZEL size, POINTL origin, XLATEOBJ* xlate, bool toMask, BYTE* out,
                    XLDownscaler* downscaler, DWORD flip)
{
    const ULONG b = XLBitsPerPixel(source->iBitmapFormat);
    // The row pointers and copy lengths below rely on the rectangle lying fully inside the
    // surface, so it is checked once here.
    if (b == 0 || !source->pvScan0 || size.cx <= 0 || size.cy <= 0 || origin.x < 0 || origin.y < 0 ||
        origin.x + size.cx > source->sizlBitmap.cx || origin.y + size.cy > source->sizlBitmap.cy)
        return false;
    // Indexed pixels keep their depth, because their colours travel in the palette. Direct pixels
    // of 16, 24 or 32 bits become 24-bit ones.
    const ULONG w = b <= 8 ? b : 24;
    const size_t outRow = toMask ? static_cast<size_t>(size.cx + 7) / 8 : (static_cast<size_t>(w) * size.cx + 7) / 8;
    const int probe = XLProbeXlate(xlate, b);
    const size_t bitOffset = static_cast<size_t>(b) * origin.x;
    // A rectangle may begin inside a byte. With 1-bit pixels, origin.x = 10 and size.cx = 20,
    // reading starts at byte 1, the shift is 2, and (20 + 2 + 7) / 8 = 3 source bytes cover the
    // row.
    const unsigned shift = static_cast<unsigned>(bitOffset % 8);
    const size_t sourceBytes = (static_cast<size_t>(b) * size.cx + shift + 7) / 8;
    std::vector<BYTE> aligned(sourceBytes + 1), work(std::max(outRow, static_cast<size_t>(size.cx) * 3) + 4);
    const bool mirrorX = (flip & 1) != 0, mirrorY = (flip & 2) != 0;
    const auto* scan0 = static_cast<const BYTE*>(source->pvScan0);
    BYTE* target = out;
    // With an active downscaler the output rows have its width, not that of the source rectangle,
    // and are 24-bit.
    const ULONG writtenBits = downscaler && downscaler->enabled ? 24 : w;
    const LONG writtenWidth = downscaler && downscaler->enabled ? downscaler->outputWidth : size.cx;
    const size_t writtenRow = toMask ? outRow : (static_cast<size_t>(writtenBits) * writtenWidth + 7) / 8;
    for (LONG j = 0; j < size.cy; ++j) {
        // Vertical mirroring is done by reading the rows from the bottom up: with origin.y = 10
        // and size.cy = 4, the first row read is 13.
        const LONG y = origin.y + (mirrorY ? size.cy - 1 - j : j);
        // lDelta is negative for bottom-up surfaces, so the product has to be computed as a signed
        // value.
        const BYTE* row = scan0 + static_cast<ptrdiff_t>(source->lDelta) * y + bitOffset / 8;
        std::memcpy(aligned.data(), row, sourceBytes);
        aligned[sourceBytes] = 0;
        if (shift) ShiftLeft(aligned.data(), sourceBytes, shift);
        const BYTE* produced = aligned.data();
        if (toMask) {
            // A 1-bit source keeps its bits untranslated; XLWriteWhiteMask puts the translation
            // into the palette instead.
            if (b != 1) {
                TranslateRowToMask(work.data(), aligned.data(), size.cx, b, xlate);
                produced = work.data();
            }
        } else if (probe & 2) {
            TranslateRow(work.data(), aligned.data(), size.cx, b, probe, xlate);
            produced = work.data();
        } else if (b > 8) {
            // Raw 24-bit pixels.
            std::memcpy(work.data(), aligned.data(), static_cast<size_t>(size.cx) * 3);
            produced = work.data();
        }
        if (downscaler && downscaler->enabled && !toMask) {
            bool failed = false;
            const BYTE* reduced = XLDownscaleAddRow(downscaler, produced, &failed);
            if (failed) return false;
            // No row yet and no failure means the downscaler is still collecting. The target stays
            // where it is, so the output rows end up packed one after another.
            if (!reduced) continue;
            std::memcpy(target, reduced, writtenRow);
        } else {
            std::memcpy(target, produced, writtenRow);
            // Bits beyond the row's last pixel stay 0.
            const size_t usedBits = static_cast<size_t>(toMask ? 1 : w) * size.cx;
            // For a 1-bit row of 10 pixels, 2 bits of the last byte are used and the mask is 0xC0.
            // 24-bit rows end on a whole byte and skip this.
            if (usedBits % 8) target[writtenRow - 1] &= static_cast<BYTE>(0xFF << (8 - usedBits % 8));
        }
        // Mirroring works on the finished row, so after a reduction it must use the reduced width.
        if (mirrorX) XLMirrorRow(target, toMask ? size.cx : writtenWidth, toMask ? 1 : writtenBits);
        target += writtenRow;
    }
    return true;
}

// Owns one locked global block and frees it on destruction unless Release has handed it on.
// Copying is deleted because two owners would free the same handle.
struct CGlobalBlock
{
    HGLOBAL handle = nullptr;
    BYTE* pixels = nullptr;
    CGlobalBlock() = default;
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    ~CGlobalBlock() { Free(); }
    // Overwrites the handle, so a block still held must be freed first, as XLWriteImage does
    // before its second try.
    bool Allocate(SIZE_T bytes)
    {
        // GHND gives zeroed, movable memory, which needs GlobalLock to get an address. A movable
        // request of 0 bytes would give a discarded block that cannot be locked, hence at least 1.
        handle = GlobalAlloc(GHND, bytes ? bytes : 1);
        pixels = handle ? static_cast<BYTE*>(GlobalLock(handle)) : nullptr;
        return pixels != nullptr;
    }
    // Hands the block to a new owner.
    HGLOBAL Release()
    {
        // Clearing the members leaves the destructor nothing to free. The block stays locked for
        // its new owner.
        HGLOBAL h = handle;
        handle = nullptr;
        pixels = nullptr;
        return h;
    }
    void Free()
    {
        if (handle) GlobalFree(handle);
        handle = nullptr;
        pixels = nullptr;
    }
};

// An unknown parameter and one whose value is 0 both give 0, so callers have to supply their own
// fallback.
DWORD ParamValue(XLPDEV* pdev, WORD id)
{
    XLParamInfo info{};
    if (!XLLookupParam(pdev, id, &info)) return 0;
    return static_cast<DWORD>(XLGetParam(pdev, id, info.type));
}

BYTE SpoolMode(XLPDEV* pdev)
{
    return pdev->spoolCache ? pdev->spoolCache->compressionMode : BYTE{1};
}

// The code is that of one component, so 24-bit pixels give 2 just like 8-bit ones.
BYTE DepthOf(ULONG bits)
{
    return bits == 1 ? 0 : bits == 4 ? 1 : 2;
}

// Whether the page's images are turned, and the image large enough to be.
bool Turns(XLPDEV* pdev, const XLImageDesc& d)
{
    return pdev->rotateImages && d.width > 64 && d.height > 64 && pdev->rotationBuffer;
}

// The operator sequence of an image whose pixels and palette are ready: rotation, JPEG or the
// normal path, EndImage. 1, or 0 after a failed write.
int WriteReadyImage(XLPDEV* pdev, XLImageDesc& d, BYTE* pixels, POINTL cursor, BYTE colorSpace, BYTE mapping,
                    bool allowJpeg, const BYTE* palette, WORD paletteBytes)
{
    // An image already converted to direct gray is not kXLPixelDirectColor, so it counts here as 8
    // bits a pixel and its rows shrink to one byte a pixel.
    const ULONG bits = d.pixelKind == kXLPixelDirectColor ? 24 : d.bitsPerComponent;
    DWORD rowBytes = (bits * d.width + 7) / 8;
    bool turned = false;
    if (Turns(pdev, d)) {
        BYTE* rotated = nullptr;
        // When repacking does not succeed, the image goes on unturned with its original pixels and
        // cursor.
        if (XLRepackImagePixels(d.width, d.height, rowBytes, bits, pixels, &rotated, pdev->rotationBuffer) == 0) {
            pixels = rotated;
            std::swap(d.width, d.height);
            // The old values are needed after they have been overwritten, hence the copy. The
            // quarter turn makes {2, 0, 0, 3} into {0, 2, -3, 0}.
            const float m[4] = {d.scale[0], d.scale[1], d.scale[2], d.scale[3]};
            d.scale[0] = -m[1];
            d.scale[1] = m[0];
            d.scale[2] = -m[3];
            d.scale[3] = m[2];
            d.scale[4] = d.scale[5] = 0.0f;
            const LONG left = cursor.x, top = cursor.y;
            std::swap(d.destWidth, d.destHeight);
            if (XLSetPageRotation(pdev, 90) != 0) return 0;
            // The destination sizes are already swapped, so destWidth is the former height. An
            // image at (100, 50) of 200 by 80 gets the cursor (-(50 + 80), 100) = (-130, 100) on
            // the turned page.
            cursor = POINTL{-(top + d.destWidth), left};
            rowBytes = (bits * d.width + 7) / 8;
            turned = true;
        }
    }
    XLImageBand band{};
    band.cursorX = cursor.x;
    band.cursorY = cursor.y;
    band.colorMapping = mapping;
    band.colorSpace = colorSpace;
    band.colorDepth = DepthOf(bits);
    bool written = false;
    if (allowJpeg && SpoolMode(pdev) == 4) {
        // 0 is a failed write. Success alone does not mean that the image went out as JPEG;
        // writtenAs tells, and otherwise the normal path below writes it.
        if (XLWriteImageJPEG(pdev, &d, &band, pixels) == 0) return 0;
        written = d.writtenAs == kXLWrittenJpeg;
    }
    if (!written) {
        if (XLSetCursor(pdev, cursor) != 0) return 0;
        if (mapping == 0) {
            if (XLSetColorSpace(pdev, colorSpace) != 0) return 0;
            // Pixels are kept blue first until here. The swap works in place on the caller's block
            // and is left out for JPEG, whose writer gets the blue-first pixels.
            if (colorSpace == kXLColorRGB) XLSwapRGB(pixels, d.width, d.height);
        } else if (XLSetColorSpacePalette(pdev, colorSpace, kPalette8Bit, paletteBytes, palette) != 0) {
            return 0;
        }
        if (XLBeginImage(pdev, mapping, band.colorDepth, d.width, d.height, d.destWidth, d.destHeight) != 0) return 0;
        // Spool mode 7 compresses gray by run length and colour by delta row; other modes send the
        // bands uncompressed.
        band.compression = SpoolMode(pdev) != 7 ? kXLCompressNone
                           : colorSpace == kXLColorGray ? kXLCompressRunLength
                                                        : kXLCompressDeltaRow;
        if (!XLWriteImageBands(pdev, rowBytes, d.height, &band, pixels)) return 0;
    }
    if (XLPutByte(pdev, kOpEndImage) != 0) return 0;
    // 90 and 270 degrees add up to a full turn, which brings the page back to where it was before
    // the image.
    if (turned && XLSetPageRotation(pdev, 270) != 0) return 0;
    return 1;
}

// The clip of a queued image, selected again from what the queue kept of it.
int SelectStoredClip(XLPDEV* pdev, XLImageQueueNode* node)
{
    CLIPOBJ copy = node->clipHead;
    // Trivial and rectangular clips are fully described by the head. A complex one also needs the
    // path records copied by XLQueueImage.
    if (copy.iDComplexity != DC_COMPLEX || !node->clipPath) return XLSelectClip(pdev, &copy, 0, nullptr, nullptr);
    const XLStoredClipPath stored{node->clipPath, node->clipPathBytes, node->clipPathRecords};
    return XLSelectClip(pdev, &copy, 0, nullptr, &stored);
}

// Does not unlink the node, so the caller must have read or moved the queue's pointers first. A
// waiting node has no lock, and unlocking applies to one that a flush had begun to write.
void FreeNode(XLImageQueueNode* node)
{
    if (!node) return;
    if (node->memory) {
        if (node->locked) GlobalUnlock(node->memory);
        GlobalFree(node->memory);
    }
    XLFreeBuffer(node->clipPath);
    XLFreeBuffer(node);
}

} // namespace

// 0 marks a format that is not handled, such as the run-length ones; callers test for it before
// reading pixels.
ULONG XLBitsPerPixel(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}

// Translates one pure value for each byte of a pixel to learn what a row needs. Bit 2 asks for
// TranslateRow, bit 4 says that red and blue are exchanged, and bit 8 that the order already fits.
// 0 lets the row be copied raw, which includes indexed sources, whose translation goes into the
// palette.
int XLProbeXlate(XLATEOBJ* xlate, ULONG bits)
{
    if (bits < 16) return 0;
    if (bits == 16) return 2;
    const ULONG r = XLATEOBJ_iXlate(xlate, 0xFF), g = XLATEOBJ_iXlate(xlate, 0xFF00),
                b = XLATEOBJ_iXlate(xlate, 0xFF0000), a = XLATEOBJ_iXlate(xlate, 0xFF000000);
    if (r == 0xFF && g == 0xFF00 && b == 0xFF0000) {
        // A 32-bit identity gives 10, that is 8 + 2: three bytes of each pixel are copied, but the
        // fourth still has to be dropped, so a raw copy of the row would not do.
        if (a == 0) return bits == 24 ? 2 : 10;
        if (a == 0xFF000000 && bits == 24) return 0;
    }
    if (r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0) return 6;
    return 2;
}

void XLMirrorRow(BYTE* row, LONG width, ULONG bits)
{
    if (!row || width <= 0) return;
    if (bits == 24) {
        // Whole pixels change places, so the order of the channels inside each one is kept.
        for (LONG i = 0, j = width - 1; i < j; ++i, --j)
            for (int c = 0; c < 3; ++c) std::swap(row[i * 3 + c], row[j * 3 + c]);
        return;
    }
    const size_t bytes = (static_cast<size_t>(bits) * width + 7) / 8;
    std::reverse(row, row + bytes);
    if (bits == 1) {
        const BYTE* table = BitReversal();
        for (size_t i = 0; i < bytes; ++i) row[i] = table[row[i]];
        // Reversal moves the unused bits from the end of the row to its front, and this shift
        // pushes them out. For a width of 10 there are 6 of them, and (8 - 2) % 8 = 6.
        ShiftLeft(row, bytes, static_cast<unsigned>((8 - width % 8) % 8));
    } else if (bits == 4) {
        for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<BYTE>((row[i] << 4) | (row[i] >> 4));
        // Three pixels A B C are stored as AB C0. They become C0 AB after the byte reversal, 0C BA
        // after the half-byte swap and CB A0 after this shift.
        if (width % 2) ShiftLeft(row, bytes, 4);
    }
}

// Returns 0 for success and -1 for failure, unlike the image functions here that return 1 for
// success. Sizes are sent as 16-bit values.
int XLBeginImage(XLPDEV* pdev, BYTE colorMapping, BYTE colorDepth, WORD width, WORD height, LONG destWidth,
                 LONG destHeight)
{
    if (!pdev) return -1;
    // In this stream a value comes before its attribute id, and the operator follows its whole
    // attribute list. The chain stops at the first failed write.
    if (XLPutUByte(pdev, colorMapping) != 0 || XLPutAttrId(pdev, kAttrColorMapping) != 0 ||
        XLPutUByte(pdev, colorDepth) != 0 || XLPutAttrId(pdev, kAttrColorDepth) != 0 ||
        XLPutUInt16(pdev, width) != 0 || XLPutAttrId(pdev, kAttrSourceWidth) != 0 || XLPutUInt16(pdev, height) != 0 ||
        XLPutAttrId(pdev, kAttrSourceHeight) != 0 ||
        XLPutUInt16XY(pdev, static_cast<WORD>(destWidth), static_cast<WORD>(destHeight)) != 0 ||
        XLPutAttrId(pdev, kAttrDestinationSize) != 0 || XLPutByte(pdev, kOpBeginImage) != 0)
        return -1;
    return 0;
}

int XLWriteImage(XLPDEV* pdev, SURFOBJ* source, const POINTL* origin, const RECTL* destination, XLATEOBJ* xlate,
                 const float* scale, CLIPOBJ* clip, XLDownscaler* downscaler, int plainCopy)
{
    if (!pdev || !destination) return 0;
    const RECTL& r = *destination;
    // A destination with exchanged edges asks for mirroring: bit 1 left to right, bit 2 top to
    // bottom, as ReadSourceRows expects. From here on the corner and sizes are normalised.
    DWORD flip = 0;
    if (r.right < r.left) flip |= 1;
    if (r.bottom < r.top) flip |= 2;
    const LONG left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    const LONG destWidth = std::labs(r.right - r.left), destHeight = std::labs(r.bottom - r.top);
    if (!source) return 1;
    const ULONG b = XLBitsPerPixel(source->iBitmapFormat);
    // An unsupported format is a failure, while an empty destination counts as drawn.
    if (b == 0 || destWidth == 0 || destHeight == 0) return b == 0 ? 0 : 1;
    const POINTL from = origin ? *origin : POINTL{0, 0};
    // The source rectangle is the destination's size in source pixels by the scale.
    const float sx = scale ? scale[0] : 1.0f, sy = scale ? scale[3] : 1.0f;
    // Adding 0.5 rounds to the nearest pixel: 101 destination pixels at a scale of 0.5 take 51
    // source pixels.
    LONG width = static_cast<LONG>(destWidth * sx + 0.5f), height = static_cast<LONG>(destHeight * sy + 0.5f);
    // Rounding can reach one pixel past the surface, and a tiny scale can round to 0.
    width = std::clamp<LONG>(width, 1, source->sizlBitmap.cx - from.x);
    height = std::clamp<LONG>(height, 1, source->sizlBitmap.cy - from.y);
    if (downscaler && downscaler->enabled && b > 8) {
        // The downscaler was made for the whole source rectangle: it takes rows of exactly that.
        width = downscaler->sourceWidth;
        height = downscaler->sourceHeight;
        if (from.x + width > source->sizlBitmap.cx || from.y + height > source->sizlBitmap.cy) return 0;
    }
    // Image sizes travel as 16-bit numbers, both in the descriptor and in the stream.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;

    XLImageDesc d{};
    d.left = static_cast<float>(left);
    d.top = static_cast<float>(top);
    d.scale[0] = sx;
    d.scale[3] = sy;
    d.eligible = 2;
    d.reserved1 = 1;
    d.writtenAs = kXLWrittenPlain;
    d.destWidth = destWidth;
    d.destHeight = destHeight;
    const bool indexed = b <= 8;
    d.pixelKind = indexed ? kXLPixelIndexedColor : kXLPixelDirectColor;
    d.bitsPerComponent = static_cast<BYTE>(indexed ? b : 8);
    const bool reduced = !indexed && downscaler && downscaler->enabled;
    d.width = static_cast<WORD>(reduced ? downscaler->outputWidth : width);
    d.height = static_cast<WORD>(reduced ? downscaler->outputHeight : height);
    const ULONG w = indexed ? b : 24;
    // Rows are packed to whole bytes without the 4-byte padding of a bitmap: 10 pixels of 1 bit
    // take 2 bytes.
    const DWORD rowBytes = (w * d.width + 7) / 8;
    d.byteSize = rowBytes * d.height;

    // The palette: one entry per entry of the translation, in the order of its bytes (blue
    // first).
    BYTE palette[256 * 3] = {};
    bool twoTone = false;
    if (indexed) {
        const ULONG most = 1u << b;
        // A translation table may be shorter than the depth allows, and reading past it is
        // avoided: an 8-bit source with a 16-entry table gives 16 entries. Without a table, each
        // possible index is translated.
        const ULONG entries =
            xlate && (xlate->flXlate & XO_TABLE) ? std::min<ULONG>(xlate->cEntries, most) : most;
        // Holds until an entry other than black or white turns up, and for plain copies it is
        // false from the start.
        twoTone = !plainCopy;
        for (ULONG i = 0; i < entries; ++i) {
            const ULONG c = PaletteColor(xlate, i);
            PutColor(palette + i * 3, c);
            if (c != 0 && c != kWhite) twoTone = false;
        }
        d.paletteBits = 8;
        d.paletteEntries = static_cast<WORD>(entries);
        d.paletteBytes = static_cast<WORD>(entries * 3);
    }

    CGlobalBlock block;
    const SIZEL size{width, height};
    bool read = block.Allocate(d.byteSize) && ReadSourceRows(source, size, from, xlate, false, block.pixels, downscaler, flip);
    bool direct = false;
    if (!read) {
        // The own block is given back before the queue is flushed, so that both the flush and the
        // second try have more memory.
        block.Free();
        XLImageQueue* queue = pdev->imageQueue;
        if (!queue || queue->count == 0) return 0;
        // Memory may be held by the images waiting in the queue.
        if (XLFlushImages(pdev, 0) != 0) return 0;
        // The first try may already have fed rows. Initialising again with the same sizes resets
        // the row counters for the second pass.
        if (downscaler && downscaler->enabled) (void)XLInitDownscaler(downscaler, downscaler->sourceWidth,
                                                                       downscaler->sourceHeight, downscaler->outputWidth,
                                                                       downscaler->outputHeight);
        if (!block.Allocate(d.byteSize) ||
            !ReadSourceRows(source, size, from, xlate, false, block.pixels, downscaler, flip))
            return 0;
        // After the retry the image is written at once instead of joining the queue.
        direct = true;
    }

    // The page's automatic colour detection sees every image.
    int verdict = 0;
    if (XLDetectImageColorKind(&verdict, nullptr, pdev, block.pixels, d.width, d.height, indexed ? palette : nullptr,
                               d.paletteEntries, d.pixelKind, indexed ? b : 24) != 0)
        return 0;

    const POINTL cursor{left, top};
    // Indexed images are not queued: a queued node drops its palette, and the flush writes its
    // images as direct colour.
    if (!direct && !indexed && XLImageBatchOpen(pdev)) {
        const int queued = XLQueueImage(pdev->imageQueue, clip, destination, &d, block.pixels, block.handle);
        // On 0 the queue owns the memory, so the block must let go of it or it would be freed
        // twice.
        if (queued == 0) {
            (void)block.Release();
            return 1;
        }
        // -2 means the queue could not store the image, which can still be written directly. Other
        // results are final failures.
        if (queued != -2) return 0;
        // The waiting images were drawn earlier and have to reach the page first. Writing them
        // selects their own clips, so the caller's clip is selected again below.
        if (XLFlushImages(pdev, 0) != 0) return 0;
        // The image is written at once; its clip is the one selected by the caller.
        if (XLSelectClip(pdev, clip, 0, nullptr, nullptr) == 0) return 0;
    }

    // Colour: a palette of black and white only, drawn with another ROP than a copy, goes as
    // gray; any other palette as colour.
    BYTE colorSpace = kXLColorRGB;
    BYTE mapping = indexed ? 1 : 0;
    // The palette as it is sent: red first with three bytes an entry, or one gray byte an entry.
    // It is separate from the blue-first palette that the colour steps read.
    BYTE written[256 * 3] = {};
    WORD writtenBytes = d.paletteBytes;
    if (XLColorConv* cc = XLColorConvOf(pdev)) {
        // The job's colour conversion works on the palette of an indexed image, on the pixels of
        // a direct one; a gray result has one byte an entry or a pixel.
        const int kind = XLColorConvImage(pdev, cc, block.pixels, d.width, d.height, indexed ? palette : nullptr,
                                          d.paletteEntries, d.pixelKind, indexed ? b : 24, twoTone);
        if (kind != 1 && kind != 2) return 0;
        if (kind == 2) {
            colorSpace = kXLColorGray;
            if (indexed) {
                d.pixelKind = kXLPixelIndexedGray;
                std::memcpy(written, palette, d.paletteEntries);
                writtenBytes = d.paletteEntries;
            } else {
                d.pixelKind = kXLPixelDirectGray;
                // Three bytes a pixel become one. The division is exact because 24-bit rows have
                // no padding.
                d.byteSize /= 3;
            }
        } else if (indexed) {
            for (WORD i = 0; i < d.paletteEntries; ++i) {
                written[i * 3] = palette[i * 3 + 2];
                written[i * 3 + 1] = palette[i * 3 + 1];
                written[i * 3 + 2] = palette[i * 3];
            }
        }
        d.palette = indexed ? written : nullptr;
    } else if (indexed && twoTone) {
        d.pixelKind = kXLPixelIndexedGray;
        colorSpace = kXLColorGray;
        for (WORD i = 0; i < d.paletteEntries; ++i) {
            const BYTE* p = palette + i * 3;
            // The weights add up to 256, so white stays at 256 * 255 / 256 = 255 and black at 0.
            written[i] = static_cast<BYTE>((77 * p[2] + 151 * p[1] + 28 * p[0]) / 256);
        }
        writtenBytes = d.paletteEntries;
        d.palette = written;
    } else if (indexed) {
        for (WORD i = 0; i < d.paletteEntries; ++i) {
            written[i * 3] = palette[i * 3 + 2];
            written[i * 3 + 1] = palette[i * 3 + 1];
            written[i * 3 + 2] = palette[i * 3];
        }
        d.palette = written;
    }
    // d.palette points into this function's stack frame, which is enough because the image is
    // fully written before the return. Direct images use mapping 0, which does not send the
    // palette.
    return WriteReadyImage(pdev, d, block.pixels, cursor, colorSpace, mapping, plainCopy != 0, written, writtenBytes);
}

int XLCanUseWhiteMask(SURFOBJ* source, const POINTL* origin, XLATEOBJ* xlate, BRUSHOBJ* brush, BYTE rop3, LONG width,
                      LONG height)
{
    // Both ROPs use the source to choose between brush and destination: 0xB8 paints the brush
    // where the source is black, 0xE2 where it is white. That is a clean choice for pure black and
    // white pixels. An iSolidColor of 0xFFFFFFFF means that the brush is not solid.
    if ((rop3 != 0xB8 && rop3 != 0xE2) || !source || !brush || brush->iSolidColor == 0xFFFFFFFF) return 0;
    const ULONG b = XLBitsPerPixel(source->iBitmapFormat);
    if (b == 0 || !source->pvScan0) return 0;
    const POINTL from = origin ? *origin : POINTL{0, 0};
    if (from.x < 0 || from.y < 0 || width <= 0 || height <= 0 || from.x + width > source->sizlBitmap.cx ||
        from.y + height > source->sizlBitmap.cy)
        return 0;
    auto blackOrWhite = [](ULONG c) { return (c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == kWhite; };
    // A 1-bit source can show no more than its two colours, so the pixels need not be scanned.
    if (b == 1) return blackOrWhite(PaletteColor(xlate, 0)) && blackOrWhite(PaletteColor(xlate, 1)) ? 1 : 0;
    const auto* scan0 = static_cast<const BYTE*>(source->pvScan0);
    // Other depths are scanned until the first pixel that is neither black nor white, so an
    // accepted image costs a full pass.
    for (LONG y = from.y; y < from.y + height; ++y) {
        const BYTE* row = scan0 + static_cast<ptrdiff_t>(source->lDelta) * y;
        for (LONG x = from.x; x < from.x + width; ++x) {
            ULONG c;
            if (b <= 8) c = PaletteColor(xlate, IndexAt(row, x, b));
            else c = XLATEOBJ_iXlate(xlate, ReadPixel(row + static_cast<size_t>(x) * (b / 8), b));
            if (!blackOrWhite(c)) return 0;
        }
    }
    return 1;
}

// Writes the source as a 1-bit indexed image and returns 1 on success. It does not test the
// colours itself: with deeper sources, pixels that are not exactly white come out black.
int XLWriteWhiteMask(XLPDEV* pdev, SURFOBJ* source, SIZEL size, const POINTL* origin, const RECTL* destination,
                     XLATEOBJ* xlate)
{
    if (!pdev || !source || !destination || size.cx <= 0 || size.cy <= 0 || size.cx > 65535 || size.cy > 65535)
        return 0;
    BYTE palette[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    // A 1-bit source is read without translation, so the palette has to carry it. If index 0
    // translates to white and index 1 to black, the palette becomes FF FF FF 00 00 00. Deeper
    // sources are packed with 1 for white, which the default palette matches.
    if (XLBitsPerPixel(source->iBitmapFormat) == 1) {
        const BYTE e0 = PaletteColor(xlate, 0) == kWhite ? 0xFF : 0, e1 = PaletteColor(xlate, 1) == kWhite ? 0xFF : 0;
        std::memset(palette, e0, 3);
        std::memset(palette + 3, e1, 3);
    }
    if (XLSetColorSpacePalette(pdev, kXLColorRGB, kPalette8Bit, sizeof palette, palette) != 0) return 0;
    const RECTL& r = *destination;
    DWORD flip = 0;
    if (r.right < r.left) flip |= 1;
    if (r.bottom < r.top) flip |= 2;
    const LONG left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    const LONG destWidth = std::labs(r.right - r.left), destHeight = std::labs(r.bottom - r.top);
    const DWORD rowBytes = static_cast<DWORD>(size.cx + 7) / 8;
    CGlobalBlock block;
    if (!block.Allocate(static_cast<SIZE_T>(rowBytes) * size.cy) ||
        !ReadSourceRows(source, size, origin ? *origin : POINTL{0, 0}, xlate, true, block.pixels, nullptr, flip))
        return 0;
    if (XLSetCursor(pdev, POINTL{left, top}) != 0 ||
        XLBeginImage(pdev, 1, 0, static_cast<WORD>(size.cx), static_cast<WORD>(size.cy), destWidth, destHeight) != 0)
        return 0;
    // The depth stays 0 from the initialisation, which is the code for 1 bit and agrees with the
    // value given to XLBeginImage.
    XLImageBand band{};
    band.colorMapping = 1;
    band.colorSpace = kXLColorRGB;
    band.compression = SpoolMode(pdev) == 7 ? kXLCompressRunLength : kXLCompressNone;
    if (!XLWriteImageBands(pdev, rowBytes, static_cast<DWORD>(size.cy), &band, block.pixels)) return 0;
    return XLPutByte(pdev, kOpEndImage) == 0 ? 1 : 0;
}

// Returns 0 when the image was taken, -1 when it is refused and -2 when it could not be stored.
// Ownership of the memory passes to the queue on 0 alone; otherwise the caller still has to free
// it.
int XLQueueImage(XLImageQueue* queue, CLIPOBJ* clip, const RECTL* destination, const XLImageDesc* desc, BYTE* pixels,
                 HGLOBAL memory)
{
    if (!queue || !destination || !desc || !pixels || !memory) return -1;
    if (clip && clip->iDComplexity != DC_TRIVIAL && clip->iDComplexity != DC_RECT && clip->iDComplexity != DC_COMPLEX)
        return -1;
    void* pathCopy = nullptr;
    DWORD pathBytes = 0, pathRecords = 0;
    if (clip && clip->iDComplexity == DC_COMPLEX) {
        PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
        if (!path) return -1;
        pathBytes = XLMeasurePath(path, &pathRecords);
        pathCopy = pathBytes ? XLAllocZero(pathBytes) : nullptr;
        const bool copied = pathCopy && XLCopyPath(pathCopy, path, pathBytes, pathRecords);
        // The path made by CLIPOBJ_ppoGetPath belongs to the caller, so it is deleted before the
        // result is examined, which covers success and failure alike.
        EngDeletePath(path);
        if (!copied) {
            XLFreeBuffer(pathCopy);
            // A path that measures 0 bytes is refused; one that could not be allocated or copied
            // gives -2, so that XLWriteImage writes the image directly.
            return pathBytes ? -2 : -1;
        }
    }
    auto* node = static_cast<XLImageQueueNode*>(XLAllocZero(sizeof(XLImageQueueNode)));
    if (!node) {
        XLFreeBuffer(pathCopy);
        return -2;
    }
    node->rect[0] = destination->left;
    node->rect[1] = destination->top;
    node->rect[2] = destination->right;
    node->rect[3] = destination->bottom;
    // The clip object is not ours to keep beyond the drawing call, so its contents are copied. No
    // clip is stored as a trivial one.
    if (clip) node->clipHead = *clip;
    else node->clipHead.iDComplexity = DC_TRIVIAL;
    node->clipPath = pathCopy;
    node->clipPathBytes = pathBytes;
    node->clipPathRecords = pathRecords;
    node->desc = *desc;
    // The caller's palette may lie on its stack, and a stored pointer would outlive it.
    node->desc.palette = nullptr;
    node->memory = memory;
    // Appending at the tail keeps the drawing order, which matters where images overlap.
    node->previous = queue->last;
    if (queue->last) queue->last->next = node;
    else queue->first = node;
    queue->last = node;
    ++queue->count;
    // Waiting images keep their memory unlocked.
    GlobalUnlock(memory);
    // Null tells FreeNode that there is no lock to undo. The caller's pixel pointer is no longer
    // valid to use, since an unlocked movable block may move.
    node->locked = nullptr;
    return 0;
}

// Returns 1 when the queue is empty or absent. An image leaves the queue after it has been written
// completely, so on failure that image and those behind it stay queued.
int XLFlushImageQueue(XLPDEV* pdev)
{
    if (!pdev) return 0;
    XLImageQueue* queue = pdev->imageQueue;
    if (!queue) return 1;
    while (XLImageQueueNode* node = queue->first) {
        node->locked = static_cast<BYTE*>(GlobalLock(node->memory));
        if (!node->locked || XLSetROP(pdev, 0xCC) != 0 || !SelectStoredClip(pdev, node)) return 0;
        // WriteReadyImage swaps sizes and changes the scale when it turns an image, so it works on
        // a copy and the node stays as queued.
        XLImageDesc d = node->desc;
        // The rectangle is stored with its original, possibly exchanged edges. Mirroring was
        // already applied to the pixels, so the top left corner is enough.
        const POINTL cursor{std::min(node->rect[0], node->rect[2]), std::min(node->rect[1], node->rect[3])};
        if (!WriteReadyImage(pdev, d, node->locked, cursor, kXLColorRGB, 0, true, nullptr, 0)) return 0;
        // The node is unlinked before it is freed, so the queue does not point at released memory.
        queue->first = node->next;
        if (queue->first) queue->first->previous = nullptr;
        else queue->last = nullptr;
        --queue->count;
        FreeNode(node);
    }
    return 1;
}

// Drops the waiting images without writing them. The queue structure itself is not freed and can
// be used again.
void XLFreeImageQueue(XLImageQueue* queue)
{
    if (!queue) return;
    XLImageQueueNode* node = queue->first;
    while (node) {
        XLImageQueueNode* next = node->next;
        FreeNode(node);
        node = next;
    }
    queue->first = queue->last = nullptr;
    queue->count = 0;
}

// Returns 1 when the feed kind of the paper differs from the kind of the page, and 0 when they
// agree or the feed is unknown.
int XLDecideImageRotation(XLPDEV* pdev, const XLPageRecord* page)
{
    if (!pdev || !page) return 0;
    auto feedKind = [&](WORD code) -> int {
        switch (code) {
        case 0x0101: case 0x0202: return 1;
        case 0x0303: case 0x0404: return 2;
        case 0x0606:
            switch (page->paperCode) {
            case 9: case 13: case 258: case 283: case 1: return 2;
            case 8: case 12: case 257: case 282: case 3: return 1;
            default: return 0;
            }
        default: return 0;
        }
    };
    int feed = feedKind(page->feedCodes[0]);
    // The second code is consulted when the first does not settle the kind.
    if (feed == 0) feed = feedKind(page->feedCodes[1]);
    // The feed kinds of the device data's paper table are not kept in this system's device data:
    // without them a paper feeds as the page lies.
    if (feed == 0) return 0;
    int kind = page->orientation == 1 ? 2 : 1;
    // Two or eight cells exchange the kinds: orientation 1 gives kind 2, with two cells it becomes
    // 1, and then a feed of kind 2 leads to rotation.
    if (page->cells == 2 || page->cells == 8) kind = kind == 1 ? 2 : 1;
    return feed != kind ? 1 : 0;
}

// Scales the destination from device resolution to the target resolution. A source of 3000 pixels
// drawn 2400 wide at 600 with a target of 300 gives 2400 * 300 / 600 = 1200.
void XLComputeDownscaledSize(XLPDEV* pdev, LONG sourceWidth, LONG sourceHeight, LONG destWidth, LONG destHeight,
                             LONG* outWidth, LONG* outHeight)
{
    const LONG target = pdev ? static_cast<LONG>(ParamValue(pdev, 350)) : 0;
    LONG xres = pdev ? static_cast<LONG>(ParamValue(pdev, 20)) : 0;
    LONG yres = pdev ? static_cast<LONG>(ParamValue(pdev, 21)) : 0;
    // Missing resolutions must not lead to a division by 0. Falling back to the target makes the
    // factor 1.
    if (xres <= 0) xres = target > 0 ? target : 1;
    if (yres <= 0) yres = xres;
    auto reduce = [&](LONG source, LONG dest, LONG resolution) {
        // The product is taken in 64 bits because size times resolution can exceed a LONG.
        LONG out = std::max<LONG>(1, static_cast<LONG>(static_cast<LONGLONG>(std::labs(dest)) * target / resolution));
        // Keeps the ratio within what XLInitDownscaler accepts. For a source of 3000 and an output
        // of 100 the ratio is 30, so the output becomes 3000 / 14 + 1 = 215.
        if (source / out > kMaxRatio) out = source / kMaxRatio + 1;
        // An output larger than the source is cut to the source size, because the downscaler
        // cannot enlarge.
        return std::min(out, source);
    };
    if (outWidth) *outWidth = reduce(sourceWidth, destWidth, xres);
    if (outHeight) *outHeight = reduce(sourceHeight, destHeight, yres);
}

// Divides n source pixels among m outputs, with n at least m and m above 0. A weight of 256 is a
// whole pixel. For n = 5 and m = 2, output 0 takes pixels 0 and 1 whole and pixel 2 at 128, and
// output 1 takes pixel 2 at 128 and pixels 3 and 4 whole.
void XLBuildResampleMap(XLResampleEntry* map, LONG n, LONG m)
{
    for (LONG i = 0; i < m; ++i) {
        const LONGLONG q = static_cast<LONGLONG>(i) * n / m, r = static_cast<LONGLONG>(i) * n % m;
        map[i].start = static_cast<WORD>(q);
        map[i].startWeight = static_cast<WORD>(256 - 256 * r / m);
    }
    // Ends follow from the start of the next entry, so the starts must be complete first. The two
    // shares of a split pixel add up to 256.
    for (LONG i = 0; i < m; ++i) {
        if (i + 1 == m) {
            map[i].end = static_cast<WORD>(n - 1);
            map[i].endWeight = 256;
        } else if (map[i + 1].startWeight == 256) {
            map[i].end = static_cast<WORD>(map[i + 1].start - 1);
            map[i].endWeight = 256;
        } else {
            map[i].end = map[i + 1].start;
            map[i].endWeight = static_cast<WORD>(256 - map[i + 1].startWeight);
        }
    }
}

int XLInitDownscaler(XLDownscaler* d, LONG sourceWidth, LONG sourceHeight, LONG outWidth, LONG outHeight)
{
    // Sizes are limited to 16 bits because the resample map stores positions as WORD.
    if (!d || sourceWidth <= 0 || sourceHeight <= 0 || outWidth <= 0 || outHeight <= 0 || sourceWidth < outWidth ||
        sourceHeight < outHeight || sourceWidth > 65535 || sourceHeight > 65535 ||
        sourceWidth / outWidth > kMaxRatio || sourceHeight / outHeight > kMaxRatio)
        return 0;
    // Frees what the structure holds before building it anew, so it must come in zeroed or left
    // over from an earlier run.
    XLFreeBandBuffers(d);
    d->sourceWidth = sourceWidth;
    d->sourceHeight = sourceHeight;
    d->outputWidth = outWidth;
    d->outputHeight = outHeight;
    d->buffered = d->received = d->outputRow = 0;
    d->columns = static_cast<XLResampleEntry*>(XLAllocZero(sizeof(XLResampleEntry) * outWidth));
    d->rowMap = static_cast<XLResampleEntry*>(XLAllocZero(sizeof(XLResampleEntry) * outHeight));
    d->output = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(outWidth) * 3));
    bool ok = d->columns && d->rowMap && d->output;
    // The loop ends at the first failed allocation. Slots not reached are null from the call
    // above, so the cleanup can go over the whole array.
    for (int i = 0; ok && i < kXLDownscaleRows; ++i) {
        d->rows[i] = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(sourceWidth) * 3));
        d->reduced[i] = static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(outWidth) * 3));
        ok = d->rows[i] && d->reduced[i];
    }
    if (!ok) {
        XLFreeBandBuffers(d);
        return 0;
    }
    XLBuildResampleMap(d->columns, sourceWidth, outWidth);
    XLBuildResampleMap(d->rowMap, sourceHeight, outHeight);
    // Set last, so a partly built downscaler is not taken for a usable one.
    d->enabled = 1;
    return 1;
}

// Null without failure means that more source rows are needed. A returned row lives in a buffer
// that the next output row overwrites, so the caller copies it before feeding on.
const BYTE* XLDownscaleAddRow(XLDownscaler* d, const BYTE* row, bool* failed)
{
    if (failed) *failed = false;
    if (!d || !d->enabled || !row || d->outputRow >= d->outputHeight) {
        if (failed) *failed = true;
        return nullptr;
    }
    if (d->buffered >= kXLDownscaleRows) {
        if (failed) *failed = true;
        return nullptr;
    }
    std::memcpy(d->rows[d->buffered++], row, static_cast<size_t>(d->sourceWidth) * 3);
    ++d->received;
    const XLResampleEntry& current = d->rowMap[d->outputRow];
    // end is an index counted from 0, so end + 1 rows must have arrived. Reducing 5 rows to 2, the
    // first output appears with the third row and the second with the fifth.
    if (d->received < current.end + 1) return nullptr;
    // Reduce each kept row across, then combine them down.
    for (LONG k = 0; k < d->buffered; ++k) {
        if (d->outputWidth == d->sourceWidth) {
            std::memcpy(d->reduced[k], d->rows[k], static_cast<size_t>(d->sourceWidth) * 3);
            continue;
        }
        for (LONG i = 0; i < d->outputWidth; ++i) {
            const XLResampleEntry& e = d->columns[i];
            for (int c = 0; c < 3; ++c) {
                DWORD sum = 0, weight = 0;
                for (LONG s = e.start; s <= e.end; ++s) {
                    // Edge pixels count by their share, inner ones fully.
                    const DWORD w = s == e.start ? e.startWeight : s == e.end ? e.endWeight : 256;
                    sum += w * d->rows[k][s * 3 + c];
                    weight += w;
                }
                // Half the weight is added to round. Values 10, 20 and 40 with weights 256, 256
                // and 128 give a sum of 12800, and (12800 + 320) / 640 = 20.
                d->reduced[k][i * 3 + c] = static_cast<BYTE>(weight ? (sum + weight / 2) / weight : 0);
            }
        }
    }
    if (d->outputHeight == d->sourceHeight) {
        // At equal heights each output row spans exactly one source row, which is in slot 0.
        std::memcpy(d->output, d->reduced[0], static_cast<size_t>(d->outputWidth) * 3);
    } else {
        for (LONG i = 0; i < d->outputWidth * 3; ++i) {
            DWORD sum = 0, weight = 0;
            for (LONG k = 0; k < d->buffered; ++k) {
                // Slot k holds source row start + k. This stays true because a shared row is
                // carried over into slot 0, where the next output begins.
                const LONG s = current.start + k;
                const DWORD w = s == current.start ? current.startWeight : s == current.end ? current.endWeight : 256;
                sum += w * d->reduced[k][i];
                weight += w;
            }
            d->output[i] = static_cast<BYTE>(weight ? (sum + weight / 2) / weight : 0);
        }
    }
    // The last row also belongs to the next output row when it was only partly used.
    if (current.endWeight != 256 && d->buffered > 0) {
        // Exchanging the pointers saves copying the row. It is the unreduced row that is carried,
        // and it is reduced across again for the next output.
        std::swap(d->rows[0], d->rows[d->buffered - 1]);
        d->buffered = 1;
    } else {
        d->buffered = 0;
    }
    ++d->outputRow;
    return d->output;
}

// Clears the pointers along with freeing, so the structure can be freed or initialised again. The
// sizes and row counters stay as they were until XLInitDownscaler sets them.
void XLFreeBandBuffers(XLDownscaler* d)
{
    if (!d) return;
    for (int i = 0; i < kXLDownscaleRows; ++i) {
        XLFreeBuffer(d->rows[i]);
        XLFreeBuffer(d->reduced[i]);
        d->rows[i] = nullptr;
        d->reduced[i] = nullptr;
    }
    XLFreeBuffer(d->output);
    XLFreeBuffer(d->columns);
    XLFreeBuffer(d->rowMap);
    d->output = nullptr;
    d->columns = d->rowMap = nullptr;
    d->enabled = 0;
}
