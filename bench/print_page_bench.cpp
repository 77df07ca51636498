// Pages printed by the main job, side by side with Ghostscript writing the same pages with its
// pxlcolor and pxlmono devices from the PDF that rsvg-convert makes of their SVG sources (the
// metafiles were made by the office suite from the same SVGs, in host/testdata/pages):
// - "text": shapes, curves, a clip and paragraphs of text at several sizes (bench);
// - "letter": a letter in three faces with accents, Greek and Cyrillic, and a table (letter);
// - "photo": a photograph over most of the page with a caption (bench_photo), ours with the
//   printer's image compression set to JPEG;
// - "mixed": text, shapes and a chart of flat colours (bench_mixed), ours with run-length and
//   delta-row compression;
// - "device fonts": text in the printer's own fonts (device_fonts), which our job selects by
//   name while Ghostscript draws the glyphs of the free fonts the SVG names.
// Each side prints a document of many copies of the page in one process, so that its start-up
// is shared, and reports the time and the bytes per page; ours also reports them as ratios to
// pxlcolor's of the same run (time_vs_pxlcolor, bytes_vs_pxlcolor: below 1 is ours the smaller),
// and the ratio of the processor time (user and system) of the processes, cpu_vs_pxlcolor, which
// a loaded machine disturbs less than the time.
// The compression is set as a user sets it (plvhost --set ImageCompression=...) before the runs.
// Whole jobs: documents of 1, 6 and 20 of the distinct sample pages (in turn) printed both ways,
// our job with its PJL header and trailer, Ghostscript's from the PDF of the same SVG pages; ours
// reports the whole job's time and bytes as ratios to pxlcolor's.
// The cost of a page: the text page printed as 1, 10 and 100 pages; the last reports the slope
// (ms a page from 1 to 10 and from 10 to 100 pages), the start (the 1-page job less one page)
// and the start's share of the 1-page job, of the time and (cpu_...) of the processor time.
// Memory: the photographic and the text page printed as 10 and 1,000 pages, reporting the main
// job's peak resident memory (peak_mb) and, at 1,000, its ratio to the peak at 10.
// Run it in a build without the sanitizers.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct CPageKind
{
    const char* page;        // the name of the page in host/testdata/pages
    const char* compression; // the printer's "ImageCompression" for ours
    int copies;
};

constexpr CPageKind kText{"bench", "RunLength", 20};
constexpr CPageKind kLetter{"letter", "RunLength", 1};
constexpr CPageKind kPhoto{"bench_photo", "JPEG", 5};
constexpr CPageKind kMixed{"bench_mixed", "RunLength", 10};
constexpr CPageKind kDeviceFonts{"device_fonts", "RunLength", 20};

// What Ghostscript's pxlcolor took for a page or a document of this run, by name: seconds,
// processor seconds and bytes per page (or per job).
struct CFigures
{
    double seconds = 0;
    double cpuSeconds = 0;
    double bytes = 0;
};
std::map<std::string, CFigures>& Pxlcolor()
{
    static std::map<std::string, CFigures> figures;
    return figures;
}

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/plvbench-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

std::string Page(const char* name, const char* extension)
{
    return std::string(PLV_SOURCE_DIR) + "/host/testdata/pages/" + name + "." + extension;
}

long long FileSize(const std::string& path)
{
    struct stat s{};
    return stat(path.c_str(), &s) == 0 ? static_cast<long long>(s.st_size) : -1;
}

// One run of `command` by the shell, its output dropped: whether it succeeded, its time, the
// processor time of its processes (user and system; on a loaded machine the steadier figure)
// and the peak resident memory of the largest process it ran (kilobytes).
struct CRun
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
};

CRun Run(const std::string& command)
{
    const std::string line = command + " >/dev/null 2>&1";
    char shell[] = "/bin/sh", dash_c[] = "-c";
    char* argv[] = {shell, dash_c, const_cast<char*>(line.c_str()), nullptr};
    CRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKb = usage.ru_maxrss;
    const auto secondsOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return run;
}

// The main job's command on the bench's own machine root.
std::string Host()
{
    return "PLV_ROOT=" + Folder() + "/root " + PLV_HOST;
}

bool SetCompression(benchmark::State& state, const char* compression)
{
    if (Run(Host() + " --set ImageCompression=" + compression).ok) return true;
    state.SkipWithError("the image compression could not be set");
    return false;
}

// The mean time and processor time of an iteration; a negative time on failure.
struct CTimes
{
    double seconds = -1;
    double cpuSeconds = 0;
};

