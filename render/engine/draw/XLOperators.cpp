/*
 * Turns drawing requests into printer operators: attribute values, each followed by its
 * identifier, then the operator byte, written to the stream of the device. Setters such as
 * XLSetPenWidth first compare the request with pdev->graphicsState and write nothing when it is
 * already in force, so that cache has to follow what was really sent. Boxes and points too large
 * for 16 bits are drawn inside a frame: XLFitPoints chooses an origin and scale, XLPushCoordFrame
 * applies them to the page, and XLPopCoordFrame reverses them after the operator. Longer point
 * sequences are cut into runs by EncodePointRun and sent by WriteRun as embedded data. Writers
 * report success as 0, but XLPaintPath reports it as 1.
 */
#include "render/engine/draw/XLOperators.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/stream/XLStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Attribute identifiers.
constexpr WORD kAttrPaletteDepth = 2;
constexpr WORD kAttrColorSpace = 3;
constexpr WORD kAttrNullBrush = 4;
constexpr WORD kAttrNullPen = 5;
constexpr WORD kAttrPaletteData = 6;
constexpr WORD kAttrGrayLevel = 9;
constexpr WORD kAttrRGBColor = 11;
constexpr WORD kAttrPageAngle = 41;
constexpr WORD kAttrPageOrigin = 42;
constexpr WORD kAttrPageScale = 43;
constexpr WORD kAttrROP3 = 44;
constexpr WORD kAttrTxMode = 45;
constexpr WORD kAttrBoundingBox = 66;
constexpr WORD kAttrDashOffset = 67;
constexpr WORD kAttrEndPoint = 69;
constexpr WORD kAttrFillMode = 70;
constexpr WORD kAttrLineCapStyle = 71;
constexpr WORD kAttrLineJoinStyle = 72;
constexpr WORD kAttrMiterLength = 73;
constexpr WORD kAttrLineDashStyle = 74;
constexpr WORD kAttrPenWidth = 75;
constexpr WORD kAttrPoint = 76;
constexpr WORD kAttrNumberOfPoints = 77;
constexpr WORD kAttrSolidLine = 78;
constexpr WORD kAttrPointType = 80;
constexpr WORD kAttrClipRegion = 83;
constexpr WORD kAttrPatternSelectID = 8;
constexpr WORD kAttrPatternOrigin = 12;
constexpr WORD kAttrColorDepth = 98;
constexpr WORD kAttrBlockHeight = 99;
constexpr WORD kAttrColorMapping = 100;
constexpr WORD kAttrCompressMode = 101;
constexpr WORD kAttrDestinationSize = 103;
constexpr WORD kAttrPatternPersistence = 104;
constexpr WORD kAttrPatternDefineID = 105;
constexpr WORD kAttrSourceHeight = 107;
constexpr WORD kAttrSourceWidth = 108;
constexpr WORD kAttrStartLine = 109;
constexpr WORD kAttrPadBytesMultiple = 110;
constexpr WORD kAttrClipMode = 84;
constexpr WORD kAttrCharCode = 162;
constexpr WORD kAttrCharDataSize = 163;
constexpr WORD kAttrCharSize = 166;
constexpr WORD kAttrFontHeaderLength = 167;
constexpr WORD kAttrFontName = 168;
constexpr WORD kAttrFontFormat = 169;
constexpr WORD kAttrSymbolSet = 170;

// Operators.
constexpr BYTE kOpBeginFontHeader = 0x4F;
constexpr BYTE kOpReadFontHeader = 0x50;
constexpr BYTE kOpReadChar = 0x53;
constexpr BYTE kOpRemoveFont = 0x55;
constexpr BYTE kOpSetClipReplace = 0x62;
constexpr BYTE kOpSetBrushSource = 0x63;
constexpr BYTE kOpSetClipRectangle = 0x68;
constexpr BYTE kOpSetClipToPage = 0x69;
constexpr BYTE kOpSetColorSpace = 0x6A;
constexpr BYTE kOpSetCursor = 0x6B;
constexpr BYTE kOpSetFillMode = 0x6E;
constexpr BYTE kOpSetFont = 0x6F;
constexpr BYTE kOpSetLineDash = 0x70;
constexpr BYTE kOpSetLineCap = 0x71;
constexpr BYTE kOpSetLineJoin = 0x72;
constexpr BYTE kOpSetMiterLimit = 0x73;
constexpr BYTE kOpSetPageOrigin = 0x75;
constexpr BYTE kOpSetPageRotation = 0x76;
constexpr BYTE kOpSetPageScale = 0x77;
constexpr BYTE kOpSetPaintTxMode = 0x78;
constexpr BYTE kOpSetPenSource = 0x79;
constexpr BYTE kOpSetPenWidth = 0x7A;
constexpr BYTE kOpSetROP = 0x7B;
constexpr BYTE kOpSetSourceTxMode = 0x7C;
constexpr BYTE kOpSetClipMode = 0x7F;
constexpr BYTE kOpPaintPath = 0x86;
constexpr BYTE kOpBezierPath = 0x93;
constexpr BYTE kOpBezierRelPath = 0x95;
constexpr BYTE kOpEllipse = 0x98;
constexpr BYTE kOpLinePath = 0x9B;
constexpr BYTE kOpLineRelPath = 0x9D;
constexpr BYTE kOpRectangle = 0xA0;
constexpr BYTE kOpBeginRastPattern = 0xB3;
constexpr BYTE kOpReadRastPattern = 0xB4;
constexpr BYTE kOpEndRastPattern = 0xB5;
// These three limits bound the copies into the cache arrays of the graphics state, so none may
// exceed the size of its array. Longer data is still sent where the operator takes it, but it is
// not remembered.
constexpr size_t kPatternDataCache = 192;

constexpr size_t kPaletteCache = 768;
constexpr size_t kDashCache = 20;

