// Feeds bytes to the description parser as a description of its own and evaluates every
// constraint macro it defines, with the switch capture registered, over a small settings model:
// the macro blocks, their switches, cases and results are description text. An evaluation must
// end (cycles between macros reach the nesting bound) and never read past a text.
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> description;
    try {
        Zqpf::CDxdTree tree;
        tree.LoadText({data, size}, u"C:\\fuzz\\macros.dxd");
        description = std::make_unique<Zqpf::CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
    } catch (const std::invalid_argument&) {
        return 0; // the parser's own target covers its errors
    }
    plvtest::CTableManager model;
    model.description = description.get();
    model.optionLists["PaperSize"] = {"A4", "A3", "Letter"};
    model.options["PaperSize"] = "A4";
    model.options["Orientation"] = "Portrait";
    model.globals["*Global:"] = "On";

    Zqpf::CDXDAccess access(description.get());
    Zqpf::CCstDMM view(&model);
    Zqpf::CMacroSwitchMap capture;
    view.SetSwitchCapture(&capture);
    std::vector<std::string> names;
    access.GetValues(nullptr, "*ConstraintMacro:", names, false);
    access.GetValues(nullptr, "*Macro:", names, false);
    for (const std::string& name : names) {
        const auto target = Zqpf::CTarget::Create("PaperSize", "@" + name, &access, &view);
        if (!target) continue;
        Zqpf::CTarget::COptionList list;
        target->Evaluate(list);
        (void)target->Match("A4");
        std::string feature, value;
        (void)target->GetFirstSwitch(feature, value);
        plvfuzz::Check(Zqpf::CTarget_Macro::GetOpenEvaluations() == 0);
    }
    return 0;
}
