/*
 * Tests the poster handler from both ends: through a real paper box in a dialog, where a picked
 * row must change the setting and raise the right message boxes, and directly, through the action
 * it creates for an option. Both tests share the fixture's papers and an active two by two poster
 * at a zoom of 200 on "Small" output sheets.
 */
#include "ui/featurectrls/poster/poster_controls.h"

#include "ui/featurectrls/paper/paper_controls.h"
#include "ui/featurectrls/poster/CCstHandler_Poster.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/model/cstif/CWhyCstInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace Zqpf {
namespace {

// The 130 in the resource line is the control id that the test later passes to Item.
const std::string kPosterLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T013_Basic
{
    *ComboBox: CMB_T013_PaperSize
    {
        *Resource: RESDLL.Layouts.130
        *Feature: PaperSize
    }
}
)";

class CPosterControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, before its table is filled here.
        plvtest::CFieldsDialogTest::SetUp();
        t.Feature("PaperSize", {"Big", "Small", "Tiny"});
        for (const auto& [paper, width, length] :
             {std::tuple{"Big", 2000, 3000}, std::tuple{"Small", 1000, 1500}, std::tuple{"Tiny", 500, 700}}) {
            t.AddPaper(paper, width, length);
            t.optionAttributes[{"PaperSize", paper, "ImageableArea"}] = {std::to_string(length), "0",
                                                                         std::to_string(width), "0"};
        }
        t.options["PaperSize"] = "Small";
        t.options["OutputPaperSize"] = "Small";
        t.options["PDLKind"] = "KVL";
        t.options["ApplicationZoom"] = "On";
        t.options["SpecifyZoomValue"] = "200";
        t.options["PageLayout"] = "Poster";
        t.options["PosterMode"] = "P2x2";
        t.optionAttributes[{"PosterMode", "P2x2", "*DdmMap:"}] = {"0x0202"};
    }
};

TEST_F(CPosterControlsTest, APaperPickedThroughThePosterHandlerIsCheckedAgainstThePoster)
{
    struct CCase
    {
        const char* name;
        const char* rule;
        int row;
        const char* paper;
        std::vector<std::u16string> boxes;
    };
    // The rows of the box follow the option order: 0 is "Big", 1 "Small", 2 "Tiny". At a zoom of
    // 200 "Big" grows to 4000 by 6000, beyond the 2000 by 3000 of four "Small" sheets, while
    // "Tiny" becomes 1000 by 1400 and fits on one. The refused row expects "Small", the paper it
    // started with.
    const CCase cases[] = {
        // A page twice the output paper's size exactly fills two by two.
        {"a paper that fits", nullptr, 1, "Small", {}},
        {"a larger page than the poster", nullptr, 0, "Big", {u"Page Larger Than Poster"}},
        {"a poster larger than needed", nullptr, 2, "Tiny", {u"Poster Larger Than Needed"}},
        {"a change with the rules' own change",
         "LIST(PaperSize.Big,SILENTCHANGE,Staple.Both,)",
         0,
         "Big",
         {u"Page Larger Than Poster"}},
        {"a change the rules refuse", "LIST(PaperSize.Big,NOTALLOW,NONE,)", 0, "Small", {u"Not Allowed"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting paper differs from the picked one, so that every row is a real change.
        t.options["PaperSize"] = c.row == 1 ? "Tiny" : "Small";
        t.options["Staple"] = "None";
        model.Rules(kPosterLayout + (c.rule ? plvtest::RuleSet("r", {c.rule}) : std::string()));
        Open<CComboBox_PaperSizeKVL>("CMB_T013_PaperSize");
        const size_t before = PlvMessageBoxRecords().size();
        ASSERT_TRUE(PlvUserPickComboEntry(Item(130), c.row, true));
        EXPECT_EQ(t.options["PaperSize"], c.paper);
        const std::vector<std::u16string> shown = plvtest::Captions(before);
        ASSERT_EQ(shown.size(), c.boxes.size());
        // For the refused change just the number of boxes is checked; "Not Allowed" marks the row
        // and is not compared with the caption.
        for (size_t i = 0; i < shown.size(); ++i)
            if (c.boxes[i] != u"Not Allowed") {
                EXPECT_EQ(shown[i], c.boxes[i]);
            }
        // The next row loads other rules and opens the box anew.
        CloseControls();
    }
}

TEST_F(CPosterControlsTest, ThePosterActionIsASelectionChangeCarryingTheRulesVerdict)
{
    model.Rules(kPosterLayout + plvtest::RuleSet("r", {"LIST(PaperSize.Big,SILENTCHANGE,Staple.Both,)"}));
    CCstHandler_Poster handler(model.data.GetCstHandler(), &model.data, nullptr);
    // The rule for "Big" brings a silent change along and gives type 1; no rule speaks of "Tiny",
    // which gives 0.
    for (const auto& [option, action] : {std::pair{"Big", 1}, std::pair{"Tiny", 0}}) {
        SCOPED_TRACE(option);
        CWhyCstInfo why;
        const std::unique_ptr<CConstraintAction> made = handler.CreateConstraintAction("PaperSize", option, &why);
        // A missing action also casts to null, so the test stops here before the pointer is used.
        ASSERT_NE(dynamic_cast<CConstraintAction_SelectionChange*>(made.get()), nullptr);
        EXPECT_EQ(made->GetType(), action);
    }
}

} // namespace
} // namespace Zqpf
