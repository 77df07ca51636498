/*
 * Drives the tree tab through its public methods and the common UI's callback, against a table of
 * features held in memory and a layout text parsed for the test. The fixture fills the table, then
 * Rules parses the layout with a test's extra rules, and Tab builds the items from both, so
 * whatever shapes the items must be in place before Tab is called. Tests then either hand a
 * changed item to Callback directly or run a whole sheet in which simulated clicks and keys reach
 * the tab through the page's controls. Dialogs and menus are answered by hooks and settings shared
 * across tests, which SetUp and TearDown put back.
 */
#include "ui/controls/tree/CDspTreeTab.h"

#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/controls/testhelpers/tree_sheet.h"

#include "framework/foundation/strings.h"

#include "platform/compstui.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The tree of an Advanced tab: a heading over a list, a range and a push button; a node whose
// feature the model lacks (with a child); an entry that is no node; a list with an extension
// check box; a list with an extension push button over a child; a fixed feature whose extension
// push button is dropped, forcing what is below it; a range without bounds; Help and Defaults.
const std::string kTreeLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_Tree
}
*Tab: TAB_Tree
{
    *rcNameID: RESDLL.Layouts.5901
    *HelpTopic: tree.htm
    *ComboBox: CMB_BeforeTheTree
    {
        *Feature: Toner
    }
    *Tree: TRE_Root
    {
        *rcNameID: RESDLL.Layouts.5902
        *Node: ND_Paper
        {
            *rcNameID: RESDLL.Layouts.5903
            *Node: ND_Staple
            {
                *Feature: Staple
            }
            *Node: ND_Count
            {
                *Feature: Count
            }
            *Node: ND_Open
            {
                *Feature: OpenThing
            }
        }
        *Node: ND_Missing
        {
            *Feature: Gone
            *Node: ND_BelowMissing
            {
                *Feature: Toner
            }
        }
        *ComboBox: CMB_InTheTree
        {
            *Feature: Toner
        }
        *Node: ND_Duplex
        {
            *Feature: Duplex
            *SubNode: SN_Rotate
            {
                *Feature: Rotate
            }
        }
        *Node: ND_Finisher
        {
            *Feature: Finisher
            *SubNode: SN_FinisherSettings
            {
                *Feature: FinisherSettings
            }
            *Node: ND_Punch
            {
                *Feature: Punch
            }
        }
        *Node: ND_Locked
        {
            *Feature: Locked
            *SubNode: SN_LockedSettings
            {
                *Feature: FinisherSettings
            }
            *ComboBox: CMB_Forced
            {
                *Feature: Toner
            }
        }
        *Node: ND_Wide
        {
            *Feature: Wide
        }
        *Node: ND_Help
        {
            *Feature: Help
        }
        *Node: ND_Defaults
        {
            *Feature: Defaults
        }
        *Node: ND_T007_Detail
        {
            *rcNameID: RESDLL.Layouts.5904
        }
    }
}
*Menu: MN_AdvancedContextMenu
{
    *MenuItem: MC_Help
    {
        *Feature: ContextHelp
    }
}
*Dialog: DLG_Thing
{
}
*Dialog: DLG_Other
{
}
)";

// The table with the input and feature types of its features.
class CTreeTable : public plvtest::CControlsTable
{
public:
    // A feature missing here answers 11, which is none of the input types that give an option type
    // (2, 6 and 8). Rotate is left out: it appears as an extension check box, which needs no input
    // type.
    std::map<std::string, INT> inputTypes;
    // A feature missing here belongs to the document sheet, the kind of sheet the fixture's `info`
    // is made with, so just the exceptions are entered.
    std::map<std::string, INT> featureTypes;

    INT GetInputTypeString(const std::string& feature) override
    {
        const auto found = inputTypes.find(feature);
        return found == inputTypes.end() ? 11 : found->second;
    }
    INT GetFeatureTypeString(const std::string& feature) override
    {
        const auto found = featureTypes.find(feature);
        return found == featureTypes.end() ? CSystemUIInfo::kDocumentSheet : found->second;
    }
};

// The dialogs the tree opens: none is shown, each answers the test's answer.
std::vector<std::string>& OpenedDialogs()
{
    // Returned by reference to state that outlives a test: the list grows with every dialog opened
    // until SetUp clears it, so an expected list covers the whole test so far.
    return plvtest::AnsweredDialogs().opened;
}
INT_PTR& DialogAnswer()
{
    return plvtest::AnsweredDialogs().answer;
}
// What the dialog does to the settings while it is open.
std::function<void()>& WhileOpen()
{
    return plvtest::AnsweredDialogs().whileOpen;
}

// The tab under test with one change: it counts how often a page subclass is asked for, so a test
// can tell that activating the page made exactly one.
class CTestTreeTab : public CDspTreeTab
{
public:
    using CDspTreeTab::CDspTreeTab;
    std::unique_ptr<CTreeTabWindow> CreateTabSubClass(HWND page) override
    {
        ++subclassed;
        auto subclass = std::make_unique<CTreeTabWindow>();
        // The subclass is attached to the page before it is handed over; the caller owns it from
        // then on.
        subclass->SubclassWindow(page);
        return subclass;
    }
    int subclassed = 0;
};

