// Text drawn into pixels with FreeType: TextOutW, ExtTextOutW and the lines of DrawTextW.

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/real_font.h"

#include <algorithm>
#include <vector>

namespace {

RECT Clip(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Reads one code point and leaves i on the last unit it used, so the caller's ++i steps past a
// whole surrogate pair. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate
// without its partner becomes 0xFFFF and uses one unit.
char32_t CodePointAt(std::u16string_view text, size_t& i)
{
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFF;
    }
    return c;
}

// Font units to pixels at the current em size, rounded by MulDiv and keeping the sign: -100 units
// at 20 pixels per em and 1000 units per em give -2. A font that reports no em size gives 0, which
// avoids a division by zero.
int Scaled(const CRealFont& font, int units)
{
    const UINT upem = font.File()->Metrics().unitsPerEm;
    return upem ? MulDiv(units, font.EmPixels(), static_cast<int>(upem)) : 0;
}

} // namespace

// Works in two passes: the first walks the text to fix each pen position and fetch the images, the
// second paints background, glyphs, underlines and strikeout in that order. The total width must
// be known before the background can be filled. x, y and the pen stay relative to the DC's origin
// until a pixel is written, while `clip` is already in surface pixels.
void PlvDrawTextLine(const CDcTarget& target, const CRealFont& font, int x, int y, std::u16string_view text,
                     const RECT* clip, const INT* advances, int underlined, bool opaque)
{
    const TEXTMETRICW& tm = font.Metrics();
    const std::shared_ptr<CFontFile>& file = font.File();
    // Glyph images first (FreeType's lock), pixels after (the raster lock).
    struct CPlaced
    {
        // Null for an underlined blank, which has a line to draw but no glyph. The shared pointer
        // keeps the image alive until the second pass.
        std::shared_ptr<const CGlyphImage> image;
        int penX;
        int advance;
        bool underline;
    };
    std::vector<CPlaced> placed;
    int penX = x;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t first = i;
        const char32_t c = CodePointAt(text, i);
        int advance = font.Advance(c);
        // The caller's spacing has one entry per UTF-16 unit, so a surrogate pair moves the pen by
        // the sum of its two entries.
        if (advances) {
            advance = 0;
            for (size_t k = first; k <= i; ++k) advance += advances[k];
        }
        // `underlined` is an index in UTF-16 units and has to name the first unit of a pair to
        // match; -1 matches no character.
        const bool underline = tm.tmUnderlined || static_cast<int>(first) == underlined;
        if (c != u' ' && c != u'\t')
            placed.push_back({file->Render(file->GlyphIndex(c), font.EmPixels(), font.Smooth()), penX, advance, underline});
        else if (underline)
            placed.push_back({nullptr, penX, advance, true});
        penX += advance;
    }
    RECT area = target.clip;
    if (clip) area = Clip(area, *clip);
    const int ox = target.origin.x, oy = target.origin.y;
    const int baseline = y + tm.tmAscent;
    const CFontFileMetrics& m = file->Metrics();
    // The font gives the underline position upwards from the baseline, so a line below it is
    // negative and the sign is turned: -2 pixels become baseline + 2. At least one pixel keeps the
    // line off the baseline at small sizes.
    const int underlineY = baseline + std::max(1, -Scaled(font, m.underlinePosition));
    const int thickness = std::max(1, Scaled(font, m.underlineThickness));

    std::lock_guard guard(PlvRasterLock());
    CSurface& d = *target.surface;
    const COLORREF color = target.textColor;
    if (opaque) {
        const RECT cell = Clip(RECT{x + ox, y + oy, penX + ox, y + tm.tmHeight + oy}, area);
        const DWORD bk = d.Mono() ? PlvToMono(target.bkColor) : target.bkColor;
        for (int yy = cell.top; yy < cell.bottom; ++yy)
            for (int xx = cell.left; xx < cell.right; ++xx) d.At(xx, yy) = bk;
    }
    // The bounds test here is what keeps glyphs and lines inside the surface area, as the loops
    // below do not clip. A monochrome surface cannot mix, so a pixel is set from half coverage
    // (128) upwards and otherwise left alone.
    const auto blend = [&](int sx, int sy, int coverage) {
        if (sx < area.left || sx >= area.right || sy < area.top || sy >= area.bottom || coverage == 0) return;
        DWORD& dv = d.At(sx, sy);
        if (d.Mono()) {
            if (coverage >= 128) dv = PlvToMono(color);
            return;
        }
        const auto mix = [&](int shift) {
            const int a = static_cast<int>((color >> shift) & 0xFF), b = static_cast<int>((dv >> shift) & 0xFF);
            // Weighted average rounded to nearest: text 0 over 200 at coverage 128 gives (200 *
            // 127 + 127) / 255 = 100. Coverage 255 gives exactly the text colour.
            return static_cast<DWORD>((a * coverage + b * (255 - coverage) + 127) / 255) << shift;
        };
        dv = mix(0) | mix(8) | mix(16);
    };
    for (const CPlaced& p : placed) {
        if (p.image) {
            const CGlyphImage& g = *p.image;
            // g.top counts rows up from the baseline, so with the baseline at 20 and a top of 12
            // the first row lands on y 8.
            for (int gy = 0; gy < g.rows; ++gy)
                for (int gx = 0; gx < g.width; ++gx)
                    blend(p.penX + g.left + gx + ox, baseline - g.top + gy + oy,
                          g.coverage[static_cast<size_t>(gy) * static_cast<size_t>(g.width) + static_cast<size_t>(gx)]);
        }
        if (p.underline)
            for (int t = 0; t < thickness; ++t)
                for (int xx = p.penX; xx < p.penX + p.advance; ++xx) blend(xx + ox, underlineY + t + oy, 255);
    }
    if (tm.tmStruckOut) {
        // A third of the ascent above the baseline: with an ascent of 12 the line runs at y + 8,
        // across blanks too.
        const int strikeY = baseline - tm.tmAscent / 3;
        for (int t = 0; t < thickness; ++t)
            for (int xx = x; xx < penX; ++xx) blend(xx + ox, strikeY + t + oy, 255);
    }
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if ((count > 0 && !text) || count > 0x7FFFFFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (PlvDrawsThroughCore(dc)) return PlvCoreTextOut(dc, x, y, options, rect, text, count, dx);
        const std::shared_ptr<const CRealFont> font = PlvDcFont(dc);
        if (!font) return FALSE;
        CDcTarget target;
        if (!PlvDcTarget(dc, &target)) return FALSE;
        RECT clip{};
        const bool clipped = rect && (options & ETO_CLIPPED);
        if (rect) {
            clip = RECT{rect->left + target.origin.x, rect->top + target.origin.y, rect->right + target.origin.x,
                        rect->bottom + target.origin.y};
            if (options & ETO_OPAQUE) {
                // The lock lasts for this block only, because PlvDrawTextLine takes it again for
                // itself.
                std::lock_guard guard(PlvRasterLock());
                PlvFillSolid(target, *rect, target.bkColor);
            }
        }
        // The character cells get their own background only when the rectangle was not already
        // filled above.
        PlvDrawTextLine(target, *font, x, y, std::u16string_view(text ? text : u"", count), clipped ? &clip : nullptr,
                        dx, -1, target.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)));
        return TRUE;
    });
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
