#include "host/graphics_engine.h"

#include "platform/ddi_draw.h"
#include "platform/ddi_text.h"
#include "platform/gdi_paths.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace plvhost {

namespace {

// ExtTextOutW's option: the characters are glyph indexes of the font's face, not text.
constexpr UINT kGlyphIndexes = 0x0010;

using PFN_DrvStrokePath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                          BRUSHOBJ*, POINTL*, MIX, FLONG);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, void*, POINTL*,
                                   RECTL*, RECTL*, POINTL*, ULONG);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
                                MIX);
using PFN_DrvQueryFont = IFIMETRICS* (*)(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*);
using PFN_DrvQueryFontTree = PVOID (*)(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*);
using PFN_DrvQueryAdvanceWidths = BOOL (*)(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG);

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

using PFN_DrvBitBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*,
                               POINTL*, ULONG);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*);
using PFN_DrvStretchBltROP = BOOL (*)(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, void*, POINTL*, RECTL*,
                                      RECTL*, POINTL*, ULONG, BRUSHOBJ*, ULONG);
using PFN_DrvAlphaBlend = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, BLENDOBJ*);
using PFN_DrvTransparentBlt = BOOL (*)(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, RECTL*, ULONG, ULONG);

// The entry of an indexed DIB's colour table that holds `colour` (a value past any index when
// none does: then no pixel is left out).
ULONG TableIndex(const std::vector<BYTE>& info, COLORREF colour)
{
    if (info.size() < 40) return 0xFFFFFFFF;
    const auto u32 = [&](size_t at) {
        return static_cast<DWORD>(info[at] | (info[at + 1] << 8) | (info[at + 2] << 16) |
                                  (static_cast<DWORD>(info[at + 3]) << 24));
    };
    const size_t header = u32(0);
    const WORD bits = static_cast<WORD>(info[14] | (info[15] << 8));
    const DWORD used = u32(32);
    const size_t entries = used ? used : bits <= 8 ? (size_t{1} << bits) : 0;
    for (size_t i = 0; i < entries && header <= info.size() && i < (info.size() - header) / 4; ++i) {
        const BYTE* q = info.data() + header + i * 4;
        if (RGB(q[2], q[1], q[0]) == (colour & 0xFFFFFF)) return static_cast<ULONG>(i);
    }
    return 0xFFFFFFFF;
}

// The source DIB of a blit as an engine bitmap with its colour translation.
struct CBlitSource
{
    HSURF handle = nullptr;
    SURFOBJ* surface = nullptr;
    XLATEOBJ* xlate = nullptr;
    CBlitSource() = default;
    CBlitSource(const CBlitSource&) = delete;
    CBlitSource& operator=(const CBlitSource&) = delete;
    ~CBlitSource()
    {
        if (surface) EngUnlockSurface(surface);
        if (handle) EngDeleteSurface(handle);
        PlvXlateDelete(xlate);
    }
};

