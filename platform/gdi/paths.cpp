// Coordinate spaces, saved states, paths, clipping and the drawing of printer DCs (gdi_paths.h).
#include "platform/gdi_paths.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/regions.h"
#include "platform/printer_dc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// Keeps the coordinate space, saved states, path and clip of DCs and turns drawing calls into
// figures in device units. Such a call copies the DC's state with Snapshot, builds the
// logical-to-device matrix with ToDevice, maps its points and passes them to AddOrDraw, which
// appends them to an open path or sends them to the printer. BeginPath must come before EndPath,
// and EndPath before a call that uses the path, which takes it away from the DC. PlvGdiLock guards
// the changing state and is released before the printer draws.
CPlvMatrix CPlvMatrix::Then(const CPlvMatrix& s) const
{
    // Applies this transform first, then s. Moving by (100, 50) and then doubling gives the offset
    // (200, 100), while doubling first would leave it at (100, 50).
    return CPlvMatrix{m11 * s.m11 + m12 * s.m21, m11 * s.m12 + m12 * s.m22, m21 * s.m11 + m22 * s.m21,
                      m21 * s.m12 + m22 * s.m22, dx * s.m11 + dy * s.m21 + s.dx, dx * s.m12 + dy * s.m22 + s.dy};
}

// The mean length of the two mapped unit vectors, for sizes without a direction such as pen
// widths: scales of 2 and 4 give 3. Rotation does not change it.
double CPlvMatrix::LengthScale() const
{
    return (std::hypot(m11, m12) + std::hypot(m21, m22)) / 2;
}

namespace {

// The DC's state as one drawing call reads it.
struct CSnapshot
{
    // Holds the state alive for the whole call. The path, the position and the clip are changed
    // through this pointer, under the lock, while the fields below are copies.
    std::shared_ptr<CGdiDc> dc;
    CDcSpace space;
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, palette = nullptr;
    COLORREF textColor = 0, bkColor = 0;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int graphicsMode = GM_COMPATIBLE;
    POINT position{};
    bool pathOpen = false;
    int dpiX = 96, dpiY = 96;
};

bool IsPrinter(const CGdiDc& dc)
{
    return dc.kind == CGdiDc::EKind::Printer;
}

// Turns an unknown handle into ERROR_INVALID_HANDLE, so callers just return their own failure
// value.
std::shared_ptr<CGdiDc> FindOrFail(HDC dc)
{
    std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) SetLastError(ERROR_INVALID_HANDLE);
    return state;
}

// Takes PlvGdiLock itself, so call it before locking. The copies all come from one locked section
// and therefore agree with each other, but the DC may change once it returns.
bool Snapshot(HDC handle, CSnapshot* s)
{
    s->dc = FindOrFail(handle);
    if (!s->dc) return false;
    // The device's resolution is read before the table's lock is taken.
    if (IsPrinter(*s->dc)) {
        s->dpiX = PlvPrinterDcDpi(handle, false);
        s->dpiY = PlvPrinterDcDpi(handle, true);
    } else {
        s->dpiX = PlvScreenDpiX();
        s->dpiY = PlvScreenDpiY();
    }
    // A resolution that cannot be used falls back to 96, since zero would flatten the fixed
    // mappings and a negative value would mirror them.
    if (s->dpiX <= 0) s->dpiX = 96;
    if (s->dpiY <= 0) s->dpiY = 96;
    std::lock_guard guard(PlvGdiLock());
    const CGdiDc& d = *s->dc;
    s->space = d.space;
    s->pen = d.pen;
    s->brush = d.brush;
    s->font = d.font;
    s->palette = d.palette;
    s->textColor = d.textColor;
    s->bkColor = d.bkColor;
    s->bkMode = d.bkMode;
    s->stretchMode = d.stretchMode;
    s->graphicsMode = d.graphicsMode;
    s->position = d.position;
    s->pathOpen = d.pathOpen;
    return true;
}

