// Feeds bytes to the constraint targets' parser: the first line is the feature, the rest the
// target text, as a rule or a macro of a description would hand them over. Create must either
// refuse the text with a reason naming it, or give a target that answers every question over a
// small settings model without reading past the text.
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CTarget.h"
#include "framework/constraints/testhelpers/table_manager.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find('\n');
    const std::string feature = line == std::string::npos ? "F" : input.substr(0, line);
    const std::string text = line == std::string::npos ? input : input.substr(line + 1);

    plvtest::CTableManager model;
    model.optionLists["F"] = {"A", "B", "10", "-5"};
    model.options["F"] = "B";
    model.AddPaper("A4", 210000, 297000);
    model.AddPaper("A3", 297000, 420000);
    model.options["PaperSize"] = "A4";
    model.optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A4"};
    model.options["OutputPaperSize"] = "A4";
    Zqpf::CCstDMM view(&model);

    std::string reason;
    const auto target = Zqpf::CTarget::Create(feature, text, nullptr, &view, &reason);
    std::string checked;
    plvfuzz::Check(Zqpf::CTarget::CheckText(feature, text, &checked) == (target != nullptr));
    if (!target) {
        plvfuzz::Check(!reason.empty() && reason == checked);
        return 0;
    }
    for (const char* option : {"A", "B", "10", "-5", "A4", "", "SameAsPaperSize"})
        (void)target->Match(option);
    Zqpf::CTarget::COptionList list{"B"};
    target->Evaluate(list);
    list.clear();
    target->CollectOptions(list);
    (void)target->MatchText(u"text");
    std::string name, value;
    (void)target->GetFirstSwitch(name, value);
    return 0;
}