// Holds the model, the table and the tab of one test. A test adjusts `t`, calls Rules if it needs
// rules of its own, then Tab, and after that reaches the items through Item, IndexOf, Callback or
// RunSheet.
class CTreeTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left", "Right", "Both"});
        t.Feature("Toner", {"Normal", "Save"});
        t.Feature("Duplex", {"Off", "On"});
        t.Feature("Rotate", {"Off", "On"});
        t.Feature("Finisher", {"None", "Stapler"});
        t.Feature("Punch", {"Off", "2Holes"});
        t.Feature("Locked", {"A", "B"});
        // These have a name in the model but no options to choose from; they exist so that nodes,
        // extensions and menu items can refer to them. The model has to know them, because a node
        // whose feature it does not list gets no item.
        for (const char* pseudo : {"OpenThing", "FinisherSettings", "Help", "Defaults", "ContextHelp"}) {
            t.options[pseudo] = "";
            t.featureNames[pseudo] = Utf8ToWString(pseudo);
        }
        // A range's value is the number itself as decimal text, not an option keyword. The stored
        // 5 differs from the default 1 set below, so restoring the defaults has something to
        // change here.
        t.options["Count"] = "5";
        t.featureNames["Count"] = u"&Count";
        t.featureAttributes[{"Count", "*MinValue:"}] = {"1"};
        t.featureAttributes[{"Count", "*MaxValue:"}] = {"999"};
        t.options["Wide"] = "0";
        t.featureNames["Wide"] = u"Wide";
        // A name in several parts: the part after "ND_Staple" is the text for that node. The item
        // of ND_Staple is therefore expected as "Stapling", with the ampersand dropped, and not as
        // "Staple".
        t.featureNames["Staple"] = u"&Staple\rND_Staple\r&Stapling";
        // An action is a list: the command first, then its argument, here the dialog's layout
        // name. Actions of a feature are keyed by feature and attribute, the one of Staple's
        // "Both" further down by feature, option and attribute.
        t.featureAttributes[{"OpenThing", "*Action:"}] = {"OpenDialog", "DLG_Thing"};
        t.featureAttributes[{"FinisherSettings", "*Action:"}] = {"OpenDialog", "DLG_Other"};
        t.featureAttributes[{"ContextHelp", "*Action:"}] = {"ContextHelp"};
        t.optionAttributes[{"Staple", "Both", "*Action:"}] = {"OpenDialog", "DLG_Thing"};
        for (const auto& [feature, option] :
             std::vector<std::pair<const char*, const char*>>{{"Staple", "None"},
                                                              {"Duplex", "Off"},
                                                              {"Rotate", "Off"},
                                                              {"Count", "1"},
                                                              {"Finisher", "None"}})
            t.featureAttributes[{feature, "DefaultOption"}] = {option};
        // Fixing Locked is what makes its node lose the extension push button, so that
        // SN_LockedSettings and CMB_Forced become items of their own.
        t.Lock("Locked", "A");
        // Spare and PrinterOnly appear nowhere in the layout. They differ in the sheet they belong
        // to, so a search for unplaced features must find Spare and pass over PrinterOnly.
        t.Feature("Spare", {"X", "Y"});
        t.Feature("PrinterOnly", {"P", "Q"});
        t.featureTypes["PrinterOnly"] = CSystemUIInfo::kDeviceSheet;
        for (const char* list : {"Staple", "Toner", "Duplex", "Finisher", "Punch", "Locked", "Spare"})
            t.inputTypes[list] = TVOT_COMBOBOX;
        for (const char* range : {"Count", "Wide"}) t.inputTypes[range] = TVOT_UDARROW;
        for (const char* push : {"OpenThing", "FinisherSettings", "Help", "Defaults"})
            t.inputTypes[push] = TVOT_PUSHBUTTON;
        data.libraries["Layout"] = u"L.DLL";
        data.libraries["String"] = u"S.DLL";
        OpenedDialogs().clear();
        DialogAnswer() = IDOK;
        WhileOpen() = nullptr;
        // Installed for both dialogs of the layout, so opening one records its name and returns
        // the test's answer without showing a window.
        m_dialogs.emplace(std::vector<std::string>{"DLG_Thing", "DLG_Other"}, &plvtest::MakeAnsweringDlg);
    }
    // The hooks and the dialog settings outlive the fixture, and some of them capture it or a
    // test's locals. They are cleared here even when a test stopped early at a failed ASSERT, or a
    // later test would call into a destroyed object.
    void TearDown() override
    {
        PlvSetDialogHook({});
        PlvSetMenuHook({});
        PlvSetMessageBoxHook(nullptr);
        m_dialogs.reset();
        WhileOpen() = nullptr;
    }
    // The rules and layout of `extra` and the tree layout take effect.
    void Rules(const std::string& extra = "") { model.Rules(kTreeLayout + extra, u"C:\\m\\tree.dxd"); }
    CTestTreeTab& Tab(bool permission = true)
    {
        // Loads the plain tree layout unless the test has already loaded its own rules. A second
        // call to Tab keeps whatever rules were loaded last.
        if (!model.description) Rules();
        // Replaces the tab of an earlier call and destroys it with its items, so an OPTITEM
        // reference or an option array taken before this must be fetched again.
        tab = std::make_unique<CTestTreeTab>(&info, &data, "TAB_Tree", permission);
        tab->LoadTabName();
        return *tab;
    }
    // The item of the node whose feature is `feature` (the first), its index in `index`.
    OPTITEM& Item(const std::string& feature, int* index = nullptr)
    {
        std::vector<OPTITEM>& items = tab->GetOptItems();
        for (size_t i = 0; i < items.size(); ++i) {
            const CTreeNodeRecord* node = CDspTreeTab::NodeOf(items[i]);
            // Compares the node's own feature, not its extension's. "FinisherSettings" thus finds
            // the item forced below ND_Locked and not Finisher, whose extension has the same
            // feature; "Toner" finds CMB_Forced, because its other entries in the tree get no
            // item.
            if (node && node->feature == feature) {
                if (index) *index = static_cast<int>(i);
                return items[i];
            }
        }
        // Reports the failure without ending the test and returns the first item, so the caller
        // still has a reference to work with. `index` is left as it was, which is why IndexOf then
        // answers -1.
        ADD_FAILURE() << "no item of " << feature;
        return items.front();
    }
    int IndexOf(const std::string& feature)
    {
        int index = -1;
        Item(feature, &index);
        return index;
    }
    // Calls the tab the way the common UI does, through the free callback with the tab in
    // UserData. `item` must belong to the current tab. Without a page there is no window to
    // notify, which suits tests that look only at the answer and the model.
    LONG Callback(WORD reason, OPTITEM* item, HWND page = nullptr)
    {
        CPSUICBPARAM param{};
        param.cbSize = sizeof(param);
        param.Reason = reason;
        param.hDlg = page;
        param.pOptItem = tab->GetOptItems().data();
        param.cOptItem = static_cast<WORD>(tab->GetOptItems().size());
        param.pCurItem = item;
        param.UserData = reinterpret_cast<ULONG_PTR>(tab.get());
        return TreeTabCallback(&param);
    }

    // The common UI's sheet with the tab's page; `user` acts on the page and ends the sheet.
    void RunSheet(const std::function<void(HWND sheet, HWND page)>& user)
    {
        plvtest::RunTreeSheet(info, *tab, u"Tree", user);
    }

    // The order of these members matters. `t` and `data` are references into `model`, so it must
    // come first; the tab is given pointers to `info` and `data`, so it is declared after them and
    // destroyed before them.
    plvtest::CControlsModelOver<CTreeTable> model;
    CTreeTable& t = model.table;
    plvtest::CControlsDataMgr& data = model.data;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    std::unique_ptr<CTestTreeTab> tab;
    std::optional<plvtest::CDialogStandIn> m_dialogs;
};