// Logical units to device pixels: the world transform, then the page's mapping.
CPlvMatrix ToDevice(const CDcSpace& space, int graphicsMode, int dpiX, int dpiY)
{
    double sx = 1, sy = 1;
    // The fixed mappings have y growing upwards, hence the negative y scale. With 1440 units to
    // the inch at 96 dpi, 1440 units become 96 pixels across and -96 down.
    const auto fixed = [&](double unitsPerInch) {
        sx = dpiX / unitsPerInch;
        sy = -dpiY / unitsPerInch;
    };
    switch (space.mapMode) {
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // SetWindowExtEx refuses zero extents, which would divide by zero here.
        sx = double(space.viewportExt.cx) / space.windowExt.cx;
        sy = double(space.viewportExt.cy) / space.windowExt.cy;
        if (space.mapMode == MM_ISOTROPIC) {
            // Both axes take the smaller scale and keep their own direction: 2 and -3 become 2 and
            // -2.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    // The window origin lands on the viewport origin. With window origin 10, scale 2 and viewport
    // origin 5 the offset is 5 - 20 = -15, so x = 10 maps to 20 - 15 = 5.
    const CPlvMatrix page{sx, 0, 0, sy, space.viewportOrg.x - space.windowOrg.x * sx,
                          space.viewportOrg.y - space.windowOrg.y * sy};
    // The world transform counts only in GM_ADVANCED. In another mode a stored one stays in the DC
    // but has no effect.
    return graphicsMode == GM_ADVANCED ? space.world.Then(page) : page;
}

CPlvMatrix ToDevice(const CSnapshot& s)
{
    return ToDevice(s.space, s.graphicsMode, s.dpiX, s.dpiY);
}

// Path points keep their fractions, so mapping a figure loses no precision to whole pixels.
CPlvPathPoint Map(const CPlvMatrix& m, double x, double y, BYTE type)
{
    return CPlvPathPoint{m.X(x, y), m.Y(x, y), type};
}

// The pen, brush, colours, clip and transform of a drawing call.
void Fill(const CSnapshot& s, CPlvDrawing* d)
{
    std::vector<COLORREF> palette;
    // The entries are copied under the lock, so the colours below can be resolved without holding
    // it. Without a palette the list stays empty.
    if (const auto selected = PlvFindGdi<CGdiPalette>(s.palette, OBJ_PAL)) {
        std::lock_guard guard(PlvGdiLock());
        palette = selected->entries;
    }
    const auto rgb = [&](COLORREF color) { return PlvResolveColor(color, palette); };
    d->world = ToDevice(s);
    const double scale = d->world.LengthScale();
    if (const auto pen = PlvFindGdi<CGdiPen>(s.pen, OBJ_PEN)) {
        d->pen.style = pen->style;
        d->pen.color = rgb(pen->color);
        // PS_COSMETIC is zero, so the type bits alone would match a plain pen as well. Bits above
        // the low byte must also be set before the width is taken as 0; other pens have their
        // width scaled.
        const bool cosmetic = (pen->style & PS_TYPE_MASK) == PS_COSMETIC && pen->style > 0xFF;
        d->pen.width = cosmetic ? 0 : pen->width * scale;
        // Dash lengths are scaled like the width, so a pattern keeps its proportions at a higher
        // resolution.
        for (DWORD dash : pen->dashes) d->pen.dashes.push_back(dash * scale);
    } else {
        // A handle that names no pen draws no outline, and below one that names no brush fills
        // nothing.
        d->pen.style = PS_NULL;
    }
    if (const auto brush = PlvFindGdi<CGdiBrush>(s.brush, OBJ_BRUSH)) {
        d->brush.style = brush->Style();
        d->brush.color = rgb(brush->Color());
        d->brush.hatch = brush->Hatch();
    } else {
        d->brush.style = BS_NULL;
    }
    // The miter limit is a ratio of lengths, so it is not scaled.
    d->pen.miterLimit = s.space.miterLimit;
    d->fillMode = s.space.fillMode;
    d->rop2 = s.space.rop2;
    d->clip = s.space.clip;
    d->textColor = rgb(s.textColor);
    d->bkColor = rgb(s.bkColor);
    d->bkMode = s.bkMode;
    d->stretchMode = s.stretchMode;
    d->textAlign = s.space.textAlign;
}

// Adds figures to the open path of `dc`, or draws them at once with the pen and brush.
BOOL AddOrDraw(HDC handle, const CSnapshot& s, CPlvPath figures, CPlvDrawing::EKind kind, bool ellipse,
               const POINT* newPosition)
{
    // While a path is open nothing is drawn and the pen and brush do not matter. They are read
    // when the finished path is drawn.
    if (s.pathOpen) {
        std::lock_guard guard(PlvGdiLock());
        s.dc->path.insert(s.dc->path.end(), figures.begin(), figures.end());
        if (newPosition) s.dc->position = *newPosition;
        return TRUE;
    }
    if (!IsPrinter(*s.dc)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // The position moves before anything is drawn, so it stays moved when the pen is null or the
    // printer refuses the drawing.
    if (newPosition) {
        std::lock_guard guard(PlvGdiLock());
        s.dc->position = *newPosition;
    }
    CPlvDrawing drawing;
    drawing.kind = kind;
    drawing.path = std::move(figures);
    drawing.ellipse = ellipse;
    Fill(s, &drawing);
    // Nothing visible to draw counts as success, not as an error.
    if ((kind == CPlvDrawing::EKind::Stroke && drawing.pen.Null()) ||
        (kind == CPlvDrawing::EKind::Fill && drawing.brush.Null()))
        return TRUE;
    // With one tool missing the drawing is reduced to the other half, so the printer is not asked
    // for an outline or a fill that has no pen or brush.
    if (kind == CPlvDrawing::EKind::StrokeAndFill && drawing.pen.Null()) drawing.kind = CPlvDrawing::EKind::Fill;
    else if (kind == CPlvDrawing::EKind::StrokeAndFill && drawing.brush.Null()) drawing.kind = CPlvDrawing::EKind::Stroke;
    // Reached with a null brush when both tools are null, because the step above has turned the
    // drawing into a plain fill.
    if (drawing.kind == CPlvDrawing::EKind::Fill && drawing.brush.Null()) return TRUE;
    return PlvPrinterDcDraw(handle, drawing);
}

CPlvPath PointsPath(const CPlvMatrix& m, const POINT* points, size_t count, BYTE type, bool closed)
{
    CPlvPath path;
    // The first point becomes the move that starts the figure, and the others take the given type.
    // For PT_BEZIERTO the count must therefore be one more than a multiple of three.
    for (size_t i = 0; i < count; ++i) path.push_back(Map(m, points[i].x, points[i].y, i == 0 ? PT_MOVETO : type));
    if (closed && !path.empty()) path.back().type |= PT_CLOSEFIGURE;
    return path;
}

// Four cubic curves, one for each quarter, make 13 points, the last equal to the first. For the
// box 0, 0, 20, 10 the centre is (10, 5) and the radii are 10 and 5, so the curve starts at (20,
// 5) with its first control near (20, 7.76).
CPlvPath EllipsePath(const CPlvMatrix& m, double l, double t, double r, double b)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2, k = 0.5522847498;
    const double p[13][2] = {{r, cy},          {r, cy + ry * k}, {cx + rx * k, b}, {cx, b},
                             {cx - rx * k, b}, {l, cy + ry * k}, {l, cy},          {l, cy - ry * k},
                             {cx - rx * k, t}, {cx, t},          {cx + rx * k, t}, {r, cy - ry * k},
                             {r, cy}};
    CPlvPath path;
    // Mapping the control points instead of the box keeps the ellipse right under rotation and
    // shear.
    for (int i = 0; i < 13; ++i) path.push_back(Map(m, p[i][0], p[i][1], i == 0 ? PT_MOVETO : PT_BEZIERTO));
    path.back().type |= PT_CLOSEFIGURE;
    return path;
}

// Three lines are enough: the close flag on the fourth corner adds the side back to the start. The
// corners are mapped one by one, so a rotated rectangle stays a true quadrilateral.
CPlvPath RectanglePath(const CPlvMatrix& m, double l, double t, double r, double b)
{
    CPlvPath path{Map(m, l, t, PT_MOVETO), Map(m, r, t, PT_LINETO), Map(m, r, b, PT_LINETO),
                  Map(m, l, b, PT_LINETO | PT_CLOSEFIGURE)};
    return path;
}

// Lines or curves from the current position; `points` ends there.
BOOL FromCurrent(HDC handle, const POINT* points, DWORD count, BYTE type)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return FALSE;
    // Curves come in threes, two controls and an end, with the start taken from the current
    // position. An empty run is refused, which also keeps points[count - 1] below within the
    // array.
    if (!points || count == 0 || (type == PT_BEZIERTO && count % 3 != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const CPlvMatrix m = ToDevice(s);
    CPlvPath path;
    // Within a path a run continues the open figure; else it starts at the current position.
    bool continues = false;
    if (s.pathOpen) {
        std::lock_guard guard(PlvGdiLock());
        // Read from the live path under the lock. A figure whose last point carries the close flag
        // is finished, so what follows needs a move of its own.
        continues = !s.dc->path.empty() && !(s.dc->path.back().type & PT_CLOSEFIGURE);
    }
    if (!continues) path.push_back(Map(m, s.position.x, s.position.y, PT_MOVETO));
    for (DWORD i = 0; i < count; ++i) path.push_back(Map(m, points[i].x, points[i].y, type));
    // The position is kept in logical units, so the caller's last point is stored as given and not
    // the mapped one.
    const POINT last = points[count - 1];
    return AddOrDraw(handle, s, std::move(path), CPlvDrawing::EKind::Stroke, false, &last);
}

// Ends the use of a closed path: its figures, and the DC back without one.
bool TakePath(const CSnapshot& s, CPlvPath* path)
{
    std::lock_guard guard(PlvGdiLock());
    // Neither a path that is still open nor a missing one can be used. EndPath sets this flag, and
    // taking the path clears it, so each path serves one call.
    if (!s.dc->pathClosed) {
        SetLastError(ERROR_CAN_NOT_COMPLETE);
        return false;
    }
    *path = std::move(s.dc->path);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    s.dc->path.clear();
    s.dc->pathClosed = false;
    return true;
}

BOOL DrawPath(HDC handle, CPlvDrawing::EKind kind)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CSnapshot s;
        if (!Snapshot(handle, &s)) return FALSE;
        CPlvPath path;
        // The path is gone from the DC from here on, even if the drawing below fails.
        if (!TakePath(s, &path)) return FALSE;
        // A filled path closes every figure.
        if (kind != CPlvDrawing::EKind::Stroke)
            for (size_t i = 0; i < path.size(); ++i)
                if (i + 1 == path.size() || path[i + 1].type == PT_MOVETO) path[i].type |= PT_CLOSEFIGURE;
        if (path.empty()) return TRUE;
        // The snapshot may predate EndPath. Clearing the flag makes AddOrDraw draw the figures
        // instead of appending them to the DC's path again.
        s.pathOpen = false;
        return AddOrDraw(handle, s, std::move(path), kind, false, nullptr);
    });
}

