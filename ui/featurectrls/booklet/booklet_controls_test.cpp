/*
 * Checks which booklet options the handler hides, and where the dual-colour hue box draws its
 * icon. The first test puts CCstHandler_Booklet over a rule table filled for each case and
 * compares the levels it reports. The second opens the real control, lets it draw into a memory
 * bitmap and reads single pixels back. Both build their model from description text, so feature
 * names in the layouts have to match those in the tables.
 */
#include "ui/featurectrls/booklet/booklet_controls.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/testing/cst_doubles.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <map>

namespace Zqpf {
namespace {

const std::string kButtonLayout = R"(
*Tab: TAB_T013_Basic
{
    *PushButton: BTN_T013_OpenPosterBooklet
    {
        *Feature: OpenPosterBooklet
    }
}
)";
// The same button without its feature line, so the lookup of the button's feature has nothing to
// give.
const std::string kBareButtonLayout = R"(
*Tab: TAB_T013_Basic
{
    *PushButton: BTN_T013_OpenPosterBooklet
    {
    }
}
)";

// A case states the levels the wrapped rules report, and the handler's answer is compared with the
// expected levels. For example "PageLayout" at 6 hides all three options at 10, whereas 5 still
// counts as selectable and hides none.
TEST(CCstHandlerBookletTest, HidesOnlyWhatItsFirstApplyingRuleHidesAndNeverLowers)
{
    using CLevels = std::map<std::string, INT>;
    struct CCase
    {
        const char* name;
        CLevels features;   // the levels the rules recorded for features
        CLevels layouts;    // "PageLayout"'s options
        CLevels finishings; // "BookletFinishing"'s options
        CLevels booklet;    // the description's own levels of "Booklet"
        CLevels expected;   // of "On", "OnFold", "OnFoldAndStaple"
        // Chooses between the two layouts; only one case turns it off.
        bool buttonFeature = true;
    };
    const CLevels none{{"On", 0}, {"OnFold", 0}, {"OnFoldAndStaple", 0}};
    const CLevels all{{"On", 10}, {"OnFold", 10}, {"OnFoldAndStaple", 10}};
    // Several cases leave the option lists empty, which stands for rules that report nothing about
    // those options and so forbid nothing. Where two rules would apply, as with "PageLayout" at 6
    // and "BookletFinishing" at 9, the expected "On" at 10 shows that the earlier one decided.
    const CCase cases[] = {
        {"nothing forbids", {}, {{"Booklet", 0}}, {{"Fold", 0}, {"FoldAndStaple", 0}}, {}, none},
        {"the poster/booklet button dimmed", {{"OpenPosterBooklet", 9}}, {}, {}, {}, all},
        {"a button without feature: the next rules", {{"OpenPosterBooklet", 9}}, {}, {}, {}, none, false},
        {"page layout not allowed", {{"PageLayout", 6}}, {}, {}, {}, all},
        {"page layout hidden", {{"PageLayout", 10}}, {}, {}, {}, all},
        {"page layout marked is selectable", {{"PageLayout", 5}}, {}, {}, {}, none},
        {"the booklet layout dimmed", {}, {{"Booklet", 9}, {"Poster", 0}}, {}, {}, all},
        {"only the poster layout dimmed", {}, {{"Booklet", 0}, {"Poster", 9}}, {}, {}, none},
        {"booklet finishing dimmed",
         {{"BookletFinishing", 9}},
         {},
         {},
         {},
         {{"On", 0}, {"OnFold", 10}, {"OnFoldAndStaple", 10}}},
        {"only folding not allowed",
         {},
         {},
         {{"Fold", 6}, {"FoldAndStaple", 0}},
         {},
         {{"On", 0}, {"OnFold", 10}, {"OnFoldAndStaple", 0}}},
        {"only fold and staple hidden",
         {},
         {},
         {{"Fold", 3}, {"FoldAndStaple", 10}},
         {},
         {{"On", 0}, {"OnFold", 0}, {"OnFoldAndStaple", 10}}},
        {"the first rule ends the walk", {{"PageLayout", 6}, {"BookletFinishing", 9}}, {}, {}, {}, all},
        {"the description's own hiding stays",
         {},
         {},
         {{"Fold", 0}},
         {{"On", 10}, {"OnFold", 8}},
         {{"On", 10}, {"OnFold", 8}, {"OnFoldAndStaple", 0}}},
        {"a hiding never lowers a higher mark",
         {{"BookletFinishing", 9}},
         {},
         {},
         {{"OnFold", 10}},
         {{"On", 0}, {"OnFold", 10}, {"OnFoldAndStaple", 10}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CControlsModel model;
        model.Rules(c.buttonFeature ? kButtonLayout : kBareButtonLayout);
        plvtest::CTableCstHandler rules;
        rules.featureLevels.insert(c.features.begin(), c.features.end());
        for (const auto& [option, level] : c.layouts)
            rules.optionLevels["PageLayout"].emplace_back(option, level);
        for (const auto& [option, level] : c.finishings)
            rules.optionLevels["BookletFinishing"].emplace_back(option, level);
        // "Off" is always reported at 0, so that a hiding reaching too far would show.
        rules.optionLevels["Booklet"] = {{"Off", 0}};
        for (const auto& [option, level] : c.booklet)
            rules.optionLevels["Booklet"].emplace_back(option, level);
        CCstHandler_Booklet handler(&rules, &model.data);
        CCstOptionsInfo options;
        ASSERT_TRUE(handler.GetOptionConstraints(nullptr, 0, "Booklet", &options));
        // Options missing from the answer count as 0, because the handler adds entries only for
        // what it hides.
        CLevels got{{"On", 0}, {"OnFold", 0}, {"OnFoldAndStaple", 0}};
        // Starts at a value no case uses, so an "Off" dropped from the list fails the check as
        // well.
        INT off = -1;
        for (const CCstOptionLevel& entry : options.GetList()) {
            if (entry.option == "Off")
                off = entry.level;
            else
                got[entry.option] = entry.level;
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(off, 0) << "no other option is touched";
    }
}

// Adds nothing to the base; it only gives the test a suite name of its own.
class CDualColorHueTest : public plvtest::CFieldsDialogTest
{
};

// Two offsets are kept apart here: the icon's, seen in the pixels, and the text's, seen in the
// rectangle handed back.
TEST_F(CDualColorHueTest, TheIconStandsAtItsOwnOffsetAndTheTextWhereTheIconicBoxPutsIt)
{
    t.Feature("DualColorHue", {"Red", "Blue"});
    for (const char* option : {"Red", "Blue"})
        t.optionAttributes[{"DualColorHue", option, "*Icon:"}] = {"L.DLL=28709"};
    model.data.libraries["Layout"] = u"L.DLL";
    model.Rules(R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T013_Basic
{
    *ComboBox: CMB_T013_DualColorHue
    {
        *Resource: RESDLL.Layouts.130
        *Feature: DualColorHue
    }
}
)");
    auto* hue = Open<CIconicComboBox_DualColorHue>("CMB_T013_DualColorHue");
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a one-pixel monochrome
    // bitmap and one compatible with it would have no colours.
    const HBITMAP picture = CreateCompatibleBitmap(screen, 80, 40);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, picture);
    RECT all{0, 0, 80, 40};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // The white ground makes every pixel the icon does not touch recognisable.
    FillRect(dc, &all, white);
    DeleteObject(white);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.CtlID = 130;
    item.itemID = 0;
    item.hDC = dc;
    // The row starts at 10 so that an icon 3 pixels above it still lies inside the bitmap.
    item.rcItem = RECT{0, 10, 80, 40};
    hue->DrawOptionIcon(item);
    // The caller's rectangle moved as the iconic box moves it: 16 right, 1 down at 96 dpi.
    EXPECT_EQ(item.rcItem.left, 16);
    EXPECT_EQ(item.rcItem.top, 11);
    // The icon's corner 13 right of the row and 3 above it.
    EXPECT_EQ(GetPixel(dc, 13, 7), RGB(0, 0, 255));
    // The neighbours to the left and above are still white, so (13, 7) is the corner itself and
    // not some inner pixel: 0 + 13 across and 10 - 3 down.
    EXPECT_EQ(GetPixel(dc, 12, 7), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 13, 6), RGB(255, 255, 255));
    // The bitmap has to be deselected before it can be deleted.
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

} // namespace
} // namespace Zqpf
