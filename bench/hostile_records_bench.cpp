// Metafiles whose records repeat one kind many times, printed by the main job (plvhost --print):
// - "deep saves": 10,000 nested SaveDC records, each with a clip path of its own;
// - "pens": 65,534 CREATEPEN records, none deleted until the page ends;
// - "brush cycles": 20,000 brushes made, selected and deleted, each while it is selected;
// - "dot mark": a one-rectangle page under a watermark of a 1 x 1 BMP repeated over the whole
//   page, at 3,780 pixels a metre (a cell of 6 device pixels) and at 23,622 (a cell of one).
// Each record should cost bounded time and memory whatever came before it, so the time and the
// peak memory of the job (counter "peak_mb", the largest resident size of the jobs run so far)
// grow with the number of records, not with its square, and a page's marks cost work bounded by
// the page whatever their tile. Run it in a build without the
// sanitizers for figures to compare.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/plvrecords-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A metafile of one A4 page at 600 dots per inch, written record by record.
class CEmf
{
public:
    explicit CEmf(unsigned handles)
    {
        m_bytes.assign(108, 0);
        Put(0, 1);
        Put(4, 108);
        Put(40, 0x464D4520);
        Put(44, 0x10000);
        Put(56, handles);
        Put(72, 4960);
        Put(76, 7016);
        Put(80, 210);
        Put(84, 297);
        m_records = 1;
    }
    void Add(unsigned type, std::vector<unsigned> fields)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + 8 + 4 * fields.size());
        Put(at, type);
        Put(at + 4, static_cast<unsigned>(8 + 4 * fields.size()));
        for (size_t i = 0; i < fields.size(); ++i) Put(at + 8 + 4 * i, fields[i]);
        ++m_records;
    }
    bool Write(const std::string& path)
    {
        Add(14, {0, 0, 0});
        Put(48, static_cast<unsigned>(m_bytes.size()));
        Put(52, m_records);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m_bytes.data()), static_cast<std::streamsize>(m_bytes.size()));
        return static_cast<bool>(out);
    }

private:
    void Put(size_t at, unsigned v)
    {
        for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
    std::vector<unsigned char> m_bytes;
    unsigned m_records = 0;
};

constexpr unsigned kRectangle = 43, kSaveDC = 33, kBeginPath = 59, kEndPath = 60, kSelectClipPath = 67;
constexpr unsigned kCreatePen = 38, kCreateBrush = 39, kSelectObject = 37, kDeleteObject = 40;

bool DeepSaves(const std::string& path)
{
    CEmf emf(2);
    for (unsigned i = 0; i < 10000; ++i) {
        emf.Add(kSaveDC, {});
        emf.Add(kBeginPath, {});
        const unsigned inset = i % 2000;
        emf.Add(kRectangle, {inset, inset, 4960 - inset, 7016 - inset});
        emf.Add(kEndPath, {});
        emf.Add(kSelectClipPath, {1}); // RGN_AND
    }
    emf.Add(kRectangle, {1000, 1000, 2000, 2000});
    return emf.Write(path);
}

bool Pens(const std::string& path)
{
    CEmf emf(65535);
    for (unsigned i = 1; i < 65535; ++i) emf.Add(kCreatePen, {i, 0, 1 + i % 5, 0, i & 0xFFFFFF});
    emf.Add(kSelectObject, {65534});
    emf.Add(kRectangle, {1000, 1000, 2000, 2000});
    return emf.Write(path);
}

bool BrushCycles(const std::string& path)
{
    CEmf emf(2);
    for (unsigned i = 0; i < 20000; ++i) {
        emf.Add(kCreateBrush, {1, 0, i & 0xFFFFFF, 0});
        emf.Add(kSelectObject, {1});
        emf.Add(kRectangle, {1000 + i % 100, 1000, 1100 + i % 100, 1100});
        emf.Add(kDeleteObject, {1});
    }
    return emf.Write(path);
}

// A page of one rectangle.
bool OneRectangle(const std::string& path)
{
    CEmf emf(1);
    emf.Add(kRectangle, {1000, 1000, 2000, 2000});
    return emf.Write(path);
}

// The settings of a watermark of a 1 x 1 black BMP of `pelsPerMetre` repeated over the page;
// empty when the picture could not be written.
std::string DotMark(unsigned pelsPerMetre)
{
    const std::string bmp = Folder() + "/dot" + std::to_string(pelsPerMetre) + ".bmp";
    unsigned char file[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                              1, 0, 24};
    for (int i = 0; i < 4; ++i) {
        file[38 + i] = static_cast<unsigned char>(pelsPerMetre >> (8 * i));
        file[42 + i] = static_cast<unsigned char>(pelsPerMetre >> (8 * i));
    }
    std::ofstream out(bmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file), sizeof file);
    if (!out) return {};
    std::string windows = "Z:" + bmp;
    for (char& c : windows)
        if (c == '/') c = '\\';
    return " --set wmName=Dot --set wmType=Bitmap --set 'wmBitmap=" + windows + "' --set wmRepeatOnWholePage=On";
}

void BM_Records(benchmark::State& state, const char* name, bool (*make)(const std::string&),
                const std::string& settings = {})
{
    const std::string emf = Folder() + "/" + name + ".emf", job = Folder() + "/" + name + ".prn";
    if (!make(emf)) {
        state.SkipWithError("the metafile could not be written");
        return;
    }
    // A job with settings of its own runs in a machine root of its own, so that they reach none
    // of the other cases.
    const std::string root = Folder() + (settings.empty() ? "/root" : "/root-" + std::string(name));
    const std::string command =
        "PLV_ROOT=" + root + " " + PLV_HOST + " --print " + emf + " -o " + job + " >/dev/null 2>&1";
    // The settings are kept in the user's printing preferences, which the job then prints with.
    if (!settings.empty() &&
        std::system(("PLV_ROOT=" + root + " " + PLV_HOST + settings + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError("the settings were refused");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    state.counters["peak_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::ifstream made(job, std::ios::binary | std::ios::ate);
    state.counters["job_mb"] = made ? static_cast<double>(made.tellg()) / (1024.0 * 1024.0) : 0;
}

} // namespace

BENCHMARK_CAPTURE(BM_Records, deep_saves, "deep_saves", &DeepSaves)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Records, pens, "pens", &Pens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Records, brush_cycles, "brush_cycles", &BrushCycles)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_MAIN();
BENCHMARK_CAPTURE(BM_Records, dot_mark, "dot_mark", &OneRectangle, DotMark(3780))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Records, fine_dot_mark, "fine_dot_mark", &OneRectangle, DotMark(23622))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
