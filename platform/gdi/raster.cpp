// Pixels: bitmaps, memory DCs, window surfaces, raster operations, brushes, pens and shapes
// (platform/gdi.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/raster.h"
#include "platform/printer_dc.h"
#include "platform/reset.h"
#include "platform/window.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// Draws in software on surfaces that hold one DWORD a pixel: 0 or 1 on a monochrome surface, a
// 24-bit colour on the others. A drawing call turns its DC into a CDcTarget (surface, origin,
// clip, colours, brush and pen) with PlvDcTarget, then takes the raster lock and changes pixels
// inside the clip, mostly through a ROP3 code that combines pattern, source and destination.
// Blits, shapes and lines of printer DCs go to the print core instead. Window and screen surfaces
// are made on demand and shared by the DCs that draw on them. The GDI lock covers DC state and
// palette entries, the raster lock covers pixels and surface sizes. PlvDcTarget takes the raster
// lock itself, so it has to run before the caller locks it.
struct CWindowSurfaces
{
    // Guards the map and the screen pointer. PlvWindowSurface takes the raster lock while it holds
    // this one, so code that holds the raster lock must not ask for a window's surface.
    std::mutex lock;
    std::map<HWND, std::shared_ptr<CSurface>> surfaces;
    // Null until something first needs the screen's pixels, and again after a reset.
    std::shared_ptr<CSurface> screen;
};

CWindowSurfaces& Surfaces()
{
    // Allocated once and not deleted, so the lock and the map still work for code that runs during
    // static destruction.
    static CWindowSurfaces* surfaces = new CWindowSurfaces;
    return *surfaces;
}

// The comma expression registers the hook while the program's statics are initialized. A reset
// drops the references held here; a DC that still shares a surface keeps its pixels alive, but the
// next look-up makes a new surface.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CWindowSurfaces& s = Surfaces();
                                   std::lock_guard guard(s.lock);
                                   s.surfaces.clear();
                                   s.screen.reset();
                               }),
                               true);

// Rectangles that do not meet give an empty one, not an inverted one: columns 0 to 10 with 20 to
// 30 first give left 20 and right 10, and right is then raised to 20. Loops over the result simply
// do not run.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// The right and bottom edges lie outside, so a 10 by 10 rectangle at 0 holds the coordinates 0 to
// 9.
bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Resizes a surface in place, keeping the pixels that stay inside it.
void Resize(CSurface& surface, int width, int height, DWORD fill)
{
    if (surface.width == width && surface.height == height) return;
    // Rows are packed without padding, so a new width moves pixels to other indexes: from 4 to 6
    // columns, the pixel at x 1, y 2 goes from index 9 to 13. The copy is built aside because the
    // old layout is read until it is complete. The caller holds the raster lock.
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    for (int y = 0; y < std::min(height, surface.height); ++y)
        for (int x = 0; x < std::min(width, surface.width); ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = surface.At(x, y);
    surface.pixels = std::move(pixels);
    surface.width = width;
    surface.height = height;
}

std::shared_ptr<CGdiBrush> BrushOf(HBRUSH brush)
{
    // A system colour index + 1 stands for that colour's brush.
    const auto value = reinterpret_cast<ULONG_PTR>(brush);
    // The value 6, for instance, is COLOR_WINDOW (5) + 1 and gives that colour's brush. Values
    // outside 1 to 31, null among them, are looked up as handles.
    if (value >= 1 && value <= 31) brush = GetSysColorBrush(static_cast<int>(value - 1));
    return PlvFindGdi<CGdiBrush>(brush, OBJ_BRUSH);
}

} // namespace

// --- surfaces -------------------------------------------------------------------------------