// A bit-block transfer as the core hands it on: an alpha blend to DrvAlphaBlend, a transparent
// transfer to DrvTransparentBlt, one without source to DrvBitBlt; with a source, one to one a
// source copy to DrvCopyBits and other operations to DrvBitBlt, stretched (or mirrored) a source
// copy to DrvStretchBlt and other operations to DrvStretchBltROP. What the surface does not hook
// goes to the engine's own function of the kind, whose answer it is.
BOOL DrawBitmap(const CDriverDevice& device, const CPlvDrawing& d, CEngineCounts* counts)
{
    CBlitSource source;
    const bool withSource = !d.dibInfo.empty();
    if (withSource) {
        if (!PlvEngCreateDibSurface(d.dibInfo.data(), d.dibInfo.size(), d.dibBits.data(), d.dibBits.size(),
                                    &source.handle, &source.xlate))
            return Count(FALSE, counts);
        source.surface = EngLockSurface(source.handle);
        if (!source.surface) return Count(FALSE, counts);
    } else if (d.blit != CPlvDrawing::EBlit::Rop) {
        return Count(FALSE, counts);
    }
    std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(d.clip), EngDeleteClip);
    RECTL target{d.target.left, d.target.top, d.target.right, d.target.bottom};
    // A DIB's source rectangle counts rows from its top as the caller sees the picture.
    RECTL from{d.source.left, d.source.top, d.source.right, d.source.bottom};
    SURFOBJ* s = source.surface;
    XLATEOBJ* x = source.xlate;
    const auto engine = [&](BOOL answer) {
        if (counts) ++counts->unhooked;
        return answer;
    };
    if (d.blit == CPlvDrawing::EBlit::AlphaBlend) {
        BLENDOBJ blend{d.blend};
        if (const auto fn = Hooked<PFN_DrvAlphaBlend>(device, INDEX_DrvAlphaBlend, HOOK_ALPHABLEND))
            return Count(fn(device.surface, s, clip.get(), x, &target, &from, &blend), counts);
        return engine(EngAlphaBlend(device.surface, s, clip.get(), x, &target, &from, &blend));
    }
    if (d.blit == CPlvDrawing::EBlit::Transparent) {
        // The hook takes the source's pixel value, which for the engine's bitmaps of 16 bits or
        // more is the device colour; an indexed source's is the entry of its table.
        ULONG colour = DeviceColor(d.transparent);
        if (s->iBitmapFormat <= BMF_8BPP) colour = TableIndex(d.dibInfo, d.transparent);
        if (const auto fn = Hooked<PFN_DrvTransparentBlt>(device, INDEX_DrvTransparentBlt, HOOK_TRANSPARENTBLT))
            return Count(fn(device.surface, s, clip.get(), x, &target, &from, colour, 0), counts);
        return engine(EngTransparentBlt(device.surface, s, clip.get(), x, &target, &from, colour, 0));
    }
    const ULONG rop3 = (d.rop >> 16) & 0xFF;
    const ULONG rop4 = rop3 | (rop3 << 8);
    // The brush for operations with a pattern: hatched brushes realized by the driver.
    const bool hatched = d.brush.style == BS_HATCHED && d.brush.hatch < 6;
    const ULONG hatchColors[2] = {DeviceColor(d.bkColor), DeviceColor(d.brush.color)};
    std::unique_ptr<XLATEOBJ, void (*)(XLATEOBJ*)> hatchXlate(hatched ? PlvXlateCreate(hatchColors, 2) : nullptr,
                                                              PlvXlateDelete);
    const auto realize = reinterpret_cast<PFN_DrvRealizeBrush>(FindDriverFunction(device.table, INDEX_DrvRealizeBrush));
    std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> brush(
        d.brush.Null() ? nullptr
        : hatched && hatchXlate && realize
            ? PlvBrushCreateRealized(realize, device.surface, nullptr, hatchXlate.get(), d.brush.hatch)
            : PlvBrushCreateSolid(DeviceColor(d.brush.color)),
        PlvBrushDelete);
    POINTL origin{from.left, from.top};
    const bool oneToOne = withSource && target.right - target.left == from.right - from.left &&
                          target.bottom - target.top == from.bottom - from.top;
    if (!withSource || oneToOne) {
        if (withSource && rop3 == 0xCC) {
            if (const auto fn = Hooked<PFN_DrvCopyBits>(device, INDEX_DrvCopyBits, HOOK_COPYBITS))
                return Count(fn(device.surface, s, clip.get(), x, &target, &origin), counts);
        }
        if (const auto fn = Hooked<PFN_DrvBitBlt>(device, INDEX_DrvBitBlt, HOOK_BITBLT))
            return Count(fn(device.surface, s, nullptr, clip.get(), x, &target, withSource ? &origin : nullptr, nullptr,
                            brush.get(), nullptr, rop4),
                         counts);
        return engine(EngBitBlt(device.surface, s, nullptr, clip.get(), x, &target, withSource ? &origin : nullptr,
                                nullptr, brush.get(), nullptr, rop4));
    }
    const ULONG mode = static_cast<ULONG>(d.stretchMode);
    if (rop3 == 0xCC) {
        if (const auto fn = Hooked<PFN_DrvStretchBlt>(device, INDEX_DrvStretchBlt, HOOK_STRETCHBLT))
            return Count(fn(device.surface, s, nullptr, clip.get(), x, nullptr, nullptr, &target, &from, nullptr, mode),
                         counts);
    }
    if (const auto fn = Hooked<PFN_DrvStretchBltROP>(device, INDEX_DrvStretchBltROP, HOOK_STRETCHBLTROP))
        return Count(fn(device.surface, s, nullptr, clip.get(), x, nullptr, nullptr, &target, &from, nullptr, mode,
                        brush.get(), rop4),
                     counts);
    return engine(EngStretchBltROP(device.surface, s, nullptr, clip.get(), x, nullptr, nullptr, &target, &from, nullptr,
                                   mode, brush.get(), rop4));
}