// What is stored here is the cache's view of the printer. Code that writes a state operator by
// another route has to update it too, or a later setter may skip an operator that is needed.
XLGraphicsState& State(XLPDEV* pdev)
{
    return pdev->graphicsState;
}

// A ubyte attribute and its identifier.
int UByteAttr(XLPDEV* pdev, BYTE value, WORD id)
{
    return XLPutUByte(pdev, value) == 0 && XLPutAttrId(pdev, id) == 0 ? 0 : -1;
}

int Op(XLPDEV* pdev, BYTE op)
{
    return XLPutByte(pdev, op);
}

// A point as one attribute: ubyte_xy when both coordinates are within 0..255.
int PointAttr(XLPDEV* pdev, LONG x, LONG y, WORD id)
{
    // One coordinate outside 0..255 moves the pair to 16 bits: (300, 5) goes out as two signed
    // 16-bit values. The casts rely on FramedPoint having fitted the point first.
    const int put = x >= 0 && x <= 255 && y >= 0 && y <= 255
                        ? XLPutUByteXY(pdev, static_cast<BYTE>(x), static_cast<BYTE>(y))
                        : XLPutSInt16XY(pdev, static_cast<SHORT>(x), static_cast<SHORT>(y));
    return put == 0 && XLPutAttrId(pdev, id) == 0 ? 0 : -1;
}

// The corners have to be fitted by the caller: a raw 40000 would wrap to -25536 in the cast to
// SHORT.
int BoxAttr(XLPDEV* pdev, POINTL a, POINTL b)
{
    return XLPutBox(pdev, static_cast<SHORT>(a.x), static_cast<SHORT>(a.y), static_cast<SHORT>(b.x),
                    static_cast<SHORT>(b.y)) == 0 && XLPutAttrId(pdev, kAttrBoundingBox) == 0
               ? 0
               : -1;
}

// A change of the page's coordinate system: the page transform of the cache no longer holds
// and a clip set in the old system is no longer known.
void PageChanged(XLPDEV* pdev)
{
    XLGraphicsState& g = State(pdev);
    g.pageTransform = 0;
    // A clip to the whole page is kept as known, so XLSetClipToPage can still skip its operator
    // after the page moves.
    if (g.clipState != kXLClipPage) g.clipState = kXLClipUnknown;
}

LONG Truncate(LONG value, float scale)
{
    // Scale 1 bypasses the float division, which would lose low digits of large values, as a float
    // holds whole numbers exactly only up to 2^24. Other scales cut the result toward zero: 7 at
    // scale 2 gives 3.
    return scale == 1.0f ? value : static_cast<LONG>(static_cast<float>(value) / scale);
}

// Writes a box operator (rectangle, ellipse, clip rectangle) inside the frame its corners need.
// The corners of rectangles and clip rectangles are first brought within the reach: the part
// of them any page shows is the same, and the frame stays within what the printer can move.
int FramedBox(XLPDEV* pdev, POINTL first, POINTL second, BYTE op, bool clipRegion)
{
    POINTL points[2] = {first, second};
    // An ellipse is left unclamped because moving a corner of its box would change the curve
    // itself, including the part that is visible.
    if (op != kOpEllipse)
        for (POINTL& p : points) {
            p.x = std::clamp<LONG>(p.x, -kXLBoxReach, kXLBoxReach);
            p.y = std::clamp<LONG>(p.y, -kXLBoxReach, kXLBoxReach);
        }
    // XLFitPoints rewrites the local copies in place, so the box below is already in frame
    // coordinates while the caller's corners stay as they were.
    const XLCoordFrame frame = XLFitPoints(2, points);
    if (XLPushCoordFrame(pdev, frame) != 0) return -1;
    if (clipRegion && UByteAttr(pdev, 0, kAttrClipRegion) != 0) return -1;
    if (BoxAttr(pdev, points[0], points[1]) != 0 || Op(pdev, op) != 0) return -1;
    // The frame is undone as soon as the operator is out, so the next drawing call again starts
    // from the page's own coordinates.
    return XLPopCoordFrame(pdev, frame);
}

// With a single point the fitting is a pure shift: (40000, 10) moves the origin there and is sent
// as (0, 0), with no scale.
int FramedPoint(XLPDEV* pdev, POINTL point, WORD id, BYTE op)
{
    const XLCoordFrame frame = XLFitPoints(1, &point);
    if (XLPushCoordFrame(pdev, frame) != 0 || PointAttr(pdev, point.x, point.y, id) != 0 || Op(pdev, op) != 0)
        return -1;
    return XLPopCoordFrame(pdev, frame);
}

// One run of a point sequence, as the point writers encode it.
struct CRun
{
    DWORD count = 0;
    BYTE type = 0;
    bool relative = false;
    std::vector<BYTE> data;
};

// PointType values and their sizes, in the order of preference; the mask bit of each.
struct CPointType
{
    int maskBit;
    BYTE type;
    int bytes;
};
// One-byte types come before two-byte types, so the first match is also the shortest. The mask of
// 200 is 1|4|8: bit 2 is missing, bit 1 matches, and type 0 with one byte is taken.
constexpr CPointType kPointTypes[] = {{2, 1, 1}, {1, 0, 1}, {8, 3, 2}, {4, 2, 2}};

const CPointType* FirstType(int mask)
{
    for (const CPointType& t : kPointTypes)
        if (mask & t.maskBit) return &t;
    return nullptr;
}