std::shared_ptr<CSurface> PlvNewSurface(int width, int height, int bitsPixel, DWORD fill)
{
    // Zero is allowed and gives a surface without pixels, as a window with no extent needs.
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Multiplied as long long, since two large int extents would overflow before the limit could
    // be tested.
    if (static_cast<long long>(width) * height > kPlvMaxBitmapPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto surface = std::make_shared<CSurface>();
    surface->width = width;
    surface->height = height;
    surface->bitsPixel = bitsPixel;
    surface->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return surface;
}

// One lock for the pixels of all surfaces, so a blit between two of them needs no order of
// locking. It is not recursive: the helpers whose names end in Locked, and PlvFillSolid, expect it
// to be held already.
std::mutex& PlvRasterLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Finds or makes the pixels of a window, or of the screen for a null window. The result is null
// when the window's rectangles cannot be had or the surface cannot be made.
std::shared_ptr<CSurface> PlvWindowSurface(HWND window)
{
    CWindowSurfaces& s = Surfaces();
    if (!window) {
        const int w = std::max(GetSystemMetrics(SM_CXSCREEN), 1);
        const int h = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
        std::lock_guard guard(s.lock);
        // The screen is filled with the desktop colour when it is made and keeps that size
        // afterwards, whatever the metrics say later.
        if (!s.screen) s.screen = PlvNewSurface(w, h, 32, GetSysColor(COLOR_BACKGROUND));
        return s.screen;
    }
    RECT rect{};
    if (!PlvWindowRects(window, &rect, nullptr)) return nullptr;
    // The lower bound turns an inverted rectangle into an empty surface instead of a failure in
    // PlvNewSurface.
    const int w = std::clamp<LONG>(rect.right - rect.left, 0, 16384);
    const int h = std::clamp<LONG>(rect.bottom - rect.top, 0, 16384);
    std::lock_guard guard(s.lock);
    // The index operator adds a null entry for a window seen for the first time. If making the
    // surface fails, the entry stays null and the next call tries again.
    std::shared_ptr<CSurface>& slot = s.surfaces[window];
    if (!slot) {
        slot = PlvNewSurface(w, h, 32, 0xFFFFFF);
    } else if (slot->width != w || slot->height != h) {
        // The surface is resized in place rather than replaced, so DCs that already share it go on
        // drawing on the window's current pixels. Drawing on other threads has to be kept out
        // while the pixel array and the extents change.
        std::lock_guard pixels(PlvRasterLock());
        Resize(*slot, w, h, 0xFFFFFF);
    }
    return slot;
}

// Gives up the reference kept for the window. A DC that still holds the surface keeps it alive,
// and a window without a surface is no error.
void PlvDropWindowSurface(HWND window)
{
    CWindowSurfaces& s = Surfaces();
    std::lock_guard guard(s.lock);
    s.surfaces.erase(window);
}

// Points a DC at its window's pixels. Origin and clip are in surface coordinates, whose zero is
// the window's top left corner, not the client area's.
void PlvAttachWindowSurface(HDC dc, HWND window, bool wholeWindow)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (state && !window) {
        // The screen's pixels (some megabytes) are made when a DC first draws on or reads the
        // screen (PlvDcTarget): most screen DCs only measure text or list the fonts.
        std::lock_guard guard(PlvGdiLock());
        state->origin = POINT{};
        state->clip = RECT{0, 0, std::max(GetSystemMetrics(SM_CXSCREEN), 1), std::max(GetSystemMetrics(SM_CYSCREEN), 1)};
        return;
    }
    // Looked up before the GDI lock is taken, so the surface locks are not nested inside it.
    std::shared_ptr<CSurface> surface = PlvWindowSurface(window);
    if (!state || !surface) return;
    POINT origin{};
    RECT clip{0, 0, surface->width, surface->height};
    if (window && !wholeWindow) {
        RECT rect{}, client{};
        PlvWindowRects(window, &rect, &client);
        // With a window at (100, 50) and a client area from (108, 80) to (300, 200), the origin
        // becomes (8, 30) and the clip runs from (8, 30) to (200, 150). Logical (0, 0) is then the
        // first client pixel.
        origin = POINT{client.left - rect.left, client.top - rect.top};
        clip = Intersect(clip, RECT{origin.x, origin.y, client.right - rect.left, client.bottom - rect.top});
    }
    std::lock_guard guard(PlvGdiLock());
    state->surface = std::move(surface);
    state->origin = origin;
    state->clip = clip;
}

// Takes a snapshot of what a drawing call needs, so the call can paint without holding the GDI
// lock. The shared pointers in the target keep the surface, brush and pen alive until the call
// ends. Callers must not hold the raster lock.
bool PlvDcTarget(HDC dc, CDcTarget* target)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // A screen DC gets the screen's pixels at its first drawing.
    const std::shared_ptr<CSurface> screen =
        state->kind == CGdiDc::EKind::Window && !state->window ? PlvWindowSurface(nullptr) : nullptr;
    HGDIOBJ brush, pen;
    {
        std::lock_guard guard(PlvGdiLock());
        // Tested again under the lock, so a surface the DC already has is not replaced. A DC that
        // has none after this, such as a memory DC with no bitmap, fails with
        // ERROR_INVALID_HANDLE.
        if (!state->surface) state->surface = screen;
        if (!state->surface) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        target->surface = state->surface;
        target->origin = state->origin;
        target->clip = state->clip;
        target->textColor = state->textColor & 0xFFFFFF;
        // Without its top byte the colour can be compared directly with a 24-bit pixel, which Blit
        // does when it turns colours into monochrome.
        target->bkColor = state->bkColor & 0xFFFFFF;
        target->bkMode = state->bkMode;
        target->stretchMode = state->stretchMode;
        // Just the handles are copied here; the objects are looked up once the lock is released.
        brush = state->brush;
        pen = state->pen;
    }
    target->dc = state;
    // Either look-up may give null. PlvPatternAt then yields 0 and PenWidth yields 0, so callers
    // need no test of their own before using those two.
    target->brush = PlvFindGdi<CGdiBrush>(brush, OBJ_BRUSH);
    target->pen = PlvFindGdi<CGdiPen>(pen, OBJ_PEN);
    // A window that grew or shrank since the DC was taken: stay inside its pixels.
    std::lock_guard guard(PlvRasterLock());
    target->clip = Intersect(target->clip, RECT{0, 0, target->surface->width, target->surface->height});
    return true;
}

// --- raster operations ----------------------------------------------------------------------

