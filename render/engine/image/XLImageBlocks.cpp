/*
 * Turns the rows of an image into ReadImage blocks on the page stream, by one of two routes. The
 * JPEG route works on a copy of the pixels, encodes it through a temporary file and sends the
 * image as one block; whenever it sends nothing and reports 1, the caller can still use the band
 * route with the untouched pixels. The band route pads the rows, collects them in a raw block and,
 * on request, in a compressed one beside it, then sends one of the two. In both routes the
 * attributes and the data length go out just before the bytes they describe, so no other output
 * may come between them.
 */
#include "render/engine/image/XLImageBlocks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/stream/XLStream.h"

#include "platform/jpeg_codec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr WORD kAttrStartLine = 0x6D;
constexpr WORD kAttrBlockHeight = 0x63;
constexpr WORD kAttrCompressMode = 0x65;
constexpr WORD kAttrPadBytesMultiple = 0x6E;
constexpr BYTE kOpReadImage = 0xB1;
constexpr int kJpegQuality = 83;
// Smaller images are never worth the JPEG headers.
constexpr DWORD kJpegMinimumBytes = 1024;

// The value goes out before the attribute id that names it; if the value fails, the id is not
// written.
int UByteAttr(XLPDEV* pdev, BYTE value, WORD id)
{
    return XLPutUByte(pdev, value) != 0 || XLPutAttrId(pdev, id) != 0 ? -1 : 0;
}

int UInt16Attr(XLPDEV* pdev, WORD value, WORD id)
{
    return XLPutUInt16(pdev, value) != 0 || XLPutAttrId(pdev, id) != 0 ? -1 : 0;
}

// The moving write of the JPEG encoder into the temporary file.
struct CJpegTarget
{
    XLTempFile* file;
    // Place of the next piece, which is also the number of bytes written so far.
    DWORD offset;
};

// Seeks to its own offset before each piece, so it does not depend on where the file position was
// left. A short write counts as failure, and the offset moves only after a complete one.
BOOL WriteJpegPiece(void* context, const BYTE* data, DWORD length)
{
    auto* t = static_cast<CJpegTarget*>(context);
    if (XLTempFileSeek(t->file, t->offset) != static_cast<LONG>(t->offset)) return FALSE;
    if (XLTempFileWrite(t->file, data, length) != static_cast<LONG>(length)) return FALSE;
    t->offset += length;
    return TRUE;
}

} // namespace

// Works in two kinds of run: a repeat is the byte 1 - count and the value, a literal run is count
// - 1 and the bytes themselves. For example 05 05 05 07 08 becomes FE 05 01 07 08.
DWORD XLCompressRLE(BYTE* output, const BYTE* input, DWORD length)
{
    if (!input || length == 0) return 0;
    DWORD out = 0;
    // Counts even without an output buffer, so the measuring call and the writing call follow the
    // same path and agree on the length.
    auto put = [&](BYTE b) {
        if (output) output[out] = b;
        ++out;
    };
    DWORD pos = 0;
    while (pos < length) {
        // Reached only for an input of one byte, since both kinds of run below take up a single
        // byte left over. It also keeps the comparison with the next byte inside the input.
        if (length - pos == 1) {
            put(0x00);
            put(input[pos++]);
            break;
        }
        const BYTE a = input[pos];
        if (a == input[pos + 1]) {
            DWORD count = 0;
            while (pos + count < length && input[pos + count] == a && count < 127) ++count;
            put(static_cast<BYTE>(1 - static_cast<int>(count)));
            put(a);
            pos += count;
            if (length - pos == 1) {
                put(0x00);
                put(input[pos++]);
            }
            continue;
        }
        const DWORD start = pos;
        DWORD count = 0;
        // A literal run ends before the first pair of equal bytes, which then starts a repeat: 01
        // 02 02 gives 00 01 FF 02. The last input byte has no successor to compare with and is
        // taken as it is.
        while (count < 127) {
            if (pos + 1 >= length) {
                ++pos;
                ++count;
                break;
            }
            if (input[pos] == input[pos + 1]) break;
            ++pos;
            ++count;
        }
        // A single byte left at the end joins the run rather than costing a run of its own.
        if (count == 127 && length - pos == 1) {
            ++pos;
            ++count;
        }
        put(static_cast<BYTE>(count - 1));
        for (DWORD i = 0; i < count; ++i) put(input[start + i]);
    }
    return out;
}

