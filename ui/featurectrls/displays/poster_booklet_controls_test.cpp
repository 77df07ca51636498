/*
 * Runs the two controls against a small dialog description and a test model. The first test types
 * a number, answers the message box if one is expected, and compares model and control; the second
 * checks the information text with and without a readable limit.
 */
#include "ui/featurectrls/displays/poster_booklet_controls.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

const std::string kDialogLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D061_PosterBooklet
{
    *SpinEditBox: SPN_D061_SheetsPerSubsets
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: SheetsPerSubsets
    }
    *StaticText: TXT_D061_CenterMarginInfo
    {
        *Resource: RESDLL.Layouts.111
        *Feature: CenterMarginInfo
    }
}
)";

class CPosterBookletDialogTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        // Both typed numbers, 15 and 16, lie between 1 and 50, so the folding limit alone decides
        // between them.
        Integer("SheetsPerSubsets", 1, 50, 10);
        t.Feature("MaxBookletNumber", {"MaxBookletNumber_15"});
        t.optionNames[{"MaxBookletNumber", "MaxBookletNumber_15"}] = u"15";
        t.options["CenterMarginInfo"] = "";
        t.featureNames["CenterMarginInfo"] = u"Up to %s sheets a subset";
        t.Feature("PageLayout", {"Booklet", "None"});
        t.Feature("Divide", {"CustomSubsets", "None"});
        t.Feature("BookletFinishing", {"FoldAndStaple", "Off"});
        t.Feature("FoldingType", {"Half", "Off"});
        model.Rules(kDialogLayout);
    }
};

TEST_F(CPosterBookletDialogTest, ASubsetBeyondTheFoldingLimitAsksToDropFoldAndStaple)
{
    struct CCase
    {
        const char* name;
        const char16_t* typed;
        int answer; // 0: no question expected
        const char* sheets;
        const char* finishing;
        const char* folding;
    };
    // The first case sits exactly on the limit of 15, which must not ask; 16 is the first number
    // that does.
    const CCase cases[] = {
        {"within the limit", u"15", 0, "15", "FoldAndStaple", "Half"},
        {"beyond it, accepted", u"16", IDYES, "16", "Off", "Off"},
        {"beyond it, refused", u"16", IDNO, "10", "FoldAndStaple", "Half"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its starting values again, because the accepted one leaves finishing and
        // folding at "Off".
        t.options["SheetsPerSubsets"] = "10";
        t.options["BookletFinishing"] = "FoldAndStaple";
        t.options["FoldingType"] = "Half";
        Open<CSpinEditBox_SheetsPerSubsets>("SPN_D061_SheetsPerSubsets");
        // Box records add up over the cases, so only the growth since this point is compared.
        const size_t before = PlvMessageBoxRecords().size();
        // The answer must be queued before Retype, as the question comes up while the edit is
        // being finished.
        if (c.answer) PlvQueueMessageBoxAnswer(c.answer);
        Retype(103, c.typed);
        EXPECT_EQ(PlvMessageBoxRecords().size() - before, c.answer ? 1u : 0u);
        EXPECT_EQ(t.options["SheetsPerSubsets"], c.sheets);
        // The control is checked as well as the model, because a refusal restores them in separate
        // steps.
        EXPECT_EQ(TextOf(103), Utf8ToWString(c.sheets));
        EXPECT_EQ(t.options["BookletFinishing"], c.finishing);
        EXPECT_EQ(t.options["FoldingType"], c.folding);
        CloseControls();
    }
}

TEST_F(CPosterBookletDialogTest, TheCentreMarginInformationNamesTheFoldingLimit)
{
    auto* info = Open<CStaticText_CenterMarginInfo>("TXT_D061_CenterMarginInfo",
                                                    std::string("DLG_D061_PosterBooklet"), 0);
    CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
    EXPECT_EQ(info->SyncFromFeature(refresh), 1);
    EXPECT_EQ(TextOf(111), u"Up to 15 sheets a subset");
    // With the option gone its read fails, and the second refresh must replace the earlier
    // sentence with an empty text.
    t.options.erase("MaxBookletNumber");
    info->SyncFromFeature(refresh);
    EXPECT_EQ(TextOf(111), u"");
}

} // namespace
} // namespace Zqpf
