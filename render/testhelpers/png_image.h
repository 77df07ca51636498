#pragma once
// The one wrapper over libpng the tests read and write pictures with: 8-bit RGB pixels, rows top
// first.

#include <string>
#include <vector>

namespace plvrendertest {

struct CRgbImage
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> pixels; // width x height x 3

    CRgbImage() = default;
    // A white picture.
    CRgbImage(unsigned w, unsigned h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3, 255) {}
    unsigned char* At(unsigned x, unsigned y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
    const unsigned char* At(unsigned x, unsigned y) const
    {
        return &pixels[(static_cast<size_t>(y) * width + x) * 3];
    }
};

bool ReadPng(const std::string& path, CRgbImage* image);
bool WritePng(const std::string& path, const CRgbImage& image);

} // namespace plvrendertest
