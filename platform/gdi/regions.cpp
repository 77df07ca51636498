// Regions and the clips made of them (gdi_regions.h).
#include "platform/gdi/regions.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi_regions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A half-open run of columns: left is inside, right is not, so spans that share an edge touch
// without overlapping. CBands compares whole lists of them to find equal rows.
struct CSpan
{
    LONG left;
    LONG right;
    bool operator==(const CSpan&) const = default;
};
using CSpans = std::vector<CSpan>;

bool Empty(const RECT& r)
{
    // Inverted rectangles count as empty too.
    return r.right <= r.left || r.bottom <= r.top;
}

LONG Reach(double v)
{
    // Clamping does not remove a NaN, and converting one to LONG is undefined, so it becomes 0
    // first. The cast drops the fraction toward zero, so callers that need another rounding apply
    // it beforehand.
    if (std::isnan(v)) return 0;
    return static_cast<LONG>(std::clamp(v, -double(kPlvRegionReach), double(kPlvRegionReach)));
}

RECT Ordered(LONG l, LONG t, LONG r, LONG b)
{
    return RECT{Reach(std::min(l, r)), Reach(std::min(t, b)), Reach(std::max(l, r)), Reach(std::max(t, b))};
}

// Rows of spans written as rectangles, bands of the same spans that touch joined into one.
class CBands
{
public:
    // The output vector is borrowed and has to outlive this object.
    explicit CBands(CPlvRects* out) : m_out(out) {}
    // Bands must arrive from top to bottom, since only the last one written can be extended. False
    // means the limit would be passed; the output then holds a partial answer, which is why
    // callers collect into a local vector.
    bool Add(LONG top, LONG bottom, CSpans spans)
    {
        if (spans.empty() || bottom <= top) {
            m_last.clear();
            return true;
        }
        if (spans == m_last && m_lastBottom == top) {
            // Joining only moves the bottoms of the rectangles from the last band, so it adds none
            // and needs no limit check.
            for (size_t i = m_lastStart; i < m_out->size(); ++i) (*m_out)[i].bottom = bottom;
        } else {
            if (m_out->size() + spans.size() > kPlvMostRegionRects) return false;
            m_lastStart = m_out->size();
            for (const CSpan& s : spans) m_out->push_back(RECT{s.left, top, s.right, bottom});
            m_last = std::move(spans);
        }
        m_lastBottom = bottom;
        return true;
    }

private:
    CPlvRects* m_out;
    CSpans m_last;
    LONG m_lastBottom = 0;
    // Index in the output of the first rectangle of the last band.
    size_t m_lastStart = 0;
};

// Spans sorted and merged where they overlap or touch.
void Merge(CSpans* spans)
{
    std::sort(spans->begin(), spans->end(), [](const CSpan& a, const CSpan& b) { return a.left < b.left; });
    CSpans merged;
    for (const CSpan& s : *spans) {
        // Touching spans join as well: [0,5) and [5,9) become [0,9). The maximum matters when one
        // span lies within another: [0,10) and [2,4) stay [0,10).
        if (!merged.empty() && s.left <= merged.back().right) merged.back().right = std::max(merged.back().right, s.right);
        else merged.push_back(s);
    }
    *spans = std::move(merged);
}

bool Keep(int mode, bool a, bool b)
{
    // Says whether a cell belongs to the result, given whether it lies in the first and in the
    // second operand. RGN_DIFF is the one combining mode where the order of the operands matters.
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a; // RGN_COPY
    }
}

