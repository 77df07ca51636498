// Pictures from BMP files: the checked headers, the 24-bit pixel block and its changes.
#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/byte_reader.h"
#include "platform/fileapi.h"
#include "platform/window.h"

#include <cmath>
#include <cstring>

namespace Zqpf {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// The pixels start 44 bytes into the block: the 40-byte header and four more bytes, which stay
// zero.
constexpr size_t kBlockHead = kInfoHeaderBytes + 4;
// Used when a file gives no resolution; 3780 pixels a metre is about 96 an inch.
constexpr INT32 kDefaultPelsPerMeter = 3780;
constexpr UINT kImageBitmap = 0;
// The largest BMP file read.
constexpr UINT64 kMaxBitmapFileBytes = UINT64(256) << 20;

// Answers true only if the whole file was read. The size is checked before the buffer is made, and
// the limit also keeps it within the DWORD that ReadFile takes.
bool ReadWholeFile(const std::u16string& name, std::vector<BYTE>& bytes)
{
    const HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok =
        GetFileSizeEx(file, &size) && size.QuadPart >= 0 && UINT64(size.QuadPart) <= kMaxBitmapFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file counts as read and gives no bytes; there is no buffer to hand to ReadFile
        // then.
        ok = bytes.empty() ||
             (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
              read == bytes.size());
    }
    (void)CloseHandle(file);
    return ok;
}

} // namespace

// Moves a byte towards 255 by the part that density leaves open: 100 changes nothing, 0 gives
// white, and 100 at density 50 becomes 100 + 155 * 50 / 100 = 177. Densities from 0 to 100 keep
// the result within a byte.
BYTE LightenByte(BYTE value, int density)
{
    const int c = value;
    return static_cast<BYTE>(c + (255 - c) * (100 - density) / 100);
}

// Checks the headers, the colour table and the extent of the rows against the file's real size.
// info is filled only after the last check, so a refused file leaves it as it was.
bool ReadBitmapFileInfo(std::span<const BYTE> file, CBitmapFileInfo* info)
{
    constexpr size_t kCoreHeaderBytes = 12;
    if (!info || file.size() < kFileHeaderBytes + kCoreHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return false;
    // Every field read lies in the file header and the first 40 bytes of the picture's header.
    CByteReader header(file);
    UINT64 pixelOffset = header.U32At(10);
    const UINT64 headerSize = header.U32At(kFileHeaderBytes);
    const bool core = headerSize == kCoreHeaderBytes;
    if (!core && headerSize != 40 && headerSize != 108 && headerSize != 124) return false;
    // Has to stand before the reads below: it guarantees that a header of 40 bytes or more is in
    // the file up to its end, while the first check covers only the 12-byte one.
    if (headerSize > file.size() - kFileHeaderBytes) return false;
    // The core header keeps 16-bit sizes, no compression, no colour count and no resolution.
    const INT32 width = core ? header.U16At(18) : static_cast<INT32>(header.U32At(18));
    const INT32 height = core ? header.U16At(20) : static_cast<INT32>(header.U32At(22));
    const UINT16 planes = header.U16At(core ? 22 : 26);
    const UINT16 bits = header.U16At(core ? 24 : 28);
    const UINT32 compression = core ? 0 : header.U32At(30);
    const auto pelsX = core ? 0 : static_cast<INT32>(header.U32At(38));
    const auto pelsY = core ? 0 : static_cast<INT32>(header.U32At(42));
    const UINT32 used = core ? 0 : header.U32At(46);
    if (width <= 0 || width > kMaxBitmapSide || height == 0 || height < -kMaxBitmapSide ||
        height > kMaxBitmapSide)
        return false;
    // Widened before the sign is turned and before the product below, so neither can overflow 32
    // bits.
    const INT64 rows = height < 0 ? -INT64(height) : INT64(height);
    if (INT64(width) * rows > kMaxBitmapPixels || planes != 1) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (core && (bits == 16 || bits == 32)) return false;
    // Bit fields (16 and 32 bits) keep their masks behind a 40-byte header.
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !fields) return false;
    UINT64 tableEntries = 0;
    if (bits <= 8) {
        // A count of 0 means the full table: 16 entries for 4 bits, 256 for 8. A count above what
        // the depth can address is refused.
        tableEntries = used ? used : (UINT64(1) << bits);
        if (tableEntries > 256 || tableEntries > (UINT64(1) << bits)) return false;
    }
    const UINT64 entryBytes = core ? 3 : 4;
    // The three masks take 12 bytes behind a 40-byte header, while the longer headers hold them
    // inside.
    const UINT64 tableStart = kFileHeaderBytes + headerSize + (fields && headerSize == 40 ? 12 : 0);
    const UINT64 tableEnd = tableStart + tableEntries * entryBytes;
    if (tableEnd > file.size()) return false;
    // An offset of 0 leaves the rows right behind the table.
    if (pixelOffset == 0) pixelOffset = tableEnd;
    if (pixelOffset < tableEnd) return false;
    // Rows are padded to 32 bits: 7 pixels of 24 bits are 168 bits, so six words or 24 bytes.
    const UINT64 stride = (UINT64(width) * bits + 31) / 32 * 4;
    // The offset is compared first, so that the subtraction cannot wrap below zero.
    if (pixelOffset > file.size() || stride * UINT64(rows) > file.size() - pixelOffset) return false;

    info->width = width;
    info->height = static_cast<INT32>(rows);
    info->topDown = height < 0;
    info->bitCount = bits;
    info->headerSize = static_cast<DWORD>(headerSize);
    info->bitFields = fields;
    info->pelsX = pelsX ? pelsX : kDefaultPelsPerMeter;
    info->pelsY = pelsY ? pelsY : kDefaultPelsPerMeter;
    // Entries are kept four bytes wide. Those of the core header have three, and their fourth
    // stays 0.
    info->palette.assign(static_cast<size_t>(tableEntries * 4), 0);
    for (UINT64 i = 0; i < tableEntries; ++i)
        std::memcpy(info->palette.data() + i * 4, file.data() + tableStart + i * entryBytes,
                    static_cast<size_t>(entryBytes));
    info->pixelOffset = pixelOffset;
    info->stride = stride;
    return true;
}

