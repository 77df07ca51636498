/*
 * Checks the display-information objects against a settings model kept in tables. Each test fills
 * the tables with features, attributes and current options, loads constraint rules with
 * model.Rules, and then makes an object with CDspInfo::Create and binds it with SetFeature. From
 * there it runs the update and reload calls and reads back states, indexes, limits and texts, or
 * writes through the object and looks at the tables. The rules are loaded before an object is
 * created, and option states follow them only once UpdateOptionStates has run.
 */
#include "ui/controls/info/CDspInfo.h"

#include "ui/controls/testhelpers/table_settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

class CDspInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters because the state tests address these options by index: x, which has
        // no rule, is 0, d is 8 and h is 9.
        t.Feature("A", {"x", "s", "c", "q", "a", "m", "n", "v", "d", "h"});
        t.Feature("B", {"x", "y"});
        t.Feature("C", {"x", "y"});
        t.optionLists["WarningDisplaying"] = {"Show", "NotShow"};
        // Warnings start switched on; the option-state test flips this value to see warned changes
        // turn silent.
        t.options["WarningDisplaying"] = "Show";
    }

    // Create uses the name to choose the branch and leaves the object unbound, so the same name is
    // bound here. The null handler leaves the data manager's own constraint handler in use.
    std::unique_ptr<CDspInfo> Bound(const std::string& feature)
    {
        std::unique_ptr<CDspInfo> info = CDspInfo::Create(&model.data, feature, nullptr);
        info->SetFeature(feature);
        return info;
    }

    plvtest::CControlsModel model;
    // Refers into model, so it must stay declared after it: members are initialised in declaration
    // order.
    plvtest::CControlsTable& t = model.table;
};

// Create looks for options first, then for a range, then for a length. Copies has both a range and
// a length to prove that the range wins. Empty has a range attribute without a value and Missing
// has nothing, so both end as the plain base.
TEST_F(CDspInfoTest, TheFeaturesDescriptionChoosesTheBranch)
{
    t.featureAttributes[{"B", "*MaxLength:"}] = {"3"};       // options and a length
    t.featureAttributes[{"Copies", "*MaxValue:"}] = {"999"};  // a value, even with a length
    t.featureAttributes[{"Copies", "*MaxLength:"}] = {"3"};
    t.featureAttributes[{"Name", "*MaxLength:"}] = {"31"};
    t.featureAttributes[{"Empty", "*MaxValue:"}] = {};       // reads, but without a value
    model.Rules("");
    struct CCase
    {
        const char* feature;
        const std::type_info& type;
    };
    const CCase cases[] = {
        {"A", typeid(CDspInfo_Select)},  {"B", typeid(CDspInfo_SelectText)}, {"Copies", typeid(CDspInfo_Value)},
        {"Name", typeid(CDspInfo_Text)}, {"Empty", typeid(CDspInfo)},        {"Missing", typeid(CDspInfo)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.feature);
        const std::unique_ptr<CDspInfo> info = CDspInfo::Create(&model.data, c.feature, nullptr);
        ASSERT_TRUE(info);
        // typeid gives the dynamic type only for an object of a polymorphic class; applied to the
        // pointer it would name the pointer's own type.
        const CDspInfo& made = *info;
        EXPECT_EQ(typeid(made), c.type);
        EXPECT_EQ(info->GetFeatureName(), "") << "unbound until SetFeature";
    }
}

TEST_F(CDspInfoTest, TheBindingCycle)
{
    // These rules name a feature without an option, so they act on the feature as a whole and show
    // in UpdateState: DIMOUT gives 7, HIDE gives 8.
    model.Rules(RuleSet("Dim B", {"LIST(B,DIMOUT,NONE,)"}) + RuleSet("Hide C", {"LIST(C,HIDE,NONE,)"}));
    const std::unique_ptr<CDspInfo> info = CDspInfo::Create(&model.data, "B", nullptr);
    EXPECT_TRUE(info->SetFeature("B"));
    EXPECT_EQ(info->GetFeatureDisplayName(), u"B");
    EXPECT_TRUE(info->UpdateState());
    EXPECT_EQ(info->GetDisplayState(), kDisplayDisabled);
    EXPECT_FALSE(info->UpdateState()) << "nothing new";
    EXPECT_FALSE(info->SetFeature("B")) << "bound already";
    EXPECT_EQ(info->GetDisplayState(), kDisplayDisabled) << "keeps its state";

    // Another feature starts from the normal state.
    EXPECT_TRUE(info->SetFeature("C"));
    EXPECT_EQ(info->GetDisplayState(), kDisplayNormal);
    EXPECT_TRUE(info->UpdateState());
    EXPECT_EQ(info->GetDisplayState(), kDisplayHidden);
    EXPECT_EQ(info->GetOptionCount(), 2) << "the list of the feature bound now";
    EXPECT_EQ(info->GetOptionDisplayName(1), u"C y");

    // A feature the model lacks: defaults.
    EXPECT_TRUE(info->SetAndUpdate("Missing"));
    EXPECT_EQ(info->GetFeatureDisplayName(), u"");
    // The hidden state that C left must not survive: binding goes back to normal, and no rule
    // names this feature.
    EXPECT_EQ(info->GetDisplayState(), kDisplayNormal);
}

