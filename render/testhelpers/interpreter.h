#pragma once
// Renders a job with the independent page-stream interpreter (PLV_GPCL6_PATH, a build setting
// that points at the shared tools by default) into PNG pages at a resolution, and reads back
// each page's size and whether every pixel is white.

#include "render/testhelpers/png_image.h"

#include <string>
#include <vector>

namespace plvrendertest {

struct CRenderedPage
{
    unsigned width = 0;
    unsigned height = 0;
    bool blank = false;
    // Pixels that are not white, and their bounding box.
    unsigned long marked = 0;
    unsigned left = 0, top = 0, right = 0, bottom = 0;
    CRgbImage image;
};

struct CRendering
{
    // False when the interpreter is missing, exits non-zero or prints an error line.
    bool ok = false;
    std::string output; // its standard output
    std::vector<CRenderedPage> pages;
};

// Renders `jobPath` with -sDEVICE=png16m at `dpi` into a fresh folder beside it.
CRendering RenderJob(const std::string& jobPath, int dpi = 150);

// Renders only page `page` (from 1) of `jobPath` at `dpi` and keeps the region of `width` x
// `height` pixels at (left, top) (white where the page ends), for fine detail at the printer's
// own resolution without holding whole pages. False when the interpreter fails or reports an
// error, or the page is missing.
bool RenderPageRegion(const std::string& jobPath, int page, int dpi, unsigned left, unsigned top, unsigned width,
                      unsigned height, CRgbImage* region);

} // namespace plvrendertest