TEST_F(CTreeTabTest, BuildsOneItemPerNodeWithItsOptionTypeAndExtension)
{
    // Both values are set before Tab so that the items start from them. Right is the third option
    // of Staple, giving Sel 2, whereas a range's Sel is the number itself, giving 7.
    t.options["Staple"] = "Right";
    t.options["Count"] = "7";
    CDspTreeTab& tree = Tab();
    EXPECT_EQ(tree.GetRootEntry(), "TRE_Root");
    EXPECT_EQ(tree.GetTabTitle(), u"Advanced");
    EXPECT_EQ(tree.GetOptItemName(), u"Document Options");

    struct CRecord
    {
        std::u16string name;
        BYTE level;
        DWORD flags; // without OPTIF_CHANGED
        LONG sel;
        INT type; // -1 none
        WORD count;
        std::string extension;
    };
    // Rows follow the layout depth first, and the level counts from 1 directly below TRE_Root:
    // ND_Paper is 1, ND_Staple inside it 2. `count` is the number of OPTPARAMs: one per option of
    // a list, two for a range, one for a push button. ND_Missing takes ND_BelowMissing out with
    // it, and CMB_InTheTree is skipped because nothing above it forces its building.
    const std::vector<CRecord> expected = {
        {u"Paper", 1, OPTIF_CALLBACK, kTreeHeadingIcon, -1, 0, ""},
        {u"Stapling", 2, OPTIF_CALLBACK, 2, TVOT_COMBOBOX, 4, ""},
        {u"Count", 2, OPTIF_CALLBACK, 7, TVOT_UDARROW, 2, ""},
        {u"OpenThing", 2, OPTIF_CALLBACK, 0, TVOT_PUSHBUTTON, 1, ""},
        {u"Duplex", 1, OPTIF_CALLBACK, 0, TVOT_COMBOBOX, 2, "check box Rotate"},
        {u"Finisher", 1, OPTIF_CALLBACK | OPTIF_EXT_IS_EXTPUSH, 0, TVOT_COMBOBOX, 2, "push FinisherSettings"},
        {u"Punch", 2, OPTIF_CALLBACK, 0, TVOT_COMBOBOX, 2, ""},
        // A fixed feature's extension push button is dropped; everything below becomes an item.
        {u"Locked", 1, OPTIF_CALLBACK, 0, TVOT_COMBOBOX, 2, ""},
        {u"FinisherSettings", 2, OPTIF_CALLBACK, 0, TVOT_PUSHBUTTON, 1, ""},
        {u"Toner", 2, OPTIF_CALLBACK, 0, TVOT_COMBOBOX, 2, ""},
        {u"Wide", 1, OPTIF_CALLBACK, 0, TVOT_UDARROW, 2, ""},
        {u"Help", 1, OPTIF_CALLBACK, 0, TVOT_PUSHBUTTON, 1, ""},
        {u"Defaults", 1, OPTIF_CALLBACK, 0, TVOT_PUSHBUTTON, 1, ""},
        {u"Details", 1, OPTIF_CALLBACK, kTreeHeadingIcon, -1, 0, ""},
    };
    const std::vector<OPTITEM>& items = tree.GetOptItems();
    ASSERT_EQ(items.size(), expected.size())
        << "the missing feature's node and the entries that are no node are left out";
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(WStringToUtf8(expected[i].name));
        const OPTITEM& item = items[i];
        const CTreeNodeRecord* node = CDspTreeTab::NodeOf(item);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(item.cbSize, sizeof(OPTITEM));
        EXPECT_EQ(std::u16string(item.pName), expected[i].name);
        EXPECT_EQ(item.Level, expected[i].level);
        // Building ends with the items being brought in step with the model, which may mark some
        // of them as changed. That mark says nothing about the structure tested here, so it is
        // masked out.
        EXPECT_EQ(item.Flags & ~OPTIF_CHANGED, expected[i].flags);
        // Sel means something for lists (an option index), ranges (the number) and headings (the
        // heading icon), so it is compared for those alone.
        if (expected[i].type != TVOT_PUSHBUTTON) {
            EXPECT_EQ(item.Sel, expected[i].sel);
        }
        if (expected[i].type < 0) {
            EXPECT_EQ(item.pOptType, nullptr);
        } else {
            ASSERT_NE(item.pOptType, nullptr);
            EXPECT_EQ(item.pOptType->cbSize, sizeof(OPTTYPE));
            EXPECT_EQ(item.pOptType->Type, expected[i].type);
            EXPECT_EQ(item.pOptType->Count, expected[i].count);
            for (WORD p = 0; p < item.pOptType->Count; ++p)
                EXPECT_EQ(item.pOptType->pOptParam[p].cbSize, sizeof(OPTPARAM));
        }
        std::string extension;
        // In OPTITEM the push button and check box pointers share one union, and this flag tells
        // which of them is stored. It has to be tested first: a pointer read without it could be
        // taken for the wrong structure.
        if (item.Flags & OPTIF_EXT_IS_EXTPUSH) {
            ASSERT_NE(item.pExtPush, nullptr);
            EXPECT_EQ(item.pExtPush->cbSize, sizeof(EXTPUSH));
            EXPECT_EQ(std::u16string(item.pExtPush->pTitle), Utf8ToWString(node->extFeature));
            extension = "push " + node->extFeature;
        } else if (item.pExtChkBox) {
            EXPECT_EQ(item.pExtChkBox->cbSize, sizeof(EXTCHKBOX));
            EXPECT_EQ(std::u16string(item.pExtChkBox->pTitle), Utf8ToWString(node->extFeature));
            EXPECT_EQ(std::u16string(item.pExtChkBox->pCheckedName), Utf8ToWString(node->extFeature));
            // The field holds a string resource id in place of a pointer to text, so it is
            // compared as a number and must not be read as a string.
            EXPECT_EQ(reinterpret_cast<ULONG_PTR>(item.pExtChkBox->pSeparator), kTreeSeparatorString);
            extension = "check box " + node->extFeature;
        }
        EXPECT_EQ(extension, expected[i].extension);
    }
    // The option texts, the range's bounds and the push button's callback.
    const OPTITEM& staple = Item("Staple");
    EXPECT_EQ(std::u16string(staple.pOptType->pOptParam[3].pData), u"Staple Both");
    const OPTITEM& count = Item("Count");
    // IconID is unsigned and holds the minimum here. The cast to LONG brings back the sign,
    // without which the negative minimum of Wide below would not compare equal.
    EXPECT_EQ(static_cast<LONG>(count.pOptType->pOptParam[1].IconID), 1);
    EXPECT_EQ(count.pOptType->pOptParam[1].lParam, 999);
    const OPTITEM& wide = Item("Wide");
    EXPECT_EQ(static_cast<LONG>(wide.pOptType->pOptParam[1].IconID), std::numeric_limits<INT32>::min())
        << "a range without bounds takes the whole 32-bit range";
    EXPECT_EQ(wide.pOptType->pOptParam[1].lParam, std::numeric_limits<INT32>::max());
    const OPTPARAM& push = Item("OpenThing").pOptType->pOptParam[0];
    // With this style pData is the address of a function and not a text, so the common UI calls
    // the tab back when the button is pressed.
    EXPECT_EQ(push.Style, PUSHBUTTON_TYPE_CALLBACK);
    EXPECT_EQ(reinterpret_cast<const void*>(push.pData), reinterpret_cast<const void*>(&TreeTabCallback));
}