// A text position in whole device pixels. The numbers come from the document: a far or
// non-finite position is held to a range in which the sums made of two positions still fit.
LONG DeviceUnits(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<LONG>(std::lround(std::clamp(value, -536870912.0, 536870912.0)));
}

// A factor of the font's transform, held to what a float holds.
FLOATL FontScale(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<FLOATL>(std::clamp(value, -1e30, 1e30));
}

// Every realized font is told apart from the others by the driver's font caches.
ULONG NextFontSerial()
{
    static std::atomic<ULONG> serial{0};
    return ++serial;
}

// How a line of text lies on the device: the drawing's transform (logical to device), the
// baseline (b) and "down" (g) directions of the font's escapement in logical units, and the
// logical length of one design unit of the face.
struct CTextFrame
{
    CPlvMatrix t;
    double bx = 1, by = 0, gx = 0, gy = 1;
    double k = 1;      // logical units per design unit
    double along = 1;  // device length of a logical unit along the world's x axis
    std::pair<double, double> Linear(double x, double y) const
    {
        return {x * t.m11 + y * t.m21, x * t.m12 + y * t.m22};
    }
};

// The frame of a drawing's font at `upem` design units to the em and the face's cell extents
// (design units). The drawing's font height is in device pixels: the logical em is the height
// brought back through the world's vertical scale; a height of 0 is 12 points of the device.
CTextFrame FrameOf(const CDriverDevice& device, const CPlvDrawing& d, double upem, double cellHeight)
{
    CTextFrame f;
    f.t = d.world;
    const CPlvMatrix& t = d.world;
    const double det = t.m11 * t.m22 - t.m12 * t.m21;
    const double e = d.font.lfEscapement * M_PI / 1800;
    // On a page whose y axis points up the escapement still turns counter-clockwise as seen.
    f.bx = std::cos(e);
    f.by = det > 0 ? -std::sin(e) : std::sin(e);
    f.gx = std::sin(e);
    f.gy = det > 0 ? std::cos(e) : -std::cos(e);
    const double vertical = std::max(1e-9, std::hypot(t.m21, t.m22));
    f.along = std::max(1e-9, std::hypot(t.m11, t.m12));
    const double height = d.fontHeight != 0 && std::isfinite(d.fontHeight) ? d.fontHeight : double(d.font.lfHeight);
    double em = height < 0 ? -height : height * upem / std::max(1.0, cellHeight);
    if (em == 0) em = 12.0 * (device.gdi.ulLogPixelsY ? device.gdi.ulLogPixelsY : 600) / 72;
    f.k = em / vertical / upem;
    return f;
}

XFORML FontTransform(const CTextFrame& f)
{
    const auto [b1, b2] = f.Linear(f.bx * f.k, f.by * f.k);
    const auto [g1, g2] = f.Linear(f.gx * f.k, f.gy * f.k);
    return XFORML{FontScale(b1), FontScale(b2), FontScale(g1), FontScale(g2), 0, 0};
}

// What a line is set with besides its glyphs: the face's extents (logical units) and its
// underline and strike-out bars (design units).
struct CTextFace
{
    double ascent = 0, descent = 0;
    double underlineThickness = 0, underlinePosition = 0, strikeHeight = 0;
};

// The clip of a line: the DC's, narrowed to the text rectangle when ETO_CLIPPED asks.
CPlvClip TextClip(const CPlvDrawing& d)
{
    CPlvClip clip = d.clip;
    if (!(d.options & ETO_CLIPPED) || !d.textRect) return clip;
    const RECT& box = *d.textRect;
    auto narrow = [](const RECT& a, const RECT& b) {
        RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        return r;
    };
    clip.rect = clip.rect ? narrow(*clip.rect, box) : box;
    if (clip.region) {
        std::vector<RECT> kept;
        for (const RECT& r : *clip.region) {
            const RECT both = narrow(r, box);
            if (both.right > both.left && both.bottom > both.top) kept.push_back(both);
        }
        // A region narrowed to nothing shows nothing: one empty rectangle says so.
        if (kept.empty()) kept.push_back(RECT{box.left, box.top, box.left, box.top});
        clip.region = std::move(kept);
    }
    return clip;
}

