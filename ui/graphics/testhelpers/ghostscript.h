#pragma once
// Test support: PostScript text rendered by Ghostscript (gs -dSAFER into png16m) and read back,
// and a minimal PCL XL job around page operators for the page-stream interpreter. The drivers
// write device pixels with y down; the page wrapper maps one device pixel to one rendered pixel.

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/png_image.h"

#include <string>
#include <vector>

namespace plvgraphicstest {

struct CPsRendering
{
    bool ok = false;    // gs ran, exited 0 and wrote nothing on its output or error stream
    std::string output; // what gs printed
    plvrendertest::CRgbImage image;
};

// Renders `body` (device pixels at `dpi`, y down) on a page of `width` x `height` pixels, at
// `dpi`: a page size in points and a transform that turns the device pixels back into pixels.
CPsRendering RenderPostScriptPage(const std::string& body, int width, int height, int dpi);
// Renders a whole PostScript document as it is, at `dpi`, first page only.
CPsRendering RenderPostScript(const std::string& document, int dpi);

struct CPsJobRendering
{
    bool ok = false;    // gs ran, exited 0 and wrote nothing on its output or error stream
    std::string output; // what gs wrote on them
    std::vector<plvrendertest::CRgbImage> pages;
};
// Renders every page of a PostScript job at `dpi`.
CPsJobRendering RenderPostScriptJob(const std::string& job, int dpi);

// A PCL XL job (PJL, stream header, session at 600 units an inch) around whole pages.
std::vector<unsigned char> PclXlSession(const std::vector<unsigned char>& pages);
// The same around one A4 page of the page operators `page`.
std::vector<unsigned char> PclXlJob(const std::vector<unsigned char>& page);
// Writes the job to a fresh file and renders it (RenderJob).
plvrendertest::CRendering RenderPclXlJob(const std::vector<unsigned char>& job, int dpi);
// Writes the job to a fresh file and renders it (RenderJob).
plvrendertest::CRendering RenderPclXl(const std::vector<unsigned char>& page, int dpi);

// Colour tests of a pixel.
inline bool IsRed(const unsigned char* p)
{
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
}
inline bool IsWhite(const unsigned char* p)
{
    return p[0] > 240 && p[1] > 240 && p[2] > 240;
}

} // namespace plvgraphicstest