TEST_F(CTreeTabTest, DetailsItemsTakeTheSheetsFeaturesThatNoLayoutPlaces)
{
    CDspTreeTab& tree = Tab();
    std::vector<std::string> unplaced;
    tree.CollectUnplacedFeatures(unplaced);
    // Placed, or of the other sheet: everything else. Pseudo features are features too.
    EXPECT_EQ(unplaced, (std::vector<std::string>{"ContextHelp", "Spare"}))
        << "a menu outside the sheet places nothing";
    const size_t before = tree.GetOptItems().size();
    // Adds one item for ContextHelp and one for Spare, in the order of the list, so the last item
    // is Spare's.
    tree.AddDetailItems(unplaced);
    ASSERT_EQ(tree.GetOptItems().size(), before + 2);
    const OPTITEM& spare = tree.GetOptItems().back();
    EXPECT_EQ(spare.Level, 2) << "one below the details node";
    EXPECT_EQ(spare.Flags, OPTIF_CALLBACK);
    ASSERT_NE(spare.pOptType, nullptr);
    EXPECT_EQ(spare.pOptType->Count, 2);
    EXPECT_EQ(std::u16string(spare.pName), u"Spare");
}

TEST_F(CTreeTabTest, TheUserChangesItemsThroughTheRules)
{
    // The first rule refuses Punch.2Holes outright; the second turns Duplex to On without asking
    // whenever Finisher becomes Stapler. They are loaded before Tab, which would otherwise load
    // the layout without them.
    Rules(plvtest::RuleSet("NoPunch", {"LIST(Punch.2Holes,NOTALLOW,NONE,)"}) +
          plvtest::RuleSet("Finisher", {"LIST(Finisher.Stapler,SILENTCHANGE,Duplex.On,)"}));
    Tab();
    RunSheet([&](HWND sheet, HWND page) {
        EXPECT_EQ(tab->subclassed, 1) << "the page's subclass is made at its activation";
        // A number typed into the range goes to the model as its decimal text.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Count")));
        // The page shows the controls of the current item, so the item is picked before its
        // control is used. The same holds for every step below.
        const HWND edit = GetDlgItem(page, kCpsuiRangeId);
        PlvUserClick(edit);
        // End followed by Shift+Home selects the whole text, so the typed 300 replaces the 5
        // instead of being added to it. Leaving the field with Tab ends the entry.
        PlvUserKey(VK_END);
        PlvUserKey(VK_HOME, kPlvShift);
        PlvUserType(u"300");
        PlvUserTab();
        EXPECT_EQ(t.options["Count"], "300");

        // A list option through the rules: what they change with it shows at once.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Finisher")));
        EXPECT_TRUE(PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 1, true));
        EXPECT_EQ(t.options["Finisher"], "Stapler");
        EXPECT_EQ(t.options["Duplex"], "On");
        // Duplex was not touched by the user. Its item follows because accepting a selection
        // refreshes all the items and not just the picked one.
        EXPECT_EQ(Item("Duplex").Sel, 1);

        // A refused option leaves the model and the item as they were.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Punch")));
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 1, true);
        EXPECT_EQ(t.options["Punch"], "Off");
        EXPECT_EQ(Item("Punch").Sel, 0);

        // The extension check box picks the switch's "On" and "Off".
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Duplex")));
        PlvUserClick(GetDlgItem(page, kCpsuiExtCheckId));
        EXPECT_EQ(t.options["Rotate"], "On");
        PlvUserClick(GetDlgItem(page, kCpsuiExtCheckId));
        EXPECT_EQ(t.options["Rotate"], "Off");
        EXPECT_FALSE(Item("Duplex").Flags & OPTIF_ECB_CHECKED);

        // An option whose action opens a dialog opens it once it is taken.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Staple")));
        // Entry 3 is "Both", the one option of Staple with an action of its own.
        PlvUserPickComboEntry(GetDlgItem(page, kCpsuiListId), 3, true);
        EXPECT_EQ(t.options["Staple"], "Both");
        EXPECT_EQ(OpenedDialogs(), (std::vector<std::string>{"DLG_Thing"}));

        // The extension push button and the item's push button open theirs; OK marks the sheet.
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Finisher")));
        PlvUserClick(GetDlgItem(page, kCpsuiExtPushId));
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("OpenThing")));
        PlvUserClick(GetDlgItem(page, kCpsuiPushId));
        // The list still holds the dialog that the Staple option opened above. Finisher's
        // extension adds DLG_Other, and the push button of OpenThing adds DLG_Thing a second time.
        EXPECT_EQ(OpenedDialogs(), (std::vector<std::string>{"DLG_Thing", "DLG_Other", "DLG_Thing"}));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));

        // Defaults: every item's and extension's feature to its default.
        t.options["Rotate"] = "On";
        ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Defaults")));
        PlvUserClick(GetDlgItem(page, kCpsuiPushId));
        // The steps above left Staple at Both, Count at 300, Finisher at Stapler, and Duplex and
        // Rotate at On, so each of the five has to move. Rotate shows that extension features are
        // restored too.
        for (const auto& [feature, option] :
             std::vector<std::pair<std::string, std::string>>{{"Staple", "None"},
                                                              {"Count", "1"},
                                                              {"Finisher", "None"},
                                                              {"Duplex", "Off"},
                                                              {"Rotate", "Off"}})
            EXPECT_EQ(t.options[feature], option) << feature;
        EXPECT_EQ(Item("Count").Sel, 1);
    });
}

