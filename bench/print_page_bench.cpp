// Pages printed by the main job, side by side with Ghostscript writing the same pages with its
// pxlcolor and pxlmono devices from the PDF that rsvg-convert makes of their SVG sources (the
// metafiles were made by the office suite from the same SVGs, in host/testdata/pages):
// - "text": shapes, curves, a clip and paragraphs of text at several sizes (bench);
// - "photo": a photograph over most of the page with a caption (bench_photo), ours with the
//   printer's image compression set to JPEG;
// - "mixed": text, shapes and a chart of flat colours (bench_mixed), ours with run-length and
//   delta-row compression;
// - "device fonts": text in the printer's own fonts (device_fonts), which our job selects by
//   name while Ghostscript draws the glyphs of the free fonts the SVG names.
// Each side prints a document of many copies of the page in one process, so that its start-up
// is shared, and reports the time and the bytes per page; ours should take less of both. The
// compression is set as a user sets it (plvhost --set ImageCompression=...) before the runs.
// A last pair prints one document of the distinct sample pages, each once, as a whole job both
// ways (our job with its PJL header and trailer, Ghostscript's from the PDF of the same SVG
// pages) and reports the whole job's time and bytes. Run it in a build without the sanitizers.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

struct CPageKind
{
    const char* page;        // the name of the page in host/testdata/pages
    const char* compression; // the printer's "ImageCompression" for ours
    int copies;
};

constexpr CPageKind kText{"bench", "RunLength", 20};
constexpr CPageKind kPhoto{"bench_photo", "JPEG", 5};
constexpr CPageKind kMixed{"bench_mixed", "RunLength", 10};
constexpr CPageKind kDeviceFonts{"device_fonts", "RunLength", 20};

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/plvbench-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

std::string Page(const CPageKind& kind, const char* extension)
{
    return std::string(PLV_SOURCE_DIR) + "/host/testdata/pages/" + kind.page + "." + extension;
}

long long FileSize(const std::string& path)
{
    struct stat s{};
    return stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

bool Run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` once an iteration; the counters say per page.
void RunPages(benchmark::State& state, const CPageKind& kind, const std::string& command, const std::string& output)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = Run(command);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["pages"] = kind.copies;
    state.counters["ms_per_page"] = 1000.0 * total / (static_cast<double>(state.iterations()) * kind.copies);
    state.counters["bytes_per_page"] = static_cast<double>(FileSize(output)) / kind.copies;
}

void BM_MainJob(benchmark::State& state, const CPageKind& kind)
{
    const std::string root = Folder() + "/root", job = Folder() + "/" + kind.page + ".prn";
    const std::string host = "PLV_ROOT=" + root + " " + PLV_HOST;
    if (!Run(host + " --set ImageCompression=" + kind.compression)) {
        state.SkipWithError("the image compression could not be set");
        return;
    }
    std::string command = host + " --print";
    for (int i = 0; i < kind.copies; ++i) command += " " + Page(kind, "emf");
    RunPages(state, kind, command + " -o " + job, job);
}

void BM_Ghostscript(benchmark::State& state, const CPageKind& kind, const char* device)
{
    const std::string pdf = Folder() + "/" + kind.page + ".pdf";
    const std::string job = Folder() + "/" + kind.page + "-" + device + ".pxl";
    if (FileSize(pdf) <= 0) {
        std::string make = "rsvg-convert -f pdf";
        for (int i = 0; i < kind.copies; ++i) make += " " + Page(kind, "svg");
        if (!Run(make + " -o " + pdf)) {
            state.SkipWithError("rsvg-convert could not make the PDF");
            return;
        }
    }
    RunPages(state, kind,
             std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -r600 -sPAPERSIZE=a4 -sDEVICE=") + device + " -sOutputFile=" +
                 job + " " + pdf,
             job);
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
        if (!Run(command)) {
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
    const std::string host = "PLV_ROOT=" + root + " " + PLV_HOST;
    if (!Run(host + " --set ImageCompression=RunLength")) {
        state.SkipWithError("the image compression could not be set");
        return;
    }
    std::string command = host + " --print";
    for (const char* page : kDocumentPages) command += " " + SamplePage(page, "emf");
    RunDocument(state, command + " -o " + job, job);
}

void BM_GhostscriptDocument(benchmark::State& state)
{
    const std::string pdf = Folder() + "/document.pdf", job = Folder() + "/document.pxl";
    if (FileSize(pdf) <= 0) {
        std::string make = "rsvg-convert -f pdf";
        for (const char* page : kDocumentPages) make += " " + SamplePage(page, "svg");
        if (!Run(make + " -o " + pdf)) {
            state.SkipWithError("rsvg-convert could not make the PDF");
            return;
        }
    }
    RunDocument(state,
                "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pxlcolor -r600 -sPAPERSIZE=a4 -sOutputFile=" + job + " " + pdf,
                job);
}

} // namespace

#define PLV_PAGE_BENCH(kind)                                                                                          \
    BENCHMARK_CAPTURE(BM_MainJob, kind, k##kind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);      \
    BENCHMARK_CAPTURE(BM_Ghostscript, kind##_pxlcolor, k##kind, "pxlcolor")                                          \
        ->UseManualTime()                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->Iterations(3);                                                                                              \
    BENCHMARK_CAPTURE(BM_Ghostscript, kind##_pxlmono, k##kind, "pxlmono")                                            \
        ->UseManualTime()                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->Iterations(3)

PLV_PAGE_BENCH(Text);
PLV_PAGE_BENCH(Photo);
PLV_PAGE_BENCH(Mixed);
PLV_PAGE_BENCH(DeviceFonts);
BENCHMARK(BM_MainJobDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GhostscriptDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
