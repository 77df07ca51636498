/*
 * Turns device-independent bitmaps into 32-bit top-down surfaces, and copies surfaces back out as
 * DIBs. PlvReadDibHeader checks the header and derives stride, masks and colour table;
 * PlvDecodeDibRows relies on those values and asks PlvDibPixel for each pixel. A packed DIB comes
 * with its length, while the GDI functions at the end get a bare pointer and pass a span of
 * kTrusted bytes, so there the header's fields alone decide how much is read. Decoding reports
 * failure through an error pointer, which the GDI functions turn into SetLastError. SetDIBits and
 * GetDIBits hold PlvRasterLock while they touch a bitmap's surface.
 */
#include "platform/gdi/dib.h"

#include "platform/api_guard.h"
#include "platform/byte_reader.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>

namespace {

// A callers' DIB is as long as its header says: the system trusts the caller's memory, so do
// we, after the header's own fields are checked.
constexpr size_t kTrusted = std::numeric_limits<size_t>::max() / 2;

} // namespace

BYTE PlvMaskChannel(DWORD value, DWORD mask)
{
    // A zero mask would give a shift of 32, undefined for a DWORD, and then a division by zero.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const int width = std::countr_one(mask >> shift);
    const UINT64 max = (UINT64{1} << width) - 1;
    const UINT64 v = (value >> shift) & max;
    // Adding max / 2 rounds to the nearest step. Mask 0x07E0 gives shift 5, width 6 and max 63, so
    // a field of 32 becomes (8160 + 31) / 63 = 130. The arithmetic is 64-bit because a mask of all
    // 32 bits would overflow a DWORD here.
    return static_cast<BYTE>((v * 255 + max / 2) / max);
}

bool PlvDibSourceRect(long long x, long long y, long long width, long long height, bool fromBottom, long long rows,
                      RECT* source)
{
    // With 100 rows, y = 10 and height = 20 counted from the bottom, the top is 70 and the bottom
    // edge 90.
    const long long top = fromBottom ? rows - y - height : y;
    // The sums are made in 64 bits and checked before narrowing, so two large ints cannot wrap. A
    // negative width or height is kept as it is and gives a right or bottom edge smaller than its
    // opposite.
    const long long edges[4] = {x, top, x + width, top + height};
    for (const long long e : edges)
        if (e < INT_MIN || e > INT_MAX) return false;
    *source = RECT{static_cast<LONG>(edges[0]), static_cast<LONG>(edges[1]), static_cast<LONG>(edges[2]),
                   static_cast<LONG>(edges[3])};
    return true;
}

// Reads fields by their byte offsets, then walks `pos` past header, masks and colour table.
// `*header` is assigned only after the last check, so a failed call leaves the caller's structure
// as it was.
bool PlvReadDibHeader(std::span<const BYTE> bytes, CDibHeader* header, DWORD* error)
{
    const auto fail = [&](DWORD code) {
        *error = code;
        return false;
    };
    CByteReader r(bytes);
    const DWORD size = r.U32At(0);
    // BITMAPINFOHEADER and its longer forms (V2 to V5); the old 12-byte core header is refused.
    if (r.Failed() || size < 40 || size > 124 || !r.Fits(0, size)) return fail(ERROR_INVALID_PARAMETER);
    const auto width = static_cast<LONG>(r.U32At(4));
    const auto height = static_cast<LONG>(r.U32At(8));
    const WORD planes = r.U16At(12);
    const WORD bitCount = r.U16At(14);
    const DWORD compression = r.U32At(16);
    const DWORD clrUsed = r.U32At(32);
    // INT_MIN is refused because its positive row count does not fit an int.
    if (width <= 0 || height == 0 || height == INT_MIN || planes != 1) return fail(ERROR_INVALID_PARAMETER);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return fail(ERROR_INVALID_PARAMETER);
    // Bit-field masks are accepted for 16 and 32 bits only, and compressed rows not at all: the
    // pixel reader needs rows of a fixed stride.
    if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32)))
        return fail(ERROR_INVALID_PARAMETER);
    const long long rows = height < 0 ? -static_cast<long long>(height) : height;
    if (static_cast<long long>(width) * rows > kPlvMaxBitmapPixels) return fail(ERROR_NOT_ENOUGH_MEMORY);

    CDibHeader h;
    h.width = width;
    h.height = static_cast<int>(rows);
    h.topDown = height < 0;
    h.bitCount = bitCount;
    h.compression = compression;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    h.stride = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    UINT64 pos = size;
    if (compression == BI_BITFIELDS) {
        // The masks follow a 40-byte header and are part of the longer ones.
        const UINT64 at = size >= 52 ? 40 : pos;
        for (int i = 0; i < 3; ++i) h.masks[i] = r.U32At(at + 4 * static_cast<UINT64>(i));
        // Masks behind a short header take 12 bytes that the colour table must skip, so a 40-byte
        // header has its table at 52. In a longer header they are already counted in `size`.
        if (size < 52) pos += 12;
        if (r.Failed() || !h.masks[0] || !h.masks[1] || !h.masks[2]) return fail(ERROR_INVALID_PARAMETER);
    } else if (bitCount == 16) {
        // 16-bit pixels without masks of their own hold five bits for each channel, with the top
        // bit unused.
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    } else if (bitCount >= 24) {
        h.masks[0] = 0xFF0000;
        h.masks[1] = 0x00FF00;
        h.masks[2] = 0x0000FF;
    }
    const DWORD maxColours = bitCount <= 8 ? (1u << bitCount) : 256;
    // At up to 8 bits a count of zero means a full table, for example 16 entries at 4 bits. Deeper
    // formats may carry a table too; its entries are not kept, but its bytes still have to be
    // skipped to reach the rows.
    const DWORD colours = (bitCount <= 8 && clrUsed == 0) ? maxColours : clrUsed;
    if (colours > maxColours) return fail(ERROR_INVALID_PARAMETER);
    const std::span<const BYTE> table = r.BytesAt(pos, 4ull * colours);
    if (r.Failed()) return fail(ERROR_INVALID_PARAMETER);
    if (bitCount <= 8) {
        h.colours.reserve(colours);
        // Table entries are stored as blue, green, red and an unused byte.
        for (DWORD i = 0; i < colours; ++i)
            h.colours.push_back(RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    }
    // This is also the offset of the first row in a packed DIB: 40 + 4 * 256 = 1064 for a plain
    // 8-bit one with a full table.
    h.headerBytes = static_cast<size_t>(pos) + 4u * colours;
    *header = std::move(h);
    return true;
}