// Places the glyphs of a line along its baseline by their advances (logical units), aligned
// as the alignment asks, and hands them to the text hook with the underline and strike-out
// bars and the opaque box.
BOOL SetLine(const CDriverDevice& device, const CPlvDrawing& d, const CTextFrame& f, const CTextFace& face,
             FONTOBJ* font, const std::vector<HGLYPH>& glyphs, const std::vector<WCHAR>& text,
             const std::vector<double>& advances, FLONG accel, CEngineCounts* counts)
{
    double total = 0;
    for (double a : advances) total += a;
    double along = 0;
    switch (d.textAlign & (TA_RIGHT | TA_CENTER)) {
    case TA_RIGHT: along = -total; break;
    case TA_CENTER: along = -total / 2; break;
    default: break;
    }
    double down = 0; // logical units along "down" from the reference point to the baseline
    if ((d.textAlign & (TA_BASELINE | TA_BOTTOM)) == TA_TOP) down = face.ascent;
    else if ((d.textAlign & (TA_BASELINE | TA_BOTTOM)) == TA_BOTTOM) down = -face.descent;
    const auto [ox, oy] = f.Linear(f.bx * along + f.gx * down, f.by * along + f.gy * down);
    const double originX = d.x + ox, originY = d.y + oy;
    if (glyphs.empty()) return TRUE;
    std::vector<POINTL> positions;
    double pen = 0;
    LONG minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const auto [px, py] = f.Linear(f.bx * pen, f.by * pen);
        const POINTL p{DeviceUnits(originX + px), DeviceUnits(originY + py)};
        positions.push_back(p);
        pen += advances[i];
        for (double e : {-face.ascent, face.descent}) {
            const auto [qx, qy] = f.Linear(f.gx * e, f.gy * e);
            minX = std::min(minX, DeviceUnits(p.x + qx)), maxX = std::max(maxX, DeviceUnits(p.x + qx));
            minY = std::min(minY, DeviceUnits(p.y + qy)), maxY = std::max(maxY, DeviceUnits(p.y + qy));
        }
    }
    const auto [b1, b2] = f.Linear(f.bx, f.by);
    const bool horizontal = std::fabs(b2) < 1e-9 && b1 > 0;
    std::unique_ptr<STROBJ, void (*)(STROBJ*)> str(
        PlvStrCreate(font, glyphs.data(), positions.data(), ULONG(glyphs.size()), text.data(),
                     (horizontal ? SO_HORIZONTAL : 0) | accel, 0, RECTL{minX, minY, maxX + 1, maxY + 1}, 0),
        PlvStrDelete);
    if (!str) return Count(FALSE, counts);
    // Underline and strike-out bars, for text that runs along the page.
    std::vector<RECTL> extra;
    if (horizontal && (d.font.lfUnderline || d.font.lfStrikeOut)) {
        const double g2 = f.Linear(f.gx * f.k, f.gy * f.k).second;
        const double thickness = std::max(1.0, std::fabs(face.underlineThickness * g2));
        const LONG left = positions.front().x, right = DeviceUnits(positions.front().x + f.Linear(f.bx * total, f.by * total).first);
        const LONG base = positions.front().y;
        if (d.font.lfUnderline) {
            const LONG top = base + DeviceUnits(-face.underlinePosition * g2 - thickness / 2);
            extra.push_back(RECTL{left, top, right, top + DeviceUnits(thickness)});
        }
        if (d.font.lfStrikeOut) {
            const LONG top = base - DeviceUnits(face.strikeHeight * g2);
            extra.push_back(RECTL{left, top, right, top + DeviceUnits(thickness)});
        }
        extra.push_back(RECTL{0, 0, 0, 0});
    }
    RECTL opaque{};
    const bool opaqueBox = (d.options & ETO_OPAQUE) && d.textRect && d.textRect->right > d.textRect->left &&
                           d.textRect->bottom > d.textRect->top;
    if (opaqueBox) opaque = RECTL{d.textRect->left, d.textRect->top, d.textRect->right, d.textRect->bottom};
    const auto fn = Hooked<PFN_DrvTextOut>(device, INDEX_DrvTextOut, HOOK_TEXTOUT);
    if (!fn) return Unhooked(counts);
    std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(TextClip(d)), EngDeleteClip);
    std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> fore(PlvBrushCreateSolid(DeviceColor(d.textColor)), PlvBrushDelete);
    std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> back(PlvBrushCreateSolid(DeviceColor(d.bkColor)), PlvBrushDelete);
    const MIX mix = R2_COPYPEN | ((d.bkMode == TRANSPARENT ? R2_NOP : R2_COPYPEN) << 8);
    return Count(fn(device.surface, str.get(), font, clip.get(), extra.empty() ? nullptr : extra.data(),
                    opaqueBox ? &opaque : nullptr, fore.get(), back.get(), nullptr, mix),
                 counts);
}

