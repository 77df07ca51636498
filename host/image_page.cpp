/*
 * Turns the bytes of a PNG or JPEG file into packed RGB rows and stretches such rows onto a
 * printer DC. The leading bytes pick the decoder, and both decoders fill the same CPicture, so the
 * drawing step does not depend on the file kind. A caller decodes first and plays the picture only
 * after a true result. The size limits are applied while decoding, which keeps the later
 * conversions of the sides to LONG in range.
 */
#include "host/image_page.h"

#include "platform/gdi.h"
#include "platform/jpeg_codec.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plvhost {

namespace {

constexpr DWORD kLargestSide = 65535;
// 67,108,864 pixels, so 8192 x 8192 just fits; at three bytes a pixel that is 192 MiB of RGB.
constexpr size_t kLargestPixels = size_t{64} << 20;

bool DecodePng(std::span<const BYTE> bytes, CPicture* picture, std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        if (error) *error = image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide ||
        static_cast<size_t>(image.width) * image.height > kLargestPixels) {
        // A successful begin leaves libpng's read state attached to the image, so leaving before
        // the finish call has to release it.
        png_image_free(&image);
        if (error) *error = "the picture is larger than a page can hold";
        return false;
    }
    // Transparent pixels lie on white paper.
    image.format = PNG_FORMAT_RGB;
    png_color white{255, 255, 255};
    // Decoded into a local first, so the caller's picture stays as it was when the read fails.
    CPicture made;
    made.width = image.width;
    made.height = image.height;
    made.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means packed rows, top first, which is the layout PlayPicture indexes.
    if (!png_image_finish_read(&image, &white, made.rgb.data(), 0, nullptr)) {
        if (error) *error = image.message;
        png_image_free(&image);
        return false;
    }
    *picture = std::move(made);
    return true;
}

} // namespace

EImageKind ImageKind(std::span<const BYTE> bytes)
{
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), png, 8) == 0) return EImageKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return EImageKind::Jpeg;
    return EImageKind::None;
}

bool DecodePicture(std::span<const BYTE> bytes, CPicture* picture, std::string* error)
{
    if (!picture) return false;
    switch (ImageKind(bytes)) {
    case EImageKind::Png: return DecodePng(bytes, picture, error);
    case EImageKind::Jpeg: {
        PlvJpegImage image;
        if (!PlvJpegDecode(bytes.data(), bytes.size(), kLargestPixels, &image, error)) return false;
        // The decoder is given only the pixel limit, so the sides are checked here: 70,000 x 100
        // is just 7 million pixels, yet too wide.
        if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
            if (error) *error = "the picture is larger than a page can hold";
            return false;
        }
        picture->width = image.width;
        picture->height = image.height;
        picture->rgb = std::move(image.rgb);
        return true;
    }
    default:
        if (error) *error = "it is neither a PNG nor a JPEG file";
        return false;
    }
}

bool PlayPicture(const CPicture& picture, HDC dc, LONG width, LONG height)
{
    if (picture.width == 0 || picture.height == 0 || width <= 0 || height <= 0) return false;
    const LONG w = static_cast<LONG>(picture.width), h = static_cast<LONG>(picture.height);
    // A top-down DIB of 24 bits, its rows whole DWORDs.
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rounds the row up to a multiple of four bytes: 5 pixels take 15 bytes and get a stride of
    // 16.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::vector<BYTE> rows(stride * static_cast<size_t>(h), 0);
    for (LONG y = 0; y < h; ++y) {
        BYTE* row = rows.data() + stride * static_cast<size_t>(y);
        const BYTE* in = picture.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        for (LONG x = 0; x < w; ++x) {
            // A 24-bit BI_RGB row stores blue first, so red and blue change places.
            row[x * 3] = in[x * 3 + 2];
            row[x * 3 + 1] = in[x * 3 + 1];
            row[x * 3 + 2] = in[x * 3];
        }
    }
    // As large as the area allows with the picture's proportions, centred.
    const double scale = std::min(double(width) / w, double(height) / h);
    // A 1000 x 500 picture in a 4000 x 6000 area scales by min(4, 12) = 4 to 4000 x 2000, placed
    // at (0, 2000). The floor of 1 keeps a very thin picture from vanishing.
    const LONG dw = std::max<LONG>(1, static_cast<LONG>(w * scale)), dh = std::max<LONG>(1, static_cast<LONG>(h * scale));
    return StretchDIBits(dc, (width - dw) / 2, (height - dh) / 2, dw, dh, 0, 0, w, h, rows.data(), &info,
                         DIB_RGB_COLORS, SRCCOPY) != 0;
}

} // namespace plvhost
