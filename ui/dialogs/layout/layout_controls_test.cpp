/*
 * Covers the image-order words, the page-layout group's handling of "Booklet", the layout tab's
 * defaults and two picture codes, all against a table-backed model. The display informations are
 * mostly tested directly, by changing an option and asking again, and the controls are tested for
 * attaching the right object once. A spy button records which defaults command is chosen without
 * running the sparing one.
 */
#include "ui/dialogs/layout/layout_controls.h"

#include "ui/controls/pictures/CBitmapCtrl_NupBooklet.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/dialogs/dialog_controls.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Zqpf {
namespace {

class CLayoutControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.data.SetDeviceModelMgr(&t);
        // "Booklet" sits in the middle on purpose, so leaving it out must move "Poster" from index
        // 2 to 1.
        t.Feature("PageLayout", {"None", "Booklet", "Poster"});
        // This order fixes the indexes used below: the two horizontal orders, which have words of
        // their own, are 0 and 2.
        t.Feature("ImageOrder", {"Regular_Horz", "Regular_Vert", "Converse_Horz", "Converse_Vert"});
        t.options["MultipleUp"] = "2Up";
        t.options["BookletLayout"] = "Off";
        model.data.strings[13423] = u"Left to Right";
        model.data.strings[13424] = u"Right to Left";
    }
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
};

TEST_F(CLayoutControlsTest, TheImageOrderSpeaksOfTwoPagesInItsOwnWords)
{
    CDspInfo_ImageOrder info(&model.data, u"Left to Right", u"Right to Left");
    ASSERT_TRUE(info.SetFeature("ImageOrder"));
    info.ReloadValue();
    ASSERT_EQ(info.GetOptionCount(), 4);
    EXPECT_EQ(info.GetOptionDisplayName(0), u"Left to Right");
    // A vertical order keeps its ordinary name even with two pages a sheet; the table builds such
    // names from feature and option.
    EXPECT_EQ(info.GetOptionDisplayName(1), u"ImageOrder Regular_Vert");
    EXPECT_EQ(info.GetOptionDisplayName(2), u"Right to Left");
    // No rebinding or reload follows, so the name must be worked out when it is asked for.
    t.options["MultipleUp"] = "4Up";
    EXPECT_EQ(info.GetOptionDisplayName(0), u"ImageOrder Regular_Horz");
    EXPECT_EQ(info.GetOptionDisplayName(2), u"ImageOrder Converse_Horz");
    t.options.erase("MultipleUp");
    EXPECT_EQ(info.GetOptionDisplayName(0), u"ImageOrder Regular_Horz") << "an unreadable count is not two";
}

TEST_F(CLayoutControlsTest, BothImageOrderBoxesTakeTheirOwnInformationOnce)
{
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CComboBox_ImageOrder plain(&owner, &model.data, nullptr, "CMB_T006_ImageOrder");
    CIconicComboBox_ImageOrder iconic(&owner, &model.data, nullptr, "CMB_T013_ImageOrder");
    // Both boxes go through the same steps because they share one binding function.
    for (CComboBox* box : {static_cast<CComboBox*>(&plain), static_cast<CComboBox*>(&iconic)}) {
        box->InitControl(nullptr);
        CDspInfo* first = box->GetAttachedObject();
        ASSERT_NE(dynamic_cast<CDspInfo_ImageOrder*>(first), nullptr);
        EXPECT_TRUE(box->InitControl(nullptr)) << "bound already";
        // The same pointer shows that the second call did not replace the object, which would have
        // thrown away its binding.
        EXPECT_EQ(box->GetAttachedObject(), first);
        // The box leaves its display information unbound without a layout, so the test binds it
        // before asking for names.
        ASSERT_TRUE(first->SetFeature("ImageOrder"));
        EXPECT_EQ(first->GetOptionDisplayName(2), u"Right to Left") << "the plug-in's text 13424";
    }
}

