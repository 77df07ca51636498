#include "host/emf_bitmaps.h"

#include "platform/gdi/print_core.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <vector>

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
void Put32(std::vector<BYTE>* b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<BYTE>(v >> (8 * i));
}

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

// The largest bitmap a record may hold (pixels), as the DC takes them.
constexpr long long kMostPixels = 64LL * 1024 * 1024;

// Logical coordinates and extents lie within 27 bits, as the DC's coordinate space does. A
// record's values are the document's: one beyond them is not drawn, before any sum, difference
// or negation could overflow.
constexpr LONG kMostCoordinate = (1 << 27) - 1;
constexpr char kBeyondSpace[] = "bitmaps placed beyond the coordinate space are not drawn";

bool WithinSpace(std::initializer_list<LONG> values)
{
    return std::all_of(values.begin(), values.end(),
                       [](LONG v) { return v >= -kMostCoordinate && v <= kMostCoordinate; });
}

// A record's source bitmap: offsets and sizes of its header and rows within the record.
struct CDibPlace
{
    DWORD offInfo, sizeInfo, offBits, sizeBits;
};

// A record's bitmap checked whole: its header and colour table (copied, so that the DC reads
// them from memory of their own alignment) and its rows within the record.
struct CDib
{
    std::vector<BYTE> info;
    const BYTE* bits = nullptr;
    LONG width = 0;
    LONG rows = 0; // the bitmap's height (positive)
    bool topDown = false;
    WORD bitCount = 0;
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    // The top row (counted from the picture's top) of `count` rows whose first row counts from
    // the top (`y`) as a source rectangle of the DIB counts it for StretchDIBits.
    int DibY(LONG y, LONG count) const { return topDown ? y : rows - y - count; }
};

// Reads the bitmap of a record: the header (40 to 124 bytes), the colour table of RGB colours
// (usage 0) or 16-bit palette indexes (usage 1), and rows for `rowsNeeded` rows (negative: all
// of them) must lie within the record; false with the reason otherwise.
bool ReadDib(std::span<const BYTE> r, const CDibPlace& p, DWORD usage, LONG rowsNeeded, CDib* dib, std::string* error)
{
    const size_t size = r.size();
    if (p.offInfo > size || p.sizeInfo > size - p.offInfo || p.offBits > size || p.sizeBits > size - p.offBits ||
        p.sizeInfo < 40)
        return Fail(error, "its bitmap lies outside the record");
    const std::span<const BYTE> info = r.subspan(p.offInfo, p.sizeInfo);
    const DWORD headerBytes = U32(info, 0);
    const LONG width = S32(info, 4), height = S32(info, 8);
    const WORD planes = static_cast<WORD>(info[12] | (info[13] << 8));
    const WORD bits = static_cast<WORD>(info[14] | (info[15] << 8));
    const DWORD compression = U32(info, 16), used = U32(info, 32);
    const bool damaged = headerBytes < 40 || headerBytes > 124 || headerBytes > info.size() || width <= 0 ||
                         height == 0 || height == INT_MIN || planes != 1 ||
                         (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                         (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32)));
    if (damaged) return Fail(error, "its bitmap is damaged or larger than its pixels");
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    if (static_cast<long long>(width) * rows > kMostPixels)
        return Fail(error, "its bitmap is damaged or larger than its pixels");
    // The masks of bit fields follow a 40-byte header.
    const size_t masks = compression == 3 && headerBytes < 52 ? 12 : 0;
    size_t table = 0;
    if (usage == 1) {
        const DWORD most = 1u << bits;
        if (bits <= 8) table = 2 * static_cast<size_t>(used != 0 && used < most ? used : most);
        else table = headerBytes == 40 && compression == 3 ? 12 : 0;
    } else {
        const DWORD most = bits <= 8 ? 1u << bits : 256;
        const DWORD colours = bits <= 8 && used == 0 ? most : used;
        if (colours > most) return Fail(error, "its bitmap is damaged or larger than its pixels");
        table = masks + 4 * static_cast<size_t>(colours);
    }
    if (table > info.size() - headerBytes) return Fail(error, "its palette indexes lie outside the record");
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const long long needed = rowsNeeded < 0 ? rows : std::min<long long>(rows, rowsNeeded);
    if (stride * static_cast<size_t>(needed) > p.sizeBits)
        return Fail(error, "its bitmap is damaged or larger than its pixels");
    dib->info.assign(info.begin(), info.end());
    // A word of slack, so that the DC's reading of the largest header form stays within the copy.
    dib->info.resize(std::max<size_t>(dib->info.size(), 128), 0);
    dib->bits = r.data() + p.offBits;
    dib->width = width;
    dib->rows = static_cast<LONG>(rows);
    dib->topDown = height < 0;
    dib->bitCount = bits;
    return true;
}

