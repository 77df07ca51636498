/*
 * Builds and serves the objects a driver's drawing calls work on: paths, clips, brushes, bitmaps,
 * colour translations and transforms. Callers hold a pointer to a small public record, or a
 * bitmap's handle, and each service casts it back to the private struct around it, so these
 * pointers must come from the makers here. Path calls append points and steps that enumeration
 * later hands out; clips keep their own copies of paths and rectangles and enumerate those. A
 * brush calls the driver back when its realization is first asked for, and bitmaps own their
 * pixels. The engine's fallback drawing calls just bump one of two process-wide counters and
 * answer FALSE.
 */
#include "platform/ddi_draw.h"

#include "platform/gdi/dib.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

namespace {

// A step of the path: flags and a range of the path's points.
struct CStep
{
    FLONG flags;
    // An index rather than a pointer, because the shared point array moves when it grows.
    size_t first;
    // Includes the start point on a step that begins a sub-path, so a move and three lines give 4
    // here.
    size_t count;
};

// A path under construction and its enumeration state. The steps cover the points in order without
// gaps, which lets the last step grow by appending to the end of both arrays.
struct CPath
{
    PATHOBJ po{};
    std::vector<POINTFIX> points;
    std::vector<CStep> steps;
    bool open = false;     // a sub-path is open
    size_t cursor = 0;     // the next step to enumerate
    // Where the next figure starts: the last move, the last point added, or the start of the
    // figure just closed.
    POINTFIX current{};
};
// PathOf casts the record's address to the whole object, which holds only while the record sits at
// offset 0.
static_assert(offsetof(CPath, po) == 0);

CPath* PathOf(PATHOBJ* path)
{
    return reinterpret_cast<CPath*>(path);
}

// Ends the open sub-path by flagging its last step.
void EndSubPath(CPath* p, bool closed)
{
    // Without this test, closing right after a move would put the close flag on the figure before
    // the move, which has already ended.
    if (!p->open) return;
    if (!p->steps.empty()) p->steps.back().flags |= PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
    p->open = false;
}

// Shared by the line and curve calls. Points join the last step when the kind matches; a change of
// kind within a figure starts a new step without a start point, since the curve or line goes on
// from the last point of the step before. Zero points succeed and change nothing.
BOOL AddPoints(PATHOBJ* path, const POINTFIX* points, ULONG count, bool curves)
{
    CPath* p = PathOf(path);
    if (!p || (count && !points) || (curves && count % 3 != 0)) return FALSE;
    if (count == 0) return TRUE;
    try {
        const FLONG kind = curves ? PD_BEZIERS : 0;
        const bool begin = !p->open;
        if (begin) {
            // A figure that was never moved to starts where the last one ended.
            p->open = true;
        }
        // The step goes on the open step when it is of the same kind and has not ended.
        const bool extend = !begin && !p->steps.empty() && (p->steps.back().flags & PD_BEZIERS) == kind &&
                            !(p->steps.back().flags & PD_ENDSUBPATH);
        if (!extend) {
            CStep step{kind, p->points.size(), 0};
            // A new sub-path stores its start point here, not at the move, so a move with nothing
            // drawn after it leaves no step and does not widen the bounds.
            if (begin || p->steps.empty() || (p->steps.back().flags & PD_ENDSUBPATH)) {
                step.flags |= PD_BEGINSUBPATH | PD_RESETSTYLE;
                p->points.push_back(p->current);
                step.count = 1;
            }
            p->steps.push_back(step);
        }
        p->points.insert(p->points.end(), points, points + count);
        p->steps.back().count += count;
        p->current = points[count - 1];
        // Counts segments, not points: three line points add 3, three curve points add 1, and the
        // start point adds nothing.
        p->po.cCurves += curves ? count / 3 : count;
        if (curves) p->po.fl |= PO_BEZIERS;
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

// A clip's shape is told by its complexity together with which of path and rects is filled. A path
// clip has a path and no rectangles, a clip of several rectangles has both, and a single rectangle
// lives in rclBounds alone.
struct CClip
{
    CLIPOBJ co{};
    // Owned by the clip: freed when the shape is replaced or the clip is deleted.
    PATHOBJ* path = nullptr;
    // Set once the single rectangle of a clip without a list has been given out; the list uses
    // next instead.
    bool enumerated = false;
    std::vector<RECTL> rects; // a clip of rectangles (DC_COMPLEX without a path of its own)
    size_t next = 0;          // the next rectangle to enumerate
};
static_assert(offsetof(CClip, co) == 0);

CClip* ClipOf(CLIPOBJ* clip)
{
    return reinterpret_cast<CClip*>(clip);
}

struct CBrush
{
    BRUSHOBJ bo{};
    // Backing memory of pvRbrush, freed with the brush.
    std::vector<BYTE> realization;
    PFN_DrvRealizeBrush realize = nullptr;
    SURFOBJ* target = nullptr;
    SURFOBJ* pattern = nullptr;
    XLATEOBJ* xlate = nullptr;
    ULONG hatch = 0;
    // Set before the driver is called, so a refused realization is not tried again on each
    // request.
    bool asked = false;
};

// A surface record with the pixels it points into. The handle given out is this object's address.
struct CBitmap
{
    SURFOBJ so{};
    std::vector<BYTE> bits;
};
static_assert(offsetof(CBitmap, so) == 0);

struct CXlate
{
    XLATEOBJ xo{};
    std::vector<ULONG> table;
    // Bit fields of direct pixels: red, green, blue masks (all 0 when not a bit-field kind).
    ULONG masks[3] = {0, 0, 0};
    // Tells a bit-field translation from one made without a table, which passes colours through.
    bool bitfields = false;
};

// Atomic, so calls from several threads are all counted. It is never reset, so a caller compares
// the value before and after.
std::atomic<ULONG> g_fallbackCalls{0};
static_assert(offsetof(CXlate, xo) == 0);

ULONG BitsPerPixel(ULONG format)
{
    switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
    }
}
static_assert(offsetof(CBrush, bo) == 0);

struct CXform
{
    XFORMOBJ xo{};
    XFORML m{};
};
static_assert(offsetof(CXform, xo) == 0);

} // namespace

PATHOBJ* EngCreatePath()
{
    auto* p = new (std::nothrow) CPath;
    return p ? &p->po : nullptr;
}

void EngDeletePath(PATHOBJ* path)
{
    delete PathOf(path);
}

// Ends the open figure and remembers the point. Of several moves in a row the last one counts.
BOOL PATHOBJ_bMoveTo(PATHOBJ* path, POINTFIX point)
{
    CPath* p = PathOf(path);
    if (!p) return FALSE;
    EndSubPath(p, false);
    p->current = point;
    return TRUE;
}

BOOL PATHOBJ_bPolyLineTo(PATHOBJ* path, const POINTFIX* points, ULONG count)
{
    return AddPoints(path, points, count, false);
}

BOOL PATHOBJ_bPolyBezierTo(PATHOBJ* path, const POINTFIX* points, ULONG count)
{
    return AddPoints(path, points, count, true);
}

// Adds no point for the closing edge; the flag on the last step stands for it. The current point
// returns to the figure's start, so lines added without a move begin a new figure there. With no
// figure open it changes nothing and still answers TRUE.
BOOL PATHOBJ_bCloseFigure(PATHOBJ* path)
{
    CPath* p = PathOf(path);
    if (!p) return FALSE;
    // The start of the figure is the first point of its first step.
    for (size_t i = p->steps.size(); p->open && i-- > 0;) {
        if (p->steps[i].flags & PD_BEGINSUBPATH) {
            p->current = p->points[p->steps[i].first];
            break;
        }
    }
    EndSubPath(p, true);
    return TRUE;
}

void PATHOBJ_vEnumStart(PATHOBJ* path)
{
    if (CPath* p = PathOf(path)) p->cursor = 0;
}

// The last step comes with FALSE, so a caller must use the data before testing the answer. The
// points belong to the path and their address holds until points are added or the path is deleted.
BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* data)
{
    CPath* p = PathOf(path);
    if (!p || !data) return FALSE;
    if (p->cursor >= p->steps.size()) {
        *data = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    const CStep& step = p->steps[p->cursor++];
    // An open sub-path at the end of the path still ends there.
    FLONG flags = step.flags;
    // The flag goes on the copy handed out, not on the stored step, so the figure can still be
    // extended after an enumeration.
    if (p->cursor == p->steps.size()) flags |= PD_ENDSUBPATH;
    *data = PATHDATA{flags, static_cast<ULONG>(step.count), p->points.data() + step.first};
    return p->cursor < p->steps.size();
}

void PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* bounds)
{
    CPath* p = PathOf(path);
    if (!bounds) return;
    *bounds = RECTFX{};
    // A null or empty path leaves the zero rectangle set above.
    if (!p || p->points.empty()) return;
    *bounds = RECTFX{p->points[0].x, p->points[0].y, p->points[0].x, p->points[0].y};
    for (const POINTFIX& q : p->points) {
        bounds->xLeft = std::min(bounds->xLeft, q.x);
        bounds->yTop = std::min(bounds->yTop, q.y);
        bounds->xRight = std::max(bounds->xRight, q.x);
        bounds->yBottom = std::max(bounds->yBottom, q.y);
    }
}

