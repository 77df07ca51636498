// Arcs, chords, pies, rounded rectangles and figures of several polygons or polylines on printer
// DCs and into open paths (gdi_paths.h). Each shape is built in logical units, as cubic curves of
// at most a quarter turn each, and mapped to device pixels with the DC's transform; the drawing
// or the path is the same code Polyline, Polygon and Ellipse use (paths.cpp).
#include "platform/gdi_paths.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct CLogicalPoint
{
    double x, y;
};

LONG Round(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<LONG>(std::lround(std::clamp(v, -1073741824.0, 1073741824.0)));
}

void Add(const CPlvMatrix& m, CPlvPath* path, CLogicalPoint p, BYTE type)
{
    path->push_back(CPlvPathPoint{m.X(p.x, p.y), m.Y(p.x, p.y), type});
}

// An elliptical arc as its first point and curves of three points each. Angles are radians,
// counter-clockwise as a page with its y axis down shows them; a negative sweep turns the other
// way.
std::vector<CLogicalPoint> ArcPoints(double cx, double cy, double rx, double ry, double start, double sweep)
{
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    const double step = sweep / pieces, h = 4.0 / 3 * std::tan(step / 4);
    const auto at = [&](double a) { return CLogicalPoint{cx + rx * std::cos(a), cy - ry * std::sin(a)}; };
    const auto tangent = [&](double a) { return CLogicalPoint{-rx * std::sin(a), -ry * std::cos(a)}; };
    std::vector<CLogicalPoint> points{at(start)};
    for (int i = 0; i < pieces; ++i) {
        const double a0 = start + step * i, a1 = a0 + step;
        const CLogicalPoint p0 = at(a0), p1 = at(a1), d0 = tangent(a0), d1 = tangent(a1);
        points.push_back(CLogicalPoint{p0.x + h * d0.x, p0.y + h * d0.y});
        points.push_back(CLogicalPoint{p1.x - h * d1.x, p1.y - h * d1.y});
        points.push_back(p1);
    }
    return points;
}

// The arguments of Arc, ArcTo, Chord and Pie.
struct CBoxArc
{
    int left, top, right, bottom, xStart, yStart, xEnd, yEnd;
    enum class EKind { Arc, ArcTo, Chord, Pie } kind;
};

// The arc of the ellipse in the box from the radial through the start point to the one through
// the end point, in the arc direction as the device shows it.
std::vector<CLogicalPoint> BoxArcPoints(const CPlvShapeBase& base, const CBoxArc& a)
{
    const double l = a.left, t = a.top, r = a.right, b = a.bottom;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
    const auto angle = [&](double x, double y) {
        return std::atan2(-(y - cy) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9));
    };
    const double a0 = angle(a.xStart, a.yStart), a1 = angle(a.xEnd, a.yEnd);
    // A mapping that turns the y axis up turns the page's sense of direction with it.
    const CPlvMatrix& m = base.toDevice;
    const bool clockwise = (base.arcDirection == AD_CLOCKWISE) != (m.m11 * m.m22 - m.m12 * m.m21 < 0);
    double sweep = std::fmod(clockwise ? a0 - a1 : a1 - a0, 2 * kPi);
    if (sweep <= 1e-9) sweep += 2 * kPi;
    return ArcPoints(cx, cy, rx, ry, a0, clockwise ? -sweep : sweep);
}

// A line from the current position to the arc's first point, then the arc: it goes on with the
// open path's figure, or starts one at the current position.
void FromCurrent(const CPlvShapeBase& base, const std::vector<CLogicalPoint>& arc, CPlvPath* figures,
                 std::optional<POINT>* moveTo)
{
    const CPlvMatrix& m = base.toDevice;
    if (!base.continues) Add(m, figures, CLogicalPoint{double(base.position.x), double(base.position.y)}, PT_MOVETO);
    Add(m, figures, arc[0], PT_LINETO);
    for (size_t i = 1; i < arc.size(); ++i) Add(m, figures, arc[i], PT_BEZIERTO);
    *moveTo = POINT{Round(arc.back().x), Round(arc.back().y)};
}

bool BuildBoxArc(const CPlvShapeBase& base, const void* args, CPlvPath* figures, std::optional<POINT>* moveTo)
{
    const CBoxArc& a = *static_cast<const CBoxArc*>(args);
    const std::vector<CLogicalPoint> arc = BoxArcPoints(base, a);
    const CPlvMatrix& m = base.toDevice;
    if (a.kind == CBoxArc::EKind::ArcTo) {
        FromCurrent(base, arc, figures, moveTo);
        return true;
    }
    Add(m, figures, arc[0], PT_MOVETO);
    for (size_t i = 1; i < arc.size(); ++i) Add(m, figures, arc[i], PT_BEZIERTO);
    if (a.kind == CBoxArc::EKind::Pie)
        Add(m, figures, CLogicalPoint{(double(a.left) + a.right) / 2, (double(a.top) + a.bottom) / 2}, PT_LINETO);
    if (a.kind != CBoxArc::EKind::Arc) figures->back().type |= PT_CLOSEFIGURE;
    return true;
}

BOOL BoxArc(HDC dc, const CBoxArc& a)
{
    const CPlvDrawing::EKind kind = a.kind == CBoxArc::EKind::Chord || a.kind == CBoxArc::EKind::Pie
                                        ? CPlvDrawing::EKind::StrokeAndFill
                                        : CPlvDrawing::EKind::Stroke;
    return PlvCoreFigures(dc, kind, &BuildBoxArc, &a);
}

