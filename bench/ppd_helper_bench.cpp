// The PostScript core's stand-in over a PPD of many choices: reading the PPD into a helper
// (libcups's parse, the copy of its options, the option table and the DEVMODE part's defaults),
// and the questions a settings model asks of it (the options, the current choice, writing the
// last choice with and without resolving conflicts). Both are linear in the choices: 32,000 take
// about eight times as long as 4,000, not sixty-four. An option holds at most kPpdMaxChoices
// (1,024) choices, so the choices are split into options of that many; an option of more is
// refused before libcups reads the file, and that is linear too. libcups grows an option's
// choices one at a time and looks every option up by walking those before it: the limits keep
// both in bounds on every build, the sanitizers' too.
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"
#include "host/printcore/ppd_file.h"

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <vector>

namespace {

using plvcore::CPrintCoreHelperPS;
using plvcore::CReleasePtr;

// A PPD whose options "MediaType", "Option1", "Option2"... hold `choices` choices in all,
// kPpdMaxChoices each but the last.
std::string ManyChoicesPpd(size_t choices)
{
    std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                       "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n"
                       "*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n"
                       "*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
                       "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
                       "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                       "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
                       "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
    for (size_t part = 0, done = 0; done < choices; ++part) {
        const std::string option = part == 0 ? "MediaType" : "Option" + std::to_string(part);
        text += "*OpenUI *" + option + ": PickOne\n*Default" + option + ": C0\n";
        for (size_t i = 0; i < plvcore::kPpdMaxChoices && done < choices; ++i, ++done)
            text += "*" + option + " C" + std::to_string(i) + "/Choice " + std::to_string(i) + ": \"\"\n";
        text += "*CloseUI: *" + option + "\n";
    }
    return text;
}

CPrintCoreHelperPS* Read(const std::string& ppd, benchmark::State& state)
{
    std::string error;
    CPrintCoreHelperPS* helper = CPrintCoreHelperPS::FromBytes(
        std::span(reinterpret_cast<const BYTE*>(ppd.data()), ppd.size()), &error);
    if (!helper) state.SkipWithError(error.c_str());
    return helper;
}

// libcups's parse and the copy of its options alone, the part of ReadPpd that is not ours.
void ParsePpdFile(benchmark::State& state)
{
    const std::string ppd = ManyChoicesPpd(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto file =
            plvcore::CPpdFile::Parse(std::span(reinterpret_cast<const BYTE*>(ppd.data()), ppd.size()), error);
        if (!file) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(file);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ParsePpdFile)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void ReadPpd(benchmark::State& state)
{
    const std::string ppd = ManyChoicesPpd(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        CReleasePtr<CPrintCoreHelperPS> helper(Read(ppd, state));
        if (!helper) break;
        std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Bench", helper->Settings().PartSize(), 0);
        auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
        benchmark::DoNotOptimize(
            helper->Settings().WriteDefaultPart(devmode, static_cast<DWORD>(bytes.size())));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadPpd)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A PPD whose one option has 80,000 choices, more than an option may have: refused, without
// libcups reading the file, in time linear in its bytes.
void RefuseTooManyChoices(benchmark::State& state)
{
    std::string ppd = ManyChoicesPpd(1);
    const std::string more = ppd.substr(ppd.find("*CloseUI: *MediaType"));
    ppd.erase(ppd.find("*CloseUI: *MediaType"));
    for (int i = 1; i < state.range(0); ++i) ppd += "*MediaType C" + std::to_string(i) + ": \"\"\n";
    ppd += more;
    for (auto _ : state) {
        std::string error;
        CPrintCoreHelperPS* helper = CPrintCoreHelperPS::FromBytes(
            std::span(reinterpret_cast<const BYTE*>(ppd.data()), ppd.size()), &error);
        if (helper) {
            helper->Release();
            state.SkipWithError("a PPD with too many choices was read");
            break;
        }
    }
}
BENCHMARK(RefuseTooManyChoices)->Arg(80000)->Unit(benchmark::kMillisecond);

// What the settings model asks of every feature: its options, its choice, and the last choice
// written, without and with the conflict check.
void AskAndSet(benchmark::State& state)
{
    const std::string ppd = ManyChoicesPpd(static_cast<size_t>(state.range(0)));
    CReleasePtr<CPrintCoreHelperPS> helper(Read(ppd, state));
    if (!helper) return;
    std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(u"Bench", helper->Settings().PartSize(), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (helper->Settings().WriteDefaultPart(devmode, size) != S_OK) state.SkipWithError("no default part");
    for (auto _ : state) {
        LPCSTR* features = nullptr;
        DWORD count = 0;
        if (helper->EnumFeatures(&features, &count) != S_OK) break;
        for (DWORD f = 0; f < count; ++f) {
            LPCSTR* options = nullptr;
            DWORD n = 0;
            LPCSTR current = nullptr;
            if (helper->EnumOptions(features[f], &options, &n) != S_OK || n == 0 ||
                helper->GetOption(devmode, size, features[f], &current) != S_OK)
                continue;
            const PRINT_FEATURE_OPTION pair{features[f], options[n - 1]};
            DWORD written = 0, result = 0;
            benchmark::DoNotOptimize(helper->SetOptions(devmode, size, FALSE, &pair, 1, &written, &result));
            benchmark::DoNotOptimize(helper->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result));
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(AskAndSet)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