CLIPOBJ* EngCreateClip()
{
    auto* c = new (std::nothrow) CClip;
    if (!c) return nullptr;
    c->co.iDComplexity = DC_TRIVIAL;
    c->co.rclBounds = RECTL{-(1 << 27), -(1 << 27), 1 << 27, 1 << 27};
    return &c->co;
}

void EngDeleteClip(CLIPOBJ* clip)
{
    CClip* c = ClipOf(clip);
    if (!c) return;
    EngDeletePath(c->path);
    delete c;
}

// Drops any earlier path and list, so that enumeration falls back to rclBounds. The raised iUniq
// marks the clip as changed for a driver that caches by it.
void PlvClipSetRectangle(CLIPOBJ* clip, const RECTL& rect)
{
    CClip* c = ClipOf(clip);
    if (!c) return;
    EngDeletePath(c->path);
    c->path = nullptr;
    c->rects.clear();
    c->co.rclBounds = rect;
    c->co.iDComplexity = DC_RECT;
    c->co.iFComplexity = 1;
    ++c->co.iUniq;
}

BOOL PlvClipSetPath(CLIPOBJ* clip, PATHOBJ* path)
{
    CClip* c = ClipOf(clip);
    CPath* source = PathOf(path);
    if (!c || !source) return FALSE;
    // The copy is made before the clip is touched, so running out of memory leaves the old clip
    // whole.
    auto* copy = new (std::nothrow) CPath;
    if (!copy) return FALSE;
    try {
        *copy = *source;
    } catch (const std::bad_alloc&) {
        delete copy;
        return FALSE;
    }
    EngDeletePath(c->path);
    c->rects.clear();
    c->path = &copy->po;
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    // Rounds outwards from 28.4 to whole pixels: a left of 20 (1.25 pixels) gives 1, and a right
    // of 40 (2.5 pixels) gives 55 >> 4 = 3. The shift also rounds negative lefts and tops down.
    c->co.rclBounds = RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 15) >> 4, (b.yBottom + 15) >> 4};
    c->co.iDComplexity = DC_COMPLEX;
    c->co.iFComplexity = 3;
    ++c->co.iUniq;
    return TRUE;
}