CBitmap::CBitmap(std::u16string file) : m_file(std::move(file)) {}

CBitmap::~CBitmap()
{
    if (m_bitmap) (void)DeleteObject(m_bitmap);
}

// Our own check of the file comes first, then the system loads it, then the pixels are copied out
// as 24-bit rows. True means that the bitmap handle exists; the pixel block also needs a current
// device context, and m_loaded is set only when all rows were copied.
bool CBitmap::Load()
{
    std::vector<BYTE> bytes;
    CBitmapFileInfo info;
    // The picture is loaded by the system's loader, which takes the headers of 40 bytes and more.
    if (!ReadWholeFile(m_file, bytes) || !ReadBitmapFileInfo(bytes, &info) || info.headerSize == 12) return false;
    m_width = info.width;
    m_height = info.height;
    m_pelsX = info.pelsX;
    m_pelsY = info.pelsY;
    // Counted before the move on the next line takes the palette out of info.
    m_paletteCount = static_cast<WORD>(info.palette.size() / 4);
    m_palette = std::move(info.palette);

    // The old handle is given up only now, so a file that fails the checks leaves it in place.
    if (m_bitmap) (void)DeleteObject(m_bitmap);
    m_bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(m_file.c_str()),
                                               kImageBitmap, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!m_bitmap) return false;

    CDC* current = CGSToken::Instance().current;
    const HDC dc = current ? current->Hdc() : nullptr;
    HPALETTE palette = nullptr;
    HPALETTE oldPalette = nullptr;
    if (m_paletteCount && dc) {
        // Laid out as a LOGPALETTE: a version word, a count word, then four bytes for each entry.
        std::vector<BYTE> logical(4 + m_palette.size());
        const WORD version = 0x300;
        std::memcpy(logical.data(), &version, 2);
        std::memcpy(logical.data() + 2, &m_paletteCount, 2);
        std::memcpy(logical.data() + 4, m_palette.data(), m_palette.size());
        palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(logical.data()));
        if (palette) {
            oldPalette = SelectPalette(dc, palette, FALSE);
            (void)RealizePalette(dc);
        }
    }
    // The positive height asks for bottom-up rows, even if the file kept them top first. At 24
    // bits no colour table is returned, so the plain BITMAPINFO has room enough.
    BITMAPINFO request{};
    BITMAPINFOHEADER& h = request.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = m_width;
    h.biHeight = m_height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biXPelsPerMeter = m_pelsX;
    h.biYPelsPerMeter = m_pelsY;
    const size_t image = RowBytes() * size_t(m_height);
    h.biSizeImage = static_cast<DWORD>(image);
    std::vector<BYTE> block(kBlockHead + image);
    std::memcpy(block.data(), &h, sizeof(h));
    // Without a device context the count is 0, which never equals m_height, since a checked
    // picture has at least one row.
    const int read = dc ? GetDIBits(dc, m_bitmap, 0, static_cast<UINT>(m_height), block.data() + kBlockHead,
                                    &request, DIB_RGB_COLORS)
                        : 0;
    // The former palette goes back in first, because one that is still selected must not be
    // deleted.
    if (palette) {
        (void)SelectPalette(dc, oldPalette, FALSE);
        (void)DeleteObject(palette);
    }
    if (read == m_height) {
        // The header as the block keeps it, whatever GetDIBits wrote into the request.
        std::memcpy(block.data(), &h, sizeof(h));
        // The block is replaced only after a full read. m_header and m_bits point into it, so they
        // have to be set again after each exchange.
        m_block = std::move(block);
        m_header = reinterpret_cast<const BITMAPINFOHEADER*>(m_block.data());
        m_bits = m_block.data() + kBlockHead;
        m_loaded = true;
    }
    return true;
}

