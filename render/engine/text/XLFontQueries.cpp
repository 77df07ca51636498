/*
 * Turns a face number and the font's transform into glyph sets, device metrics, glyph metrics and
 * advance widths. A face number is resolved to its metrics block by XLOfferedFont; widths come
 * from the font record through a parser that XLParseGlyphMetrics must have set up first, with the
 * average width as fallback. Font units then go through the transform, mostly into 28.4 device
 * units rounded to whole pixels. Two glyph sets are process-wide and built on first use; one mutex
 * guards their pointer, area and ready flag, and XLFreeGlyphSets resets them so that a later query
 * builds them again.
 */
#include "render/engine/text/XLFontQueries.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text/XLText.h"

#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Checked reads of the parser: outside the record they yield 0 and mark it failed.
WORD Read16(XLGlyphMetricsParser* s, DWORD at)
{
    // Each read has its own reader, so one bad offset does not spoil the next read, while the
    // parser's failed mark stays until the record is parsed again.
    CByteReader reader({s->data, s->size});
    const WORD value = reader.U16At(at);
    if (reader.Failed()) s->failed = 1;
    return value;
}

DWORD Read32(XLGlyphMetricsParser* s, DWORD at)
{
    CByteReader reader({s->data, s->size});
    const DWORD value = reader.U32At(at);
    if (reader.Failed()) s->failed = 1;
    return value;
}

// Whether `count` entries of `bytes` each from `at` lie in the record; marks it failed if not.
void CheckTable(XLGlyphMetricsParser* s, DWORD at, DWORD count, DWORD bytes)
{
    // Comparing by subtraction and division keeps a large count or offset from wrapping round.
    // With size 100, at 90 and 4-byte entries, 10 / 4 = 2 entries fit, so a count of 3 fails.
    if (at > s->size || (s->size - at) / bytes < count) s->failed = 1;
}

// Rounds a 28.4 value to the nearest whole pixel, halves upwards: 889 becomes 897 & ~15 = 896 (56
// pixels), and -24 becomes -16.
LONG RoundFix(LONG v)
{
    return (v + 8) & ~15;
}

POINTL Apply(XFORMOBJ* x, ULONG mode, LONG px, LONG py)
{
    const POINTL in{px, py};
    POINTL out{0, 0};
    (void)XFORMOBJ_bApplyXform(x, mode, 1, &in, &out);
    return out;
}

// Measures the transformed vector, so rotated text gives the same result as upright text. The sign
// is lost; callers that need one put it back.
LONG Length(XFORMOBJ* x, ULONG mode, LONG px, LONG py)
{
    const POINTL p = Apply(x, mode, px, py);
    return XLIntHypot(p.x, p.y);
}

// The width of a glyph: from the record when it was parsed and knows the code, else the
// average width.
LONG GlyphWidth(XLFontMetrics* m, HGLYPH glyph)
{
    if (m->parsed) {
        // The low 16 bits of the glyph handle serve as the character code. 0xFFFF means no width,
        // whereas a width of 0 is passed on and does not fall back to the average.
        const WORD w = XLQueryGlyphWidths(&m->parser, glyph & 0xFFFF);
        if (w != 0xFFFF) return w;
    }
    return XLFontIfi(m)->fwdAveCharWidth;
}

// The default glyph set and the character-set-128 area below, with its ready flag.
std::mutex g_defaultSetLock;
FD_GLYPHSET* g_defaultSet = nullptr;

// The glyph set of character set 128: a fixed area, filled once from the resource. The whole of
// code page 932 takes some 4,200 runs and 7,500 handles (about 96 KiB here).
constexpr size_t kGlyphSetArea = 128 * 1024;
alignas(8) BYTE g_kanjiArea[kGlyphSetArea];
bool g_kanjiReady = false;

} // namespace