// The logical advance of each character the drawing gives (device pixels along the world's x
// axis brought back), or 0 where it gives none.
double GivenAdvance(const CPlvDrawing& d, const CTextFrame& f, size_t i)
{
    return i < d.advances.size() ? d.advances[i] / f.along : 0;
}

// The driver's device font whose face the logical font names: its 1-based number with its
// metrics, or 0.
ULONG DeviceFontOf(const CDriverDevice& device, const LOGFONTW& logical, IFIMETRICS** metrics)
{
    const auto query = reinterpret_cast<PFN_DrvQueryFont>(FindDriverFunction(device.table, INDEX_DrvQueryFont));
    if (!query || !device.surface || !logical.lfFaceName[0]) return 0;
    for (ULONG face = 1;; ++face) {
        ULONG_PTR id = 0;
        IFIMETRICS* ifi = query(device.surface->dhpdev, 0, face, &id);
        if (!ifi) return 0;
        const auto* name = reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
        if (std::u16string_view(name) == std::u16string_view(logical.lfFaceName)) {
            *metrics = ifi;
            return face;
        }
    }
}

// Text in a device font, as the engine sets it: the font realized from the driver's metrics,
// each character's glyph from the font's glyph set, the glyphs placed by the given spacing or
// the driver's advance widths. Nothing (no answer) when the font names no device font: the text
// is then set in an installed face.
std::optional<BOOL> DeviceFontText(const CDriverDevice& device, const CPlvDrawing& d, CEngineCounts* counts)
{
    // Glyph indexes belong to an installed face.
    if (d.options & kGlyphIndexes) return std::nullopt;
    IFIMETRICS* ifi = nullptr;
    const ULONG face = DeviceFontOf(device, d.font, &ifi);
    if (!face) return std::nullopt;
    const auto tree = reinterpret_cast<PFN_DrvQueryFontTree>(FindDriverFunction(device.table, INDEX_DrvQueryFontTree));
    ULONG_PTR id = 0;
    const auto* set = tree ? static_cast<const FD_GLYPHSET*>(tree(device.surface->dhpdev, 0, face, QFT_GLYPHSET, &id))
                           : nullptr;
    if (!set) return std::nullopt;
    const double upem = ifi->fwdUnitsPerEm ? ifi->fwdUnitsPerEm : 1000;
    const double ascent = ifi->fwdWinAscender, descent = ifi->fwdWinDescender;
    const CTextFrame f = FrameOf(device, d, upem, ascent + descent);
    FLONG simulations = 0;
    if (d.font.lfWeight >= 600 && ifi->usWinWeight < 600) simulations |= FO_SIM_BOLD;
    if (d.font.lfItalic && !(ifi->fsSelection & FM_SEL_ITALIC)) simulations |= FO_SIM_ITALIC;
    std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)> font(
        PlvDeviceFontCreate(face, ifi, FontTransform(f), simulations, NextFontSerial()), PlvFontDelete);
    if (!font) return Count(FALSE, counts);
    auto glyphOf = [&](WCHAR c) -> HGLYPH {
        for (ULONG i = 0; i < set->cRuns; ++i) {
            const WCRUN& run = set->awcrun[i];
            if (c >= run.wcLow && c < run.wcLow + run.cGlyphs) return run.phg[c - run.wcLow];
        }
        return ifi->chDefaultChar;
    };
    std::vector<HGLYPH> glyphs;
    std::vector<WCHAR> text;
    for (char16_t c : d.text) {
        glyphs.push_back(glyphOf(static_cast<WCHAR>(c)));
        text.push_back(static_cast<WCHAR>(c));
    }
    // Advances along the baseline in logical units: the given ones, else the driver's widths
    // (28.4 device pixels) brought back through the page's scale.
    const bool given = !d.advances.empty();
    std::vector<USHORT> widths(glyphs.size(), 0);
    const auto advance =
        reinterpret_cast<PFN_DrvQueryAdvanceWidths>(FindDriverFunction(device.table, INDEX_DrvQueryAdvanceWidths));
    if (!given && !glyphs.empty() &&
        (!advance || !advance(device.surface->dhpdev, font.get(), 0, glyphs.data(), widths.data(), ULONG(glyphs.size()))))
        return Count(FALSE, counts);
    const auto [b1, b2] = f.Linear(f.bx, f.by);
    const double scale = std::max(1e-9, std::hypot(b1, b2));
    std::vector<double> advances;
    for (size_t i = 0; i < glyphs.size(); ++i)
        advances.push_back(given ? GivenAdvance(d, f, i) : widths[i] / 16.0 / scale + d.charExtra / f.along);
    CTextFace metrics;
    metrics.ascent = ascent * f.k;
    metrics.descent = descent * f.k;
    metrics.underlineThickness = ifi->fwdUnderscoreSize;
    metrics.underlinePosition = ifi->fwdUnderscorePosition;
    metrics.strikeHeight = ifi->fwdStrikeoutPosition;
    return SetLine(device, d, f, metrics, font.get(), glyphs, text, advances, 0, counts);
}