// Everything that can fail is built aside first, and the clip takes it over in the last steps, so
// FALSE leaves the clip as it was.
BOOL PlvClipSetRectangles(CLIPOBJ* clip, const RECTL* rects, ULONG count)
{
    CClip* c = ClipOf(clip);
    if (!c || (!rects && count)) return FALSE;
    // No rectangles at all become one empty rectangle, which clips everything away; a trivial clip
    // would let everything through.
    if (count <= 1) {
        PlvClipSetRectangle(clip, count ? rects[0] : RECTL{0, 0, 0, 0});
        return TRUE;
    }
    // The driver may ask for the clip as a path: the rectangles do not overlap, so their
    // figures filled by either rule cover exactly their union.
    PATHOBJ* path = EngCreatePath();
    if (!path) return FALSE;
    std::vector<RECTL> copy;
    try {
        copy.assign(rects, rects + count);
    } catch (const std::bad_alloc&) {
        EngDeletePath(path);
        return FALSE;
    }
    RECTL bounds = rects[0];
    // Held within what 28.4 fixed point holds.
    auto fix = [](LONG v) { return static_cast<FIX>(std::clamp<LONG>(v, -(1 << 26), 1 << 26) * 16); };
    for (const RECTL& r : copy) {
        // The move supplies the top left corner and the close supplies the last edge, so three
        // corners complete the rectangle.
        const POINTFIX corners[3] = {{fix(r.right), fix(r.top)}, {fix(r.right), fix(r.bottom)}, {fix(r.left), fix(r.bottom)}};
        if (!PATHOBJ_bMoveTo(path, POINTFIX{fix(r.left), fix(r.top)}) || !PATHOBJ_bPolyLineTo(path, corners, 3) ||
            !PATHOBJ_bCloseFigure(path)) {
            EngDeletePath(path);
            return FALSE;
        }
        bounds = RECTL{std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
                       std::max(bounds.bottom, r.bottom)};
    }
    EngDeletePath(c->path);
    c->path = path;
    c->rects = std::move(copy);
    c->co.rclBounds = bounds;
    c->co.iDComplexity = DC_COMPLEX;
    c->co.iFComplexity = 3;
    ++c->co.iUniq;
    return TRUE;
}