// Writes only the bytes that differ from the seed, in groups of one to eight, each led by a
// command byte with the group size less one in the top three bits and the distance from the end of
// the previous group in the low five. A row equal to its seed gives length 0.
LONG XLDeltaRow(BYTE* output, DWORD capacity, const BYTE* row, const BYTE* seed, DWORD length)
{
    DWORD out = 0;
    auto put = [&](BYTE b) {
        if (out >= capacity) return false;
        output[out++] = b;
        return true;
    };
    DWORD i = 0, previousEnd = 0;
    while (i < length) {
        if (row[i] == seed[i]) {
            ++i;
            continue;
        }
        DWORD r = 1;
        while (i + r < length && r < 8 && row[i + r] != seed[i + r]) ++r;
        const DWORD offset = i - previousEnd;
        const BYTE head = static_cast<BYTE>((r - 1) * 32);
        if (offset <= 30) {
            if (!put(static_cast<BYTE>(head + offset))) return -1;
        } else {
            // A distance of 31 or more puts 31 in the command byte and the rest in further bytes,
            // closed by one below 255. With bytes 35 and 36 as the first changes, the command is
            // 32 + 31 = 63, followed by 4 and the two bytes. A rest of exactly 255 is written as
            // 255 and 0, because the closing byte is what ends the distance.
            if (!put(static_cast<BYTE>(head + 31))) return -1;
            for (DWORD k = 0; k < (offset - 31) / 255; ++k)
                if (!put(255)) return -1;
            if (!put(static_cast<BYTE>((offset - 31) % 255))) return -1;
        }
        for (DWORD k = 0; k < r; ++k)
            if (!put(row[i + k])) return -1;
        i += r;
        previousEnd = i;
    }
    return static_cast<LONG>(out);
}

// Sends only the introduction of a block; the caller must put exactly `length` data bytes right
// after it.
int XLReadImage(XLPDEV* pdev, WORD startLine, WORD blockHeight, BYTE compressMode, BYTE padMultiple, DWORD length)
{
    if (!pdev) return -1;
    if (UInt16Attr(pdev, startLine, kAttrStartLine) != 0 || UInt16Attr(pdev, blockHeight, kAttrBlockHeight) != 0 ||
        UByteAttr(pdev, compressMode, kAttrCompressMode) != 0)
        return -1;
    if (padMultiple != 4 && UByteAttr(pdev, padMultiple, kAttrPadBytesMultiple) != 0) return -1;
    if (XLPutByte(pdev, kOpReadImage) != 0 || XLPutDataLength(pdev, length) != 0) return -1;
    return 0;
}

