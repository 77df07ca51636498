/*
 * Reads and writes PNG files through libpng's simplified interface, with packed 8-bit RGB pixels
 * on the memory side.
 */
#include "render/testhelpers/png_image.h"

#include <png.h>

namespace plvrendertest {

bool ReadPng(const std::string& path, CRgbImage* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    // Filled aside, so a failed read leaves *out as it was.
    CRgbImage result;
    // The size follows from the format set above: 2 x 2 RGB pixels take 12 bytes.
    result.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    result.width = image.width;
    result.height = image.height;
    *out = std::move(result);
    return true;
}

bool WritePng(const std::string& path, const CRgbImage& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means rows without padding.
    return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

} // namespace plvrendertest