DWORD PlvRop3(BYTE code, DWORD p, DWORD s, DWORD d)
{
    DWORD r = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        // Adds the positions where the inputs match this combination. For 0xF0 the set bits are 4
        // to 7, the combinations with the pattern bit on, so their union is p itself; for 0x55
        // they are 0, 2, 4 and 6, which gives ~d.
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

DWORD PlvToMono(COLORREF color)
{
    // The three channels add up to at most 765, and 383 is half of that rounded up. A grey of 127
    // sums to 381 and becomes 0, a grey of 128 sums to 384 and becomes 1.
    return GetRValue(color) + GetGValue(color) + GetBValue(color) >= 383 ? 1 : 0;
}

// Gives the brush's pixel for a surface position, already in the form the target stores: 0 or 1
// for a monochrome surface, a 24-bit colour otherwise.
DWORD PlvPatternAt(const CDcTarget& target, int surfaceX, int surfaceY)
{
    const CGdiBrush* brush = target.brush.get();
    const bool mono = target.surface->Mono();
    if (!brush || brush->Style() == BS_NULL) return 0;
    if (brush->Style() == BS_PATTERN && brush->Pattern() && brush->Pattern()->width > 0 &&
        brush->Pattern()->height > 0) {
        const CSurface& pattern = *brush->Pattern();
        // The pattern is anchored at the DC's origin, not at the filled rectangle, so neighbouring
        // fills join without a seam. The remainder of a negative number is negative, hence the
        // correction below: with a width of 8, position -3 gives -3 and then column 5.
        int px = (surfaceX - target.origin.x) % pattern.width;
        int py = (surfaceY - target.origin.y) % pattern.height;
        if (px < 0) px += pattern.width;
        if (py < 0) py += pattern.height;
        const DWORD v = pattern.At(px, py);
        if (pattern.Mono() == mono) return v;
        // A monochrome pattern takes the DC's colours at the moment it is painted: 1 is the
        // background colour and 0 the text colour.
        if (pattern.Mono()) return v ? target.bkColor : target.textColor;
        return PlvToMono(v);
    }
    return mono ? PlvToMono(brush->Color()) : brush->Color() & 0xFFFFFF;
}

namespace {

// Compares the result bits for source 0 with those for source 1, which lie two places higher; 0x33
// selects the former. For 0xCC the shifted value is 0x33 and the pairs differ, so the source
// matters. For 0xF0 it is 0x3C, the difference is 0xCC, and nothing is left under the mask.
bool UsesSource(BYTE code)
{
    return (((code >> 2) ^ code) & 0x33) != 0;
}
// The same test for the pattern, whose bits lie four places apart: 0xF0 differs from its shifted
// self in the low half, 0xCC does not.
bool UsesPattern(BYTE code)
{
    return (((code >> 4) ^ code) & 0x0F) != 0;
}

// One blit, stretched when the extents differ. Callers hold no lock.
bool Blit(HDC destDc, int x, int y, int width, int height, HDC sourceDc, int sx, int sy, int sw, int sh, DWORD rop)
{
    // The operation's index is in bits 16 to 23 of the ROP: SRCCOPY, 0x00CC0020, gives 0xCC.
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    CDcTarget dest;
    if (!PlvDcTarget(destDc, &dest)) return false;
    CDcTarget source;
    const bool withSource = UsesSource(code);
    // The source DC is looked up just for codes that read it, so an operation such as BLACKNESS
    // works with a null source.
    if (withSource && !PlvDcTarget(sourceDc, &source)) return false;
    // Comes after both DCs were resolved, so a bad handle fails even when there is nothing to
    // copy.
    if (width == 0 || height == 0 || (withSource && (sw == 0 || sh == 0))) return true;
    const bool withPattern = UsesPattern(code);
    std::lock_guard guard(PlvRasterLock());
    CSurface& d = *dest.surface;
    const DWORD mask = d.Mono() ? 1 : 0xFFFFFF;
    const int aw = std::abs(width), ah = std::abs(height);
    const int asw = std::abs(sw), ash = std::abs(sh);
    // The source's pixels may be the destination's own: read them from a copy.
    const CSurface* s = withSource ? source.surface.get() : nullptr;
    CSurface snapshot;
    // The surfaces are compared, not the DCs, because two DCs may share one window's pixels.
    // Reading in place, a copy one row down would repeat the first row all the way.
    if (s == &d) {
        snapshot = d;
        s = &snapshot;
    }
    for (int j = 0; j < ah; ++j) {
        // A negative height walks upwards from y, with y itself included: y 10 and height -3 touch
        // rows 10, 9 and 8. Columns and source positions follow the same rule.
        const int dy = dest.origin.y + (height > 0 ? y + j : y - j);
        if (dy < dest.clip.top || dy >= dest.clip.bottom) continue;
        // Picks one source row for each destination row, rounding down: 2 rows stretched to 4 are
        // read as 0, 0, 1, 1, and 4 rows shrunk to 2 as 0 and 2. The product is taken in long long
        // so that large extents do not overflow.
        const int sj = static_cast<int>(static_cast<long long>(j) * ash / ah);
        const int syy = withSource ? source.origin.y + (sh > 0 ? sy + sj : sy - sj) : 0;
        // Where the source lies outside its own clip, the destination keeps its pixels.
        if (withSource && (syy < source.clip.top || syy >= source.clip.bottom)) continue;
        for (int i = 0; i < aw; ++i) {
            const int dx = dest.origin.x + (width > 0 ? x + i : x - i);
            if (dx < dest.clip.left || dx >= dest.clip.right) continue;
            DWORD sv = 0;
            if (withSource) {
                const int si = static_cast<int>(static_cast<long long>(i) * asw / aw);
                const int sxx = source.origin.x + (sw > 0 ? sx + si : sx - si);
                if (sxx < source.clip.left || sxx >= source.clip.right) continue;
                sv = s->At(sxx, syy);
                // Between depths the DCs' colours decide. Monochrome to colour uses the
                // destination's background for 1 and text colour for 0; colour to monochrome gives
                // 1 just where the pixel equals the source DC's background colour, which is how
                // masks are made.
                if (s->Mono() != d.Mono()) {
                    if (s->Mono()) sv = sv ? dest.bkColor : dest.textColor;
                    else sv = (sv & 0xFFFFFF) == source.bkColor ? 1 : 0;
                }
            }
            const DWORD pv = withPattern ? PlvPatternAt(dest, dx, dy) : 0;
            DWORD& dv = d.At(dx, dy);
            // The mask removes the high bits an inverting code sets: inverting a monochrome 0
            // gives 0xFFFFFFFF, which has to be stored as 1.
            dv = PlvRop3(code, pv, sv, dv) & mask;
        }
    }
    return true;
}

// Fills a rectangle in surface coordinates (already clipped) with a pattern through a code.
void FillLocked(const CDcTarget& target, const RECT& r, BYTE code)
{
    // The caller holds the raster lock and passes a rectangle from ToSurface, since pixels are not
    // tested against the clip here.
    CSurface& d = *target.surface;
    const DWORD mask = d.Mono() ? 1 : 0xFFFFFF;
    for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) {
            DWORD& dv = d.At(xx, yy);
            // The source is given as 0, so this suits codes that do not depend on one, such as
            // 0xF0, which copies the pattern.
            dv = PlvRop3(code, PlvPatternAt(target, xx, yy), 0, dv) & mask;
        }
}

// Moves a logical rectangle onto the surface, puts its edges in order and clips it. With origin
// (8, 30), the rectangle (10, 0, 4, 5) becomes (18, 30, 12, 35) and then (12, 30, 18, 35).
RECT ToSurface(const CDcTarget& target, const RECT& logical)
{
    RECT r{logical.left + target.origin.x, logical.top + target.origin.y, logical.right + target.origin.x,
           logical.bottom + target.origin.y};
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return Intersect(r, target.clip);
}

void SetLocked(const CDcTarget& target, int sx, int sy, COLORREF color)
{
    // The test is made for each pixel, so lines and ellipses may run past the clip without being
    // cut beforehand.
    if (!Inside(target.clip, sx, sy)) return;
    target.surface->At(sx, sy) = target.surface->Mono() ? PlvToMono(color) : (color & 0xFFFFFF);
}

// Zero means there is nothing to draw and that target.pen may be null, so callers read the pen's
// colour just for a positive width. A pen created with width 0 draws one pixel wide.
int PenWidth(const CDcTarget& target)
{
    if (!target.pen || target.pen->style == PS_NULL) return 0;
    return std::max(target.pen->width, 1);
}

} // namespace