void PutCoord(std::vector<BYTE>& out, LONG value, int bytes)
{
    // The low byte goes first and negative values keep their two's complement bits: 300 in two
    // bytes is 2C 01, and -5 in one byte is FB.
    out.push_back(static_cast<BYTE>(value & 0xFF));
    if (bytes == 2) out.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

// Encodes the longest run from `points` that one point type holds. The current point moves at
// every point, or at every third one for curves (their end points). false when no type fits.
bool EncodePointRun(const POINTL* points, DWORD count, const XLCoordFrame& frame, POINTL current, bool curves,
                    CRun& run)
{
    run = CRun{};
    // Absolute and relative encodings are measured side by side, each mask keeping the types that
    // still hold every coordinate so far. From (1000, 1000) to (1010, 1005) and (1020, 1003),
    // absolute values need two bytes each, while the steps 10, 5, 10, -2 fit type 1. The run is
    // then sent as relative, in 4 bytes of data instead of 8.
    int absMask = 15, relMask = 15;
    POINTL at = current;
    DWORD n = 0;
    // The point count is written as a 16-bit attribute, hence the limit of 65535. It is a multiple
    // of three, so a full run of curves loses no points to the rounding below.
    for (; n < count && n < 65535; ++n) {
        const LONG ax = Truncate(points[n].x - frame.tx, frame.sx), ay = Truncate(points[n].y - frame.ty, frame.sy);
        const LONG rx = Truncate(points[n].x - at.x, frame.sx), ry = Truncate(points[n].y - at.y, frame.sy);
        const int nextAbs = absMask & XLPointTypeMask(ax) & XLPointTypeMask(ay);
        const int nextRel = relMask & XLPointTypeMask(rx) & XLPointTypeMask(ry);
        // The test comes before the masks are stored, so a point that fits neither encoding ends
        // the run without spoiling the types found for the points before it. One mask may drop to
        // 0 on the way; the other then carries the run alone.
        if (nextAbs == 0 && nextRel == 0) break;
        absMask = nextAbs;
        relMask = nextRel;
        if (!curves || n % 3 == 2) at = points[n];
    }
    // A run may end inside a curve, so its one or two surplus points are left for the next run.
    // They have already narrowed the masks, which can make the chosen type wider than needed but
    // never too small for the points kept.
    if (curves) n -= n % 3;
    // An empty run is not an error here: it tells PointSequence that the next point or curve does
    // not fit this frame and another one is needed.
    if (n == 0) return true;
    const CPointType* absType = FirstType(absMask);
    const CPointType* relType = FirstType(relMask);
    if (!absType && !relType) return false;
    // Relative wins a tie; absolute is used when it takes fewer bytes or when no relative type
    // fits.
    const bool relative = relType && !(absType && absType->bytes < relType->bytes);
    const CPointType* type = relative ? relType : absType;
    run.count = n;
    run.type = type->type;
    run.relative = relative;
    run.data.reserve(static_cast<size_t>(n) * 2 * type->bytes);
    // The second pass starts again from the same current point and must move it by the same rule
    // as the first. Otherwise the written values would differ from those the type was chosen for.
    at = current;
    for (DWORD i = 0; i < n; ++i) {
        const LONG x = relative ? Truncate(points[i].x - at.x, frame.sx) : Truncate(points[i].x - frame.tx, frame.sx);
        const LONG y = relative ? Truncate(points[i].y - at.y, frame.sy) : Truncate(points[i].y - frame.ty, frame.sy);
        PutCoord(run.data, x, type->bytes);
        PutCoord(run.data, y, type->bytes);
        if (!curves || i % 3 == 2) at = points[i];
    }
    return true;
}

int WriteRun(XLPDEV* pdev, const CRun& run, const XLCoordFrame& frame, BYTE absoluteOp, BYTE relativeOp)
{
    // The embedded data has to follow the operator directly, and the frame may be undone only
    // after the data, since the coordinates belong to that operator.
    if (XLPushCoordFrame(pdev, frame) != 0 || XLPutUInt16(pdev, static_cast<WORD>(run.count)) != 0 ||
        XLPutAttrId(pdev, kAttrNumberOfPoints) != 0 || UByteAttr(pdev, run.type, kAttrPointType) != 0 ||
        Op(pdev, run.relative ? relativeOp : absoluteOp) != 0 ||
        XLPutEmbeddedData(pdev, static_cast<DWORD>(run.data.size()), run.data.data()) != 0)
        return -1;
    return XLPopCoordFrame(pdev, frame);
}

// Works greedily: encode the longest run that fits the present frame, send it, go on from its last
// point. When nothing fits, the frame is rebuilt around the next points and the same position is
// tried again.
int PointSequence(XLPDEV* pdev, DWORD count, const POINTL* points, POINTL* current, bool curves)
{
    if (!pdev || (count && (!points || !current))) return -1;
    XLCoordFrame frame = kXLIdentityFrame;
    DWORD done = 0;
    bool retried = false;
    while (done < count) {
        CRun run;
        if (!EncodePointRun(points + done, count - done, frame, *current, curves, run)) return -1;
        if (run.count == 0) {
            // A second empty run in a row means that even the new frame did not help. Failing here
            // keeps the loop from spinning without progress.
            if (retried) return -1;
            retried = true;
            if (curves) {
                // Fitting works on a copy because XLFitPoints changes its points, while the
                // encoder needs the originals and applies the frame's shift and scale itself.
                POINTL next[3];
                const DWORD n = std::min<DWORD>(3, count - done);
                std::copy(points + done, points + done + n, next);
                frame = XLFitPoints(n, next);
            } else {
                // For lines the frame starts at the next point, which then has the absolute
                // coordinates (0, 0), so at least that point can be encoded without any scale.
                frame = XLCoordFrame{points[done].x, points[done].y, 0, 1.0f, 1.0f};
            }
            continue;
        }
        // Only the retry flag is cleared. The frame stays in use for the following runs, as points
        // close to each other are likely to fit it as well.
        retried = false;
        if (WriteRun(pdev, run, frame, curves ? kOpBezierPath : kOpLinePath, curves ? kOpBezierRelPath : kOpLineRelPath) !=
            0)
            return -1;
        // The caller's current point moves after each run that was written, so on a later failure
        // it still names the end of the last run sent.
        done += run.count;
        *current = points[done - 1];
    }
    return 0;
}

// The palette as sent: zero-padded to the size its colour space and length call for.
size_t PaddedPaletteSize(BYTE colorSpace, WORD length)
{
    // RGB sizes are 2, 16 and 256 entries of three bytes; the other colour spaces take one byte
    // per entry. An RGB palette of 10 bytes is padded to 48. A length above the last size gives 0,
    // which the caller treats as an error.
    static constexpr size_t kRgb[] = {6, 48, 768};
    static constexpr size_t kOther[] = {2, 16, 256};
    const size_t* sizes = colorSpace == kXLColorRGB ? kRgb : kOther;
    for (int i = 0; i < 3; ++i)
        if (length <= sizes[i]) return sizes[i];
    return 0;
}

int SetSourceGray(XLPDEV* pdev, bool pen, BYTE level)
{
    XLGraphicsState& g = State(pdev);
    BYTE& kind = pen ? g.penKind : g.brushKind;
    BYTE& cached = pen ? g.penGray : g.brushGray;
    // Kind and level must both match. A change of colour space sets the kind to unknown, so the
    // same level is then sent again in the new space.
    if (kind == kXLSourceGray && cached == level) return 0;
    if (UByteAttr(pdev, level, kAttrGrayLevel) != 0 || Op(pdev, pen ? kOpSetPenSource : kOpSetBrushSource) != 0)
        return -1;
    // The cache changes only once the operator is written, so after a failed write the next call
    // sends the colour again.
    kind = kXLSourceGray;
    cached = level;
    return 0;
}

int SetSourceRGB(XLPDEV* pdev, bool pen, BYTE red, BYTE green, BYTE blue)
{
    XLGraphicsState& g = State(pdev);
    BYTE& kind = pen ? g.penKind : g.brushKind;
    BYTE* cached = pen ? g.penRgb : g.brushRgb;
    const BYTE rgb[3] = {red, green, blue};
    if (kind == kXLSourceRGB && std::memcmp(cached, rgb, 3) == 0) return 0;
    if (XLPutUByteArray(pdev, 3, rgb) != 0 || XLPutAttrId(pdev, kAttrRGBColor) != 0 ||
        Op(pdev, pen ? kOpSetPenSource : kOpSetBrushSource) != 0)
        return -1;
    kind = kXLSourceRGB;
    std::memcpy(cached, rgb, 3);
    return 0;
}

int SetSourceNull(XLPDEV* pdev, bool pen)
{
    BYTE& kind = pen ? State(pdev).penKind : State(pdev).brushKind;
    if (kind == kXLSourceNull) return 0;
    // The operator is the same one that sets a colour; the null attribute in place of a colour is
    // what turns the pen or brush off.
    if (UByteAttr(pdev, 0, pen ? kAttrNullPen : kAttrNullBrush) != 0 ||
        Op(pdev, pen ? kOpSetPenSource : kOpSetBrushSource) != 0)
        return -1;
    kind = kXLSourceNull;
    return 0;
}

bool SamePattern(const XLPatternCache& c, const XLRasterPattern& p)
{
    if (c.colorSpace != p.colorSpace || c.paletteLength != p.paletteLength) return false;
    if (p.paletteLength > kPaletteCache ||
        (p.paletteLength && std::memcmp(c.palette, p.palette, p.paletteLength) != 0))
        return false;
    // Empty data, or data longer than the cache, never matches, so such a pattern is sent again on
    // every call.
    return p.dataLength && p.dataLength <= kPatternDataCache && c.dataLength == p.dataLength &&
           std::memcmp(c.data, p.data, p.dataLength) == 0;
}

int SetPattern(XLPDEV* pdev, bool pen, const XLRasterPattern& p)
{
    if (!pdev || (p.dataLength && !p.data) || (p.paletteLength && !p.palette)) return -1;
    XLGraphicsState& g = State(pdev);
    BYTE& kind = pen ? g.penKind : g.brushKind;
    XLPatternCache& cache = pen ? g.penPattern : g.brushPattern;
    if (kind == kXLSourcePattern && g.colorSpace == p.colorSpace && SamePattern(cache, p)) return 0;
    // The colour space is set ahead of the pattern and goes through its own cache, so it may write
    // nothing. If the space changes, the other source becomes unknown as well and is resent when
    // it is next set.
    const int space = p.paletteLength == 0 ? XLSetColorSpace(pdev, p.colorSpace)
                                           : XLSetColorSpacePalette(pdev, p.colorSpace, p.paletteDepth,
                                                                    p.paletteLength, p.palette);
    if (space != 0) return -1;
    // The pattern is defined under id 0, and the select attribute further down names the same id,
    // so the two values have to be changed together.
    if (UByteAttr(pdev, p.colorMapping, kAttrColorMapping) != 0 || UByteAttr(pdev, p.colorDepth, kAttrColorDepth) != 0 ||
        XLPutUInt16(pdev, p.sourceWidth) != 0 || XLPutAttrId(pdev, kAttrSourceWidth) != 0 ||
        XLPutUInt16(pdev, p.sourceHeight) != 0 || XLPutAttrId(pdev, kAttrSourceHeight) != 0 ||
        XLPutUInt16XY(pdev, p.destinationWidth, p.destinationHeight) != 0 ||
        XLPutAttrId(pdev, kAttrDestinationSize) != 0 || XLPutSInt16(pdev, 0) != 0 ||
        XLPutAttrId(pdev, kAttrPatternDefineID) != 0 || UByteAttr(pdev, 0, kAttrPatternPersistence) != 0 ||
        Op(pdev, kOpBeginRastPattern) != 0)
        return -1;
    if (XLPutUInt16(pdev, 0) != 0 || XLPutAttrId(pdev, kAttrStartLine) != 0 || XLPutUInt16(pdev, p.sourceHeight) != 0 ||
        XLPutAttrId(pdev, kAttrBlockHeight) != 0 || UByteAttr(pdev, 0, kAttrCompressMode) != 0)
        return -1;
    // Row padding is mentioned only when it is neither 0 nor 4; for those two values the attribute
    // is left out.
    if (p.padMultiple != 0 && p.padMultiple != 4 && UByteAttr(pdev, p.padMultiple, kAttrPadBytesMultiple) != 0)
        return -1;
    if (Op(pdev, kOpReadRastPattern) != 0 || XLPutEmbeddedData(pdev, p.dataLength, p.data) != 0 ||
        Op(pdev, kOpEndRastPattern) != 0)
        return -1;
    if (XLPutSInt16(pdev, 0) != 0 || XLPutAttrId(pdev, kAttrPatternSelectID) != 0) return -1;
    if ((p.originX != 0 || p.originY != 0) &&
        (XLPutSInt16XY(pdev, p.originX, p.originY) != 0 || XLPutAttrId(pdev, kAttrPatternOrigin) != 0))
        return -1;
    if (Op(pdev, pen ? kOpSetPenSource : kOpSetBrushSource) != 0) return -1;
    // The kind is set last because setting the colour space above may have reset it to unknown.
    kind = kXLSourcePattern;
    cache.colorSpace = p.colorSpace;
    cache.paletteDepth = p.paletteDepth;
    cache.paletteLength = p.paletteLength > kPaletteCache ? WORD{0xFFFF} : p.paletteLength;
    if (p.paletteLength && p.paletteLength <= kPaletteCache) std::memcpy(cache.palette, p.palette, p.paletteLength);
    // A length of 0 marks data too long to keep, and SamePattern never accepts it. The bytes left
    // from an earlier pattern are therefore not compared.
    cache.dataLength = p.dataLength > kPatternDataCache ? WORD{0} : static_cast<WORD>(p.dataLength);
    if (p.dataLength <= kPatternDataCache && p.dataLength) std::memcpy(cache.data, p.data, p.dataLength);
    return 0;
}

int FontNameAttr(XLPDEV* pdev, WORD length, const BYTE* name)
{
    if (length && !name) return -1;
    return XLPutUByteArray(pdev, length, name) == 0 && XLPutAttrId(pdev, kAttrFontName) == 0 ? 0 : -1;
}

} // namespace

