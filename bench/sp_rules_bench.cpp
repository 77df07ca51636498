// One special-page rule pass on the sample printer model over the largest list the sheet keeps
// (both covers, 250 inserts and 250 exceptions), as the special-pages tab runs it when it is
// left: the 52 capability macros evaluated for the current settings, then every page through
// the rows of both rule tables. Reports milliseconds per pass. Run it in a build without the
// sanitizers.
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "host/sample_settings.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/manager/CDataMgr.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The sheet's list filled straight with pages.
class CLargestList : public Zqpf::CSP_ListViewDisplayInfo
{
public:
    CLargestList()
    {
        m_elements.push_back(std::make_unique<Zqpf::CSP_CoverElement>("Both", "A4", "White", "Plain", "Blank",
                                                                      "On", "Millimeter", 0, 0, 1, 0));
        for (INT i = 0; i < 250; ++i)
            m_elements.push_back(std::make_unique<Zqpf::CSP_InsertElement>(
                "Before", i % 2 ? "A3" : "A4", "White", "Plain", i % 3 ? "Off" : "On", "Millimeter", 1, i + 1,
                0, 0, 0));
        for (INT i = 0; i < 250; ++i)
            m_elements.push_back(std::make_unique<Zqpf::CSP_ExceptionElement>(
                i % 2 ? "Letter" : "A5", "White", "Plain", "None", "Millimeter", 2 * i + 1, 2 * i + 1, 0, 0,
                0));
        m_elements.push_back(std::make_unique<Zqpf::CSP_CoverElement>(
            "Both", "A4", "White", "Plain", "PrintBack", "Off", "Millimeter", 0, 0, 2, 0));
    }
};

struct CBound
{
    plvhost::CSampleSettings model;
    Zqpf::CLayoutHandler layout;
    std::unique_ptr<Zqpf::CCstHandler> constraints;
    Zqpf::CDataMgr facade;
};

void BM_RulePassOverTheLargestList(benchmark::State& state)
{
    char folder[] = "/tmp/sp_rules_bench.XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no machine root");
        return;
    }
    ::setenv("PLV_ROOT", folder, 1);
    {
        CBound bound;
        std::string error;
        if (!bound.model.Open(false, &error)) {
            state.SkipWithError(("the sample printer cannot be opened: " + error).c_str());
        } else {
            bound.layout.Initialize(bound.model.Description(), &bound.model.Manager());
            bound.constraints =
                Zqpf::CCstHandler::CreateInstance(bound.model.Description(), &bound.model.Manager());
            bound.facade.SetDeviceModelMgr(&bound.model.Manager());
            bound.facade.SetLayoutHandler(&bound.layout);
            bound.facade.SetCstHandler(bound.constraints.get());
            if (bound.constraints) bound.constraints->RefreshFeatureConstraints();
            Zqpf::GetSPDisplayInfoMap()->lists[0] = std::make_unique<CLargestList>();
            for (auto _ : state) {
                Zqpf::SPCapabilityLists lists = Zqpf::LoadSPCapabilityLists(&bound.facade);
                Zqpf::EvaluateSPConstraints(lists);
                benchmark::DoNotOptimize(lists.lists.size());
            }
            std::string set;
            (void)bound.facade.GetOptionString("SP_CNST_6589", set);
            if (set != "True") state.SkipWithError("the pass set no switch of the exceptions");
            state.counters["pages"] = static_cast<double>(Zqpf::GetSheetSPDisplayInfo()->GetElementCount());
            Zqpf::GetSPDisplayInfoMap()->lists.erase(0);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_RulePassOverTheLargestList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
