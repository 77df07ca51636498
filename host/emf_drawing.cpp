#include "host/emf_drawing.h"

#include "host/emf_bitmaps.h"

#include "host/graphics_engine.h"
#include "render/shell/draw_hooks.h"

#include "platform/ddi_draw.h"
#include "platform/ddi.h"
#include "platform/ddi_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace plvhost {

namespace {

// A text position in whole device units. The record's numbers are outside input: a far or
// non-finite position is held to a range in which the sums made of two positions still fit.
LONG DeviceUnits(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<LONG>(std::lround(std::clamp(value, -536870912.0, 536870912.0)));
}

// Record kinds.
enum : DWORD
{
    kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
    kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
    kSetViewportOrg = 12, kEof = 14, kSetMapMode = 17, kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20,
    kSetStretchBltMode = 21, kSetTextAlign = 22, kSetTextColor = 24, kSetBkColor = 25, kMoveTo = 27,
    kIntersectClipRect = 30, kSaveDC = 33, kRestoreDC = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36,
    kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42, kRectangle = 43,
    kLineTo = 54, kSetMiterLimit = 58, kBeginPath = 59, kEndPath = 60, kCloseFigure = 61, kFillPath = 62,
    kStrokeAndFillPath = 63, kStrokePath = 64, kAbortPath = 68, kSelectClipPath = 67, kComment = 70,
    kExtSelectClipRgn = 75, kCreateFont = 82, kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87,
    kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90, kPolyPolygon16 = 91, kExtCreatePen = 95,
    kSetIcmMode = 98, kExtTextOutW = 84, kAngleArc = 41, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47,
    kArcTo = 55, kSetArcDirection = 57,
    kSelectPalette = 48, kCreatePalette = 49, kSetPaletteEntries = 50, kResizePalette = 51, kRealizePalette = 52,
};

DWORD U32(std::span<const BYTE> b, size_t at)
{
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) | (static_cast<DWORD>(b[at + 2]) << 16) |
           (static_cast<DWORD>(b[at + 3]) << 24);
}
LONG S32(std::span<const BYTE> b, size_t at)
{
    return static_cast<LONG>(U32(b, at));
}
SHORT S16(std::span<const BYTE> b, size_t at)
{
    return static_cast<SHORT>(b[at] | (b[at + 1] << 8));
}
float F32(std::span<const BYTE> b, size_t at)
{
    const DWORD bits = U32(b, at);
    float value;
    std::memcpy(&value, &bits, 4);
    return std::isfinite(value) ? value : 0.0f;
}

struct CMatrix
{
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    // This one followed by `s`.
    CMatrix Then(const CMatrix& s) const
    {
        return CMatrix{m11 * s.m11 + m12 * s.m21, m11 * s.m12 + m12 * s.m22, m21 * s.m11 + m22 * s.m21,
                       m21 * s.m12 + m22 * s.m22, dx * s.m11 + dy * s.m21 + s.dx, dx * s.m12 + dy * s.m22 + s.dy};
    }
};

struct CPen
{
    DWORD style = 0;
    double width = 0; // logical units
    DWORD color = 0;
    std::vector<double> dashes; // logical units, user styles
};

struct CBrushDef
{
    DWORD style = 0; // 0 solid, 1 null, 2 hatched
    DWORD color = 0;
    DWORD hatch = 0; // the hatch style of a hatched brush
};

struct CObject
{
    enum class EKind { Pen, Brush, Font } kind;
    CPen pen;
    CBrushDef brush;
    LOGFONTW font{};
};

// The figures of a path being built, in device FIX.
struct CFigure
{
    std::vector<POINTFIX> points;
    std::vector<bool> curve; // per point after the first: true for a curve point
    bool closed = false;
};

// A device-space clip: none, a rectangle, a path of device FIX points, or the union of
// rectangles that do not overlap (a region's).
struct CClipState
{
    int kind = 0; // 0 none, 1 rectangle, 2 path, 3 rectangles
    RECTL rect{};
    std::vector<CFigure> figures;
    std::vector<RECTL> rects;
};

struct CState
{
    // The logical palette selected (its object index; 0 the default palette).
    DWORD palette = 0;
    DWORD mapMode = 1;
    POINTL windowOrg{0, 0}, viewportOrg{0, 0};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    CMatrix world;
    CPen pen;
    CBrushDef brush;
    DWORD fillMode = 1;
    DWORD rop2 = 13;
    double miterLimit = 10;
    POINTL current{0, 0}; // logical
    CClipState clip;
    LOGFONTW font{};
    DWORD textAlign = 0;
    DWORD textColor = 0;
    DWORD bkMode = 2;
    DWORD bkColor = 0xFFFFFF;
    bool clockwise = false; // the arc direction
};

constexpr DWORD kStockObject = 0x80000000;

class CPlayer
{
public:
    CPlayer(SURFOBJ* surface, LONG resolution, POINTL offset, std::set<DWORD>* named, CEmfPlayback* playback)
        : m_surface(surface), m_resolution(resolution), m_offset(offset), m_named(named), m_playback(playback)
    {
        // Text is set by the graphics engine, on the renderer's text and font hooks.
        static const DRVFN kTextHooks[] = {
            {INDEX_DrvTextOut, reinterpret_cast<PFN>(&OEMTextOut)},
            {INDEX_DrvQueryFont, reinterpret_cast<PFN>(&OEMQueryFontHook)},
            {INDEX_DrvQueryFontTree, reinterpret_cast<PFN>(&OEMQueryFontTreeHook)},
            {INDEX_DrvQueryAdvanceWidths, reinterpret_cast<PFN>(&OEMQueryAdvanceWidthsHook)},
        };
        m_device.table.c = static_cast<ULONG>(std::size(kTextHooks));
        m_device.table.pdrvfn = const_cast<DRVFN*>(kTextHooks);
        m_device.hooks = HOOK_TEXTOUT;
        m_device.surface = surface;
        m_device.gdi.ulLogPixelsX = m_device.gdi.ulLogPixelsY = static_cast<ULONG>(std::max<LONG>(1, resolution));
    }

    bool Play(std::span<const BYTE> bytes, std::string* error)
    {
        // The header: the reference device in pixels and millimetres, and the object table.
        const LONG devX = S32(bytes, 72), devY = S32(bytes, 76), mmX = S32(bytes, 80), mmY = S32(bytes, 84);
        m_handles = static_cast<DWORD>(bytes[56] | (bytes[57] << 8));
        m_pixelToMm100X = devX > 0 && mmX > 0 ? 100.0 * mmX / devX : 100.0 * 25.4 / 96;
        m_pixelToMm100Y = devY > 0 && mmY > 0 ? 100.0 * mmY / devY : 100.0 * 25.4 / 96;
        // A header of 108 bytes or more gives the reference size in micrometres too: whole
        // millimetres would misplace the far side of a page by a millimetre.
        if (U32(bytes, 4) >= 108 && devX > 0 && devY > 0) {
            const LONG umX = S32(bytes, 100), umY = S32(bytes, 104);
            if (umX > 0 && umY > 0) {
                m_pixelToMm100X = umX / 10.0 / devX;
                m_pixelToMm100Y = umY / 10.0 / devY;
            }
        }
        size_t at = U32(bytes, 4);
        while (at + 8 <= bytes.size()) {
            const DWORD type = U32(bytes, at), size = U32(bytes, at + 4);
            const std::span<const BYTE> record = bytes.subspan(at, size);
            if (type == kEof) break;
            if (!PlayRecord(type, record)) {
                if (error) *error = "the record at byte " + std::to_string(at) + " (kind " + std::to_string(type) +
                                    ") is malformed";
                return false;
            }
            at += size;
        }
        return true;
    }

private:
    // Whether the record holds `bytes` bytes.
    static bool Holds(std::span<const BYTE> r, size_t bytes) { return r.size() >= bytes; }