// Runs the change on the live DC with PlvGdiLock held, so the change should be short and touch
// just the DC. When it answers false the result is FALSE, and any error code is for the change
// itself to set.
template <typename Change> BOOL ChangeSpace(HDC handle, Change change)
{
    const std::shared_ptr<CGdiDc> dc = FindOrFail(handle);
    if (!dc) return FALSE;
    std::lock_guard guard(PlvGdiLock());
    return change(*dc) ? TRUE : FALSE;
}

// Besides infinities and NaN this refuses a zero determinant, which would flatten the plane onto a
// line or a point: entries 1, 2, 2, 4 give 1 * 4 - 2 * 2 = 0. The products are computed in double,
// so large floats do not overflow.
bool Finite(const XFORM& x)
{
    return std::isfinite(x.eM11) && std::isfinite(x.eM12) && std::isfinite(x.eM21) && std::isfinite(x.eM22) &&
           std::isfinite(x.eDx) && std::isfinite(x.eDy) && double(x.eM11) * x.eM22 - double(x.eM12) * x.eM21 != 0;
}

CPlvMatrix FromXform(const XFORM& x)
{
    return CPlvMatrix{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// Rounds to the nearest integer, halves away from zero (5.5 gives 6, -5.5 gives -6). The clamp to
// 2^30 either way keeps huge coordinates within LONG, and a value that is not finite becomes 0.
LONG Round(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<LONG>(std::lround(std::clamp(v, -1073741824.0, 1073741824.0)));
}

// All four corners are needed, because a rotation can make any of them the extreme one. A quarter
// turn taking (x, y) to (-y, x) maps 0, 0, 10, 20 to the box -20, 0, 0, 10. Mirrored mappings
// still give left <= right and top <= bottom.
RECT DeviceBox(const CPlvMatrix& m, double l, double t, double r, double b)
{
    const double xs[4] = {m.X(l, t), m.X(r, t), m.X(r, b), m.X(l, b)};
    const double ys[4] = {m.Y(l, t), m.Y(r, t), m.Y(r, b), m.Y(l, b)};
    return RECT{Round(*std::min_element(xs, xs + 4)), Round(*std::min_element(ys, ys + 4)),
                Round(*std::max_element(xs, xs + 4)), Round(*std::max_element(ys, ys + 4))};
}

} // namespace

// --- coordinate spaces ------------------------------------------------------------------------

int SetMapMode(HDC handle, int mode)
{
    // Zero can stand for failure because the valid modes start at MM_TEXT, which is 1.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    const int previous = dc->space.mapMode;
    dc->space.mapMode = mode;
    // A fixed mapping of lengths does not keep extents set for another.
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) {
        dc->space.windowExt = SIZE{1, 1};
        dc->space.viewportExt = SIZE{1, 1};
    }
    return previous;
}