TEST_F(CTreeTabTest, AnOptionsDialogOpensOnlyWhenTheRulesTakeTheOption)
{
    Rules(plvtest::RuleSet("NoBoth", {"LIST(Staple.Both,NOTALLOW,NONE,)"}));
    Tab();
    OPTITEM& staple = Item("Staple");
    // The common UI writes the new selection into the item before it calls back, so the test does
    // the same. The tab must then either take it into the model or put the old value back.
    staple.Sel = 3;
    // The answer tells the common UI to show the items marked as changed again. It is needed
    // although the model stayed as it was, because the item still held the refused 3.
    EXPECT_EQ(Callback(CPSUICB_REASON_SEL_CHANGED, &staple), CPSUICB_ACTION_OPTIF_CHANGED)
        << "the refused selection is read back";
    EXPECT_EQ(staple.Sel, 0);
    EXPECT_TRUE(OpenedDialogs().empty());
    staple.Sel = 2;
    Callback(CPSUICB_REASON_SEL_CHANGED, &staple);
    EXPECT_EQ(t.options["Staple"], "Right");
    EXPECT_TRUE(OpenedDialogs().empty()) << "an option without an action opens nothing";
}

TEST_F(CTreeTabTest, AnActionNamingADialogTheLayoutLacksOpensNothing)
{
    // A push button, an extension push button and an option whose "*Action:" dangles.
    t.featureAttributes[{"OpenThing", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
    t.featureAttributes[{"FinisherSettings", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
    t.optionAttributes[{"Staple", "Both", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
    Tab();
    // A dialog that cannot be made does not count as one closed with OK, so neither button reports
    // a change.
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, &Item("OpenThing")), CPSUICB_ACTION_NONE);
    EXPECT_EQ(Callback(CPSUICB_REASON_EXTPUSH, &Item("Finisher")), CPSUICB_ACTION_NONE);
    OPTITEM& staple = Item("Staple");
    staple.Sel = 3;
    // The option is set before its dialog is looked up, so a missing dialog does not undo the
    // choice.
    Callback(CPSUICB_REASON_SEL_CHANGED, &staple);
    EXPECT_EQ(t.options["Staple"], "Both") << "the option itself is taken";
    EXPECT_TRUE(OpenedDialogs().empty());
}

TEST_F(CTreeTabTest, PushButtonsMarkTheSheetAfterOKAndDefaultsReportOnlyAChange)
{
    Tab();
    // The page's parent counts PSM_CHANGED, sent and posted.
    static int notices = 0;
    // The counter is static because a lambda used as a window procedure cannot capture. It
    // therefore keeps its value when the test is repeated and is reset here.
    notices = 0;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == PSM_CHANGED) ++notices;
        return DefWindowProcW(window, message, wParam, lParam);
    };
    wc.lpszClassName = u"TreeSheetParent";
    RegisterClassExW(&wc);
    const HWND sheet = CreateWindowExW(0, u"TreeSheetParent", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr);
    // The page is a child of the counting window because the changed notice goes to the page's
    // parent.
    const HWND page =
        CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 50, 50, sheet, nullptr, nullptr, nullptr);

    struct CCase
    {
        const char* name;
        const char* feature;
        WORD reason;
        INT_PTR answer;
        bool changeWhileOpen;
        LONG result;
        int sent;
        int posted;
    };
    // A refresh after OK decides between the two ways. If it finds nothing, the answer is 0 and
    // the notice is sent within the callback; if an item changed, the answer is 1 and the notice
    // is posted, arriving after the callback has returned. After Cancel there is neither, even if
    // the settings moved while the dialog was open.
    const CCase cases[] = {
        {"OK without a change: sent", "OpenThing", CPSUICB_REASON_PUSHBUTTON, IDOK, false, 0, 1, 0},
        {"OK with a change: posted", "OpenThing", CPSUICB_REASON_PUSHBUTTON, IDOK, true, 1, 0, 1},
        {"cancelled: nothing", "OpenThing", CPSUICB_REASON_PUSHBUTTON, IDCANCEL, true, 0, 0, 0},
        {"extension OK: sent", "Finisher", CPSUICB_REASON_EXTPUSH, IDOK, false, 0, 1, 0},
        {"extension cancelled: nothing", "Finisher", CPSUICB_REASON_EXTPUSH, IDCANCEL, false, 0, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["Staple"] = "None";
        // Brings the items back in step with Staple at None before each case. Otherwise the Left
        // set during an earlier case could be found as a change in this one. The counter is
        // cleared after it, so that it covers the callback alone.
        tab->RefreshItems();
        notices = 0;
        DialogAnswer() = c.answer;
        WhileOpen() =
            c.changeWhileOpen ? std::function<void()>([this] { t.options["Staple"] = "Left"; }) : nullptr;
        EXPECT_EQ(Callback(c.reason, &Item(c.feature), page), c.result);
        // Notices counted up to here were sent; posted ones wait in the queue until the messages
        // are pumped. With a change this gives 0 before and 1 after, so one was posted.
        const int sent = notices;
        PlvPumpMessages();
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(notices - sent, c.posted);
    }
    WhileOpen() = nullptr;
    // Defaults report a change only when the refresh found one.
    t.options["Staple"] = "Both";
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, &Item("Defaults"), page), CPSUICB_ACTION_OPTIF_CHANGED);
    EXPECT_EQ(t.options["Staple"], "None");
    // The first press has put the defaults in place, so the second finds nothing to change and
    // answers none.
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, &Item("Defaults"), page), CPSUICB_ACTION_NONE);
    // Help shows the tab's topic and changes nothing.
    const size_t help = PlvHtmlHelpCalls().size();
    EXPECT_EQ(Callback(CPSUICB_REASON_PUSHBUTTON, &Item("Help"), page), CPSUICB_ACTION_NONE);
    ASSERT_EQ(PlvHtmlHelpCalls().size(), help + 1);
    EXPECT_EQ(PlvHtmlHelpCalls().back().topic, u"tree.htm");
    DestroyWindow(sheet);
}