// Two merged span lists combined column by column.
CSpans CombineSpans(const CSpans& a, const CSpans& b, int mode)
{
    // Every edge of either list becomes a cut, so between two neighbouring cuts membership in a
    // and in b cannot change and one test settles the whole cell. With a = [0,10), b = [5,15) and
    // RGN_XOR the cuts are 0, 5, 10, 15 and the result is [0,5) and [10,15).
    std::vector<LONG> xs;
    for (const CSpan& s : a) xs.insert(xs.end(), {s.left, s.right});
    for (const CSpan& s : b) xs.insert(xs.end(), {s.left, s.right});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    CSpans out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        const LONG x = xs[i];
        while (ia < a.size() && a[ia].right <= x) ++ia;
        while (ib < b.size() && b[ib].right <= x) ++ib;
        // Spans ending at or before x have been skipped, so the current one covers the cell
        // exactly when it starts at or before x.
        const bool inA = ia < a.size() && a[ia].left <= x;
        const bool inB = ib < b.size() && b[ib].left <= x;
        if (!Keep(mode, inA, inB)) continue;
        // Neighbouring cells that are both kept grow one span, so the output stays merged and
        // CBands can compare it with the row above.
        if (!out.empty() && out.back().right == x) out.back().right = xs[i + 1];
        else out.push_back(CSpan{x, xs[i + 1]});
    }
    return out;
}

// The rectangles of one operand that cover each band, as the bands go down the page.
class CSweep
{
public:
    explicit CSweep(const CPlvRects& rects)
    {
        // Empty rectangles are dropped here just as PlvCombineRects leaves their edges out of its
        // cuts.
        for (const RECT& r : rects)
            if (!Empty(r)) m_byTop.push_back(r);
        std::sort(m_byTop.begin(), m_byTop.end(), [](const RECT& a, const RECT& b) { return a.top < b.top; });
    }
    // The merged columns covering the band that starts at y (bands never straddle an edge).
    CSpans At(LONG y)
    {
        while (m_next < m_byTop.size() && m_byTop[m_next].top <= y) m_active.push_back(m_byTop[m_next++]);
        // Rectangles that ended are discarded for good and m_next never moves back, so successive
        // calls must pass increasing y values.
        std::erase_if(m_active, [y](const RECT& r) { return r.bottom <= y; });
        CSpans spans;
        for (const RECT& r : m_active) spans.push_back(CSpan{r.left, r.right});
        Merge(&spans);
        return spans;
    }

private:
    CPlvRects m_byTop;
    CPlvRects m_active;
    size_t m_next = 0;
};

// A polygon side stored top end first, whatever way it was drawn; direction is 1 if it was drawn
// downwards and -1 if upwards, which the winding rule needs.
struct CEdge
{
    double top, bottom; // top < bottom
    double x, slope;    // x at `top`, dx/dy
    int direction;
};

// Reads one figure starting at *at and leaves *at on the next PT_MOVETO or at the end. The first
// point is taken whatever its type, so each call advances by at least one and the loop in
// PlvPathRects ends.
CPlvPolygon Flatten(const CPlvPath& path, size_t* at)
{
    CPlvPolygon polygon{{path[*at].x, path[*at].y}};
    ++*at;
    while (*at < path.size() && (path[*at].type & ~PT_CLOSEFIGURE) != PT_MOVETO) {
        // The close flag is masked off because PlvPolygonRects joins the last point to the first
        // in any case.
        const BYTE kind = path[*at].type & ~PT_CLOSEFIGURE;
        // A curve takes three points: two controls and an end. When fewer remain, they are handled
        // as plain line points, so nothing is read past the end.
        if (kind == PT_BEZIERTO && *at + 2 < path.size()) {
            // Copied rather than referenced, because the emplace_back calls below may reallocate
            // the polygon.
            const auto [x0, y0] = polygon.back();
            const CPlvPathPoint& p1 = path[*at];
            const CPlvPathPoint& p2 = path[*at + 1];
            const CPlvPathPoint& p3 = path[*at + 2];
            // Enough pieces that none strays from the curve by more than a fraction of a pixel.
            const double length = std::hypot(p1.x - x0, p1.y - y0) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                                  std::hypot(p3.x - p2.x, p3.y - p2.y);
            // The count grows with the square root of the control polygon's length, from 2 to 64
            // pieces: a length of 100 gives 11.
            const int pieces = std::isfinite(length) ? std::clamp(static_cast<int>(std::sqrt(length)) + 1, 2, 64) : 2;
            // Starts at 1 because the curve's first point is already the polygon's last one.
            for (int i = 1; i <= pieces; ++i) {
                const double t = double(i) / pieces, u = 1 - t;
                polygon.emplace_back(u * u * u * x0 + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                     u * u * u * y0 + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y);
            }
            *at += 3;
        } else {
            polygon.emplace_back(path[*at].x, path[*at].y);
            ++*at;
        }
    }
    return polygon;
}