int GetMapMode(HDC handle)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    return dc->space.mapMode;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, POINT* previous)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (previous) *previous = dc.space.windowOrg;
        dc.space.windowOrg = POINT{x, y};
        return true;
    });
}

BOOL GetWindowOrgEx(HDC handle, POINT* origin)
{
    // Checked before the change runs, as the origin is written there without a further test.
    if (!origin) return FALSE;
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        *origin = dc.space.windowOrg;
        return true;
    });
}

BOOL SetViewportOrgEx(HDC handle, int x, int y, POINT* previous)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (previous) *previous = dc.space.viewportOrg;
        dc.space.viewportOrg = POINT{x, y};
        return true;
    });
}

BOOL SetWindowExtEx(HDC handle, int x, int y, SIZE* previous)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (previous) *previous = dc.space.windowExt;
        // The fixed modes succeed without changing anything, but the previous extent is still
        // handed back.
        if (dc.space.mapMode != MM_ISOTROPIC && dc.space.mapMode != MM_ANISOTROPIC) return true;
        // ToDevice divides by the window extent, so zero must not be stored. Negative extents are
        // allowed and mirror the axis.
        if (x == 0 || y == 0) return false;
        dc.space.windowExt = SIZE{x, y};
        return true;
    });
}

BOOL SetViewportExtEx(HDC handle, int x, int y, SIZE* previous)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (previous) *previous = dc.space.viewportExt;
        if (dc.space.mapMode != MM_ISOTROPIC && dc.space.mapMode != MM_ANISOTROPIC) return true;
        // A zero viewport extent would scale every coordinate on that axis to the same pixel.
        if (x == 0 || y == 0) return false;
        dc.space.viewportExt = SIZE{x, y};
        return true;
    });
}

BOOL SetWorldTransform(HDC handle, const XFORM* xform)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        // The null test comes first because Finite reads through the pointer. The graphics mode
        // has to be GM_ADVANCED before a transform can be set.
        if (!xform || dc.graphicsMode != GM_ADVANCED || !Finite(*xform)) return false;
        dc.space.world = FromXform(*xform);
        return true;
    });
}