// Runs `command` once an iteration.
CTimes RunIterations(benchmark::State& state, const std::string& command)
{
    CTimes total{0, 0};
    for (auto _ : state) {
        const CRun run = Run(command);
        if (!run.ok) {
            state.SkipWithError(("failed: " + command).c_str());
            return {};
        }
        state.SetIterationTime(run.seconds);
        total.seconds += run.seconds;
        total.cpuSeconds += run.cpuSeconds;
    }
    const double count = static_cast<double>(state.iterations());
    return {total.seconds / count, total.cpuSeconds / count};
}

// Ours against pxlcolor's figures of `name`, when they were taken in this run: `times` and
// `bytes` of the same unit (a page, or a whole job).
void ReportRatios(benchmark::State& state, const std::string& name, const CTimes& times, double bytes)
{
    const auto found = Pxlcolor().find(name);
    if (found == Pxlcolor().end() || found->second.seconds <= 0 || found->second.bytes <= 0) return;
    state.counters["time_vs_pxlcolor"] = times.seconds / found->second.seconds;
    if (found->second.cpuSeconds > 0) state.counters["cpu_vs_pxlcolor"] = times.cpuSeconds / found->second.cpuSeconds;
    state.counters["bytes_vs_pxlcolor"] = bytes / found->second.bytes;
}

// The PDF of the SVGs of `pages`, made once.
bool MakePdf(benchmark::State& state, const std::string& pdf, const std::vector<std::string>& pages)
{
    if (FileSize(pdf) > 0) return true;
    std::string make = "rsvg-convert -f pdf";
    for (const std::string& page : pages) make += " " + Page(page.c_str(), "svg");
    if (Run(make + " -o " + pdf).ok) return true;
    state.SkipWithError("rsvg-convert could not make the PDF");
    return false;
}

std::string Ghostscript(const char* device, const std::string& pdf, const std::string& job)
{
    return std::string("gs -q -dNOPAUSE -dBATCH -dSAFER -r600 -sPAPERSIZE=a4 -sDEVICE=") + device +
           " -sOutputFile=" + job + " " + pdf;
}

void BM_MainJob(benchmark::State& state, const CPageKind& kind)
{
    const std::string job = Folder() + "/" + kind.page + ".prn";
    if (!SetCompression(state, kind.compression)) return;
    std::string command = Host() + " --print";
    for (int i = 0; i < kind.copies; ++i) command += " " + Page(kind.page, "emf");
    const CTimes times = RunIterations(state, command + " -o " + job);
    if (times.seconds < 0) return;
    const double bytes = static_cast<double>(FileSize(job)) / kind.copies;
    state.counters["pages"] = kind.copies;
    state.counters["ms_per_page"] = 1000.0 * times.seconds / kind.copies;
    state.counters["bytes_per_page"] = bytes;
    ReportRatios(state, kind.page, {times.seconds / kind.copies, times.cpuSeconds / kind.copies}, bytes);
}

void BM_Ghostscript(benchmark::State& state, const CPageKind& kind, const char* device)
{
    const std::string pdf = Folder() + "/" + kind.page + ".pdf";
    const std::string job = Folder() + "/" + kind.page + "-" + device + ".pxl";
    if (!MakePdf(state, pdf, std::vector<std::string>(static_cast<size_t>(kind.copies), kind.page))) return;
    const CTimes times = RunIterations(state, Ghostscript(device, pdf, job));
    if (times.seconds < 0) return;
    const double bytes = static_cast<double>(FileSize(job)) / kind.copies;
    state.counters["pages"] = kind.copies;
    state.counters["ms_per_page"] = 1000.0 * times.seconds / kind.copies;
    state.counters["bytes_per_page"] = bytes;
    if (std::string(device) == "pxlcolor")
        Pxlcolor()[kind.page] = {times.seconds / kind.copies, times.cpuSeconds / kind.copies, bytes};
}

// The distinct sample pages, in the order a document prints them (again from the first after
// the last).
constexpr const char* kDocumentPages[] = {"shapes", "text", "paragraphs", "clipped", "rotated", "bench"};

std::vector<std::string> DocumentPages(int count)
{
    std::vector<std::string> pages;
    for (int i = 0; i < count; ++i) pages.emplace_back(kDocumentPages[static_cast<size_t>(i) % std::size(kDocumentPages)]);
    return pages;
}

std::string DocumentName(int count)
{
    return "document" + std::to_string(count);
}

void BM_MainJobDocument(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string job = Folder() + "/" + DocumentName(count) + ".prn";
    if (!SetCompression(state, "RunLength")) return;
    std::string command = Host() + " --print";
    for (const std::string& page : DocumentPages(count)) command += " " + Page(page.c_str(), "emf");
    const CTimes times = RunIterations(state, command + " -o " + job);
    if (times.seconds < 0) return;
    const double bytes = static_cast<double>(FileSize(job));
    state.counters["pages"] = count;
    state.counters["job_bytes"] = bytes;
    ReportRatios(state, DocumentName(count), times, bytes);
}