// One rule of each action on an option of A.
const std::string kOptionRules =
    RuleSet("s", {"LIST(A.s,SILENTCHANGE,B.y,)"}) + RuleSet("c", {"LIST(A.c,CHANGE,B.y,)"}) +
    RuleSet("q", {"LIST(A.q,SELECTIONCHANGE,B.y,)"}) + RuleSet("a", {"LIST(A.a,SELECTION,B.y,)"}) +
    RuleSet("m", {"LIST(A.m,MARKED,B.y,)"}) + RuleSet("n", {"LIST(A.n,NOTALLOW,NONE,)"}) +
    RuleSet("v", {"LIST(A.v,SHOW,NONE,)"}) + RuleSet("d", {"LIST(A.d,DIMOUT,NONE,)"}) +
    RuleSet("h", {"LIST(A.h,HIDE,NONE,)"});

// With warnings off, CHANGE falls from 2 to 1 and SELECTIONCHANGE from 3 to 1, while SELECTION
// stays 3. The last two share a state when warnings are shown, so only the second run tells them
// apart.
TEST_F(CDspInfoTest, OptionStatesFollowTheRulesAndTheWarningDisplay)
{
    struct CCase
    {
        const char* option;
        INT shown;  // with "WarningDisplaying" "Show"
        INT silent; // with it off
    };
    const CCase cases[] = {
        {"x", 0, 0}, {"s", 1, 1}, {"c", 2, 1}, {"q", 3, 1}, {"a", 3, 3},
        {"m", 4, 4}, {"n", 5, 5}, {"v", 0, 0}, {"d", 7, 7}, {"h", 8, 8},
    };
    for (const bool warnings : {true, false}) {
        SCOPED_TRACE(warnings ? "warnings shown" : "warnings off");
        // The setting changes before the rules are loaded and a fresh object is bound. The options
        // therefore start in state 0 in both runs, and the first UpdateOptionStates has a change
        // to report.
        t.options["WarningDisplaying"] = warnings ? "Show" : "NotShow";
        model.Rules(kOptionRules);
        const std::unique_ptr<CDspInfo> info = Bound("A");
        EXPECT_TRUE(info->UpdateOptionStates());
        // An assertion, because the loop below reads ten options by index.
        ASSERT_EQ(info->GetOptionCount(), 10);
        for (INT i = 0; i < 10; ++i) {
            SCOPED_TRACE(cases[i].option);
            EXPECT_EQ(info->GetOption(i), cases[i].option);
            EXPECT_EQ(info->GetOptionState(i), warnings ? cases[i].shown : cases[i].silent);
        }
        EXPECT_FALSE(info->UpdateOptionStates()) << "unchanged";
    }
}

TEST_F(CDspInfoTest, AHideRuleSparesTheOptionTheAdministratorFixed)
{
    // The lock and the current option both name h, at index 9. Its neighbour d, at index 8, keeps
    // its DIMOUT state, so it is the hide rule on h alone that gives way.
    t.Lock("A", "h");
    t.options["A"] = "h";
    model.Rules(kOptionRules);
    const std::unique_ptr<CDspInfo> info = Bound("A");
    info->UpdateOptionStates();
    EXPECT_EQ(info->GetOptionState(9), kDisplayNormal) << "the fixed option stays shown";
    EXPECT_EQ(info->GetOptionState(8), kDisplayDisabled) << "other rules still apply";
}

