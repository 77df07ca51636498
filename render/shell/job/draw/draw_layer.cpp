/*
 * Turns the clips, paths and page matrices of drawing calls into printer operators, and leaves out
 * those that would repeat what is already in force. A clip selection compares the request with the
 * state kept in pdev->clip and in the graphics state; a complex clip goes through the path cache
 * first, then through the path writer, and becomes the clip once its path stands in the stream.
 * Both records have to agree before a write is skipped, because other code can change the graphics
 * state without touching pdev->clip. Functions of this layer mostly answer 1 for success, while
 * the engine's writers answer 0, so the checks look inverted where the two meet.
 */
#include "render/shell/job/draw/draw_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/draw/XLPath.h"
#include "render/engine/draw/XLReach.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/pages/page_store.h"

#include "platform/errors.h"
#include "platform/heap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kRecordBytes = sizeof(PATHDATA);

struct CPathDeleter
{
    void operator()(PATHOBJ* path) const { EngDeletePath(path); }
};

// Orders the edges so that left <= right and top <= bottom, which the comparisons below rely on:
// {1400, 600, 600, 1400} becomes {600, 600, 1400, 1400}.
RECTL Normalised(const RECTL& r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

bool Same(const RECTL& a, const RECTL& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Shared edges count as inside, so a rectangle holds itself. Both arguments must be normalised.
bool Inside(const RECTL& outer, const RECTL& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Path coordinates are 28.4 fixed point. The shift drops the fraction and rounds towards minus
// infinity: 16008 (1000.5) gives 1000, and -8 (-0.5) gives -1.
POINTL Pixel(const POINTFIX& p)
{
    return POINTL{p.x >> 4, p.y >> 4};
}

// Where a path stands while its records are written: the current point as the printer has it
// (relative coordinates are taken from it), and the current point and the figure's start as
// the path gives them.
struct CPathPen
{
    // Differs from source once a point had to be brought within reach; mixing the two up would
    // shift every relative point that follows.
    POINTL printer{0, 0};
    POINTL source{0, 0};
    POINTL start{0, 0};
};

// Segments brought within the printer's reach, lines and curves each in runs of their own.
int WriteReachSegments(XLPDEV* pdev, const std::vector<XLReachSegment>& segments, POINTL& current)
{
    std::vector<POINTL> run;
    // The inner loop advances i, so each turn consumes one whole run: line, line, curve becomes
    // one call with 2 points and one with 3.
    for (size_t i = 0; i < segments.size();) {
        const bool curve = segments[i].curve;
        run.clear();
        // A curve segment brings its two control points and its end, a line only its end.
        for (; i < segments.size() && segments[i].curve == curve; ++i)
            run.insert(run.end(), segments[i].p, segments[i].p + (curve ? 3 : 1));
        const DWORD count = static_cast<DWORD>(run.size());
        if ((curve ? XLBezierPath(pdev, count, run.data(), &current) : XLLinePathPoints(pdev, count, run.data(), &current)) != 0)
            return 0;
    }
    return 1;
}

// One record of a path: the cursor at its first point when it starts a sub-path, its points
// as lines or curves, the close of its figure. Geometry beyond the printer's reach is brought
// in; a closing side that needs it is written out before the figure closes.
int WriteRecord(XLPDEV* pdev, const PATHDATA& record, CPathPen& pen)
{
    // Refused before anything is read or written for this record; a null pointer is accepted only
    // with a count of 0.
    if (record.count && !record.pptfx) return 0;
    ULONG first = 0;
    if (record.flags & PD_BEGINSUBPATH) {
        // A sub-path without a first point has no place to start. It counts as written, and its
        // close flag is not looked at.
        if (record.count == 0) return 1;
        pen.source = pen.start = Pixel(record.pptfx[0]);
        pen.printer = XLWithinReach(pen.source);
        if (XLSetCursor(pdev, pen.printer) != 0) return 0;
        // The first point was spent on the cursor, so the lines or curves begin with the second.
        first = 1;
    }
    // May be 0, for a record that only moves the cursor or only closes a figure; the close below
    // still has to run.
    const ULONG count = record.count - first;
    if (count) {
        std::vector<POINTL> points(count);
        for (ULONG i = 0; i < count; ++i) points[i] = Pixel(record.pptfx[first + i]);
        const bool curves = (record.flags & PD_BEZIERS) != 0;
        // Each Bezier takes three points after the current one. The test comes after the starting
        // point is taken off: 4 points that begin a sub-path leave 3 and pass, 4 points that
        // continue one fail.
        if (curves && count % 3 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Measured from the path's own current point, not the printer's, so that the geometry is
        // cut where it really runs.
        if (XLBeyondReach(pen.source, points.data(), count, curves)) {
            std::vector<XLReachSegment> segments;
            if (curves) XLReachCurves(pen.source, points.data(), count, segments);
            else XLReachLines(pen.source, points.data(), count, segments);
            if (!WriteReachSegments(pdev, segments, pen.printer)) return 0;
        } else if ((curves ? XLBezierPath(pdev, count, points.data(), &pen.printer)
                           : XLLinePathPoints(pdev, count, points.data(), &pen.printer)) != 0) {
            return 0;
        }
        // The path's own end point is kept even when the printer was stopped short of it; the next
        // record continues from here.
        pen.source = points[count - 1];
    }
    if (record.flags & PD_CLOSEFIGURE) {
        // The closing side is a line like any other and may itself run beyond reach although every
        // written point was handled.
        if (XLBeyondReach(pen.source, &pen.start, 1, false)) {
            std::vector<XLReachSegment> segments;
            XLReachLines(pen.source, &pen.start, 1, segments);
            // The printer's close draws the last piece, to where the figure started.
            if (!segments.empty()) segments.pop_back();
            if (!WriteReachSegments(pdev, segments, pen.printer)) return 0;
        }
        if (XLPutByte(pdev, kXLOpCloseSubPath) != 0) return 0;
    }
    return 1;
}

// Compares the bits of the six floats, in the order in which XLUpdatePageTransform stores them.
// 0.0 and -0.0 count as different, which costs no more than a repeated write.
bool SameMatrix(const float* cached, const XLMatrix& m)
{
    const float values[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
    return std::memcmp(cached, values, sizeof values) == 0;
}

// Clears the block and its counters together: counters[0] is the size in bytes, counters[1] the
// number of records, and neither means anything without the block.
void FreeCachedPath(XLPDEV* pdev)
{
    if (pdev->clip.block && pdev->heap) HeapFree(pdev->heap, 0, pdev->clip.block);
    pdev->clip.block = nullptr;
    pdev->clip.counters[0] = pdev->clip.counters[1] = 0;
}

// The block alone proves nothing, since selecting the page or a rectangle leaves it allocated. The
// graphics state must also say that a path is the clip.
bool PathClipInEffect(XLPDEV* pdev)
{
    return pdev->graphicsState.clipState == kXLClipPath && pdev->clip.block;
}

} // namespace

// Walks the path once to find the size of its flat copy, 0 for a null or empty path. One record of
// 2 points needs 8 x (2 + 2) = 32 bytes. XLCopyPath must be given exactly this size and record
// count.
DWORD XLMeasurePath(PATHOBJ* path, DWORD* recordCount)
{
    if (recordCount) *recordCount = 0;
    if (!path) return 0;
    DWORD records = 0, points = 0;
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        // The last record arrives together with FALSE, so it is counted before the loop ends.
        more = PATHOBJ_bEnum(path, &data);
        // An enumeration that ends at once without points is an empty path, not a path of one
        // empty record.
        if (data.count == 0 && !more && records == 0) break;
        ++records;
        points += data.count;
    }
    if (recordCount) *recordCount = records;
    return records ? 8 * (2 * records + points) : 0;
}

// Fills a block measured by XLMeasurePath in a second enumeration, with the points packed behind
// the record table. On 0 the block may be partly filled and must not be used.
int XLCopyPath(void* block, PATHOBJ* path, DWORD size, DWORD recordCount)
{
    if (!block || !path || size == 0 || recordCount == 0) return 0;
    std::memset(block, 0, size);
    auto* records = static_cast<PATHDATA*>(block);
    auto* points = reinterpret_cast<POINTFIX*>(static_cast<BYTE*>(block) + recordCount * kRecordBytes);
    auto* end = reinterpret_cast<POINTFIX*>(static_cast<BYTE*>(block) + size);
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    for (DWORD i = 0; i < recordCount; ++i) {
        const BOOL more = PATHOBJ_bEnum(path, &data);
        // Checks the room left before copying, in points, so a path that yields more than was
        // measured cannot run past the block.
        if (data.count > static_cast<DWORD>(end - points)) return 0;
        records[i] = PATHDATA{data.flags, data.count, points};
        if (data.count) std::memcpy(points, data.pptfx, data.count * sizeof(POINTFIX));
        points += data.count;
        // The enumeration ended before the promised number of records; the table would keep empty
        // entries.
        if (!more && i + 1 < recordCount) return 0;
    }
    return 1;
}

// Answers 0 for equal and 1 for different, null included. Both blocks must have the same size and
// record count, which XLCacheClipPath checks beforehand.
int XLComparePathCopies(const void* a, const void* b, DWORD recordCount, DWORD size)
{
    if (!a || !b) return 1;
    const auto* ra = static_cast<const PATHDATA*>(a);
    const auto* rb = static_cast<const PATHDATA*>(b);
    // Fields are compared one by one because pptfx points into each copy's own block and differs
    // even between equal paths.
    for (DWORD i = 0; i < recordCount; ++i)
        if (ra[i].flags != rb[i].flags || ra[i].count != rb[i].count) return 1;
    const DWORD head = recordCount * kRecordBytes;
    if (size < head) return 1;
    return std::memcmp(static_cast<const BYTE*>(a) + head, static_cast<const BYTE*>(b) + head, size - head) != 0;
}

// The target must hold at least size bytes.
void XLCopyPathCopy(void* target, const void* source, DWORD recordCount, DWORD size)
{
    if (!target || !source || size == 0) return;
    std::memcpy(target, source, size);
    auto* records = static_cast<PATHDATA*>(target);
    auto* points = reinterpret_cast<POINTFIX*>(static_cast<BYTE*>(target) + recordCount * kRecordBytes);
    // The copied pointers still lead into the source block, which may be freed before this one;
    // each is set to its points in the target.
    for (DWORD i = 0; i < recordCount; ++i) {
        records[i].pptfx = points;
        points += records[i].count;
    }
}

// Takes the path either as a flat copy or as a path object; the copy wins. "Stored" means only
// that the cache now holds the path: the caller still has to write it, and must drop the cache if
// that fails, or the next comparison would find a clip the printer never got.
int XLCacheClipPath(XLPDEV* pdev, PATHOBJ* path, const void* copy, DWORD size, DWORD recordCount)
{
    if (!pdev) return kXLClipPathUncached;
    XLClipRecord& c = pdev->clip;
    if (copy) {
        // Size and record count come first: they are cheap, and the comparison reads both blocks
        // by these numbers.
        if (PathClipInEffect(pdev) && c.counters[0] == size && c.counters[1] == recordCount &&
            XLComparePathCopies(copy, c.block, recordCount, size) == 0)
            return kXLClipPathSame;
        FreeCachedPath(pdev);
        c.block = pdev->heap ? HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, size) : nullptr;
        if (!c.block) return kXLClipPathUncached;
        XLCopyPathCopy(c.block, copy, recordCount, size);
        c.counters[0] = size;
        c.counters[1] = recordCount;
        return kXLClipPathStored;
    }
    DWORD records = 0;
    const DWORD measured = XLMeasurePath(path, &records);
    if (measured == 0) return kXLClipPathEmpty;
    // Only a path of equal size and record count is worth flattening for a comparison.
    if (PathClipInEffect(pdev) && c.counters[0] == measured && c.counters[1] == records) {
        std::unique_ptr<BYTE[]> temporary(new (std::nothrow) BYTE[measured]);
        // Without a copy nothing can be compared. The old block is dropped, and the answer makes
        // the caller write the path straight from its object.
        if (!temporary || !XLCopyPath(temporary.get(), path, measured, records)) {
            FreeCachedPath(pdev);
            return kXLClipPathUncached;
        }
        if (XLComparePathCopies(temporary.get(), c.block, records, measured) == 0) return kXLClipPathSame;
        // The sizes are equal, so the block is overwritten in place without a new allocation.
        XLCopyPathCopy(c.block, temporary.get(), records, measured);
        return kXLClipPathStored;
    }
    FreeCachedPath(pdev);
    c.block = pdev->heap ? HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, measured) : nullptr;
    if (!c.block || !XLCopyPath(c.block, path, measured, records)) {
        FreeCachedPath(pdev);
        return kXLClipPathUncached;
    }
    // Set only after the copy succeeded, so the counters never describe a half-filled block.
    c.counters[0] = measured;
    c.counters[1] = records;
    return kXLClipPathStored;
}

// Works down from the cheapest case to the dearest: page, rectangle, path. The unnamed int is
// ignored. state.kind changes only after the matching operators were written, or to the reset
// state when a path write failed midway.
int XLSelectClip(XLPDEV* pdev, CLIPOBJ* clip, int, const RECTL* bounds, const XLStoredClipPath* stored)
{
    if (!pdev) return 0;
    XLClipRecord& state = pdev->clip;
    if (state.kind > kXLClipStatePath) {
        // Someone else wrote a clip of their own: the page first.
        if (XLSetClipToPage(pdev) != 0) return 0;
        state.kind = kXLClipStateNone;
    }
    // Back to the whole page. The graphics-state cache makes this free when the page is in force,
    // so that a clip written past this selection is reset as well.
    auto none = [&]() {
        if (XLSetClipToPage(pdev) != 0) return 0;
        state.kind = kXLClipStateNone;
        return 1;
    };
    if (!clip || clip->iDComplexity == DC_TRIVIAL) return none();
    if (clip->iDComplexity == DC_RECT) {
        const RECTL r = Normalised(clip->rclBounds);
        // A clip that cuts nothing off the object is not worth writing; the page serves as well.
        if (bounds && Inside(r, Normalised(*bounds))) return none();
        const RECTL kept{static_cast<LONG>(state.words[0]), static_cast<LONG>(state.words[1]),
                         static_cast<LONG>(state.words[2]), static_cast<LONG>(state.words[3])};
        const XLGraphicsState& g = pdev->graphicsState;
        // Both records must name a rectangle, or the kept words may describe a clip that is no
        // longer in force.
        const bool keptInForce = state.kind == kXLClipStateRectangle && g.clipState == kXLClipRectangle;
        if (keptInForce && Same(kept, r)) return 1;
        // The rectangle operator cuts the clip in force: it is set directly only over the page
        // or over a kept rectangle that holds it.
        const bool direct = (state.kind == kXLClipStateNone && g.clipState == kXLClipPage) ||
                            (keptInForce && Inside(kept, r));
        // With (600, 600)-(1400, 1400) kept, (700, 700)-(1300, 1300) can be set directly. The
        // other way round, the cut would leave the small rectangle, so the page comes first.
        if (!direct && XLSetClipToPage(pdev) != 0) return 0;
        if (XLSetClipRectangle(pdev, POINTL{r.left, r.top}, POINTL{r.right, r.bottom}) != 0) return 0;
        state.kind = kXLClipStateRectangle;
        // The signed edges pass through DWORD words and are cast back when compared, so negative
        // values survive.
        state.words[0] = static_cast<DWORD>(r.left);
        state.words[1] = static_cast<DWORD>(r.top);
        state.words[2] = static_cast<DWORD>(r.right);
        state.words[3] = static_cast<DWORD>(r.bottom);
        return 1;
    }
    if (clip->iDComplexity != DC_COMPLEX) return 0;
    std::unique_ptr<PATHOBJ, CPathDeleter> owned;
    int cached = kXLClipPathEmpty;
    if (stored) {
        // A stored path without a record or a point describes no clip: a failed clip, never the
        // one in force.
        if (!stored->copy || stored->recordCount == 0 ||
            stored->size <= static_cast<ULONGLONG>(stored->recordCount) * kRecordBytes)
            return 0;
        const auto* records = static_cast<const PATHDATA*>(stored->copy);
        // Summed in 64 bits so that large counts cannot wrap round to 0.
        ULONGLONG points = 0;
        for (DWORD i = 0; i < stored->recordCount; ++i) points += records[i].count;
        if (points == 0) return 0;
        cached = XLCacheClipPath(pdev, nullptr, stored->copy, stored->size, stored->recordCount);
    } else {
        // The caller of CLIPOBJ_ppoGetPath owns the path it returns; the holder deletes it on
        // every way out.
        owned.reset(CLIPOBJ_ppoGetPath(clip));
        if (!owned) return 0;
        cached = XLCacheClipPath(pdev, owned.get(), nullptr, 0, 0);
    }
    if (cached == kXLClipPathSame) {
        state.kind = kXLClipStatePath;
        return 1;
    }
    // What remains is the empty answer: a complex clip whose path has no points fails instead of
    // leaving the drawing unclipped.
    if (cached != kXLClipPathStored && cached != kXLClipPathUncached) return 0;
    if ((state.kind != kXLClipStateNone || pdev->graphicsState.clipState != kXLClipPage) && XLSetClipToPage(pdev) != 0)
        return 0;
    // The cached copy is preferred, since it spares a second walk through the path object; the
    // other sources serve when it could not be kept.
    int written = 0;
    if (cached == kXLClipPathStored && pdev->clip.block)
        written = XLWritePathObj(pdev, nullptr, nullptr, static_cast<const PATHDATA*>(pdev->clip.block),
                                 pdev->clip.counters[1]);
    else if (stored)
        written = XLWritePathObj(pdev, nullptr, nullptr, static_cast<const PATHDATA*>(stored->copy), stored->recordCount);
    else
        written = XLWritePathObj(pdev, nullptr, owned.get(), nullptr, 0);
    // Order matters: SetClipReplace takes the current path as the clip, so the path must be
    // complete before it.
    if (!written || XLSetClipMode(pdev) != 0 || XLSetClipReplace(pdev) != 0) {
        // What the printer holds is unknown now: the next selection starts from the page.
        FreeCachedPath(pdev);
        state.kind = kXLClipStateReset;
        return 0;
    }
    // A path that could not be kept is not the cache's to compare with.
    if (cached == kXLClipPathUncached) FreeCachedPath(pdev);
    state.kind = kXLClipStatePath;
    return 1;
}

// The path object wins when both sources are given. The second parameter is unused. After a
// failure part of the path may already be in the stream.
int XLWritePathObj(XLPDEV* pdev, void*, PATHOBJ* path, const PATHDATA* records, DWORD recordCount)
{
    if (!pdev || (!path && !records)) return 0;
    if (XLPutByte(pdev, kXLOpNewPath) != 0) return 0;
    CPathPen pen;
    if (!path) {
        // One pen serves all records: a record that begins no sub-path goes on from where the one
        // before ended.
        for (DWORD i = 0; i < recordCount; ++i)
            if (!WriteRecord(pdev, records[i], pen)) return 0;
        return 1;
    }
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        more = PATHOBJ_bEnum(path, &data);
        if (!WriteRecord(pdev, data, pen)) return 0;
    }
    return 1;
}

