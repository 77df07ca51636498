#pragma once
// Path geometry brought within the printer's reach. A printer keeps page coordinates in a
// fixed range, and a point beyond it wraps or is cut at its own limit, which turns the sides
// that lead to it. Each figure is instead replaced by its nearest points in the square of
// +-kXLBoxReach pixels: inside the square (and so on any page) it covers, fills and clips
// exactly what it did; what lay outside runs along the square's edge. Curves are cut until each
// piece either lies within the square, narrow enough to be written without a scaled frame, or
// outside it, where its control polygon stands for it.

#include "platform/types.h"

#include <vector>

// A line to p[0], or a curve through p[0] and p[1] to p[2].
struct XLReachSegment
{
    bool curve = false;
    POINTL p[3]{};
};

// The nearest point of the square.
POINTL XLWithinReach(POINTL p);
// Whether the line from `from` through `points` (curves: three points each) needs bringing in.
bool XLBeyondReach(POINTL from, const POINTL* points, unsigned long count, bool curves);
// The segments that stand for the line or curves from `from` (the point as given, not as
// brought in) through `points`, appended to `out`; points that repeat the one before are left
// out.
void XLReachLines(POINTL from, const POINTL* points, unsigned long count, std::vector<XLReachSegment>& out);
void XLReachCurves(POINTL from, const POINTL* points, unsigned long count, std::vector<XLReachSegment>& out);