TEST_F(CDspInfoTest, VisiblePositionsAndTheNextSelectableOption)
{
    // Indexes 0 and 1 become hidden, 3 dimmed and 5 not allowed. Dimmed and refused options still
    // count as visible, so the visible positions 0, 1, 2 and 3 stand for the indexes 2, 3, 4 and
    // 5.
    t.Feature("P", {"h1", "h2", "a", "d", "b", "n"});
    model.Rules(RuleSet("h1", {"LIST(P.h1,HIDE,NONE,)"}) + RuleSet("h2", {"LIST(P.h2,HIDE,NONE,)"}) +
                RuleSet("d", {"LIST(P.d,DIMOUT,NONE,)"}) + RuleSet("n", {"LIST(P.n,NOTALLOW,NONE,)"}));
    const std::unique_ptr<CDspInfo> info = Bound("P");
    info->UpdateOptionStates();
    EXPECT_EQ(info->VisibleToIndex(0), 2) << "the first two are hidden";
    EXPECT_EQ(info->VisibleToIndex(2), 4);
    EXPECT_EQ(info->VisibleToIndex(4), 0) << "fewer visible options";
    EXPECT_EQ(info->CountVisible(6), 4);
    // The argument is a number of options, not an index: the first three are h1, h2 and a, and of
    // these only a is visible.
    EXPECT_EQ(info->CountVisible(3), 1);
    EXPECT_EQ(info->FindByDisplayName(u"P b"), 4);
    // A failed search answers 0, the same as a hit on the first option, so 0 alone does not prove
    // a match.
    EXPECT_EQ(info->FindByDisplayName(u"none"), 0);

    // From "a" the next that may be chosen is "b"; from "b" the walk wraps past the hidden, dimmed
    // and refused ones back to "a".
    info->SetSelectedIndex(2);
    EXPECT_EQ(info->NextSelectable(), 4);
    info->SetSelectedIndex(4);
    EXPECT_EQ(info->NextSelectable(), 2);
    // Nothing else may be chosen: the selected one.
    t.Feature("Q", {"a", "d"});
    model.Rules(RuleSet("d", {"LIST(Q.d,DIMOUT,NONE,)"}));
    const std::unique_ptr<CDspInfo> only = Bound("Q");
    only->UpdateOptionStates();
    // The selection still has its initial index 0. The walk passes index 1 in state 7 and comes
    // round to where it began.
    EXPECT_EQ(only->NextSelectable(), 0);
}

TEST_F(CDspInfoTest, ChoicesGoThroughTheEngineOrStraightIntoTheModel)
{
    // The indexes are h 0, x 1, y 2 and z 3. With h hidden, the visible positions 0, 1 and 2 given
    // to SelectIndex below mean x, y and z.
    t.Feature("P", {"h", "x", "y", "z"});
    t.options["P"] = "x";
    model.Rules(RuleSet("h", {"LIST(P.h,HIDE,NONE,)"}) + RuleSet("z", {"LIST(P.z,NOTALLOW,NONE,)"}) +
                RuleSet("y", {"LIST(P.y,SILENTCHANGE,B.y,)"}));
    const std::unique_ptr<CDspInfo> info = Bound("P");
    info->UpdateOptionStates();
    // A new object selects index 0 and the model's x is at 1, so the first reload reports a
    // change.
    EXPECT_TRUE(info->ReloadValue());
    EXPECT_EQ(info->GetSelectedIndex(), 1);
    EXPECT_FALSE(info->SelectIndex(nullptr, 0)) << "visible position 0 is x, selected already";

    // Visible position 1 is "y": the engine sets it and what its rule changes.
    t.writes.clear();
    EXPECT_TRUE(info->SelectIndex(nullptr, 1));
    EXPECT_EQ(t.options["P"], "y");
    EXPECT_EQ(t.options["B"], "y") << "the rule's change came along";
    // "z" is refused by the engine: the model keeps "y".
    EXPECT_FALSE(info->SelectIndex(nullptr, 2));
    EXPECT_EQ(t.options["P"], "y");
    // The true answer shows that the object's own index was not 2 at this point. After a
    // SelectIndex call the model decides, and a reload brings the object in line with it.
    EXPECT_TRUE(info->ReloadValue()) << "the selection follows the model again";
    EXPECT_EQ(info->GetSelectedIndex(), 2);

    // A direct write passes no rule, and writes nothing when the model has it already.
    info->SetSelectedIndex(3);
    // The list is emptied so that the exact comparison below sees the write of ApplyValue alone. z
    // is the option that the engine has just refused.
    t.writes.clear();
    EXPECT_TRUE(info->ApplyValue());
    EXPECT_EQ(t.writes, (std::vector<std::pair<std::string, std::string>>{{"P", "z"}}));
    EXPECT_FALSE(info->ApplyValue());

    // A current option that is not listed selects the first.
    t.options["P"] = "gone";
    EXPECT_TRUE(info->ReloadValue());
    EXPECT_EQ(info->GetSelectedIndex(), 0);
}

TEST_F(CDspInfoTest, OptionListsAreReadAgainUnlessTheFeatureSaysTheyStay)
{
    model.Rules("");
    for (const int flag : {-1, 1, 0}) { // no flag, true, false
        SCOPED_TRACE(flag);
        // The feature is registered again in each pass because the pass before added z and renamed
        // x; otherwise the count of 2 after binding would not hold.
        t.Feature("B", {"x", "y"});
        if (flag >= 0) t.needOptionUpdate["B"] = static_cast<BYTE>(flag);
        const std::unique_ptr<CDspInfo> info = Bound("B");
        ASSERT_EQ(info->GetOptionCount(), 2);
        t.optionLists["B"].push_back("z");
        // The name is bound already, so the base part answers false. A true answer can come only
        // from an option list that was read again and found different.
        EXPECT_EQ(info->SetFeature("B"), flag != 0) << "the same binding reports the new list";
        EXPECT_EQ(info->GetOptionCount(), flag != 0 ? 3 : 2);
        t.optionNames[{"B", "x"}] = u"renamed";
        const bool renamed = info->SetFeature("B");
        EXPECT_EQ(renamed, flag != 0) << "a display name that changed is a new list too";
        t.needOptionUpdate.erase("B");
    }
}