// Bit 1 stands for an unsigned byte, 2 for a signed byte, 4 for unsigned and 8 for signed 16 bits.
// Combining the masks of several values with & leaves the types that hold all of them: 200 gives
// 1|4|8 and -5 gives 2|8, which together leave only signed 16 bits. 0 means that no type fits.
int XLPointTypeMask(LONG value)
{
    if (value < -32768) return 0;
    if (value < -128) return 8;
    if (value < 0) return 2 | 8;
    if (value < 128) return 1 | 2 | 4 | 8;
    if (value < 256) return 1 | 4 | 8;
    if (value < 32768) return 4 | 8;
    if (value < 65536) return 4;
    return 0;
}

// Rewrites the points in place when they do not fit 16 bits, and returns the frame that puts them
// back where they were. Points that all fit are left alone, and the identity frame is returned.
XLCoordFrame XLFitPoints(DWORD count, POINTL* points)
{
    XLCoordFrame frame = kXLIdentityFrame;
    if (count == 0 || !points) return frame;
    LONG minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (DWORD i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    if (minX >= -32768 && maxX <= 32767 && minY >= -32768 && maxY <= 32767) return frame;
    // The extents are taken in 64 bits because the distance between two LONG values can exceed a
    // LONG.
    const LONGLONG width = static_cast<LONGLONG>(maxX) - minX, height = static_cast<LONGLONG>(maxY) - minY;
    frame.tx = static_cast<LONG>(minX + width / 2);
    frame.ty = static_cast<LONG>(minY + height / 2);
    LONG m = 1;
    // For x from 0 to 100000 the origin becomes 50000 and the divisor 100000 / 65536 + 1 = 2, so
    // the ends are sent as -25000 and 25000. Both axes share one divisor, which keeps proportions;
    // the division drops fractions of a scaled unit.
    if (width > 65535 || height > 65535) m = static_cast<LONG>(std::max(width / 65536 + 1, height / 65536 + 1));
    for (DWORD i = 0; i < count; ++i) {
        points[i].x = (points[i].x - frame.tx) / m;
        points[i].y = (points[i].y - frame.ty) / m;
    }
    frame.sx = frame.sy = static_cast<float>(m);
    return frame;
}

int XLMovePageOrigin(XLPDEV* pdev, LONG x, LONG y)
{
    LONGLONG restX = x, restY = y;
    // One page origin operator moves by at most a signed 16-bit amount, so long moves take
    // several: 100000 becomes three steps of 32767 and one of 1699. A move by (0, 0) writes
    // nothing.
    while (restX != 0 || restY != 0) {
        const SHORT stepX = static_cast<SHORT>(std::clamp<LONGLONG>(restX, -32768, 32767));
        const SHORT stepY = static_cast<SHORT>(std::clamp<LONGLONG>(restY, -32768, 32767));
        if (XLSetPageOrigin(pdev, stepX, stepY) != 0) return -1;
        restX -= stepX;
        restY -= stepY;
    }
    return 0;
}

// Order matters: the origin is moved in unscaled units, then the page is rotated and scaled. Every
// operator written here passes through PageChanged, so even a frame that is undone right away
// makes a known clip rectangle unknown.
int XLPushCoordFrame(XLPDEV* pdev, const XLCoordFrame& frame)
{
    if (XLMovePageOrigin(pdev, frame.tx, frame.ty) != 0) return -1;
    if (frame.rotation != 0 && XLSetPageRotation(pdev, frame.rotation) != 0) return -1;
    if ((frame.sx != 1.0f || frame.sy != 1.0f) && XLSetPageScale(pdev, frame.sx, frame.sy) != 0) return -1;
    return 0;
}

int XLPopCoordFrame(XLPDEV* pdev, const XLCoordFrame& frame)
{
    // Undoes the steps in reverse. The scale has to go first, as otherwise the move back would be
    // measured in scaled units and end at the wrong place.
    if ((frame.sx != 1.0f || frame.sy != 1.0f) && XLSetPageScale(pdev, 1.0f / frame.sx, 1.0f / frame.sy) != 0)
        return -1;
    if (frame.rotation != 0 && XLSetPageRotation(pdev, -frame.rotation) != 0) return -1;
    return XLMovePageOrigin(pdev, -frame.tx, -frame.ty);
}

int XLSetColorSpace(XLPDEV* pdev, BYTE colorSpace)
{
    if (!pdev) return -1;
    XLGraphicsState& g = State(pdev);
    // The same space with a palette still set is not a match: the operator is then sent without a
    // palette, and the cached length returns to 0.
    if (g.colorSpace == colorSpace && g.paletteLength == 0) return 0;
    if (UByteAttr(pdev, colorSpace, kAttrColorSpace) != 0 || Op(pdev, kOpSetColorSpace) != 0) return -1;
    // Pen and brush colours were given in the old space, so their cached kinds are dropped when
    // the space really changes.
    if (g.colorSpace != colorSpace) g.brushKind = g.penKind = kXLSourceUnknown;
    g.colorSpace = colorSpace;
    g.paletteLength = 0;
    return 0;
}

int XLSetColorSpacePalette(XLPDEV* pdev, BYTE colorSpace, BYTE depth, WORD length, const BYTE* palette)
{
    if (!pdev || (length && !palette)) return -1;
    const size_t padded = PaddedPaletteSize(colorSpace, length);
    if (padded == 0) return -1;
    XLGraphicsState& g = State(pdev);
    // The comparison uses the palette as the caller gave it, before padding; its length is cached
    // the same way.
    const size_t compared = std::min<size_t>(length, kPaletteCache);
    if (g.colorSpace == colorSpace && g.paletteDepth == depth && g.paletteLength == length &&
        (compared == 0 || std::memcmp(g.palette, palette, compared) == 0))
        return 0;
    // The padding bytes are zero, so entries beyond the caller's palette are sent as zeros.
    std::vector<BYTE> data(padded, 0);
    std::copy(palette, palette + length, data.begin());
    if (UByteAttr(pdev, colorSpace, kAttrColorSpace) != 0 || UByteAttr(pdev, depth, kAttrPaletteDepth) != 0 ||
        XLPutUByteArray(pdev, static_cast<WORD>(padded), data.data()) != 0 ||
        XLPutAttrId(pdev, kAttrPaletteData) != 0 || Op(pdev, kOpSetColorSpace) != 0)
        return -1;
    if (g.colorSpace != colorSpace) g.brushKind = g.penKind = kXLSourceUnknown;
    g.colorSpace = colorSpace;
    g.paletteDepth = depth;
    g.paletteLength = length;
    if (compared) std::memcpy(g.palette, palette, compared);
    return 0;
}

int XLSetNullBrush(XLPDEV* pdev)
{
    return pdev ? SetSourceNull(pdev, false) : -1;
}

int XLSetBrushGray(XLPDEV* pdev, BYTE level)
{
    return pdev ? SetSourceGray(pdev, false, level) : -1;
}

int XLSetBrushRGB(XLPDEV* pdev, BYTE red, BYTE green, BYTE blue)
{
    return pdev ? SetSourceRGB(pdev, false, red, green, blue) : -1;
}

int XLSetNullPen(XLPDEV* pdev)
{
    return pdev ? SetSourceNull(pdev, true) : -1;
}

int XLSetPenGray(XLPDEV* pdev, BYTE level)
{
    return pdev ? SetSourceGray(pdev, true, level) : -1;
}

int XLSetPenRGB(XLPDEV* pdev, BYTE red, BYTE green, BYTE blue)
{
    return pdev ? SetSourceRGB(pdev, true, red, green, blue) : -1;
}

int XLSetBrushPattern(XLPDEV* pdev, const XLRasterPattern& pattern)
{
    return SetPattern(pdev, false, pattern);
}

int XLSetPenPattern(XLPDEV* pdev, const XLRasterPattern& pattern)
{
    return SetPattern(pdev, true, pattern);
}

int XLSetFillMode(XLPDEV* pdev, BYTE mode)
{
    if (!pdev) return -1;
    if (State(pdev).fillMode == mode) return 0;
    if (UByteAttr(pdev, mode, kAttrFillMode) != 0 || Op(pdev, kOpSetFillMode) != 0) return -1;
    State(pdev).fillMode = mode;
    return 0;
}

int XLSetMiterLimit(XLPDEV* pdev, WORD length)
{
    if (!pdev) return -1;
    XLGraphicsState& g = State(pdev);
    if (g.miterLimit == length) return 0;
    if (XLPutUInt16(pdev, length) != 0 || XLPutAttrId(pdev, kAttrMiterLength) != 0 || Op(pdev, kOpSetMiterLimit) != 0)
        return -1;
    g.miterLimit = length;
    // The integer and the real form set the same printer value, so each setter invalidates the
    // other's cache. Without this, setting 10, then 4.5 as real, then 10 again would skip the last
    // call and leave 4.5 in force.
    g.miterLimitReal = -1.0f;
    return 0;
}

int XLSetMiterLimitReal(XLPDEV* pdev, float length)
{
    if (!pdev) return -1;
    XLGraphicsState& g = State(pdev);
    if (g.miterLimitReal == length) return 0;
    if (XLPutReal32(pdev, length) != 0 || XLPutAttrId(pdev, kAttrMiterLength) != 0 || Op(pdev, kOpSetMiterLimit) != 0)
        return -1;
    g.miterLimitReal = length;
    g.miterLimit = 0xFFFF;
    return 0;
}

int XLSetLineCap(XLPDEV* pdev, BYTE cap)
{
    if (!pdev) return -1;
    if (State(pdev).lineCap == cap) return 0;
    if (UByteAttr(pdev, cap, kAttrLineCapStyle) != 0 || Op(pdev, kOpSetLineCap) != 0) return -1;
    State(pdev).lineCap = cap;
    return 0;
}

int XLSetLineJoin(XLPDEV* pdev, BYTE join)
{
    if (!pdev) return -1;
    if (State(pdev).lineJoin == join) return 0;
    if (UByteAttr(pdev, join, kAttrLineJoinStyle) != 0 || Op(pdev, kOpSetLineJoin) != 0) return -1;
    State(pdev).lineJoin = join;
    return 0;
}

// A cached dash count of 0 stands for a solid line, which is why XLSetLineDash refuses an empty
// dash list.
int XLSetSolidLine(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (State(pdev).dashCount == 0) return 0;
    if (UByteAttr(pdev, 0, kAttrSolidLine) != 0 || Op(pdev, kOpSetLineDash) != 0) return -1;
    State(pdev).dashCount = 0;
    return 0;
}

int XLSetLineDash(XLPDEV* pdev, WORD count, const WORD* entries, WORD offset)
{
    if (!pdev || count == 0 || !entries) return -1;
    XLGraphicsState& g = State(pdev);
    if (count <= kDashCache && g.dashCount == count && g.dashOffset == offset &&
        std::equal(entries, entries + count, g.dashEntries))
        return 0;
    if (XLPutUInt16Array(pdev, count, entries) != 0 || XLPutAttrId(pdev, kAttrLineDashStyle) != 0) return -1;
    // An offset of 0 is left out of the stream but still cached, so a later call with another
    // offset is seen as a change.
    if (offset != 0 && (XLPutUInt16(pdev, offset) != 0 || XLPutAttrId(pdev, kAttrDashOffset) != 0)) return -1;
    if (Op(pdev, kOpSetLineDash) != 0) return -1;
    if (count <= kDashCache) {
        g.dashCount = count;
        g.dashOffset = offset;
        std::copy(entries, entries + count, g.dashEntries);
    } else {
        // The list is too long to remember. This count matches neither a solid line nor a list
        // short enough to be compared, so the next dash or solid call is sent.
        g.dashCount = 0xFFFF;
    }
    return 0;
}

int XLSetPenWidth(XLPDEV* pdev, WORD width)
{
    if (!pdev) return -1;
    if (State(pdev).penWidth == width) return 0;
    if (XLPutUInt16(pdev, width) != 0 || XLPutAttrId(pdev, kAttrPenWidth) != 0 || Op(pdev, kOpSetPenWidth) != 0)
        return -1;
    State(pdev).penWidth = width;
    return 0;
}

// Has no cache test, because the clip comes from the current path, whose points are not kept for
// comparison.
int XLSetClipReplace(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (UByteAttr(pdev, 0, kAttrClipRegion) != 0 || Op(pdev, kOpSetClipReplace) != 0) return -1;
    State(pdev).clipState = kXLClipPath;
    State(pdev).clipStale = 0;
    return 0;
}

int XLSetClipRectangle(XLPDEV* pdev, POINTL first, POINTL second)
{
    if (!pdev) return -1;
    XLGraphicsState& g = State(pdev);
    // The cache holds the caller's corners before clamping and fitting, in the given order. The
    // same rectangle with its corners swapped is therefore sent again.
    const LONG corners[4] = {first.x, first.y, second.x, second.y};
    if (g.clipState == kXLClipRectangle && g.clipStale == 0 && std::equal(corners, corners + 4, g.clipRect)) return 0;
    if (FramedBox(pdev, first, second, kOpSetClipRectangle, true) != 0) return -1;
    // The frame's page changes made the clip unknown; it is the rectangle now.
    g.clipState = kXLClipRectangle;
    g.clipStale = 0;
    std::copy(corners, corners + 4, g.clipRect);
    return 0;
}

int XLSetClipToPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (State(pdev).clipState == kXLClipPage) return 0;
    if (Op(pdev, kOpSetClipToPage) != 0) return -1;
    State(pdev).clipState = kXLClipPage;
    return 0;
}