// Rewinds the enumeration for both kinds of clip. The kind, order and "all" arguments are ignored.
// With five rectangles a limit of 4 answers 0xFFFFFFFF and a limit of 5 or 0 answers 5;
// CLIPOBJ_bEnum gives all five either way.
ULONG CLIPOBJ_cEnumStart(CLIPOBJ* clip, BOOL, ULONG, ULONG, ULONG limit)
{
    CClip* c = ClipOf(clip);
    if (!c) return 0;
    c->enumerated = false;
    c->next = 0;
    if (c->co.iDComplexity == DC_TRIVIAL) return 0;
    if (c->rects.empty()) return 1;
    // More rectangles than the caller wants counted are answered as "many".
    return limit && c->rects.size() > limit ? 0xFFFFFFFF : static_cast<ULONG>(c->rects.size());
}

// FALSE can still come with rectangles, so a caller reads the count first. With 14 rectangles and
// a buffer of 100 bytes there is room for (100 - 4) / 16 = 6, so the calls give 6 and TRUE, 6 and
// TRUE, then 2 and FALSE.
BOOL CLIPOBJ_bEnum(CLIPOBJ* clip, ULONG bytes, ULONG* rects)
{
    CClip* c = ClipOf(clip);
    if (!c || !rects || bytes < sizeof(ENUMRECTS)) return FALSE;
    auto* out = reinterpret_cast<ENUMRECTS*>(rects);
    out->c = 0;
    if (!c->rects.empty()) {
        // As many rectangles as the buffer holds; TRUE while more follow.
        const size_t room = (bytes - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
        while (out->c < room && c->next < c->rects.size()) out->arcl[out->c++] = c->rects[c->next++];
        return c->next < c->rects.size() ? TRUE : FALSE;
    }
    // A clip without a list gives its bounds once and a count of 0 after that; a trivial clip
    // gives 0 from the start.
    if (!c->enumerated && c->co.iDComplexity != DC_TRIVIAL) {
        out->c = 1;
        out->arcl[0] = c->co.rclBounds;
    }
    c->enumerated = true;
    return FALSE;
}

PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip)
{
    CClip* c = ClipOf(clip);
    if (!c || c->co.iDComplexity != DC_COMPLEX || !c->path) return nullptr;
    auto* copy = new (std::nothrow) CPath;
    if (!copy) return nullptr;
    try {
        *copy = *PathOf(c->path);
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    // The copy carries over the cursor of the path the clip was set from, which may have been
    // partly enumerated.
    copy->cursor = 0;
    return &copy->po;
}

BRUSHOBJ* PlvBrushCreateSolid(ULONG deviceColor)
{
    auto* b = new (std::nothrow) CBrush;
    if (!b) return nullptr;
    b->bo.iSolidColor = deviceColor;
    return &b->bo;
}

void PlvBrushDelete(BRUSHOBJ* brush)
{
    delete reinterpret_cast<CBrush*>(brush);
}

// Meant to be called from within the driver's realize callback. The memory is zero-filled, and a
// second call replaces the first block, so earlier pointers must not be used afterwards.
PVOID BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* brush, ULONG bytes)
{
    auto* b = reinterpret_cast<CBrush*>(brush);
    if (!b || bytes == 0) return nullptr;
    try {
        b->realization.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    b->bo.pvRbrush = b->realization.data();
    return b->bo.pvRbrush;
}

PVOID BRUSHOBJ_pvGetRbrush(BRUSHOBJ* brush)
{
    auto* b = reinterpret_cast<CBrush*>(brush);
    if (!b) return nullptr;
    // A realization already present is returned as it is, and a solid brush has no callback and
    // answers null.
    if (!b->bo.pvRbrush && b->realize && !b->asked) {
        b->asked = true;
        // A refusal clears the pointer even when the driver had allocated memory before it failed.
        if (!b->realize(&b->bo, b->target, b->pattern, nullptr, b->xlate, b->hatch)) b->bo.pvRbrush = nullptr;
    }
    return b->bo.pvRbrush;
}

BRUSHOBJ* PlvBrushCreateRealized(PFN_DrvRealizeBrush realize, SURFOBJ* target, SURFOBJ* pattern, XLATEOBJ* xlate,
                                 ULONG hatch)
{
    auto* b = new (std::nothrow) CBrush;
    if (!b) return nullptr;
    b->bo.iSolidColor = 0xFFFFFFFF;
    b->realize = realize;
    b->target = target;
    b->pattern = pattern;
    b->xlate = xlate;
    b->hatch = hatch;
    return &b->bo;
}

HSURF EngCreateBitmap(SIZEL size, LONG rowBytes, ULONG format, FLONG flags, PVOID bits)
{
    const ULONG bpp = BitsPerPixel(format);
    if (bpp == 0 || size.cx <= 0 || size.cy <= 0 || size.cx > 65535 || size.cy > 65535) return nullptr;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 gives
    // 32 bytes.
    const LONG minimum = static_cast<LONG>((static_cast<ULONGLONG>(size.cx) * bpp + 31) / 32 * 4);
    const LONG stride = rowBytes == 0 ? minimum : rowBytes;
    // A caller's own row distance need not be a multiple of 4 but must hold the pixels: 30 bytes
    // pass for that row, 29 do not. Negative distances fail here too.
    if (stride < (static_cast<LONGLONG>(size.cx) * bpp + 7) / 8) return nullptr;
    auto* b = new (std::nothrow) CBitmap;
    if (!b) return nullptr;
    try {
        b->bits.assign(static_cast<size_t>(stride) * static_cast<size_t>(size.cy), 0);
    } catch (const std::bad_alloc&) {
        delete b;
        return nullptr;
    }
    // Reads full rows, padding included, so the source must hold the row distance times the
    // height.
    if (bits) std::copy(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + b->bits.size(), b->bits.begin());
    SURFOBJ& so = b->so;
    so.hsurf = reinterpret_cast<HSURF>(b);
    so.sizlBitmap = size;
    so.cjBits = static_cast<ULONG>(b->bits.size());
    so.pvBits = b->bits.data();
    so.iBitmapFormat = format;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = static_cast<USHORT>(flags & BMF_TOPDOWN);
    if (flags & BMF_TOPDOWN) {
        so.pvScan0 = b->bits.data();
        so.lDelta = stride;
    } else {
        // The last stored row is the top one. With 3 rows of 8 bytes this is offset 16 and lDelta
        // is -8, so pvScan0 + y * lDelta finds row y in either order.
        so.pvScan0 = b->bits.data() + static_cast<size_t>(stride) * static_cast<size_t>(size.cy - 1);
        so.lDelta = -stride;
    }
    return so.hsurf;
}

SURFOBJ* EngLockSurface(HSURF surface)
{
    return surface ? &reinterpret_cast<CBitmap*>(surface)->so : nullptr;
}

// Locks are not counted, so there is nothing to release; the surface lives until EngDeleteSurface.
void EngUnlockSurface(SURFOBJ*)
{
}

BOOL EngDeleteSurface(HSURF surface)
{
    if (!surface) return FALSE;
    delete reinterpret_cast<CBitmap*>(surface);
    return TRUE;
}

XLATEOBJ* PlvXlateCreate(const ULONG* table, ULONG count)
{
    auto* x = new (std::nothrow) CXlate;
    if (!x) return nullptr;
    if (table && count) {
        try {
            x->table.assign(table, table + count);
        } catch (const std::bad_alloc&) {
            delete x;
            return nullptr;
        }
        // The flag is set once the table has been copied, so the record never announces a table it
        // does not hold.
        x->xo.flXlate = XO_TABLE;
        x->xo.cEntries = count;
        x->xo.pulXlate = x->table.data();
    }
    return &x->xo;
}

XLATEOBJ* PlvXlateCreateBitfields(ULONG red, ULONG green, ULONG blue)
{
    auto* x = new (std::nothrow) CXlate;
    if (!x) return nullptr;
    x->bitfields = true;
    x->masks[0] = red;
    x->masks[1] = green;
    x->masks[2] = blue;
    return &x->xo;
}

void PlvXlateDelete(XLATEOBJ* xlate)
{
    delete reinterpret_cast<CXlate*>(xlate);
}

// The table is tried first, then the bit fields; without either the colour passes through. With
// 5-6-5 masks the pixel 0x07E0 has a full green field and gives 0x00FF00.
ULONG XLATEOBJ_iXlate(XLATEOBJ* xlate, ULONG color)
{
    if (!xlate) return color;
    if (xlate->flXlate & XO_TABLE) return color < xlate->cEntries ? xlate->pulXlate[color] : 0;
    const CXlate* x = reinterpret_cast<const CXlate*>(xlate);
    if (!x->bitfields) return color;
    return (ULONG{PlvMaskChannel(color, x->masks[0])} << 16) | (ULONG{PlvMaskChannel(color, x->masks[1])} << 8) |
           PlvMaskChannel(color, x->masks[2]);
}

BOOL EngTransparentBlt(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, ULONG, ULONG)
{
    ++g_fallbackCalls;
    return FALSE;
}

BOOL EngAlphaBlend(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*)
{
    ++g_fallbackCalls;
    return FALSE;
}

BOOL EngBitBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*, ULONG)
{
    ++g_fallbackCalls;
    return FALSE;
}

