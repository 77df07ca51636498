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
    bool Make(std::span<const BYTE> r, const CDibPlace& p, std::string* error)
    {
        const size_t size = r.size();
        if (p.offInfo > size || p.sizeInfo > size - p.offInfo || p.offBits > size || p.sizeBits > size - p.offBits ||
            p.sizeInfo < 40)
            return Fail(error, "its bitmap lies outside the record");
        if (!PlvEngCreateDibSurface(r.data() + p.offInfo, p.sizeInfo, r.data() + p.offBits, p.sizeBits, &handle,
                                    &xlate))
            return Fail(error, "its bitmap is damaged or larger than its pixels");
        surface = EngLockSurface(handle);
        return surface != nullptr;
    }
};

RECTL DeviceRect(const CBitmapTarget& t, double x, double y, double cx, double cy)
{
    const POINTL a = t.device(x, y), b = t.device(x + cx, y + cy);
    return RECTL{a.x, a.y, b.x, b.y};
}

} // namespace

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
        if (U32(r, 64) != 0) {
            out.note = "bitmaps with palette indexes (DIB_PAL_COLORS) are not played";
            return true;
        }
        const DWORD rop = type == kEmrStretchDIBits ? U32(r, 68) : 0x00CC0020;
        const LONG cxDest = type == kEmrStretchDIBits ? S32(r, 72) : cxSrc;
        const LONG cyDest = type == kEmrStretchDIBits ? S32(r, 76) : cySrc;
        if (place.sizeInfo == 0 || place.sizeBits == 0 || cxSrc == 0 || cySrc == 0) return true;
        CSourceBitmap source;
        if (!source.Make(r, place, error)) return false;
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
    if (type == kEmrMaskBlt) {
        if (r.size() < 128) return Fail(error, "it is too short");
        if (U32(r, 116) != 0) {
            out.note = "masked blits with a mask bitmap are drawn without their mask";
        }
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
    if (!source.Make(r, place, error)) return false;
    RECTL from{xSrc, ySrc, xSrc + std::abs(cxSrc), ySrc + std::abs(cySrc)};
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