BOOL ModifyWorldTransform(HDC handle, const XFORM* xform, DWORD mode)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (dc.graphicsMode != GM_ADVANCED) return false;
        // The identity needs no matrix, so xform may be null in this mode and is not read.
        if (mode == MWT_IDENTITY) {
            dc.space.world = CPlvMatrix{};
            return true;
        }
        if (!xform || !Finite(*xform)) return false;
        // Left multiplication applies the given transform before the current one, right
        // multiplication after it. With a current scale of 2 and a given shift of 10, x = 0 goes
        // to 20 on the left and to 10 on the right.
        if (mode == MWT_LEFTMULTIPLY) dc.space.world = FromXform(*xform).Then(dc.space.world);
        else if (mode == MWT_RIGHTMULTIPLY) dc.space.world = dc.space.world.Then(FromXform(*xform));
        else return false;
        return true;
    });
}

BOOL GetWorldTransform(HDC handle, XFORM* xform)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (!xform) return false;
        // The stored matrix is in double and is narrowed to float for the caller, so small digits
        // can be lost on the way out and back.
        const CPlvMatrix& w = dc.space.world;
        *xform = XFORM{float(w.m11), float(w.m12), float(w.m21), float(w.m22), float(w.dx), float(w.dy)};
        return true;
    });
}

BOOL LPtoDP(HDC handle, POINT* points, int count)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return FALSE;
    // No points is a success, and the pointer may then be null.
    if (count < 0 || (count > 0 && !points)) return FALSE;
    const CPlvMatrix m = ToDevice(s);
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before the point is overwritten, since each result depends on
        // both under rotation.
        const double x = points[i].x, y = points[i].y;
        points[i] = POINT{Round(m.X(x, y)), Round(m.Y(x, y))};
    }
    return TRUE;
}

int SaveDC(HDC handle)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    // The path and its open or closed state are not among the saved values, so RestoreDC leaves
    // them alone.
    dc->saved.push_back(CDcSaved{dc->font, dc->brush, dc->pen, dc->palette, dc->graphicsMode, dc->textColor,
                                 dc->bkColor, dc->bkMode, dc->stretchMode, dc->position, dc->space});
    // The depth after saving names this state for RestoreDC; the first one is 1, so 0 can mean
    // failure.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        const long long depth = static_cast<long long>(dc.saved.size());
        // Negative numbers count back from the newest state. With three saved, -1 is 3 and -3 is
        // 1, while -4 gives 0 and is refused. The 64-bit sum cannot overflow even for the lowest
        // int.
        const long long target = saved < 0 ? depth + saved + 1 : saved;
        if (target < 1 || target > depth) return false;
        // A copy, because the resize below destroys the entry. It also drops the states saved
        // later, so their numbers become invalid.
        const CDcSaved s = dc.saved[static_cast<size_t>(target - 1)];
        dc.saved.resize(static_cast<size_t>(target - 1));
        // Objects deleted meanwhile are not selected again: the DC keeps the ones it has.
        dc.font = s.font;
        dc.brush = s.brush;
        dc.pen = s.pen;
        dc.palette = s.palette;
        dc.graphicsMode = s.graphicsMode;
        dc.textColor = s.textColor;
        dc.bkColor = s.bkColor;
        dc.bkMode = s.bkMode;
        dc.stretchMode = s.stretchMode;
        dc.position = s.position;
        dc.space = s.space;
        return true;
    });
}

int SetPolyFillMode(HDC handle, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) return 0;
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    return std::exchange(dc->space.fillMode, mode);
}

int GetPolyFillMode(HDC handle)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    return dc->space.fillMode;
}

BOOL SetMiterLimit(HDC handle, FLOAT limit, FLOAT* previous)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        // Written as a negation so that NaN, for which any comparison is false, is refused too.
        if (!(limit >= 1)) return false;
        if (previous) *previous = static_cast<FLOAT>(dc.space.miterLimit);
        dc.space.miterLimit = limit;
        return true;
    });
}

int SetROP2(HDC handle, int mode)
{
    // The sixteen mix modes run from R2_BLACK (1) to R2_WHITE (16), which leaves 0 for failure.
    if (mode < 1 || mode > 16) return 0;
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return 0;
    std::lock_guard guard(PlvGdiLock());
    return std::exchange(dc->space.rop2, mode);
}

UINT SetTextAlign(HDC handle, UINT align)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return GDI_ERROR;
    std::lock_guard guard(PlvGdiLock());
    // The flags are stored unchecked. Zero is a valid alignment, so failure is told by GDI_ERROR.
    return std::exchange(dc->space.textAlign, align);
}

int SetTextCharacterExtra(HDC handle, int extra)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    // Zero and small negative spacings are valid answers, so the lowest int stands for failure.
    if (!dc) return static_cast<int>(0x80000000);
    std::lock_guard guard(PlvGdiLock());
    return std::exchange(dc->space.charExtra, extra);
}

int GetTextCharacterExtra(HDC handle)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return static_cast<int>(0x80000000);
    std::lock_guard guard(PlvGdiLock());
    return dc->space.charExtra;
}

