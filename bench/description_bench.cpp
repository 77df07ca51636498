// Loading the sample printer model's description three ways (parsing its text files, decoding
// its image from memory, reading a cache file written first) and looking up keywords in it.
// Loading from the cache must be at least ten times faster than parsing the text.
// Parsing is linear in the text: one block of 80,000 entries takes at most about ten times as
// long as one of 10,000, whatever kind of entries the block holds.
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn_bin;
using Zqpf::CDxdEntryHandle;
using Zqpf::CDxdImage;
using Zqpf::CDxdTree;

std::u16string ModelPath()
{
    return PlvWindowsPath(PLV_SOURCE_DIR "/models/aurora_c4530/AURC4530.dxd");
}

std::u16string CachePath()
{
    WCHAR folder[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    return std::u16string(folder, n) + u"description_bench.dxdc";
}

void ParseText(benchmark::State& state)
{
    const std::u16string path = ModelPath();
    for (auto _ : state) {
        CDxdTree tree(path.c_str());
        benchmark::DoNotOptimize(tree.GetRoot());
    }
}
BENCHMARK(ParseText)->Unit(benchmark::kMicrosecond);

// What a process without a valid cache does: parse, compile, wrap.
void LoadFromText(benchmark::State& state)
{
    const std::u16string path = ModelPath();
    for (auto _ : state) {
        CDxdTree tree(path.c_str());
        CDeviceDescription_PlugIn_bin description{CDxdImage(tree)};
        benchmark::DoNotOptimize(description.GetFirstChildIndex(nullptr));
    }
}
BENCHMARK(LoadFromText)->Unit(benchmark::kMicrosecond);

void LoadFromImageInMemory(benchmark::State& state)
{
    std::vector<BYTE> bytes;
    if (!CDxdImage(CDxdTree(ModelPath().c_str())).Encode(CDxdImage::EKind::Cache, 1, &bytes, nullptr)) {
        state.SkipWithError("the image cannot be encoded");
        return;
    }
    for (auto _ : state) {
        CDxdImage image;
        if (!CDxdImage::Decode(bytes, CDxdImage::EKind::Cache, &image, nullptr)) {
            state.SkipWithError("the image does not decode");
            break;
        }
        CDeviceDescription_PlugIn_bin description{std::move(image)};
        benchmark::DoNotOptimize(description.GetFirstChildIndex(nullptr));
    }
}
BENCHMARK(LoadFromImageInMemory)->Unit(benchmark::kMicrosecond);

// What a process with a valid cache does: read and check the cache file, wrap.
void LoadFromCacheFile(benchmark::State& state)
{
    const std::u16string cache = CachePath();
    if (!CDxdImage(CDxdTree(ModelPath().c_str())).Write(cache.c_str(), CDxdImage::EKind::Cache, 1)) {
        state.SkipWithError("the cache file cannot be written");
        return;
    }
    for (auto _ : state) {
        CDxdImage image(cache.c_str(), CDxdImage::EKind::Cache);
        if (image.IsEmpty()) {
            state.SkipWithError("the cache file does not load");
            break;
        }
        CDeviceDescription_PlugIn_bin description{std::move(image)};
        benchmark::DoNotOptimize(description.GetFirstChildIndex(nullptr));
    }
    DeleteFileW(cache.c_str());
}
BENCHMARK(LoadFromCacheFile)->Unit(benchmark::kMicrosecond);

// A description whose one block holds `entries` entries of one kind (or, for comparison, whose
// entries are spread over blocks of ten).
std::string ManyEntries(const std::string& kind, int entries)
{
    std::string text = "*Feature: Big\r\n{\r\n";
    for (int i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        if (kind == "small blocks") { // no long list at all: what the text costs without lookups
            if (i % 10 == 0) text += "*Option: O" + n + "\r\n{\r\n";
            text += "*Key" + std::to_string(i % 10) + ": value" + n + "\r\n";
            if (i % 10 == 9) text += "}\r\n";
        } else if (kind == "keywords") // each keyword new to the block
            text += "*Key" + n + ": value" + n + "\r\n";
        else if (kind == "options") // named entries with blocks of their own
            text += "*Option: O" + n + "\r\n{\r\n*rcNameID: " + n + "\r\n}\r\n";
        else // the same named entry again and again, each time one entry more in its block, and
             // a value overwritten each time
            text += "*Option: Same\r\n{\r\n*Value" + n + ": " + n + "\r\n}\r\n*Default: " + n + "\r\n";
    }
    return text + "}\r\n";
}

void ParseOneBlock(benchmark::State& state, const std::string& kind)
{
    const std::string text = ManyEntries(kind, static_cast<int>(state.range(0)));
    const std::span<const BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()), text.size());
    for (auto _ : state) {
        CDxdTree tree;
        tree.LoadText(bytes, u"C:\\bench\\big.dxd");
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(ParseOneBlock, keywords, std::string("keywords"))
    ->Arg(10000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOneBlock, options, std::string("options"))
    ->Arg(10000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOneBlock, small_blocks, std::string("small blocks"))
    ->Arg(10000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseOneBlock, merges, std::string("merges"))
    ->Arg(10000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

// 10,000 keyword lookups as the settings model makes them: a feature by name, then one of its
// attributes.
void KeywordLookups(benchmark::State& state)
{
    const CDeviceDescription_PlugIn_bin description{CDxdImage(CDxdTree(ModelPath().c_str()))};
    std::list<std::string> features;
    (void)description.GetValues(nullptr, &features, "*Feature:", false);
    const std::vector<std::string> names(features.begin(), features.end());
    static const char* const kKeywords[] = {
        "*OEMDataType:", "*InputType:", "*DefaultOption:", "*rcNameID:", "*GPDKeywordMap:"};
    for (auto _ : state) {
        DWORD found = 0;
        for (int i = 0; i < 5000; ++i) {
            CDxdEntryHandle feature;
            if (description.FindEntryByValue(nullptr, &feature,
                                             "*Feature:", names[i % names.size()].c_str()) != S_OK)
                continue;
            const char* value = nullptr;
            if (description.GetNthValue(&feature, &value, nullptr, kKeywords[i % 5], 0) == S_OK) ++found;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(KeywordLookups)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
