/*
 * Runs the external interpreter through a shell pipe and turns its raster output into pictures in
 * memory. RenderJob draws a whole job into numbered PNG files in a folder beside it, then measures
 * them in turn through ReadPage; RenderPageRegion draws a single page as raw pixels and cuts a
 * rectangle out of it. Both read the pipe to its end before closing it, and both take error text
 * as a failure even when the exit status is zero.
 */
#include "render/testhelpers/interpreter.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace plvrendertest {

namespace {

bool ReadPage(const std::string& path, CRenderedPage& page)
{
    if (!ReadPng(path, &page.image)) return false;
    const CRgbImage& image = page.image;
    page.width = image.width;
    page.height = image.height;
    // The box starts inside out, so the first marked pixel sets all four sides. Right and bottom
    // are exclusive: a lone mark at (10, 20) gives left 10, top 20, right 11, bottom 21. A blank
    // page keeps left at its width and right at 0.
    page.left = image.width;
    page.top = image.height;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
            ++page.marked;
            page.left = std::min(page.left, x);
            page.top = std::min(page.top, y);
            page.right = std::max(page.right, x + 1);
            page.bottom = std::max(page.bottom, y + 1);
        }
    }
    page.blank = page.marked == 0;
    return true;
}

} // namespace

CRendering RenderJob(const std::string& jobPath, int dpi)
{
    CRendering result;
    const std::filesystem::path folder = std::filesystem::path(jobPath).parent_path() /
                                         (std::filesystem::path(jobPath).filename().string() + ".pages");
    // Pages of an earlier run must go: the loop that reads them back counts up until a number is
    // missing, so a stale page3.png would pass for the third page of a two-page job.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::string command = std::string("'") + PLV_GPCL6_PATH + "' -dNOPAUSE -dBATCH -dQUIET -sDEVICE=png16m -r" +
                                std::to_string(dpi) + " -o '" + (folder / "page%d.png").string() + "' '" + jobPath +
                                "' 2>'" + (folder / "stderr.txt").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // This is a wait status, not an exit code, hence WIFEXITED before WEXITSTATUS. A shell that
    // cannot find the program exits with 127, which lands here as a failure too.
    const int status = pclose(pipe);
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The interpreter tells of a stream it had to give up on its standard error (the job asked
    // for no error page, or the fault lies outside the operators' own checks): "... exited with
    // error code N". Only that line is taken from there; the rest of it is notices.
    std::string errors;
    if (FILE* file = std::fopen((folder / "stderr.txt").string().c_str(), "rb")) {
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) errors.append(buffer, n);
        std::fclose(file);
    }
    // The line joins the output before the search for error texts, where "error code" then matches
    // it and fails the run.
    const size_t exitedWithError = errors.find("exited with error code");
    if (exitedWithError != std::string::npos)
        result.output += "\n" + errors.substr(exitedWithError, errors.find('\n', exitedWithError) - exitedWithError);
    const bool error = result.output.find("PCL XL error") != std::string::npos ||
                       result.output.find("error code") != std::string::npos ||
                       result.output.find("Error") != std::string::npos;
    for (int i = 1;; ++i) {
        const std::filesystem::path page = folder / ("page" + std::to_string(i) + ".png");
        if (!std::filesystem::exists(page)) break;
        CRenderedPage read;
        // An unreadable page ends the run with `ok` still false; the pages before it stay in the
        // result.
        if (!ReadPage(page.string(), read)) return result;
        result.pages.push_back(read);
    }
    result.ok = exited && !error;
    // A failed run says at least how it ended, and a missing interpreter is named.
    if (!exited) {
        result.output += "\n(the interpreter " + std::string(PLV_GPCL6_PATH) +
                         (std::filesystem::exists(PLV_GPCL6_PATH) ? " ended with status " + std::to_string(status)
                                                                  : " is not there") +
                         ")";
    }
    return result;
}

// `region` is assigned only on success. Where the rectangle reaches past the page, its pixels keep
// the fill that CRgbImage gave them.
bool RenderPageRegion(const std::string& jobPath, int page, int dpi, unsigned left, unsigned top, unsigned width,
                      unsigned height, CRgbImage* region)
{
    // Raw pixels: a whole page at the printer's resolution is quick to write and read that way.
    const std::string file = jobPath + ".page" + std::to_string(page) + "-" + std::to_string(dpi) + ".ppm";
    const std::string command = std::string("'") + PLV_GPCL6_PATH + "' -dNOPAUSE -dBATCH -dQUIET -sDEVICE=ppmraw -r" +
                                std::to_string(dpi) + " -dFirstPage=" + std::to_string(page) +
                                " -dLastPage=" + std::to_string(page) + " -o '" + file + "' '" + jobPath +
                                "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    // "rror" matches both "Error" and "error".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.find("rror") != std::string::npos) return false;
    std::ifstream in(file, std::ios::binary);
    // The header: "P6", width, height, 255, each after white space or a comment line.
    auto token = [&in]() {
        // Reading a token also takes the one white-space byte after it. After "255" that byte is
        // the last of the header, so the stream then stands on the first pixel.
        std::string t;
        char c = 0;
        while (in.get(c)) {
            if (c == '#') {
                std::string ignored;
                std::getline(in, ignored);
            } else if (!std::isspace(static_cast<unsigned char>(c))) {
                t += c;
                break;
            }
        }
        while (in.get(c) && !std::isspace(static_cast<unsigned char>(c))) t += c;
        return t;
    };
    const std::string magic = token(), w = token(), h = token(), maximum = token();
    bool read = magic == "P6" && maximum == "255";
    unsigned pageWidth = 0, pageHeight = 0;
    // A missing file yields empty tokens, which must not reach std::stoul.
    if (read) {
        pageWidth = static_cast<unsigned>(std::stoul(w));
        pageHeight = static_cast<unsigned>(std::stoul(h));
    }
    CRgbImage out(width, height);
    std::vector<unsigned char> row(static_cast<size_t>(pageWidth) * 3);
    // Rows can only be read in sequence, so those above `top` are read and dropped. With top 100
    // and height 50, rows 0 to 149 are read and rows 100 to 149 become rows 0 to 49 of the region.
    for (unsigned y = 0; read && y < pageHeight && y < top + height; ++y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) read = false;
        if (!read || y < top) continue;
        for (unsigned x = 0; x < width && left + x < pageWidth; ++x) {
            unsigned char* to = out.At(x, y - top);
            to[0] = row[(left + x) * 3];
            to[1] = row[(left + x) * 3 + 1];
            to[2] = row[(left + x) * 3 + 2];
        }
    }
    in.close();
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!read) return false;
    *region = std::move(out);
    return true;
}

} // namespace plvrendertest
