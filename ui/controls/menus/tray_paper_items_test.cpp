/*
 * Builds the tray-paper menu entry from made-up tray values and checks its texts, its states and
 * the writes a pick causes. SetUp describes a device with four numbered trays, Use overlays one
 * case's values and rules, and Entry then makes a fresh entry that reads them. Since the items are
 * filled when the entry is made, values and rules have to be set before Entry, Items or Texts is
 * called. Cases that loop call SetUp again, so that one round's values do not reach the next.
 */
#include "ui/controls/menus/CMenuItems_PaperInDevice.h"

#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/model/paper/tray_paper_text.h"

#include "platform/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// The entry is bound to PaperSize, so a rule that hid that whole feature would leave no entry at
// all.
const std::string kTrayItemsLayout = R"(
*Dialog: DLG_Fields
{
}
*Menu: MN_Paper
{
    *MenuItem: MI_PaperInDevice
    {
        *Feature: PaperSize
    }
}
)";

using CTrayValues = std::vector<std::pair<std::string, std::string>>;

// Holds a copy of the text, because the entry that prepared the item is gone by the time Items
// returns.
struct CTrayItem
{
    std::u16string text;
    UINT state;
};

class CTrayPaperItemsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        t.Feature("GetTrayInfomation", {"On", "Off"});
        t.Feature("TrayComposition", {"2Tray", "4TrayHC"});
        // Numbers follow this order with Auto left out: Tray1 is 1, Tray2 is 2, Bypass is 3 and
        // the option called Tray3 is read from the features ending in Tray4.
        t.Feature("InputBin", {"Auto", "Tray1", "Tray2", "Bypass", "Tray3"});
        t.Feature("PaperSize", {"A4", "A3", "Letter", "SpecifySize"});
        t.Feature("PaperType", {"Plain", "Thick", "Custom1"});
        t.Feature("PaperColor", {"White", "Yellow"});
        t.optionNames[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
        t.optionNames[{"PaperSize", "A3"}] = u"A3 (297 x 420 mm)";
        // An option named "unknown" adds no size text, so a tray with Letter reads just "White,
        // Plain".
        t.optionNames[{"PaperSize", "Letter"}] = u"unknown";
        t.optionNames[{"PaperType", "Plain"}] = u"Plain (80)";
        t.optionNames[{"PaperType", "Thick"}] = u"Thick (120 gsm)";
        t.optionNames[{"PaperType", "Custom1"}] = u"Custom 1";
        t.optionNames[{"PaperColor", "White"}] = u"White";
        t.optionNames[{"PaperColor", "Yellow"}] = u"Yellow";
        t.featureAttributes[{"Units", "DefaultOption"}] = {"Millimeter"};
        t.options["CustomPageWidth"] = "1000";
        t.options["CustomPageLength"] = "1000";
        // These strings name the brackets whose content can be cut from a name: "A3 (297 x 420
        // mm)" becomes "A3" and "Plain (80)" becomes "Plain".
        model.data.strings[kSizeBracketsText] = u"()";
        model.data.strings[kWeightBracketsText] = u"()";
        // Trays 1 and 2 hold A4 and A3; tray 3 is the bypass tray's number; tray 4 reports nothing
        // until a case fills it.
        for (const char* tray : {"1", "2", "3", "4"}) {
            t.options[std::string("PaperColor_Tray") + tray] = "White";
            t.options[std::string("PaperType_Tray") + tray] = "Plain";
        }
        t.options["PaperSize_Tray1"] = "A4";
        t.options["PaperSize_Tray2"] = "A3";
        // A valid size on purpose: if the bypass tray were listed by mistake, "100x148mm, White,
        // Plain" would turn up among the items.
        t.options["PaperSize_Tray3"] = "*Size:100000,148000";
        // Tray 4 keeps its colour and type but has no size, so it cannot be read in full and gives
        // no item.
        t.options.erase("PaperSize_Tray4");
    }
    void Use(const CTrayValues& values, const std::vector<std::string>& rules = {})
    {
        for (const auto& [feature, value] : values) t.options[feature] = value;
        std::string text = kTrayItemsLayout;
        // Each rule gets a set of its own, so two rules become R0 and R1 and do not share one set.
        for (size_t i = 0; i < rules.size(); ++i) text += RuleSet("R" + std::to_string(i), {rules[i]});
        model.Rules(text);
    }
    std::unique_ptr<CMenuEntry> Entry()
    {
        // 27 is the layout kind of a menu item, and items are numbered from 1, which is why the
        // cases pick with commands 1 and 2.
        return CCtrCreator(&info, &model.data).CreateMenuEntry(dialog, 27, "MI_PaperInDevice", 1);
    }
    std::vector<CTrayItem> Items()
    {
        std::unique_ptr<CMenuEntry> entry = Entry();
        std::vector<CTrayItem> out;
        // A wrong class is reported here, since plain option items could otherwise look like a
        // mere difference in texts.
        EXPECT_NE(dynamic_cast<CMenuItems_PaperInDevice*>(entry.get()), nullptr);
        if (!entry) return out;
        for (const MENUITEMINFOW& item : entry->GetPreparedItems())
            out.push_back({item.dwTypeData ? std::u16string(item.dwTypeData) : std::u16string(), item.fState});
        return out;
    }
    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> out;
        for (const CTrayItem& item : Items()) out.push_back(item.text);
        return out;
    }
    // The writes to the paper and custom-size features, in order.
    std::vector<std::pair<std::string, std::string>> PaperWrites(size_t from)
    {
        // Starts at the caller's mark and drops writes to other features, so a case sees just the
        // paper settings and the order they were made in.
        std::vector<std::pair<std::string, std::string>> out;
        for (size_t i = from; i < t.writes.size(); ++i) {
            const std::string& feature = t.writes[i].first;
            if (feature == "PaperSize" || feature == "PaperType" || feature == "PaperColor" ||
                feature == "CustomPageWidth" || feature == "CustomPageLength")
                out.push_back(t.writes[i]);
        }
        return out;
    }
};

