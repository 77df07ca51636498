/*
 * Opens a document sheet's tab against a settings table filled by hand and checks what the opening
 * does to settings that cannot work. The table gets one margin set that fills its paper, one that
 * fits, and a poster too large for its sheets. PrepareSession then has to bring back the defaults
 * of the first set, leave the second alone and put up a single message about the poster.
 */
#include "ui/featurectrls/feature_controls.h"

#include "ui/controls/display/CDspBase.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/message_box.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

class CFirstTab final : public CDspBase
{
public:
    using CDspBase::CDspBase;
    INT_PTR Create() override { return 0; }
};

TEST(FeatureControlsTest, TheSheetsOpeningResetsMarginsAndChecksThePosterThroughThem)
{
    RegisterFeatureControls();
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    t.AddPaper("A4", 21000, 29700);
    t.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"29700", "0", "21000", "0"};
    t.options["PaperSize"] = "A4";
    t.options["PDLKind"] = "KVL";
    // A margin set as wide as its paper, and one that fits.
    for (const auto& [set, left] : {std::pair{"MarginsEntry1", "105"}, std::pair{"MarginsEntry2", "5"}}) {
        t.options[std::string(set) + "_PaperSize"] = "A4";
        for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"}) {
            t.options[set + std::string(side)] = left;
            t.featureAttributes[{set + std::string(side), "DefaultOption"}] = {"3"};
        }
    }
    // A poster whose page is larger than its four sheets.
    t.options["OutputPaperSize"] = "SameAsPaperSize";
    // At 250 % an A4 page grows to 525 by 742.5 mm, while two by two A4 sheets cover 420 by 594 mm
    // at most.
    t.options["ApplicationZoom"] = "On";
    t.options["SpecifyZoomValue"] = "250";
    t.options["PageLayout"] = "Poster";
    t.options["PosterMode"] = "P2x2";
    t.optionAttributes[{"PosterMode", "P2x2", "*DdmMap:"}] = {"0x0202"};
    model.Rules("");
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    info.invocationType = 2;
    plvtest::CControlHost host;
    // Counted beforehand, since the records may already hold messages of earlier tests.
    const size_t before = PlvMessageBoxRecords().size();
    CFirstTab tab(&info, &model.data, "TAB_T", true);
    ASSERT_TRUE(tab.PrepareSession(true, host.window));
    EXPECT_EQ(t.options["MarginsEntry1_Left"], "3");
    // Top and bottom of 105 add up to 210 and would fit a height of 297, yet the bottom goes back
    // too: the reset is not confined to the pair that fills the width.
    EXPECT_EQ(t.options["MarginsEntry1_Bottom"], "3");
    EXPECT_EQ(t.options["MarginsEntry2_Left"], "5");
    const std::vector<PlvMessageBoxRecord> records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.back().caption, u"Opening: Page Larger Than Poster");
}

} // namespace
} // namespace Zqpf
