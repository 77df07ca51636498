// plvpagecheck RENDERED.png EXPECTED.png DX DY [DIFFERENCE.png]: the job-page check of a page the
// interpreter rendered against the picture it should show, moved by (DX, DY) pixels first (white
// where the move uncovers it) and laid on the rendered page's size. Prints the counts; exit 0
// when the page passes, 1 when it fails, 2 when a picture cannot be read.

#include "render/testhelpers/page_check.h"
#include "render/testhelpers/png_image.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: plvpagecheck RENDERED.png EXPECTED.png DX DY [DIFFERENCE.png]\n");
        return 2;
    }
    plvrendertest::CRgbImage rendered, expected;
    if (!plvrendertest::ReadPng(argv[1], &rendered) || !plvrendertest::ReadPng(argv[2], &expected)) {
        std::fprintf(stderr, "plvpagecheck: a picture cannot be read\n");
        return 2;
    }
    const int dx = std::atoi(argv[3]), dy = std::atoi(argv[4]);
    plvrendertest::CRgbImage moved(rendered.width, rendered.height);
    for (unsigned y = 0; y < moved.height; ++y) {
        for (unsigned x = 0; x < moved.width; ++x) {
            const long sx = long(x) - dx, sy = long(y) - dy;
            if (sx < 0 || sy < 0 || sx >= long(expected.width) || sy >= long(expected.height)) continue;
            const unsigned char* from = expected.At(unsigned(sx), unsigned(sy));
            unsigned char* to = moved.At(x, y);
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    const plvrendertest::CPageCheck check =
        plvrendertest::CheckPage(rendered, moved, argc > 5 ? std::string(argv[5]) : std::string());
    std::printf("%s: %s\n", check.ok ? "passed" : "failed", check.Describe().c_str());
    return check.ok ? 0 : 1;
}