COLORREF PlvDibPixel(const CDibHeader& h, const BYTE* row, int x)
{
    // The table may be shorter than the bit depth allows, so an index past its end reads as black.
    const auto index = [&](DWORD i) -> COLORREF { return i < h.colours.size() ? h.colours[i] : 0; };
    switch (h.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
        return index((row[x / 8] >> (7 - x % 8)) & 1);
    case 4:
        // Even columns are in the high half of the byte, odd ones in the low half.
        return index((row[x / 2] >> ((x % 2) ? 0 : 4)) & 0xF);
    case 8:
        return index(row[x]);
    case 16: {
        const DWORD v = row[2 * x] | (row[2 * x + 1] << 8);
        return RGB(PlvMaskChannel(v, h.masks[0]), PlvMaskChannel(v, h.masks[1]), PlvMaskChannel(v, h.masks[2]));
    }
    case 24: {
        const BYTE* p = row + 3 * static_cast<size_t>(x);
        return RGB(p[2], p[1], p[0]);
    }
    default: {
        const BYTE* p = row + 4 * static_cast<size_t>(x);
        // The top byte is widened to DWORD first, since shifting it as an int would reach the sign
        // bit.
        const DWORD v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
        return RGB(PlvMaskChannel(v, h.masks[0]), PlvMaskChannel(v, h.masks[1]), PlvMaskChannel(v, h.masks[2]));
    }
    }
}

std::shared_ptr<CSurface> PlvDecodeDibRows(const CDibHeader& h, std::span<const BYTE> bits, int rows, DWORD* error)
{
    // The product is 64-bit so that it cannot wrap below the span's size. `bits` must start at the
    // first of the `rows` rows, whichever part of the DIB they come from.
    if (rows < 0 || rows > h.height || static_cast<UINT64>(rows) * h.stride > bits.size()) {
        *error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    std::shared_ptr<CSurface> surface = PlvNewSurface(h.width, rows, 32);
    if (!surface) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < rows; ++i) {
        const BYTE* row = bits.data() + static_cast<size_t>(i) * h.stride;
        // A bottom-up DIB is turned over within the rows given, not within the header's height: of
        // 3 rows, stored row 0 lands at y = 2.
        const int y = h.topDown ? i : rows - 1 - i;
        for (int x = 0; x < h.width; ++x) surface->At(x, y) = PlvDibPixel(h, row, x);
    }
    return surface;
}