int XLWriteImageBands(XLPDEV* pdev, DWORD rowBytes, DWORD rows, XLImageBand* band, const BYTE* pixels)
{
    if (!pdev || !band || (rows && (!pixels || rowBytes == 0))) return 0;
    // Bytes that bring a row to a multiple of four: 2,999 needs 1, 3,000 needs none.
    const DWORD pad = rowBytes % 4 ? 4 - rowBytes % 4 : 0;
    const DWORD padded = rowBytes + pad;
    band->padBytes = static_cast<WORD>(pad);
    band->paddedRowBytes = static_cast<LONG>(padded);
    WORD compression = band->compression;
    const BYTE zeros[4] = {0, 0, 0, 0};
    BYTE padCode[8] = {};
    DWORD padCodeLength = 0;
    // The padding is coded once and appended to each coded row, so that a decoded row has its
    // padded length. One zero byte codes as 00 00, two as FF 00, three as FE 00.
    if (compression == kXLCompressRunLength && pad) padCodeLength = XLCompressRLE(padCode, zeros, pad);
    band->compressedPadSize = static_cast<WORD>(padCodeLength);

    DWORD blockRows = rows;
    DWORD blockBytes = rows * padded;
    // The product is taken in 64 bits because the 32-bit one above may wrap; past the limit both
    // values are replaced. With 300 rows of 3,000 padded bytes a block holds 350,000 / 3,000 = 116
    // rows, and the image goes as 116, 116 and 68.
    if (static_cast<ULONGLONG>(rows) * padded > kXLMaxBlockBytes) {
        blockRows = kXLMaxBlockBytes / padded;
        blockBytes = kXLMaxBlockBytes;
    }
    if (blockRows == 0) {
        // A row longer than a block: one row a block.
        blockRows = 1;
        blockBytes = padded;
    }
    CXLBufferPtr<BYTE> raw(static_cast<BYTE*>(XLAllocZero(blockBytes)));
    if (!raw) return 0;
    DWORD compressedCapacity = 0;
    // Work space, not a promise that the data fit: a block that needs more is sent raw. For 10
    // rows of 1,000 bytes this is 30 + 12,000 + 16 = 12,046 bytes, and 15,016 for run-length.
    if (compression == kXLCompressDeltaRow) compressedCapacity = blockRows * 3 + blockBytes / 10 * 12 + 16;
    else if (compression == kXLCompressRunLength) compressedCapacity = blockBytes / 10 * 15 + 16;
    CXLBufferPtr<BYTE> compressed;
    CXLBufferPtr<BYTE> seed;
    if (compression != kXLCompressNone) {
        compressed.reset(static_cast<BYTE*>(XLAllocZero(compressedCapacity)));
        seed.reset(static_cast<BYTE*>(XLAllocZero(rowBytes)));
        // Without its work memory the image goes uncompressed.
        if (!compressed || !seed) compression = kXLCompressNone;
    }
    // The band only borrows these buffers; they stay owned by this function.
    band->rawBlock = raw.get();
    band->compressedBlock = compressed.get();

    DWORD written = 0;
    while (written < rows) {
        const DWORD count = std::min(rows - written, blockRows);
        BYTE* r = raw.get();
        DWORD rawSize = 0, packed = 0;
        bool fits = true;
        for (DWORD i = 0; i < count; ++i) {
            const BYTE* row = pixels + static_cast<size_t>(written + i) * rowBytes;
            std::memcpy(r + rawSize, row, rowBytes);
            std::memset(r + rawSize + rowBytes, 0, pad);
            rawSize += padded;
            // Once a row did not fit, compressing stops for this block, but the raw copy goes on,
            // because the complete raw block is what will be sent.
            if (compression == kXLCompressNone || !fits) continue;
            BYTE* c = compressed.get();
            if (compression == kXLCompressDeltaRow) {
                if (packed + 2 > compressedCapacity) {
                    fits = false;
                    continue;
                }
                // Leaves two bytes free in front for the row's byte count, which is known only
                // after coding.
                const LONG n = XLDeltaRow(c + packed + 2, compressedCapacity - packed - 2, row, seed.get(), rowBytes);
                if (n < 0) {
                    fits = false;
                    continue;
                }
                // Low byte first: a count of 300 is stored as 2C 01.
                c[packed] = static_cast<BYTE>(n & 0xFF);
                c[packed + 1] = static_cast<BYTE>((n >> 8) & 0xFF);
                packed += 2 + static_cast<DWORD>(n);
                // The next row is coded against this one, so the seed must change only after the
                // row was coded.
                std::memcpy(seed.get(), row, rowBytes);
            } else {
                // Measured first, because the compressor itself has no capacity check.
                const DWORD n = XLCompressRLE(nullptr, row, rowBytes);
                if (packed + n + padCodeLength > compressedCapacity) {
                    fits = false;
                    continue;
                }
                (void)XLCompressRLE(c + packed, row, rowBytes);
                packed += n;
                std::memcpy(c + packed, padCode, padCodeLength);
                packed += padCodeLength;
            }
        }
        BYTE mode = kXLModeNone;
        const BYTE* data = raw.get();
        DWORD length = rawSize;
        if (compression != kXLCompressNone) {
            // The size comparison applies to the first block only; a later block that fits its
            // buffer goes compressed even when that is no smaller. A block that does not fit turns
            // compression off for the rest of the image.
            if (!fits || (written == 0 && packed >= rawSize)) {
                // Compression that does not pay on the first block is not tried again.
                compression = kXLCompressNone;
            } else if (fits) {
                mode = compression == kXLCompressDeltaRow ? kXLModeDeltaRow : kXLModeRunLength;
                data = compressed.get();
                length = packed;
            }
        }
        band->startLine = static_cast<LONG>(written);
        band->blockRows = static_cast<LONG>(count);
        band->rawBlockSize = static_cast<LONG>(rawSize);
        band->compressedBlockSize = static_cast<LONG>(packed);
        if (XLReadImage(pdev, static_cast<WORD>(written), static_cast<WORD>(count), mode, 4, length) != 0 ||
            XLPutBytes(pdev, length, data) != 0)
            return 0;
        written += count;
    }
    band->rawBlock = nullptr;
    band->compressedBlock = nullptr;
    return 1;
}