int XLParseGlyphMetrics(const BYTE* data, XLGlyphMetricsParser* state, DWORD size)
{
    if (!data || !state) return -1;
    *state = XLGlyphMetricsParser{};
    // The parser keeps the pointer, not a copy, so the record must outlive it.
    state->data = data;
    state->size = size;
    // The header's fields, less the six bytes before the record's seventh.
    state->first = size > 29 ? data[29] : (state->failed = 1, 0);
    // A record too short for the field gives 0 and sets the failed mark, but the function still
    // returns 0: callers must look at the mark as well as the result.
    state->last = size > 30 ? data[30] : (state->failed = 1, 0);
    state->widthOffset = Read32(state, 57);
    state->doubleByteOffset = Read32(state, 77) & 0xFFFF;
    // Without the block the three table counts stay 0 from the reset above.
    if (state->doubleByteOffset == 0) return 0;
    const DWORD b = state->doubleByteOffset;
    if (const DWORD ranges = Read32(state, b + 6); ranges) {
        state->rangeCount = Read16(state, ranges);
        state->rangeStart = ranges + 2;
        CheckTable(state, state->rangeStart, state->rangeCount, 6);
    }
    if (const DWORD indirect = Read32(state, b + 10); indirect) {
        state->indirectCount = Read16(state, indirect + 4);
        state->indirectStart = indirect + 6;
        // This covers the 8-byte entries themselves. The width arrays they point to are checked
        // when a lookup reads them.
        CheckTable(state, state->indirectStart, state->indirectCount, 8);
    }
    if (const DWORD pairs = Read32(state, b + 14); pairs) {
        state->pairCount = Read16(state, pairs);
        state->pairStart = pairs + 2;
        CheckTable(state, state->pairStart, state->pairCount, 4);
    }
    return 0;
}