// Takes logical coordinates and ignores the DC's brush. It does not lock: the caller must already
// hold the raster lock, as Rectangle and DrawEdge do.
void PlvFillSolid(const CDcTarget& target, const RECT& logical, COLORREF color)
{
    const RECT r = ToSurface(target, logical);
    CSurface& d = *target.surface;
    const DWORD v = d.Mono() ? PlvToMono(color) : (color & 0xFFFFFF);
    for (int yy = r.top; yy < r.bottom; ++yy)
        for (int xx = r.left; xx < r.right; ++xx) d.At(xx, yy) = v;
}

// --- public calls ---------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        // The given DC is merely checked, and null is accepted. The new memory DC takes over
        // nothing from it.
        if (dc && !PlvFindDc(dc) && !PlvIsPrinterDC(dc)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return PlvCreateDc(CGdiDc::EKind::Memory, nullptr);
    });
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    return PlvGuardLastError<HBITMAP>(nullptr, [&]() -> HBITMAP {
        const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
        if (!state) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // An empty size gives a 1 by 1 monochrome bitmap rather than a failure.
        if (width == 0 || height == 0) return CreateBitmap(1, 1, 1, 1, nullptr);
        int bits = 32;
        {
            std::lock_guard guard(PlvGdiLock());
            // A memory DC passes on the depth of its own surface, so one that holds a 1-bit bitmap
            // yields another 1-bit bitmap. Other DCs yield 32 bits.
            if (state->kind == CGdiDc::EKind::Memory && state->surface) bits = state->surface->bitsPixel;
        }
        // Monochrome pixels start as 1, which GetPixel reports as white; colour pixels start
        // black.
        std::shared_ptr<CSurface> surface = PlvNewSurface(width, height, bits, bits == 1 ? 1 : 0);
        if (!surface) return nullptr;
        return static_cast<HBITMAP>(PlvAddGdiObject(std::make_shared<CGdiBitmap>(std::move(surface))));
    });
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return PlvGuardLastError<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
                            bitsPerPixel != 24 && bitsPerPixel != 32)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The caller's bits are dropped along with the size, since they describe an empty picture
        // and must not be read for the one pixel made instead.
        if (width == 0 || height == 0) {
            width = height = 1;
            bitsPerPixel = 1;
            bits = nullptr;
        }
        const int depth = static_cast<int>(bitsPerPixel);
        std::shared_ptr<CSurface> surface = PlvNewSurface(width, height, depth, 0);
        if (!surface) return nullptr;
        if (bits && (depth == 1 || depth == 24 || depth == 32)) {
            const auto* row = static_cast<const BYTE*>(bits);
            // Rows in the caller's memory are padded to 16 bits: 3 pixels of 24 bits fill 9 bytes
            // and take 10, and a single 1-bit pixel takes 2. The memory must hold this many bytes
            // for each of the rows.
            const size_t stride = static_cast<size_t>((width * depth + 15) / 16 * 2);
            for (int yy = 0; yy < height; ++yy, row += stride)
                for (int xx = 0; xx < width; ++xx) {
                    DWORD v;
                    if (depth == 1) {
                        // The leftmost pixel is in the highest bit: column 10 is in byte 1,
                        // shifted down by 5.
                        v = (row[xx / 8] >> (7 - xx % 8)) & 1;
                    } else {
                        const BYTE* p = row + static_cast<size_t>(xx) * static_cast<size_t>(depth / 8);
                        // The bytes are stored blue, green, red, while a COLORREF has red lowest.
                        // The fourth byte of a 32-bit pixel is not used.
                        v = RGB(p[2], p[1], p[0]);
                    }
                    surface->At(xx, yy) = v;
                }
        }
        return static_cast<HBITMAP>(PlvAddGdiObject(std::make_shared<CGdiBitmap>(std::move(surface))));
    });
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    return PlvGuardLastError<HBRUSH>(nullptr, [&]() -> HBRUSH {
        const std::shared_ptr<CGdiBitmap> b = PlvFindGdi<CGdiBitmap>(bitmap, OBJ_BITMAP);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        std::shared_ptr<CSurface> copy;
        {
            std::lock_guard guard(PlvRasterLock());
            // The brush gets pixels of its own, so drawing on the bitmap or deleting it later does
            // not change the brush. The lock keeps the bitmap from being drawn on during the copy.
            copy = std::make_shared<CSurface>(*b->surface);
        }
        return static_cast<HBRUSH>(PlvAddGdiObject(std::make_shared<CGdiBrush>(std::move(copy))));
    });
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    return PlvGuardLastError<HPEN>(nullptr, [&]() -> HPEN {
        if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL && style != PS_INSIDEFRAME) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // A negative width is kept as 0, which PenWidth draws as one pixel. PlvKeptColor preserves
        // a palette reference in the colour, to be resolved later.
        return static_cast<HPEN>(PlvAddGdiObject(
            std::make_shared<CGdiPen>(static_cast<UINT>(style), std::max(width, 0), PlvKeptColor(color))));
    });
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (PlvIsPrinterDC(dest)) return PlvCoreBlit(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
        // Source and destination have the same extents, so Blit maps pixels one to one.
        return Blit(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop) ? TRUE : FALSE;
    });
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (PlvIsPrinterDC(dest))
            return PlvCoreBlit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
        return Blit(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop) ? TRUE
                                                                                                           : FALSE;
    });
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
        // There is no source DC here, so codes that depend on one are refused: SRCCOPY fails,
        // PATCOPY (0xF0) and DSTINVERT (0x55) pass. Blit then does not touch the null source.
        if (UsesSource(code)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (PlvIsPrinterDC(dc)) return PlvCoreBlit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop);
        return Blit(dc, x, y, width, height, nullptr, 0, 0, width, height, rop) ? TRUE : FALSE;
    });
}

