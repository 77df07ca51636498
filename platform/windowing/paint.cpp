// Update regions, painting and the rendering of whole windows (platform/window.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/gdi_table.h"
#include "platform/window.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <cstdio>
#include <png.h>

namespace {

// An inverted rectangle counts as empty too, so callers need not put the sides in order first.
bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Gives the bounding box, which may cover pixels that neither rectangle has: {0, 0, 10, 10} and
// {20, 20, 30, 30} give {0, 0, 30, 30}. Empty ones are skipped, as an all-zero rectangle would
// otherwise stretch the result to the origin.
RECT Union(const RECT& a, const RECT& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that only touch do not meet. No overlap always gives the all-zero rectangle, never an
// inverted one.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r)) return RECT{};
    return r;
}

// Client coordinates start at the client area's own corner, so only its size matters here. Update
// regions are kept in these coordinates.
RECT ClientArea(const CWindow& w)
{
    return RECT{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
}

// Takes `cut` out of `region` where the result stays a rectangle.
RECT Subtract(const RECT& region, const RECT& cut)
{
    const RECT common = Intersect(region, cut);
    if (Empty(common)) return region;
    RECT r = region;
    // Only a cut that spans the region in one direction can leave a rectangle. From {0, 0, 100,
    // 100}, the cut {0, 0, 100, 40} leaves {0, 40, 100, 100}, while {0, 0, 50, 40} leaves the
    // region whole. A band through the middle would split it, so that changes nothing either. The
    // error is on the side of painting too much.
    const bool fullWidth = cut.left <= r.left && cut.right >= r.right;
    const bool fullHeight = cut.top <= r.top && cut.bottom >= r.bottom;
    if (fullWidth && fullHeight) return RECT{};
    if (fullWidth) {
        if (cut.top <= r.top) r.top = cut.bottom;
        else if (cut.bottom >= r.bottom) r.bottom = cut.top;
    } else if (fullHeight) {
        if (cut.left <= r.left) r.left = cut.right;
        else if (cut.right >= r.right) r.right = cut.left;
    }
    return r;
}

// Adds to what the window is owed and sends no message itself. A null `rect` means the whole
// client area.
void Invalidate(HWND window, const RECT* rect, bool erase, bool frame)
{
    PlvWithWindow<int>(window, 0, [&](CWindow& w) {
        const RECT area = ClientArea(w);
        const RECT add = rect ? Intersect(*rect, area) : area;
        w.update = Union(w.update, add);
        // The flags are only ever raised here, so a later call without `erase` does not cancel an
        // erase already owed.
        if (erase) w.eraseOwed = true;
        if (frame) w.frameOwed = true;
        return 0;
    });
    // The owning thread may be waiting for messages; it is woken after the record has changed, so
    // that it finds the new region.
    if (const std::shared_ptr<CThreadQueue> q = PlvQueueOf(window)) PlvWake(*q);
}

// The children of `window` whose rectangles meet `rect` (client coordinates; null: any), with
// the rectangle in each child's client coordinates.
std::vector<std::pair<HWND, RECT>> ChildrenMeeting(HWND window, const RECT* rect)
{
    std::vector<std::pair<HWND, RECT>> out;
    for (HWND child : PlvChildren(window)) {
        RECT r{}, client{};
        // The list of children is a snapshot; one whose rectangles can no longer be read is left
        // out.
        if (!PlvWindowRects(child, &r, &client)) continue;
        if (rect && Empty(Intersect(*rect, r))) continue;
        RECT local{};
        // A child whose client area starts at (20, 30) sees {10, 10, 60, 60} as {-10, -20, 40,
        // 30}. The result is not cut to the child, which Invalidate does later. With a null `rect`
        // it stays all zero and must not be used as an area.
        if (rect) local = RECT{rect->left - client.left, rect->top - client.top, rect->right - client.left,
                               rect->bottom - client.top};
        out.emplace_back(child, local);
    }
    return out;
}

// Sends the WM_NCPAINT and WM_ERASEBKGND a window is owed; answers whether an erase was owed
// and the window left it undone.
bool SettleFrameAndErase(HWND window)
{
    RECT update{};
    bool erase = false, frame = false;
    PlvWithWindow<int>(window, 0, [&](CWindow& w) {
        update = Intersect(w.update, ClientArea(w));
        erase = w.eraseOwed;
        frame = w.frameOwed;
        // The debts are cleared before the messages go out, so that a handler which invalidates
        // again leaves a new debt that is not wiped afterwards. The update region itself stays for
        // BeginPaint to take.
        w.eraseOwed = w.frameOwed = false;
        return 0;
    });
    // A wParam of 1 stands for the whole window frame in place of a region handle.
    if (frame) SendMessageW(window, WM_NCPAINT, 1, 0);
    // The WM_NCPAINT handler may have destroyed the window, so it is looked up again before a
    // device context is taken.
    if (!erase || !IsWindow(window)) return false;
    const HDC dc = GetDC(window);
    if (const std::shared_ptr<CGdiDc> state = PlvFindDc(dc)) {
        std::lock_guard guard(PlvGdiLock());
        // The clip is in the coordinates of the surface, so the region is moved by the origin: {0,
        // 0, 10, 10} with the origin (4, 27) becomes {4, 27, 14, 37}. The lock ends with this
        // block and is not held while the handler runs.
        state->clip = Intersect(state->clip, RECT{update.left + state->origin.x, update.top + state->origin.y,
                                                  update.right + state->origin.x, update.bottom + state->origin.y});
    }
    // A handler that answers 0 has not erased; BeginPaint passes this on in fErase.
    const bool undone = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    ReleaseDC(window, dc);
    return undone;
}

// Runs in one of two modes. Without `updateOnly` it records or removes debts and then does any
// immediate painting asked for; with it, it only paints. RedrawWindow uses one pass of each over
// the tree. `rect` is in the client coordinates of `window` and is converted for each child on the
// way down.
void Redraw(HWND window, const RECT* rect, UINT flags, bool updateOnly)
{
    if (!updateOnly) {
        if (flags & RDW_INVALIDATE) Invalidate(window, rect, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
        if (flags & RDW_INTERNALPAINT)
            PlvWithWindow<int>(window, 0, [](CWindow& w) { return w.internalPaint = true, 0; });
        if (flags & RDW_VALIDATE) {
            ValidateRect(window, rect);
            PlvWithWindow<int>(window, 0, [&](CWindow& w) {
                // These flags count only together with RDW_VALIDATE. They drop the erase and frame
                // debts that ValidateRect keeps when it is given a rectangle.
                if (flags & RDW_NOERASE) w.eraseOwed = false;
                if (flags & RDW_NOFRAME) w.frameOwed = false;
                if (flags & RDW_NOINTERNALPAINT) w.internalPaint = false;
                return 0;
            });
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // The frame and the background first, then the client area.
        SettleFrameAndErase(window);
        if (flags & RDW_UPDATENOW) UpdateWindow(window);
    }
    // RDW_NOCHILDREN wins over RDW_ALLCHILDREN. With neither, the children are included unless the
    // parent has WS_CLIPCHILDREN.
    const bool children =
        !(flags & RDW_NOCHILDREN) && ((flags & RDW_ALLCHILDREN) || !(PlvStyle(window) & WS_CLIPCHILDREN));
    if (!children) return;
    // Painting one child can destroy another from the same list, hence the check before each step
    // down. A null `rect` is handed on as null, since `local` holds no area then.
    for (const auto& [child, local] : ChildrenMeeting(window, rect))
        if (IsWindow(child)) Redraw(child, rect ? &local : nullptr, flags, updateOnly);
}

// Copies a window's surface and its visible children's into `out` at (x, y), clipped to `clip`
// (coordinates of `out`).
// Composes a window and its descendants into `out`; see-through pixels of a child leave what
// lies below them, those of the window rendered read as white.
void Compose(HWND window, PlvWindowPicture& out, int x, int y, const RECT& clip, bool child = false)
{
    // Without a surface the descendants are skipped as well.
    const std::shared_ptr<CSurface> surface = PlvWindowSurface(window);
    if (!surface) return;
    RECT rect{}, client{};
    PlvWindowRects(window, &rect, &client);
    {
        std::lock_guard guard(PlvRasterLock());
        for (int sy = 0; sy < surface->height; ++sy) {
            const int ty = y + sy;
            // These clip tests also keep the index into `out.pixels` in range, because the
            // outermost clip is the picture itself and each deeper one is cut from it.
            if (ty < clip.top || ty >= clip.bottom) continue;
            for (int sx = 0; sx < surface->width; ++sx) {
                const int tx = x + sx;
                if (tx < clip.left || tx >= clip.right) continue;
                const DWORD pixel = surface->At(sx, sy);
                if ((pixel & kPlvSeeThrough) && child) continue;
                out.pixels[static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)] =
                    pixel & ~kPlvSeeThrough;
            }
        }
    }
    // Children are clipped to the client area; the bottom of the z order first.
    const int clientX = x + client.left - rect.left, clientY = y + client.top - rect.top;
    const RECT inner = Intersect(clip, RECT{clientX, clientY, clientX + client.right - client.left,
                                            clientY + client.bottom - client.top});
    std::vector<HWND> children = PlvChildren(window);
    // A later copy overwrites an earlier one, so the topmost child has to come last.
    std::reverse(children.begin(), children.end());
    for (HWND child : children) {
        // A hidden child hides its whole subtree, as the step down is never made.
        if (!(PlvStyle(child) & WS_VISIBLE)) continue;
        RECT childRect{};
        if (!PlvWindowRects(child, &childRect, nullptr)) continue;
        // A child's rectangle is relative to its parent's client area, so it is added to the
        // client corner and not to the window's.
        const int cx = clientX + childRect.left, cy = clientY + childRect.top;
        Compose(child, out, cx, cy,
                Intersect(inner, RECT{cx, cy, cx + childRect.right - childRect.left, cy + childRect.bottom - childRect.top}),
                true);
    }
}

} // namespace

// Paints all that lies between the window's edge and its client area. The device context covers
// the whole window with its origin at the window's corner, so `rect.left` and `rect.top` are taken
// off each position. The measures must agree with PlvClientFromWindowRect, or the frame would
// overlap the client area or leave a gap.
void PlvDrawFrame(HWND window)
{
    RECT rect{}, client{};
    if (!PlvWindowRects(window, &rect, &client)) return;
    const DWORD style = PlvStyle(window), exStyle = PlvExStyle(window);
    const HDC dc = GetWindowDC(window);
    RECT r{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    if (style & WS_THICKFRAME || style & WS_DLGFRAME || exStyle & WS_EX_DLGMODALFRAME) {
        // A raised frame on the face colour up to the caption and client area.
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    } else if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int frameX = client.left - rect.left;
        const int captionHeight = (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION)
                                                              : GetSystemMetrics(SM_CYCAPTION);
        // The top frame is worked out from the style, in the same order as in
        // PlvClientFromWindowRect, because the distance to the client area includes the caption
        // here. For a sizeable window 300 wide at 96 dots per inch the caption is {4, 4, 296, 27},
        // ending where the client area starts.
        int frameY = 0;
        if (style & WS_THICKFRAME) frameY = GetSystemMetrics(SM_CYSIZEFRAME);
        else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) frameY = GetSystemMetrics(SM_CYFIXEDFRAME);
        else if (style & WS_BORDER) frameY = GetSystemMetrics(SM_CYBORDER);
        RECT caption{frameX, frameY, r.right - frameX, frameY + captionHeight};
        FillRect(dc, &caption, GetSysColorBrush(COLOR_ACTIVECAPTION));
        NONCLIENTMETRICSW metrics{};
        // The size must be set before the call and match its second argument, or the call is
        // refused and the font stays all zero.
        metrics.cbSize = sizeof(metrics);
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
        const HGDIOBJ previous = SelectObject(dc, font);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        SetBkMode(dc, TRANSPARENT);
        const std::u16string title = PlvStoredText(window);
        RECT text = caption;
        text.left += 4;
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(title.c_str()), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The old font goes back first: a font must not be deleted while it is selected into a
        // device context.
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    // Client edges just outside the client area.
    RECT inner{client.left - rect.left, client.top - rect.top, client.right - rect.left, client.bottom - rect.top};
    if (exStyle & WS_EX_STATICEDGE) {
        // With both edges, the rectangle grows by 1 here and by 2 more below, which makes the 3
        // pixels that PlvClientFromWindowRect sets aside for them.
        InflateRect(&inner, 1, 1);
        DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        InflateRect(&inner, 2, 2);
        DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT);
    }
    ReleaseDC(window, dc);
}

// Settles the frame and background, takes over the update region and gives a device context
// clipped to it. The region is validated here and not in EndPaint, so whatever is invalidated
// during painting stays owed for the next WM_PAINT.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    return PlvGuardLastError<HDC>(nullptr, [&]() -> HDC {
        if (!paint || !IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // This has to come before the region is cleared, since the erase is clipped to it.
        const bool eraseUndone = SettleFrameAndErase(window);
        RECT update{};
        PlvWithWindow<int>(window, 0, [&](CWindow& w) {
            // Read afresh, as the handlers just called may have invalidated more. A region left in
            // place would make UpdateWindow send WM_PAINT again.
            update = Intersect(w.update, ClientArea(w));
            w.update = RECT{};
            w.internalPaint = false;
            return 0;
        });
        *paint = PAINTSTRUCT{};
        paint->hdc = GetDC(window);
        paint->rcPaint = update;
        if (const std::shared_ptr<CGdiDc> dc = PlvFindDc(paint->hdc)) {
            std::lock_guard guard(PlvGdiLock());
            const RECT clip{update.left + dc->origin.x, update.top + dc->origin.y, update.right + dc->origin.x,
                            update.bottom + dc->origin.y};
            // The clip can only shrink. When the paint was internal and no region is owed, it
            // becomes empty and drawing through this context shows nothing.
            dc->clip = Intersect(dc->clip, clip);
        }
        paint->fErase = eraseUndone ? TRUE : FALSE;
        return paint->hdc;
    });
}