// Sets the last error itself on failure, so callers only need to return their failure value.
std::shared_ptr<CGdiRegion> FindRegion(HRGN region)
{
    auto found = PlvFindGdi<CGdiRegion>(region, OBJ_REGION);
    if (!found) SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

// Hands out a copy made under the GDI lock, so callers can compute at length without holding it
// while other threads change the region.
CPlvRects RectsOf(const CGdiRegion& region)
{
    std::lock_guard guard(PlvGdiLock());
    return region.rects;
}

HRGN NewRegion(CPlvRects rects)
{
    return static_cast<HRGN>(PlvAddGdiObject(std::make_shared<CGdiRegion>(std::move(rects))));
}

bool ValidMode(int mode)
{
    return mode >= RGN_AND && mode <= RGN_COPY;
}

// The clip's own area without its paths: its region, its rectangle or the device.
CPlvRects Base(const CPlvClip& clip, const RECT& device)
{
    // The region is asked first, since SetRegion also stores its bounds in rect, and those alone
    // would cover too much.
    if (clip.region) return *clip.region;
    if (clip.rect) return {*clip.rect};
    return {device};
}

// Stores a result in the form the other clip functions expect: one rectangle as rect alone,
// anything else as region with its bounds in rect. No rectangles give a region that is present but
// empty, which admits nothing and differs from a clip with no region at all.
void SetRegion(CPlvClip* clip, CPlvRects rects)
{
    if (rects.size() == 1) {
        clip->rect = rects[0];
        clip->region.reset();
        return;
    }
    // The bounds have to be taken before the vector is moved away.
    clip->rect = PlvRectsBounds(rects);
    clip->region = std::move(rects);
}

} // namespace