// The result is complete before it is stored, so out may be f or s itself. Order counts: scaling
// by 2 and then moving by 10 gives dx = 10, the reverse gives dx = 20.
void XLMulMatrix(XLMatrix* out, const XLMatrix& f, const XLMatrix& s)
{
    if (!out) return;
    const XLMatrix r{f.m11 * s.m11 + f.m12 * s.m21,         f.m11 * s.m12 + f.m12 * s.m22,
                     f.m21 * s.m11 + f.m22 * s.m21,         f.m21 * s.m12 + f.m22 * s.m22,
                     f.dx * s.m11 + f.dy * s.m21 + s.dx,    f.dx * s.m12 + f.dy * s.m22 + s.dy};
    *out = r;
}

int XLCombineMatrix(XLMatrix* out, const XLMatrix& first, const XLMatrix& second)
{
    XLMulMatrix(out, first, second);
    return 0;
}

int XLUpdatePageTransform(XLPDEV* pdev, const XLMatrix& matrix)
{
    if (!pdev) return -1;
    XLPageMatrixCache& cache = pdev->pageMatrix;
    // The cached matrix counts only while the graphics state also reports a page transform.
    if (cache.valid && pdev->graphicsState.pageTransform && SameMatrix(cache.m, matrix)) return 0;
    if (XLSetPageTransform(pdev, matrix) != 0) return -1;
    const float values[6] = {matrix.m11, matrix.m12, matrix.m21, matrix.m22, matrix.dx, matrix.dy};
    // Kept only after a successful write; after a failed one the old entry stays.
    std::memcpy(cache.m, values, sizeof values);
    cache.valid = 1;
    return 0;
}

int XLStoreStateRecord(XLPDEV* pdev, const XLMatrix& matrix)
{
    if (!pdev) return 0;
    const DWORD open = kXLJobDocument | kXLJobSession | kXLJobPhysicalPage;
    // All three flags are needed; outside an open page the matrix is dropped and the answer is
    // still 0.
    if ((pdev->jobFlags & open) != open) return 0;
    // A stored page keeps its matrix as a record: the replay puts its own transform after it.
    if (XLPageStoreRecordsTransforms(pdev)) return XLPageStoreStateRecord(pdev, matrix);
    (void)XLUpdatePageTransform(pdev, matrix);
    return 0;
}

// The next matrix is written even if it equals the last one. The cached clip path is not freed
// here.
int XLResetStateCache(XLPDEV* pdev)
{
    if (!pdev) return 0;
    pdev->pageMatrix.valid = 0;
    return XLResetGraphicsState(pdev);
}
