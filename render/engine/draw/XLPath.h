#pragma once
// Path drawing: the engine's stroke, fill and stroke-and-fill calls as page-stream operators,
// and the page transform.
//
// A call opens the page when needed, makes the page's clip match the engine's, selects pen and
// brush, and writes ellipses and axis-aligned rectangles as single operators and any other path
// as a path. A filled rectangle that a rectangular clip cuts is written as the one rectangle of
// the intersection, with no clip at all. Engine coordinates are 28.4 fixed point; the page
// stream gets device pixels (a value shifted right by 4).

#include "render/shell/job/draw/draw_layer.h"

#include "platform/ddi_draw.h"
#include "platform/types.h"

struct XLPDEV;

// Shape classes of a path.
inline constexpr int kXLShapeEllipse = 1;
inline constexpr int kXLShapeRectangle = 2;
inline constexpr int kXLShapeGeneral = 3;

// The drawing call of the three path hooks (kind 1 stroke, 2 fill, 3 both); TRUE or FALSE.
BOOL XLDrvPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
               LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options, int kind);
int XLSelectPathClip(XLPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind);
int XLClassifyPath(PATHOBJ* path, const LINEATTRS* line, XFORMOBJ* xform, int kind);
// One closed, curve-free figure of four points whose sides run horizontal, vertical,
// horizontal, vertical.
bool XLIsSimpleRectangle(const PATHDATA& record);
// A single-rectangle clip that does not hold `bounds`, with no path or one simple rectangle.
bool XLClipCutsRectangle(PATHOBJ* path, CLIPOBJ* clip, const RECTL& bounds);
// `transparentPass` is the pass of a fill in two passes (XLRopPair), 0 for one pass.
int XLSelectPathAttributes(XLPDEV* pdev, BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                           POINTL* brushOrigin, MIX mix, FLONG options, int kind, bool secondPass,
                           BYTE transparentPass = 0);
int XLDrawEllipsePath(XLPDEV* pdev, PATHOBJ* path, int kind);
int XLDrawRectanglePath(XLPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind);
int XLDrawGeneralPath(XLPDEV* pdev, PATHOBJ* path, LINEATTRS* line, XFORMOBJ* xform, int kind);
// The page's coordinate system from a matrix: the default system, the page's orientation, the
// translation, the scales and the matrix's own quarter turn. 0 or -1.
int XLSetPageTransform(XLPDEV* pdev, const XLMatrix& matrix);
float XLHypot(float a, float b);