bool PlvCombineRects(const CPlvRects& a, const CPlvRects& b, int mode, CPlvRects* out)
{
    // The top and bottom edges of both operands cut the page into bands within which the columns
    // do not change, so each band is solved once by CombineSpans. For squares (0,0,10,10) and
    // (5,5,15,15) with RGN_OR the cuts are 0, 5, 10, 15 and the answer is three rectangles with
    // columns 0-10, 0-15 and 5-15.
    std::vector<LONG> ys;
    for (const CPlvRects* rects : {&a, &b})
        for (const RECT& r : *rects)
            if (!Empty(r)) ys.insert(ys.end(), {r.top, r.bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    CSweep sweepA(a), sweepB(b);
    // Collected apart from *out, so a failure leaves *out alone and out may point at one of the
    // inputs, as PlvCombineClip does.
    CPlvRects result;
    CBands bands(&result);
    for (size_t i = 0; i + 1 < ys.size(); ++i)
        if (!bands.Add(ys[i], ys[i + 1], CombineSpans(sweepA.At(ys[i]), sweepB.At(ys[i]), mode))) return false;
    *out = std::move(result);
    return true;
}

// A scan conversion: for each pixel row it finds where the sides cross the row's centre line,
// sorts the crossings, and turns the stretches that are inside by the fill rule into spans. All
// polygons are crossed together, so under ALTERNATE one figure inside another cuts a hole.
bool PlvPolygonRects(const std::vector<CPlvPolygon>& polygons, int fillMode, CPlvRects* out)
{
    std::vector<CEdge> edges;
    // Starts inverted so that the first edge sets both limits.
    double top = kPlvRegionReach, bottom = -double(kPlvRegionReach);
    for (const CPlvPolygon& polygon : polygons) {
        // Figures of fewer than three points enclose nothing and add no edges. The modulo below
        // closes the ring.
        for (size_t i = 0; i < polygon.size() && polygon.size() > 2; ++i) {
            auto [x0, y0] = polygon[i];
            auto [x1, y1] = polygon[(i + 1) % polygon.size()];
            if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || y0 == y1)
                continue;
            const int direction = y1 > y0 ? 1 : -1;
            if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
            // Level edges were skipped above, so the slope never divides by zero; their neighbours
            // alone decide the crossings.
            edges.push_back(CEdge{y0, y1, x0, (x1 - x0) / (y1 - y0), direction});
            top = std::min(top, y0);
            bottom = std::max(bottom, y1);
        }
    }
    CPlvRects result;
    CBands bands(&result);
    std::sort(edges.begin(), edges.end(), [](const CEdge& a, const CEdge& b) { return a.top < b.top; });
    std::vector<const CEdge*> active;
    size_t next = 0;
    // Rows of pixels whose centres the polygon's height covers, within the reach.
    const LONG first = Reach(std::floor(top - 0.5)), last = Reach(std::ceil(bottom + 0.5));
    // The work is rows times edges: past the most, the polygon is refused rather than let one
    // call hold the caller for seconds.
    if (double(last - first) * double(edges.size()) > double(kPlvMostPolygonWork)) return false;
    std::vector<std::pair<double, int>> crossings;
    for (LONG y = first; y < last && !edges.empty(); ++y) {
        const double centre = y + 0.5;
        while (next < edges.size() && edges[next].top <= centre) active.push_back(&edges[next++]);
        // An edge counts from its top up to but not including its bottom, so a vertex exactly on a
        // centre line where two sides continue downwards is crossed once and not twice.
        std::erase_if(active, [centre](const CEdge* e) { return e->bottom <= centre; });
        crossings.clear();
        for (const CEdge* e : active)
            if (e->top <= centre) crossings.emplace_back(e->x + (centre - e->top) * e->slope, e->direction);
        std::sort(crossings.begin(), crossings.end());
        CSpans spans;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // WINDING adds the directions and is inside while the sum is not zero; ALTERNATE
            // counts crossings and is inside while the count is odd.
            winding += fillMode == WINDING ? crossings[i].second : 1;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            // The first column whose centre is at or right of the crossing: 2.5 gives 2 and 2.6
            // gives 3. The right end uses the same rounding, so shapes sharing a side neither
            // overlap nor leave a gap there.
            const LONG left = Reach(std::ceil(crossings[i].first - 0.5));
            const LONG right = Reach(std::ceil(crossings[i + 1].first - 0.5));
            if (left < right) spans.push_back(CSpan{left, right});
        }
        Merge(&spans);
        // Between events, upright edges cut every row alike: those rows are one band.
        LONG end = y + 1;
        // Also true when no edge is active, so an empty gap between figures is passed in one step.
        if (std::all_of(active.begin(), active.end(), [](const CEdge* e) { return e->slope == 0; })) {
            double event = bottom;
            // The rows stay alike only until the next edge begins or an active one ends, whichever
            // comes first. An event at 10 gives end 10, since row 9 has its centre at 9.5.
            if (next < edges.size()) event = std::min(event, edges[next].top);
            for (const CEdge* e : active) event = std::min(event, e->bottom);
            // The last row whose centre lies before the event.
            end = std::clamp(Reach(std::ceil(event - 0.5)), y + 1, last);
        }
        if (!bands.Add(y, end, std::move(spans))) return false;
        // The loop's own increment then lands on end.
        y = end - 1;
    }
    *out = std::move(result);
    return true;
}

bool PlvPathRects(const CPlvPath& path, CPlvRects* out)
{
    // Each figure becomes its own polygon, but all go into one call so that the alternate rule
    // applies across them.
    std::vector<CPlvPolygon> polygons;
    size_t at = 0;
    while (at < path.size()) polygons.push_back(Flatten(path, &at));
    return PlvPolygonRects(polygons, ALTERNATE, out);
}

