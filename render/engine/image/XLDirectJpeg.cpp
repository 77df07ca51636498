/*
 * Gathers the pieces of a JPEG sent through a private escape into one block held at
 * pdev->directTransfer, and writes the image into the page once the block is full. The escape
 * handler checks the gate, the raster operation and the piece's place in its sequence, and then
 * passes the same record on to be parsed again and its bytes appended. No image operator goes out
 * before the gathered count reaches the announced total, so giving up a transfer midway only frees
 * memory. That block and escapeState.currentTransfer describe the same transfer, and a failed
 * piece clears both.
 */
#include "render/engine/image/XLDirectJpeg.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/image/XLImageBlocks.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/pages/page_layout.h"

#include "platform/byte_reader.h"

#include <cstring>

namespace {

constexpr BYTE kOpEndImage = 0xB2;
constexpr DWORD kCompressionJpeg = 4;
constexpr BYTE kColorSpaceGray = 1;
constexpr BYTE kColorSpaceSrgb = 6;
constexpr BYTE kCompressModeJpeg = 2;

// True when [offset, offset + length) lies within `size` bytes.
bool Within(DWORD offset, DWORD length, ULONG size)
{
    // Subtracting avoids a sum that wraps: offset 0xFFFFFFF0 plus length 32 would come to 16, but
    // here the offset alone already fails.
    return offset <= size && length <= size - offset;
}

} // namespace

int XLParseDirectRecord(const BYTE* record, ULONG size, XLDirectRecord* out)
{
    // The fixed fields end at byte 39, so the minimum must be there before the first load.
    if (!record || !out || size < kXLDirectRecordMinimum) return -5;
    const DWORD declared = LoadU32LE(record);
    if (declared != 0 && declared < 4) return -5;
    // The record never reaches beyond the bytes that came with the escape.
    const ULONG bound = declared == 0 || declared > size ? size : declared;
    // A declared size of 4 to 39 passes the test above but cannot hold the fixed fields.
    if (bound < kXLDirectRecordMinimum) return -5;
    // Filled locally and copied out at the end, so a refused record leaves *out as it was.
    XLDirectRecord r{};
    const DWORD description = LoadU32LE(record + 8);
    r.total = LoadU32LE(record + 12);
    r.pieceOffset = LoadU32LE(record + 16);
    r.pieceBytes = LoadU32LE(record + 20);
    r.identifier = LoadU16LE(record + 24);
    r.rotation = LoadU16LE(record + 26);
    const DWORD rectangle = LoadU32LE(record + 36);
    // The last field read, the raster operation at +28, makes the description 32 bytes long.
    if (description == 0 || !Within(description, 32, bound)) return -5;
    const BYTE* d = record + description;
    r.x = static_cast<SHORT>(LoadU16LE(d + 4));
    r.y = static_cast<SHORT>(LoadU16LE(d + 6));
    r.destWidth = LoadU16LE(d + 8);
    r.destHeight = LoadU16LE(d + 10);
    if (LoadU16LE(d + 12) != 0 || LoadU16LE(d + 14) != 0) return -5;
    r.sourceWidth = LoadU16LE(d + 16);
    r.sourceHeight = LoadU16LE(d + 18);
    const DWORD bytes = LoadU32LE(d + 20);
    const DWORD header = LoadU32LE(d + 24);
    r.rop = LoadU32LE(d + 28);
    if (header == 0 || !Within(header, 20, bound)) return -5;
    const BYTE* h = record + header;
    // The header's height is signed: a negative one, as top-down bitmaps have, cannot equal the
    // WORD of the description and is refused.
    if (static_cast<LONG>(LoadU32LE(h + 4)) != r.sourceWidth || static_cast<LONG>(LoadU32LE(h + 8)) != r.sourceHeight) return -5;
    r.compression = LoadU32LE(h + 16);
    if (r.pieceBytes == 0 || !Within(bytes, r.pieceBytes, bound)) return -5;
    r.piece = record + bytes;
    // With a total of 100 and an offset of 90, at most 10 bytes pass. The copy into the gathering
    // block relies on this.
    if (r.pieceOffset > r.total || r.pieceBytes > r.total - r.pieceOffset) return -5;
    if (rectangle != 0) {
        if (!Within(rectangle, 8, bound)) return -5;
        r.hasRectangle = true;
        for (int i = 0; i < 4; ++i) r.rect[i] = static_cast<SHORT>(LoadU16LE(record + rectangle + 2 * i));
    }
    if (r.rotation != 0 && r.rotation != 90 && r.rotation != 180 && r.rotation != 270) return -5;
    *out = r;
    return 0;
}

