/*
 * Runs the booklet constraint handlers and the centre margin box against a settings table and a
 * handler double, without a real device or dialog. The fixture starts from a folded and stapled
 * booklet of 20 sheets a subset with a limit of 15; the tests change entries of the table and ask
 * again, since the handlers read the settings at the time of the call. Ask sends a choice through
 * both halves of the handler protocol, the check with its explanation and the change with its
 * solutions, and the expectations compare what each half collected.
 */
#include "ui/dialogs/booklet/booklet_rules.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/dialogs/dialog_controls.h"

#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/testing/cst_doubles.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// A folded and stapled booklet of custom subsets, 20 sheets a subset, at most 15.
class CBookletRulesTest : public ::testing::Test
{
protected:
    // Assigning the whole options table also undoes what a test changed or erased, so the loop
    // over the unchanged cases can call this again for each row.
    void SetUp() override
    {
        model.data.SetDeviceModelMgr(&t);
        model.data.SetCstHandler(&rules);
        t.options = {{"PageLayout", "Booklet"},         {"Divide", "NoSubsets"},
                     {"BookletFinishing", "FoldAndStaple"}, {"SheetsPerSubsets", "20"},
                     {"MaxBookletNumber", "MaxBookletNum_15"}, {"PDLKind", "PS"},
                     {"FoldingType", "Off"}};
    }
    struct CAnswer
    {
        INT action = 0;
        std::vector<std::string> causes;
        std::list<CSolution> solutions;
    };
    // The check and the change get separate result objects, so a test sees which half produced
    // what. Both are expected to consent, so a refusal has to be tested on the handler directly.
    CAnswer Ask(ICstHandler& handler, const char* feature, const char* option)
    {
        CWhyCstInfo why;
        CFinalSolutionsInfo solutions;
        EXPECT_TRUE(handler.CheckOptionAndReset(nullptr, 0, feature, option, &why));
        EXPECT_TRUE(handler.ChangeOption(nullptr, 0, feature, option, &solutions));
        CAnswer answer{why.GetAction(), {}, solutions.GetSolutions()};
        for (const CCstEntry& cause : why.GetCauses()) answer.causes.push_back(cause.feature + "=" + cause.option);
        return answer;
    }
    // The single solution expected in an over-limit case. Comparing whole lists also catches an
    // extra entry.
    static std::list<CSolution> Lowered(const char* sheets) { return {CSolution{"SheetsPerSubsets", sheets}}; }

    plvtest::CControlsModel model;
    // This refers into `model`, which must therefore be declared before it: members are
    // initialised in the order of their declaration.
    plvtest::CControlsTable& t = model.table;
    plvtest::CTableCstHandler rules;
};

TEST_F(CBookletRulesTest, TheLimitIsTheNumberAfterTheLastUnderscore)
{
    struct CCase
    {
        const char* option; // null: unreadable
        int limit;
        bool exists;
    };
    // "A_B_7" shows that the last underscore counts, not the first. The null case erases the
    // entry, and the failed read gives 0 just as a text without a number does.
    for (const CCase& c : {CCase{"MaxBookletNum_15", 15, true}, CCase{"15", 15, true}, CCase{"MaxBookletNum_", 0, false},
                           CCase{"A_B_7", 7, true}, CCase{nullptr, 0, false}}) {
        SCOPED_TRACE(c.option ? c.option : "unreadable");
        if (c.option)
            t.options["MaxBookletNumber"] = c.option;
        else
            t.options.erase("MaxBookletNumber");
        int limit = -1;
        EXPECT_EQ(GetMaxBookletNumber(&model.data), c.limit);
        EXPECT_EQ(GetBookletSubsetLimit(&model.data, limit), c.exists);
    }
    t.options["Divide"] = "CustomSubsets";
    t.options["MaxBookletNumber"] = "MaxBookletNum_15";
    // 15 against 15 is still within the limit; 16 is the first count beyond it.
    t.options["SheetsPerSubsets"] = "15";
    EXPECT_FALSE(IsBookletSubsetOverLimit(&model.data));
    t.options["SheetsPerSubsets"] = "16";
    EXPECT_TRUE(IsBookletSubsetOverLimit(&model.data));
    t.options["MaxBookletNumber"] = "MaxBookletNum_";
    EXPECT_FALSE(IsBookletSubsetOverLimit(&model.data)) << "a limit of 0 is no limit";
}

