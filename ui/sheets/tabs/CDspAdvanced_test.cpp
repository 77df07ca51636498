/*
 * Runs the Advanced tab against a table of invented printer settings, from the making of its tree
 * items to clicks in a live property sheet. The fixture fills the table, then Tab() builds the tab
 * from the layout text below. A test either reads the finished items directly or enters RunSheet,
 * whose callback plays the user on the page. Results are read back from the same table, from the
 * item list and from a shared record of opened dialogs. Settings that shape the tree have to be in
 * the table before Tab() is called.
 */
#include "ui/sheets/tabs/CDspAdvanced.h"

#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/controls/testhelpers/tree_sheet.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/compstui.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The Advanced tab's tree: a plain node, the document options over copies, offset stacking (with
// its extension button) and the tray rule, then the details heading; the page's three buttons;
// its context menu and the offset dialogs.
const std::string kAdvancedLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T007_Advanced
}
*Tab: TAB_T007_Advanced
{
    *rcNameID: RESDLL.Layouts.7007
    *HelpTopic: advanced.htm
    *Tree: TRE_T007_Advanced
    {
        *Node: ND_T007_Staple
        {
            *Feature: Staple
        }
        *Node: ND_T007_DocumentOption
        {
            *rcNameID: RESDLL.Layouts.7190
            *Node: ND_T007_Copies
            {
                *Feature: Copies
            }
            *Node: ND_T007_OffsetStacking
            {
                *Feature: OffsetStacking
                *SubNode: SN_T007_OffsetSettings
                {
                    *Feature: OffsetStackingSettings
                }
            }
            *Node: ND_T007_PaperTraySelectionMethod
            {
                *Feature: PaperTraySelectionMethod
            }
        }
        *Node: ND_T007_Detail
        {
            *rcNameID: RESDLL.Layouts.7191
        }
    }
    *PushButton: BTN_T007_Versions
    {
        *Feature: OpenVersions
    }
    *PushButton: BTN_T007_Defaults
    {
        *Feature: Defaults
    }
    *PushButton: BTN_T007_Help
    {
        *Feature: Help
    }
}
*Menu: MN_AdvancedContextMenu
{
    *MenuItem: MC_Help
    {
        *Feature: ContextHelp
    }
}
*Dialog: DLG_D043_SpecifyPage
{
}
*Dialog: DLG_D044_SpecifyCollate
{
}
*Dialog: DLG_D029_About
{
}
)";

// Settings table that answers the two questions about a feature's kind from test data, so that a
// test decides how a feature is edited and which sheet it belongs to.
class CAdvancedTable : public plvtest::CControlsTable
{
public:
    // Control type by feature name. SetUp fills it before the tab is built; a feature left out
    // falls back to 11 in the lookup below.
    std::map<std::string, INT> inputTypes;
    INT GetInputTypeString(const std::string& feature) override
    {
        // Uses find rather than operator[], so asking about an unknown feature adds no entry to
        // the map.
        const auto found = inputTypes.find(feature);
        return found == inputTypes.end() ? 11 : found->second;
    }
    // Reports each feature as one of the document sheet, the same kind that the fixture's `info`
    // is made with. Features without a layout item therefore count as the sheet's own and can turn
    // up below the details heading.
    INT GetFeatureTypeString(const std::string&) override { return CSystemUIInfo::kDocumentSheet; }
};

// Hands out a reference to the shared record, not a copy. It outlives a single test, which is why
// SetUp empties it; entries stand in the order of opening.
std::vector<std::string>& OpenedDialogs()
{
    return plvtest::AnsweredDialogs().opened;
}
INT_PTR& DialogAnswer()
{
    return plvtest::AnsweredDialogs().answer;
}