// Returns the mode that was set before. 0 can stand for failure because the valid modes start at
// BLACKONWHITE, which is 1.
int SetStretchBltMode(HDC dc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(PlvGdiLock());
    const int previous = state->stretchMode;
    state->stretchMode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) return 0;
    std::lock_guard guard(PlvGdiLock());
    return state->stretchMode;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    return PlvGuardLastError<COLORREF>(CLR_INVALID, [&]() -> COLORREF {
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return CLR_INVALID;
        const int sx = x + target.origin.x, sy = y + target.origin.y;
        std::lock_guard guard(PlvRasterLock());
        if (!Inside(target.clip, sx, sy)) return CLR_INVALID;
        const DWORD v = target.surface->At(sx, sy);
        if (target.surface->Mono()) return v ? 0xFFFFFF : 0;
        // A pixel marked by PlvMarkSeeThrough reads as plain white, so the mark does not leak into
        // the returned colour.
        return (v & kPlvSeeThrough) ? 0xFFFFFF : v;
    });
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    return PlvGuardLastError<COLORREF>(CLR_INVALID, [&]() -> COLORREF {
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return CLR_INVALID;
        const int sx = x + target.origin.x, sy = y + target.origin.y;
        std::lock_guard guard(PlvRasterLock());
        if (!Inside(target.clip, sx, sy)) return CLR_INVALID;
        SetLocked(target, sx, sy, color);
        // Reads back what was stored, which may differ from the request: light grey with channels
        // of 200 sums to 600 on a monochrome surface and comes back as white.
        const DWORD v = target.surface->At(sx, sy);
        if (target.surface->Mono()) return v ? 0xFFFFFF : 0;
        return (v & kPlvSeeThrough) ? 0xFFFFFF : v;
    });
}