// Each case names the tray values it changes; the other trays keep those of SetUp, which is why A3
// from tray 2 appears in several lists.
TEST_F(CTrayPaperItemsTest, EachTrayThatHoldsPaperGivesOneItem)
{
    struct CCase
    {
        const char* name;
        CTrayValues values;
        std::vector<std::u16string> items;
        const char* units = "Millimeter";
    };
    // An inch is 25400 micrometres: 218000 / 25400 is 8.58 and reads 8.5, 297000 / 25400 is 11.69
    // and reads 11.6. For 4294967295 the result is 169093.2, and working it out in tenths needs
    // more than 32 bits, since ten times the value does not fit. In millimetres the same number is
    // cut to 4294967.
    const CCase cases[] = {
        {"two trays with one paper give one item, with the full name of a size several trays hold",
         {{"PaperSize_Tray2", "A4"}, {"PaperSize_Tray4", "A3"}},
         {u"A4 (210 x 297 mm), White, Plain", u"A3, White, Plain"}},
        {"a custom size in millimetres, a custom type by its user's name",
         {{"PaperSize_Tray1", "*Size:210000,297000"}, {"PaperType_Tray1", "Custom1"}, {"Custom1_CustomName", "Card"}},
         {u"210x297mm, White, Card", u"A3, White, Plain"}},
        {"inches cut their tenths: 215900 and 218000 micrometres both read 8.5",
         {{"PaperSize_Tray1", "*Size:215900,279400"}, {"PaperSize_Tray2", "*Size:218000,297000"}},
         {u"8.5x11.0\", White, Plain", u"8.5x11.6\", White, Plain"},
         "Inches"},
        {"the largest sizes that fit 32 bits are computed whole",
         {{"PaperSize_Tray1", "*Size:4294967295,4294967295"}, {"PaperSize_Tray2", "*Size:4294967295,1"}},
         {u"169093.2x169093.2\", White, Plain", u"169093.2x0.0\", White, Plain"},
         "Inches"},
        {"the largest sizes in millimetres",
         {{"PaperSize_Tray1", "*Size:4294967295,4294967295"}},
         {u"4294967x4294967mm, White, Plain", u"A3, White, Plain"}},
        {"the bypass tray takes number 3 but gives no item",
         {{"PaperSize_Tray4", "*Size:182000,257000"}},
         {u"A4, White, Plain", u"A3, White, Plain", u"182x257mm, White, Plain"}},
        {"an empty tray feature gives no item, an unknown size name no size text",
         {{"PaperColor_Tray1", ""}, {"PaperSize_Tray2", "Letter"}},
         {u"White, Plain"}},
        {"*Undefined gives no item",
         {{"PaperType_Tray1", "*Undefined"}, {"PaperSize_Tray2", "*Undefined"}, {"PaperSize_Tray4", "A3"}},
         {u"A3, White, Plain"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Has to follow SetUp, which puts the unit back to Millimeter.
        t.featureAttributes[{"Units", "DefaultOption"}] = {c.units};
        Use(c.values);
        EXPECT_EQ(Texts(), c.items);
    }
}

// The form is strict: the exact prefix, two runs of digits and one comma, with no sign, blank or
// unit. 4294967296 is one more than 32 bits can hold, so it is refused and not wrapped to 0.
TEST_F(CTrayPaperItemsTest, AMalformedOrOversizedCustomSizeGivesNoItem)
{
    const char* const sizes[] = {
        "*Size:210000",           "*Size210000,297000",   "*Size,1:2",        "*Size:,297000",
        "*Size:210000,",          "*Size:-1,297000",      "*Size:+1,297000",  "*Size: 210000,297000",
        "*Size:210000,297000mm",  "*Size:4294967296,1",   "*Size:1,99999999999999999999", "*Sizes:1,2",
    };
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        SetUp();
        Use({{"PaperSize_Tray1", size}});
        // Tray 2 still gives its item, so one unreadable tray does not end the list.
        EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"A3, White, Plain"}));
    }
}