// --- pens and brushes ---------------------------------------------------------------------------

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    return PlvGuardLastError<HPEN>(nullptr, [&]() -> HPEN {
        const DWORD line = style & PS_STYLE_MASK;
        // A list of dash lengths must come with PS_USERSTYLE and with no other style, and holds 1
        // to 16 entries. The width is limited to what fits the int it is cast to below.
        if (!brush || line > PS_USERSTYLE || (line == PS_USERSTYLE) != (styleCount > 0) || styleCount > 16 ||
            (styleCount && !styles) || width > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Without a list, styles may be null; the range is then empty.
        std::vector<DWORD> dashes(styles, styles + styleCount);
        // A null brush makes a pen that draws nothing: the line style is replaced by PS_NULL, and
        // the type, cap and join bits are kept.
        const DWORD kept = brush->lbStyle == BS_NULL ? (style & ~PS_STYLE_MASK) | PS_NULL : style;
        return static_cast<HPEN>(PlvAddGdiObject(
            std::make_shared<CGdiPen>(kept, static_cast<int>(width), PlvKeptColor(brush->lbColor), std::move(dashes))));
    });
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    return PlvGuardLastError<HBRUSH>(nullptr, [&]() -> HBRUSH {
        // The six hatch styles run from HS_HORIZONTAL (0) to HS_DIAGCROSS (5).
        if (hatch < 0 || hatch > 5) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return static_cast<HBRUSH>(PlvAddGdiObject(
            std::make_shared<CGdiBrush>(BS_HATCHED, PlvKeptColor(color), false, static_cast<ULONG>(hatch))));
    });
}

// --- paths --------------------------------------------------------------------------------------

BOOL BeginPath(HDC handle)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        // A path begun earlier is dropped, whether it was still open or finished and not used.
        dc.path.clear();
        dc.pathOpen = true;
        dc.pathClosed = false;
        return true;
    });
}

BOOL EndPath(HDC handle)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        if (!dc.pathOpen) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return false;
        }
        dc.pathOpen = false;
        // The two flags are never both set: an open path collects figures, a closed one waits to
        // be used.
        dc.pathClosed = true;
        return true;
    });
}

BOOL AbortPath(HDC handle)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        // Succeeds without a path as well, so callers may abort unconditionally.
        dc.path.clear();
        dc.pathOpen = false;
        dc.pathClosed = false;
        return true;
    });
}

BOOL CloseFigure(HDC handle)
{
    return ChangeSpace(handle, [&](CGdiDc& dc) {
        // An empty path has no last point to carry the flag.
        if (!dc.pathOpen || dc.path.empty()) {
            SetLastError(ERROR_CAN_NOT_COMPLETE);
            return false;
        }
        // The closing line is not stored as a point. The flag stands for it and also tells
        // FromCurrent to start a new figure.
        dc.path.back().type |= PT_CLOSEFIGURE;
        return true;
    });
}

BOOL FillPath(HDC handle)
{
    return DrawPath(handle, CPlvDrawing::EKind::Fill);
}

BOOL StrokePath(HDC handle)
{
    return DrawPath(handle, CPlvDrawing::EKind::Stroke);
}

BOOL StrokeAndFillPath(HDC handle)
{
    return DrawPath(handle, CPlvDrawing::EKind::StrokeAndFill);
}

BOOL SelectClipPath(HDC handle, int mode)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // Checked before the path is taken, so a wrong mode leaves the path in place for another
        // try.
        if (mode < RGN_AND || mode > RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        CSnapshot s;
        if (!Snapshot(handle, &s)) return FALSE;
        CPlvPath path;
        if (!TakePath(s, &path)) return FALSE;
        // A clip needs areas, so the last point of each figure, the one before the next move or
        // the end of the path, gets the close flag.
        for (size_t i = 0; i < path.size(); ++i)
            if (i + 1 == path.size() || path[i + 1].type == PT_MOVETO) path[i].type |= PT_CLOSEFIGURE;
        if (mode != RGN_AND && mode != RGN_COPY) {
            // Joined other than by narrowing, the path and the clip become pixels: a clip path
            // is always the inside of the path, never what lies around it.
            CPlvRects inside;
            const RECT device{0, 0, GetDeviceCaps(handle, HORZRES), GetDeviceCaps(handle, VERTRES)};
            // The combination works on a copy without the lock, and the DC receives the result
            // only once it is complete. On failure the old clip stays, but the path has been used
            // up.
            CPlvClip clip = s.space.clip;
            if (!PlvPathRects(path, &inside) || !PlvCombineClip(&clip, inside, mode, device)) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return FALSE;
            }
            std::lock_guard guard(PlvGdiLock());
            s.dc->space.clip = std::move(clip);
            return TRUE;
        }
        std::lock_guard guard(PlvGdiLock());
        // RGN_COPY starts from a fresh clip that holds just this path, while RGN_AND adds the path
        // to those already narrowing the clip.
        if (mode == RGN_COPY) s.dc->space.clip = CPlvClip{};
        s.dc->space.clip.paths.push_back(std::move(path));
        return TRUE;
    });
}

// --- lines and shapes ---------------------------------------------------------------------------