    // Says once a job (per key) what of the metafile is not drawn as it asks.
    void Note(DWORD key, const std::string& text)
    {
        ++m_playback->skipped;
        if (m_named->insert(key).second) std::fprintf(stderr, "plvhost: %s\n", text.c_str());
    }

    static const char* KindName(DWORD type)
    {
        switch (type) {
        case 83: return "ANSI text";
        case 84: return "text";
        case 96: return "text runs";
        case 79: return "bitmaps with a mask of their own (PLGBLT)";
        case 71: case 72: case 73: case 74: return "regions";
        case 118: return "gradients";
        default: return "records of this kind";
        }
    }

    // Logical units to device pixels of the printable area.
    CMatrix Transform() const
    {
        const CState& s = m_state;
        double sx = 1, sy = 1;
        switch (s.mapMode) {
        case 2: sx = 10 / m_pixelToMm100X, sy = -10 / m_pixelToMm100Y; break;
        case 3: sx = 1 / m_pixelToMm100X, sy = -1 / m_pixelToMm100Y; break;
        case 4: sx = 25.4 / m_pixelToMm100X, sy = -25.4 / m_pixelToMm100Y; break;
        case 5: sx = 2.54 / m_pixelToMm100X, sy = -2.54 / m_pixelToMm100Y; break;
        case 6: sx = 2540.0 / 1440 / m_pixelToMm100X, sy = -2540.0 / 1440 / m_pixelToMm100Y; break;
        case 7:
        case 8:
            sx = s.windowExt.cx ? double(s.viewportExt.cx) / s.windowExt.cx : 1;
            sy = s.windowExt.cy ? double(s.viewportExt.cy) / s.windowExt.cy : 1;
            if (s.mapMode == 7) {
                const double m = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            break;
        default: break;
        }
        // Page space to the reference device, then to the sheet's pixels.
        const CMatrix page{sx, 0, 0, sy, s.viewportOrg.x - s.windowOrg.x * sx, s.viewportOrg.y - s.windowOrg.y * sy};
        const double kx = m_pixelToMm100X * m_resolution / 2540.0, ky = m_pixelToMm100Y * m_resolution / 2540.0;
        const CMatrix device{kx, 0, 0, ky, -double(m_offset.x), -double(m_offset.y)};
        return s.world.Then(page).Then(device);
    }

    POINTFIX Device(double x, double y) const
    {
        const CMatrix m = Transform();
        const double dx = x * m.m11 + y * m.m21 + m.dx, dy = x * m.m12 + y * m.m22 + m.dy;
        // Far points are held at the edge of what the engine's fixed point holds.
        auto fix = [](double v) {
            const double scaled = v * 16;
            if (std::isnan(scaled)) return FIX{0};
            return static_cast<FIX>(std::lround(std::clamp(scaled, -1073741824.0, 1073741824.0)));
        };
        return POINTFIX{fix(dx), fix(dy)};
    }

    // The scale of lengths (pen widths): the mean of the two axes.
    double LengthScale() const
    {
        const CMatrix m = Transform();
        return (std::hypot(m.m11, m.m12) + std::hypot(m.m21, m.m22)) / 2;
    }

    // Points of a record: count at `countAt`, points at `pointsAt`, 16- or 32-bit.
    bool ReadPoints(std::span<const BYTE> r, size_t pointsAt, DWORD count, bool small,
                    std::vector<std::pair<double, double>>& out)
    {
        const size_t width = small ? 4 : 8;
        if (count > (r.size() - std::min(r.size(), pointsAt)) / width) return false;
        out.clear();
        out.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            const size_t at = pointsAt + i * width;
            if (small) out.emplace_back(S16(r, at), S16(r, at + 2));
            else out.emplace_back(S32(r, at), S32(r, at + 4));
        }
        return true;
    }

    void StartFigure(double x, double y)
    {
        CFigure f;
        f.points.push_back(Device(x, y));
        m_figures.push_back(std::move(f));
    }

    // Lines or curves from the current point.
    void Extend(const std::vector<std::pair<double, double>>& points, bool curves)
    {
        if (m_figures.empty() || m_figures.back().closed) StartFigure(m_state.current.x, m_state.current.y);
        for (auto [x, y] : points) {
            m_figures.back().points.push_back(Device(x, y));
            m_figures.back().curve.push_back(curves);
        }
        if (!points.empty()) m_state.current = POINTL{LONG(points.back().first), LONG(points.back().second)};
    }

    static PATHOBJ* BuildPath(const std::vector<CFigure>& figures)
    {
        PATHOBJ* path = EngCreatePath();
        if (!path) return nullptr;
        for (const CFigure& f : figures) {
            if (f.points.empty()) continue;
            PATHOBJ_bMoveTo(path, f.points[0]);
            size_t i = 1;
            while (i < f.points.size()) {
                const bool curve = f.curve[i - 1];
                size_t j = i;
                while (j < f.points.size() && f.curve[j - 1] == curve) ++j;
                size_t n = j - i;
                if (curve) n -= n % 3;
                if (n && curve) PATHOBJ_bPolyBezierTo(path, &f.points[i], static_cast<ULONG>(n));
                else if (n) PATHOBJ_bPolyLineTo(path, &f.points[i], static_cast<ULONG>(n));
                // Curve points that make no whole curve end the figure.
                if (n != j - i) break;
                i = j;
            }
            if (f.closed) PATHOBJ_bCloseFigure(path);
        }
        return path;
    }

    static ULONG DeviceColor(DWORD colorref)
    {
        return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
    }

    CLIPOBJ* MakeClip() const
    {
        const CClipState& c = m_state.clip;
        if (c.kind == 0) return nullptr;
        CLIPOBJ* clip = EngCreateClip();
        if (!clip) return nullptr;
        if (c.kind == 1 || (c.kind == 3 && c.rects.size() <= 1)) {
            // A region of no rectangles shows nothing.
            PlvClipSetRectangle(clip, c.kind == 1 ? c.rect : c.rects.empty() ? RECTL{0, 0, 0, 0} : c.rects[0]);
            return clip;
        }
        std::vector<CFigure> figures;
        if (c.kind == 2) {
            figures = c.figures;
        } else {
            // The rectangles do not overlap, so their figures filled by either rule are their union.
            for (const RECTL& r : c.rects) {
                CFigure f;
                f.points = {{r.left * 16, r.top * 16}, {r.right * 16, r.top * 16}, {r.right * 16, r.bottom * 16},
                            {r.left * 16, r.bottom * 16}};
                f.curve.assign(3, false);
                f.closed = true;
                figures.push_back(std::move(f));
            }
        }
        PATHOBJ* path = BuildPath(figures);
        if (path) PlvClipSetPath(clip, path);
        EngDeletePath(path);
        return clip;
    }