// Picks a method from pixel kind, bits per pixel and the requested method; anything not matched
// ends as 1. With a request of 4, direct colour and 8-bit gray keep 4, 8-bit indexed colour gets
// 8, one-bit indexed images get 7, and four-bit ones get 1.
int XLChooseCompression(const XLCompressionChoice* c, const BYTE*, DWORD* method)
{
    if (!c || !method) return 0;
    const BYTE kind = c->pixelKind ? *c->pixelKind : 0;
    const DWORD bytes = c->blockBytes ? *c->blockBytes : 0;
    const DWORD m = c->method;
    auto is = [&](BYTE k, BYTE b) { return kind == k && c->bits == b; };
    DWORD chosen = 0;
    if (c->eligible != 1 || (m != 4 && m != 6 && m != 7 && m != 8) || bytes < kJpegMinimumBytes) {
        chosen = 1;
    } else if (m == 8) {
        chosen = is(4, 24) || is(3, 8) || is(11, 8) || is(10, 8) ? 8 : 1;
    } else if (m == 4 && (is(4, 24) || is(3, 8) || is(10, 8))) {
        chosen = 4;
    } else if (m == 4 && is(11, 8)) {
        chosen = 8;
    } else if ((m == 4 || m == 7) && (is(11, 1) || is(10, 1))) {
        chosen = 7;
    } else if (m == 6 && (is(11, 1) || is(10, 1))) {
        chosen = 6;
    } else {
        chosen = 1;
    }
    *method = chosen;
    return chosen == 1 ? 1 : 0;
}

// Treats the rows as one unbroken run of pixels, so they must have no padding between them. A
// second call restores the first order.
void XLSwapRGB(BYTE* pixels, DWORD width, DWORD rows)
{
    if (!pixels) return;
    const size_t count = static_cast<size_t>(width) * rows;
    for (size_t i = 0; i < count; ++i) std::swap(pixels[i * 3], pixels[i * 3 + 2]);
}

// On entry *length is the size of the pixel data, and so also the room for the result. The pixels
// are overwritten only by the read-back, and the kind, mark and length change only on success.
int XLCompressJPEG(XLTempFile* file, BYTE* pixelKind, DWORD bits, DWORD width, DWORD rows, BYTE* writtenAs,
                   DWORD* length, BYTE* pixels)
{
    if (!file || !pixelKind || !writtenAs || !length || !pixels || width == 0 || rows == 0) return kXLJpegMissing;
    // The file is created at first need and then reused; bytes left from a longer earlier image do
    // no harm, since only the emitted count is read back.
    if (file->file == INVALID_HANDLE_VALUE || !file->usable) {
        if (XLTempFileCreate(file) != 0) return kXLJpegNoFile;
    }
    const bool color = *pixelKind == kXLPixelDirectColor;
    PlvJpegEncodeRequest request;
    request.pixels = pixels;
    request.width = width;
    request.rows = rows;
    request.components = color ? 3 : 1;
    request.rowBytes = color ? (bits * width * 3 + 7) / 8 : (bits * width + 7) / 8;
    request.quality = kJpegQuality;
    request.baseline = true;
    request.optimizeHuffman = true;
    // The encoder reads this many bytes, so a buffer too short for the stated size is refused
    // first.
    if (static_cast<ULONGLONG>(request.rowBytes) * rows > *length) return kXLJpegMissing;
    CJpegTarget target{file, 0};
    DWORD emitted = 0;
    const int code = PlvJpegEncode(request, WriteJpegPiece, &target, &emitted);
    if (code != 0) return code;
    // Besides refusing a JPEG that saves nothing, this makes sure that the read-back fits into the
    // pixel buffer.
    if (emitted >= *length) return kXLJpegNotSmaller;
    if (XLTempFileSeek(file, 0) != 0 || XLTempFileRead(file, pixels, emitted) != static_cast<LONG>(emitted))
        return kXLJpegReadBack;
    *length = emitted;
    *pixelKind = kXLPixelJpeg;
    *writtenAs = kXLWrittenJpeg;
    return kXLJpegDone;
}