// The document's A3, Plain and Yellow match tray 2, whose colour is also dimmed, so one item has
// to carry both states. Tray 1 goes because its type is hidden, and tray 4 matches neither rule
// nor document.
TEST_F(CTrayPaperItemsTest, RulesHideOrGrayTraysAndTheCurrentPaperIsChecked)
{
    t.options["PaperSize"] = "A3";
    t.options["PaperType"] = "Plain";
    t.options["PaperColor"] = "Yellow";
    Use({{"PaperType_Tray1", "Thick"}, {"PaperColor_Tray2", "Yellow"}, {"PaperSize_Tray4", "*Size:182000,257000"}},
        {"LIST(PaperType.Thick,HIDE,NONE,)", "LIST(PaperColor.Yellow,DIMOUT,NONE,)"});
    const std::vector<CTrayItem> items = Items();
    ASSERT_EQ(items.size(), 2u) << "the hidden paper type leaves tray 1 out";
    EXPECT_EQ(items[0].text, u"A3, Yellow, Plain");
    EXPECT_EQ(items[0].state, MFS_GRAYED | MFS_CHECKED);
    EXPECT_EQ(items[1].text, u"182x257mm, White, Plain");
    EXPECT_EQ(items[1].state, 0u);
}

// Thick is neither hidden nor dimmed by NOTALLOW, so tray 2 is still offered and the refusal comes
// only when the pick is applied.
TEST_F(CTrayPaperItemsTest, APickSetsTheCustomSizeBeforeThePaperAndStopsAtTheFirstRefusal)
{
    Use({{"PaperSize_Tray1", "*Size:210000,297000"}, {"PaperColor_Tray1", "Yellow"}, {"PaperType_Tray2", "Thick"},
         {"PaperColor_Tray2", "Yellow"}},
        {"LIST(PaperType.Thick,NOTALLOW,NONE,)"});
    std::unique_ptr<CMenuEntry> entry = Entry();
    ASSERT_EQ(entry->GetPreparedItems().size(), 2u);
    // Marks the end of the writes made so far, so that just those of the next pick are compared.
    size_t from = t.writes.size();
    EXPECT_FALSE(entry->OnMenuCommand(0));
    EXPECT_TRUE(entry->OnMenuCommand(1));
    // The custom size is written in tenths of a millimetre: 210000 micrometres / 100 = 2100 and
    // 297000 / 100 = 2970. Both come before SpecifySize, so the dimensions are already in place
    // when the size is chosen.
    EXPECT_EQ(PaperWrites(from), (std::vector<std::pair<std::string, std::string>>{{"CustomPageWidth", "2100"},
                                                                                     {"CustomPageLength", "2970"},
                                                                                     {"PaperSize", "SpecifySize"},
                                                                                     {"PaperType", "Plain"},
                                                                                     {"PaperColor", "Yellow"}}));
    // Tray 2's Thick is refused: its size is set, the colour stays.
    from = t.writes.size();
    // True says that the command belonged to this entry, not that the whole paper was set.
    EXPECT_TRUE(entry->OnMenuCommand(2));
    // The size written before the refusal is not taken back, and the colour after it is not tried.
    EXPECT_EQ(PaperWrites(from), (std::vector<std::pair<std::string, std::string>>{{"PaperSize", "A3"}}));
    EXPECT_EQ(t.options["PaperSize"], "A3");
    EXPECT_EQ(t.options["PaperColor"], "Yellow");
    EXPECT_EQ(t.options["PaperType"], "Plain");
    // Two items own commands 1 and 2, so 0 and 3 are both left for someone else.
    EXPECT_FALSE(entry->OnMenuCommand(3)) << "past the items";
}

