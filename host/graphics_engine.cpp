#include "host/graphics_engine.h"

#include "platform/ddi_draw.h"
#include "platform/gdi_paths.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace plvhost {

namespace {

using PFN_DrvStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                          BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, void*, POINTL*,
                                   RECTL*, RECTL*, POINTL*, ULONG);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);

FIX Fix(double v)
{
    const double scaled = v * 16;
    if (std::isnan(scaled)) return 0;
    return static_cast<FIX>(std::lround(std::clamp(scaled, -1073741824.0, 1073741824.0)));
}

// The device colour of a COLORREF: blue in the low byte.
ULONG DeviceColor(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

template <typename Fn> Fn Hooked(const CDriverDevice& device, ULONG index, FLONG hook)
{
    if (!(device.hooks & hook)) return nullptr;
    return reinterpret_cast<Fn>(FindDriverFunction(device.table, index));
}

// The clip object of the DC's clip; null for a trivial one. A region is given as its rectangles
// (DC_COMPLEX for more than one). A clip of a rectangle and paths is given as its paths (each
// narrowed by nothing more), as the driver clips by one path at a time: the first path stands
// for the intersection.
CLIPOBJ* MakeClip(const CPlvClip& c)
{
    if (c.Trivial()) return nullptr;
    CLIPOBJ* clip = EngCreateClip();
    if (!clip) return nullptr;
    if (c.paths.empty() && c.region) {
        std::vector<RECTL> rects;
        for (const RECT& r : *c.region) rects.push_back(RECTL{r.left, r.top, r.right, r.bottom});
        // Without memory for them all, the rectangle that bounds them: a little more shows,
        // never the whole page.
        if (!PlvClipSetRectangles(clip, rects.data(), static_cast<ULONG>(rects.size())))
            PlvClipSetRectangle(clip, RECTL{c.rect->left, c.rect->top, c.rect->right, c.rect->bottom});
        return clip;
    }
    if (c.paths.empty()) {
        PlvClipSetRectangle(clip, RECTL{c.rect->left, c.rect->top, c.rect->right, c.rect->bottom});
        return clip;
    }
    PATHOBJ* path = MakeEnginePath(c.paths.front());
    if (path) PlvClipSetPath(clip, path);
    EngDeletePath(path);
    return clip;
}

struct CLine
{
    LINEATTRS attrs{};
    std::vector<FLOAT_LONG> style;
};

void MakeLine(const CPlvPen& pen, CLine* line)
{
    const DWORD ps = pen.style;
    const double width = pen.width;
    if ((ps & PS_TYPE_MASK) == PS_GEOMETRIC || width > 1.5) {
        line->attrs.fl = LA_GEOMETRIC;
        line->attrs.elWidth.e = static_cast<float>(std::max(1.0, width));
        line->attrs.iJoin = (ps & PS_JOIN_MASK) == PS_JOIN_BEVEL  ? JOIN_BEVEL
                            : (ps & PS_JOIN_MASK) == PS_JOIN_MITER ? JOIN_MITER
                                                                    : JOIN_ROUND;
        line->attrs.iEndCap = (ps & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE
                              : (ps & PS_ENDCAP_MASK) == PS_ENDCAP_FLAT ? ENDCAP_BUTT
                                                                        : ENDCAP_ROUND;
        line->attrs.eMiterLimit = static_cast<float>(pen.miterLimit);
        const double w = line->attrs.elWidth.e;
        std::vector<double> dashes;
        switch (ps & PS_STYLE_MASK) {
        case PS_DASH: dashes = {3 * w, w}; break;
        case PS_DOT: dashes = {w, w}; break;
        case PS_DASHDOT: dashes = {3 * w, w, w, w}; break;
        case PS_DASHDOTDOT: dashes = {3 * w, w, w, w, w, w}; break;
        case PS_USERSTYLE: dashes = pen.dashes; break;
        default: break;
        }
        for (double d : dashes) line->style.push_back(FLOAT_LONG{.e = static_cast<float>(std::max(1.0, d))});
    } else {
        line->attrs.elWidth.l = 1;
        std::vector<LONG> dashes;
        switch (ps & PS_STYLE_MASK) {
        case PS_DASH: dashes = {6, 2}; break;
        case PS_DOT: dashes = {1, 1}; break;
        case PS_DASHDOT: dashes = {3, 2, 1, 2}; break;
        case PS_DASHDOTDOT: dashes = {3, 1, 1, 1, 1, 1}; break;
        default: break;
        }
        for (LONG d : dashes) line->style.push_back(FLOAT_LONG{.l = d});
    }
    if (!line->style.empty()) {
        line->attrs.fl |= LA_STYLED;
        line->attrs.cstyle = static_cast<ULONG>(line->style.size());
        line->attrs.pstyle = line->style.data();
    }
}

BOOL Count(BOOL answer, CEngineCounts* counts)
{
    if (counts) ++(answer ? counts->drawn : counts->refused);
    return answer;
}

BOOL Unhooked(CEngineCounts* counts)
{
    if (counts) ++counts->unhooked;
    return FALSE;
}

BOOL DrawPath(const CDriverDevice& device, const CPlvDrawing& d, CEngineCounts* counts)
{
    std::unique_ptr<PATHOBJ, void (*)(PATHOBJ*)> path(MakeEnginePath(d.path), EngDeletePath);
    if (!path) return TRUE; // nothing to draw
    if (d.ellipse) path->fl |= PO_ELLIPSE;
    std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(d.clip), EngDeleteClip);
    // A hatched brush is realized by the driver: its lines in the brush's colour over the
    // background colour, or over what lies beneath when the background mode is transparent.
    const bool hatched = d.brush.style == BS_HATCHED && d.brush.hatch < 6;
    const ULONG hatchColors[2] = {DeviceColor(d.bkColor), DeviceColor(d.brush.color)};
    std::unique_ptr<XLATEOBJ, void (*)(XLATEOBJ*)> hatchXlate(hatched ? PlvXlateCreate(hatchColors, 2) : nullptr,
                                                              PlvXlateDelete);
    const auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(FindDriverFunction(device.table, INDEX_DrvRealizeBrush));
    std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> fill(
        hatched && hatchXlate && realize
            ? PlvBrushCreateRealized(realize, device.surface, nullptr, hatchXlate.get(), d.brush.hatch)
            : PlvBrushCreateSolid(DeviceColor(d.brush.color)),
        PlvBrushDelete);
    std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> stroke(PlvBrushCreateSolid(DeviceColor(d.pen.color)),
                                                          PlvBrushDelete);
    // The pen's width and dashes are already device pixels: the transform the driver is given
    // for geometric lines is the identity.
    std::unique_ptr<XFORMOBJ, void (*)(XFORMOBJ*)> identity(PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0}),
                                                            PlvXformDelete);
    CLine line;
    MakeLine(d.pen, &line);
    const MIX rop = static_cast<MIX>(d.rop2) & 0xFF;
    const MIX mix = rop | ((hatched && d.bkMode == TRANSPARENT ? R2_NOP : rop) << 8);
    const FLONG mode = d.fillMode == WINDING ? FP_WINDINGMODE : FP_ALTERNATEMODE;
    switch (d.kind) {
    case CPlvDrawing::EKind::Stroke: {
        const auto fn = Hooked<PFN_DrvStrokePath>(device, INDEX_DrvStrokePath, HOOK_STROKEPATH);
        if (!fn) return Unhooked(counts);
        return Count(fn(device.surface, path.get(), clip.get(), identity.get(), stroke.get(), nullptr, &line.attrs, mix),
                     counts);
    }
    case CPlvDrawing::EKind::Fill: {
        const auto fn = Hooked<PFN_DrvFillPath>(device, INDEX_DrvFillPath, HOOK_FILLPATH);
        if (!fn) return Unhooked(counts);
        return Count(fn(device.surface, path.get(), clip.get(), fill.get(), nullptr, mix, mode), counts);
    }
    default: {
        const auto fn = Hooked<PFN_DrvStrokeAndFillPath>(device, INDEX_DrvStrokeAndFillPath, HOOK_STROKEANDFILLPATH);
        if (!fn) return Unhooked(counts);
        return Count(fn(device.surface, path.get(), clip.get(), identity.get(), stroke.get(), &line.attrs, fill.get(),
                        nullptr, mix, mode),
                     counts);
    }
    }
}

