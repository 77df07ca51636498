// The engine's services as the settings model meets them once the engine is installed.
#include "framework/constraints/constraint_engine.h"

#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/features/hidden_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ConstraintEngineTest, TheRulesHideOptionsForTheModelsLists)
{
    // "Tray2" and "Tray1" are hidden while the cassette unit is missing, "Bypass" is refused
    // only (a refusal is not hidden); "Tray1" comes first in the feature's option order.
    const std::string text = "*ConstraintsArray: NoCassettes\n{\n"
                             "    *Constraint: LIST(Cassettes.None, NORMAL, NONE,)\n"
                             "    *Constraint: LIST(InputBin.LIST(Tray2,Tray1), HIDE, NONE,)\n}\n"
                             "*ConstraintsArray: NoBypass\n{\n"
                             "    *Constraint: LIST(InputBin.Bypass, NOTALLOW, NONE, T)\n}\n";
    const auto description = plvtest::DescriptionFromText(text, u"C:\\m\\hidden.dxd");
    plvtest::CTableManager manager;
    manager.optionLists["InputBin"] = {"Auto", "Tray1", "Tray2", "Bypass"};
    manager.optionLists["Cassettes"] = {"None", "Two"};
    manager.options["InputBin"] = "Auto";
    manager.options["Cassettes"] = "None";

    std::vector<std::string> hidden;
    EXPECT_FALSE(Zqpf::GetHiddenOptions(description.get(), &manager, "InputBin", &hidden))
        << "no engine: nothing is hidden";
    Zqpf::InstallConstraintEngine();
    ASSERT_TRUE(Zqpf::GetHiddenOptions(description.get(), &manager, "InputBin", &hidden));
    EXPECT_EQ(hidden, (std::vector<std::string>{"Tray1", "Tray2"}));

    manager.options["Cassettes"] = "Two";
    hidden.clear();
    ASSERT_TRUE(Zqpf::GetHiddenOptions(description.get(), &manager, "InputBin", &hidden));
    EXPECT_TRUE(hidden.empty()) << "the rules read the current settings";
    EXPECT_FALSE(Zqpf::GetHiddenOptions(nullptr, &manager, "InputBin", &hidden)) << "no description";
}

} // namespace