// Graying for lack of permission does not remove the check mark, so the user can still see which
// tray holds the document's paper.
TEST_F(CTrayPaperItemsTest, WithoutPermissionEveryTrayIsGrayedAndNothingIsApplied)
{
    info.canChange = false;
    t.options["PaperSize"] = "A3";
    Use({});
    std::unique_ptr<CMenuEntry> entry = Entry();
    ASSERT_EQ(entry->GetPreparedItems().size(), 2u);
    EXPECT_EQ(entry->GetPreparedItems()[0].fState, MFS_GRAYED);
    EXPECT_EQ(entry->GetPreparedItems()[1].fState, MFS_GRAYED | MFS_CHECKED);
    const size_t from = t.writes.size();
    // The command counts as handled although it writes nothing.
    EXPECT_TRUE(entry->OnMenuCommand(1));
    EXPECT_TRUE(PaperWrites(from).empty());
    EXPECT_EQ(t.options["PaperSize"], "A3");
}

TEST_F(CTrayPaperItemsTest, NoItemsWhileTheDriverDoesNotTalkToTheDevice)
{
    // Each value on its own has to empty the menu, while the remaining settings stay as SetUp left
    // them.
    const CTrayValues cases[] = {
        {{"GetTrayInfomation", "Off"}},
        {{"IsIEProtectedProcess", "True"}},
        {{"pfsst_FeatureSet", "Standard"}},
    };
    for (const CTrayValues& values : cases) {
        SCOPED_TRACE(values.front().first);
        // Puts back the previous round's value; otherwise a later case could pass because of an
        // earlier one.
        SetUp();
        Use(values);
        EXPECT_TRUE(Items().empty());
    }
}

TEST_F(CTrayPaperItemsTest, TrayNumbersFollowTheTrayComposition)
{
    // With "4TrayHC" the third and fourth listed trays are trays 5 and 6.
    t.Feature("TrayComposition", {"4TrayHC"});
    // No Bypass is listed here, so the jump from tray 2 to tray 5 comes from the composition
    // alone.
    t.Feature("InputBin", {"Tray1", "Tray2", "Tray3", "Tray4"});
    for (const char* tray : {"5", "6"}) {
        t.options[std::string("PaperSize_Tray") + tray] = "A4";
        t.options[std::string("PaperColor_Tray") + tray] = "Yellow";
        t.options[std::string("PaperType_Tray") + tray] = "Plain";
    }
    Use({});
    // Trays 5 and 6 hold the same paper and share one item, which makes three items from four
    // trays. A4 is in more than one tray and keeps its full name. Reading tray 3 would have added
    // "100x148mm, White, Plain".
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"A4 (210 x 297 mm), White, Plain", u"A3, White, Plain",
                                                    u"A4 (210 x 297 mm), Yellow, Plain"}))
        << "trays 3 and 4 are not read";
}

} // namespace
} // namespace Zqpf