RECT PlvRectsBounds(const CPlvRects& rects)
{
    // Without this, front() would be called on an empty vector.
    if (rects.empty()) return RECT{0, 0, 0, 0};
    RECT box = rects.front();
    for (const RECT& r : rects)
        box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom)};
    return box;
}

int PlvRectsComplexity(const CPlvRects& rects)
{
    return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Works in two ways. RGN_COPY and RGN_AND can leave paths out of the arithmetic, while the other
// modes must first turn the paths into pixels, because their result can no longer be written as an
// area narrowed by paths.
bool PlvCombineClip(CPlvClip* clip, const CPlvRects& region, int mode, const RECT& device)
{
    CPlvRects result;
    if (mode == RGN_COPY || mode == RGN_AND) {
        // Copying keeps nothing of the clip; narrowing keeps its paths as paths.
        if (mode == RGN_COPY) clip->paths.clear();
        // With nothing of the clip's own area to intersect, the region is taken as it is; the
        // RGN_OR with an empty list only puts its rectangles into banded, non-overlapping form.
        const bool whole = mode == RGN_COPY || (!clip->rect && !clip->region);
        if (!PlvCombineRects(region, whole ? CPlvRects{} : Base(*clip, device), whole ? RGN_OR : RGN_AND, &result))
            return false;
    } else {
        // Computes what the clip admits now, its base area intersected with each path in turn,
        // before the region is applied. The clip stands first, so RGN_DIFF removes the region from
        // it.
        CPlvRects area = Base(*clip, device);
        for (const CPlvPath& path : clip->paths) {
            CPlvRects inside;
            if (!PlvPathRects(path, &inside) || !PlvCombineRects(area, inside, RGN_AND, &area)) return false;
        }
        if (!PlvCombineRects(area, region, mode, &result)) return false;
        // The paths are already part of the result as rectangles.
        clip->paths.clear();
    }
    SetRegion(clip, std::move(result));
    return true;
}

// Only the rectangle or region part changes; the clip's paths stay and keep narrowing it.
void PlvNarrowClip(CPlvClip* clip, RECT r)
{
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    if (clip->region) {
        CPlvRects narrowed;
        // An intersection with one rectangle never holds more rectangles than the region.
        PlvCombineRects(*clip->region, {r}, RGN_AND, &narrowed);
        SetRegion(clip, std::move(narrowed));
        return;
    }
    if (clip->rect) {
        r.left = std::max(r.left, clip->rect->left);
        r.top = std::max(r.top, clip->rect->top);
        // The outer maximum keeps a rectangle that misses the clip from turning inside out: a clip
        // of 0-10 narrowed to 20-30 gets left 20 and right 20, which is empty.
        r.right = std::max(r.left, std::min(r.right, clip->rect->right));
        r.bottom = std::max(r.top, std::min(r.bottom, clip->rect->bottom));
    }
    clip->rect = r;
}

int PlvClipComplexity(const CPlvClip& clip)
{
    // An empty region or rectangle wins over the paths, since nothing can be drawn whatever they
    // hold.
    if (clip.region && clip.region->empty()) return NULLREGION;
    if (clip.rect && Empty(*clip.rect)) return NULLREGION;
    // Paths count as complex without being worked out, even if they happen to outline a rectangle.
    if (!clip.paths.empty() || clip.region) return COMPLEXREGION;
    return SIMPLEREGION;
}

// --- region objects -------------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    const RECT r = Ordered(left, top, right, bottom);
    // An empty rectangle is stored as no rectangles, so the region's count gives NULLREGION later.
    return NewRegion(Empty(r) ? CPlvRects{} : CPlvRects{r});
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CPlvPolygon polygon;
    // Fewer than three points are accepted and produce an empty region rather than a failure.
    for (int i = 0; i < count; ++i) polygon.emplace_back(points[i].x, points[i].y);
    CPlvRects rects;
    if (!PlvPolygonRects({polygon}, fillMode, &rects)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(std::move(rects));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data)
{
    // The order of the tests matters: dwSize is known not to exceed size before it is subtracted,
    // so the difference cannot wrap. Dividing the remaining bytes by the rectangle size, instead
    // of multiplying nCount, avoids an overflow.
    if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) || data->rdh.dwSize > size ||
        data->rdh.iType != RDH_RECTANGLES || data->rdh.nCount > (size - data->rdh.dwSize) / sizeof(RECT) ||
        (xform && !(std::isfinite(xform->eM11) && std::isfinite(xform->eM12) && std::isfinite(xform->eM21) &&
                    std::isfinite(xform->eM22) && std::isfinite(xform->eDx) && std::isfinite(xform->eDy)))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The rectangles begin after the header length the caller gave, which may be more than
    // sizeof(RGNDATAHEADER).
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data) + data->rdh.dwSize;
    std::vector<CPlvPolygon> turned;
    CPlvRects rects;
    const bool axisAligned = !xform || (xform->eM12 == 0 && xform->eM21 == 0);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT r;
        // Copied bytewise, because that header length need not leave the rectangles aligned.
        std::memcpy(&r, bytes + size_t(i) * sizeof(RECT), sizeof r);
        r = Ordered(r.left, r.top, r.right, r.bottom);
        if (Empty(r)) continue;
        if (!xform) {
            rects.push_back(r);
            continue;
        }
        auto map = [&](double x, double y) {
            return std::pair<double, double>{x * xform->eM11 + y * xform->eM21 + xform->eDx,
                                             x * xform->eM12 + y * xform->eM22 + xform->eDy};
        };
        const auto a = map(r.left, r.top), b = map(r.right, r.top), c = map(r.right, r.bottom), d = map(r.left, r.bottom);
        // Without rotation or shear two opposite corners are enough, and Ordered puts them right
        // again after a mirroring scale. The clamp keeps lround's argument within what a 32-bit
        // long can hold.
        if (axisAligned)
            rects.push_back(Ordered(Reach(std::lround(std::clamp(a.first, -1e9, 1e9))),
                                    Reach(std::lround(std::clamp(a.second, -1e9, 1e9))),
                                    Reach(std::lround(std::clamp(c.first, -1e9, 1e9))),
                                    Reach(std::lround(std::clamp(c.second, -1e9, 1e9)))));
        else turned.push_back({a, b, c, d});
    }
    // Every turned rectangle keeps the orientation of the others, so the winding rule joins them.
    CPlvRects joined;
    // One list at most is filled, as axisAligned is the same for the whole call. Plain rectangles
    // may overlap in the input, so they too are combined, with an empty list, to be merged.
    if (!turned.empty() ? !PlvPolygonRects(turned, WINDING, &joined) : !PlvCombineRects(rects, {}, RGN_OR, &joined)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(std::move(joined));
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    return PlvGuardLastError<int>(ERROR_REGION, [&]() -> int {
        if (!ValidMode(mode)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR_REGION;
        }
        const auto target = FindRegion(dest);
        const auto first = FindRegion(a);
        // RGN_COPY ignores b, so an invalid or null handle there is no error in that mode.
        const auto second = mode == RGN_COPY ? first : FindRegion(b);
        if (!target || !first || !second) return ERROR_REGION;
        CPlvRects result;
        // The operands are copies and the result is separate, so dest may be the same region as a
        // or b.
        if (!PlvCombineRects(RectsOf(*first), mode == RGN_COPY ? CPlvRects{} : RectsOf(*second), mode, &result)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return ERROR_REGION;
        }
        const int complexity = PlvRectsComplexity(result);
        // The complexity is taken before the move empties result, and the lock is held only for
        // storing.
        std::lock_guard guard(PlvGdiLock());
        target->rects = std::move(result);
        return complexity;
    });
}

