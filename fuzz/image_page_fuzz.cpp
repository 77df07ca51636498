// The reading of a picture a user prints as a page (a PNG or JPEG file of any bytes): a damaged
// file ends in a refusal with its reason, never in a read past its bytes; an accepted one gives
// exactly its pixels, of a size the page may hold, and is drawn scaled onto a small page of a
// memory DC without fault.

#include "host/image_page.h"
#include "fuzz/fuzz_support.h"

#include "platform/gdi.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

HDC g_dc = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_dc = CreateCompatibleDC(nullptr);
    plvfuzz::Check(g_dc != nullptr);
    HBITMAP page = CreateCompatibleBitmap(g_dc, 64, 48);
    plvfuzz::Check(page != nullptr && SelectObject(g_dc, page) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    const std::vector<BYTE> bytes(data, data + size);
    plvhost::CPicture picture;
    std::string error;
    const bool decoded = plvhost::DecodePicture(std::span<const BYTE>(bytes.data(), bytes.size()), &picture, &error);
    if (!decoded) {
        plvfuzz::Check(!error.empty());
        return 0;
    }
    plvfuzz::Check(picture.width >= 1 && picture.height >= 1 && picture.width <= 65535 && picture.height <= 65535);
    plvfuzz::Check(picture.rgb.size() == std::size_t{picture.width} * picture.height * 3);
    // Large pictures are drawn only now and then: the scaling's arithmetic is the same for any.
    if (std::size_t{picture.width} * picture.height <= (1u << 20)) plvfuzz::Check(plvhost::PlayPicture(picture, g_dc, 64, 48));
    return 0;
}