BOOL EngStretchBltROP(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*,
                      POINTL*, ULONG, BRUSHOBJ*, ULONG)
{
    ++g_fallbackCalls;
    return FALSE;
}

ULONG PlvEngFallbackCalls()
{
    return g_fallbackCalls;
}

namespace {

// Counts lines, parallelogram blits and gradient fills apart from the blits counted in
// g_fallbackCalls.
std::atomic<ULONG> g_drawCalls{0};

} // namespace

BOOL EngLineTo(SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, LONG, LONG, LONG, LONG, RECTL*, MIX)
{
    ++g_drawCalls;
    return FALSE;
}

BOOL EngPlgBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, POINTFIX*, RECTL*,
               POINTL*, ULONG)
{
    ++g_drawCalls;
    return FALSE;
}

BOOL EngGradientFill(SURFOBJ*, CLIPOBJ*, XLATEOBJ*, TRIVERTEX*, ULONG, PVOID, ULONG, RECTL*, POINTL*, ULONG)
{
    ++g_drawCalls;
    return FALSE;
}

ULONG PlvEngDrawCalls()
{
    return g_drawCalls;
}

BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG color)
{
    if (!surface || !rect) return FALSE;
    if (surface->iType != STYPE_BITMAP || !surface->pvScan0) return TRUE;
    ULONG bits = 0;
    switch (surface->iBitmapFormat) {
    case BMF_8BPP: bits = 8; break;
    case BMF_16BPP: bits = 16; break;
    case BMF_32BPP: bits = 32; break;
    default: return TRUE; // packed formats are not erased here
    }
    // Accepts rectangles with swapped edges. One that lies outside the bitmap ends with left >=
    // right or top >= bottom, and the loops do not run.
    const LONG left = std::max<LONG>(0, std::min(rect->left, rect->right));
    const LONG right = std::min<LONG>(surface->sizlBitmap.cx, std::max(rect->left, rect->right));
    const LONG top = std::max<LONG>(0, std::min(rect->top, rect->bottom));
    const LONG bottom = std::min<LONG>(surface->sizlBitmap.cy, std::max(rect->top, rect->bottom));
    for (LONG y = top; y < bottom; ++y) {
        BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(y) * surface->lDelta;
        for (LONG x = left; x < right; ++x) {
            BYTE* pixel = row + static_cast<size_t>(x) * (bits / 8);
            // Stores the low byte first: the 16-bit colour 0x1234 is written as 0x34, 0x12.
            for (ULONG b = 0; b < bits / 8; ++b) pixel[b] = static_cast<BYTE>(color >> (8 * b));
        }
    }
    return TRUE;
}

