// Bitmaps from resource libraries (platform/window.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi_table.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// Turns bitmap data, from a module's resources or a BMP file, into GDI bitmap handles. Both
// sources are brought to the packed DIB form and meet in one decoding function, so they share its
// checks and error codes. LoadImageW picks the source, hands icons and cursors to a separate
// loader, and stretches the decoded bitmap when a size is asked. Failures give a null handle, with
// the reason left in the thread's last error.
HANDLE PlvLoadIconOrCursor(HINSTANCE module, LPCWSTR name, bool cursor, int width, int height, UINT flags);

HBITMAP PlvBitmapFromPackedDib(const void* bytes, size_t size)
{
    return PlvGuardLastError<HBITMAP>(nullptr, [&]() -> HBITMAP {
        DWORD error = 0;
        // A null pointer becomes an empty span whatever size came with it, so a failed resource
        // lock ends as a decoding question and not as a read through null.
        std::shared_ptr<CSurface> surface =
            PlvDecodePackedDib(std::span<const BYTE>(static_cast<const BYTE*>(bytes), bytes ? size : 0), &error);
        if (!surface) {
            SetLastError(error == ERROR_NOT_ENOUGH_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA);
            return nullptr;
        }
        return static_cast<HBITMAP>(PlvAddGdiObject(std::make_shared<CGdiBitmap>(std::move(surface))));
    });
}

namespace {

// The largest BMP file read.
constexpr size_t kMaxBitmapFileBytes = size_t(256) << 20;

// A BMP file as the packed DIB that the resource loader reads: the header and colour table that
// follow the 14-byte file header, then the rows from the file header's pixel offset.
HBITMAP BitmapFromFile(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::ifstream in(PlvMapPath(std::u16string_view(name)), std::ios::binary);
    if (!in) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::vector<BYTE> bytes;
    char chunk[65536];
    // The last, short read fails but still has a count, so the second test keeps the tail of the
    // file; the next read counts 0 and ends the loop.
    while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (bytes.size() > kMaxBitmapFileBytes) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    constexpr size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader || bytes[0] != 'B' || bytes[1] != 'M') {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    DWORD offset = 0;
    // Copied, not cast, because byte 10 of the buffer is not aligned for a DWORD.
    std::memcpy(&offset, bytes.data() + 10, 4);
    const std::span<const BYTE> dib(bytes.data() + kFileHeader, bytes.size() - kFileHeader);
    CDibHeader header;
    DWORD error = 0;
    if (!PlvReadDibHeader(dib, &header, &error)) {
        SetLastError(error == ERROR_NOT_ENOUGH_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_DATA);
        return nullptr;
    }
    // The offset counts from the start of the file and headerBytes from the end of the file
    // header: with 40 header bytes, the lowest offset accepted is 54. These bounds also keep both
    // copies below inside the buffer.
    if (offset < kFileHeader + header.headerBytes || offset > bytes.size()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    std::vector<BYTE> packed(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(header.headerBytes));
    // Any gap before the rows is dropped, since a packed DIB has no offset field: with 40 header
    // bytes and offset 70, bytes 54 to 69 are left out.
    packed.insert(packed.end(), bytes.begin() + offset, bytes.end());
    return PlvBitmapFromPackedDib(packed.data(), packed.size());
}

} // namespace

HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    return PlvGuardLastError<HANDLE>(nullptr, [&]() -> HANDLE {
        // Tested before the type is dispatched, so an icon or cursor file is refused here and
        // never reaches the icon loader.
        if ((flags & LR_LOADFROMFILE) && type != 0) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        if (type == 1 || type == 2) // IMAGE_ICON, IMAGE_CURSOR
            return PlvLoadIconOrCursor(module, name, type == 2, width, height, flags);
        if (type != 0) { // IMAGE_BITMAP
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (width < 0 || height < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        HBITMAP bitmap = nullptr;
        if (flags & LR_LOADFROMFILE) {
            bitmap = BitmapFromFile(name);
        } else {
            const HRSRC found = FindResourceW(module, name, RT_BITMAP);
            if (!found) return nullptr;
            const HGLOBAL data = LoadResource(module, found);
            const DWORD size = SizeofResource(module, found);
            bitmap = PlvBitmapFromPackedDib(LockResource(data), data ? size : 0);
        }
        if (!bitmap || (width == 0 && height == 0)) return bitmap;
        // Stretched to the size asked (0 keeps that side's own size).
        BITMAP bm{};
        GetObjectW(bitmap, sizeof(bm), &bm);
        // Each side is settled alone, so proportions may change: a 32x16 bitmap asked for as 64x0
        // becomes 64x16.
        const int w = width ? width : bm.bmWidth, h = height ? height : bm.bmHeight;
        const HDC source = CreateCompatibleDC(nullptr);
        const HDC target = CreateCompatibleDC(nullptr);
        const HDC screen = GetDC(nullptr);
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colours.
        const HBITMAP sized = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        if (sized) {
            const HGDIOBJ a = SelectObject(source, bitmap);
            const HGDIOBJ b = SelectObject(target, sized);
            StretchBlt(target, 0, 0, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            // The former bitmaps go back first, as GDI does not delete a bitmap that is still
            // selected into a DC.
            SelectObject(source, a);
            SelectObject(target, b);
        }
        DeleteDC(source);
        DeleteDC(target);
        // The unstretched bitmap is released even when the sized one could not be made; the caller
        // gets only the latter.
        DeleteObject(bitmap);
        return sized;
    });
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    return static_cast<HBITMAP>(LoadImageW(module, name, 0, 0, 0, 0));
}
