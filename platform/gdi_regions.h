#pragma once
// GDI regions: areas of device pixels kept as rectangles that do not overlap, sorted by row
// band and then by column, the form RGNDATA gives them in. A region is made from rectangles,
// polygons or RGNDATA, combined with another, and selected as (part of) a DC's clip.
//
// A region holds pixels within kPlvRegionReach of the origin (far beyond any page; polygons are
// cut there) and at most kPlvMostRegionRects rectangles: a combination that would need more
// fails with ERROR_NOT_ENOUGH_MEMORY and changes nothing, so that a few calls on crossing strips
// cannot exhaust the process. So fails a polygon whose rows times edges pass kPlvMostPolygonWork.

#include "platform/gdi.h"
#include "platform/gdi_paths.h"
#include "platform/types.h"

PLV_DECLARE_HANDLE(HRGN);

inline constexpr DWORD OBJ_REGION = 8;
// Modes of CombineRgn, ExtSelectClipRgn and SelectClipPath (RGN_AND and RGN_COPY in gdi_paths.h).
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr DWORD RDH_RECTANGLES = 1;

inline constexpr LONG kPlvRegionReach = 1 << 16; // pixels: 55 inches at 1200 dots per inch
inline constexpr size_t kPlvMostRegionRects = 1 << 16;
// A polygon region is scanned row by row: at most this many rows times edges.
inline constexpr size_t kPlvMostPolygonWork = 1 << 20;

struct RGNDATAHEADER
{
    DWORD dwSize; // 32
    DWORD iType;  // RDH_RECTANGLES
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
struct RGNDATA
{
    RGNDATAHEADER rdh;
    char Buffer[1];
};

// Regions of a rectangle (its corners in either order), of a polygon filled by ALTERNATE or
// WINDING (a pixel is inside when its centre is), and of RGNDATA's rectangles (which may overlap;
// `xform`, when given, maps them first: a turned rectangle becomes its polygon). Null with
// ERROR_INVALID_PARAMETER for bad arguments or data that do not hold what their header says.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data);
// dest = a (mode) b; b is unused for RGN_COPY. Answers NULLREGION, SIMPLEREGION (one rectangle),
// COMPLEXREGION, or ERROR_REGION (0) with the last error set.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int x, int y);
// The bounds (empty for an empty region); the region's complexity as CombineRgn answers it.
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
// The region as RGNDATA: the bytes it needs when `data` is null, the bytes written when `size`
// holds them, 0 otherwise.
DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// The DC's clip combined with the region (device pixels) by the mode; a null region with
// RGN_COPY removes the clip. RGN_COPY, and RGN_AND on a DC without a clip, make the region the
// clip; for RGN_OR, RGN_XOR and RGN_DIFF the whole device area (HORZRES by VERTRES) stands for a
// missing clip. A clip path within the clip stays a path where the region only narrows it
// (RGN_AND); the other modes turn it into pixels first. Answers the new clip's complexity.
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int SelectClipRgn(HDC dc, HRGN region);