int XLWriteImageJPEG(XLPDEV* pdev, XLImageDesc* desc, XLImageBand* band, const BYTE* pixels)
{
    if (!pdev || !desc || !band || !pixels || !pdev->spoolCache) return 1;
    const DWORD bits = desc->bitsPerComponent;
    const DWORD rowBytes = desc->pixelKind == kXLPixelDirectColor ? (bits * desc->width * 3 + 7) / 8
                                                                  : (bits * desc->width + 7) / 8;
    DWORD size = desc->byteSize;
    if (static_cast<ULONGLONG>(rowBytes) * desc->height > size) return 1;
    XLCompressionChoice choice{};
    choice.eligible = desc->eligible == 2 ? 1 : 0;
    // The chooser expects bits per pixel for direct colour, while the descriptor holds bits per
    // component.
    choice.bits = desc->pixelKind == kXLPixelDirectColor ? BYTE{24} : desc->bitsPerComponent;
    choice.width = desc->width;
    choice.method = 4;
    choice.pixelKind = &desc->pixelKind;
    choice.blockBytes = &size;
    choice.mode = 2;
    choice.rop = 0xCC;
    DWORD method = 1;
    (void)XLChooseCompression(&choice, pixels, &method);
    // Indexed colour is answered with 8 and therefore leaves here, to be written by the caller
    // with its palette.
    if (method != 4) return 1;
    // Encoding replaces the pixels in place, so it runs on a copy; the caller's pixels must
    // survive for the normal way.
    CXLBufferPtr<BYTE> work(static_cast<BYTE*>(XLAllocZero(size)));
    if (!work) return 1;
    std::memcpy(work.get(), pixels, size);
    BYTE kind = desc->pixelKind;
    if (kind == kXLPixelIndexedGray) {
        // Indexed gray goes as direct gray: each index becomes its level.
        if (!desc->palette) return 1;
        for (DWORD i = 0; i < size; ++i) work.get()[i] = desc->palette[work.get()[i]];
        kind = kXLPixelDirectGray;
    }
    BYTE writtenAs = desc->writtenAs;
    const int code =
        XLCompressJPEG(&pdev->spoolCache->file, &kind, bits, desc->width, desc->height, &writtenAs, &size, work.get());
    // With the other failure codes nothing was sent and the descriptor is unchanged, so 1 hands
    // the image back to the caller.
    if (code == kXLJpegReadBack) return 0;
    if (code != kXLJpegDone) return 1;
    desc->pixelKind = kind;
    desc->writtenAs = writtenAs;
    // The JPEG data hold colours or gray levels, not indexes, so the mapping is direct even if the
    // image came in indexed.
    band->colorMapping = 0;
    if (XLSetCursor(pdev, POINTL{band->cursorX, band->cursorY}) != 0 || XLSetColorSpace(pdev, band->colorSpace) != 0 ||
        XLBeginImage(pdev, 0, band->colorDepth, desc->width, desc->height, desc->destWidth, desc->destHeight) != 0 ||
        XLReadImage(pdev, 0, desc->height, kXLModeJpeg, 3, size) != 0 || XLPutBytes(pdev, size, work.get()) != 0)
        return 0;
    return 1;
}
