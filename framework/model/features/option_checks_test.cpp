/*
 * Runs the option checks against a settings model built from description text, a real layout
 * handler and the real facade, while a table-driven constraint handler supplies the rule answers.
 * A fixture test builds the model, fills the table where rules matter, then compares the answer
 * and, in some cases, the options left in the model. The pair-block tests need no facade: they
 * feed bytes to the parser, or to a model of their own.
 */
#include "framework/model/features/option_checks.h"

#include "framework/model/manager/CDataMgr.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/testing/cst_doubles.h"
#include "framework/model/testing/text_manager.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using plvtest::CFeatureOption;

// Text of a feature with the options Default and Changed, Default being the default. `extra` goes
// in before the default line, which is how Fixed gets its customisation lines.
std::string PickOne(const std::string& keyword, const std::string& extra = "")
{
    return "*Feature: " + keyword + "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n" + extra +
           "    *DefaultOption: Default\n    *Option: Default\n    {\n    }\n    *Option: Changed\n    {\n   "
           " }\n}\n";
}

// Fixed is tied to Changed although its default is Default, so asking for Default is the forbidden
// move. The group places Free, Other and Deep at three depths, Deep inside a switch case.
// DLG_Cycle holds an item with its own name, for the walk that must end.
const std::string kFeatures =
    PickOne("Fixed", "    *CustomizeFlag: NotChange\n    *CustomizedDefault: Changed\n") + PickOne("Free") +
    PickOne("Other") + PickOne("Deep") + R"(
*Dialog: DLG_Group
{
    *ComboBox: CMB_Free
    {
        *Feature: Free
    }
    *StaticTextWithGroup: GRP_Inner
    {
        *ComboBox: CMB_Other
        {
            *Feature: Other
        }
        *StaticTextWithGroup: GRP_Deeper
        {
            *CheckBox: CHK_Deep
            {
                *Switch: Free
                {
                    *Case: Unused
                    {
                        *Feature: Deep
                    }
                }
            }
        }
    }
}
*Dialog: DLG_Cycle
{
    *ComboBox: DLG_Cycle
    {
        *Feature: Other
    }
}
)";

// The option checks over a real settings model, through a real facade whose constraint
// handler answers from tables.
class OptionChecksTest : public ::testing::Test
{
protected:
    // May run several times in one test. The layout handler is made anew and the facade is given
    // plain pointers, so they are set again each time. A failed assertion here leaves only this
    // function, not the test that called it.
    void Build(bool customised)
    {
        ASSERT_TRUE(m_model.Build((customised ? "*CustomizedDriver: True\n" : "") + kFeatures));
        m_layout = std::make_unique<Zqpf::CLayoutHandler>();
        m_layout->Initialize(m_model.description.get(), m_model.manager.get());
        m_facade.SetDeviceModelMgr(m_model.manager.get());
        m_facade.SetCstHandler(&m_table);
        m_facade.SetLayoutHandler(m_layout.get());
    }

    // The order matters: m_engine takes the address of m_table and m_lent that of m_engine, so
    // each comes after what it points to. The facade is declared last and so is destroyed first,
    // before the objects it was given.
    plvtest::CTextManager m_model;
    plvtest::CTableCstHandler m_table;
    plvtest::CTestCstEngine m_engine{&m_table};
    plvtest::CLentCstEngine m_lent{&m_engine};
    std::unique_ptr<Zqpf::CLayoutHandler> m_layout;
    Zqpf::CDataMgr m_facade;
};