int OffsetRgn(HRGN handle, int x, int y)
{
    const auto region = FindRegion(handle);
    if (!region) return ERROR_REGION;
    std::lock_guard guard(PlvGdiLock());
    // The sums are made in double, so they cannot overflow before Reach limits them.
    for (RECT& r : region->rects)
        r = RECT{Reach(double(r.left) + x), Reach(double(r.top) + y), Reach(double(r.right) + x),
                 Reach(double(r.bottom) + y)};
    // A rectangle pushed wholly past the limit collapses to nothing and is removed, so moving the
    // region back does not restore it.
    std::erase_if(region->rects, Empty);
    return PlvRectsComplexity(region->rects);
}

int GetRgnBox(HRGN handle, RECT* box)
{
    const auto region = FindRegion(handle);
    if (!region || !box) {
        // For a bad handle FindRegion has already set the error, which must not be overwritten
        // here.
        if (region) SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_REGION;
    }
    const CPlvRects rects = RectsOf(*region);
    *box = PlvRectsBounds(rects);
    return PlvRectsComplexity(rects);
}

BOOL PtInRegion(HRGN handle, int x, int y)
{
    const auto region = FindRegion(handle);
    if (!region) return FALSE;
    const CPlvRects rects = RectsOf(*region);
    // The right and bottom edges are outside: a region of (0,0,10,10) holds (9,9) but not (10,10).
    return std::any_of(rects.begin(), rects.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; })
               ? TRUE
               : FALSE;
}