// A line of text: in a device font the driver offers when the logical font names one, else the
// logical font realized on an installed face at the drawing's transform, its glyphs placed by
// the given spacing (or the face's advances and the character extra), aligned as the alignment
// asks, and handed to the text hook with its underline and strike-out bars.
BOOL DrawText(const CDriverDevice& device, const CPlvDrawing& d, CEngineCounts* counts)
{
    if (d.text.empty()) return TRUE;
    if (const std::optional<BOOL> done = DeviceFontText(device, d, counts)) return *done;
    PLVFACEINFO fm{};
    if (!PlvChooseFace(d.font, &fm)) return Count(FALSE, counts);
    const double upem = fm.unitsPerEm ? fm.unitsPerEm : 2048;
    const CTextFrame f = FrameOf(device, d, upem, double(fm.winAscent + fm.winDescent));
    FLONG type = FO_TYPE_TRUETYPE;
    if (d.font.lfWeight >= 600 && !fm.bold) type |= FO_SIM_BOLD;
    if (d.font.lfItalic && !fm.italic) type |= FO_SIM_ITALIC;
    std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)> font(
        PlvFontCreate(fm.hostPath, fm.family, FontTransform(f), type, NextFontSerial()), PlvFontDelete);
    if (!font) return Count(FALSE, counts);
    const bool glyphIndexes = (d.options & kGlyphIndexes) != 0;
    const bool given = !d.advances.empty();
    // Glyphs and their advances along the baseline (logical units); a surrogate pair is one
    // glyph with the advances of both its units.
    std::vector<HGLYPH> glyphs;
    std::vector<double> advances;
    std::vector<WCHAR> text;
    const std::u16string& s = d.text;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        double dx = GivenAdvance(d, f, i);
        const WCHAR unit = static_cast<WCHAR>(c);
        if (!glyphIndexes && c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
            dx += GivenAdvance(d, f, i);
        }
        const HGLYPH g = glyphIndexes ? HGLYPH(c) : PlvFontGlyph(font.get(), c);
        if (!given) dx = PlvFontAdvance(font.get(), g) * f.k + d.charExtra / f.along;
        glyphs.push_back(g);
        text.push_back(unit);
        advances.push_back(dx);
    }
    CTextFace metrics;
    metrics.ascent = fm.winAscent * f.k;
    metrics.descent = fm.winDescent * f.k;
    metrics.underlineThickness = fm.underlineThickness;
    metrics.underlinePosition = fm.underlinePosition;
    metrics.strikeHeight = fm.winAscent * 0.3;
    return SetLine(device, d, f, metrics, font.get(), glyphs, text, advances, glyphIndexes ? SO_GLYPHINDEX_TEXTOUT : 0,
                   counts);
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
    case CPlvDrawing::EKind::Text:
        return DrawText(device, drawing, counts);
    }
    return Unhooked(counts);
}

} // namespace plvhost
