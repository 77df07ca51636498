#include "render/testhelpers/interpreter.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace plvrendertest {

namespace {

bool ReadPng(const std::string& path, CRenderedPage& page)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    page.width = image.width;
    page.height = image.height;
    page.left = image.width;
    page.top = image.height;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const unsigned char* p = &pixels[(static_cast<size_t>(y) * image.width + x) * 3];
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
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    const std::string command = std::string("'") + PLV_GPCL6_PATH + "' -dNOPAUSE -dBATCH -dQUIET -sDEVICE=png16m -r" +
                                std::to_string(dpi) + " -o '" + (folder / "page%d.png").string() + "' '" + jobPath +
                                "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool error = result.output.find("PCL XL error") != std::string::npos ||
                       result.output.find("error code") != std::string::npos ||
                       result.output.find("Error") != std::string::npos;
    for (int i = 1;; ++i) {
        const std::filesystem::path page = folder / ("page" + std::to_string(i) + ".png");
        if (!std::filesystem::exists(page)) break;
        CRenderedPage read;
        if (!ReadPng(page.string(), read)) return result;
        result.pages.push_back(read);
    }
    result.ok = exited && !error;
    return result;
}

} // namespace plvrendertest
