/*
 * Writes page-level PCL XL operators as attribute values, each followed by its attribute
 * identifier, and then the operator byte. The values pass through the typed writers into the
 * buffer of pdev->stream, and a failed write ends the call without taking back what went before
 * it. A page start also resets the cached graphics state, because the cache has to match what the
 * printer holds. A stream is defined with XLBeginStream and XLReadStream and run with
 * XLExecStream, under one fixed name.
 */
#include "render/engine/stream/XLPageSetup.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/stream/XLStream.h"

#include <cstring>
#include <limits>

int XLComment(XLPDEV* pdev, const char* text)
{
    if (!text) return -1;
    return XLCommentBytes(pdev, reinterpret_cast<const BYTE*>(text), std::strlen(text));
}

int XLCommentBytes(XLPDEV* pdev, const BYTE* bytes, size_t length)
{
    // The array count is a WORD, so 65535 bytes is the longest comment; a longer one is refused
    // whole, before anything is written.
    if (!bytes || length > std::numeric_limits<WORD>::max()) return -1;
    if (XLPutUByteArray(pdev, static_cast<WORD>(length), bytes) != 0 ||
        XLPutAttrId(pdev, kXLAttrCommentData) != 0 || XLPutByte(pdev, kXLOpComment) != 0)
        return -1;
    return 0;
}

int XLBeginPage(XLPDEV* pdev, LONG mediaSource, LONG mediaSize, float customWidth, float customHeight)
{
    if (XLPutUByte(pdev, 0) != 0 || XLPutAttrId(pdev, kXLAttrOrientation) != 0) return -1;
    // The test looks at the low 16 bits: 65535 becomes -1 and leaves the attribute out, while 7 is
    // written as one byte.
    if (static_cast<SHORT>(mediaSource) >= 0 &&
        (XLPutUByte(pdev, static_cast<BYTE>(mediaSource)) != 0 || XLPutAttrId(pdev, kXLAttrMediaSource) != 0))
        return -1;
    if (mediaSize < 0) {
        if (XLPutReal32XY(pdev, customWidth, customHeight) != 0 || XLPutAttrId(pdev, kXLAttrCustomMediaSize) != 0 ||
            XLPutUByte(pdev, 1) != 0 || XLPutAttrId(pdev, kXLAttrCustomMediaSizeUnits) != 0)
            return -1;
    } else if (XLPutUByte(pdev, static_cast<BYTE>(mediaSize)) != 0 || XLPutAttrId(pdev, kXLAttrMediaSize) != 0) {
        return -1;
    }
    if (XLPutByte(pdev, kXLOpBeginPage) != 0) return -1;
    // A page starts in the interpreter's default graphics state: nothing set before holds.
    return XLResetGraphicsState(pdev);
}

int XLResetGraphicsState(XLPDEV* pdev)
{
    if (!pdev) return 0;
    XLGraphicsState& g = pdev->graphicsState;
    g.colorSpace = 255;
    g.paletteLength = 0;
    g.brushKind = g.penKind = 4;
    g.brushPattern.colorSpace = g.penPattern.colorSpace = 255;
    g.brushPattern.paletteLength = g.penPattern.paletteLength = 0;
    g.brushPattern.dataLength = g.penPattern.dataLength = 0;
    std::memset(g.brushRgb, 0, sizeof g.brushRgb);
    std::memset(g.penRgb, 0, sizeof g.penRgb);
    g.clipState = 4;
    g.clipMode = 255;
    g.clipStale = 255;
    g.pageTransform = 0;
    g.fillMode = g.lineCap = g.lineJoin = 255;
    g.miterLimit = 0xFFFF;
    g.miterLimitReal = -1.0f;
    g.dashCount = 0xFFFF;
    g.penWidth = 0xFFFF;
    g.paintTransfer = g.sourceTransfer = 255;
    g.rop3 = 0xFFFF;
    XLTextState& t = g.text;
    // The whole text state is cleared first; the non-zero defaults below would be lost if they
    // were set before this.
    t = XLTextState{};
    t.unknown = 1;
    t.scaleX = t.scaleY = 1.0f;
    std::memcpy(t.fontName, "No Font", 8);
    return 0;
}

int XLDrvPassThrough(XLPDEV* pdev, DWORD inputSize, const void* input)
{
    if (!input || inputSize < 2) return -1;
    const auto* bytes = static_cast<const BYTE*>(input);
    // Bytes 05 00 give a count of 5, which needs an inputSize of at least 7. The size check above
    // keeps inputSize - 2 from wrapping.
    const DWORD count = static_cast<DWORD>(bytes[0] | (bytes[1] << 8));
    if (count == 0 || count > inputSize - 2) return -1;
    // The count fits in 16 bits, so the upper two bytes of the four-byte length are zero. This
    // long form is used even for counts below 256.
    const BYTE head[6] = {kXLOpPassThrough, 0xFA, static_cast<BYTE>(count), static_cast<BYTE>(count >> 8), 0, 0};
    if (XLPutBytes(pdev, sizeof head, head) != 0 || XLPutBytes(pdev, count, bytes + 2) != 0) return -1;
    return static_cast<int>(count);
}

int XLPutStreamName(XLPDEV* pdev)
{
    // The element count is always a uint16.
    const BYTE head[4] = {0xC8, 0xC1, 0x05, 0x00};
    // Five bytes leave out the terminating zero of the name, matching the count in the head.
    if (XLPutBytes(pdev, sizeof head, head) != 0 || XLPutBytes(pdev, 5, kXLStreamName) != 0 ||
        XLPutAttrId(pdev, kXLAttrStreamName) != 0)
        return -1;
    return 0;
}

int XLBeginStream(XLPDEV* pdev)
{
    if (XLPutStreamName(pdev) != 0) return -1;
    return XLPutByte(pdev, kXLOpBeginStream);
}

int XLReadStream(XLPDEV* pdev, DWORD length)
{
    if (XLPutUInt32(pdev, length) != 0 || XLPutAttrId(pdev, kXLAttrStreamDataLength) != 0) return -1;
    return XLPutByte(pdev, kXLOpReadStream);
}

int XLExecStream(XLPDEV* pdev)
{
    if (XLPutStreamName(pdev) != 0) return -1;
    return XLPutByte(pdev, kXLOpExecStream);
}