void BM_GhostscriptDocument(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::string pdf = Folder() + "/" + DocumentName(count) + ".pdf";
    const std::string job = Folder() + "/" + DocumentName(count) + ".pxl";
    if (!MakePdf(state, pdf, DocumentPages(count))) return;
    const CTimes times = RunIterations(state, Ghostscript("pxlcolor", pdf, job));
    if (times.seconds < 0) return;
    const double bytes = static_cast<double>(FileSize(job));
    state.counters["pages"] = count;
    state.counters["job_bytes"] = bytes;
    Pxlcolor()[DocumentName(count)] = {times.seconds, times.cpuSeconds, bytes};
}

// The text page as a document of 1, 10 and 100 pages; the last reports the slope and the start,
// of the time and of the processor time.
void BM_MainJobPages(benchmark::State& state)
{
    static std::map<long, CTimes> times; // by pages, of this run
    const long count = static_cast<long>(state.range(0));
    const std::string job = Folder() + "/pages.prn";
    if (!SetCompression(state, kText.compression)) return;
    std::string command = Host() + " --print";
    for (long i = 0; i < count; ++i) command += " " + Page(kText.page, "emf");
    const CTimes mean = RunIterations(state, command + " -o " + job);
    if (mean.seconds < 0) return;
    times[count] = mean;
    state.counters["pages"] = static_cast<double>(count);
    state.counters["ms"] = 1000.0 * mean.seconds;
    state.counters["cpu_ms"] = 1000.0 * mean.cpuSeconds;
    if (count != 100 || !times.count(1) || !times.count(10)) return;
    const auto report = [&](const char* prefix, double CTimes::*of) {
        const double one = times[1].*of, ten = times[10].*of, hundred = times[100].*of;
        const double first = (ten - one) / 9, second = (hundred - ten) / 90;
        const std::string p(prefix);
        state.counters[p + "slope_ms_1_10"] = 1000.0 * first;
        state.counters[p + "slope_ms_10_100"] = 1000.0 * second;
        state.counters[p + "start_ms"] = 1000.0 * (one - first);
        state.counters[p + "start_share"] = (one - first) / one;
    };
    report("", &CTimes::seconds);
    report("cpu_", &CTimes::cpuSeconds);
}

// A page as a document of 10 and 1,000 pages: the main job's peak memory.
void BM_MainJobMemory(benchmark::State& state, const CPageKind& kind)
{
    static std::map<std::string, double> peaks; // MB at 10 pages, by page
    const long count = static_cast<long>(state.range(0));
    const std::string job = Folder() + "/memory.prn";
    if (!SetCompression(state, kind.compression)) return;
    // From the pages' folder, so that a thousand names stay short.
    std::string command = "cd " + std::string(PLV_SOURCE_DIR) + "/host/testdata/pages && " + Host() + " --print";
    for (long i = 0; i < count; ++i) command += std::string(" ") + kind.page + ".emf";
    command += " -o " + job;
    long peakKb = 0;
    for (auto _ : state) {
        const CRun run = Run(command);
        if (!run.ok) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        peakKb = std::max(peakKb, run.peakKb);
    }
    std::filesystem::remove(job);
    const double mb = static_cast<double>(peakKb) / 1024.0;
    state.counters["pages"] = static_cast<double>(count);
    state.counters["peak_mb"] = mb;
    if (count == 10) peaks[kind.page] = mb;
    else if (peaks.count(kind.page) && peaks[kind.page] > 0) state.counters["peak_vs_10_pages"] = mb / peaks[kind.page];
}

} // namespace

#define PLV_PAGE_BENCH(kind)                                                                                          \
    BENCHMARK_CAPTURE(BM_Ghostscript, kind##_pxlcolor, k##kind, "pxlcolor")                                          \
        ->UseManualTime()                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->Iterations(3);                                                                                              \
    BENCHMARK_CAPTURE(BM_Ghostscript, kind##_pxlmono, k##kind, "pxlmono")                                            \
        ->UseManualTime()                                                                                             \
        ->Unit(benchmark::kMillisecond)                                                                               \
        ->Iterations(3);                                                                                              \
    BENCHMARK_CAPTURE(BM_MainJob, kind, k##kind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

PLV_PAGE_BENCH(Text);
PLV_PAGE_BENCH(Letter);
PLV_PAGE_BENCH(Photo);
PLV_PAGE_BENCH(Mixed);
PLV_PAGE_BENCH(DeviceFonts);
BENCHMARK(BM_GhostscriptDocument)->Arg(1)->Arg(6)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainJobDocument)->Arg(1)->Arg(6)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MainJobPages)->Arg(1)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_MainJobMemory, Text, kText)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_MainJobMemory, Photo, kPhoto)->Arg(10)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