WORD XLQueryGlyphWidths(XLGlyphMetricsParser* s, DWORD code)
{
    if (!s || !s->data) return 0xFFFF;
    // The single-byte range decides alone: a code inside it never reaches the double-byte tables,
    // even when the record has no width table. With first 32, 'A' (65) is read 66 bytes into the
    // table.
    if (code >= s->first && code <= s->last) {
        if (s->widthOffset == 0) return 0xFFFF;
        return Read16(s, s->widthOffset + 2 * (code - s->first));
    }
    if (s->doubleByteOffset == 0) return 0xFFFF;
    // The pair table by bisection over the whole of it: its last entry is found too.
    DWORD lo = 0, hi = s->pairCount;
    // The search keeps to the half-open span from lo to hi. For four pairs and a code equal to the
    // last, mid is 2, lo becomes 3, and mid 3 finds it.
    while (lo < hi) {
        const DWORD mid = (lo + hi) / 2;
        const WORD c = Read16(s, s->pairStart + 4 * mid);
        if (c == code) return Read16(s, s->pairStart + 4 * mid + 2);
        if (c < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Ranges are tried in table order and the first match wins, so they need not be sorted.
    for (DWORD i = 0; i < s->rangeCount; ++i) {
        const DWORD at = s->rangeStart + 6 * i;
        if (Read16(s, at) <= code && code <= Read16(s, at + 2)) return Read16(s, at + 4);
    }
    for (DWORD i = 0; i < s->indirectCount; ++i) {
        const DWORD at = s->indirectStart + 8 * i;
        const WORD first = Read16(s, at);
        // Testing first <= code beforehand keeps the subtraction from going below zero. Code
        // 0x8401 in a range from 0x8400 reads the second width, 2 bytes into its array.
        if (first <= code && code <= Read16(s, at + 2))
            return Read16(s, Read32(s, at + 4) + 2 * (code - first));
    }
    return 0xFFFF;
}

XLFontMetrics* XLOfferedFont(XLPDEV* pdev, ULONG face)
{
    if (!pdev || !pdev->deviceFonts || face == 0 || face > pdev->deviceFonts->offeredCount) return nullptr;
    return pdev->deviceFonts->metrics[face - 1];
}

FD_GLYPHSET* XLGetDefaultGlyphSet()
{
    const std::lock_guard<std::mutex> lock(g_defaultSetLock);
    // A failed computation leaves the pointer null, so the next call tries again.
    if (!g_defaultSet) g_defaultSet = EngComputeGlyphSet(0, 0, 256);
    return g_defaultSet;
}

// Sets handed out earlier must no longer be in use: the default set is freed, and the fixed area
// may be refilled in place by the next query.
void XLFreeGlyphSets()
{
    const std::lock_guard<std::mutex> lock(g_defaultSetLock);
    EngFreeGlyphSet(g_defaultSet);
    g_defaultSet = nullptr;
    g_kanjiReady = false;
}

// Writes the shared area without locking; XLDrvQueryFontTree holds the lock around its call.
FD_GLYPHSET* XLCopyGlyphSetImage(const BYTE* image, DWORD size)
{
    if (!image || size < 16) return nullptr;
    auto u32 = [&](DWORD at) { return LoadU32LE(image + at); };
    auto u16 = [&](DWORD at) { return LoadU16LE(image + at); };
    const DWORD runs = u32(12);
    // The runs, then every run's handles, must lie in the resource and fit the area.
    if (runs > (size - 16) / 8) return nullptr;
    const DWORD handlesAt = 16 + 8 * runs;
    ULONGLONG glyphs = 0;
    for (DWORD i = 0; i < runs; ++i) glyphs += u16(16 + 8 * i + 2);
    if (glyphs > (size - handlesAt) / 4) return nullptr;
    // The size in memory differs from that in the resource, because a WCRUN holds a pointer. With
    // 8-byte pointers, two runs and five handles take 16 + 32 + 20 = 68 bytes, against 52 in the
    // image.
    const ULONGLONG need =
        offsetof(FD_GLYPHSET, awcrun) + ULONGLONG{runs} * sizeof(WCRUN) + glyphs * sizeof(HGLYPH);
    if (need > kGlyphSetArea) return nullptr;
    // All checks are done by now, so a refused image leaves the area as it was.
    std::memset(g_kanjiArea, 0, sizeof g_kanjiArea);
    auto* set = reinterpret_cast<FD_GLYPHSET*>(g_kanjiArea);
    set->cjThis = static_cast<ULONG>(need);
    set->flAccel = u32(4);
    set->cGlyphsSupported = u32(8);
    set->cRuns = runs;
    auto* handles =
        reinterpret_cast<HGLYPH*>(g_kanjiArea + offsetof(FD_GLYPHSET, awcrun) + runs * sizeof(WCRUN));
    WCRUN* run = set->awcrun;
    DWORD from = handlesAt;
    for (DWORD i = 0; i < runs; ++i, ++run) {
        run->wcLow = u16(16 + 8 * i);
        run->cGlyphs = u16(16 + 8 * i + 2);
        // The run points into the area itself, so the set cannot be moved or copied byte by byte.
        run->phg = handles;
        std::memcpy(handles, image + from, run->cGlyphs * sizeof(HGLYPH));
        handles += run->cGlyphs;
        from += 4u * run->cGlyphs;
    }
    return set;
}

FD_GLYPHSET* XLDrvQueryFontTree(XLPDEV* pdev, ULONG face)
{
    XLFontMetrics* m = XLOfferedFont(pdev, face);
    if (!m) return nullptr;
    // This must come before the lock below: XLGetDefaultGlyphSet takes the same mutex, which is
    // not recursive, and would block for ever.
    if (XLFontIfi(m)->jWinCharSet != 128) return XLGetDefaultGlyphSet();
    // The area is shared by every context and filled once: the same lock as its release, so
    // that it is never refilled under a context that still reads it.
    const std::lock_guard<std::mutex> lock(g_defaultSetLock);
    if (g_kanjiReady) return reinterpret_cast<FD_GLYPHSET*>(g_kanjiArea);
    HMODULE module = XLGetResourceModule();
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(260)) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* image = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!image) return nullptr;
    FD_GLYPHSET* set = XLCopyGlyphSetImage(image, SizeofResource(module, found));
    // Set on success alone, so a missing or refused resource is looked up again at the next query.
    g_kanjiReady = set != nullptr;
    return set;
}