BOOL FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CDcTarget target;
        const std::shared_ptr<CGdiBrush> b = BrushOf(brush);
        if (!rect || !b) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!PlvDcTarget(dc, &target)) return FALSE;
        // Replaces the brush in this call's snapshot; the one selected into the DC stays as it is.
        target.brush = b;
        std::lock_guard guard(PlvRasterLock());
        FillLocked(target, ToSurface(target, *rect), 0xF0);
        return TRUE;
    });
}

void PlvMarkSeeThrough(HDC dc, const RECT& rect)
{
    CDcTarget target;
    // A monochrome surface stores just 0 or 1 and has no room for the mark, so it is left alone.
    if (!PlvDcTarget(dc, &target) || target.surface->Mono()) return;
    std::lock_guard guard(PlvRasterLock());
    const RECT r = ToSurface(target, rect);
    // The mark is kept beside a white colour. Blit, FillLocked and SetLocked store no more than 24
    // bits on such a surface, so painting over a pixel removes its mark.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) target.surface->At(x, y) = kPlvSeeThrough | 0xFFFFFF;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (!rect) return 0;
        // An empty rectangle counts as success, before the brush or the DC is looked at.
        if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
        // Four strips one pixel wide. They overlap at the corners, which does no harm because
        // FillRect copies the brush and painting twice gives the same pixel.
        const RECT edges[] = {{rect->left, rect->top, rect->right, rect->top + 1},
                              {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                              {rect->left, rect->top, rect->left + 1, rect->bottom},
                              {rect->right - 1, rect->top, rect->right, rect->bottom}};
        for (const RECT& e : edges)
            if (!FillRect(dc, &e, brush)) return 0;
        return 1;
    });
}