// Holds the settings, the sheet information and the tab under test, with helpers to find items and
// to drive a running sheet. Tests change `t` first and call Tab() afterwards.
class CDspAdvancedTest : public ::testing::Test
{
protected:
    // Describes a whole printer before any tab exists. The tests pick list entries by number, so
    // the order of the options given here is part of what they rely on.
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left"});
        // The positions matter: OffsetPerSet is entry 1, OffsetPerPage entry 2 and
        // OffsetPerCollate entry 3. Reordering them would make the picks by number open the wrong
        // dialog.
        t.Feature("OffsetStacking", {"None", "OffsetPerSet", "OffsetPerPage", "OffsetPerCollate"});
        t.Feature("PaperTraySelectionMethod", {"Driver", "Application"});
        t.Feature("DefaultSource", {"Auto", "FormSource"});
        // "Tray1" is the value the tray test starts from, so that a later "Auto" shows the rule at
        // work.
        t.Feature("InputBin", {"Tray1", "Auto"});
        t.Feature("PDLKind", {"PCL", "PS"});
        t.Feature("Quenlia", {"Off", "On"});
        for (const char* hidden : {"RESDLL", "PageRegion", "UseDocumentMonitor"}) t.Feature(hidden, {"Off", "On"});
        // Copies is a number and not a list: it gets a current value and a range of 1 to 999
        // instead of named options.
        t.options["Copies"] = "1";
        t.featureAttributes[{"Copies", "*MinValue:"}] = {"1"};
        t.featureAttributes[{"Copies", "*MaxValue:"}] = {"999"};
        // Names that stand for commands or state rather than printer choices. Each gets an empty
        // value and its own name as display text; "CurrentDisplay" is later read to see which tab
        // was activated.
        for (const char* pseudo : {"OffsetStackingSettings", "OpenVersions", "Defaults", "Help", "ContextHelp",
                                   "ActSetup", "CurrentDisplay"}) {
            t.options[pseudo] = "";
            t.featureNames[pseudo] = Utf8ToWString(pseudo);
        }
        // Has to follow the loop, which would otherwise overwrite it with the bare feature name.
        // The long text is what makes the Versions button wider than 50 units.
        t.featureNames["OpenVersions"] = u"Versions of the Printer Driver";
        t.featureAttributes[{"OffsetStackingSettings", "*Action:"}] = {"OffsetStackingSettings"};
        t.featureAttributes[{"OpenVersions", "*Action:"}] = {"OpenDialog", "DLG_D029_About"};
        t.featureAttributes[{"Defaults", "*Action:"}] = {"Default"};
        t.featureAttributes[{"ContextHelp", "*Action:"}] = {"ContextHelp"};
        // The value that the Defaults button is expected to restore after a test has changed
        // Staple to "Left".
        t.featureAttributes[{"Staple", "DefaultOption"}] = {"None"};
        t.featureAttributes[{"Staple", "*OEMDataType:"}] = {"OEMDM_MUST"};
        for (const char* list : {"Staple", "OffsetStacking", "PaperTraySelectionMethod", "DefaultSource", "InputBin",
                                 "PDLKind", "Quenlia", "RESDLL", "PageRegion", "UseDocumentMonitor"})
            t.inputTypes[list] = TVOT_COMBOBOX;
        // Copies needs the up-down control, since the unit text checked later sits in that
        // control's parameters.
        t.inputTypes["Copies"] = TVOT_UDARROW;
        t.inputTypes["OffsetStackingSettings"] = TVOT_PUSHBUTTON;
        data.strings[8235] = u"copies";
        // Matches the name given under RESDLL in the layout text, to which the layout's
        // `RESDLL.Layouts` ids refer.
        data.libraries["Layout"] = u"L.DLL";
        data.libraries["String"] = u"S.DLL";
        // Both the record and the answer are shared between tests, so a cancelled dialog in one
        // test must not carry over into the next.
        OpenedDialogs().clear();
        DialogAnswer() = IDOK;
        m_dialogs.emplace(std::vector<std::string>{"DLG_D043_SpecifyPage", "DLG_D044_SpecifyCollate", "DLG_D029_About"},
                          &plvtest::MakeAnsweringDlg);
    }
    // Clears the hooks even when a test stopped early. A menu hook may hold references to a test's
    // local variables, which are gone by now.
    void TearDown() override
    {
        PlvSetDialogHook({});
        PlvSetMenuHook({});
        m_dialogs.reset();
    }
    // Replaces the current tab with a new one; `permission` ends up deciding whether the Defaults
    // button is enabled. Items and pointers taken from the previous tab are invalid afterwards.
    // The layout is loaded just once per fixture, so calling this in a loop is cheap and keeps the
    // table's present values.
    CDspAdvanced& Tab(bool permission = true)
    {
        // One description for the process: the defaults commands keep its tab names.
        if (!model.handler) model.SharedRules(kAdvancedLayout);
        // The tab is given the addresses of `info` and `data`, so both have to outlive it.
        tab = std::make_unique<CDspAdvanced>(&info, &data, "TAB_T007_Advanced", permission);
        // Takes the place of the sheet's factory, which makes this call in the running program.
        // Tests that never open a sheet read their items straight after it.
        tab->LoadTabName();
        return *tab;
    }
    // Looks an item up by its displayed text, which suits headings that have no feature. `index`
    // is written only on a match, so callers start it at -1. The pointer is into the tab's own
    // list and lasts no longer than that list.
    const OPTITEM* Find(const std::u16string& name, int* index = nullptr)
    {
        const std::vector<OPTITEM>& items = tab->GetOptItems();
        for (size_t i = 0; i < items.size(); ++i) {
            // Items without a text are skipped, since building a string from a null pointer is
            // undefined.
            if (items[i].pName && std::u16string(items[i].pName) == name) {
                if (index) *index = static_cast<int>(i);
                return &items[i];
            }
        }
        return nullptr;
    }
    // Looks an item up by the feature of its layout node and gives the first match. When there is
    // none it records a failure and returns 0, so the test carries on with the first item but can
    // no longer pass.
    int IndexOf(const std::string& feature)
    {
        const std::vector<OPTITEM>& items = tab->GetOptItems();
        for (size_t i = 0; i < items.size(); ++i) {
            const CTreeNodeRecord* node = CDspTreeTab::NodeOf(items[i]);
            if (node && node->feature == feature) return static_cast<int>(i);
        }
        ADD_FAILURE() << "no item of " << feature;
        return 0;
    }
    // Shows the tab in a real sheet and calls `user` with the sheet and page windows. A failed
    // ASSERT inside the callback leaves the callback alone; statements after RunSheet still run.
    void RunSheet(const std::function<void(HWND sheet, HWND page)>& user)
    {
        plvtest::RunTreeSheet(info, *tab, u"Advanced", user);
    }
    // The page object exists once the page has its window, so this is called from RunSheet
    // callbacks. The cast gives null for any other kind of page object.
    CAdvancedTabSubClass* Page() { return dynamic_cast<CAdvancedTabSubClass*>(tab->GetTabSubClass()); }
    // The place of a page's button in its dialog units: x, y, width, height.
    static std::vector<long> Units(HWND page, HWND button)
    {
        // Measuring 1000 units at once gives the pixels per 1000 units, a scale fine enough to
        // convert back without large rounding errors.
        RECT scale{0, 0, 1000, 1000}, rect{};
        MapDialogRect(page, &scale);
        GetWindowRect(button, &rect);
        POINT origin{rect.left, rect.top};
        // GetWindowRect answers in screen coordinates, while a button's place is wanted relative
        // to the page's client area.
        ScreenToClient(page, &origin);
        // Adding half the divisor rounds to the nearest unit. With 1750 pixels per 1000 units, 87
        // pixels give (87000 + 875) / 1750 = 50, where plain division would give 49.
        const auto units = [](long pixels, long per) { return (pixels * 1000 + per / 2) / per; };
        return {units(origin.x, scale.right), units(origin.y, scale.bottom), units(rect.right - rect.left, scale.right),
                units(rect.bottom - rect.top, scale.bottom)};
    }

    // Declared first because `t` and `data` refer into it. Members are destroyed in reverse order,
    // so the tab goes before `info` and the model it uses.
    plvtest::CControlsModelOver<CAdvancedTable> model;
    CAdvancedTable& t = model.table;
    plvtest::CControlsDataMgr& data = model.data;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    std::unique_ptr<CDspAdvanced> tab;
    std::optional<plvtest::CDialogStandIn> m_dialogs;
};

