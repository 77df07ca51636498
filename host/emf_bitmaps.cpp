#include "host/emf_bitmaps.h"

#include "render/shell/draw_hooks.h"

#include <algorithm>
#include <memory>

namespace plvhost {

namespace {

DWORD U32(std::span<const BYTE> b, size_t at)
{
    return static_cast<DWORD>(b[at]) | (static_cast<DWORD>(b[at + 1]) << 8) | (static_cast<DWORD>(b[at + 2]) << 16) |
           (static_cast<DWORD>(b[at + 3]) << 24);
}
LONG S32(std::span<const BYTE> b, size_t at)
{
    return static_cast<LONG>(U32(b, at));
}

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

// A record's source bitmap: offsets and sizes of its header and rows within the record.
struct CDibPlace
{
    DWORD offInfo, sizeInfo, offBits, sizeBits;
};

// The bitmap of a record as an engine bitmap; false (with the reason) when the record does not
// hold what it says.
struct CSourceBitmap
{
    HSURF handle = nullptr;
    SURFOBJ* surface = nullptr;
    XLATEOBJ* xlate = nullptr;
    CSourceBitmap() = default;
    CSourceBitmap(const CSourceBitmap&) = delete;
    CSourceBitmap& operator=(const CSourceBitmap&) = delete;
    ~CSourceBitmap()
    {
        PlvXlateDelete(xlate);
        if (handle) EngDeleteSurface(handle);
    }
    // `palette`: the colour table holds 16-bit indexes into that palette (DIB_PAL_COLORS).
    bool Make(std::span<const BYTE> r, const CDibPlace& p, std::string* error,
              const std::vector<COLORREF>* palette = nullptr)
    {
        const size_t size = r.size();
        if (p.offInfo > size || p.sizeInfo > size - p.offInfo || p.offBits > size || p.sizeBits > size - p.offBits ||
            p.sizeInfo < 40)
            return Fail(error, "its bitmap lies outside the record");
        std::span<const BYTE> info = r.subspan(p.offInfo, p.sizeInfo);
        std::vector<BYTE> colours;
        if (palette) {
            if (!PaletteColours(info, *palette, &colours)) return Fail(error, "its palette indexes lie outside the record");
            info = colours;
        }
        if (!PlvEngCreateDibSurface(info.data(), info.size(), r.data() + p.offBits, p.sizeBits, &handle, &xlate))
            return Fail(error, "its bitmap is damaged or larger than its pixels");
        surface = EngLockSurface(handle);
        return surface != nullptr;
    }