BOOL DrawBitmap(const CDriverDevice& device, const CPlvDrawing& d, CEngineCounts* counts)
{
    const auto fn = Hooked<PFN_DrvStretchBlt>(device, INDEX_DrvStretchBlt, HOOK_STRETCHBLT);
    if (!fn || d.rop != 0x00CC0020) return Unhooked(counts);
    HSURF bitmap = nullptr;
    XLATEOBJ* xlate = nullptr;
    if (!PlvEngCreateDibSurface(d.dibInfo.data(), d.dibInfo.size(), d.dibBits.data(), d.dibBits.size(), &bitmap,
                                &xlate))
        return Count(FALSE, counts);
    SURFOBJ* source = EngLockSurface(bitmap);
    std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(d.clip), EngDeleteClip);
    RECTL target{d.target.left, d.target.top, d.target.right, d.target.bottom};
    // A DIB's source rectangle counts rows from its top as the caller sees the picture.
    RECTL from{d.source.left, d.source.top, d.source.right, d.source.bottom};
    const BOOL ok = source ? fn(device.surface, source, nullptr, clip.get(), xlate, nullptr, nullptr, &target, &from,
                                nullptr, 0 /* COLORONCOLOR */)
                           : FALSE;
    if (source) EngUnlockSurface(source);
    EngDeleteSurface(bitmap);
    PlvXlateDelete(xlate);
    return Count(ok, counts);
}

} // namespace