TEST_F(CDspInfoTest, ValuesAndTheirLimits)
{
    // Limits are stored as text, and the length of the longer one includes its sign: for Zoom
    // "9999" has 4 characters against 3 in "-10", for Wide "-1000" has 5 against 2 in "99".
    t.featureAttributes[{"Zoom", "*MaxValue:"}] = {"9999"};
    t.featureAttributes[{"Zoom", "*MinValue:"}] = {"-10"};
    t.featureAttributes[{"Wide", "*MaxValue:"}] = {"99"};
    t.featureAttributes[{"Wide", "*MinValue:"}] = {"-1000"};
    t.featureAttributes[{"Odd", "*MaxValue:"}] = {"lots"};
    t.options["Zoom"] = "100";
    t.featureNames["Zoom"] = u"Zoom";
    model.Rules("");
    const std::unique_ptr<CDspInfo> zoom = Bound("Zoom");
    EXPECT_EQ(zoom->GetMaxValue(), 9999);
    EXPECT_EQ(zoom->GetMinValue(), -10);
    EXPECT_EQ(zoom->GetMaxLength(), 4) << "the longer of the two texts";
    EXPECT_EQ(zoom->GetMinLength(), 1);
    EXPECT_EQ(Bound("Wide")->GetMaxLength(), 5);
    // The attribute reads with a value, so Create still makes a value object; the text just does
    // not convert, and the limit is 0.
    EXPECT_EQ(Bound("Odd")->GetMaxValue(), 0) << "not a number";

    EXPECT_TRUE(zoom->ReloadValue());
    EXPECT_EQ(zoom->GetValue(), 100);
    EXPECT_FALSE(zoom->ReloadValue());
    EXPECT_FALSE(zoom->ChangeValue(nullptr, 100)) << "the value already";
    EXPECT_TRUE(zoom->ChangeValue(nullptr, 250));
    EXPECT_EQ(t.options["Zoom"], "250") << "through the engine, in decimal";
    // SetValue changes the object alone. The table keeps 250 until ApplyValue finds the difference
    // and writes 300; the second call finds none.
    zoom->SetValue(300);
    EXPECT_TRUE(zoom->ApplyValue());
    EXPECT_EQ(t.options["Zoom"], "300");
    EXPECT_FALSE(zoom->ApplyValue());
}

TEST_F(CDspInfoTest, TextsAndOptionListsWithAText)
{
    t.featureAttributes[{"Name", "*MaxLength:"}] = {"12"};
    t.featureAttributes[{"Name", "*MinLength:"}] = {"2"};
    t.options["Name"] = "Report";
    t.Feature("Size", {"8", "10", "12"});
    t.featureAttributes[{"Size", "*MaxLength:"}] = {"4"};
    // The model holds the text as shown, not an option name: "Size 10" is the display name of the
    // option "10", which makes index 1 the match.
    t.options["Size"] = "Size 10";
    model.Rules("");

    const std::unique_ptr<CDspInfo> name = Bound("Name");
    EXPECT_EQ(name->GetMaxLength(), 12);
    EXPECT_EQ(name->GetMinLength(), 2);
    EXPECT_TRUE(name->ReloadValue());
    EXPECT_EQ(name->GetText(), u"Report");
    EXPECT_FALSE(name->ApplyValue()) << "the model has it";
    name->SetText(u"Memo");
    EXPECT_TRUE(name->ApplyValue());
    EXPECT_EQ(t.options["Name"], "Memo");

    const std::unique_ptr<CDspInfo> size = Bound("Size");
    EXPECT_EQ(size->GetMaxLength(), 4);
    EXPECT_EQ(size->GetMinLength(), 0) << "absent";
    EXPECT_TRUE(size->ReloadValue());
    EXPECT_EQ(size->GetSelectedIndex(), 1) << "the option shown as the text";
    EXPECT_FALSE(size->ReloadValue());
    EXPECT_EQ(size->GetSelectedIndex(), 1) << "an unchanged text keeps its option";
    t.options["Size"] = "11";
    EXPECT_TRUE(size->ReloadValue());
    // With three options, 3 is one past the end, so the index must be compared with the option
    // count before it is used to read an option.
    EXPECT_EQ(size->GetSelectedIndex(), 3) << "a typed size is no option";
}

} // namespace
} // namespace Zqpf