namespace {

// Polyline and Polygon: the points joined by lines, closed or not, added to the open path or drawn.
BOOL LinesThrough(HDC handle, const POINT* points, int count, bool closed, CPlvDrawing::EKind kind)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CSnapshot s;
        if (!Snapshot(handle, &s)) return FALSE;
        if (!points || count < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The null position means that Polyline and Polygon neither use nor move the current
        // position, unlike PolylineTo.
        return AddOrDraw(handle, s, PointsPath(ToDevice(s), points, size_t(count), PT_LINETO, closed), kind, false,
                         nullptr);
    });
}

} // namespace

BOOL Polyline(HDC handle, const POINT* points, int count)
{
    return LinesThrough(handle, points, count, false, CPlvDrawing::EKind::Stroke);
}

BOOL PolylineTo(HDC handle, const POINT* points, DWORD count)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL { return FromCurrent(handle, points, count, PT_LINETO); });
}

BOOL PolyBezierTo(HDC handle, const POINT* points, DWORD count)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL { return FromCurrent(handle, points, count, PT_BEZIERTO); });
}

BOOL Polygon(HDC handle, const POINT* points, int count)
{
    return LinesThrough(handle, points, count, true, CPlvDrawing::EKind::StrokeAndFill);
}

BOOL PolyBezier(HDC handle, const POINT* points, DWORD count)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CSnapshot s;
        if (!Snapshot(handle, &s)) return FALSE;
        // One start point and three for each curve: 4, 7 and 10 are accepted, 5 and 6 are not.
        if (!points || count < 4 || (count - 1) % 3 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return AddOrDraw(handle, s, PointsPath(ToDevice(s), points, count, PT_BEZIERTO, false),
                         CPlvDrawing::EKind::Stroke, false, nullptr);
    });
}

int IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return ERROR_REGION;
    // The rectangle is given in logical units and becomes the upright box around its mapped
    // corners, so its sides may come in either order.
    const RECT device = DeviceBox(ToDevice(s), left, top, right, bottom);
    std::lock_guard guard(PlvGdiLock());
    PlvNarrowClip(&s.dc->space.clip, device);
    return PlvClipComplexity(s.dc->space.clip);
}

int PlvSelectClipDeviceRect(HDC handle, const RECT* rect, int mode)
{
    const std::shared_ptr<CGdiDc> dc = FindOrFail(handle);
    // A null rectangle is accepted with RGN_COPY alone, where it removes the clip.
    if (!dc || (mode != RGN_AND && mode != RGN_COPY) || (!rect && mode != RGN_COPY)) return ERROR_REGION;
    std::lock_guard guard(PlvGdiLock());
    if (mode == RGN_COPY) dc->space.clip = CPlvClip{};
    // The rectangle is already in device pixels, so no mapping is applied, unlike in
    // IntersectClipRect.
    if (rect) PlvNarrowClip(&dc->space.clip, *rect);
    return PlvClipComplexity(dc->space.clip);
}

// --- the calls of gdi.h on printer DCs and in paths ------------------------------------------------

bool PlvDrawsThroughCore(HDC handle)
{
    const std::shared_ptr<CGdiDc> dc = PlvFindDc(handle);
    if (!dc) return false;
    if (IsPrinter(*dc)) return true;
    std::lock_guard guard(PlvGdiLock());
    // Any other DC uses the core while it records a path, so the answer changes with BeginPath and
    // EndPath.
    return dc->pathOpen;
}

BOOL PlvCoreMoveTo(HDC handle, int x, int y, POINT* previous)
{
    const std::shared_ptr<CGdiDc> dc = FindOrFail(handle);
    if (!dc) return FALSE;
    CSnapshot s;
    if (!Snapshot(handle, &s)) return FALSE;
    // Built before the lock is taken, as Snapshot locks for itself.
    const CPlvMatrix m = ToDevice(s);
    std::lock_guard guard(PlvGdiLock());
    if (previous) *previous = dc->position;
    dc->position = POINT{x, y};
    // The path receives the point in device units, while the position just stored stays logical.
    if (dc->pathOpen) dc->path.push_back(Map(m, x, y, PT_MOVETO));
    return TRUE;
}

BOOL PlvCoreFigures(HDC handle, CPlvDrawing::EKind kind, FPlvBuildFigures build, const void* args)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CSnapshot s;
        if (!Snapshot(handle, &s)) return FALSE;
        CPlvShapeBase base;
        base.toDevice = ToDevice(s);
        base.position = s.position;
        base.arcDirection = s.space.arcDirection;
        if (s.pathOpen) {
            std::lock_guard guard(PlvGdiLock());
            // Tells the builder whether its figures may join on to the one left open or must begin
            // with a move.
            base.continues = !s.dc->path.empty() && !(s.dc->path.back().type & PT_CLOSEFIGURE);
        }
        CPlvPath figures;
        std::optional<POINT> moveTo;
        // The builder runs without the lock, and when it fails the DC has not been changed. It
        // sets moveTo when the call should leave the current position elsewhere.
        if (!build(base, args, &figures, &moveTo)) return FALSE;
        return AddOrDraw(handle, s, std::move(figures), kind, false, moveTo ? &*moveTo : nullptr);
    });
}