int XLSetClipMode(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (State(pdev).clipMode == 1) return 0;
    if (UByteAttr(pdev, 1, kAttrClipMode) != 0 || Op(pdev, kOpSetClipMode) != 0) return -1;
    State(pdev).clipMode = 1;
    return 0;
}

int XLSetPaintTxMode(XLPDEV* pdev, BYTE mode)
{
    if (!pdev) return -1;
    if (State(pdev).paintTransfer == mode) return 0;
    if (UByteAttr(pdev, mode, kAttrTxMode) != 0 || Op(pdev, kOpSetPaintTxMode) != 0) return -1;
    State(pdev).paintTransfer = mode;
    return 0;
}

int XLSetSourceTxMode(XLPDEV* pdev, BYTE mode)
{
    if (!pdev) return -1;
    if (State(pdev).sourceTransfer == mode) return 0;
    if (UByteAttr(pdev, mode, kAttrTxMode) != 0 || Op(pdev, kOpSetSourceTxMode) != 0) return -1;
    State(pdev).sourceTransfer = mode;
    return 0;
}

int XLSetROP(XLPDEV* pdev, BYTE rop)
{
    if (!pdev) return -1;
    if (State(pdev).rop3 == rop) return 0;
    if (UByteAttr(pdev, rop, kAttrROP3) != 0 || Op(pdev, kOpSetROP) != 0) return -1;
    State(pdev).rop3 = rop;
    return 0;
}