TEST_F(CBookletRulesTest, CustomSubsetsBeyondTheLimitLowerTheSubsetSize)
{
    // The table still has "Divide" at "NoSubsets", so the handler has to judge the option it is
    // asked about and not the stored one.
    CCstHandler_Divide divide(&rules, &model.data);
    CAnswer ps = Ask(divide, "Divide", "CustomSubsets");
    EXPECT_EQ(ps.action, 1) << "silent for PostScript";
    EXPECT_TRUE(ps.causes.empty());
    EXPECT_EQ(ps.solutions, Lowered("15"));

    // The handler object stays the same: the page language is looked up during the call, not when
    // the handler is built.
    t.options["PDLKind"] = "KVL";
    CAnswer kvl = Ask(divide, "Divide", "CustomSubsets");
    EXPECT_EQ(kvl.action, 3) << "a selection change for KVL";
    // The causes name the present 20 sheets; the lowered 15 appears in the solutions.
    EXPECT_EQ(kvl.causes, (std::vector<std::string>{"SheetsPerSubsets=20", "PageLayout=Booklet",
                                                     "Divide=CustomSubsets", "BookletFinishing=FoldAndStaple"}));
    EXPECT_EQ(kvl.solutions, Lowered("15"));

    struct CCase
    {
        const char* name;
        const char* feature;
        const char* value; // null: unreadable
        const char* option;
    };
    // Each row breaks one condition of the rule and leaves the others standing, so a failure
    // points at that condition. In the second row the requested option differs, not the table.
    const CCase unchanged[] = {
        {"within the limit", "SheetsPerSubsets", "15", "CustomSubsets"},
        {"automatic subsets", "SheetsPerSubsets", "20", "AutoSubsets"},
        {"folded only", "BookletFinishing", "Fold", "CustomSubsets"},
        {"no booklet", "PageLayout", "None", "CustomSubsets"},
        {"an unreadable limit", "MaxBookletNumber", nullptr, "CustomSubsets"},
        {"a limit without a number", "MaxBookletNumber", "MaxBookletNum_", "CustomSubsets"},
    };
    for (const CCase& c : unchanged) {
        SCOPED_TRACE(c.name);
        // Back to the over-limit starting point; otherwise the change made for the previous row
        // would carry over.
        SetUp();
        if (c.value)
            t.options[c.feature] = c.value;
        else
            t.options.erase(c.feature);
        CAnswer answer = Ask(divide, "Divide", c.option);
        EXPECT_EQ(answer.action, 0);
        EXPECT_TRUE(answer.solutions.empty());
    }
}

TEST_F(CBookletRulesTest, FoldAndStapleBeyondTheLimitIsLoweredForPostScriptOnly)
{
    t.options["Divide"] = "CustomSubsets";
    // With the stored finishing at "Off", "FoldAndStaple" can reach the rule through the requested
    // option alone.
    t.options["BookletFinishing"] = "Off";
    CCstHandler_BookletFinishing finishing(&rules, &model.data);
    CAnswer ps = Ask(finishing, "BookletFinishing", "FoldAndStaple");
    EXPECT_EQ(ps.action, 1);
    EXPECT_EQ(ps.solutions, Lowered("15"));
    // For both languages OverLimit fails at its first condition, so neither an explanation nor a
    // solution is added.
    for (const char* kind : {"KVL", "PCL"}) {
        t.options["PDLKind"] = kind;
        CAnswer other = Ask(finishing, "BookletFinishing", "FoldAndStaple");
        EXPECT_EQ(other.action, 0) << kind;
        EXPECT_TRUE(other.solutions.empty()) << kind;
    }
    t.options["PDLKind"] = "PS";
    // No number follows the underscore, which reads as 0 and therefore as no limit.
    t.options["MaxBookletNumber"] = "None_";
    EXPECT_TRUE(Ask(finishing, "BookletFinishing", "FoldAndStaple").solutions.empty()) << "no limit";
}

TEST_F(CBookletRulesTest, TheWrappedRefusalStands)
{
    // The double refuses this pair, so the lowering is not reached although the settings would
    // call for it.
    rules.lockRefusals.insert({"Divide", "CustomSubsets"});
    CCstHandler_Divide divide(&rules, &model.data);
    CFinalSolutionsInfo solutions;
    EXPECT_FALSE(divide.ChangeOption(nullptr, 0, "Divide", "CustomSubsets", &solutions));
}