// The sheet's callback as apply-now meets it.
LONG_PTR g_setResultAnswer = 1;
// Answers the request to set the page's result with the value the test chose and any other request
// with 0. A chosen value of -1 plays a sheet that refuses the result.
LONG_PTR SetResultFunction(HANDLE, UINT function, LPARAM, LPARAM)
{
    return function == CPSFUNC_SET_RESULT ? g_setResultAnswer : 0;
}

TEST_F(CTreeTabTest, ApplyNowAnswersByPermissionAndTheSheetsResult)
{
    struct CCase
    {
        const char* name;
        bool permission;
        bool function;
        LONG_PTR setResult;
        LONG expected;
    };
    // Permission is decided first: without it the answer is none, although the sheet's function is
    // there and would accept. With permission, a missing function and a refused result both keep
    // the sheet open.
    const CCase cases[] = {
        {"no permission", false, true, 1, CPSUICB_ACTION_NONE},
        {"no sheet function", true, false, 1, CPSUICB_ACTION_NO_APPLY_EXIT},
        {"the result refused", true, true, -1, CPSUICB_ACTION_NO_APPLY_EXIT},
        {"applied", true, true, 1, CPSUICB_ACTION_ITEMS_APPLIED},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        info.sheetFunction = c.function ? &SetResultFunction : nullptr;
        g_setResultAnswer = c.setResult;
        Tab(c.permission);
        // Apply does not depend on the current item, so the first one, a heading, will do.
        EXPECT_EQ(Callback(CPSUICB_REASON_APPLYNOW, &tab->GetOptItems().front()), c.expected);
    }
    info.sheetFunction = nullptr;
    EXPECT_EQ(TreeTabCallback(nullptr), 0);
    // Zeroed, so UserData is null: the callback must notice that before it turns it into a tab.
    CPSUICBPARAM orphan{};
    orphan.Reason = CPSUICB_REASON_APPLYNOW;
    EXPECT_EQ(TreeTabCallback(&orphan), 0) << "no tab in UserData";
}