BOOL InvertRect(HDC dc, const RECT* rect)
{
    if (!rect) return FALSE;
    // Going through PatBlt sends printer DCs to the core. The operation ignores the brush, and a
    // second call on the same rectangle restores the colours.
    return PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (PlvDrawsThroughCore(dc)) return PlvCoreShape(dc, left, top, right, bottom, false);
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return FALSE;
        if (right < left) std::swap(left, right);
        if (bottom < top) std::swap(top, bottom);
        const int pen = PenWidth(target);
        std::lock_guard guard(PlvRasterLock());
        // The brush fills what the pen leaves: for a 10 by 10 box and a pen of 2, the columns and
        // rows 2 to 7. The border is drawn afterwards, inside the box.
        FillLocked(target, ToSurface(target, RECT{left + pen, top + pen, right - pen, bottom - pen}), 0xF0);
        // Must come before the pen's colour is read, since a width of 0 may mean that there is no
        // pen.
        if (pen == 0) return TRUE;
        const COLORREF color = target.pen->color;
        const RECT edges[] = {{left, top, right, top + pen},
                              {left, bottom - pen, right, bottom},
                              {left, top, left + pen, bottom},
                              {right - pen, top, right, bottom}};
        for (const RECT& e : edges) PlvFillSolid(target, e, color);
        return TRUE;
    });
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (PlvDrawsThroughCore(dc)) return PlvCoreShape(dc, left, top, right, bottom, true);
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return FALSE;
        if (right < left) std::swap(left, right);
        if (bottom < top) std::swap(top, bottom);
        const int pen = PenWidth(target);
        // Kept as doubles because the centre may lie in the middle of a pixel: a box from 0 to 5
        // has its centre at 2.5.
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        const auto within = [&](double px, double py, double ax, double ay) {
            // An axis of zero or less holds no point. This avoids a division by zero and makes an
            // ellipse no thicker than its pen all border.
            if (ax <= 0 || ay <= 0) return false;
            const double u = (px - cx) / ax, v = (py - cy) / ay;
            return u * u + v * v <= 1.0;
        };
        std::lock_guard guard(PlvRasterLock());
        CSurface& d = *target.surface;
        const DWORD mask = d.Mono() ? 1 : 0xFFFFFF;
        for (int yy = top; yy < bottom; ++yy)
            for (int xx = left; xx < right; ++xx) {
                // A pixel belongs to the ellipse when its centre does. In a 4 by 4 box, pixel (0,
                // 0) gives 0.5625 + 0.5625 = 1.125 and is left out, while (1, 0) gives 0.0625 +
                // 0.5625 = 0.625 and is drawn.
                const double px = xx + 0.5, py = yy + 0.5;
                if (!within(px, py, rx, ry)) continue;
                const int sx = xx + target.origin.x, sy = yy + target.origin.y;
                if (!Inside(target.clip, sx, sy)) continue;
                // Inside the outer ellipse but outside the one smaller by the pen's width is
                // border; the rest gets the brush.
                if (pen > 0 && !within(px, py, rx - pen, ry - pen)) {
                    SetLocked(target, sx, sy, target.pen->color);
                } else {
                    DWORD& dv = d.At(sx, sy);
                    dv = PlvRop3(0xF0, PlvPatternAt(target, sx, sy), 0, dv) & mask;
                }
            }
        return TRUE;
    });
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous)
{
    if (PlvDrawsThroughCore(dc)) return PlvCoreMoveTo(dc, x, y, previous);
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(PlvGdiLock());
    // The position is kept in logical coordinates, and LineTo adds the origin when it draws. The
    // caller may pass null if the old position is of no interest.
    if (previous) *previous = state->position;
    state->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (PlvDrawsThroughCore(dc)) return PlvCoreLineTo(dc, x, y);
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return FALSE;
        POINT from;
        {
            std::lock_guard guard(PlvGdiLock());
            // The start is read and the new position stored under one lock. This happens before
            // the pen is looked at, so the position moves even when a null pen draws nothing.
            from = target.dc->position;
            target.dc->position = POINT{x, y};
        }
        const int pen = PenWidth(target);
        if (pen == 0) return TRUE;
        // Bresenham's line, the end point excluded; a wide pen draws a square of its width
        // around each point.
        int x0 = from.x, y0 = from.y;
        // dy is kept negative so that a single error term serves both directions. From (0, 0) to
        // (3, 1), dx is 3, dy is -1 and err starts at 2; the loop draws (0, 0), (1, 0) and (2, 1)
        // and stops at (3, 1).
        const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        const int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
        int err = dx + dy;
        std::lock_guard guard(PlvRasterLock());
        while (x0 != x || y0 != y) {
            // A pen of 3 covers offsets -1 to 1, a pen of 2 covers -1 and 0.
            for (int oy = 0; oy < pen; ++oy)
                for (int ox = 0; ox < pen; ++ox)
                    SetLocked(target, x0 - pen / 2 + ox + target.origin.x, y0 - pen / 2 + oy + target.origin.y,
                              target.pen->color);
            // Taken once before both tests, as the first changes err. When both hold, the step is
            // diagonal.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += stepX;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += stepY;
            }
        }
        return TRUE;
    });
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CDcTarget target;
        if (!rect || !PlvDcTarget(dc, &target)) return FALSE;
        // Worked on as a copy, so the caller's rectangle changes just when BF_ADJUST asks for it.
        RECT r = *rect;
        std::lock_guard guard(PlvRasterLock());
        // Outer line, then inner line: light at the top and left of a raised one.
        const struct
        {
            UINT raised, sunken;
            int lightTopLeft, darkBottomRight;
        } lines[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
                     {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHILIGHT, COLOR_3DSHADOW}};
        for (const auto& line : lines) {
            if (!(edge & (line.raised | line.sunken))) continue;
            // When both the raised and the sunken bit of a line are set, raised wins. A sunken
            // line uses the same two colours with their sides exchanged.
            const bool raised = (edge & line.raised) != 0;
            const COLORREF topLeft = GetSysColor(raised ? line.lightTopLeft : line.darkBottomRight);
            const COLORREF bottomRight = GetSysColor(raised ? line.darkBottomRight : line.lightTopLeft);
            // The order settles the corners: bottom is painted over left, and right over top and
            // bottom, so the shared corner pixels take the bottom and right colour.
            if (flags & BF_TOP) PlvFillSolid(target, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
            if (flags & BF_LEFT) PlvFillSolid(target, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
            if (flags & BF_BOTTOM) PlvFillSolid(target, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
            if (flags & BF_RIGHT) PlvFillSolid(target, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
            // Just the sides asked for move inwards, which puts the next line directly inside this
            // one. With both lines and all four sides, (0, 0, 20, 10) ends as (2, 2, 18, 8).
            if (flags & BF_LEFT) ++r.left;
            if (flags & BF_TOP) ++r.top;
            if (flags & BF_RIGHT) --r.right;
            if (flags & BF_BOTTOM) --r.bottom;
        }
        if (flags & BF_ADJUST) *rect = r;
        return TRUE;
    });
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CDcTarget target;
        if (!rect || !PlvDcTarget(dc, &target)) return FALSE;
        std::lock_guard guard(PlvRasterLock());
        const DWORD mask = target.surface->Mono() ? 1 : 0xFFFFFF;
        const auto flip = [&](int lx, int ly) {
            const int sx = lx + target.origin.x, sy = ly + target.origin.y;
            // Every other pixel is inverted, chosen by the sum of its logical coordinates. Since
            // this is an exclusive or, drawing the same rectangle again erases it.
            if (((lx + ly) & 1) == 0 && Inside(target.clip, sx, sy)) target.surface->At(sx, sy) ^= mask;
        };
        for (int xx = rect->left; xx < rect->right; ++xx) {
            flip(xx, rect->top);
            // In a rectangle one pixel high the top and bottom rows are the same; flipping it
            // twice would leave nothing visible. The columns below are guarded likewise.
            if (rect->bottom - 1 > rect->top) flip(xx, rect->bottom - 1);
        }
        // The first and last rows are left out because the loop above has already flipped the
        // corners.
        for (int yy = rect->top + 1; yy < rect->bottom - 1; ++yy) {
            flip(rect->left, yy);
            if (rect->right - 1 > rect->left) flip(rect->right - 1, yy);
        }
        return TRUE;
    });
}

