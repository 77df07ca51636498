/*
 * Turns PostScript text and PCL XL operators into images that tests can inspect. Each rendering
 * call writes its input to a folder of its own, has an interpreter render it and removes the
 * folder before returning. PostScript goes through gs as a child process, whose exit status and
 * printed text decide between success and failure, and the PNG pages are read back into memory.
 * The page-level helpers only wrap their argument in a header and trailer and hand it to the
 * document-level ones.
 */
#include "ui/graphics/testhelpers/ghostscript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace plvgraphicstest {

namespace {

// The process id keeps test programs running side by side apart, and the counter keeps calls
// within one process apart.
std::filesystem::path FreshFolder()
{
    static int counter = 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("plvgraphics-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ignored;
    // An earlier process with the same id may have left files here, and an old page PNG would be
    // read as a new one. Creating the folder reports failure by throwing.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    return folder;
}

// Runs the command through the shell, so quotes and redirections in it work. `status` receives the
// wait status from pclose, not a plain exit code, or -1 when no pipe could be opened.
std::string Run(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

} // namespace

CPsRendering RenderPostScript(const std::string& document, int dpi)
{
    CPsRendering result;
    const std::filesystem::path folder = FreshFolder();
    const std::filesystem::path input = folder / "page.ps";
    const std::filesystem::path png = folder / "page.png";
    {
        // The inner block closes the stream, so the whole document is on disk before gs opens it.
        std::ofstream out(input, std::ios::binary);
        out << document;
    }
    int status = 0;
    result.output =
        Run("gs -q -dSAFER -dNOPAUSE -dBATCH -dFirstPage=1 -dLastPage=1 -sDEVICE=png16m -r" +
                std::to_string(dpi) + " -sOutputFile='" + png.string() + "' '" + input.string() + "' 2>&1",
            &status);
    // WEXITSTATUS has a meaning only after WIFEXITED. A status of -1 fails that first test, and
    // the PNG is read only after a silent, successful run.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.output.empty() &&
                plvrendertest::ReadPng(png.string(), &result.image);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

CPsJobRendering RenderPostScriptJob(const std::string& job, int dpi)
{
    CPsJobRendering result;
    const std::filesystem::path folder = FreshFolder();
    const std::filesystem::path input = folder / "job.ps";
    {
        std::ofstream out(input, std::ios::binary);
        out << job;
    }
    int status = 0;
    // Errors go to a file of their own and are appended after the standard output, so `output` is
    // not in time order.
    const std::string errors = (folder / "errors.txt").string();
    result.output =
        Run("gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=png16m -r" + std::to_string(dpi) + " -sOutputFile='" +
                (folder / "page-%04d.png").string() + "' '" + input.string() + "' 2>'" + errors + "'",
            &status);
    std::ifstream written(errors, std::ios::binary);
    result.output.append(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.output.empty();
    // gs numbers the pages from 1, so the first missing name ends the job. A page that cannot be
    // read clears `ok` and stops the loop, but its image is still added. A job without pages stays
    // ok with an empty list.
    for (int page = 1; result.ok; ++page) {
        char name[32];
        (void)std::snprintf(name, sizeof name, "page-%04d.png", page);
        if (!std::filesystem::exists(folder / name)) break;
        plvrendertest::CRgbImage image;
        result.ok = plvrendertest::ReadPng((folder / name).string(), &image);
        result.pages.push_back(std::move(image));
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

CPsRendering RenderPostScriptPage(const std::string& body, int width, int height, int dpi)
{
    // Points per device pixel. At 600 dpi this is 0.12, so 600 pixels make a 72 point page. The
    // header moves the origin to the top edge, turns y downwards and then scales by this value.
    const double points = 72.0 / dpi;
    char head[256];
    (void)std::snprintf(
        head, sizeof head,
        "%%!PS\n<</PageSize [%.4f %.4f]>> setpagedevice\n0 %.4f translate 1 -1 scale %.6f %.6f scale\n",
        width * points, height * points, height * points, points, points);
    return RenderPostScript(std::string(head) + body + "\nshowpage\n", dpi);
}

// The page bytes are copied unchanged, so they must already hold complete pages with their opening
// and closing operators.
std::vector<unsigned char> PclXlSession(const std::vector<unsigned char>& pages)
{
    const std::string head = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0;graphics test\r\n";
    std::vector<unsigned char> job(head.begin(), head.end());
    // BeginSession: 600 x 600 units an inch, errors reported on the back channel and the page.
    job.insert(job.end(), {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0xC0, 0x00, 0xF8, 0x86, 0xC0, 0x03, 0xF8,
                           0x8F, 0x41});
    // OpenDataSource: the default source, low byte first.
    job.insert(job.end(), {0xC0, 0x00, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48});
    job.insert(job.end(), pages.begin(), pages.end());
    job.insert(job.end(), {0x49, 0x42});
    const std::string tail = "\x1B%-12345X";
    job.insert(job.end(), tail.begin(), tail.end());
    return job;
}

std::vector<unsigned char> PclXlJob(const std::vector<unsigned char>& page)
{
    // An A4 page, portrait.
    std::vector<unsigned char> pages{0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0x43};
    pages.insert(pages.end(), page.begin(), page.end());
    pages.push_back(0x44);
    return PclXlSession(pages);
}

plvrendertest::CRendering RenderPclXlJob(const std::vector<unsigned char>& job, int dpi)
{
    const std::filesystem::path folder = FreshFolder();
    const std::filesystem::path path = folder / "job.prn";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(job.data()), static_cast<std::streamsize>(job.size()));
    }
    // RenderJob takes a path, so the folder has to stay until it returns.
    plvrendertest::CRendering rendering = plvrendertest::RenderJob(path.string(), dpi);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return rendering;
}

plvrendertest::CRendering RenderPclXl(const std::vector<unsigned char>& page, int dpi)
{
    return RenderPclXlJob(PclXlJob(page), dpi);
}

} // namespace plvgraphicstest