// Only gives back the device context from BeginPaint, so `paint` must be the structure filled
// there.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    ReleaseDC(window, paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!window) {
            // A null window stands for all top-level windows; each is invalidated whole and `rect`
            // is not used.
            for (HWND top : PlvChildren(GetDesktopWindow())) Invalidate(top, nullptr, erase != FALSE, false);
            return TRUE;
        }
        if (!IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        Invalidate(window, rect, erase != FALSE, false);
        return TRUE;
    });
}

// Without a rectangle the pending erase is dropped along with the region. With one, the erase
// stays owed, and Subtract may leave more of the region than was asked.
BOOL ValidateRect(HWND window, const RECT* rect)
{
    return PlvWithWindow<BOOL>(window, FALSE, [&](CWindow& w) {
        if (!rect) {
            w.update = RECT{};
            w.eraseOwed = false;
        } else {
            w.update = Subtract(w.update, *rect);
        }
        // Brings an emptied region to the one all-zero form.
        if (Empty(w.update)) w.update = RECT{};
        return TRUE;
    });
}

// Reports the region without validating it, so the window still gets its WM_PAINT. With `erase`
// set, an owed erase is carried out at once.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase)
{
    RECT update{};
    bool owed = false;
    if (!PlvWithWindow<BOOL>(window, FALSE, [&](CWindow& w) {
            update = w.update;
            owed = w.eraseOwed && !Empty(w.update);
            // Taken off in the same step that reads it and before the message is sent, so that
            // BeginPaint does not erase a second time.
            if (erase && owed) w.eraseOwed = false;
            return TRUE;
        }))
        return FALSE;
    if (erase && owed) {
        const HDC dc = GetDC(window);
        if (const std::shared_ptr<CGdiDc> state = PlvFindDc(dc)) {
            std::lock_guard guard(PlvGdiLock());
            state->clip = Intersect(state->clip, RECT{update.left + state->origin.x, update.top + state->origin.y,
                                                      update.right + state->origin.x, update.bottom + state->origin.y});
        }
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(window, dc);
    }
    // This is the region as it stood before the erase; anything the handler invalidated meanwhile
    // is not in it.
    if (rect) *rect = update;
    return Empty(update) ? FALSE : TRUE;
}

