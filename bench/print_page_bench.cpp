// One page of shapes, curves, a clip and paragraphs of text at several sizes (made by the office
// suite from host/testdata/pages/bench.svg), and one of text in the printer's own fonts
// (device_fonts.svg), each printed by the main job side by side with
// Ghostscript writing the same page with its pxlcolor and pxlmono devices from the PDF that
// rsvg-convert makes of the SVG. Each side prints a document of many copies of the page in one
// process, so that its start-up is shared, and reports the time and the bytes per page; ours
// should take less of both. A second pair prints one document of the distinct sample pages, each
// once, as a whole job both ways (our job with its PJL header and trailer, Ghostscript's from the
// PDF of the same SVG pages) and reports the whole job's time and bytes. Run it in a build
// without the sanitizers.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

constexpr int kCopies = 20;

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/plvbench-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

std::string PageOf(const std::string& name, const char* extension)
{
    return std::string(PLV_SOURCE_DIR) + "/host/testdata/pages/" + name + "." + extension;
}

long long FileSize(const std::string& path)
{
    struct stat s{};
    return stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

// Runs `command` (its output to /dev/null) once an iteration; the counters say per page.
void RunPages(benchmark::State& state, const std::string& command, const std::string& output)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["pages"] = kCopies;
    state.counters["ms_per_page"] = 1000.0 * total / (static_cast<double>(state.iterations()) * kCopies);
    state.counters["bytes_per_page"] = static_cast<double>(FileSize(output)) / kCopies;
}

// Our main job printing kCopies copies of the metafile of page `name`.
void MainJobPages(benchmark::State& state, const std::string& name)
{
    const std::string root = Folder() + "/root", job = Folder() + "/ours-" + name + ".prn";
    std::string command = "PLV_ROOT=" + root + " " + PLV_HOST + " --print";
    for (int i = 0; i < kCopies; ++i) command += " " + PageOf(name, "emf");
    RunPages(state, command + " -o " + job, job);
}

// Ghostscript's `device` writing kCopies copies of page `name` from the PDF of its SVG.
void GhostscriptPages(benchmark::State& state, const char* device, const std::string& name)
{
    const std::string pdf = Folder() + "/" + name + ".pdf", job = Folder() + "/" + name + "-" + device + ".pxl";
    if (FileSize(pdf) <= 0) {
        std::string make = "rsvg-convert -f pdf";
        for (int i = 0; i < kCopies; ++i) make += " " + PageOf(name, "svg");
        if (std::system((make + " -o " + pdf).c_str()) != 0) {
            state.SkipWithError("rsvg-convert could not make the PDF");
            return;
        }
    }
    RunPages(state,
             std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -r600 -sPAPERSIZE=a4 -sDEVICE=") + device + " -sOutputFile=" +
                 job + " " + pdf,
             job);
}

void BM_MainJob(benchmark::State& state)
{
    MainJobPages(state, "bench");
}

void BM_Ghostscript(benchmark::State& state, const char* device)
{
    GhostscriptPages(state, device, "bench");
}

// The device-font page: text in the printer's own fonts, which the job selects by name while
// Ghostscript draws the glyphs of the free fonts the SVG names.
void BM_MainJobDeviceFonts(benchmark::State& state)
{
    MainJobPages(state, "device_fonts");
}

void BM_GhostscriptDeviceFonts(benchmark::State& state, const char* device)
{
    GhostscriptPages(state, device, "device_fonts");
}

// The distinct sample pages, in the order the document prints them.
constexpr const char* kDocumentPages[] = {"shapes", "text", "paragraphs", "clipped", "rotated", "bench"};

std::string SamplePage(const char* name, const char* extension)
{
    return std::string(PLV_SOURCE_DIR) + "/host/testdata/pages/" + name + "." + extension;
}

// Runs `command` once an iteration; the counters say for the whole job.
void RunDocument(benchmark::State& state, const std::string& command, const std::string& output)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["pages"] = static_cast<double>(std::size(kDocumentPages));
    state.counters["job_bytes"] = static_cast<double>(FileSize(output));
}

void BM_MainJobDocument(benchmark::State& state)
{
    const std::string root = Folder() + "/root", job = Folder() + "/document.prn";
    std::string command = "PLV_ROOT=" + root + " " + PLV_HOST + " --print";
    for (const char* page : kDocumentPages) command += " " + SamplePage(page, "emf");
    RunDocument(state, command + " -o " + job, job);
}

void BM_GhostscriptDocument(benchmark::State& state)
{
    const std::string pdf = Folder() + "/document.pdf", job = Folder() + "/document.pxl";
    if (FileSize(pdf) <= 0) {
        std::string make = "rsvg-convert -f pdf";
        for (const char* page : kDocumentPages) make += " " + SamplePage(page, "svg");
        if (std::system((make + " -o " + pdf).c_str()) != 0) {
            state.SkipWithError("rsvg-convert could not make the PDF");
            return;
        }
    }
    RunDocument(state,
                "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pxlcolor -r600 -sPAPERSIZE=a4 -sOutputFile=" + job + " " + pdf,
                job);
}

} // namespace

BENCHMARK(BM_MainJobDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GhostscriptDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Ghostscript, pxlcolor, "pxlcolor")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Ghostscript, pxlmono, "pxlmono")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainJobDeviceFonts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_GhostscriptDeviceFonts, pxlcolor, "pxlcolor")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_GhostscriptDeviceFonts, pxlmono, "pxlmono")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