std::shared_ptr<CSurface> PlvDecodePackedDib(std::span<const BYTE> packed, DWORD* error, int rowsOverride,
                                             size_t* rowsEnd, CDibHeader* headerOut)
{
    CDibHeader h;
    if (!PlvReadDibHeader(packed, &h, error)) return nullptr;
    if (rowsOverride > 0) {
        if (rowsOverride > h.height) {
            *error = ERROR_INVALID_PARAMETER;
            return nullptr;
        }
        // The height itself is lowered, so the decoding, `*rowsEnd` and `*headerOut` all use the
        // reduced count.
        h.height = rowsOverride;
    }
    const std::span<const BYTE> bits = packed.subspan(h.headerBytes);
    std::shared_ptr<CSurface> surface = PlvDecodeDibRows(h, bits, h.height, error);
    // The end is an offset from the start of `packed`, not from the start of the rows.
    if (surface && rowsEnd) *rowsEnd = h.headerBytes + static_cast<size_t>(h.height) * h.stride;
    if (surface && headerOut) *headerOut = h;
    return surface;
}

// --- callers' DIBs --------------------------------------------------------------------------

namespace {

bool CallerHeader(const BITMAPINFO* info, UINT usage, CDibHeader* h)
{
    // Palette indexes are refused here because no DC's palette is at hand to resolve them.
    if (!info || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DWORD error = 0;
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(info), kTrusted);
    if (!PlvReadDibHeader(bytes, h, &error)) {
        SetLastError(error);
        return false;
    }
    return true;
}

// Writes decoded rows into a surface: DIB scan line `first` (counted from the DIB's first
// stored row) and on.
void PutRows(CSurface& target, const CDibHeader& h, const CSurface& rows, UINT first)
{
    for (int i = 0; i < rows.height; ++i) {
        const long long line = static_cast<long long>(first) + i; // stored-row index
        // Placement uses the whole DIB's height. For a bottom-up DIB of 10 rows with `first` = 2,
        // three rows go to y = 7, 6 and 5.
        const long long y = h.topDown ? line : h.height - 1 - line;
        // The DIB may differ in size from the bitmap: rows outside it are skipped here, and
        // columns are cut by the loop below.
        if (y < 0 || y >= target.height) continue;
        // `rows` is top-down over the lines given: stored row i is at rows' y of its order.
        const int ry = h.topDown ? i : rows.height - 1 - i;
        for (int x = 0; x < std::min(rows.width, target.width); ++x) {
            const COLORREF c = rows.At(x, ry);
            target.At(x, static_cast<int>(y)) = target.Mono() ? PlvToMono(c) : c;
        }
    }
}

} // namespace

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        const std::shared_ptr<CGdiBitmap> b = PlvFindGdi<CGdiBitmap>(bitmap, OBJ_BITMAP);
        if (!b) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        CDibHeader h;
        if (!CallerHeader(info, usage, &h)) return 0;
        if (!bits || start >= static_cast<UINT>(h.height)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        lines = std::min<UINT>(lines, static_cast<UINT>(h.height) - start);
        DWORD error = 0;
        // `part` describes just the rows supplied, while `h` keeps the full height that PutRows
        // needs to place them. `bits` points at scan line `start`, so no offset is added to it.
        CDibHeader part = h;
        part.height = static_cast<int>(lines);
        const std::span<const BYTE> data(static_cast<const BYTE*>(bits), kTrusted);
        const std::shared_ptr<CSurface> rows = PlvDecodeDibRows(part, data, static_cast<int>(lines), &error);
        if (!rows) {
            SetLastError(error);
            return 0;
        }
        // The lock is taken after decoding, so it covers only the copy into the bitmap.
        std::lock_guard guard(PlvRasterLock());
        PutRows(*b->surface, h, *rows, start);
        return static_cast<int>(lines);
    });
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        const std::shared_ptr<CGdiBitmap> b = PlvFindGdi<CGdiBitmap>(bitmap, OBJ_BITMAP);
        if (!b || !info || usage != DIB_RGB_COLORS) {
            SetLastError(!b ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
            return 0;
        }
        BITMAPINFOHEADER& bi = info->bmiHeader;
        std::lock_guard guard(PlvRasterLock());
        const CSurface& s = *b->surface;
        // No buffer and a bit count of zero is a query: the bitmap's own size and depth are filled
        // in and no pixels are copied.
        if (!bits && bi.biBitCount == 0) {
            bi.biWidth = s.width;
            bi.biHeight = s.height;
            bi.biPlanes = 1;
            bi.biBitCount = static_cast<WORD>(s.bitsPixel);
            bi.biCompression = BI_RGB;
            bi.biSizeImage = static_cast<DWORD>((s.width * s.bitsPixel + 31) / 32 * 4 * s.height);
            return 1;
        }
        // Nothing is scaled or cropped, so the request must have the bitmap's exact size; only the
        // sign of the height is free and picks the row order.
        if (bi.biSize < 40 || (bi.biBitCount != 1 && bi.biBitCount != 24 && bi.biBitCount != 32) ||
            bi.biWidth != s.width || (bi.biHeight != s.height && bi.biHeight != -s.height)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const bool topDown = bi.biHeight < 0;
        const size_t stride = (static_cast<size_t>(s.width) * bi.biBitCount + 31) / 32 * 4;
        bi.biCompression = BI_RGB;
        bi.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(s.height));
        if (bi.biBitCount == 1) {
            info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
            // bmiColors is declared with one element, so the second is reached through a pointer.
            // The caller's structure must have room for both.
            RGBQUAD* colours = info->bmiColors;
            colours[1] = RGBQUAD{255, 255, 255, 0};
        }
        // With a format but no buffer, the completed header is the answer and the return value is
        // the row count.
        if (!bits) return static_cast<int>(s.height);
        if (start >= static_cast<UINT>(s.height)) return 0;
        lines = std::min<UINT>(lines, static_cast<UINT>(s.height) - start);
        auto* out = static_cast<BYTE*>(bits);
        for (UINT i = 0; i < lines; ++i) {
            const UINT line = start + i;
            const int y = topDown ? static_cast<int>(line) : s.height - 1 - static_cast<int>(line);
            BYTE* row = out + static_cast<size_t>(i) * stride;
            // Clearing first sets the padding and the fourth byte of 32-bit pixels to zero, and
            // the one-bit case below only ever sets bits.
            std::fill(row, row + stride, BYTE{0});
            for (int x = 0; x < s.width; ++x) {
                const DWORD v = s.At(x, y);
                if (bi.biBitCount == 1) {
                    const DWORD bit = s.Mono() ? v : PlvToMono(v);
                    if (bit) row[x / 8] = static_cast<BYTE>(row[x / 8] | (0x80 >> (x % 8)));
                    continue;
                }
                // A monochrome surface holds 0 or 1 rather than a colour, so its pixels become
                // black or white.
                const COLORREF c = s.Mono() ? (v ? 0xFFFFFF : 0) : v;
                BYTE* p = row + static_cast<size_t>(x) * (bi.biBitCount / 8u);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        }
        return static_cast<int>(lines);
    });
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (PlvDrawsThroughCore(dc))
            return PlvCoreStretchDib(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, bits, info,
                                     usage, rop);
        CDibHeader h;
        if (!CallerHeader(info, usage, &h)) return 0;
        if (!bits) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        DWORD error = 0;
        const std::shared_ptr<CSurface> image =
            PlvDecodeDibRows(h, std::span<const BYTE>(static_cast<const BYTE*>(bits), kTrusted), h.height, &error);
        if (!image) {
            SetLastError(error);
            return 0;
        }
        // The source rectangle of a bottom-up DIB is measured from its bottom row.
        RECT from{};
        if (!PlvDibSourceRect(sourceX, sourceY, sourceWidth, sourceHeight, !h.topDown, h.height, &from)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The decoded image is top-down, so only the converted top is needed. The signed width and
        // height go on to StretchBlt unchanged.
        const int top = from.top;
        const HDC memory = CreateCompatibleDC(nullptr);
        // The image is wrapped in a temporary bitmap and selected into a memory DC, so StretchBlt
        // does the scaling and applies the raster operation.
        const HGDIOBJ handle = PlvAddGdiObject(std::make_shared<CGdiBitmap>(image));
        const HGDIOBJ previous = SelectObject(memory, handle);
        const BOOL ok = StretchBlt(dc, x, y, width, height, memory, sourceX, top, sourceWidth, sourceHeight, rop);
        // The earlier bitmap goes back first, because by GDI's rules a bitmap is not to be deleted
        // while selected.
        SelectObject(memory, previous);
        DeleteObject(handle);
        DeleteDC(memory);
        // Success answers the DIB's row count, not the height of the source rectangle.
        return ok ? h.height : 0;
    });
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage)
{
    return PlvGuardLastError<HBITMAP>(nullptr, [&]() -> HBITMAP {
        CDibHeader h;
        if (!header || !CallerHeader(reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &h)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // `header` decides only the size; the surface has 32 bits whatever depth it names. The
        // pixels are described separately by `info`.
        std::shared_ptr<CSurface> surface = PlvNewSurface(h.width, h.height, 32);
        if (!surface) return nullptr;
        const HBITMAP bitmap = static_cast<HBITMAP>(PlvAddGdiObject(std::make_shared<CGdiBitmap>(surface)));
        if ((init & CBM_INIT) && bits &&
            SetDIBits(dc, bitmap, 0, static_cast<UINT>(h.height), bits, info, usage) == 0) {
            // The handle has not reached the caller yet, so it must be released here.
            DeleteObject(bitmap);
            return nullptr;
        }
        return bitmap;
    });
}