TEST_F(CDspAdvancedTest, TheDocumentOptionsHeadingTheCopiesUnitAndTheRemainingFeaturesBelowDetails)
{
    CDspAdvanced& advanced = Tab();
    int heading = -1;
    const OPTITEM* options = Find(u"Document Options", &heading);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->Sel, 64066);
    EXPECT_EQ(options->pOptType, nullptr) << "a heading";
    // The changed mark is masked out, as it says nothing about the kind of item; the callback flag
    // must be the one that remains.
    EXPECT_EQ(options->Flags & ~OPTIF_CHANGED, static_cast<DWORD>(OPTIF_CALLBACK));
    EXPECT_EQ(options->Level, 1);
    const std::vector<OPTITEM>& items = advanced.GetOptItems();
    // Guards the three reads after the heading, at heading + 1 to heading + 3, from running past
    // the list.
    ASSERT_GT(items.size(), static_cast<size_t>(heading + 3));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(items[size_t(heading + i)].Level, 2) << "its children below it";
    EXPECT_EQ(CDspTreeTab::NodeOf(items[size_t(heading + 1)])->feature, "Copies");

    // The copies' number shows its unit.
    const OPTITEM& copies = items[size_t(IndexOf("Copies"))];
    ASSERT_NE(copies.pOptType, nullptr);
    // For an up-down control the first parameter's data is the text shown after the number.
    EXPECT_EQ(std::u16string(copies.pOptType->pOptParam[0].pData), u"copies");

    // The features no layout item places come below "Details", one level down; the placed ones
    // and the page's buttons' features do not.
    int details = -1;
    ASSERT_NE(Find(u"Details", &details), nullptr);
    std::vector<std::string> below;
    // Reading to the end of the list is right because the details node is the last one in the
    // layout's tree; a node placed after it would be taken for a remaining feature.
    for (size_t i = size_t(details) + 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Level, items[size_t(details)].Level + 1);
        below.push_back(CDspTreeTab::NodeOf(items[i])->feature);
    }
    // RESDLL and PageRegion are expected here although the user never sees them: hiding sets a
    // flag on the item and does not remove it from the list.
    for (const char* remaining : {"DefaultSource", "InputBin", "Quenlia", "RESDLL", "PageRegion"})
        EXPECT_NE(std::find(below.begin(), below.end(), remaining), below.end()) << remaining;
    // The first three are placed by tree nodes and the last two by the page's push buttons; both
    // ways count as placed.
    for (const char* placed : {"Staple", "Copies", "OffsetStacking", "OpenVersions", "Defaults"})
        EXPECT_EQ(std::find(below.begin(), below.end(), placed), below.end()) << placed;
}