// Sends WM_PAINT straight to the window procedure and returns when it has been handled. With
// nothing owed it sends nothing and still answers TRUE.
BOOL UpdateWindow(HWND window)
{
    bool owed = false;
    if (!PlvWithWindow<BOOL>(window, FALSE, [&](CWindow& w) {
            // An internal paint or an owed frame is enough without an update region. An owed erase
            // alone is not.
            owed = w.internalPaint || !Empty(w.update) || w.frameOwed;
            return TRUE;
        }))
        return FALSE;
    if (owed) SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region, UINT flags)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // A null window means the desktop, and so the tree below it as far as the flags allow.
        if (!window) window = GetDesktopWindow();
        // Region handles are not taken: any non-null one is refused, and its error comes before
        // that of a bad window.
        if (region || !IsWindow(window)) {
            SetLastError(region ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Invalidate the whole tree first, then paint it, so that a parent's painting never
        // meets a child that is not yet owed its own.
        Redraw(window, rect, flags & ~(RDW_UPDATENOW | RDW_ERASENOW), false);
        // The second pass goes through the tree with `updateOnly`, so the areas already painted
        // are not invalidated again on the way.
        if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) Redraw(window, rect, flags, true);
        return TRUE;
    });
}

// Repaints the whole tree at once and then puts the surfaces together. The caller's picture is
// replaced only at the end and stays untouched on the failure reported above.
BOOL PlvRenderWindow(HWND window, PlvWindowPicture* picture)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        RECT rect{};
        if (!picture || !PlvWindowRects(window, &rect, nullptr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        PlvWindowPicture out;
        // The size was measured before the repaint. If a handler makes the window larger, Compose
        // cuts it to this size and does not write past the pixels.
        out.width = std::max<LONG>(rect.right - rect.left, 0);
        out.height = std::max<LONG>(rect.bottom - rect.top, 0);
        out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
        Compose(window, out, 0, 0, RECT{0, 0, out.width, out.height});
        *picture = std::move(out);
        return TRUE;
    });
}