LONG XLDrvQueryFontData(SURFOBJ* surface, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data,
                        PVOID buffer, ULONG)
{
    XLPDEV* pdev = XLContextFromSurface(surface);
    // Tested before the context, so a call without a font returns 0 even when the surface has no
    // context either.
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!pdev->deviceFonts) return -1;
    XLFontMetrics* m = XLOfferedFont(pdev, font->iFace);
    if (!m) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    XFORMOBJ* x = FONTOBJ_pxoGetXform(font);
    if (!x) return -1;
    const IFIMETRICS* ifi = XLFontIfi(m);
    const LONG u = ifi->fwdUnitsPerEm, top = ifi->rclFontBox.top, bottom = ifi->rclFontBox.bottom;
    if (mode == QFD_MAXEXTENTS) {
        if (!buffer) return sizeof(FD_DEVICEMETRICS);
        auto* d = static_cast<FD_DEVICEMETRICS*>(buffer);
        const LONG yres = static_cast<LONG>(XLGetParam(pdev, 21, kXLTypeShort));
        d->flRealizedType = 0;
        // One em along the baseline, divided by its own length, gives the unit direction; a
        // transform that collapses it gives 0, 0 instead of a division by zero.
        const POINTL base = Apply(x, XF_LTOFX, u, 0);
        const LONG baseLength = XLIntHypot(base.x, base.y);
        d->pteBase = baseLength ? POINTE{static_cast<FLOATL>(base.x) / baseLength,
                                         static_cast<FLOATL>(base.y) / baseLength}
                                : POINTE{0, 0};
        const POINTL side = Apply(x, XF_LTOFX, 0, -u);
        const LONG sideLength = XLIntHypot(side.x, side.y);
        d->pteSide = sideLength ? POINTE{static_cast<FLOATL>(side.x) / sideLength,
                                         static_cast<FLOATL>(side.y) / sideLength}
                                : POINTE{0, 0};
        // The em height drops from 28.4 to whole pixels and then to points: 10 points at 600 dpi
        // measure 1333, which is 83 pixels and again 10 points.
        const LONG pixels = std::labs(sideLength) >> 4;
        const LONG points = yres ? MulDiv(pixels, 72, yres) : 0;
        const BYTE pitch = ifi->jWinPitchAndFamily;
        LONG external;
        // External leading is chosen in points. Bit 0x10 is also set in the Modern family (0x30),
        // which therefore takes this branch before the Swiss test.
        if (pitch & 0x10)
            external = 2;
        else if (pitch & 0x20)
            external = points <= 12 ? 2 : points == 13 ? 3 : 4;
        else
            external = MulDiv(points, 196, u);
        // The part of the font box that exceeds the em, in pixels, and 0 when the box is smaller.
        // A box from -95 to 905 on an em of 1000 gives 0.
        const LONG internal = std::max(0, MulDiv(top - u - bottom, pixels, u));
        const bool fixedPitch = (pitch & 0x1) != 0,
                   doubleByteFixed = (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
        if (fixedPitch || doubleByteFixed) {
            d->lNonLinearExtLeading = d->lNonLinearIntLeading = 0;
        } else {
            // Internal leading already counts towards the wanted distance, so it is taken off. Two
            // points at 600 dpi are 17 pixels; with no internal leading the result is 17 * 16 =
            // 272.
            d->lNonLinearExtLeading = std::max(0, (MulDiv(external, yres, 72) - internal) * 16);
            d->lNonLinearIntLeading = internal * 16;
        }
        d->cxMax = static_cast<ULONG>(Length(x, XF_LTOL, ifi->fwdMaxCharInc, 0));
        d->lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? static_cast<LONG>(d->cxMax) : 0;
        d->fxMaxAscender = RoundFix(Length(x, XF_LTOFX, 0, top));
        LONG descent = std::labs(bottom);
        // For a bottom at or below zero the terms cancel to u - top, so ascender and descender
        // together fill one em: a top of 805 on 1000 gives 195, whatever the bottom.
        if (fixedPitch && !doubleByteFixed) descent = std::max(0L, std::labs(bottom) + u - top + bottom);
        d->fxMaxDescender = RoundFix(Length(x, XF_LTOFX, 0, descent));
        // The positions are negated because font units count upwards and device rows downwards: an
        // underline at -25 lands below the baseline.
        d->ptlUnderline1 = Apply(x, XF_LTOL, 0, -ifi->fwdUnderscorePosition);
        d->ptlStrikeOut = Apply(x, XF_LTOL, 0, -ifi->fwdStrikeoutPosition);
        d->ptlULThickness = d->ptlSOThickness = Apply(x, XF_LTOL, 0, ifi->fwdUnderscoreSize);
        // Fields not assigned above, such as cyMax, keep the caller's values.
        return sizeof(FD_DEVICEMETRICS);
    }
    if (mode == QFD_GLYPHANDBITMAP) {
        if (!data) return 0;
        const LONG w = GlyphWidth(m, glyph);
        LONG inkBottom = Length(x, XF_LTOFX, 0, bottom);
        // Length gives a magnitude, so the sign of the font box edge is restored here and for the
        // top.
        if (bottom < 0) inkBottom = -inkBottom;
        LONG inkTop = Length(x, XF_LTOFX, 0, top);
        if (top < 0) inkTop = -inkTop;
        data->fxInkBottom = RoundFix(inkBottom);
        data->fxInkTop = RoundFix(inkTop);
        // Transforming 4096 units instead of the width itself keeps the fraction until the final
        // shift. At 10 points and 600 dpi this gives 5461; width 667 then yields 5461 * 667 >> 12
        // = 889, rounded to 896.
        const POINTL v = Apply(x, XF_LTOFX, 4096, 0);
        const LONGLONG length = XLIntHypot(v.x, v.y);
        data->fxD = data->fxAB = RoundFix(static_cast<LONG>((length * w) >> 12));
        data->fxA = 0;
        // The advance as a vector follows the rotated baseline, using the signed components where
        // fxD uses the length.
        data->ptqD.x.u.HighPart = RoundFix(static_cast<LONG>((static_cast<LONGLONG>(v.x) * w) >> 12));
        data->ptqD.y.u.HighPart = RoundFix(static_cast<LONG>((static_cast<LONGLONG>(v.y) * w) >> 12));
        data->ptqD.x.u.LowPart = data->ptqD.y.u.LowPart = 0;
        data->hg = glyph;
        return 0;
    }
    return -1;
}