PATHOBJ* MakeEnginePath(const CPlvPath& points)
{
    if (points.empty()) return nullptr;
    PATHOBJ* path = EngCreatePath();
    if (!path) return nullptr;
    size_t i = 0;
    while (i < points.size()) {
        PATHOBJ_bMoveTo(path, POINTFIX{Fix(points[i].x), Fix(points[i].y)});
        bool closed = (points[i].type & PT_CLOSEFIGURE) != 0;
        ++i;
        // Runs of lines or of curves up to the next figure.
        while (i < points.size() && (points[i].type & ~PT_CLOSEFIGURE) != PT_MOVETO && !closed) {
            const BYTE kind = points[i].type & ~PT_CLOSEFIGURE;
            std::vector<POINTFIX> run;
            while (i < points.size() && (points[i].type & ~PT_CLOSEFIGURE) == kind) {
                run.push_back(POINTFIX{Fix(points[i].x), Fix(points[i].y)});
                closed = (points[i].type & PT_CLOSEFIGURE) != 0;
                ++i;
                if (closed) break;
            }
            if (kind == PT_BEZIERTO) run.resize(run.size() - run.size() % 3);
            if (run.empty()) continue;
            if (kind == PT_BEZIERTO) PATHOBJ_bPolyBezierTo(path, run.data(), static_cast<ULONG>(run.size()));
            else PATHOBJ_bPolyLineTo(path, run.data(), static_cast<ULONG>(run.size()));
        }
        if (closed) PATHOBJ_bCloseFigure(path);
    }
    return path;
}

BOOL DrawOnDevice(const CDriverDevice& device, const CPlvDrawing& drawing, CEngineCounts* counts)
{
    switch (drawing.kind) {
    case CPlvDrawing::EKind::Stroke:
    case CPlvDrawing::EKind::Fill:
    case CPlvDrawing::EKind::StrokeAndFill:
        return DrawPath(device, drawing, counts);
    case CPlvDrawing::EKind::Bitmap:
        return DrawBitmap(device, drawing, counts);
    default:
        // Text reaches the driver from the metafile player's own road so far.
        return Unhooked(counts);
    }
}

} // namespace plvhost