    // The header of a bitmap whose colour table indexes `palette`, with that table made of the
    // palette's colours; an index beyond the palette takes its first colour. Bitmaps of more
    // than 8 bits a pixel keep no table.
    static bool PaletteColours(std::span<const BYTE> info, const std::vector<COLORREF>& palette, std::vector<BYTE>* out)
    {
        const DWORD headerBytes = U32(info, 0);
        if (headerBytes < 40 || headerBytes > info.size()) return false;
        const WORD bits = static_cast<WORD>(info[14] | (info[15] << 8));
        const DWORD compression = U32(info, 16);
        if (bits > 8) {
            // Bit fields follow a 40-byte header.
            const size_t keep = headerBytes + (headerBytes == 40 && (compression == 3 || compression == 6) ? 12 : 0);
            if (keep > info.size()) return false;
            out->assign(info.begin(), info.begin() + static_cast<ptrdiff_t>(keep));
            return true;
        }
        const DWORD most = 1u << bits, used = U32(info, 32);
        const DWORD entries = used != 0 && used < most ? used : most;
        if (entries > (info.size() - headerBytes) / 2) return false;
        out->assign(info.begin(), info.begin() + headerBytes);
        for (int i = 0; i < 4; ++i) (*out)[32 + i] = static_cast<BYTE>(entries >> (8 * i));
        for (DWORD i = 0; i < entries; ++i) {
            const size_t at = headerBytes + static_cast<size_t>(i) * 2;
            const WORD index = static_cast<WORD>(info[at] | (info[at + 1] << 8));
            const COLORREF c = palette.empty() ? 0 : index < palette.size() ? palette[index] : palette[0];
            // RGBQUAD: blue, green, red, reserved.
            out->insert(out->end(), {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 0});
        }
        return true;
    }
};

// A 1-bit mask bitmap's pixels as black (0) and white (1), or the other way round.
XLATEOBJ* MaskTranslation(bool inverted)
{
    ULONG table[2] = {inverted ? 0xFFFFFFu : 0u, inverted ? 0u : 0xFFFFFFu};
    return PlvXlateCreate(table, 2);
}

RECTL DeviceRect(const CBitmapTarget& t, double x, double y, double cx, double cy)
{
    const POINTL a = t.device(x, y), b = t.device(x + cx, y + cy);
    return RECTL{a.x, a.y, b.x, b.y};
}

const std::vector<COLORREF>* Palette(const CBitmapTarget& t)
{
    return t.palette ? t.palette : &DefaultPalette();
}

// MASKBLT with its mask bitmap: where the mask is 1 the foreground ROP3 draws, where it is 0 the
// background one. The page stream has no mask operand, so the engine lays the two cases that
// draw the source where the mask says and keep the page elsewhere as three blits: the page XOR
// the source, the page cleared where the source is to show (the mask as source, ROP 0x22),
// and the source XORed back. Other pairs are drawn with the foreground ROP3 alone.
bool PlayMask(std::span<const BYTE> r, const CBitmapTarget& t, CSourceBitmap& source, RECTL target, RECTL from,
              CBitmapPlay* out, std::string* error)
{
    const DWORD rop = U32(r, 40);
    const ULONG fore = (rop >> 16) & 0xFF, back = (rop >> 24) & 0xFF;
    const LONG xMask = S32(r, 100), yMask = S32(r, 104);
    const CDibPlace place{U32(r, 112), U32(r, 116), U32(r, 120), U32(r, 124)};
    CSourceBitmap mask;
    if (!mask.Make(r, place, error)) return false;
    out->called = true;
    const bool showWhereSet = fore == 0xCC && back == 0xAA, showWhereClear = fore == 0xAA && back == 0xCC;
    if ((!showWhereSet && !showWhereClear) || mask.surface->iBitmapFormat != BMF_1BPP) {
        out->note = "masked blits whose two raster operations do not copy the source and keep the page are drawn "
                    "without their mask";
        out->ok = OEMStretchBltROP(t.surface, source.surface, nullptr, t.clip, source.xlate, nullptr, nullptr, &target,
                                   &from, nullptr, 0, t.brush, fore | (fore << 8)) != FALSE;
        return true;
    }
    std::unique_ptr<XLATEOBJ, void (*)(XLATEOBJ*)> maskXlate(MaskTranslation(showWhereClear), PlvXlateDelete);
    RECTL maskFrom{xMask, yMask, xMask + (from.right - from.left), yMask + (from.bottom - from.top)};
    auto blt = [&](SURFOBJ* s, XLATEOBJ* x, RECTL* f, ULONG rop4) {
        return OEMStretchBltROP(t.surface, s, nullptr, t.clip, x, nullptr, nullptr, &target, f, nullptr, 0, nullptr,
                                rop4) != FALSE;
    };
    const bool a = blt(source.surface, source.xlate, &from, 0x6666);
    const bool b = blt(mask.surface, maskXlate.get(), &maskFrom, 0x2222);
    const bool c = blt(source.surface, source.xlate, &from, 0x6666);
    out->ok = a && b && c;
    return true;
}

} // namespace

const std::vector<COLORREF>& DefaultPalette()
{
    static const std::vector<COLORREF> colours = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
        0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return colours;
}

bool IsBitmapRecord(DWORD type)
{
    switch (type) {
    case kEmrBitBlt: case kEmrStretchBlt: case kEmrMaskBlt: case kEmrSetDIBitsToDevice: case kEmrStretchDIBits:
    case kEmrAlphaBlend: case kEmrTransparentBlt: return true;
    default: return false;
    }
}

bool PlayBitmapRecord(DWORD type, std::span<const BYTE> r, const CBitmapTarget& t, CBitmapPlay* play,
                      std::string* error)
{
    CBitmapPlay ignored;
    CBitmapPlay& out = play ? *play : ignored;
    if (type == kEmrSetDIBitsToDevice || type == kEmrStretchDIBits) {
        const size_t need = type == kEmrStretchDIBits ? 80 : 76;
        if (r.size() < need) return Fail(error, "it is too short");
        const LONG xDest = S32(r, 24), yDest = S32(r, 28), xSrc = S32(r, 32), ySrc = S32(r, 36);
        const LONG cxSrc = S32(r, 40), cySrc = S32(r, 44);
        const CDibPlace place{U32(r, 48), U32(r, 52), U32(r, 56), U32(r, 60)};
        const DWORD usage = U32(r, 64);
        if (usage > 1) {
            out.note = "bitmaps of another colour usage than RGB colours or palette indexes are not played";
            return true;
        }
        const DWORD rop = type == kEmrStretchDIBits ? U32(r, 68) : 0x00CC0020;
        const LONG cxDest = type == kEmrStretchDIBits ? S32(r, 72) : cxSrc;
        const LONG cyDest = type == kEmrStretchDIBits ? S32(r, 76) : cySrc;
        if (place.sizeInfo == 0 || place.sizeBits == 0 || cxSrc == 0 || cySrc == 0) return true;
        CSourceBitmap source;
        if (!source.Make(r, place, error, usage == 1 ? Palette(t) : nullptr)) return false;
        // SETDIBITSTODEVICE gives only some scan lines of the bitmap; they are the rows it holds.
        LONG sourceY = ySrc;
        if (type == kEmrSetDIBitsToDevice) {
            const LONG start = S32(r, 68);
            const LONG height = source.surface->sizlBitmap.cy;
            // Rows count from the bottom of the bitmap: the top of the source rectangle.
            sourceY = height - (ySrc - start) - cySrc;
        }
        RECTL target = DeviceRect(t, xDest, yDest, cxDest, cyDest);
        RECTL from{xSrc, sourceY, xSrc + std::abs(cxSrc), sourceY + std::abs(cySrc)};
        const ULONG rop3 = (rop >> 16) & 0xFF;
        out.called = true;
        out.ok = OEMStretchBltROP(t.surface, source.surface, nullptr, t.clip, source.xlate, nullptr, nullptr, &target,
                                  &from, nullptr, 0, t.brush, rop3 | (rop3 << 8)) != FALSE;
        return true;
    }
    // BITBLT, STRETCHBLT, MASKBLT, ALPHABLEND, TRANSPARENTBLT share their first 100 bytes.
    if (r.size() < 100) return Fail(error, "it is too short");
    const LONG xDest = S32(r, 24), yDest = S32(r, 28), cxDest = S32(r, 32), cyDest = S32(r, 36);
    const DWORD rop = U32(r, 40);
    const LONG xSrc = S32(r, 44), ySrc = S32(r, 48);
    const CDibPlace place{U32(r, 84), U32(r, 88), U32(r, 92), U32(r, 96)};
    LONG cxSrc = cxDest, cySrc = cyDest;
    if (type != kEmrBitBlt && type != kEmrMaskBlt) {
        if (r.size() < 108) return Fail(error, "it is too short");
        cxSrc = S32(r, 100);
        cySrc = S32(r, 104);
    }
    const DWORD usage = U32(r, 80);
    if (usage > 1) {
        out.note = "bitmaps of another colour usage than RGB colours or palette indexes are not played";
        return true;
    }
    const std::vector<COLORREF>* palette = usage == 1 ? Palette(t) : nullptr;
    bool masked = false;
    if (type == kEmrMaskBlt) {
        if (r.size() < 128) return Fail(error, "it is too short");
        masked = U32(r, 116) != 0;
    }
    RECTL target = DeviceRect(t, xDest, yDest, cxDest, cyDest);
    if (place.sizeInfo == 0) {
        // No source: a pattern or destination operation over the rectangle.
        if (type != kEmrBitBlt && type != kEmrStretchBlt && type != kEmrMaskBlt) return true;
        const ULONG rop3 = (rop >> 16) & 0xFF;
        out.called = true;
        out.ok = OEMBitBlt(t.surface, nullptr, nullptr, t.clip, nullptr, &target, nullptr, nullptr, t.brush, nullptr,
                           rop3 | (rop3 << 8)) != FALSE;
        return true;
    }
    if (cxSrc == 0 || cySrc == 0) return true;
    CSourceBitmap source;
    if (!source.Make(r, place, error, palette)) return false;
    RECTL from{xSrc, ySrc, xSrc + std::abs(cxSrc), ySrc + std::abs(cySrc)};
    if (masked) return PlayMask(r, t, source, target, from, &out, error);
    out.called = true;
    if (type == kEmrAlphaBlend) {
        BLENDOBJ blend{};
        blend.BlendFunction.BlendOp = static_cast<BYTE>(rop & 0xFF);
        blend.BlendFunction.BlendFlags = static_cast<BYTE>((rop >> 8) & 0xFF);
        blend.BlendFunction.SourceConstantAlpha = static_cast<BYTE>((rop >> 16) & 0xFF);
        blend.BlendFunction.AlphaFormat = static_cast<BYTE>((rop >> 24) & 0xFF);
        out.ok = OEMAlphaBlend(t.surface, source.surface, t.clip, source.xlate, &target, &from, &blend) != FALSE;
        return true;
    }
    if (type == kEmrTransparentBlt) {
        // The transparent colour is a COLORREF; the hook takes the source's pixel value, which
        // for the engine's own bitmaps is the device colour.
        const ULONG c = rop & 0xFFFFFF;
        const ULONG device = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        out.ok = OEMTransparentBlt(t.surface, source.surface, t.clip, source.xlate, &target, &from, device, 0) != FALSE;
        return true;
    }
    const ULONG rop3 = (rop >> 16) & 0xFF;
    out.ok = OEMStretchBltROP(t.surface, source.surface, nullptr, t.clip, source.xlate, nullptr, nullptr, &target, &from,
                              nullptr, 0, t.brush, rop3 | (rop3 << 8)) != FALSE;
    return true;
}

} // namespace plvhost
