// Bit-block transfers of printer DCs: BitBlt, StretchBlt, PatBlt, StretchDIBits,
// SetDIBitsToDevice, AlphaBlend and TransparentBlt handed to the DC's print core as one bitmap
// drawing each (print_core.h), the source a DIB of RGB colours: a caller's DIB (its palette
// indexes resolved against the DC's palette), or the pixels of a memory or window DC.
#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <span>

namespace {

constexpr size_t kTrusted = std::numeric_limits<size_t>::max() / 2;

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

void Put32(std::vector<BYTE>* bytes, size_t at, DWORD value)
{
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// A caller's DIB header with a colour table of RGB colours: as it is for DIB_RGB_COLORS; for
// DIB_PAL_COLORS each 16-bit index replaced by the colour of that entry of the DC's palette.
// Without pixels (`bits`) or a header there is nothing to draw: ERROR_INVALID_PARAMETER.
bool RgbHeader(HDC dc, const BITMAPINFO* info, UINT usage, const void* bits, std::vector<BYTE>* header,
               CDibHeader* h)
{
    if (!bits || !info || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return Fail(ERROR_INVALID_PARAMETER);
    const BYTE* from = reinterpret_cast<const BYTE*>(info);
    DWORD error = 0;
    if (usage == DIB_RGB_COLORS) {
        if (!PlvReadDibHeader(std::span<const BYTE>(from, kTrusted), h, &error)) return Fail(error);
        header->assign(from, from + h->headerBytes);
        return true;
    }
    const BITMAPINFOHEADER& bi = info->bmiHeader;
    if (bi.biSize < sizeof(BITMAPINFOHEADER) || bi.biSize > 4096) return Fail(ERROR_INVALID_PARAMETER);
    header->assign(from, from + bi.biSize);
    if (bi.biBitCount <= 8) {
        const DWORD most = 1u << bi.biBitCount;
        const DWORD entries = bi.biClrUsed != 0 && bi.biClrUsed < most ? bi.biClrUsed : most;
        Put32(header, 32, entries);
        const std::vector<COLORREF> palette = PlvDcPaletteColors(dc);
        const BYTE* indexes = from + bi.biSize;
        for (DWORD i = 0; i < entries; ++i) {
            const WORD index = static_cast<WORD>(indexes[2 * i] | (indexes[2 * i + 1] << 8));
            const COLORREF c = PlvResolveColor(PALETTEINDEX(index), palette);
            header->insert(header->end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
        }
    } else if (bi.biSize == sizeof(BITMAPINFOHEADER) && bi.biCompression == BI_BITFIELDS) {
        header->insert(header->end(), from + bi.biSize, from + bi.biSize + 12);
    }
    if (!PlvReadDibHeader(*header, h, &error)) return Fail(error);
    return true;
}

// The pixels of a DC's rectangle (logical units of that DC, which have no mapping of their
// own here) as a 32-bit top-down DIB in the order the transfer reads them: column i is source x
// `sx + i` (`sx - i` for a negative width), and likewise rows. A monochrome source gets the
// table that turns its 0 into the target's text colour and its 1 into its background colour.
// Pixels outside the source's surface are white.
bool SourceDib(HDC source, int sx, int sy, int sw, int sh, COLORREF textColor, COLORREF bkColor, CPlvDrawing* d)
{
    CDcTarget s;
    if (!PlvDcTarget(source, &s)) return false;
    const long long w = std::llabs(static_cast<long long>(sw)), h = std::llabs(static_cast<long long>(sh));
    if (w * h > kPlvMaxBitmapPixels) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    const bool mono = s.surface->Mono();
    const size_t stride = mono ? static_cast<size_t>((w + 31) / 32 * 4) : static_cast<size_t>(w) * 4;
    std::vector<BYTE> info(40, 0);
    Put32(&info, 0, 40);
    Put32(&info, 4, static_cast<DWORD>(w));
    Put32(&info, 8, static_cast<DWORD>(-h)); // top-down
    info[12] = 1;
    info[14] = static_cast<BYTE>(mono ? 1 : 32);
    if (mono) {
        Put32(&info, 32, 2);
        for (const COLORREF c : {textColor, bkColor})
            info.insert(info.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
    std::vector<BYTE> bits(stride * static_cast<size_t>(h), 0);
    {
        std::lock_guard guard(PlvRasterLock());
        const CSurface& p = *s.surface;
        for (long long j = 0; j < h; ++j) {
            const long long py = s.origin.y + (sh > 0 ? sy + j : sy - j);
            BYTE* row = bits.data() + static_cast<size_t>(j) * stride;
            for (long long i = 0; i < w; ++i) {
                const long long px = s.origin.x + (sw > 0 ? sx + i : sx - i);
                const bool inside = px >= 0 && py >= 0 && px < p.width && py < p.height;
                const DWORD v = inside ? p.At(static_cast<int>(px), static_cast<int>(py)) : (mono ? 1 : 0xFFFFFF);
                if (mono) {
                    if (v) row[i / 8] |= static_cast<BYTE>(0x80 >> (i % 8));
                    continue;
                }
                BYTE* q = row + static_cast<size_t>(i) * 4;
                q[0] = GetBValue(v);
                q[1] = GetGValue(v);
                q[2] = GetRValue(v);
                q[3] = static_cast<BYTE>(v >> 24);
            }
        }
    }
    d->dibInfo = std::move(info);
    d->dibBits = std::move(bits);
    d->source = RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    return true;
}

BOOL Draw(HDC dc, const CPlvDrawing& d)
{
    return PlvPrinterDcDraw(dc, d);
}

// The transfers from a DC with the blend or the transparent colour.
BOOL BlitFrom(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
              CPlvDrawing::EBlit kind, BLENDFUNCTION blend, UINT transparent)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        CPlvDrawing d;
        d.kind = CPlvDrawing::EKind::Bitmap;
        d.blit = kind;
        if (!PlvCoreDrawingState(dest, &d, &d.target, x, y, width, height)) return FALSE;
        if (width < 0 || height < 0 || sw < 0 || sh < 0 ||
            (kind == CPlvDrawing::EBlit::AlphaBlend && blend.BlendOp != AC_SRC_OVER))
            return Fail(ERROR_INVALID_PARAMETER);
        if (width == 0 || height == 0 || sw == 0 || sh == 0) return TRUE;
        if (!SourceDib(source, sx, sy, sw, sh, d.textColor, d.bkColor, &d)) return FALSE;
        d.blend = blend;
        d.transparent = transparent & 0xFFFFFF;
        return Draw(dest, d);
    });
}

} // namespace

BOOL PlvCoreBlit(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    CPlvDrawing d;
    d.kind = CPlvDrawing::EKind::Bitmap;
    if (!PlvCoreDrawingState(dest, &d, &d.target, x, y, width, height)) return FALSE;
    d.rop = rop;
    const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
    const bool withSource = (((code >> 2) ^ code) & 0x33) != 0;
    if (withSource && !source) return Fail(ERROR_INVALID_PARAMETER);
    if (width == 0 || height == 0 || (withSource && (sw == 0 || sh == 0))) return TRUE;
    if (withSource && !SourceDib(source, sx, sy, sw, sh, d.textColor, d.bkColor, &d)) return FALSE;
    return Draw(dest, d);
}

BOOL PlvCoreStretchDib(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                       int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    CPlvDrawing d;
    d.kind = CPlvDrawing::EKind::Bitmap;
    if (!PlvCoreDrawingState(dc, &d, &d.target, x, y, width, height)) return FALSE;
    CDibHeader h;
    if (!RgbHeader(dc, info, usage, bits, &d.dibInfo, &h)) return FALSE;
    // The source rectangle of a bottom-up DIB is measured from its bottom row.
    if (!PlvDibSourceRect(sourceX, sourceY, sourceWidth, sourceHeight, !h.topDown, h.height, &d.source))
        return Fail(ERROR_INVALID_PARAMETER);
    const BYTE* pixels = static_cast<const BYTE*>(bits);
    d.dibBits.assign(pixels, pixels + h.stride * static_cast<size_t>(h.height));
    d.rop = rop;
    return Draw(dc, d) ? h.height : 0;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (width > static_cast<DWORD>(INT_MAX) || height > static_cast<DWORD>(INT_MAX) || lines > INT_MAX) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        CPlvDrawing d;
        d.kind = CPlvDrawing::EKind::Bitmap;
        RECT unused{};
        if (!PlvCoreDrawingState(dc, &d, &unused, x, y, 0, 0)) return 0;
        CDibHeader h;
        if (!RgbHeader(dc, info, usage, bits, &d.dibInfo, &h)) return 0;
        if (lines == 0 || width == 0 || height == 0) return static_cast<int>(lines);
        // The rows given are a DIB of `lines` rows of their own: the source rectangle's rows
        // among them, counted from their top, and the part of the target they cover.
        lines = std::min<UINT>(lines, static_cast<UINT>(h.height));
        const long long given = lines, rows = height;
        const long long top =
            h.topDown ? static_cast<long long>(sourceY) - start : given - (static_cast<long long>(sourceY) - start) - rows;
        const long long from = std::max(0LL, top), to = std::min(given, top + rows);
        if (from >= to) return static_cast<int>(lines);
        const long long setTop = y + (from - top);
        if (setTop > INT_MAX || !PlvDibSourceRect(sourceX, from, width, to - from, false, 0, &d.source)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (!PlvCoreDrawingState(dc, &d, &d.target, x, static_cast<int>(setTop), static_cast<int>(width),
                                 static_cast<int>(to - from)))
            return 0;
        Put32(&d.dibInfo, 8, static_cast<DWORD>(h.topDown ? -given : given));
        const BYTE* pixels = static_cast<const BYTE*>(bits);
        d.dibBits.assign(pixels, pixels + h.stride * static_cast<size_t>(lines));
        return Draw(dc, d) ? static_cast<int>(lines) : 0;
    });
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, BLENDFUNCTION blend)
{
    return BlitFrom(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                    CPlvDrawing::EBlit::AlphaBlend, blend, 0);
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent)
{
    return BlitFrom(dest, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                    CPlvDrawing::EBlit::Transparent, BLENDFUNCTION{}, transparent);
}

BOOL PlvBlitDib(HDC dc, int x, int y, int width, int height, const BITMAPINFO* info, const void* bits, UINT usage,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, bool transparentBlt, BLENDFUNCTION blend,
                UINT transparent)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!PlvDrawsThroughCore(dc)) return Fail(ERROR_NOT_SUPPORTED);
        CPlvDrawing d;
        d.kind = CPlvDrawing::EKind::Bitmap;
        d.blit = transparentBlt ? CPlvDrawing::EBlit::Transparent : CPlvDrawing::EBlit::AlphaBlend;
        if (!PlvCoreDrawingState(dc, &d, &d.target, x, y, width, height)) return FALSE;
        if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0 ||
            (!transparentBlt && blend.BlendOp != AC_SRC_OVER))
            return Fail(ERROR_INVALID_PARAMETER);
        if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;
        CDibHeader h;
        if (!RgbHeader(dc, info, usage, bits, &d.dibInfo, &h)) return FALSE;
        if (!PlvDibSourceRect(sourceX, sourceY, sourceWidth, sourceHeight, false, 0, &d.source))
            return Fail(ERROR_INVALID_PARAMETER);
        const BYTE* pixels = static_cast<const BYTE*>(bits);
        d.dibBits.assign(pixels, pixels + h.stride * static_cast<size_t>(h.height));
        d.blend = blend;
        d.transparent = transparent & 0xFFFFFF;
        return Draw(dc, d);
    });
}