TEST_F(CBookletRulesTest, ABiFoldAndStapleOfADividedPostScriptBookletIsLowered)
{
    // Unlike in the divide test, the stored "Divide" must be "CustomSubsets" here, because the
    // pending choice is the fold type.
    t.options["Divide"] = "CustomSubsets";
    CCstHandler_FoldingType folding(&rules, &model.data);
    CAnswer staple = Ask(folding, "FoldingType", "BiFoldAndStapleMultiple");
    EXPECT_EQ(staple.action, 1);
    EXPECT_EQ(staple.solutions, Lowered("15"));
    // The other fold type of the same group changes nothing, since the rule compares the option
    // exactly.
    EXPECT_TRUE(Ask(folding, "FoldingType", "BiFoldMutiple").solutions.empty());
    t.options["PDLKind"] = "KVL";
    EXPECT_TRUE(Ask(folding, "FoldingType", "BiFoldAndStapleMultiple").solutions.empty());
    t.options["PDLKind"] = "PS";
    t.options.erase("MaxBookletNumber");
    EXPECT_TRUE(Ask(folding, "FoldingType", "BiFoldAndStapleMultiple").solutions.empty())
        << "an unreadable limit lowers nothing";
}

TEST_F(CBookletRulesTest, AFoldGroupTitleIsDimmedWhenBothOfItsFoldTypesAre)
{
    CCstHandler_FoldingType folding(&rules, &model.data);
    // The title rule yields 0 or 9, so a 7 can come from the wrapped double alone.
    rules.featureLevels["Other"] = 7;
    struct CCase
    {
        const char* name;
        std::vector<std::pair<std::string, INT>> levels;
        INT title;
    };
    // The third row leaves one option out altogether. The fourth uses 10, which does not count as
    // dimmed because the level is compared for equality with 9.
    const CCase cases[] = {
        {"both dimmed", {{"BiFoldSingleInside", 9}, {"BiFoldSingleOutside", 9}}, 9},
        {"one available", {{"BiFoldSingleInside", 9}, {"BiFoldSingleOutside", 0}}, 0},
        {"one without an entry", {{"BiFoldSingleInside", 9}}, 0},
        {"hidden is not dimmed", {{"BiFoldSingleInside", 10}, {"BiFoldSingleOutside", 9}}, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        rules.optionLevels["FoldingType"] = c.levels;
        EXPECT_EQ(folding.GetFeatureConstraintLevel("BiFoldSingleTitle"), c.title);
        // None of the rows names an option of this group, so its title stays at 0 whatever the
        // first group does.
        EXPECT_EQ(folding.GetFeatureConstraintLevel("ZTriFoldSingleTitle"), 0);
    }
    rules.optionLevels["FoldingType"] = {{"ZTriFoldSingleInside", 9}, {"ZTriFoldSingleOutside", 9}};
    EXPECT_EQ(folding.GetFeatureConstraintLevel("ZTriFoldSingleTitle"), 9);
    EXPECT_EQ(folding.GetFeatureConstraintLevel("Other"), 7) << "any other feature: the wrapped answer";
}

TEST_F(CBookletRulesTest, TheCentreMarginIsShownInTheUsersUnit)
{
    // The range is in tenths of a millimetre, so it runs from 0 to 50 mm. Its ends matter below:
    // inch values are rounded strictly between them and cut elsewhere.
    t.featureAttributes[{"CenterMarginWidth", "*MinValue:"}] = {"0"};
    t.featureAttributes[{"CenterMarginWidth", "*MaxValue:"}] = {"500"};
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CSpinEditBox_CenterMarginWidth box(&owner, &model.data, nullptr, "SPN_D016_CenterMarginWidth", 0, 10, true);
    // ToShownValue takes the range from this display object, so it has to be attached and given
    // its feature before the conversions.
    box.SetAttachedObject(std::make_unique<CDspInfo_Value>(&model.data, nullptr));
    ASSERT_TRUE(box.GetAttachedObject()->SetFeature("CenterMarginWidth"));
    ASSERT_EQ(box.GetAttachedObject()->GetMaxValue(), 500);

    t.options["Units"] = "Inches";
    EXPECT_EQ(box.ToStoredValue(100), 250) << "1.00 inch: 25.4 mm, whole millimetres";
    EXPECT_EQ(box.ToStoredValue(2), 10) << "0.02 inch: 0.508 mm rounds up to 1 mm";
    EXPECT_EQ(box.ToShownValue(250), 100) << "25 mm inside the range: 0.98 inch rounds to 1.0";
    EXPECT_EQ(box.ToShownValue(-250), 90) << "the sign is dropped; outside the range the inch value is cut";
    EXPECT_EQ(box.ToShownValue(500), 190) << "at the maximum 1.968 inches is cut to 1.9";
    EXPECT_EQ(box.ToShownValue(0), 0);

    t.options["Units"] = "Millimeter";
    EXPECT_EQ(box.ToStoredValue(123), 123);
    EXPECT_EQ(box.ToShownValue(123), 123);
    // A unit that is neither inches nor millimetres yields 0 in both directions.
    t.options["Units"] = "Point";
    EXPECT_EQ(box.ToStoredValue(100), 0);
    EXPECT_EQ(box.ToShownValue(250), 0);
}

} // namespace
} // namespace Zqpf
