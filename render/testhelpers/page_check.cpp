/*
 * Compares two pictures of equal size pixel by pixel, forgiving small shifts at edges but not in
 * flat areas. CheckPage searches for each inked pixel's colour around the same place in the other
 * picture, holds flat interiors to exact equality, and paints the difference picture in the same
 * pass, though it is written only on failure.
 */
#include "render/testhelpers/page_check.h"

#include <algorithm>
#include <cstdlib>

namespace plvrendertest {

namespace {

// A reach of 2 makes a window of 5 by 5 pixels, corners included.
constexpr int kReach = 2;
// A channel value of 200 thus agrees with 152 to 248.
constexpr int kTolerance = 48;
constexpr double kShare = 0.05;

bool Inked(const unsigned char* p)
{
    return p[0] != 255 || p[1] != 255 || p[2] != 255;
}

bool Near(const unsigned char* a, const unsigned char* b)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > kTolerance) return false;
    return true;
}

// Whether some pixel of `other` within reach of (x, y) is near `colour`.
bool Matched(const CRgbImage& other, unsigned x, unsigned y, const unsigned char* colour)
{
    // Signed, so that a neighbour left of or above the picture comes out negative and is skipped
    // instead of wrapping round.
    const int w = int(other.width), h = int(other.height);
    for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const int nx = int(x) + dx, ny = int(y) + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (Near(other.At(unsigned(nx), unsigned(ny)), colour)) return true;
        }
    }
    return false;
}

// A window that leaves the picture disqualifies the pixel, so the outer two rows and columns are
// judged by tolerance alone. A flat square of 5 by 5 has one interior pixel, its centre.
bool Interior(const CRgbImage& image, unsigned x, unsigned y)
{
    const unsigned char* p = image.At(x, y);
    if (!Inked(p)) return false;
    const int w = int(image.width), h = int(image.height);
    for (int dy = -kReach; dy <= kReach; ++dy) {
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const int nx = int(x) + dx, ny = int(y) + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) return false;
            const unsigned char* q = image.At(unsigned(nx), unsigned(ny));
            if (q[0] != p[0] || q[1] != p[1] || q[2] != p[2]) return false;
        }
    }
    return true;
}

} // namespace

std::string CPageCheck::Describe() const
{
    std::string text = std::to_string(differing) + " of " + std::to_string(inked) + " inked pixels differ, " +
                       std::to_string(interior) + " interior pixels of another colour";
    if (!differencePath.empty()) text += "; difference picture " + differencePath;
    return text;
}

CPageCheck CheckPage(const CRgbImage& rendered, const CRgbImage& expected, const std::string& differencePath)
{
    CPageCheck check;
    // Pictures of different sizes fail with all counts at zero and no difference picture.
    if (rendered.width != expected.width || rendered.height != expected.height) {
        check.differencePath.clear();
        return check;
    }
    CRgbImage difference(rendered.width, rendered.height);
    for (unsigned y = 0; y < rendered.height; ++y) {
        for (unsigned x = 0; x < rendered.width; ++x) {
            const unsigned char* r = rendered.At(x, y);
            const unsigned char* e = expected.At(x, y);
            unsigned char* d = difference.At(x, y);
            // Keeps a quarter of the ink: black becomes 255 - 63 = 192 and white stays 255.
            for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(255 - (255 - r[c]) / 4);
            if (!Inked(r) && !Inked(e)) continue;
            ++check.inked;
            // Both directions are needed: where a thin line is missing, the rendered white still
            // finds white beside the line, but the line's own colour finds no match.
            bool differs = !Matched(expected, x, y, r) || !Matched(rendered, x, y, e);
            if (Interior(expected, x, y) && (r[0] != e[0] || r[1] != e[1] || r[2] != e[2])) {
                ++check.interior;
                differs = true;
            }
            if (differs) {
                ++check.differing;
                d[0] = 255;
                d[1] = d[2] = 0;
            }
        }
    }
    // Of 1000 inked pixels 50 may differ. Two blank pages pass, as 0 <= 0.
    check.ok = check.interior == 0 &&
               static_cast<double>(check.differing) <= kShare * static_cast<double>(check.inked);
    if (!check.ok && !differencePath.empty() && WritePng(differencePath, difference))
        check.differencePath = differencePath;
    return check;
}

} // namespace plvrendertest