int XLSetCursor(XLPDEV* pdev, POINTL point)
{
    return pdev ? FramedPoint(pdev, point, kAttrPoint, kOpSetCursor) : -1;
}

// The single end point travels as an attribute of the line operator, so no point count, type or
// embedded data is written.
int XLLineTo(XLPDEV* pdev, POINTL point)
{
    return pdev ? FramedPoint(pdev, point, kAttrEndPoint, kOpLinePath) : -1;
}

int XLLinePathPoints(XLPDEV* pdev, DWORD count, const POINTL* points, POINTL* current)
{
    return PointSequence(pdev, count, points, current, false);
}

int XLBezierPath(XLPDEV* pdev, DWORD count, const POINTL* points, POINTL* current)
{
    // Each curve takes three points. With 7 points, the first 6 are drawn as two curves and the
    // call then returns -1 for the one left over.
    const DWORD whole = count - count % 3;
    if (PointSequence(pdev, whole, points, current, true) != 0) return -1;
    return whole == count ? 0 : -1;
}

int XLRectangle(XLPDEV* pdev, POINTL first, POINTL second)
{
    return pdev ? FramedBox(pdev, first, second, kOpRectangle, false) : -1;
}

int XLEllipse(XLPDEV* pdev, POINTL first, POINTL second)
{
    return pdev ? FramedBox(pdev, first, second, kOpEllipse, false) : -1;
}