bool PlvCoreDrawingState(HDC handle, CPlvDrawing* drawing, RECT* device, int x, int y, int width, int height)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return false;
    if (!IsPrinter(*s.dc)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    Fill(s, drawing);
    const CPlvMatrix& m = drawing->world;
    // Added in double, so that x + width cannot overflow an int. The two corners are mapped but
    // not sorted: under a mapping with y upwards the bottom comes out above the top, which keeps
    // the mirroring visible to the caller.
    const double x1 = double(x) + width, y1 = double(y) + height;
    *device = RECT{Round(m.X(x, y)), Round(m.Y(x, y)), Round(m.X(x1, y1)), Round(m.Y(x1, y1))};
    return true;
}

BOOL PlvCoreLineTo(HDC handle, int x, int y)
{
    const POINT point{x, y};
    // A run of one point, so it joins the open figure or starts at the current position, and moves
    // that position to its end.
    return FromCurrent(handle, &point, 1, PT_LINETO);
}

BOOL PlvCoreShape(HDC handle, int left, int top, int right, int bottom, bool ellipse)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return FALSE;
    const CPlvMatrix m = ToDevice(s);
    CPlvPath path = ellipse ? EllipsePath(m, left, top, right, bottom) : RectanglePath(m, left, top, right, bottom);
    // The ellipse flag travels with the curves, so the drawing still says that they came from an
    // ellipse.
    return AddOrDraw(handle, s, std::move(path), CPlvDrawing::EKind::StrokeAndFill, ellipse, nullptr);
}

BOOL PlvCoreTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                    const INT* dx)
{
    CSnapshot s;
    if (!Snapshot(handle, &s)) return FALSE;
    if (s.pathOpen) {
        // Glyph outlines are not added to paths.
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    CPlvDrawing drawing;
    drawing.kind = CPlvDrawing::EKind::Text;
    Fill(s, &drawing);
    const CPlvMatrix& m = drawing.world;
    // With TA_UPDATECP the line starts at the current point, which then moves past it.
    const bool fromCurrent = (s.space.textAlign & TA_UPDATECP) != 0;
    // The caller's x and y are ignored. The position is in logical units too, so the mapping below
    // serves both cases.
    if (fromCurrent) {
        x = s.position.x;
        y = s.position.y;
    }
    drawing.text.assign(text ? text : u"", count);
    drawing.x = m.X(x, y);
    drawing.y = m.Y(x, y);
    // The scale along the baseline, which a rotation leaves as it is: a quarter turn with doubling
    // has m11 = 0 and m12 = 2 and still gives 2.
    const double along = std::hypot(m.m11, m.m12);
    if (dx) {
        for (UINT i = 0; i < count; ++i) drawing.advances.push_back(dx[i] * along);
    } else {
        // A spacing array already holds whatever space the caller wants between characters.
        drawing.charExtra = s.space.charExtra * along;
    }
    if (const auto font = PlvFindGdi<CGdiFont>(s.font, OBJ_FONT)) {
        drawing.font = font->Logical();
        // Heights scale across the baseline, widths along it. The factor is not negative, so the
        // sign of lfHeight and its meaning survive: -12 at 2.1 gives -25.2, rounded to -25 in the
        // font and kept exact in fontHeight.
        drawing.fontHeight = drawing.font.lfHeight * std::hypot(m.m21, m.m22);
        drawing.font.lfHeight = Round(drawing.fontHeight);
        drawing.font.lfWidth = Round(drawing.font.lfWidth * std::hypot(m.m11, m.m12));
    }
    drawing.options = options;
    if (rect) drawing.textRect = DeviceBox(m, rect->left, rect->top, rect->right, rect->bottom);
    // Drawn before the position changes, so a failed drawing leaves the current point where it
    // was.
    if (!PlvPrinterDcDraw(handle, drawing)) return FALSE;
    if (fromCurrent) {
        // The line's width in logical units: its spacing, else the font's advances and extra.
        LONGLONG width = 0;
        if (dx) {
            for (UINT i = 0; i < count; ++i) width += dx[i];
        } else {
            // Stays zero for an empty line or when measuring fails, and the width is then 0 as
            // well.
            SIZE size{};
            if (count && GetTextExtentPoint32W(handle, text, static_cast<int>(count), &size))
                width = size.cx + static_cast<LONGLONG>(s.space.charExtra) * count;
        }
        // TA_CENTER (6) contains the bit of TA_RIGHT (2), so the masked value has to be compared
        // as a whole instead of testing single bits.
        const UINT horizontal = s.space.textAlign & (TA_RIGHT | TA_CENTER);
        const LONGLONG moved = horizontal == TA_RIGHT ? 0 : horizontal == TA_CENTER ? width / 2 : width;
        std::lock_guard guard(PlvGdiLock());
        // Only x changes, in logical units. The sum is formed in 64 bits and clamped, so a long
        // line cannot wrap the position around.
        s.dc->position.x = static_cast<LONG>(std::clamp<LONGLONG>(x + moved, INT_MIN, INT_MAX));
    }
    return TRUE;
}
