#pragma once
// The writers of the graphics-state and path operators of the page stream.
//
// Each writer sends one operator with its attributes in a fixed order and with fixed data
// types. Most consult the graphics-state cache of the context first (XLPDEV::graphicsState) and
// write nothing when the state they set is already in force. The protocol's coordinates are 16
// bits: points that do not fit are written inside a temporary coordinate frame (the page origin
// moved to their centre, and scaled down when they span more than 65535), undone after the
// operator.
//
// Unless said otherwise a writer answers 0, or -1 at the first byte that cannot be written; the
// cache then keeps its previous value.

#include "platform/types.h"

struct XLPDEV;

// Brush and pen kinds of the cache.
inline constexpr BYTE kXLSourceNull = 0;
inline constexpr BYTE kXLSourceGray = 1;
inline constexpr BYTE kXLSourceRGB = 2;
inline constexpr BYTE kXLSourcePattern = 3;
inline constexpr BYTE kXLSourceUnknown = 4;
// Clip states of the cache.
inline constexpr BYTE kXLClipPage = 0;
inline constexpr BYTE kXLClipRectangle = 1;
inline constexpr BYTE kXLClipPath = 2;
inline constexpr BYTE kXLClipUnknown = 4;
// Colour spaces.
inline constexpr BYTE kXLColorGray = 1;
inline constexpr BYTE kXLColorRGB = 2;
// Paint kinds.
inline constexpr int kXLPaintStroke = 1;
inline constexpr int kXLPaintFill = 2;
inline constexpr int kXLPaintBoth = 3;

// Operators the drawing layer writes itself.
inline constexpr BYTE kXLOpCloseSubPath = 0x84;
inline constexpr BYTE kXLOpNewPath = 0x85;
inline constexpr BYTE kXLOpSetPageDefaultCTM = 0x74;

// A temporary coordinate frame: translation (device units), rotation (degrees) and scale.
struct XLCoordFrame
{
    LONG tx, ty;
    SHORT rotation;
    float sx, sy;
};
inline constexpr XLCoordFrame kXLIdentityFrame{0, 0, 0, 1.0f, 1.0f};

int XLSetColorSpace(XLPDEV* pdev, BYTE colorSpace);
// Refuses (-1, nothing written) a palette longer than its colour space allows (768 bytes for
// RGB, 256 otherwise).
int XLSetColorSpacePalette(XLPDEV* pdev, BYTE colorSpace, BYTE depth, WORD length, const BYTE* palette);
int XLSetNullBrush(XLPDEV* pdev);
int XLSetBrushGray(XLPDEV* pdev, BYTE level);
int XLSetBrushRGB(XLPDEV* pdev, BYTE red, BYTE green, BYTE blue);
int XLSetNullPen(XLPDEV* pdev);
int XLSetPenGray(XLPDEV* pdev, BYTE level);
int XLSetPenRGB(XLPDEV* pdev, BYTE red, BYTE green, BYTE blue);
// A raster pattern as brush or pen source: the colour space and its palette (length 0 for
// none), the pixels' mapping (0 direct, 1 indexed) and depth (0 one bit, 1 four, 2 eight bits),
// the source and destination sizes, the rows' pad-bytes multiple, the data and the origin.
struct XLRasterPattern
{
    BYTE colorSpace;
    BYTE paletteDepth;
    WORD paletteLength;
    const BYTE* palette;
    BYTE colorMapping;
    BYTE colorDepth;
    WORD sourceWidth, sourceHeight;
    WORD destinationWidth, destinationHeight;
    BYTE padMultiple;
    DWORD dataLength;
    const BYTE* data;
    SHORT originX, originY;
};
// The pattern is defined as the temporary pattern 0 and selected; skipped when the same pattern
// is in force.
int XLSetBrushPattern(XLPDEV* pdev, const XLRasterPattern& pattern);
int XLSetPenPattern(XLPDEV* pdev, const XLRasterPattern& pattern);
int XLSetFillMode(XLPDEV* pdev, BYTE mode);
int XLSetMiterLimit(XLPDEV* pdev, WORD length);
// The real-valued miter limit; marks the integer one unknown.
int XLSetMiterLimitReal(XLPDEV* pdev, float length);
int XLSetLineCap(XLPDEV* pdev, BYTE cap);
int XLSetLineJoin(XLPDEV* pdev, BYTE join);
int XLSetSolidLine(XLPDEV* pdev);
// Arrays longer than 20 entries are not cached and are written every time.
int XLSetLineDash(XLPDEV* pdev, WORD count, const WORD* entries, WORD offset);
int XLSetPenWidth(XLPDEV* pdev, WORD width);
int XLSetClipReplace(XLPDEV* pdev);
int XLSetClipRectangle(XLPDEV* pdev, POINTL first, POINTL second);
int XLSetClipToPage(XLPDEV* pdev);
int XLSetClipMode(XLPDEV* pdev);
int XLSetPaintTxMode(XLPDEV* pdev, BYTE mode);
int XLSetSourceTxMode(XLPDEV* pdev, BYTE mode);
int XLSetROP(XLPDEV* pdev, BYTE rop);
int XLSetCursor(XLPDEV* pdev, POINTL point);
int XLLineTo(XLPDEV* pdev, POINTL point);
// Line and curve runs; *current is the current point before and after (relative coordinates
// are taken from it). A curve run needs a multiple of three points: whole curves are written
// and then the call fails.
int XLLinePathPoints(XLPDEV* pdev, DWORD count, const POINTL* points, POINTL* current);
int XLBezierPath(XLPDEV* pdev, DWORD count, const POINTL* points, POINTL* current);
// Rectangles and clip rectangles are written with their corners clamped to +-kXLBoxReach
// device pixels (far beyond any page): the printer's page origin and scale cannot go much
// further.
inline constexpr LONG kXLBoxReach = 1 << 20;
int XLRectangle(XLPDEV* pdev, POINTL first, POINTL second);
int XLEllipse(XLPDEV* pdev, POINTL first, POINTL second);
// PaintPath after a null brush (kind 1) or a null pen (kind 2): 1, or 0 on failure.
int XLPaintPath(XLPDEV* pdev, int kind);
int XLSetPageOrigin(XLPDEV* pdev, SHORT x, SHORT y);
// Angles beyond a whole turn are brought within -360..360 first.
int XLSetPageRotation(XLPDEV* pdev, LONG angle);
int XLSetPageScale(XLPDEV* pdev, float x, float y);
// SetPageOrigin steps of at most 32767 on each axis until the whole translation is written.
int XLMovePageOrigin(XLPDEV* pdev, LONG x, LONG y);
int XLBeginFontHeader(XLPDEV* pdev, WORD nameLength, const BYTE* name);
int XLReadFontHeader(XLPDEV* pdev, WORD length, const BYTE* header);
int XLReadChar(XLPDEV* pdev, WORD code, DWORD length, const BYTE* data);
int XLRemoveFont(XLPDEV* pdev, WORD nameLength, const BYTE* name);
int XLSetFont(XLPDEV* pdev, WORD nameLength, const BYTE* name, float size, WORD symbolSet);

// The frame that holds `points` (mapped into it in place); the identity when they fit.
XLCoordFrame XLFitPoints(DWORD count, POINTL* points);
int XLPushCoordFrame(XLPDEV* pdev, const XLCoordFrame& frame);
int XLPopCoordFrame(XLPDEV* pdev, const XLCoordFrame& frame);
// The data types that can hold `value`: 1 ubyte, 2 sbyte, 4 uint16, 8 sint16.
int XLPointTypeMask(LONG value);
