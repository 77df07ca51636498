// Closed paths drawn into the pixels of memory and window DCs (FillPath, StrokePath and
// StrokeAndFillPath of gdi_paths.h): curves flattened into lines, the inside filled by the fill
// mode in the brush's colour, the outline widened to the pen's width and filled in its colour.

#include "platform/gdi/path_pixels.h"

#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns a path in device units into pixels of the DC's surface. Flatten makes polylines of the
// figures, Cover marks the pixels inside polygons in a byte mask as large as the surface, and
// Paint writes one colour through that mask within the DC's clip. The fill is painted before the
// stroke, so the outline lies on top, and the mask is cleared between them. Covering and painting
// run under PlvRasterLock.
struct CPoint2
{
    double x, y;
};
struct CFigure
{
    std::vector<CPoint2> points;
    bool closed = false;
};

// The path's figures as polylines, each cubic curve cut into 16 lines.
std::vector<CFigure> Flatten(const CPlvPath& path)
{
    std::vector<CFigure> figures;
    for (size_t i = 0; i < path.size(); ++i) {
        const CPlvPathPoint& p = path[i];
        const BYTE kind = p.type & ~PT_CLOSEFIGURE;
        BYTE last = p.type;
        // A path that does not begin with a move still starts a figure at its first point, so that
        // back() below has a figure to work on.
        if (kind == PT_MOVETO || figures.empty()) {
            figures.push_back(CFigure{{CPoint2{p.x, p.y}}, false});
        } else if (kind == PT_LINETO) {
            figures.back().points.push_back(CPoint2{p.x, p.y});
        } else if (kind == PT_BEZIERTO && i + 2 < path.size()) {
            // Copied, not referenced: the push_back calls below may move the vector's storage.
            const CPoint2 a = figures.back().points.back();
            const CPlvPathPoint &b = path[i], &c = path[i + 1], &d = path[i + 2];
            for (int k = 1; k <= 16; ++k) {
                // At k = 16, t is 1 and u is 0, so the last line ends exactly on d. At k = 8 the
                // weights are 1/8, 3/8, 3/8 and 1/8.
                const double t = k / 16.0, u = 1 - t;
                figures.back().points.push_back(
                    CPoint2{u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                            u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
            }
            // Steps over the curve's other two points. Its close flag is the one on the end point.
            i += 2;
            last = d.type;
        }
        if (last & PT_CLOSEFIGURE) figures.back().closed = true;
    }
    return figures;
}

// Marks the pixels whose centres lie inside the closed polygons, by the fill mode.
void Cover(const std::vector<std::vector<CPoint2>>& polygons, int fillMode, int width, int height,
           std::vector<BYTE>& mask)
{
    struct CCrossing
    {
        double x;
        int direction;
    };
    std::vector<CCrossing> crossings;
    for (int y = 0; y < height; ++y) {
        const double cy = y + 0.5;
        crossings.clear();
        for (const std::vector<CPoint2>& polygon : polygons) {
            for (size_t i = 0; i < polygon.size(); ++i) {
                const CPoint2& a = polygon[i];
                const CPoint2& b = polygon[(i + 1) % polygon.size()];
                // An edge counts when its ends lie on different sides of the row's centre line, a
                // point on the line belonging to the upper side. Horizontal edges so never reach
                // the division below, and an outline passing through a corner on the line is
                // counted once.
                if ((a.y <= cy) == (b.y <= cy)) continue;
                crossings.push_back(
                    CCrossing{a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const CCrossing& l, const CCrossing& r) { return l.x < r.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            // Between neighbouring crossings, WINDING fills while the directions do not sum to
            // zero, and ALTERNATE fills every second gap.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside) continue;
            // The first pixel whose centre is not left of the crossing. A span from 5 to 35 gives
            // columns 5 to 34, so shapes that share an edge do not share pixels.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[i].x - 0.5)));
            const int to = std::min(width, static_cast<int>(std::ceil(crossings[i + 1].x - 0.5)));
            for (int x = from; x < to; ++x) mask[static_cast<size_t>(y) * size_t(width) + size_t(x)] = 1;
        }
    }
}

void Paint(const CDcTarget& target, const std::vector<BYTE>& mask, COLORREF color)
{
    CSurface& s = *target.surface;
    const DWORD value = s.Mono() ? PlvToMono(color) : (color & 0xFFFFFF);
    for (int y = std::max(0, int(target.clip.top)); y < std::min(s.height, int(target.clip.bottom)); ++y)
        for (int x = std::max(0, int(target.clip.left)); x < std::min(s.width, int(target.clip.right)); ++x)
            if (mask[static_cast<size_t>(y) * size_t(s.width) + size_t(x)]) s.At(x, y) = value;
}

} // namespace

BOOL PlvPathIntoPixels(HDC dc, const CPlvDrawing& drawing)
{
    CDcTarget target;
    if (!PlvDcTarget(dc, &target)) return FALSE;
    const std::vector<CFigure> figures = Flatten(drawing.path);
    std::lock_guard guard(PlvRasterLock());
    CSurface& surface = *target.surface;
    const int width = surface.width, height = surface.height;
    const auto shifted = [&](const CFigure& f) {
        std::vector<CPoint2> points = f.points;
        for (CPoint2& p : points) {
            p.x += target.origin.x;
            p.y += target.origin.y;
        }
        return points;
    };
    std::vector<BYTE> mask(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const bool fill = drawing.kind != CPlvDrawing::EKind::Stroke && !drawing.brush.Null();
    const bool stroke = drawing.kind != CPlvDrawing::EKind::Fill && !drawing.pen.Null();
    if (fill) {
        std::vector<std::vector<CPoint2>> polygons;
        for (const CFigure& f : figures)
            if (f.points.size() > 2) polygons.push_back(shifted(f));
        // All figures are covered together, so an inner contour can cut a hole into an outer one.
        Cover(polygons, drawing.fillMode, width, height, mask);
        Paint(target, mask, drawing.brush.color);
    }
    if (stroke) {
        // Each line as a quadrilateral of the pen's width (at least one pixel), squared at its ends.
        const double half = std::max(1.0, drawing.pen.width) / 2;
        std::fill(mask.begin(), mask.end(), 0);
        for (const CFigure& f : figures) {
            // A line runs through the centres of the pixels it names.
            std::vector<CPoint2> points = shifted(f);
            for (CPoint2& p : points) {
                p.x += 0.5;
                p.y += 0.5;
            }
            // Flatten gives each figure at least one point, so the subtraction cannot wrap. A
            // closed figure has one line more, back to its start.
            const size_t segments = f.closed ? points.size() : points.size() - 1;
            for (size_t i = 0; i < segments && points.size() > 1; ++i) {
                const CPoint2 a = points[i], b = points[(i + 1) % points.size()];
                double dx = b.x - a.x, dy = b.y - a.y;
                const double length = std::hypot(dx, dy);
                // A line without length has no direction, and the divisions below would be by
                // zero.
                if (length == 0) continue;
                dx = dx / length * half;
                dy = dy / length * half;
                // (dx, dy) is half the width along the line, (dy, -dx) the same across it. From
                // (5.5, 20.5) to (35.5, 20.5) at width 3 the corners span x 4 to 37 and y 19 to
                // 22.
                const std::vector<std::vector<CPoint2>> quad{
                    {CPoint2{a.x - dx + dy, a.y - dy - dx}, CPoint2{b.x + dx + dy, b.y + dy - dx},
                     CPoint2{b.x + dx - dy, b.y + dy + dx}, CPoint2{a.x - dx - dy, a.y - dy + dx}}};
                Cover(quad, WINDING, width, height, mask);
            }
        }
        Paint(target, mask, drawing.pen.color);
    }
    return TRUE;
}