TEST_F(CDspAdvancedTest, TheTabsHandlerHidesTheResourceThePageRegionAndTheMonitorWithoutItsClient)
{
    CDspAdvanced& advanced = Tab();
    ICstHandler* handler = advanced.GetCstHandler();
    ASSERT_NE(handler, nullptr);
    ASSERT_NE(handler, data.GetCstHandler()) << "the tab's own wraps the data manager's";
    ASSERT_FALSE(dynamic_cast<CCstHandler_Stelwick&>(*handler).HasJobMonitor()) << "no client on this machine";
    const struct
    {
        const char* feature;
        INT level;
    } cases[] = {{"RESDLL", 10}, {"PageRegion", 10}, {"UseDocumentMonitor", 10}, {"Staple", 0}, {"Quenlia", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(handler->GetFeatureConstraintLevel(c.feature), c.level) << c.feature;
        // Compares two truth values, so the flag must be set at level 10 and equally must be
        // missing at level 0.
        EXPECT_EQ((advanced.GetOptItems()[size_t(IndexOf(c.feature))].Flags & OPTIF_HIDE) != 0, c.level == 10)
            << c.feature;
    }
}

TEST_F(CDspAdvancedTest, TheDocumentMonitorsSwitchShowsWhenItsClientIsInstalled)
{
    // Must come before Tab(), because the handler looks for the client in its constructor and
    // keeps the answer.
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    CDspAdvanced& advanced = Tab();
    ICstHandler* handler = advanced.GetCstHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(dynamic_cast<CCstHandler_Stelwick&>(*handler).HasJobMonitor());
    EXPECT_EQ(handler->GetFeatureConstraintLevel("UseDocumentMonitor"), 0);
    EXPECT_FALSE(advanced.GetOptItems()[size_t(IndexOf("UseDocumentMonitor"))].Flags & OPTIF_HIDE);
    EXPECT_EQ(handler->GetFeatureConstraintLevel("RESDLL"), 10) << "still hidden";
}

TEST_F(CDspAdvancedTest, OffsetStackingOpensItsDialogAndCancelPutsTheOldOptionBack)
{
    // Set before the tab is built, so the item starts at entry 1, the selection that Cancel has to
    // bring back.
    t.options["OffsetStacking"] = "OffsetPerSet";
    Tab();
    RunSheet([&](HWND sheet, HWND page) {
        const int offset = IndexOf("OffsetStacking");
        // Cancelled: the option chosen before, in the model and in the tree.
        DialogAnswer() = IDCANCEL;
        // The list control edits whichever item is selected in the tree, so the item is picked
        // before an entry of the list.
        ASSERT_TRUE(PlvUserPickOptItem(page, offset));
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 3, true);
        EXPECT_EQ(OpenedDialogs(), std::vector<std::string>{"DLG_D044_SpecifyCollate"});
        EXPECT_EQ(t.options["OffsetStacking"], "OffsetPerSet");
        EXPECT_EQ(tab->GetOptItems()[size_t(offset)].Sel, 1);
        // Taken: the new option stays; the extension button opens its dialog again, OK marks the sheet.
        DialogAnswer() = IDOK;
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 2, true);
        EXPECT_EQ(t.options["OffsetStacking"], "OffsetPerPage");
        EXPECT_EQ(OpenedDialogs().back(), "DLG_D043_SpecifyPage");
        // Changing the option has already marked the page. Clearing that mark first means an
        // enabled Apply button can only come from the extension button's dialog.
        SendMessageW(sheet, PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
        ASSERT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        PlvUserClick(GetDlgItem(page, kCpsuiExtPushId));
        // Three in all: the cancelled collate dialog, the page dialog from the new choice, and the
        // page dialog again from the extension button.
        EXPECT_EQ(OpenedDialogs().size(), 3u);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW))) << "PSM_CHANGED after OK";
        // A value without a dialog opens none.
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 0, true);
        EXPECT_EQ(OpenedDialogs().size(), 3u);
    });
}

