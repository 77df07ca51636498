#pragma once
// Renders a job with the independent page-stream interpreter (PLV_GPCL6_PATH, a build setting
// that points at the shared tools by default) into PNG pages at a resolution, and reads back
// each page's size and whether every pixel is white.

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

} // namespace plvrendertest