// Stroking switches the brush off and filling switches the pen off, so only the wanted part is
// painted; other kinds use both as they are. The null source stays set afterwards, so a caller
// that needs it again has to set its colour anew.
int XLPaintPath(XLPDEV* pdev, int kind)
{
    if (!pdev) return 0;
    if (kind == kXLPaintStroke && XLSetNullBrush(pdev) != 0) return 0;
    if (kind == kXLPaintFill && XLSetNullPen(pdev) != 0) return 0;
    return Op(pdev, kOpPaintPath) == 0 ? 1 : 0;
}

int XLSetPageOrigin(XLPDEV* pdev, SHORT x, SHORT y)
{
    if (!pdev) return -1;
    if (XLPutSInt16XY(pdev, x, y) != 0 || XLPutAttrId(pdev, kAttrPageOrigin) != 0 || Op(pdev, kOpSetPageOrigin) != 0)
        return -1;
    PageChanged(pdev);
    return 0;
}

int XLSetPageRotation(XLPDEV* pdev, LONG angle)
{
    if (!pdev) return -1;
    // Brings the angle into -360..360 and keeps its sign, so it fits 16 bits: 450 becomes 90, -450
    // becomes -90, and 720 becomes 360 rather than 0.
    if (angle < -360) angle = -((-angle - 1) % 360 + 1);
    else if (angle > 360) angle = (angle - 1) % 360 + 1;
    if (XLPutSInt16(pdev, static_cast<SHORT>(angle)) != 0 || XLPutAttrId(pdev, kAttrPageAngle) != 0 ||
        Op(pdev, kOpSetPageRotation) != 0)
        return -1;
    PageChanged(pdev);
    return 0;
}

