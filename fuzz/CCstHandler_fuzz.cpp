// Feeds bytes to the description parser as a description of its own, loads its rule sets into
// a constraint handler over a small settings model and asks the handler every kind of question
// about the features its rules name: checks with and without switches, changes, feature and
// option levels, the hidden features. Rule texts are description text: a malformed one is left
// out with a reason, and no question may read past a text or fail to end.
#include "framework/constraints/CConstraint.h"
#include "framework/constraints/CConstraintsArray.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> description;
    try {
        Zqpf::CDxdTree tree;
        tree.LoadText({data, size}, u"C:\\fuzz\\rules.dxd");
        description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    } catch (const std::invalid_argument&) {
        return 0; // the parser's own target covers its errors
    }
    plvtest::CTableManager model;
    model.description = description.get();
    for (const char* feature : {"A", "B", "StapleInMenu", "Finisher", "PaperSize", "InputBin"}) {
        model.optionLists[feature] = {"x", "y", "None", "Off", "A4"};
        model.options[feature] = "x";
    }
    const auto handler = Zqpf::CCstHandler::CreateInstance(description.get(), &model);
    for (const auto& problem : handler->GetLoadProblems()) plvfuzz::Check(!problem.empty());

    std::set<std::string> features{"A", "Printing", "AllProp"};
    for (const auto* list : {&handler->GetNormalList(), &handler->GetForcedList()})
        for (const auto& set : *list)
            for (const auto& rule : set->GetRules()) features.insert(rule->GetFeature());
    size_t asked = 0;
    for (const std::string& feature : features) {
        if (++asked > 16) break; // a few features tell as much as all of them
        for (const char* option : {"x", "y", "START", "OPEN"}) {
            Zqpf::CWhyCstInfo why;
            handler->CheckOptionAndReset(nullptr, 0, feature.c_str(), option, &why);
            Zqpf::CWhyCstInfo switches;
            handler->CheckOptionWithSwitches(nullptr, 0, feature.c_str(), option, &switches);
            Zqpf::CFinalSolutionsInfo solutions;
            (void)handler->ChangeOption(nullptr, 0, feature.c_str(), option, &solutions);
            plvfuzz::Check(handler->GetCstDMM()->GetTrialOptions().empty());
        }
        Zqpf::CCstOptionsInfo options;
        handler->GetOptionConstraints(nullptr, 0, feature.c_str(), &options);
    }
    Zqpf::CCstFeaturesInfo levels;
    handler->GetFeatureConstraints(nullptr, 0, &levels);
    Zqpf::CCstFeaturesInfo* hidden = nullptr;
    handler->GetHiddenFeatures(&hidden);
    plvfuzz::Check(hidden != nullptr);
    return 0;
}
