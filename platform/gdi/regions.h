#pragma once
// Region arithmetic on rectangles of device pixels, shared by region objects and DC clips.
// Platform code only; the public calls are in platform/gdi_regions.h.

#include "platform/gdi/print_core.h"
#include "platform/types.h"

#include <utility>
#include <vector>

using CPlvRects = std::vector<RECT>;
using CPlvPolygon = std::vector<std::pair<double, double>>;

// a (mode) b as rectangles that do not overlap, sorted by row band and column, with bands of
// the same columns that touch joined. The inputs may overlap. False (*out unchanged) when the
// answer would hold more than kPlvMostRegionRects rectangles.
bool PlvCombineRects(const CPlvRects& a, const CPlvRects& b, int mode, CPlvRects* out);
// The pixels whose centres lie inside the polygons by the fill rule; false as above.
bool PlvPolygonRects(const std::vector<CPlvPolygon>& polygons, int fillMode, CPlvRects* out);
// The pixels inside a device path (its curves flattened) by the alternate rule; false as above.
bool PlvPathRects(const CPlvPath& path, CPlvRects* out);
// The bounds of rectangles (empty for none).
RECT PlvRectsBounds(const CPlvRects& rects);
// NULLREGION, SIMPLEREGION or COMPLEXREGION for that many rectangles.
int PlvRectsComplexity(const CPlvRects& rects);

// The clip combined with a region (device pixels) by the mode, `device` standing for a clip that
// is trivial; false (the clip unchanged) when the answer needs too many rectangles.
bool PlvCombineClip(CPlvClip* clip, const CPlvRects& region, int mode, const RECT& device);
// The clip narrowed to a rectangle (corners in either order).
void PlvNarrowClip(CPlvClip* clip, RECT rect);
// The complexity GetClipBox and the clipping calls answer for a clip.
int PlvClipComplexity(const CPlvClip& clip);