XFORMOBJ* PlvXformCreate(const XFORML& matrix)
{
    auto* x = new (std::nothrow) CXform;
    if (!x) return nullptr;
    x->m = matrix;
    return &x->xo;
}

void PlvXformDelete(XFORMOBJ* xform)
{
    delete reinterpret_cast<CXform*>(xform);
}

// Tests from the most general kind down, so a scale that also moves answers GX_SCALE. The
// comparisons are exact: a factor of 1.0001 is already a scale.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* matrix)
{
    if (!xform) return GX_GENERAL;
    const XFORML& m = reinterpret_cast<CXform*>(xform)->m;
    if (matrix) *matrix = m;
    if (m.eM12 != 0.0f || m.eM21 != 0.0f) return GX_GENERAL;
    if (m.eM11 != 1.0f || m.eM22 != 1.0f) return GX_SCALE;
    if (m.eDx != 0.0f || m.eDy != 0.0f) return GX_OFFSET;
    return GX_IDENTITY;
}

BOOL XFORMOBJ_bApplyXform(XFORMOBJ* xform, ULONG mode, ULONG count, const POINTL* in, POINTL* out)
{
    if (!xform || (count && (!in || !out)) || (mode != XF_LTOL && mode != XF_LTOFX)) return FALSE;
    const XFORML& m = reinterpret_cast<CXform*>(xform)->m;
    const double scale = mode == XF_LTOFX ? 16.0 : 1.0;
    for (ULONG i = 0; i < count; ++i) {
        const double x = in[i].x, y = in[i].y;
        // Scaling before rounding keeps the sub-pixel part: 1.3 gives 21 in 28.4 (20.8 rounded)
        // but 1 in whole units. Halves round away from zero. Both inputs were read above, so in
        // and out may be the same array.
        out[i].x = static_cast<LONG>(std::lround((x * m.eM11 + y * m.eM21 + m.eDx) * scale));
        out[i].y = static_cast<LONG>(std::lround((x * m.eM12 + y * m.eM22 + m.eDy) * scale));
    }
    return TRUE;
}
