// Feeds bytes to the reader of packed DIBs and of icon images, as a resource library's RT_BITMAP
// and RT_ICON resources reach them. Whatever the header says, nothing may be read outside the bytes, and a bitmap
// it accepts has the header's size and no more rows than the bytes hold.

#include "fuzz/fuzz_support.h"

#include "platform/errors.h"
#include "platform/gdi/dib.h"
#include "platform/window.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes as an icon image: colour rows, then the AND mask.
    if (const HICON icon = PlvIconFromImage(data, size)) {
        SIZE iconSize{};
        plvfuzz::Check(PlvIconSize(icon, &iconSize) && iconSize.cx > 0 && iconSize.cy > 0);
        plvfuzz::Check(DestroyIcon(icon) != FALSE);
    }
    DWORD error = 0;
    size_t end = 0;
    CDibHeader header;
    const std::shared_ptr<CSurface> surface =
        PlvDecodePackedDib(std::span<const BYTE>(data, size), &error, 0, &end, &header);
    if (!surface) {
        plvfuzz::Check(error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    plvfuzz::Check(surface->width == header.width && surface->height == header.height);
    plvfuzz::Check(end <= size && header.headerBytes <= end);
    plvfuzz::Check(surface->pixels.size() == static_cast<size_t>(header.width) * static_cast<size_t>(header.height));
    // An icon image reads its colour half only: half the rows, rounded down, of the same bytes.
    if (header.height >= 2) {
        DWORD again = 0;
        const std::shared_ptr<CSurface> half =
            PlvDecodePackedDib(std::span<const BYTE>(data, size), &again, header.height / 2);
        plvfuzz::Check(half && half->height == header.height / 2);
    }
    return 0;
}