DWORD GetRegionData(HRGN handle, DWORD size, RGNDATA* data)
{
    const auto region = FindRegion(handle);
    if (!region) return 0;
    const CPlvRects rects = RectsOf(*region);
    const DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // A null buffer asks only for the size, so callers can allocate and call again. The region may
    // change between the two calls, hence the size is checked afresh below.
    if (!data) return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // An empty region still writes a header, with a count of 0 and zero bounds.
    data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rects.size()),
                              DWORD(rects.size() * sizeof(RECT)), PlvRectsBounds(rects)};
    if (!rects.empty())
        std::memcpy(reinterpret_cast<BYTE*>(data) + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return needed;
}

int ExtSelectClipRgn(HDC handle, HRGN region, int mode)
{
    return PlvGuardLastError<int>(ERROR_REGION, [&]() -> int {
        const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
        if (!dc) {
            SetLastError(ERROR_INVALID_HANDLE);
            return ERROR_REGION;
        }
        // Only RGN_COPY gives a null region a meaning, namely removing the clip.
        if (!ValidMode(mode) || (!region && mode != RGN_COPY)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR_REGION;
        }
        if (!region) {
            std::lock_guard guard(PlvGdiLock());
            dc->space.clip = CPlvClip{};
            return SIMPLEREGION;
        }
        const auto found = FindRegion(region);
        if (!found) return ERROR_REGION;
        const CPlvRects rects = RectsOf(*found);
        // The whole device surface, used by PlvCombineClip as the starting area when the DC has no
        // clip of its own.
        const RECT device{0, 0, GetDeviceCaps(handle, HORZRES), GetDeviceCaps(handle, VERTRES)};
        CPlvClip clip;
        {
            std::lock_guard guard(PlvGdiLock());
            // The combining is done on a copy outside the lock, so a failure leaves the DC's clip
            // as it was. A change made to it by another thread in between is replaced by the store
            // below.
            clip = dc->space.clip;
        }
        if (!PlvCombineClip(&clip, rects, mode, device)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return ERROR_REGION;
        }
        const int complexity = PlvClipComplexity(clip);
        std::lock_guard guard(PlvGdiLock());
        dc->space.clip = std::move(clip);
        return complexity;
    });
}

int SelectClipRgn(HDC dc, HRGN region)
{
    // A null region therefore resets the clip to none.
    return ExtSelectClipRgn(dc, region, RGN_COPY);
}