// Steps from marker to marker by the segment lengths, so bytes inside a segment that look like a
// frame header are not taken for one.
int XLJpegComponents(const BYTE* bytes, DWORD count, DWORD* components)
{
    if (!bytes || !components || count < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return -1;
    DWORD at = 2;
    while (at + 1 < count) {
        if (bytes[at] != 0xFF || bytes[at + 1] == 0 || bytes[at + 1] == 0xFF) {
            // Outside a marker: on to the next 0xFF followed by a byte other than 0.
            ++at;
            while (at + 1 < count && !(bytes[at] == 0xFF && bytes[at + 1] != 0 && bytes[at + 1] != 0xFF)) ++at;
            continue;
        }
        const BYTE marker = bytes[at + 1];
        at += 2;
        if (marker == 0xD8 || marker == 0xD9) return -1;
        // Restart markers stand alone, with no length behind them.
        if (marker >= 0xD0 && marker <= 0xD7) continue;
        // 0xC4, 0xC8 and 0xCC lie in the same range but start no frame.
        const bool frame = (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
                           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
        if (frame) {
            // Length (2), precision (1), height (2), width (2), then the count: the ninth byte.
            if (at + 7 >= count) return -1;
            *components = bytes[at + 7];
            return 0;
        }
        if (at + 1 >= count) return -1;
        const DWORD length = static_cast<DWORD>((bytes[at] << 8) | bytes[at + 1]);
        // The length counts its own two bytes: with `at` at 4 and a length of 4, the next marker
        // is looked for at 8.
        if (length < 2 || length > count - at) return -1;
        at += length;
    }
    return -1;
}

bool XLIsColorDirectJpeg(const BYTE* record, ULONG size)
{
    XLDirectRecord r{};
    if (XLParseDirectRecord(record, size, &r) != 0 || r.pieceOffset != 0) return false;
    DWORD components = 0;
    // Only this piece is searched, so a frame header that lies beyond it answers false.
    return XLJpegComponents(r.piece, r.pieceBytes, &components) == 0 && components > 1;
}

namespace {

// The pieces of a transfer gathered so far, behind the first piece's record.
struct XLDirectTransfer
{
    XLDirectRecord first;
    BYTE* data;
    // Bytes copied so far, and thus the offset the next piece must have.
    DWORD have;
};

bool PageOpen(const XLPDEV* pdev)
{
    const DWORD open = kXLJobDocument | kXLJobSession | kXLJobPhysicalPage;
    return (pdev->jobFlags & open) == open;
}

// The image set-up of the first piece's record, `count` JPEG bytes and the image end.
int WriteWholeJpeg(XLPDEV* pdev, const XLDirectRecord& r, const BYTE* bytes, DWORD count)
{
    const LONG w = r.destWidth, h = r.destHeight;
    POINTL origin{r.x, r.y};
    // The corner is given in the turned frame. For x 300, y 400, w 640, h 480 it is (400, -780) at
    // 90, (-940, -880) at 180 and (-1040, 300) at 270.
    switch (r.rotation) {
    case 90: origin = POINTL{r.y, -r.x - h}; break;
    case 180: origin = POINTL{-r.x - w, -r.y - h}; break;
    case 270: origin = POINTL{-r.y - w, r.x}; break;
    default: break;
    }
    // What the queue holds was drawn before the image.
    if (XLFlushImages(pdev, 0) != 0) return -1;
    // The set-up calls all run, and their results are tested together before the first JPEG byte
    // goes out.
    int failed = 0;
    if (r.hasRectangle) {
        failed |= XLSetClipRectangle(pdev, POINTL{r.rect[0], r.rect[1]},
                                     POINTL{r.rect[0] + r.rect[2], r.rect[1] + r.rect[3]});
    } else {
        XLLayoutState layout{};
        XLCellRecord cell{};
        failed |= XLSetClipToPage(pdev);
        // Without a layout the page clip set above stays, and that is no failure.
        if (XLGetLayoutState(pdev, &layout) == 0 && XLComputeLayout(pdev, &cell, &layout) == 0)
            failed |= XLSetClipRectangle(pdev, POINTL{cell.page.left, cell.page.top},
                                         POINTL{cell.page.right, cell.page.bottom});
    }
    // The clip selection of the drawing calls no longer knows what is set.
    pdev->clip.kind = 3;
    failed |= XLSetFillMode(pdev, 1);
    failed |= XLSetPaintTxMode(pdev, 0);
    failed |= XLSetSourceTxMode(pdev, 0);
    // 0xCC0020 gives 0xCC.
    failed |= XLSetROP(pdev, static_cast<BYTE>(r.rop >> 16));
    DWORD components = 0;
    const bool gray = XLJpegComponents(bytes, count, &components) == 0 && components == 1;
    failed |= XLSetColorSpace(pdev, gray ? kColorSpaceGray : kColorSpaceSrgb);
    // A rotation of 90 sends 270 here, and the 90 sent after the image completes the full turn. It
    // comes before the cursor, whose origin is in the turned frame.
    if (r.rotation) failed |= XLSetPageRotation(pdev, 360 - r.rotation);
    failed |= XLSetCursor(pdev, origin);
    failed |= XLBeginImage(pdev, 0, 2, r.sourceWidth, r.sourceHeight, w, h);
    // The count announced here must match the bytes put out next.
    failed |= XLReadImage(pdev, 0, r.sourceHeight, kCompressModeJpeg, 3, count);
    if (failed) return -1;
    if (XLPutBytes(pdev, count, bytes) != 0 || XLPutByte(pdev, kOpEndImage) != 0) return -1;
    if (r.rotation && XLSetPageRotation(pdev, r.rotation) != 0) return -1;
    return 0;
}

} // namespace

namespace {

// Leaves currentTransfer alone; clearing the slot makes a second call harmless.
void FreeGathered(XLPDEV* pdev)
{
    auto* t = static_cast<XLDirectTransfer*>(pdev->directTransfer);
    if (!t) return;
    XLFreeBuffer(t->data);
    XLFreeBuffer(t);
    pdev->directTransfer = nullptr;
}

} // namespace

void XLDropDirectJpeg(XLPDEV* pdev)
{
    if (!pdev) return;
    FreeGathered(pdev);
    // Its later pieces are pieces of no transfer.
    pdev->escapeState.currentTransfer = 0;
}

int XLWriteDirectJpeg(XLPDEV* pdev, const BYTE* record, ULONG size)
{
    if (!pdev) return -1;
    XLDirectRecord r{};
    if (XLParseDirectRecord(record, size, &r) != 0) return -5;
    // A mode other than 0 is kept, and later pieces do not match.
    if (PageOpen(pdev) && pdev->pageColorMode == 0 && XLIsColorDirectJpeg(record, size)) {
        pdev->pageColorMode = 2;
        pdev->pageColorDecided = 2;
    }
    if (r.compression != kCompressionJpeg) return -1;
    if (r.pieceOffset == 0) {
        FreeGathered(pdev);
        if (r.total > kXLDirectJpegMaximum) return -1;
        auto* t = static_cast<XLDirectTransfer*>(XLAllocZero(sizeof(XLDirectTransfer)));
        BYTE* data = t ? static_cast<BYTE*>(XLAllocZero(r.total)) : nullptr;
        if (!data) {
            XLFreeBuffer(t);
            return -1;
        }
        t->first = r;
        // It points into the caller's input, which later pieces do not share.
        t->first.piece = nullptr;
        t->data = data;
        pdev->directTransfer = t;
    }
    auto* t = static_cast<XLDirectTransfer*>(pdev->directTransfer);
    // A piece belongs to the transfer being gathered and follows its last piece.
    if (!t || r.total != t->first.total || r.pieceOffset != t->have) return -1;
    // Fits the block: `have` equals pieceOffset, and the parser held pieceBytes to total -
    // pieceOffset.
    std::memcpy(t->data + t->have, r.piece, r.pieceBytes);
    t->have += r.pieceBytes;
    if (t->have < t->first.total) return 0;
    const int written = WriteWholeJpeg(pdev, t->first, t->data, t->have);
    // The block goes whether or not the write succeeded.
    FreeGathered(pdev);
    return written;
}

// A positive answer is the identifier to send with the next piece. 0 means the escape does not
// take the request, and a negative value is an error.
LONG XLPescDirectBlt(XLPDEV* pdev, ULONG inputSize, const BYTE* input, ULONG, BYTE*, bool query)
{
    if (!pdev) return -1;
    XLPrivateEscapeState& e = pdev->escapeState;
    if (!e.gateOpen || XLCheckPrivateFunction(pdev, 4354, nullptr) != 0) return 0;
    if (query) return 1;
    if (!input) return -1;
    XLDirectRecord r{};
    if (XLParseDirectRecord(input, inputSize, &r) != 0) return -5;
    if (r.rop != kXLDirectSourceCopy) return 0;
    if (pdev->docSettings.dualColorPrint && pdev->docSettings.dualColor && e.pageColorMode != 1) return 0;
    if (XLEnsurePageStarted(pdev) != 0) return -1;
    // Another kind of image starts no transfer.
    if (r.pieceOffset == 0 && r.compression != kCompressionJpeg) return -1;
    const WORD identifier = XLDirectBltSequence(pdev, r.total, r.pieceOffset, r.pieceBytes, r.identifier);
    if (!identifier) {
        // A piece of another transfer ended the one under way: what it gathered goes.
        if (!e.currentTransfer) FreeGathered(pdev);
        return -4;
    }
    const int written = XLWriteDirectJpeg(pdev, input, inputSize);
    if (written != 0) XLDropDirectJpeg(pdev);
    // Zero was caught above, so an identifier cannot be mistaken for a refusal.
    return written == 0 ? identifier : written;
}