// Works in place, so a second call lightens the result of the first. Only the colour bytes of a
// row are touched, not its padding.
bool CBitmap::Lighten(WORD density)
{
    if (!m_bits) return false;
    const size_t stride = RowBytes();
    for (INT32 y = 0; y < m_height; ++y) {
        BYTE* row = m_bits + size_t(y) * stride;
        for (size_t i = 0; i < size_t(m_width) * 3; ++i) row[i] = LightenByte(row[i], density);
    }
    return true;
}

bool CBitmap::ToGrey()
{
    if (!m_bits) return false;
    const size_t stride = RowBytes();
    for (INT32 y = 0; y < m_height; ++y) {
        BYTE* p = m_bits + size_t(y) * stride;
        for (INT32 x = 0; x < m_width; ++x, p += 3) {
            // One truncated value for all three bytes: 10, 20, 31 give 3 + 12 + 3.1 = 18.1, so 18.
            const auto v = static_cast<BYTE>(std::trunc(0.3 * p[0] + 0.6 * p[1] + 0.1 * p[2]));
            p[0] = p[1] = p[2] = v;
        }
    }
    return true;
}

// Shrinks by picking single pixels, without blending. The result is built in a new block, as the
// old one is read until the last row is done.
bool CBitmap::Resample(double factor)
{
    if (!m_bits) return false;
    // Enlarging is not done: a factor above 1, zero, negative or not a number counts as 1. The
    // negated test is what catches the last of these.
    if (factor > 1 || !(factor > 0)) factor = 1;
    // Rounded to the nearest and at least 1: 5 rows at 0.5 become 3, and a tiny factor still
    // leaves one pixel.
    const auto height = std::max<INT32>(1, static_cast<INT32>(std::trunc(m_height * factor + 0.5)));
    const auto width = std::max<INT32>(1, static_cast<INT32>(std::trunc(m_width * factor + 0.5)));
    const size_t newStride = (size_t(width) * 3 + 3) / 4 * 4;
    const size_t oldStride = RowBytes();
    std::vector<BYTE> block(kBlockHead + newStride * size_t(height), 0);
    std::memcpy(block.data(), m_block.data(), kBlockHead);
    for (INT32 i = 0; i < height; ++i) {
        // At factor 0.5 the new rows 0, 1 and 2 take the old rows 0, 2 and 4. The check that
        // follows keeps the copy inside the old picture; pixels not reached stay zero.
        const auto source = static_cast<INT64>(std::trunc(i / factor + 0.5));
        if (source >= m_height) break;
        for (INT32 j = 0; j < width; ++j) {
            const auto column = static_cast<INT64>(std::trunc(j / factor + 0.5));
            if (column >= m_width) break;
            std::memcpy(block.data() + kBlockHead + size_t(i) * newStride + size_t(j) * 3,
                        m_bits + size_t(source) * oldStride + size_t(column) * 3, 3);
        }
    }
    // Members and header must change together, since the other methods step through the block by
    // m_width and m_height.
    m_width = width;
    m_height = height;
    BITMAPINFOHEADER h;
    std::memcpy(&h, block.data(), sizeof(h));
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage = static_cast<DWORD>(newStride * size_t(height));
    std::memcpy(block.data(), &h, sizeof(h));
    m_block = std::move(block);
    m_header = reinterpret_cast<const BITMAPINFOHEADER*>(m_block.data());
    m_bits = m_block.data() + kBlockHead;
    return true;
}

} // namespace Zqpf