// A 1-bit mask's header with a table of black and white (white where the mask is set, or the
// other way round).
std::vector<BYTE> MaskHeader(const CDib& mask, bool inverted)
{
    std::vector<BYTE> info(mask.info.begin(), mask.info.begin() + U32(mask.info, 0));
    Put32(&info, 32, 2);
    const BYTE clear = inverted ? 255 : 0, set = inverted ? 0 : 255;
    info.insert(info.end(), {clear, clear, clear, 0, set, set, set, 0});
    return info;
}

int Rop3(DWORD rop)
{
    return static_cast<int>((rop >> 16) & 0xFF);
}

// The raster operation of a ROP3 code as BitBlt takes it.
DWORD Rop(int rop3)
{
    return static_cast<DWORD>(rop3) << 16;
}

// MASKBLT with its mask bitmap: where the mask is 1 the foreground ROP3 draws, where it is 0 the
// background one. The page stream has no mask operand, so the two cases that draw the source
// where the mask says and keep the page elsewhere go as three transfers: the page XOR the
// source, the page cleared where the source is to show (the mask as source, ROP 0x22), and the
// source XORed back. Other pairs are drawn with the foreground ROP3 alone.
bool PlayMask(std::span<const BYTE> r, HDC dc, const CDib& source, DWORD usage, LONG xDest, LONG yDest, LONG cx,
              LONG cy, LONG xSrc, LONG ySrc, CBitmapPlay* out, std::string* error)
{
    const DWORD rop = U32(r, 40);
    const int fore = Rop3(rop), back = static_cast<int>((rop >> 24) & 0xFF);
    const LONG xMask = S32(r, 100), yMask = S32(r, 104);
    const CDibPlace place{U32(r, 112), U32(r, 116), U32(r, 120), U32(r, 124)};
    CDib mask;
    if (!ReadDib(r, place, 0, -1, &mask, error)) return false;
    out->called = true;
    const LONG w = std::abs(cx), h = std::abs(cy);
    auto blit = [&](const CDib& dib, const BITMAPINFO* info, UINT use, LONG sx, LONG sy, DWORD code) {
        return StretchDIBits(dc, xDest, yDest, cx, cy, sx, dib.DibY(sy, h), w, h, dib.bits, info, use, code) != 0;
    };
    const bool showWhereSet = fore == 0xCC && back == 0xAA, showWhereClear = fore == 0xAA && back == 0xCC;
    if ((!showWhereSet && !showWhereClear) || mask.bitCount != 1) {
        out->note = "masked blits whose two raster operations do not copy the source and keep the page are drawn "
                    "without their mask";
        out->ok = blit(source, source.Info(), usage, xSrc, ySrc, Rop(fore));
        return true;
    }
    const std::vector<BYTE> maskInfo = MaskHeader(mask, showWhereClear);
    const auto* maskTable = reinterpret_cast<const BITMAPINFO*>(maskInfo.data());
    const bool a = blit(source, source.Info(), usage, xSrc, ySrc, SRCINVERT);
    const bool b = blit(mask, maskTable, DIB_RGB_COLORS, xMask, yMask, Rop(0x22));
    const bool c = blit(source, source.Info(), usage, xSrc, ySrc, SRCINVERT);
    out->ok = a && b && c;
    return true;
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

bool PlayBitmapRecord(DWORD type, std::span<const BYTE> r, HDC dc, CBitmapPlay* play, std::string* error)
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
        if (place.sizeInfo == 0 || place.sizeBits == 0 || cxSrc == 0 || cySrc == 0) return true;
        const LONG cxDest = type == kEmrStretchDIBits ? S32(r, 72) : 0;
        const LONG cyDest = type == kEmrStretchDIBits ? S32(r, 76) : 0;
        if (!WithinSpace({xDest, yDest, xSrc, ySrc, cxSrc, cySrc, cxDest, cyDest})) {
            out.note = kBeyondSpace;
            return true;
        }
        if (type == kEmrSetDIBitsToDevice) {
            const DWORD start = U32(r, 68), lines = U32(r, 72);
            CDib dib;
            if (!ReadDib(r, place, usage, static_cast<LONG>(std::min<DWORD>(lines, INT_MAX)), &dib, error))
                return false;
            if (cxSrc < 0 || cySrc < 0) return true;
            out.called = true;
            out.ok = SetDIBitsToDevice(dc, xDest, yDest, static_cast<DWORD>(cxSrc), static_cast<DWORD>(cySrc), xSrc,
                                       ySrc, start, lines, dib.bits, dib.Info(), usage) != 0;
            return true;
        }
        CDib dib;
        if (!ReadDib(r, place, usage, -1, &dib, error)) return false;
        const DWORD rop = U32(r, 68);
        out.called = true;
        out.ok = StretchDIBits(dc, xDest, yDest, cxDest, cyDest, xSrc, ySrc, std::abs(cxSrc), std::abs(cySrc),
                               dib.bits, dib.Info(), usage, rop) != 0;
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
    bool masked = false;
    if (type == kEmrMaskBlt) {
        if (r.size() < 128) return Fail(error, "it is too short");
        masked = U32(r, 116) != 0;
    }
    if (!WithinSpace({xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc}) ||
        (masked && !WithinSpace({S32(r, 100), S32(r, 104)}))) {
        out.note = kBeyondSpace;
        return true;
    }
    if (place.sizeInfo == 0) {
        // No source: a pattern or destination operation over the rectangle.
        if (type != kEmrBitBlt && type != kEmrStretchBlt && type != kEmrMaskBlt) return true;
        out.called = true;
        out.ok = PatBlt(dc, xDest, yDest, cxDest, cyDest, Rop(Rop3(rop))) != FALSE;
        return true;
    }
    if (cxSrc == 0 || cySrc == 0) return true;
    CDib source;
    if (!ReadDib(r, place, usage, -1, &source, error)) return false;
    const LONG w = std::abs(cxSrc), h = std::abs(cySrc);
    if (masked) return PlayMask(r, dc, source, usage, xDest, yDest, cxDest, cyDest, xSrc, ySrc, &out, error);
    out.called = true;
    if (type == kEmrAlphaBlend || type == kEmrTransparentBlt) {
        // The DC takes no mirrored blend: the target's corners in order, the source as it is.
        const LONG x0 = std::min(xDest, xDest + cxDest), y0 = std::min(yDest, yDest + cyDest);
        const BLENDFUNCTION blend{static_cast<BYTE>(rop & 0xFF), static_cast<BYTE>((rop >> 8) & 0xFF),
                                  static_cast<BYTE>((rop >> 16) & 0xFF), static_cast<BYTE>((rop >> 24) & 0xFF)};
        out.ok = PlvBlitDib(dc, x0, y0, std::abs(cxDest), std::abs(cyDest), source.Info(), source.bits, usage, xSrc,
                            ySrc, w, h, type == kEmrTransparentBlt, blend, rop & 0xFFFFFF) != FALSE;
        return true;
    }
    out.ok = StretchDIBits(dc, xDest, yDest, cxDest, cyDest, xSrc, source.DibY(ySrc, h), w, h, source.bits,
                           source.Info(), usage, Rop(Rop3(rop))) != 0;
    return true;
}

} // namespace plvhost
