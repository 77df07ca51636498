#include "render/engine/draw/XLReach.h"

#include "render/engine/draw/XLOperators.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kReach = kXLBoxReach;
// Curves within the square are written without a scaled frame when no wider than this.
constexpr double kCurveSpan = 65535;
// Halving a curve this often leaves pieces far below a pixel.
constexpr int kMaxDepth = 40;

struct CPoint
{
    double x, y;
};

CPoint Of(POINTL p)
{
    return CPoint{static_cast<double>(p.x), static_cast<double>(p.y)};
}

POINTL Clamped(CPoint p)
{
    return POINTL{static_cast<LONG>(std::lround(std::clamp(p.x, -kReach, kReach))),
                  static_cast<LONG>(std::lround(std::clamp(p.y, -kReach, kReach)))};
}

bool Inside(CPoint p)
{
    return std::fabs(p.x) <= kReach && std::fabs(p.y) <= kReach;
}

void Append(std::vector<XLReachSegment>& out, POINTL& last, POINTL p)
{
    if (p.x == last.x && p.y == last.y) return;
    XLReachSegment s;
    s.p[0] = p;
    out.push_back(s);
    last = p;
}

// The nearest points of a straight line from a to b: within each of the nine regions the
// square's edges make, the nearest point moves along a straight line, so the line is cut where
// it crosses an edge and each cut is brought in.
void Line(CPoint a, CPoint b, std::vector<XLReachSegment>& out, POINTL& last)
{
    double cuts[4];
    int n = 0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    for (double edge : {-kReach, kReach}) {
        if (dx != 0) {
            const double t = (edge - a.x) / dx;
            if (t > 0 && t < 1) cuts[n++] = t;
        }
        if (dy != 0) {
            const double t = (edge - a.y) / dy;
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    std::sort(cuts, cuts + n);
    for (int i = 0; i < n; ++i) Append(out, last, Clamped(CPoint{a.x + cuts[i] * dx, a.y + cuts[i] * dy}));
    Append(out, last, Clamped(b));
}

void Curve(const CPoint (&c)[4], int depth, std::vector<XLReachSegment>& out, POINTL& last)
{
    double minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (const CPoint& p : c) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const bool within = minX >= -kReach && maxX <= kReach && minY >= -kReach && maxY <= kReach;
    if (within && maxX - minX <= kCurveSpan && maxY - minY <= kCurveSpan) {
        XLReachSegment s;
        s.curve = true;
        for (int i = 0; i < 3; ++i) s.p[i] = Clamped(c[i + 1]);
        out.push_back(s);
        last = s.p[2];
        return;
    }
    // A piece whose control points all lie beyond one edge stays outside the square, and so
    // does its control polygon: the polygon brought in covers the square as the piece does.
    const bool outside = maxX <= -kReach || minX >= kReach || maxY <= -kReach || minY >= kReach;
    if (outside || depth >= kMaxDepth) {
        if (outside)
            for (int i = 0; i < 3; ++i) Line(c[i], c[i + 1], out, last);
        else
            Line(c[0], c[3], out, last);
        return;
    }
    auto mid = [](CPoint a, CPoint b) { return CPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const CPoint ab = mid(c[0], c[1]), bc = mid(c[1], c[2]), cd = mid(c[2], c[3]);
    const CPoint abc = mid(ab, bc), bcd = mid(bc, cd), m = mid(abc, bcd);
    const CPoint left[4] = {c[0], ab, abc, m}, right[4] = {m, bcd, cd, c[3]};
    Curve(left, depth + 1, out, last);
    Curve(right, depth + 1, out, last);
}

} // namespace

POINTL XLWithinReach(POINTL p)
{
    return Clamped(Of(p));
}

bool XLBeyondReach(POINTL from, const POINTL* points, unsigned long count, bool curves)
{
    if (!Inside(Of(from))) return true;
    for (unsigned long i = 0; i < count; ++i)
        if (!Inside(Of(points[i]))) return true;
    if (!curves) return false;
    POINTL at = from;
    for (unsigned long i = 0; i + 2 < count; i += 3) {
        const LONG minX = std::min({at.x, points[i].x, points[i + 1].x, points[i + 2].x});
        const LONG maxX = std::max({at.x, points[i].x, points[i + 1].x, points[i + 2].x});
        const LONG minY = std::min({at.y, points[i].y, points[i + 1].y, points[i + 2].y});
        const LONG maxY = std::max({at.y, points[i].y, points[i + 1].y, points[i + 2].y});
        if (maxX - minX > kCurveSpan || maxY - minY > kCurveSpan) return true;
        at = points[i + 2];
    }
    return false;
}

void XLReachLines(POINTL from, const POINTL* points, unsigned long count, std::vector<XLReachSegment>& out)
{
    POINTL last = XLWithinReach(from);
    CPoint a = Of(from);
    for (unsigned long i = 0; i < count; ++i) {
        const CPoint b = Of(points[i]);
        Line(a, b, out, last);
        a = b;
    }
}

void XLReachCurves(POINTL from, const POINTL* points, unsigned long count, std::vector<XLReachSegment>& out)
{
    POINTL last = XLWithinReach(from);
    CPoint a = Of(from);
    for (unsigned long i = 0; i + 2 < count; i += 3) {
        const CPoint c[4] = {a, Of(points[i]), Of(points[i + 1]), Of(points[i + 2])};
        Curve(c, 0, out, last);
        a = c[3];
    }
}