// Calls the tree callback directly with hand-made parameters, since a user working the list could
// not produce an old selection outside it.
TEST_F(CDspAdvancedTest, AnOldSelectionTheListDoesNotHoldKeepsTheNewOption)
{
    Tab();
    DialogAnswer() = IDCANCEL;
    OPTITEM& item = tab->GetOptItems()[size_t(IndexOf("OffsetStacking"))];
    item.Sel = 3;
    CPSUICBPARAM param{};
    param.cbSize = sizeof(param);
    param.Reason = CPSUICB_REASON_SEL_CHANGED;
    // The parameters carry the whole item array, and the current item has to be an element of that
    // same array, not a copy.
    param.pOptItem = tab->GetOptItems().data();
    param.cOptItem = static_cast<WORD>(tab->GetOptItems().size());
    param.pCurItem = &item;
    // The list has four options, 0 to 3, so 9 names none of them and there is nothing to go back
    // to even though the dialog is cancelled.
    param.OldSel = 9;
    // The callback is a plain function and finds its tab through this value.
    param.UserData = reinterpret_cast<ULONG_PTR>(tab.get());
    EXPECT_EQ(TreeTabCallback(&param), CPSUICB_ACTION_REINIT_ITEMS);
    EXPECT_EQ(OpenedDialogs(), std::vector<std::string>{"DLG_D044_SpecifyCollate"});
    EXPECT_EQ(t.options["OffsetStacking"], "OffsetPerCollate");
}

