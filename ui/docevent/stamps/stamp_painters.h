#pragma once
// The GDI stamp painters: the document events draw a page's header and footer texts and its
// watermark themselves, as GDI calls on the job's device context, while the renderer records
// them in its stamp or header pass. The text painter places a text (in a rectangle or circle
// border if asked, turned by its font's escapement) at one of nine positions of an area of the
// page or repeats it over the whole area; the bitmap painter reads a BMP file, lightens it by a
// density and greys it if asked, and stretches it to one position or tiles it over the area.
// Before each copy that is not drawn at its own place the renderer is told where the copy lies
// (KVLESC_SETPAPEROFFSET): every repeated copy is drawn at the place of the first.
//
// Geometry is in device pixels with y downwards; an angle turns counter-clockwise on the page.
// A position code is the column (1 left, 2 centre, 3 right) times 256 plus the row (1 top,
// 2 middle, 3 bottom); 0 repeats the stamp over the whole area.
//
// Outside input. ReadBitmapFile trusts nothing of the file: every header value is checked
// against the bytes there are and against the limits below, the pixels are walked in the
// file's own format and only as far as they were read, and a file that fails gives no bitmap
// (the painter then draws nothing and answers true).
//
// One thread at a time (the document event's); every value is local to a call.

#include "platform/devmode.h"
#include "platform/gdi.h"
#include "platform/types.h"

#include <cstddef>
#include <string>

namespace Zqpf {

class IDeviceModelMgr;

// The painters' context: the settings and the job's DEVMODE, and whether a single-position
// stamp moves by the watermark offset of the settings (mode other than 1).
struct CStampContext
{
    IDeviceModelMgr* model = nullptr;
    DEVMODEW* devmode = nullptr;
    INT32 mode = 0;
};
inline constexpr INT32 kStampNoOffset = 1;

// The renderer's page information (KVLESC_GETPAGEINFO): which stamps are due, and two
// rectangles in device pixels (left, top, right, bottom) as the renderer gives them: A, the
// page's own area, B, the sheet's.
struct KVL_PAGEINFO
{
    INT32 ownPage;      // a watermark is due on a page of its own
    INT32 watermark;    // a watermark is due on this page
    INT32 headerFooter; // header and footer are due on this page
    FLOAT areaA[4];
    FLOAT areaB[4];
};
static_assert(sizeof(KVL_PAGEINFO) == 44);

// Where the copies of a stamp lie.
struct StampPlacement
{
    FLOAT matrix[4]; // cos, sin, -sin, cos
    FLOAT originX, originY;
    FLOAT stepX, stepY;
    WORD columns, rows; // both 0 for a single position
};

inline constexpr SHORT kBorderNone = 0;
inline constexpr SHORT kBorderRectangle = 1;
inline constexpr SHORT kBorderCircle = 2;

// The most copies one stamp makes.
inline constexpr DWORD kMaxStampCopies = 134217727;

// The area's width and height: rectangle A with the flag, else B; true.
bool GetStampArea(const KVL_PAGEINFO& info, SHORT areaFlag, FLOAT* width, FLOAT* height);

// The placement of a stamp of (width, height) turned by `angle` degrees on an area; the number
// of copies (1 for a single position).
DWORD ComputeStampPlacement(const CStampContext& context, FLOAT areaWidth, FLOAT areaHeight, FLOAT width,
                            FLOAT height, SHORT angle, SHORT border, SHORT position,
                            StampPlacement* placement);

// The device point of the stamp's point (x, y) in copy `index`; 0, or -1 for an index beyond
// the copies.
int GetPlacementPoint(const StampPlacement& placement, FLOAT x, FLOAT y, DWORD index, FLOAT* outX,
                      FLOAT* outY);

// The border of copy `index` for a box of (boxWidth, boxHeight) and a pen of `penWidth`: a
// circle's bounding rectangle in points[0] and points[1], or a rectangle's four corners. False
// for another border (or an index beyond the copies).
bool GetBorderShape(const StampPlacement& placement, SHORT border, FLOAT boxWidth, FLOAT boxHeight,
                    INT penWidth, DWORD index, POINT points[4]);

// The size of a text stamp: the text measured (width, height) in `font`, widened for an italic
// font, and the border's box about it with the pen's width and where the text lies in the box.
struct CStampBox
{
    FLOAT textWidth = 0, textHeight = 0;
    FLOAT width = 0, height = 0; // the stamp: the text, or its border's box
    FLOAT textX = 0, textY = 0;  // the text's place in the stamp
    INT penWidth = 0;            // 0 without a border
};
CStampBox GetStampBox(const LOGFONTW& font, SHORT border, FLOAT measuredWidth, FLOAT measuredHeight);

// The text painter; true. The resolution and the two further values are not used.
bool DrawTextStamp(const CStampContext& context, HDC dc, const KVL_PAGEINFO& info, WORD resolution,
                   SHORT position, const LOGFONTW& font, const std::u16string& text, COLORREF color,
                   INT32 unused1, INT32 unused2, SHORT border, SHORT areaFlag);

// The bitmap painter: the file's picture at `scale` percent of its size, lightened by `density`
// percent and greyed with `grey`, drawn with SRCAND when `mask` is not 0 (else SRCCOPY). False
// without a device context, when the state cannot be saved or the renderer refuses a copy's
// place; true otherwise, also when the file gives no picture.
bool DrawBitmapStamp(const CStampContext& context, HDC dc, const KVL_PAGEINFO& info, WORD resolution,
                     SHORT position, const std::u16string& fileName, INT32 mask, INT32 scale, SHORT areaFlag,
                     INT32 grey, WORD density);

// The largest BMP file, and pixel block, a stamp is made of; the headers' own limits are the BMP
// reader's (ReadBitmapFileInfo, ui/graphics/gdi/MiniGdi.h).
inline constexpr DWORD kMaxBitmapFileBytes = 64u << 20;

// The packed bitmap of a BMP file: one movable global block holding a 40-byte
// BITMAPINFOHEADER (compression BI_RGB, biSizeImage and biClrUsed filled in), the colour table
// and the pixels; null for a file that cannot be read or fails the checks. The caller frees it
// with GlobalFree.
HGLOBAL ReadBitmapFile(const std::u16string& fileName, INT32 grey, WORD density);
// The same from the file's bytes.
HGLOBAL ReadBitmapBytes(const BYTE* bytes, size_t size, INT32 grey, WORD density);

} // namespace Zqpf