// libpng reports an error by a jump back to its set-up point: the writing lives in a frame of
// its own, so that no variable of the caller is live across the jump.
static bool WritePngImage(png_structp png, png_infop info, FILE* file, const PlvWindowPicture& picture, png_byte* row)
{
    // An error in any libpng call below comes back here with a non-zero value, and the caller does
    // the cleaning up.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The resolution of the screen the window was laid out for.
    const auto perMetre = static_cast<png_uint_32>(PlvScreenDpiX() * 10000 / 254);
    // PNG counts pixels per metre, and an inch is 254 ten-thousandths of one: 96 * 10000 / 254
    // gives 3779, with the fraction dropped.
    png_set_pHYs(png, info, perMetre, static_cast<png_uint_32>(PlvScreenDpiY() * 10000 / 254), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const DWORD c = picture.At(x, y);
            // Red is the lowest byte of a pixel, as in a COLORREF, while PNG wants red first:
            // 0x00FF8040 is written as 0x40, 0x80, 0xFF.
            row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(c & 0xFF);
            row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>((c >> 8) & 0xFF);
            row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>((c >> 16) & 0xFF);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

BOOL PlvWriteWindowPng(HWND window, const char* hostPath)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        PlvWindowPicture picture;
        if (!hostPath) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // Rendering comes before the file is opened, so a bad window or an empty picture neither
        // creates a file nor overwrites an old one. The error code is the one PlvRenderWindow has
        // set.
        if (!PlvRenderWindow(window, &picture)) return FALSE;
        if (picture.width == 0 || picture.height == 0) {
            SetLastError(ERROR_INVALID_PARAMETER); // a PNG has at least one pixel
            return FALSE;
        }
        FILE* file = std::fopen(hostPath, "wb");
        if (!file) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // The row buffer belongs to this frame and not to WritePngImage, where a jump out of
        // libpng would pass over its destructor. It holds three bytes for each pixel.
        std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
        const bool ok = png && info && WritePngImage(png, info, file, picture, row.data());
        // Either structure may have failed to be created, so only those that exist are handed
        // over.
        png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
        // Closing writes out what is still buffered, so a full disk may show only here; that is
        // why its result counts as much as `ok`. After either failure the partly written file is
        // removed.
        const bool closed = std::fclose(file) == 0;
        if (!ok || !closed) {
            std::remove(hostPath);
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        return TRUE;
    });
}