TEST_F(CDspAdvancedTest, TheApplicationsTrayRuleHoldsOnlyInAnApplicationsDocumentPropertiesWithoutPostScript)
{
    // The first row meets every condition of the rule. Each later row breaks exactly one: the
    // invocation type twice, then the printer language, then the source.
    const struct
    {
        INT invocation;
        const char* pdl;
        const char* source;
        const char* inputBin;
    } cases[] = {
        {3, "PCL", "FormSource", "Auto"}, {1, "PCL", "FormSource", "Tray1"}, {2, "PCL", "FormSource", "Tray1"},
        {3, "PS", "FormSource", "Tray1"}, {3, "PCL", "Auto", "Tray1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.invocation) + " " + c.pdl + " " + c.source);
        // The table keeps its values from one row to the next, so the method and the tray are put
        // back each time; otherwise an "Auto" from the first row would remain.
        t.options["PaperTraySelectionMethod"] = "Driver";
        t.options["InputBin"] = "Tray1";
        t.options["PDLKind"] = c.pdl;
        t.options["DefaultSource"] = c.source;
        info.invocationType = c.invocation;
        Tab();
        RunSheet([&](HWND, HWND page) {
            ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("PaperTraySelectionMethod")));
            PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 1, true);
            EXPECT_EQ(t.options["PaperTraySelectionMethod"], "Application");
        });
        EXPECT_EQ(t.options["InputBin"], c.inputBin);
    }
}

TEST_F(CDspAdvancedTest, ThePageMakesItsThreeButtonsBelowTheTreeAfterItsLargestId)
{
    for (const bool permission : {true, false}) {
        SCOPED_TRACE(permission ? "with permission" : "without permission");
        Tab(permission);
        RunSheet([&](HWND, HWND page) {
            CAdvancedTabSubClass* own = Page();
            ASSERT_NE(own, nullptr);
            const std::vector<HWND>& buttons = own->Buttons();
            ASSERT_EQ(buttons.size(), 3u);
            int largest = 0;
            // Walks the page's direct children and leaves the three new buttons out, giving the
            // largest id in use before they were made.
            for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                if (std::find(buttons.begin(), buttons.end(), child) == buttons.end())
                    largest = std::max(largest, GetDlgCtrlID(child));
            RECT scale{0, 0, 1000, 1000}, client{};
            MapDialogRect(page, &scale);
            GetClientRect(page, &client);
            const long width = (client.right * 1000 + scale.right / 2) / scale.right;
            const long height = (client.bottom * 1000 + scale.bottom / 2) / scale.bottom;
            const char* names[] = {"BTN_T007_Versions", "BTN_T007_Defaults", "BTN_T007_Help"};
            for (size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(names[i]);
                EXPECT_EQ(GetDlgCtrlID(buttons[i]), largest + 1 + int(i));
                EXPECT_EQ(own->ButtonOf(buttons[i])->GetName(), names[i]);
                EXPECT_EQ(own->ButtonOf(buttons[i])->GetControlWindow(), buttons[i]);
                EXPECT_EQ(own->ButtonOf(buttons[i])->GetTitleId(), largest + 1 + int(i));
            }
            const std::vector<long> versions = Units(page, buttons[0]);
            EXPECT_EQ(versions[0], 7);
            // A tolerance of one unit, because positions were rounded to pixels when the button
            // was placed and to units again here.
            EXPECT_NEAR(versions[1], height - 21, 1);
            EXPECT_GT(versions[2], 50) << "as wide as its long text";
            // On a page 250 units wide, Defaults runs from 139 to 189 and Help starts at 193,
            // which leaves a gap of 4 units between them.
            EXPECT_NEAR(Units(page, buttons[1])[0], width - 111, 1);
            EXPECT_NEAR(Units(page, buttons[1])[2], 50, 1);
            EXPECT_NEAR(Units(page, buttons[2])[0], width - 57, 1);
            EXPECT_NEAR(Units(page, buttons[2])[3], 14, 1);
            EXPECT_EQ(IsWindowEnabled(buttons[1]) != FALSE, permission);
            EXPECT_TRUE(IsWindowEnabled(buttons[0]));
            // The tree leaves the button row free.
            RECT tree{}, versionsRect{};
            // Both rectangles are in screen coordinates, so the tree's lower edge and the button's
            // upper edge compare directly.
            GetWindowRect(GetDlgItem(page, kCpsuiTreeViewId), &tree);
            GetWindowRect(buttons[0], &versionsRect);
            EXPECT_LE(tree.bottom, versionsRect.top);
        });
    }
}