TEST_F(CTreeTabTest, OptionIconsAndFlagsFollowTheRulesAndTheWarningSetting)
{
    // One rule for each kind of answer, each on an option of its own, so that every icon and flag
    // below can be traced to a single rule.
    const std::string rules = plvtest::RuleSet("c", {"LIST(Toner.Normal,CHANGE,Duplex.On,)"}) +
                              plvtest::RuleSet("a", {"LIST(Staple.Left,SELECTION,Duplex.On,)"}) +
                              plvtest::RuleSet("m", {"LIST(Staple.Right,MARKED,Duplex.On,)"}) +
                              plvtest::RuleSet("n", {"LIST(Staple.Both,NOTALLOW,NONE,)"}) +
                              plvtest::RuleSet("d", {"LIST(Punch.2Holes,DIMOUT,NONE,)"}) +
                              plvtest::RuleSet("h", {"LIST(Finisher.Stapler,HIDE,NONE,)"});
    for (const bool warnings : {true, false}) {
        SCOPED_TRACE(warnings ? "warnings shown" : "warnings not shown");
        t.options["WarningDisplaying"] = warnings ? "Show" : "Hide";
        Rules(rules);
        Tab();
        // Fetched anew in each pass, since Tab has replaced the items and their option arrays.
        const OPTPARAM* staple = Item("Staple").pOptType->pOptParam;
        EXPECT_EQ(staple[0].IconID, kTreeOptionIcon);
        EXPECT_EQ(staple[0].Flags, 0);
        // This flag says that IconID holds an icon handle and not a resource id. The value is then
        // known only at run time, so the test checks that it is set and differs from the marked
        // one.
        EXPECT_EQ(staple[1].Flags, OPTPF_ICONID_AS_HICON) << "a selection warns whatever the setting";
        EXPECT_NE(staple[1].IconID, 0u);
        EXPECT_EQ(staple[2].Flags, OPTPF_ICONID_AS_HICON);
        EXPECT_NE(staple[2].IconID, 0u);
        EXPECT_NE(staple[2].IconID, staple[1].IconID) << "the marked icon is not the warning";
        EXPECT_EQ(staple[3].IconID, kTreeNotAllowedIcon);
        EXPECT_EQ(staple[3].Flags, 0);
        const OPTPARAM* toner = Item("Toner").pOptType->pOptParam;
        EXPECT_EQ(toner[0].Flags, warnings ? OPTPF_ICONID_AS_HICON : 0);
        // The warning setting decides for a CHANGE rule: the warning icon when it is shown, the
        // plain option icon when it is not.
        EXPECT_EQ(toner[0].IconID == kTreeOptionIcon, !warnings);
        EXPECT_EQ(Item("Punch").pOptType->pOptParam[1].Flags, OPTPF_DISABLED);
        EXPECT_EQ(Item("Finisher").pOptType->pOptParam[1].Flags, OPTPF_HIDE);
        EXPECT_EQ(Item("Finisher").pOptType->pOptParam[0].Flags, 0);
        // The refresh must recognise icons and flags it has already set; if setting them again
        // counted as a change, the page would be reported as changed after every callback.
        EXPECT_FALSE(tab->RefreshItems()) << "nothing changed since";
    }
}

TEST_F(CTreeTabTest, ItemStatesFollowTheRulesAndThePermission)
{
    const std::string rules = plvtest::RuleSet("Dim", {"LIST(Toner,DIMOUT,NONE,)"}) +
                              plvtest::RuleSet("Hide", {"LIST(Punch,HIDE,NONE,)"}) +
                              plvtest::RuleSet("DimExt", {"LIST(Rotate,DIMOUT,NONE,)"}) +
                              plvtest::RuleSet("HideExt", {"LIST(FinisherSettings,HIDE,NONE,)"});
    Rules(rules);
    Tab();
    EXPECT_TRUE(Item("Toner").Flags & OPTIF_DISABLED);
    EXPECT_TRUE(Item("Punch").Flags & OPTIF_HIDE);
    EXPECT_TRUE(Item("Duplex").Flags & OPTIF_EXT_DISABLED);
    // The rule names Rotate, the extension's feature, so the check box is dimmed while the list of
    // Duplex beside it stays usable.
    EXPECT_FALSE(Item("Duplex").Flags & OPTIF_DISABLED);
    EXPECT_TRUE(Item("Finisher").Flags & OPTIF_EXT_HIDE);
    // The rules let go: the states clear.
    Rules();
    // Reloading the rules is not enough: the handler works out its constraints anew, the tab is
    // given that handler, and the refresh then carries the result into the flags.
    model.handler->RefreshFeatureConstraints();
    tab->SetCstHandler(model.handler.get());
    tab->RefreshItems();
    for (const char* feature : {"Toner", "Punch", "Duplex", "Finisher"})
        EXPECT_EQ(Item(feature).Flags & (OPTIF_DISABLED | OPTIF_HIDE | OPTIF_EXT_DISABLED | OPTIF_EXT_HIDE),
                  0u)
            << feature;

    // Without permission only Help and the buttons that open dialogs stay usable.
    Tab(false);
    std::vector<std::string> usable;
    for (const OPTITEM& item : tab->GetOptItems())
        if (!(item.Flags & OPTIF_DISABLED)) usable.push_back(WStringToUtf8(item.pName));
    // Two of the three are buttons that open a dialog, where settings can still be looked at.
    // Defaults is a push button as well but would change settings, so it is disabled with the
    // lists and ranges.
    EXPECT_EQ(usable, (std::vector<std::string>{"OpenThing", "FinisherSettings", "Help"}));
    EXPECT_FALSE(tab->RefreshItems()) << "a refresh that finds nothing new reports nothing";
}