struct CAngleArc
{
    int x, y;
    DWORD radius;
    FLOAT start, sweep;
};

bool BuildAngleArc(const CPlvShapeBase& base, const void* args, CPlvPath* figures, std::optional<POINT>* moveTo)
{
    const CAngleArc& a = *static_cast<const CAngleArc*>(args);
    if (a.radius > static_cast<DWORD>(INT_MAX) || !std::isfinite(a.start) || !std::isfinite(a.sweep)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // More than a whole turn draws the same circle again.
    const double sweep = std::clamp(double(a.sweep), -360.0, 360.0) * kPi / 180;
    const double start = std::fmod(double(a.start), 360.0) * kPi / 180;
    const double r = a.radius;
    FromCurrent(base, ArcPoints(a.x, a.y, r, r, start, sweep), figures, moveTo);
    return true;
}

struct CRoundRect
{
    int left, top, right, bottom, width, height;
};

bool BuildRoundRect(const CPlvShapeBase& base, const void* args, CPlvPath* figures, std::optional<POINT>*)
{
    const CRoundRect& a = *static_cast<const CRoundRect*>(args);
    const double l = std::min(a.left, a.right), r = std::max(a.left, a.right);
    const double t = std::min(a.top, a.bottom), b = std::max(a.top, a.bottom);
    const double rx = std::min(std::fabs(double(a.width)), r - l) / 2;
    const double ry = std::min(std::fabs(double(a.height)), b - t) / 2;
    const CPlvMatrix& m = base.toDevice;
    Add(m, figures, CLogicalPoint{r - rx, t}, PT_MOVETO);
    // Counter-clockwise from the top edge's right end: each corner's quarter, the edge before it
    // a line.
    const auto corner = [&](double cx, double cy, double from) {
        const std::vector<CLogicalPoint> arc = ArcPoints(cx, cy, rx, ry, from, kPi / 2);
        Add(m, figures, arc[0], PT_LINETO);
        for (size_t i = 1; i < arc.size(); ++i) Add(m, figures, arc[i], PT_BEZIERTO);
    };
    corner(l + rx, t + ry, kPi / 2);
    corner(l + rx, b - ry, kPi);
    corner(r - rx, b - ry, 3 * kPi / 2);
    corner(r - rx, t + ry, 0);
    figures->back().type |= PT_CLOSEFIGURE;
    return true;
}

struct CPolyFigures
{
    const POINT* points;
    std::vector<size_t> counts;
    bool closed;
};

bool BuildPolyFigures(const CPlvShapeBase& base, const void* args, CPlvPath* figures, std::optional<POINT>*)
{
    const CPolyFigures& a = *static_cast<const CPolyFigures*>(args);
    const CPlvMatrix& m = base.toDevice;
    const POINT* p = a.points;
    for (size_t count : a.counts) {
        for (size_t i = 0; i < count; ++i, ++p)
            Add(m, figures, CLogicalPoint{double(p->x), double(p->y)}, i == 0 ? PT_MOVETO : PT_LINETO);
        if (a.closed) figures->back().type |= PT_CLOSEFIGURE;
    }
    return true;
}

template <typename Count>
BOOL PolyFigures(HDC dc, const POINT* points, const Count* counts, size_t figures, bool closed)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!points || !counts || figures == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CPolyFigures a{points, {}, closed};
        for (size_t i = 0; i < figures; ++i) {
            if (counts[i] < 2) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            a.counts.push_back(static_cast<size_t>(counts[i]));
        }
        return PlvCoreFigures(dc, closed ? CPlvDrawing::EKind::StrokeAndFill : CPlvDrawing::EKind::Stroke,
                              &BuildPolyFigures, &a);
    });
}

} // namespace

int SetArcDirection(HDC dc, int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(PlvGdiLock());
    return std::exchange(state->space.arcDirection, direction);
}

int GetArcDirection(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) return 0;
    std::lock_guard guard(PlvGdiLock());
    return state->space.arcDirection;
}

BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return BoxArc(dc, CBoxArc{left, top, right, bottom, xStart, yStart, xEnd, yEnd, CBoxArc::EKind::Arc});
}

BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return BoxArc(dc, CBoxArc{left, top, right, bottom, xStart, yStart, xEnd, yEnd, CBoxArc::EKind::ArcTo});
}

BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return BoxArc(dc, CBoxArc{left, top, right, bottom, xStart, yStart, xEnd, yEnd, CBoxArc::EKind::Chord});
}

BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd)
{
    return BoxArc(dc, CBoxArc{left, top, right, bottom, xStart, yStart, xEnd, yEnd, CBoxArc::EKind::Pie});
}

BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT start, FLOAT sweep)
{
    const CAngleArc a{x, y, radius, start, sweep};
    return PlvCoreFigures(dc, CPlvDrawing::EKind::Stroke, &BuildAngleArc, &a);
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
{
    const CRoundRect a{left, top, right, bottom, width, height};
    return PlvCoreFigures(dc, CPlvDrawing::EKind::StrokeAndFill, &BuildRoundRect, &a);
}

BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons)
{
    if (polygons < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PolyFigures(dc, points, counts, static_cast<size_t>(polygons), true);
}

BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines)
{
    return PolyFigures(dc, points, counts, polylines, false);
}