TEST_F(CDspAdvancedTest, TheButtonsRunTheirActionsAndDefaultsRereadsTheItems)
{
    Tab();
    RunSheet([&](HWND, HWND page) {
        const std::vector<HWND> buttons = Page()->Buttons();
        ASSERT_EQ(buttons.size(), 3u);
        PlvUserClick(buttons[0]);
        EXPECT_EQ(OpenedDialogs(), std::vector<std::string>{"DLG_D029_About"});
        // Defaults reset the tab's settings, and the page's activation shows them in the tree.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Staple")));
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 1, true);
        ASSERT_EQ(t.options["Staple"], "Left");
        // Emptied so that the tab's name, found there after the click, must have been written by a
        // new activation and not by the one that opened the page.
        t.options["CurrentDisplay"] = "";
        PlvUserClick(buttons[1]);
        EXPECT_EQ(t.options["Staple"], "None");
        EXPECT_EQ(tab->GetOptItems()[size_t(IndexOf("Staple"))].Sel, 0);
        EXPECT_EQ(t.options["CurrentDisplay"], "TAB_T007_Advanced") << "PSN_SETACTIVE followed";
    });
}

TEST_F(CDspAdvancedTest, RightClickingThePageShowsTheTabsContextMenuAndAButtonItsOwn)
{
    Tab();
    RunSheet([&](HWND, HWND page) {
        std::vector<std::string> shown;
        // Runs whenever a menu is about to show and notes its name, or a placeholder if no menu
        // object is current. It refers to the local `shown`, so it is removed again before the
        // callback ends.
        PlvSetMenuHook([&](const PlvMenuShowing&) -> UINT {
            shown.push_back(CMenu::Shown() ? CMenu::Shown()->GetName() : std::string("(none)"));
            return 0;
        });
        const HWND tree = GetDlgItem(page, kCpsuiTreeViewId);
        // Sent to the page with the tree as the clicked window, then to the tree itself; both
        // routes have to end in the page's own menu.
        EXPECT_EQ(SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(20, 20)), 1);
        SendMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(20, 20));
        // Entries from this position on belong to the click on the button, whose menu must not be
        // the page's.
        const size_t before = shown.size();
        SendMessageW(page, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Page()->Buttons()[2]), MAKELPARAM(20, 20));
        PlvSetMenuHook({});
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0], "MN_AdvancedContextMenu");
        EXPECT_EQ(shown[1], "MN_AdvancedContextMenu");
        for (size_t i = before; i < shown.size(); ++i) EXPECT_NE(shown[i], "MN_AdvancedContextMenu");
    });
}

TEST_F(CDspAdvancedTest, MarkingOnAModelWithoutTheInteractionIsTurnedOffAtTheFirstActivationOnly)
{
    // Switched on before the sheet opens; the first activation has already taken place when the
    // callback starts, so the value is checked there without further steps.
    t.options["Quenlia"] = "On";
    Tab();
    RunSheet([&](HWND, HWND page) {
        EXPECT_EQ(t.options["Quenlia"], "Off");
        t.options["Quenlia"] = "On";
        // An activation notice made by hand, as the sheet would send it when the user returns to
        // the page. The option is set to "On" again beforehand, so a repeated correction would
        // show.
        NMHDR notice{page, 0, PSN_SETACTIVE};
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
        EXPECT_EQ(t.options["Quenlia"], "On") << "a later activation leaves it";
    });
}

} // namespace
} // namespace Zqpf