int XLSetPageScale(XLPDEV* pdev, float x, float y)
{
    if (!pdev) return -1;
    if (XLPutReal32XY(pdev, x, y) != 0 || XLPutAttrId(pdev, kAttrPageScale) != 0 || Op(pdev, kOpSetPageScale) != 0)
        return -1;
    PageChanged(pdev);
    return 0;
}

int XLBeginFontHeader(XLPDEV* pdev, WORD nameLength, const BYTE* name)
{
    if (!pdev || FontNameAttr(pdev, nameLength, name) != 0 || UByteAttr(pdev, 0, kAttrFontFormat) != 0) return -1;
    return Op(pdev, kOpBeginFontHeader);
}

// The length attribute and the embedded data must describe the same bytes. One call carries at
// most 65535 of them, as the length is a WORD.
int XLReadFontHeader(XLPDEV* pdev, WORD length, const BYTE* header)
{
    if (!pdev || (length && !header) || XLPutUInt16(pdev, length) != 0 ||
        XLPutAttrId(pdev, kAttrFontHeaderLength) != 0 || Op(pdev, kOpReadFontHeader) != 0)
        return -1;
    return XLPutEmbeddedData(pdev, length, header);
}

int XLReadChar(XLPDEV* pdev, WORD code, DWORD length, const BYTE* data)
{
    if (!pdev || (length && !data) || XLPutUInt16(pdev, code) != 0 || XLPutAttrId(pdev, kAttrCharCode) != 0 ||
        XLPutUInt32(pdev, length) != 0 || XLPutAttrId(pdev, kAttrCharDataSize) != 0 || Op(pdev, kOpReadChar) != 0)
        return -1;
    return XLPutEmbeddedData(pdev, length, data);
}

int XLRemoveFont(XLPDEV* pdev, WORD nameLength, const BYTE* name)
{
    if (!pdev || FontNameAttr(pdev, nameLength, name) != 0) return -1;
    return Op(pdev, kOpRemoveFont);
}

int XLSetFont(XLPDEV* pdev, WORD nameLength, const BYTE* name, float size, WORD symbolSet)
{
    // The name must leave room for the terminating zero in the cached copy, so a name as long as
    // the array is refused before anything is written.
    if (!pdev || (nameLength && !name) || nameLength >= sizeof pdev->graphicsState.text.fontName) return -1;
    XLTextState& t = State(pdev).text;
    // The cached name is compared by its string length first, so a name with a zero byte inside
    // never matches and is sent each time. The unknown flag forces a send whatever the other
    // fields hold.
    if (!t.unknown && t.charSize == size && t.symbolSet == symbolSet && std::strlen(t.fontName) == nameLength &&
        std::memcmp(t.fontName, name, nameLength) == 0)
        return 0;
    std::memcpy(t.fontName, name, nameLength);
    t.fontName[nameLength] = 0;
    t.charSize = size;
    t.symbolSet = symbolSet;
    if (FontNameAttr(pdev, nameLength, name) != 0 || XLPutReal32(pdev, size) != 0 ||
        XLPutAttrId(pdev, kAttrCharSize) != 0 || XLPutUInt16(pdev, symbolSet) != 0 ||
        XLPutAttrId(pdev, kAttrSymbolSet) != 0)
        return -1;
    return Op(pdev, kOpSetFont);
}