// --- palettes -------------------------------------------------------------------------------

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    return PlvGuardLastError<HPALETTE>(nullptr, [&]() -> HPALETTE {
        if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::vector<COLORREF> entries;
        for (WORD i = 0; i < palette->palNumEntries; ++i) {
            const PALETTEENTRY& e = palette->palPalEntry[i];
            // The entry's flags travel in the top byte, which a plain colour leaves free;
            // GetPaletteEntries takes them out again.
            entries.push_back(RGB(e.peRed, e.peGreen, e.peBlue) | (static_cast<DWORD>(e.peFlags) << 24));
        }
        return static_cast<HPALETTE>(PlvAddGdiObject(std::make_shared<CGdiPalette>(std::move(entries))));
    });
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state || !PlvFindGdi<CGdiPalette>(palette, OBJ_PAL)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard guard(PlvGdiLock());
    const auto previous = static_cast<HPALETTE>(state->palette);
    // The DC stores the handle, not the object, so later calls look the palette up again and see
    // its current entries.
    state->palette = palette;
    return previous;
}

UINT RealizePalette(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0xFFFFFFFF; // GDI_ERROR
    }
    HGDIOBJ handle;
    {
        std::lock_guard guard(PlvGdiLock());
        handle = state->palette;
    }
    const std::shared_ptr<CGdiPalette> palette = PlvFindGdi<CGdiPalette>(handle, OBJ_PAL);
    std::lock_guard guard(PlvGdiLock());
    // Surfaces hold colours rather than palette indexes, so there is nothing to map and the answer
    // is just the number of entries. It is 0 when the handle no longer names a palette.
    return palette ? static_cast<UINT>(palette->entries.size()) : 0;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    const std::shared_ptr<CGdiPalette> p = PlvFindGdi<CGdiPalette>(palette, OBJ_PAL);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(PlvGdiLock());
    const UINT size = static_cast<UINT>(p->entries.size());
    // Without a buffer the call answers how many entries there are.
    if (!entries) return size;
    UINT n = 0;
    // Stops at the palette's end: with 256 entries, a start of 250 and a count of 10 give 6, and a
    // start past the end gives 0.
    for (UINT i = start; i < size && n < count; ++i, ++n) {
        const COLORREF c = p->entries[i];
        entries[n] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), static_cast<BYTE>(c >> 24)};
    }
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    const std::shared_ptr<CGdiPalette> p = PlvFindGdi<CGdiPalette>(palette, OBJ_PAL);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::lock_guard guard(PlvGdiLock());
    const size_t size = p->entries.size();
    // Testing start first keeps the subtraction below from wrapping around.
    if (!entries || count == 0 || start >= size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const UINT set = static_cast<UINT>(std::min<size_t>(count, size - start));
    for (UINT i = 0; i < set; ++i) {
        const PALETTEENTRY& e = entries[i];
        // Changed in place, so DCs that have this palette selected resolve later colours with the
        // new entries. Pixels already drawn keep theirs.
        p->entries[start + i] = RGB(e.peRed, e.peGreen, e.peBlue) | (static_cast<DWORD>(e.peFlags) << 24);
    }
    return set;
}

BOOL ResizePalette(HPALETTE palette, UINT count)
{
    const std::shared_ptr<CGdiPalette> p = PlvFindGdi<CGdiPalette>(palette, OBJ_PAL);
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (count == 0 || count > 1024) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(PlvGdiLock());
    // Added entries are black without flags; shrinking drops entries from the end.
    p->entries.resize(count, 0);
    return TRUE;
}

// Reduces a colour to the bits its kind uses, told by the top byte. Kind 1 is a palette index and
// keeps 16 bits, so 0x01123456 becomes 0x01003456; kind 2 is a palette RGB and is kept whole; for
// the others the top byte is cleared.
COLORREF PlvKeptColor(COLORREF color)
{
    switch (color >> 24) {
    case 1: return color & 0x0100FFFF;
    case 2: return color & 0x02FFFFFF;
    default: return color & 0xFFFFFF;
    }
}

// Turns a kept colour into plain RGB. Just a palette index needs the palette; a palette RGB loses
// its top byte and is used as it stands.
COLORREF PlvResolveColor(COLORREF color, const std::vector<COLORREF>& palette)
{
    if ((color >> 24) != 1) return color & 0xFFFFFF;
    if (palette.empty()) return 0;
    const size_t index = color & 0xFFFF;
    // An index past the end falls back to the first entry. The mask removes the flags kept in the
    // entry's top byte.
    return (index < palette.size() ? palette[index] : palette[0]) & 0xFFFFFF;
}

std::vector<COLORREF> PlvDcPaletteColors(HDC dc)
{
    const std::shared_ptr<CGdiDc> state = PlvFindDc(dc);
    HGDIOBJ handle = nullptr;
    if (state) {
        std::lock_guard guard(PlvGdiLock());
        handle = state->palette;
    }
    std::shared_ptr<CGdiPalette> palette = PlvFindGdi<CGdiPalette>(handle, OBJ_PAL);
    // An unknown DC, or one whose palette no longer exists, gets the default palette's colours.
    if (!palette) palette = PlvFindGdi<CGdiPalette>(GetStockObject(DEFAULT_PALETTE), OBJ_PAL);
    if (!palette) return {};
    std::lock_guard guard(PlvGdiLock());
    // Returns a copy made while the lock is held, so the caller can resolve colours without
    // locking.
    return palette->entries;
}