TEST_F(OptionChecksTest, ChangesMayNotMoveAFixedFeatureOffItsOption)
{
    struct Row
    {
        const char* name;
        bool customised;
        const char* feature;
        const char* option;
        INT checkAction;
        std::vector<CFeatureOption> checkSolutions;
        std::vector<CFeatureOption> changes;
        bool allowed;
    };
    // Action 2 is none of 6, 9 and 10, so its solution that moves Fixed is not read and the row is
    // allowed; the same solution with action 6 refuses the change.
    const Row rows[] = {
        {"not customised: even a feature marked fixed", false, "Fixed", "Default", 0, {}, {}, true},
        {"the fixed option itself", true, "Fixed", "Changed", 0, {}, {}, true},
        {"another option of a fixed feature", true, "Fixed", "Default", 0, {}, {}, false},
        {"a free feature", true, "Free", "Changed", 0, {}, {}, true},
        {"the current option, whatever the rules",
         true,
         "Free",
         "Default",
         6,
         {{"Fixed", "Default"}},
         {},
         true},
        {"a refusal that would move the fixed feature",
         true,
         "Free",
         "Changed",
         6,
         {{"Fixed", "Default"}},
         {},
         false},
        {"a hiding rule that would move it", true, "Free", "Changed", 10, {{"Fixed", "Default"}}, {}, false},
        {"a refusal that keeps its fixed option",
         true,
         "Free",
         "Changed",
         6,
         {{"Fixed", "Changed"}},
         {},
         true},
        {"a change rule is judged by its final settings only",
         true,
         "Free",
         "Changed",
         2,
         {{"Fixed", "Default"}},
         {},
         true},
        {"final settings that move the fixed feature",
         true,
         "Free",
         "Changed",
         2,
         {},
         {{"Fixed", "Default"}},
         false},
        {"final settings that move a free feature",
         true,
         "Free",
         "Changed",
         2,
         {},
         {{"Other", "Changed"}},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Build(row.customised);
        // Build does not touch the answers in the table, so those of the row before are removed
        // here.
        m_table.checks.clear();
        m_table.changes.clear();
        m_table.checks[{row.feature, row.option}] = {row.checkAction, row.checkSolutions};
        m_table.changes[{row.feature, row.option}] = row.changes;
        EXPECT_EQ(Zqpf::IsChangeAllowedByCustomize(&m_facade, row.feature, row.option), row.allowed);
    }
    // The last row asks for Changed and is allowed, so a check that really made its change would
    // leave Free at Changed.
    EXPECT_EQ(m_model.Option("Free"), "Default") << "the checks change nothing";
}

TEST_F(OptionChecksTest, AChangeTheLockedSettingsRefuseIsNotAllowed)
{
    // Refused because it would move a locked feature, the change's record holds only the
    // fallback paper it writes instead: nothing in it moves the fixed feature, yet the change
    // cannot stand.
    Build(true);
    // Other is not fixed, so the final settings alone would allow the change; the refusal can come
    // only from the warning. The second call, with the refusal removed, shows this.
    m_table.changes[{"Free", "Changed"}] = {{"Other", "Changed"}};
    m_table.lockRefusals.insert({"Free", "Changed"});
    EXPECT_FALSE(Zqpf::IsChangeAllowedByCustomize(&m_facade, "Free", "Changed"));
    m_table.lockRefusals.clear();
    EXPECT_TRUE(Zqpf::IsChangeAllowedByCustomize(&m_facade, "Free", "Changed"));
}

TEST_F(OptionChecksTest, AnOptionIsHiddenWhenItsLevelIsFive)
{
    Build(false);
    m_table.optionLevels["Free"] = {{"Default", 9}, {"Changed", 5}};
    EXPECT_TRUE(Zqpf::IsOptionHidden(&m_facade, "Free", "Changed"));
    EXPECT_FALSE(Zqpf::IsOptionHidden(&m_facade, "Free", "Default")) << "dimmed, not hidden";
    EXPECT_FALSE(Zqpf::IsCurrentOptionHidden(&m_facade, "Free"));
    // Changed has level 5, so making it current turns the answer for the current option from false
    // to true.
    ASSERT_EQ(m_model.manager->SetOptionString("Free", "Changed"), S_OK);
    EXPECT_TRUE(Zqpf::IsCurrentOptionHidden(&m_facade, "Free"));
    EXPECT_FALSE(Zqpf::IsCurrentOptionHidden(&m_facade, "Unknown"));
    m_table.answerOptionLevels = false;
    EXPECT_FALSE(Zqpf::IsOptionHidden(&m_facade, "Free", "Changed")) << "a failed answer hides nothing";

    EXPECT_TRUE(Zqpf::IsCurrentOption(&m_facade, "Free", "Changed"));
    EXPECT_FALSE(Zqpf::IsCurrentOption(&m_facade, "Free", "changed"));
    // An empty text left by the failed read would equal the option asked for, so the result code
    // has to decide.
    EXPECT_FALSE(Zqpf::IsCurrentOption(&m_facade, "Unknown", ""));
}

// The macros of the constraint engine restrict the options a feature offers.
class CRestrictingMacros : public Zqpf::ICstMacroEvaluator
{
public:
    bool EvaluateConstraintMacro(Zqpf::CDeviceDescription_PlugIn*, Zqpf::IDeviceModelMgr*, const char* macro,
                                 const char*, std::list<std::string>* options) override
    {
        // Only the macro for Other is answered, and without Changed, so that option is no longer
        // offered.
        if (std::string(macro) != "@CM_Other") return false;
        options->push_back("Default");
        return true;
    }
};

TEST_F(OptionChecksTest, ACurrentOptionNoLongerOfferedIsNotListed)
{
    Build(false);
    ASSERT_EQ(m_model.manager->SetOptionString("Other", "Changed"), S_OK);
    EXPECT_TRUE(Zqpf::IsCurrentOptionListed(&m_facade, "Other"));
    CRestrictingMacros macros;
    // Set before the second build, with the first as the control. The evaluator is a local object
    // passed by address, so it is withdrawn at the end.
    Zqpf::SetCstMacroEvaluator(&macros);
    Build(false);
    ASSERT_EQ(m_model.manager->SetOptionString("Other", "Changed"), S_OK);
    EXPECT_FALSE(Zqpf::IsCurrentOptionListed(&m_facade, "Other"));
    EXPECT_FALSE(Zqpf::IsCurrentOptionListed(&m_facade, "Unknown"));
    Zqpf::SetCstMacroEvaluator(nullptr);
}

TEST_F(OptionChecksTest, AGroupResetsTheFeaturesOfEveryLevel)
{
    Build(false);
    // All three start away from the default, so a feature the walk misses stays at Changed and
    // shows.
    for (const char* feature : {"Free", "Other", "Deep"})
        ASSERT_EQ(m_model.manager->SetOptionString(feature, "Changed"), S_OK);
    EXPECT_TRUE(Zqpf::ResetGroupToDefault(&m_facade, "DLG_Group"));
    for (const char* feature : {"Free", "Other", "Deep"})
        EXPECT_EQ(m_model.Option(feature), "Default") << feature;

    // An item named like the dialog it stands in ends the walk; an unknown entry changes nothing.
    ASSERT_EQ(m_model.manager->SetOptionString("Other", "Changed"), S_OK);
    EXPECT_TRUE(Zqpf::ResetGroupToDefault(&m_facade, "DLG_Cycle"));
    EXPECT_TRUE(Zqpf::ResetGroupToDefault(&m_facade, "Nothing"));
    EXPECT_EQ(m_model.Option("Other"), "Changed") << "the dialog stands for the name and has no feature";
}

TEST(PairBlockTest, ReadsPairsUntilAnEmptyNameOrTheEndOfTheBlock)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Row
    {
        const char* name;
        std::string bytes;
        Pairs pairs;
    };
    using namespace std::string_literals;
    // The texts are split after a zero because \0 followed by the digit 3 in one literal would be
    // read as a single octal escape. The s suffix keeps the zeros inside the text, where a plain C
    // string would end.
    const Row rows[] = {
        {"two pairs",
         "Copies\0"s
         "3\0"s
         "Duplex\0"s
         "On\0"s,
         {{"Copies", "3"}, {"Duplex", "On"}}},
        {"an empty first name sets nothing",
         "\0Copies\0"s
         "3\0"s,
         {}},
        {"an empty name ends the block",
         "Copies\0"s
         "3\0"s
         "\0"s
         "Duplex\0"s
         "On\0"s,
         {{"Copies", "3"}}},
        {"an empty value is a value",
         "Name\0"s
         "\0"s,
         {{"Name", ""}}},
        {"a value cut by the end is not read",
         "Copies\0"s
         "3\0"s
         "Duplex\0"s
         "On"s,
         {{"Copies", "3"}}},
        {"a name cut by the end is not read",
         "Copies\0"s
         "3\0"s
         "Dup"s,
         {{"Copies", "3"}}},
        {"a name without a value", "Copies\0"s, {}},
        {"nothing", ""s, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The size leaves out the terminator that std::string adds, so the cut rows really end
        // without a zero.
        const std::span<const BYTE> block(reinterpret_cast<const BYTE*>(row.bytes.data()), row.bytes.size());
        EXPECT_EQ(Zqpf::ParsePairBlock(block), row.pairs);
    }
}

TEST(PairBlockTest, SetsEachPairInTheModel)
{
    plvtest::CTextManager model;
    ASSERT_TRUE(model.Build(PickOne("Free") + PickOne("Other")));
    using namespace std::string_literals;
    // Free takes 5 bytes with its zero and Changed 8, so a count of 13 ends right after the first
    // pair.
    const std::string bytes = "Free\0"s
                              "Changed\0"s
                              "Other\0"s
                              "Changed\0"s;
    // Only the first pair lies within the count given.
    Zqpf::SetTempValuesFromPairs(model.manager.get(), 13, reinterpret_cast<const BYTE*>(bytes.data()));
    EXPECT_EQ(model.Option("Free"), "Changed");
    EXPECT_EQ(model.Option("Other"), "Default");
    Zqpf::SetTempValuesFromPairs(model.manager.get(), 0, nullptr);
}

} // namespace
