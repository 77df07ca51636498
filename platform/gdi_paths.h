#pragma once
// GDI of coordinate spaces, saved states, paths, clipping and lines: what a drawing program (and
// the playback of an enhanced metafile) draws a page with.
//
// Every DC keeps this state in the one table of DCs (platform/gdi/gdi_table.h). Printer DCs
// (printer_dc.h) draw with all of it: each point is mapped from logical to device units as it
// is given (world transform, then the page's window-to-viewport mapping) and every drawing
// call reaches the DC's print core with the DC's state. Memory and window DCs keep the state
// but draw in device units only (their pixels are MM_TEXT without a world transform): the calls
// below that draw answer FALSE with ERROR_NOT_SUPPORTED on them.
//
// Mapping (SetMapMode): MM_TEXT maps one logical unit to one device pixel, y down; MM_LOMETRIC,
// MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH and MM_TWIPS map fixed units of length (0.1 mm,
// 0.01 mm, 0.01 in, 0.001 in, 1/1440 in) at the device's resolution, y up; MM_ISOTROPIC and
// MM_ANISOTROPIC map the window's extents onto the viewport's (isotropic: the smaller scale on
// both axes, each axis keeping its sign). The world transform (GM_ADVANCED only) comes before.

#include "platform/gdi.h"
#include "platform/types.h"

inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

struct XFORM
{
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
};
static_assert(sizeof(XFORM) == 24);
inline constexpr DWORD MWT_IDENTITY = 1;
inline constexpr DWORD MWT_LEFTMULTIPLY = 2;
inline constexpr DWORD MWT_RIGHTMULTIPLY = 3;

// The previous mode; 0 for a bad mode or a value that is no live DC.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
// Origins and extents; FALSE for a value that is no live DC, and (extents) for a zero extent.
// Extents change only in MM_ISOTROPIC and MM_ANISOTROPIC (TRUE, nothing changed, otherwise).
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
// The window's origin; FALSE for a value that is no live DC or a null output.
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
// The world transform of a GM_ADVANCED DC (FALSE in GM_COMPATIBLE, or for a matrix whose
// determinant is 0).
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
BOOL GetWorldTransform(HDC dc, XFORM* xform);
// Logical points to device pixels, rounded.
BOOL LPtoDP(HDC dc, POINT* points, int count);

// Saved states: SaveDC answers the new depth (0 on failure); RestoreDC goes back to a depth
// (negative: relative to the current one) and drops the states above it; FALSE for a depth that
// is not saved. A state holds the selected objects, the colours and modes, the mapping, the
// world transform, the current position and the clip; the path under construction is not in
// it.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
// The previous limit in *previous; FALSE for a limit below 1.
BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* previous);
int SetROP2(HDC dc, int mode);
// Text alignment (TA_ bits: TA_BASELINE, TA_CENTER, TA_RIGHT...); GDI_ERROR for a value that is
// no live DC.
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;
UINT SetTextAlign(HDC dc, UINT align);
// Extra space (logical units) after each character of text drawn without a spacing array; the
// previous value, or 0x80000000 for a value that is no live DC.
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// Extended pens: the style's type, its line style, end cap and join.
inline constexpr DWORD PS_STYLE_MASK = 0x0000000F;
inline constexpr DWORD PS_DASHDOT = 3;
inline constexpr DWORD PS_DASHDOTDOT = 4;
inline constexpr DWORD PS_USERSTYLE = 7;
inline constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
inline constexpr DWORD PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr DWORD PS_ENDCAP_FLAT = 0x00000200;
inline constexpr DWORD PS_ENDCAP_MASK = 0x00000F00;
inline constexpr DWORD PS_JOIN_ROUND = 0x00000000;
inline constexpr DWORD PS_JOIN_BEVEL = 0x00001000;
inline constexpr DWORD PS_JOIN_MITER = 0x00002000;
inline constexpr DWORD PS_JOIN_MASK = 0x0000F000;
inline constexpr DWORD PS_COSMETIC = 0x00000000;
inline constexpr DWORD PS_GEOMETRIC = 0x00010000;
inline constexpr DWORD PS_TYPE_MASK = 0x000F0000;
// A pen of a style of the masks above, a solid or hatched brush's colour and (PS_USERSTYLE) the
// lengths of its dashes and gaps, at most 16.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
// A hatched brush (HS_ styles 0 to 5).
inline constexpr UINT BS_HATCHED = 2;
HBRUSH CreateHatchBrush(int hatch, COLORREF color);

// Paths. BeginPath starts (and drops any previous) path; until EndPath the line and shape calls
// add figures to it instead of drawing. FillPath, StrokePath and StrokeAndFillPath draw the
// closed path and drop it, SelectClipPath makes it the clip (RGN_AND with the clip in force,
// RGN_COPY instead of it; RGN_OR, RGN_XOR and RGN_DIFF of gdi_regions.h join its pixels with the
// clip's as a region). FALSE with ERROR_CAN_NOT_COMPLETE when there is no closed path.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokePath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_COPY = 5;
BOOL SelectClipPath(HDC dc, int mode);

// Lines and shapes (MoveToEx, LineTo, Rectangle and Ellipse are in gdi.h). A polygon closes its
// figure and is filled with the fill mode; curves are cubic Béziers (3 points a curve after the
// start). FALSE for a null point list or a count that does not make the figure.
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
// Several polygons (each closed, filled together with the fill mode) or polylines in one call:
// `counts` gives each figure's points, at least 2 each. FALSE (ERROR_INVALID_PARAMETER) for no
// figures, a null list or a figure of fewer points.
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);

// Arcs of the ellipse that fits the box (left and top included, right and bottom excluded as for
// Ellipse), from the radial through (xStart, yStart) to the radial through (xEnd, yEnd) in the
// DC's arc direction as the device shows the page (the whole ellipse when the two radials
// meet). Arc strokes the arc alone; ArcTo draws a line from the current position to the arc's
// start first and moves the current position to its end; Chord closes the arc by its chord and
// Pie by the two radials, both filled with the brush and outlined with the pen. AngleArc draws a
// line from the current position to the start of a circular arc about (x, y), then the arc
// through `sweep` degrees counter-clockwise (clockwise when negative) from `start` degrees, and
// moves the current position to its end; the arc direction does not apply to it. RoundRect is the
// box with each corner a quarter of an ellipse `width` x `height` (at most the box's). On a
// printer DC or into an open path; other DCs answer FALSE with ERROR_NOT_SUPPORTED.
inline constexpr int AD_COUNTERCLOCKWISE = 1;
inline constexpr int AD_CLOCKWISE = 2;
// The previous direction, or 0 for a DC that is not live or a direction that is neither. The
// direction is kept by SaveDC.
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);

// Clipping in logical units: the clip becomes its intersection with the rectangle. Answers the
// clip's complexity: NULLREGION (empty), SIMPLEREGION, COMPLEXREGION (a clip path), ERROR (0).
inline constexpr int ERROR_REGION = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip of the DC's device pixels: a rectangle (device units, as a region of the metafile
// gives it) combined by RGN_AND or RGN_COPY; null with RGN_COPY removes the clip.
int PlvSelectClipDeviceRect(HDC dc, const RECT* rect, int mode);