TEST_F(CTreeTabTest, TheTreeViewKeepsItsMarginsSwallowsTheRightButtonAndShowsHelp)
{
    Tab();
    RunSheet([&](HWND, HWND page) {
        const HWND tree = GetDlgItem(page, kCpsuiTreeViewId);
        ASSERT_TRUE(tree);
        RECT pageRect{}, treeRect{}, client{};
        GetWindowRect(page, &pageRect);
        GetWindowRect(tree, &treeRect);
        GetClientRect(page, &client);
        const LONG left = treeRect.left - pageRect.left, top = treeRect.top - pageRect.top;
        EXPECT_GT(left, 0);
        // Compares screen positions. With the page at 100, a client width of 300 and the tree from
        // 107 to 393, the left margin is 7 and the right one 100 + 300 - 393 = 7.
        EXPECT_EQ(pageRect.left + client.right - treeRect.right, left) << "the right margin is the left one";
        EXPECT_EQ(pageRect.top + client.bottom - treeRect.bottom, top) << "the bottom margin is the top one";
        EXPECT_EQ(tab->GetTreeViewSubClass().Window(), tree);

        // The selection is noted before the click and compared after it, since a swallowed right
        // button must not move it.
        const int selected = static_cast<int>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        EXPECT_EQ(SendMessageW(tree, WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5)), 0);
        EXPECT_EQ(static_cast<int>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), selected);

        // The record of help calls runs on across tests, so the test compares its growth and not
        // its size.
        const size_t help = PlvHtmlHelpCalls().size();
        HELPINFO helpInfo{};
        helpInfo.cbSize = sizeof(helpInfo);
        SendMessageW(tree, WM_HELP, 0, reinterpret_cast<LPARAM>(&helpInfo));
        ASSERT_EQ(PlvHtmlHelpCalls().size(), help + 1);
        EXPECT_EQ(PlvHtmlHelpCalls().back().topic, u"tree.htm");

        std::vector<std::u16string> shown;
        // Plays the user: notes the texts of the menu and picks the first entry, or nothing when
        // the menu is empty. It captures a local by reference, so it is removed straight after the
        // menu was shown.
        PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
            for (const PlvMenuItemShown& entry : showing.items) shown.push_back(entry.text);
            return showing.items.empty() ? 0 : showing.items.front().id;
        });
        SendMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(20, 20));
        PlvSetMenuHook({});
        EXPECT_EQ(shown, (std::vector<std::u16string>{u"ContextHelp"}));
        EXPECT_EQ(PlvHtmlHelpCalls().size(), help + 2) << "the context menu's help";
    });
}

TEST_F(CTreeTabTest, APushButtonsCaptionGetsTheEllipsisAndTheButtonFitsIt)
{
    for (const bool ellipsis : {true, false}) {
        SCOPED_TRACE(ellipsis ? "with string 4" : "without string 4");
        // Cleared so that the second pass really lacks string 4, which the first pass has set. It
        // is filled before Tab and the sheet, which take the text from here.
        data.strings.clear();
        if (ellipsis)
            data.strings[kTreeEllipsisString] =
                u" ... and a tail long enough that the button must grow to show it whole";
        Tab();
        RunSheet([&](HWND, HWND page) {
            const HWND button = GetDlgItem(page, kCpsuiPushId);
            ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("OpenThing")));
            RECT before{};
            GetWindowRect(button, &before);
            WCHAR text[128]{};
            GetWindowTextW(button, text, 128);
            // Without the string there is nothing to append: the button keeps the feature's name
            // and no fixed caption is set. The return leaves this pass's sheet, not the test.
            if (!ellipsis) {
                EXPECT_EQ(std::u16string(text), u"OpenThing") << "the caption stays";
                EXPECT_TRUE(tab->GetButtonSubClass().GetFixedCaption().empty());
                return;
            }
            EXPECT_EQ(std::u16string(text),
                      u"OpenThing ... and a tail long enough that the button must grow to show it whole");
            // The common UI shows the button anew for the item: it grows to its caption then.
            ShowWindow(button, SW_HIDE);
            // Hiding and showing makes the button visible anew, which is when its width is fitted.
            // The left edge must stay in place, so the button grows to the right.
            ShowWindow(button, SW_SHOW);
            RECT after{};
            GetWindowRect(button, &after);
            EXPECT_GT(after.right - after.left, before.right - before.left) << "widened to the caption";
            EXPECT_EQ(after.left, before.left);
            // The defaults button shows its own name.
            ASSERT_TRUE(PlvUserPickOptItem(page, IndexOf("Defaults")));
            // The page uses one push button for all items. Defaults opens no dialog, so the
            // caption fixed for OpenThing must be gone once this item is picked, or the old text
            // would stay on it.
            GetWindowTextW(button, text, 128);
            EXPECT_EQ(std::u16string(text), u"Defaults");
        });
    }
}

} // namespace
} // namespace Zqpf