    // Paints the figures: kind 1 stroke with the pen, 2 fill with the brush, 3 both.
    void Paint(const std::vector<CFigure>& figures, int kind, bool ellipse = false)
    {
        const bool penNull = (m_state.pen.style & 0xF) == 5;
        const bool brushNull = m_state.brush.style == 1;
        if (penNull && kind != 2) kind &= ~1;
        if (brushNull && kind != 1) kind &= ~2;
        if (kind == 0 || figures.empty()) return;
        std::unique_ptr<PATHOBJ, void (*)(PATHOBJ*)> path(BuildPath(figures), EngDeletePath);
        std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(), EngDeleteClip);
        if (!path) return;
        if (ellipse) path->fl |= PO_ELLIPSE;
        // A hatched brush is realized by the driver: its lines in the brush's colour over the
        // background colour, or over what lies beneath when the background mode is transparent.
        const bool hatched = m_state.brush.style == 2 && m_state.brush.hatch < 6;
        const ULONG hatchColors[2] = {DeviceColor(m_state.bkColor), DeviceColor(m_state.brush.color)};
        std::unique_ptr<XLATEOBJ, void (*)(XLATEOBJ*)> hatchXlate(hatched ? PlvXlateCreate(hatchColors, 2) : nullptr,
                                                                  PlvXlateDelete);
        std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> fill(
            hatched && hatchXlate ? PlvBrushCreateRealized(OEMRealizeBrush, m_surface, nullptr, hatchXlate.get(),
                                                           m_state.brush.hatch)
                                  : PlvBrushCreateSolid(DeviceColor(m_state.brush.color)),
            PlvBrushDelete);
        std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> stroke(PlvBrushCreateSolid(DeviceColor(m_state.pen.color)),
                                                              PlvBrushDelete);
        std::unique_ptr<XFORMOBJ, void (*)(XFORMOBJ*)> identity(PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0}),
                                                                PlvXformDelete);
        LINEATTRS line{};
        std::vector<FLOAT_LONG> style;
        const double width = m_state.pen.width * LengthScale();
        const DWORD ps = m_state.pen.style;
        if ((ps & 0x10000) || width > 1.5) {
            line.fl = LA_GEOMETRIC;
            line.elWidth.e = static_cast<float>(std::max(1.0, width));
            line.iJoin = (ps & 0xF000) == 0x1000 ? JOIN_BEVEL : (ps & 0xF000) == 0x2000 ? JOIN_MITER : JOIN_ROUND;
            line.iEndCap = (ps & 0xF00) == 0x100 ? ENDCAP_SQUARE : (ps & 0xF00) == 0x200 ? ENDCAP_BUTT : ENDCAP_ROUND;
            line.eMiterLimit = static_cast<float>(m_state.miterLimit);
            const double w = line.elWidth.e;
            std::vector<double> dashes;
            switch (ps & 0xF) {
            case 1: dashes = {3 * w, w}; break;
            case 2: dashes = {w, w}; break;
            case 3: dashes = {3 * w, w, w, w}; break;
            case 4: dashes = {3 * w, w, w, w, w, w}; break;
            case 7:
                for (double d : m_state.pen.dashes) dashes.push_back(d * LengthScale());
                break;
            default: break;
            }
            for (double d : dashes) style.push_back(FLOAT_LONG{.e = static_cast<float>(std::max(1.0, d))});
        } else {
            line.elWidth.l = 1;
            std::vector<LONG> dashes;
            switch (ps & 0xF) {
            case 1: dashes = {18, 6}; break;
            case 2: dashes = {3, 3}; break;
            case 3: dashes = {9, 6, 3, 6}; break;
            case 4: dashes = {9, 3, 3, 3, 3, 3}; break;
            default: break;
            }
            // Cosmetic styles are counted in units of a 24th of an inch at the device.
            for (LONG d : dashes) style.push_back(FLOAT_LONG{.l = std::max<LONG>(1, d / 3)});
        }
        if (!style.empty()) {
            line.fl |= LA_STYLED;
            line.cstyle = static_cast<ULONG>(style.size());
            line.pstyle = style.data();
        }
        const MIX rop = m_state.rop2 & 0xFF;
        const MIX mix = rop | ((hatched && m_state.bkMode == 1 ? R2_NOP : rop) << 8);
        const FLONG mode = m_state.fillMode == 2 ? FP_WINDINGMODE : FP_ALTERNATEMODE;
        BOOL ok = FALSE;
        if (kind == 1) ok = OEMStrokePath(m_surface, path.get(), clip.get(), identity.get(), stroke.get(), nullptr, &line, mix);
        else if (kind == 2) ok = OEMFillPath(m_surface, path.get(), clip.get(), fill.get(), nullptr, mix, mode);
        else
            ok = OEMStrokeAndFillPath(m_surface, path.get(), clip.get(), identity.get(), stroke.get(), &line, fill.get(),
                                      nullptr, mix, mode);
        ++m_playback->played;
        if (!ok) ++m_playback->failed;
    }

    std::vector<CFigure> Polygon(const std::vector<std::pair<double, double>>& points, bool closed)
    {
        std::vector<CFigure> figures(1);
        for (auto [x, y] : points) figures[0].points.push_back(Device(x, y));
        figures[0].curve.assign(points.size() ? points.size() - 1 : 0, false);
        figures[0].closed = closed;
        return figures;
    }

    std::vector<CFigure> EllipseFigures(double l, double t, double r, double b)
    {
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2, k = 0.5522847498;
        const std::pair<double, double> p[] = {
            {r, cy},          {r, cy + ry * k}, {cx + rx * k, b}, {cx, b}, {cx - rx * k, b}, {l, cy + ry * k},
            {l, cy},          {l, cy - ry * k}, {cx - rx * k, t}, {cx, t}, {cx + rx * k, t}, {r, cy - ry * k},
            {r, cy}};
        std::vector<CFigure> figures(1);
        for (auto [x, y] : p) figures[0].points.push_back(Device(x, y));
        figures[0].curve.assign(12, true);
        figures[0].closed = true;
        return figures;
    }

    // An elliptical arc in logical units as its first point and curves of three points each, at
    // most a quarter turn a curve. Angles are in radians, counter-clockwise as the page shows
    // them with its y axis down; a negative sweep turns the other way.
    static std::vector<std::pair<double, double>> ArcPoints(double cx, double cy, double rx, double ry, double start,
                                                             double sweep)
    {
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (M_PI / 2) - 1e-9)));
        const double step = sweep / pieces, h = 4.0 / 3 * std::tan(step / 4);
        auto at = [&](double a) { return std::pair<double, double>{cx + rx * std::cos(a), cy - ry * std::sin(a)}; };
        auto tangent = [&](double a) { return std::pair<double, double>{-rx * std::sin(a), -ry * std::cos(a)}; };
        std::vector<std::pair<double, double>> points{at(start)};
        for (int i = 0; i < pieces; ++i) {
            const double a0 = start + step * i, a1 = a0 + step;
            const auto p0 = at(a0), p1 = at(a1), d0 = tangent(a0), d1 = tangent(a1);
            points.emplace_back(p0.first + h * d0.first, p0.second + h * d0.second);
            points.emplace_back(p1.first - h * d1.first, p1.second - h * d1.second);
            points.push_back(p1);
        }
        return points;
    }

    // The arc of the ellipse in the box from the radial through (sx, sy) to the one through
    // (ex, ey), in the arc direction as the device shows it (the whole ellipse when the two
    // radials meet).
    std::vector<std::pair<double, double>> BoxArc(double l, double t, double r, double b, double sx, double sy,
                                                  double ex, double ey) const
    {
        const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
        auto angle = [&](double x, double y) {
            return std::atan2(-(y - cy) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9));
        };
        const double a0 = angle(sx, sy), a1 = angle(ex, ey);
        // The page transform may turn the y axis up: the direction is the device's.
        const CMatrix m = Transform();
        const bool clockwise = m_state.clockwise != (m.m11 * m.m22 - m.m12 * m.m21 < 0);
        double sweep = clockwise ? a0 - a1 : a1 - a0;
        sweep = std::fmod(sweep, 2 * M_PI);
        if (sweep <= 1e-9) sweep += 2 * M_PI;
        return ArcPoints(cx, cy, rx, ry, a0, clockwise ? -sweep : sweep);
    }

    // A figure of lines and curves from logical points; `curves` tells for each point after the
    // first whether it is a curve point.
    std::vector<CFigure> Figure(const std::vector<std::pair<double, double>>& points, const std::vector<bool>& curves,
                                bool closed) const
    {
        std::vector<CFigure> figures(1);
        for (auto [x, y] : points) figures[0].points.push_back(Device(x, y));
        figures[0].curve = curves;
        figures[0].closed = closed;
        return figures;
    }

    // ARC, ARCTO, CHORD and PIE: the arc alone, from the current point, closed by its chord, or
    // closed through the centre.
    bool ArcRecord(DWORD type, std::span<const BYTE> r)
    {
        if (!Holds(r, 40)) return false;
        const double l = S32(r, 8), t = S32(r, 12), rt = S32(r, 16), b = S32(r, 20);
        std::vector<std::pair<double, double>> points =
            BoxArc(l, t, rt, b, S32(r, 24), S32(r, 28), S32(r, 32), S32(r, 36));
        std::vector<bool> curves(points.size() - 1, true);
        if (type == kPie) {
            points.emplace_back((l + rt) / 2, (t + b) / 2);
            curves.push_back(false);
        }
        if (type == kArcTo) {
            ArcFromCurrent(points);
            return true;
        }
        const bool closed = type != kArc;
        Shape(Figure(points, curves, closed), closed ? 3 : 1);
        return true;
    }

    // ANGLEARC: a line from the current point to the start of a circular arc, then the arc; the
    // current point moves to its end.
    bool AngleArcRecord(std::span<const BYTE> r)
    {
        if (!Holds(r, 28)) return false;
        const double cx = S32(r, 8), cy = S32(r, 12), radius = U32(r, 16);
        const double start = F32(r, 20) * M_PI / 180;
        const double sweep = std::clamp(double(F32(r, 24)), -360.0, 360.0) * M_PI / 180;
        ArcFromCurrent(ArcPoints(cx, cy, radius, radius, start, sweep));
        return true;
    }

    // A line from the current point to the arc's first point, then the arc: stroked at once, or
    // added to the path's figure; the current point moves to the arc's end.
    void ArcFromCurrent(const std::vector<std::pair<double, double>>& arc)
    {
        std::vector<std::pair<double, double>> points{{double(m_state.current.x), double(m_state.current.y)}};
        points.insert(points.end(), arc.begin(), arc.end());
        std::vector<bool> curves(points.size() - 1, true);
        curves[0] = false;
        if (m_inPath) {
            if (m_figures.empty() || m_figures.back().closed) StartFigure(points[0].first, points[0].second);
            CFigure& f = m_figures.back();
            for (size_t i = 1; i < points.size(); ++i) {
                f.points.push_back(Device(points[i].first, points[i].second));
                f.curve.push_back(curves[i - 1]);
            }
        } else {
            Paint(Figure(points, curves, false), 1);
        }
        m_state.current = POINTL{DeviceUnits(points.back().first), DeviceUnits(points.back().second)};
    }

    // ROUNDRECT: the box with its corners rounded by quarters of an ellipse of the given width
    // and height (at most the box's).
    bool RoundRectRecord(std::span<const BYTE> r)
    {
        if (!Holds(r, 32)) return false;
        const double l0 = S32(r, 8), t0 = S32(r, 12), r0 = S32(r, 16), b0 = S32(r, 20);
        const double l = std::min(l0, r0), rt = std::max(l0, r0), t = std::min(t0, b0), b = std::max(t0, b0);
        const double rx = std::min(std::fabs(double(S32(r, 24))), rt - l) / 2;
        const double ry = std::min(std::fabs(double(S32(r, 28))), b - t) / 2;
        std::vector<std::pair<double, double>> points{{rt - rx, t}};
        std::vector<bool> curves;
        auto corner = [&](double cx, double cy, double from) {
            const auto arc = ArcPoints(cx, cy, rx, ry, from, M_PI / 2);
            points.push_back(arc[0]);
            curves.push_back(false);
            for (size_t i = 1; i < arc.size(); ++i) {
                points.push_back(arc[i]);
                curves.push_back(true);
            }
        };
        // Counter-clockwise from the top edge's right end.
        corner(l + rx, t + ry, M_PI / 2);
        corner(l + rx, b - ry, M_PI);
        corner(rt - rx, b - ry, 3 * M_PI / 2);
        corner(rt - rx, t + ry, 0);
        Shape(Figure(points, curves, true), 3);
        return true;
    }

    // Shapes drawn outside a path are painted at once; inside one they join it.
    void Shape(std::vector<CFigure> figures, int kind, bool ellipse = false)
    {
        if (m_inPath) {
            for (CFigure& f : figures) m_figures.push_back(std::move(f));
            return;
        }
        Paint(figures, kind, ellipse);
    }

    bool PolyRecord(DWORD type, std::span<const BYTE> r)
    {
        const bool small = type >= kPolyBezier16;
        if (!Holds(r, 28)) return false;
        const DWORD count = U32(r, 24);
        std::vector<std::pair<double, double>> points;
        if (!ReadPoints(r, 28, count, small, points)) return false;
        switch (small ? type - kPolyBezier16 + kPolyBezier : type) {
        case kPolygon: Shape(Polygon(points, true), 3); break;
        case kPolyline:
            if (m_inPath) {
                if (!points.empty()) StartFigure(points[0].first, points[0].second);
                points.erase(points.begin(), points.begin() + (points.empty() ? 0 : 1));
                Extend(points, false);
            } else {
                Paint(Polygon(points, false), 1);
            }
            break;
        case kPolyBezier: {
            if (points.empty() || (points.size() - 1) % 3 != 0) return false;
            std::vector<CFigure> figures(1);
            for (auto [x, y] : points) figures[0].points.push_back(Device(x, y));
            figures[0].curve.assign(points.size() - 1, true);
            Shape(std::move(figures), 1);
            break;
        }
        case kPolyBezierTo:
        case kPolylineTo: {
            const bool curves = (small ? type - kPolyBezier16 + kPolyBezier : type) == kPolyBezierTo;
            if (curves && points.size() % 3 != 0) return false;
            if (m_inPath) {
                Extend(points, curves);
            } else {
                std::vector<CFigure> figures(1);
                figures[0].points.push_back(Device(m_state.current.x, m_state.current.y));
                for (auto [x, y] : points) figures[0].points.push_back(Device(x, y));
                figures[0].curve.assign(points.size(), curves);
                if (!points.empty()) m_state.current = POINTL{LONG(points.back().first), LONG(points.back().second)};
                Paint(figures, 1);
            }
            break;
        }
        default: break;
        }
        return true;
    }

    bool PolyPolyRecord(DWORD type, std::span<const BYTE> r)
    {
        const bool small = type >= kPolyBezier16;
        if (!Holds(r, 32)) return false;
        const DWORD polys = U32(r, 24), total = U32(r, 28);
        if (polys > (r.size() - 32) / 4) return false;
        std::vector<std::pair<double, double>> points;
        const size_t pointsAt = 32 + size_t(polys) * 4;
        if (!ReadPoints(r, pointsAt, total, small, points)) return false;
        std::vector<CFigure> figures;
        size_t at = 0;
        const bool polygon = (small ? type - kPolyBezier16 + kPolyBezier : type) == kPolyPolygon;
        for (DWORD i = 0; i < polys; ++i) {
            const DWORD n = U32(r, 32 + i * 4);
            if (n > points.size() - at) return false;
            std::vector<std::pair<double, double>> one(points.begin() + long(at), points.begin() + long(at + n));
            at += n;
            std::vector<CFigure> f = Polygon(one, polygon);
            figures.push_back(std::move(f[0]));
        }
        Shape(std::move(figures), polygon ? 3 : 1);
        return true;
    }

    bool CreatePen(std::span<const BYTE> r, bool extended)
    {
        if (!Holds(r, extended ? 52 : 28)) return false;
        const DWORD index = U32(r, 8);
        CObject object{CObject::EKind::Pen, {}, {}};
        if (extended) {
            object.pen.style = U32(r, 28);
            object.pen.width = U32(r, 32);
            object.pen.color = U32(r, 40);
            const DWORD entries = U32(r, 48);
            if (entries > (r.size() - 52) / 4) return false;
            for (DWORD i = 0; i < entries; ++i) object.pen.dashes.push_back(U32(r, 52 + i * 4));
        } else {
            object.pen.style = U32(r, 12);
            object.pen.width = S32(r, 16);
            object.pen.color = U32(r, 24);
        }
        return Store(index, object);
    }

    // The logical palettes, which the colour tables of DIB_PAL_COLORS bitmaps index: created,
    // changed, resized and selected (the stock palette is the default one).
    bool PaletteRecord(DWORD type, std::span<const BYTE> r)
    {
        if (type == kRealizePalette) return true;
        if (!Holds(r, 12)) return false;
        const DWORD index = U32(r, 8);
        if (type == kSelectPalette) {
            if (index & kStockObject) {
                m_state.palette = 0;
                return true;
            }
            if (!m_palettes.count(index)) return false;
            m_state.palette = index;
            return true;
        }
        if (index == 0 || index >= m_handles) return false;
        auto colour = [&](size_t at) {
            return static_cast<COLORREF>(r[at] | (r[at + 1] << 8) | (r[at + 2] << 16));
        };
        if (type == kCreatePalette) {
            if (!Holds(r, 16)) return false;
            const size_t count = static_cast<size_t>(r[14] | (r[15] << 8));
            if (count > (r.size() - 16) / 4) return false;
            std::vector<COLORREF> entries(count);
            for (size_t i = 0; i < count; ++i) entries[i] = colour(16 + i * 4);
            m_palettes[index] = std::move(entries);
            return true;
        }
        const auto found = m_palettes.find(index);
        if (found == m_palettes.end()) return false;
        std::vector<COLORREF>& entries = found->second;
        if (type == kResizePalette) {
            if (!Holds(r, 16)) return false;
            // A logical palette holds at most 1024 entries.
            entries.resize(std::min<DWORD>(U32(r, 12), 1024), 0);
            return true;
        }
        if (!Holds(r, 20)) return false;
        const DWORD start = U32(r, 12), count = U32(r, 16);
        if (count > (r.size() - 20) / 4) return false;
        // Entries beyond the palette's size are not there to set.
        for (DWORD i = 0; i < count && start < entries.size() && i < entries.size() - start; ++i)
            entries[start + i] = colour(20 + static_cast<size_t>(i) * 4);
        return true;
    }

    bool Store(DWORD index, const CObject& object)
    {
        if (index == 0 || index >= m_handles) return false;
        m_objects[index] = object;
        return true;
    }

    bool Select(DWORD index)
    {
        if (index & kStockObject) {
            switch (index & ~kStockObject) {
            case 0: m_state.brush = {0, 0xFFFFFF}; break;
            case 1: m_state.brush = {0, 0xC0C0C0}; break;
            case 2: m_state.brush = {0, 0x808080}; break;
            case 3: m_state.brush = {0, 0x404040}; break;
            case 4: m_state.brush = {0, 0}; break;
            case 5: m_state.brush = {1, 0}; break;
            case 6: m_state.pen = CPen{0, 0, 0xFFFFFF, {}}; break;
            case 7: m_state.pen = CPen{0, 0, 0, {}}; break;
            case 8: m_state.pen = CPen{5, 0, 0, {}}; break;
            default: break; // stock fonts and palettes
            }
            return true;
        }
        if (index == 0 || index >= m_handles) return false;
        const auto found = m_objects.find(index);
        if (found == m_objects.end()) return false;
        if (found->second.kind == CObject::EKind::Pen) m_state.pen = found->second.pen;
        else if (found->second.kind == CObject::EKind::Brush) m_state.brush = found->second.brush;
        else m_state.font = found->second.font;
        return true;
    }

    // The most rectangles a clip keeps. Intersecting regions multiplies their rectangles (two
    // regions of strips crossing each other give every crossing), so a few records of a page
    // could otherwise make millions; past this the clip is the rectangle that bounds them, which
    // lets through a little more, never less.
    static constexpr size_t kMostClipRects = 4096;

    // The rectangle that bounds `rects` (not empty).
    static RECTL Bounds(const std::vector<RECTL>& rects)
    {
        RECTL box = rects.front();
        for (const RECTL& r : rects) {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        return box;
    }

    // The non-empty overlaps of every rectangle of `a` with every one of `b`; past
    // kMostClipRects of them, the one rectangle that bounds them all.
    std::vector<RECTL> Overlaps(const std::vector<RECTL>& a, const std::vector<RECTL>& b)
    {
        std::vector<RECTL> kept;
        RECTL box{};
        bool bounded = false;
        for (const RECTL& r : a)
            for (const RECTL& w : b) {
                const RECTL both{std::max(r.left, w.left), std::max(r.top, w.top), std::min(r.right, w.right),
                                 std::min(r.bottom, w.bottom)};
                if (both.right <= both.left || both.bottom <= both.top) continue;
                if (bounded) {
                    box = RECTL{std::min(box.left, both.left), std::min(box.top, both.top),
                                std::max(box.right, both.right), std::max(box.bottom, both.bottom)};
                    continue;
                }
                kept.push_back(both);
                if (kept.size() > kMostClipRects) {
                    box = Bounds(kept);
                    bounded = true;
                    kept.clear();
                }
            }
        if (!bounded) return kept;
        Note(0x10000 | kExtSelectClipRgn, "a clip of more than 4096 rectangles is clipped to the rectangle that bounds them");
        return {box};
    }

    // The clip narrowed to the union of `rects` (which do not overlap).
    void IntersectClip(const std::vector<RECTL>& rects)
    {
        CClipState& c = m_state.clip;
        if (rects.size() == 1) return IntersectClip(rects[0]);
        if (c.kind == 2) {
            Note(0x10000 | kExtSelectClipRgn, "a clip region within a clip path leaves the clip path as it was");
            return;
        }
        std::vector<RECTL> kept =
            c.kind == 0 ? rects : Overlaps(rects, c.kind == 1 ? std::vector<RECTL>{c.rect} : c.rects);
        if (kept.size() > kMostClipRects) {
            Note(0x10000 | kExtSelectClipRgn, "a clip of more than 4096 rectangles is clipped to the rectangle that bounds them");
            kept = {Bounds(kept)};
        }
        c = CClipState{};
        c.kind = 3;
        c.rects = std::move(kept);
    }

    void IntersectClip(const RECTL& device)
    {
        CClipState& c = m_state.clip;
        if (c.kind == 3) {
            c.rects = Overlaps(c.rects, {device});
            return;
        }
        if (c.kind == 1) {
            c.rect = RECTL{std::max(c.rect.left, device.left), std::max(c.rect.top, device.top),
                           std::min(c.rect.right, device.right), std::min(c.rect.bottom, device.bottom)};
            if (c.rect.right < c.rect.left) c.rect.right = c.rect.left;
            if (c.rect.bottom < c.rect.top) c.rect.bottom = c.rect.top;
        } else if (c.kind == 0) {
            c.kind = 1;
            c.rect = device;
        } else {
            // A path clip keeps its path; the rectangle narrows it no further here.
            Note(0x10000 | kIntersectClipRect, "a clip rectangle within a clip path leaves the clip path as it was");
        }
    }

    // A rectangle of a region (pixels of the reference device) in device pixels, held to what
    // the engine's fixed point holds.
    RECTL RegionRect(LONG l, LONG t, LONG r, LONG b) const
    {
        const double kx = m_pixelToMm100X * m_resolution / 2540.0, ky = m_pixelToMm100Y * m_resolution / 2540.0;
        auto pixel = [](double v, LONG offset) {
            return static_cast<LONG>(std::clamp(std::floor(v + 0.5) - offset, -67108864.0, 67108864.0));
        };
        return RECTL{pixel(l * kx, m_offset.x), pixel(t * ky, m_offset.y), pixel(r * kx, m_offset.x),
                     pixel(b * ky, m_offset.y)};
    }

    RECTL DeviceRect(double l, double t, double r, double b) const
    {
        const POINTFIX a = Device(l, t), c = Device(r, b);
        return RECTL{std::min(a.x, c.x) >> 4, std::min(a.y, c.y) >> 4, std::max(a.x, c.x) >> 4,
                     std::max(a.y, c.y) >> 4};
    }

    // The clip in force as the graphics engine takes it: a rectangle, a region's rectangles
    // with their bounds, or one path of every figure of the clip path.
    CPlvClip EngineClip() const
    {
        const CClipState& c = m_state.clip;
        CPlvClip clip;
        auto rect = [](const RECTL& r) { return RECT{r.left, r.top, r.right, r.bottom}; };
        if (c.kind == 1) {
            clip.rect = rect(c.rect);
        } else if (c.kind == 3) {
            std::vector<RECT> rects;
            for (const RECTL& r : c.rects) rects.push_back(rect(r));
            // A region of no rectangles shows nothing.
            if (rects.empty()) rects.push_back(RECT{0, 0, 0, 0});
            clip.rect = rect(Bounds(c.rects.empty() ? std::vector<RECTL>{RECTL{0, 0, 0, 0}} : c.rects));
            clip.region = std::move(rects);
        } else if (c.kind == 2) {
            CPlvPath path;
            for (const CFigure& f : c.figures) {
                for (size_t i = 0; i < f.points.size(); ++i) {
                    const BYTE type = i == 0 ? PT_MOVETO : f.curve[i - 1] ? PT_BEZIERTO : PT_LINETO;
                    path.push_back(CPlvPathPoint{f.points[i].x / 16.0, f.points[i].y / 16.0, type});
                }
                if (f.closed && !f.points.empty()) path.back().type |= PT_CLOSEFIGURE;
            }
            clip.paths.push_back(std::move(path));
        }
        return clip;
    }

    // ExtTextOutW: the line handed to the graphics engine with the state in force, which sets it
    // in the device font or installed face the logical font names; with TA_UPDATECP it starts at
    // the current point, which moves past it.
    bool TextOut(std::span<const BYTE> r)
    {
        if (!Holds(r, 76)) return false;
        const LONG refX = S32(r, 36), refY = S32(r, 40);
        const DWORD chars = U32(r, 44), offString = U32(r, 48), options = U32(r, 52), offDx = U32(r, 72);
        const RECTL box{S32(r, 56), S32(r, 60), S32(r, 64), S32(r, 68)};
        constexpr DWORD kPdy = 0x2000;
        if (chars == 0) return true;
        if (offString > r.size() || chars > (r.size() - offString) / 2) return false;
        const size_t dxStep = (options & kPdy) ? 8 : 4;
        const bool haveDx = offDx != 0;
        if (haveDx && (offDx > r.size() || chars > (r.size() - offDx) / dxStep)) return false;
        const CMatrix t = Transform();
        CPlvDrawing d;
        d.kind = CPlvDrawing::EKind::Text;
        d.world = CPlvMatrix{t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
        const bool fromCurrent = (m_state.textAlign & 1) != 0;
        const double x = fromCurrent ? m_state.current.x : refX, y = fromCurrent ? m_state.current.y : refY;
        d.x = d.world.X(x, y);
        d.y = d.world.Y(x, y);
        for (DWORD i = 0; i < chars; ++i)
            d.text.push_back(static_cast<char16_t>(r[offString + 2 * i] | (r[offString + 2 * i + 1] << 8)));
        const double along = std::hypot(t.m11, t.m12);
        if (haveDx)
            for (DWORD i = 0; i < chars; ++i) d.advances.push_back(S32(r, offDx + i * dxStep) * along);
        d.font = m_state.font;
        d.fontHeight = m_state.font.lfHeight * std::hypot(t.m21, t.m22);
        d.font.lfHeight = DeviceUnits(d.fontHeight);
        d.font.lfWidth = DeviceUnits(m_state.font.lfWidth * along);
        d.textAlign = m_state.textAlign;
        d.options = options;
        const RECTL device = DeviceRect(box.left, box.top, box.right, box.bottom);
        if (box.right > box.left && box.bottom > box.top)
            d.textRect = RECT{device.left, device.top, device.right, device.bottom};
        d.textColor = m_state.textColor;
        d.bkColor = m_state.bkColor;
        d.bkMode = static_cast<int>(m_state.bkMode);
        d.clip = EngineClip();
        CEngineCounts counts;
        double endX = 0, endY = 0;
        const BOOL ok = DrawTextOnDevice(m_device, d, &counts, &endX, &endY);
        if (fromCurrent) {
            // The pen's device displacement back to logical units.
            const double det = t.m11 * t.m22 - t.m12 * t.m21;
            if (std::fabs(det) > 1e-12) {
                const double lx = (endX * t.m22 - endY * t.m21) / det, ly = (endY * t.m11 - endX * t.m12) / det;
                m_state.current = POINTL{DeviceUnits(x + lx), DeviceUnits(y + ly)};
            }
        }
        ++m_playback->played;
        if (!ok) ++m_playback->failed;
        return true;
    }

    // A bitmap record into the blit hooks, with the clip and brush in force.
    bool PlayBitmap(DWORD type, std::span<const BYTE> r)
    {
        std::unique_ptr<CLIPOBJ, void (*)(CLIPOBJ*)> clip(MakeClip(), EngDeleteClip);
        std::unique_ptr<BRUSHOBJ, void (*)(BRUSHOBJ*)> brush(
            m_state.brush.style == 1 ? nullptr : PlvBrushCreateSolid(DeviceColor(m_state.brush.color)), PlvBrushDelete);
        CBitmapTarget target;
        target.surface = m_surface;
        target.clip = clip.get();
        target.brush = brush.get();
        target.device = [this](double x, double y) {
            const POINTFIX p = Device(x, y);
            return POINTL{(p.x + 8) >> 4, (p.y + 8) >> 4};
        };
        if (const auto found = m_palettes.find(m_state.palette); found != m_palettes.end())
            target.palette = &found->second;
        CBitmapPlay play;
        std::string error;
        if (!PlayBitmapRecord(type, r, target, &play, &error)) return false;
        if (!play.note.empty()) Note(0x20000 | type, play.note);
        if (play.called) {
            ++m_playback->played;
            if (!play.ok) ++m_playback->failed;
        }
        return true;
    }

    bool PlayRecord(DWORD type, std::span<const BYTE> r)
    {
        if (IsBitmapRecord(type)) return PlayBitmap(type, r);
        switch (type) {
        case kComment:
        case kSetStretchBltMode:
        case kSetIcmMode:
            return true;
        case kSetBkMode:
        case kSetTextAlign:
        case kSetTextColor:
        case kSetBkColor: {
            if (!Holds(r, 12)) return false;
            const DWORD value = U32(r, 8);
            if (type == kSetBkMode) m_state.bkMode = value;
            else if (type == kSetTextAlign) m_state.textAlign = value;
            else if (type == kSetTextColor) m_state.textColor = value & 0xFFFFFF;
            else m_state.bkColor = value & 0xFFFFFF;
            return true;
        }
        case kExtTextOutW:
            return TextOut(r);
        case kArc:
        case kArcTo:
        case kChord:
        case kPie:
            return ArcRecord(type, r);
        case kAngleArc:
            return AngleArcRecord(r);
        case kRoundRect:
            return RoundRectRecord(r);
        case kSetArcDirection:
            if (!Holds(r, 12)) return false;
            m_state.clockwise = U32(r, 8) == 2;
            return true;
        case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
        case kPolyBezier16: case kPolygon16: case kPolyline16: case kPolyBezierTo16: case kPolylineTo16:
            return PolyRecord(type, r);
        case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16:
            return PolyPolyRecord(type, r);
        case kSetWindowExt:
            if (!Holds(r, 16)) return false;
            m_state.windowExt = SIZE{S32(r, 8), S32(r, 12)};
            return true;
        case kSetWindowOrg:
            if (!Holds(r, 16)) return false;
            m_state.windowOrg = POINTL{S32(r, 8), S32(r, 12)};
            return true;
        case kSetViewportExt:
            if (!Holds(r, 16)) return false;
            m_state.viewportExt = SIZE{S32(r, 8), S32(r, 12)};
            return true;
        case kSetViewportOrg:
            if (!Holds(r, 16)) return false;
            m_state.viewportOrg = POINTL{S32(r, 8), S32(r, 12)};
            return true;
        case kSetMapMode:
            if (!Holds(r, 12)) return false;
            m_state.mapMode = U32(r, 8);
            return true;
        case kSetPolyFillMode:
            if (!Holds(r, 12)) return false;
            m_state.fillMode = U32(r, 8);
            return true;
        case kSetRop2:
            if (!Holds(r, 12)) return false;
            m_state.rop2 = U32(r, 8) & 0xFF;
            return true;
        case kSetMiterLimit:
            if (!Holds(r, 12)) return false;
            m_state.miterLimit = U32(r, 8);
            return true;
        case kMoveTo:
            if (!Holds(r, 16)) return false;
            m_state.current = POINTL{S32(r, 8), S32(r, 12)};
            if (m_inPath) StartFigure(m_state.current.x, m_state.current.y);
            return true;
        case kLineTo: {
            if (!Holds(r, 16)) return false;
            const std::pair<double, double> to{S32(r, 8), S32(r, 12)};
            if (m_inPath) {
                Extend({to}, false);
            } else {
                Paint(Polygon({{double(m_state.current.x), double(m_state.current.y)}, to}, false), 1);
                m_state.current = POINTL{LONG(to.first), LONG(to.second)};
            }
            return true;
        }
        case kIntersectClipRect:
            if (!Holds(r, 24)) return false;
            IntersectClip(DeviceRect(S32(r, 8), S32(r, 12), S32(r, 16), S32(r, 20)));
            return true;
        case kSaveDC:
            m_saved.push_back(m_state);
            return true;
        case kRestoreDC: {
            if (!Holds(r, 12)) return false;
            const LONG relative = S32(r, 8);
            if (relative >= 0 || size_t(-relative) > m_saved.size()) return true;
            const size_t keep = m_saved.size() - size_t(-relative);
            m_state = m_saved[keep];
            m_saved.resize(keep);
            return true;
        }
        case kSetWorldTransform:
        case kModifyWorldTransform: {
            if (!Holds(r, type == kSetWorldTransform ? 32 : 36)) return false;
            const CMatrix x{F32(r, 8), F32(r, 12), F32(r, 16), F32(r, 20), F32(r, 24), F32(r, 28)};
            const DWORD mode = type == kSetWorldTransform ? 4 : U32(r, 32);
            if (mode == 1) m_state.world = CMatrix{};
            else if (mode == 2) m_state.world = x.Then(m_state.world);
            else if (mode == 3) m_state.world = m_state.world.Then(x);
            else if (mode == 4) m_state.world = x;
            return true;
        }
        case kSelectObject:
            if (!Holds(r, 12)) return false;
            return Select(U32(r, 8));
        case kSelectPalette:
        case kCreatePalette:
        case kSetPaletteEntries:
        case kResizePalette:
        case kRealizePalette:
            return PaletteRecord(type, r);
        case kCreatePen:
            return CreatePen(r, false);
        case kExtCreatePen:
            return CreatePen(r, true);
        case kCreateBrush: {
            if (!Holds(r, 24)) return false;
            CObject object{CObject::EKind::Brush, {}, {U32(r, 12), U32(r, 16) & 0xFFFFFF, U32(r, 20)}};
            return Store(U32(r, 8), object);
        }
        case kCreateFont: {
            // The logical font comes first; the design vector that may follow is not used.
            if (!Holds(r, 12 + 92)) return false;
            CObject object{CObject::EKind::Font, {}, {}};
            LOGFONTW& f = object.font;
            f.lfHeight = S32(r, 12);
            f.lfWidth = S32(r, 16);
            f.lfEscapement = S32(r, 20);
            f.lfOrientation = S32(r, 24);
            f.lfWeight = S32(r, 28);
            f.lfItalic = r[32];
            f.lfUnderline = r[33];
            f.lfStrikeOut = r[34];
            f.lfCharSet = r[35];
            f.lfOutPrecision = r[36];
            f.lfClipPrecision = r[37];
            f.lfQuality = r[38];
            f.lfPitchAndFamily = r[39];
            for (int i = 0; i < 31; ++i) f.lfFaceName[i] = static_cast<WCHAR>(r[40 + 2 * i] | (r[41 + 2 * i] << 8));
            f.lfFaceName[31] = 0;
            return Store(U32(r, 8), object);
        }
        case kDeleteObject: {
            if (!Holds(r, 12)) return false;
            const DWORD index = U32(r, 8);
            if (index == 0 || index >= m_handles) return false;
            m_objects.erase(index);
            m_palettes.erase(index);
            return true;
        }
        case kEllipse:
        case kRectangle: {
            if (!Holds(r, 24)) return false;
            const double l = S32(r, 8), t = S32(r, 12), rt = S32(r, 16), b = S32(r, 20);
            if (type == kEllipse) Shape(EllipseFigures(l, t, rt, b), 3, true);
            else Shape(Polygon({{l, t}, {rt, t}, {rt, b}, {l, b}}, true), 3);
            return true;
        }
        case kBeginPath:
            m_inPath = true;
            m_figures.clear();
            return true;
        case kEndPath:
            m_inPath = false;
            return true;
        case kAbortPath:
            m_inPath = false;
            m_figures.clear();
            return true;
        case kCloseFigure:
            if (!m_figures.empty()) m_figures.back().closed = true;
            return true;
        case kFillPath:
        case kStrokePath:
        case kStrokeAndFillPath: {
            // Filling closes every open figure.
            std::vector<CFigure> figures = m_figures;
            if (type != kStrokePath)
                for (CFigure& f : figures) f.closed = true;
            Paint(figures, type == kStrokePath ? 1 : type == kFillPath ? 2 : 3);
            m_figures.clear();
            return true;
        }
        case kSelectClipPath: {
            // The path, its curves kept, becomes the clip; every figure of it is closed.
            CClipState clip;
            clip.kind = 2;
            for (const CFigure& f : m_figures) {
                if (f.points.empty()) continue;
                clip.figures.push_back(f);
                clip.figures.back().closed = true;
            }
            if (clip.figures.empty()) return true;
            m_state.clip = std::move(clip);
            m_figures.clear();
            return true;
        }
        case kExtSelectClipRgn: {
            if (!Holds(r, 16)) return false;
            const DWORD dataSize = U32(r, 8), mode = U32(r, 12);
            if (mode == 5 && dataSize == 0) {
                m_state.clip = CClipState{};
                return true;
            }
            if (dataSize > r.size() - 16 || dataSize < 32) return false;
            const DWORD count = U32(r, 16 + 8);
            if (count > (dataSize - 32) / 16) return false;
            if (mode != 1 && mode != 5) {
                Note(0x10000 | type, "clip regions joined other than by intersection are not played: the clip stays as it was");
                return true;
            }
            // Region rectangles are in device units of the reference device.
            std::vector<RECTL> rects;
            for (DWORD i = 0; i < count; ++i) {
                const size_t at = 16 + 32 + size_t(i) * 16;
                const RECTL device = RegionRect(S32(r, at), S32(r, at + 4), S32(r, at + 8), S32(r, at + 12));
                if (device.right > device.left && device.bottom > device.top) rects.push_back(device);
            }
            if (mode == 5) m_state.clip = CClipState{};
            IntersectClip(rects);
            return true;
        }
        default:
            Note(type, std::string(KindName(type)) + " (record kind " + std::to_string(type) + ") are not played");
            return true;
        }
    }

    SURFOBJ* m_surface;
    CDriverDevice m_device;
    LONG m_resolution;
    POINTL m_offset;
    std::set<DWORD>* m_named;
    CEmfPlayback* m_playback;
    DWORD m_handles = 0;
    double m_pixelToMm100X = 1, m_pixelToMm100Y = 1;
    CState m_state;
    std::vector<CState> m_saved;
    std::map<DWORD, CObject> m_objects;
    std::map<DWORD, std::vector<COLORREF>> m_palettes;
    bool m_inPath = false;
    std::vector<CFigure> m_figures;
};

} // namespace

bool PlayEmf(std::span<const BYTE> bytes, SURFOBJ* surface, LONG resolution, POINTL offset, std::set<DWORD>* named,
             CEmfPlayback* playback, std::string* error)
{
    if (bytes.size() < 88 || !surface || !named || !playback) {
        if (error) *error = "no metafile";
        return false;
    }
    CPlayer player(surface, resolution, offset, named, playback);
    return player.Play(bytes, error);
}

} // namespace plvhost