BOOL XLQueryAdvanceWidths(XLPDEV* pdev, FONTOBJ* font, const HGLYPH* glyphs, USHORT* widths, ULONG count)
{
    // An empty request succeeds before the font or the context is looked at.
    if (count == 0) return TRUE;
    XLFontMetrics* m = font ? XLOfferedFont(pdev, font->iFace) : nullptr;
    XFORMOBJ* x = font ? FONTOBJ_pxoGetXform(font) : nullptr;
    if (!m || !x || !glyphs || !widths) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The em's advance in 28.4, as the glyph metrics measure it.
    const LONGLONG scale = Length(x, XF_LTOFX, 4096, 0);
    for (ULONG i = 0; i < count; ++i) {
        const LONGLONG w = GlyphWidth(m, glyphs[i]);
        widths[i] = static_cast<USHORT>(RoundFix(static_cast<LONG>((w * scale) >> 12)));
    }
    return TRUE;
}

int XLCollectTrueTypeFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam)
{
    auto* collector = reinterpret_cast<XLFamilyCollector*>(lParam);
    if (!font || !collector || !(fontType & TRUETYPE_FONTTYPE)) return 1;
    // The face name field need not hold its terminator.
    DWORD length = 0;
    while (length < LF_FACESIZE && font->lfFaceName[length]) ++length;
    const ULONGLONG need = static_cast<ULONGLONG>(collector->count) + length + 1;
    // A name is written whole with its terminator or not at all. The count grows either way, so
    // after one name has not fitted, no later one is written and the buffer has no gaps.
    if (collector->buffer && need <= collector->capacity) {
        std::memcpy(collector->buffer + collector->count, font->lfFaceName, length * sizeof(WCHAR));
        collector->buffer[collector->count + length] = 0;
    }
    // The sum is formed in 64 bits and held at the largest DWORD, so it cannot wrap to a small
    // count that would seem to fit.
    collector->count = need > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(need);
    return 1;
}