TEST_F(CLayoutControlsTest, ThePageLayoutGroupLeavesTheBookletToTheBookletSettings)
{
    CDspInfo_PageLayout info(&model.data, nullptr);
    ASSERT_TRUE(info.SetFeature("PageLayout"));
    ASSERT_EQ(info.GetOptionCount(), 2);
    EXPECT_EQ(info.GetOption(0), "None");
    EXPECT_EQ(info.GetOption(1), "Poster");
    EXPECT_EQ(info.GetOptionDisplayName(1), u"PageLayout Poster");
    EXPECT_FALSE(info.SetFeature("PageLayout")) << "bound already: the list stays";

    t.options["PageLayout"] = "Poster";
    // The selection starts at 0 after binding, so "Poster" at index 1 counts as a change, and the
    // repeated reload does not.
    EXPECT_TRUE(info.ReloadValue());
    EXPECT_EQ(info.GetSelectedIndex(), 1);
    EXPECT_FALSE(info.ReloadValue());
    t.options["PageLayout"] = "Booklet";
    // "Booklet" is not in the list, so the selection falls back from 1 to 0, which again is a
    // change.
    EXPECT_TRUE(info.ReloadValue());
    EXPECT_EQ(info.GetSelectedIndex(), 0) << "a booklet selects the first button";

    struct CCase
    {
        const char* name;
        const char* bookletLayout;
        const char* current;
        INT selected;
        bool applied;
        const char* after;
    };
    // Index 1 is "Poster". In the third case that choice is overruled and "Booklet" is written; in
    // the fourth nothing is written, yet the result is still true, unlike the second case, where
    // an unchanged option gives false.
    const CCase cases[] = {
        {"another button", "Off", "None", 1, true, "Poster"},
        {"the same button", "Off", "Poster", 1, false, "Poster"},
        {"booklet layout on: booklet whatever is picked", "On", "None", 1, true, "Booklet"},
        {"booklet layout on, booklet already", "On", "Booklet", 0, true, "Booklet"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["BookletLayout"] = c.bookletLayout;
        t.options["PageLayout"] = c.current;
        // Emptied after the options are set up, so the log holds just what ApplyValue writes.
        t.writes.clear();
        info.SetSelectedIndex(c.selected);
        EXPECT_EQ(info.ApplyValue(), c.applied);
        EXPECT_EQ(t.options["PageLayout"], c.after);
        // The log must be empty exactly when the option was already right, whatever ApplyValue
        // returned.
        EXPECT_EQ(t.writes.empty(), std::string(c.current) == c.after) << "written only when it changes";
    }
}

TEST_F(CLayoutControlsTest, ThePageLayoutGroupIsHiddenWithoutItsFeature)
{
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CRadioButtons_PageLayout group(&owner, &model.data, nullptr, "RBN_T006_PageLayout");
    EXPECT_FALSE(group.InitControl(nullptr)) << "no layout names its feature";
    EXPECT_NE(dynamic_cast<CDspInfo_PageLayout*>(group.GetAttachedObject()), nullptr);
    // True although the feature is still missing: the first call left its object attached, and
    // that alone is checked.
    EXPECT_TRUE(group.InitControl(nullptr));
}

// The layout tab's Defaults, seen from the command it chooses.
class CDefaultsSpy : public CButton_DefaultLayoutWatermark
{
public:
    using CButton_DefaultLayoutWatermark::CButton_DefaultLayoutWatermark;
    // Counts the call in place of running the command, so the table stays untouched on this path.
    void ExecuteDefaultFuncID1646() override { ++sparing; }
    int sparing = 0;
};

TEST_F(CLayoutControlsTest, TheLayoutDefaultsSpareOutsideValuesForPostScriptAndPcl)
{
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    struct CCase
    {
        const char* kind; // null: unreadable
        int sparing;
    };
    // The sparing command is expected for "PS" and "PCL"; another language, or none at all, takes
    // the plain defaults and leaves the count at 0.
    for (const CCase& c : {CCase{"PS", 1}, CCase{"PCL", 1}, CCase{"KVL", 0}, CCase{nullptr, 0}}) {
        SCOPED_TRACE(c.kind ? c.kind : "no page language");
        if (c.kind)
            t.options["PDLKind"] = c.kind;
        else
            t.options.erase("PDLKind");
        // Set again for each case, so that both paths are shown to leave the favourite's name
        // alone.
        t.options["FavoriteName"] = "Mine";
        CDefaultsSpy button(&owner, &model.data, nullptr, "BTN_T006_Defaults", "TAB_T006_LayoutWatermark");
        button.ExecuteDefault();
        EXPECT_EQ(button.sparing, c.sparing);
        EXPECT_EQ(t.options["FavoriteName"], "Mine");
    }
}

// The picture's codes of the layouts the tab shows, as its edge cases name them.
TEST_F(CLayoutControlsTest, ThePictureCodesOfTheLayoutTab)
{
    // The expected bitmap numbers are looked up by code in the same map, so the test depends on
    // the codes and not on the numbers.
    const CPictureCodeMap codes = MakeLayoutPictureCodes();
    // Replaces the whole table, including the options from SetUp, so the picture depends on just
    // the settings listed here.
    t.options = {{"PageLayout", "None"},       {"MultipleUp", "4Up"},         {"OutputColor", "Auto"},
                 {"Orientation", "Landscape"}, {"ImageOrder", "Regular_Vert"}, {"DrawOutlines", "On"},
                 {"ImageRotation", "Off"},     {"BookletFinishing", "Off"},   {"BindEdge", "LeftTop"},
                 {"Divide", "NoSubsets"}};
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CBitmapCtrl_NupBooklet picture(&owner, &model.data, nullptr, "BMP_T006_BookletFinishingBitmap");
    EXPECT_EQ(picture.GetBitmapId(), codes.at("C4LCBN"));
    // The same picture object is asked again after the settings are swapped, so its number has to
    // follow the model and not its first answer.
    t.options = {{"PageLayout", "Booklet"},  {"MultipleUp", "None"},   {"OutputColor", "Auto"},
                 {"BookletFinishing", "FoldAndStaple"}, {"Orientation", "Portrait"}, {"BindEdge", "LeftTop"},
                 {"Divide", "NoSubsets"},   {"ImageRotation", "Off"}, {"DrawOutlines", "Off"}};
    EXPECT_EQ(picture.GetBitmapId(), codes.at("CHPLCHN"));
}

} // namespace
} // namespace Zqpf
