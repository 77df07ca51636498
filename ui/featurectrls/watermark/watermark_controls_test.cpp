/*
 * Exercises the watermark controls, the watermark menu and CWaterMarkList against a table of
 * features and options, `t`, and a dialog with a few child windows. A test sets options in `t`,
 * presses or syncs a control, then reads back the options, the recorded message boxes, the opened
 * dialogs and the posted notices. CWatermarkTabTest prepares the tab; CWatermarkMenuTest builds on
 * it with the summary box, its button and a hook that picks menu items. Answers to message boxes
 * have to be queued before the call that shows the box. Posted messages take effect once a test
 * runs its own message loop.
 */
#include "ui/featurectrls/watermark/watermark_controls.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/edits/CEditBox_Summary.h"

#include "ui/controls/display/CDspTab.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/menu_showing.h"
#include "ui/controls/watermarks/CWaterMarkList.h"
#include "ui/featurectrls/watermark/watermark_menus.h"

#include "framework/ddm/watermarks/CWaterMarkUserDef.h"

#include "framework/description/testhelpers/test_models.h"

#include "platform/menu.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {
namespace {

// These ids repeat the resource numbers of the layout below: "LST_T014_Watermark" resolves to 800
// there, and the list window is created with id 800. A change on one side alone would make
// GetDlgItem miss the window.
constexpr int kWatermarkListId = 800;
constexpr int kWatermarkNewId = 801;
constexpr int kWatermarkEditId = 802;
constexpr int kWatermarkDeleteId = 803;

// Resource numbers serve as dialog item ids. The Defaults button has a number but SetUp creates no
// window for it, and the editor's entries have none at all: they are here so that the Defaults
// command finds the editor's features.
const std::string kWatermarkLayout = plvtest::kFieldsLayout + R"(
*Tab: TAB_T014_WatermarkForm
{
    *ListBox: LST_T014_Watermark
    {
        *Resource: RESDLL.Layouts.800
        *Feature: Watermark
    }
    *PushButton: BTN_T014_NewWatermark
    {
        *Resource: RESDLL.Layouts.801
        *Feature: NewWatermark
    }
    *PushButton: BTN_T014_EditWatermark
    {
        *Resource: RESDLL.Layouts.802
        *Feature: EditWatermark
    }
    *PushButton: BTN_T014_DeleteWatermark
    {
        *Resource: RESDLL.Layouts.803
        *Feature: DeleteWatermark
    }
    *PushButton: BTN_T014_Defaults
    {
        *Resource: RESDLL.Layouts.3110
        *Feature: Defaults
    }
    *ComboBox: CMB_T014_Toner
    {
        *Feature: Toner
    }
}
*Dialog: DLG_D026_EditWatermark
{
    *ComboBox: CMB_D026_wmPosition
    {
        *Feature: wmPosition
    }
    *EditBox: EDT_D026_wmName
    {
        *Feature: wmName
    }
}
)";

std::vector<std::string>& OpenedDialogs()
{
    // One list for the whole process, so SetUp empties it and a test that looks at a second press
    // clears it in between.
    static std::vector<std::string> opened;
    return opened;
}

class CCancelledDialog : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    // Shows nothing: it records the name and returns IDOK at once, so a press that opens the
    // editor comes back without waiting for input.
    INT_PTR Open() override
    {
        OpenedDialogs().push_back(GetName());
        return IDOK;
    }
};

std::unique_ptr<CDspDlg> MakeCancelledDialog(const CDisplayRequest& r)
{
    return std::make_unique<CCancelledDialog>(r.owner, r.data, r.name, r.permission);
}

class CWatermarkTabTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        // The user's watermarks are kept under the printer's registry path.
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // Opened before the base SetUp and closed after the base TearDown, so the handle in `t` is
        // valid for as long as the model is in use.
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
        CFieldsDialogTest::SetUp();
        t.printer = printer;
        // Two predefined watermarks; "Watermark" leaves room for `userRoom` of the user's.
        t.Feature("WaterMarkDefaultList", {"WM1", "WM2"});
        // The key is the option "WM1", but the name given here is what "wmName" and the list work
        // with; the tests therefore speak of "Draft" and "Secret".
        t.optionAttributes[{"WaterMarkDefaultList", "WM1", "*Name:"}] = {"Draft"};
        t.optionAttributes[{"WaterMarkDefaultList", "WM2", "*Name:"}] = {"Secret"};
        // Three options less "None" leave room for two user watermarks; with the two predefined
        // ones the capacity is 4.
        t.Feature("Watermark", {"None", "Custom1", "Custom2"});
        t.featureAttributes[{"Watermark", "*DefaultOption:"}] = {"None"};
        t.optionNames[{"Watermark", "None"}] = u"(none)";
        t.options["wmName"] = "";
        t.Feature("UniversalEmphasisPrint", {"None", "On"});
        t.Feature("wmPosition", {"Center", "Top"});
        // Starts away from its default, "Center", so that a reset can be seen.
        t.options["wmPosition"] = "Top";
        t.featureAttributes[{"wmPosition", "DefaultOption"}] = {"Center"};
        t.featureAttributes[{"wmPosition", "*OEMDataType:"}] = {"PRINTERDATA"};
        for (const char* button : {"NewWatermark", "EditWatermark", "DeleteWatermark"}) {
            t.options[button] = "";
            // The feature name doubles as the text of the menu entry, which is why kActions
            // expects "NewWatermark" and the like.
            t.featureNames[button] = Utf8ToWString(button);
        }
        // New and Edit open the same dialog, so "IsNewWatermark" is what tells the two presses
        // apart.
        t.featureAttributes[{"NewWatermark", "*Action:"}] = {"OpenDialog", "DLG_D026_EditWatermark"};
        t.featureAttributes[{"EditWatermark", "*Action:"}] = {"OpenDialog", "DLG_D026_EditWatermark"};
        model.Rules(kWatermarkLayout);
        CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_HASSTRINGS, 5, 5, 120,
                        60, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kWatermarkListId)), nullptr,
                        nullptr);
        // The id gives the row: 801 lies at y = 5, 802 at 20 and 803 at 35, so buttons 14 units
        // high do not overlap.
        for (const int id : {kWatermarkNewId, kWatermarkEditId, kWatermarkDeleteId})
            CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 130, 5 + (id - kWatermarkNewId) * 15,
                            60, 14, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                            nullptr);
        OpenedDialogs().clear();
        // Until TearDown resets this, asking for the editor dialog yields a CCancelledDialog.
        m_dialogs.emplace(std::vector<std::string>{"DLG_D026_EditWatermark"}, &MakeCancelledDialog);
    }
    void TearDown() override
    {
        m_dialogs.reset();
        CFieldsDialogTest::TearDown();
        // The handle is null when SetUp stopped at one of its first assertions.
        if (printer) ClosePrinter(printer);
    }
    // Builds the record a click would give: the id in the low word, BN_CLICKED (0) in the high
    // word and the button's window in lParam. OnCommand is called directly, so a disabled window
    // does not stop the press.
    LRESULT Press(CCtrlBase* button)
    {
        CMsgInfo record(WM_COMMAND, static_cast<WPARAM>(button->GetControlId()),
                        reinterpret_cast<LPARAM>(button->GetControlWindow()), dialog);
        return button->OnCommand(record);
    }
    // Writing to `t` does not tell a control anything; this gives one control the settings change
    // that makes it read its feature again.
    void Sync(CCtrlBase* control)
    {
        CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
        control->SyncFromFeature(record);
    }
    const std::string tab = "TAB_T014_WatermarkForm";
    HANDLE printer = nullptr;
    std::optional<plvtest::CDialogStandIn> m_dialogs;
};

TEST_F(CWatermarkTabTest, NewOpensTheEditorOnlyWhileTheListHasRoom)
{
    auto* button = Open<CButton_NewWM>("BTN_T014_NewWatermark", tab);
    EXPECT_EQ(Press(button), 1);
    EXPECT_EQ(OpenedDialogs(), std::vector<std::string>{"DLG_D026_EditWatermark"});
    EXPECT_EQ(t.options["IsNewWatermark"], "True");

    // No room for the user's own: message 29, nothing opened.
    t.optionLists["Watermark"] = {"None"};
    // Set by hand, because the first press left "True" and the check below has to show that a
    // refused press does not write the option.
    t.options["IsNewWatermark"] = "False";
    OpenedDialogs().clear();
    // Records pile up, so the count before the press marks where the new ones begin.
    const size_t boxes = PlvMessageBoxRecords().size();
    EXPECT_EQ(Press(button), 1);
    EXPECT_TRUE(OpenedDialogs().empty());
    EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{u"Too Many Watermarks"});
    EXPECT_EQ(t.options["IsNewWatermark"], "False");

    // The list is still full here, and Edit opens all the same.
    auto* edit = Open<CButton_EditWM>("BTN_T014_EditWatermark", tab);
    Press(edit);
    EXPECT_EQ(OpenedDialogs(), std::vector<std::string>{"DLG_D026_EditWatermark"});
    EXPECT_EQ(t.options["IsNewWatermark"], "False");
}

TEST_F(CWatermarkTabTest, DeleteRefusesPredefinedWatermarksAndAsksFirst)
{
    auto* button = Open<CButton_DelWM>("BTN_T014_DeleteWatermark", tab);
    t.options["wmName"] = "Draft";
    Sync(button);
    EXPECT_FALSE(IsWindowEnabled(Item(kWatermarkDeleteId))) << "a predefined watermark";
    // "Mine" has not been saved, yet the button is enabled: the state depends on the name not
    // being predefined, not on its being a user watermark.
    t.options["wmName"] = "Mine";
    Sync(button);
    EXPECT_TRUE(IsWindowEnabled(Item(kWatermarkDeleteId)));

    struct CCase
    {
        const char* name;
        int answer;
        LRESULT result;
    };
    // Cancel skips the deletion and keeps the result at 1. OK tries to delete "Mine", which the
    // list does not hold, and that failure gives 0.
    const CCase cases[] = {
        {"Cancel", IDCANCEL, 1},
        {"OK, but no such user watermark", IDOK, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t boxes = PlvMessageBoxRecords().size();
        notices = 0;
        // Queued first, because the box is shown and answered inside Press.
        PlvQueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(Press(button), c.result);
        EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{u"Delete Watermark"});
        // The change is posted, not sent, so `notices` stays at 0 until this loop dispatches it.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        EXPECT_EQ(notices, 1) << "the change is posted either way";
    }
    // Looks at the state after the second case, since the Cancel path does not touch the focus.
    EXPECT_EQ(GetFocus(), Item(kWatermarkListId)) << "OK hands the focus to the list";
}

TEST_F(CWatermarkTabTest, ChoosingAWatermarkUnderEmphasisPrintAsksToSwitchItOff)
{
    auto* list = Open<CListBox_WaterMark>("LST_T014_Watermark");
    struct CCase
    {
        const char* name;
        const char* emphasis;
        int answer; // 0: no question
        const char* wmName;
        const char* emphasisAfter;
    };
    // With emphasis off the method returns before asking. Yes keeps "Draft" and turns emphasis to
    // "None"; No empties "wmName" and leaves emphasis "On".
    const CCase cases[] = {
        {"emphasis off", "None", 0, "Draft", "None"},
        {"Yes switches emphasis off", "On", IDYES, "Draft", "None"},
        {"No takes the watermark back", "On", IDNO, "", "On"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["wmName"] = "Draft";
        t.options["UniversalEmphasisPrint"] = c.emphasis;
        // ResolveEmphasisConflict looks at the selected index, not at "wmName", so the new name
        // has to be loaded first. ReloadValue may report no change when "Draft" is still selected
        // from the case before; an index other than 0 is then enough.
        ASSERT_TRUE(list->GetAttachedObject()->ReloadValue() ||
                    list->GetAttachedObject()->GetSelectedIndex() != 0);
        const size_t boxes = PlvMessageBoxRecords().size();
        // Nothing is queued when no question is expected, so no answer is left over for the next
        // case.
        if (c.answer) PlvQueueMessageBoxAnswer(c.answer);
        // True stands for the watermark taken back; both the case without a question and the Yes
        // case give false.
        EXPECT_EQ(list->ResolveEmphasisConflict(), c.answer == IDNO);
        EXPECT_EQ(PlvMessageBoxRecords().size() - boxes, c.answer ? 1u : 0u);
        EXPECT_EQ(t.options["wmName"], c.wmName);
        EXPECT_EQ(t.options["UniversalEmphasisPrint"], c.emphasisAfter);
    }
}

TEST_F(CWatermarkTabTest, ADoubleClickPressesEditOnlyWhileItIsEnabled)
{
    auto* list = Open<CListBox_WaterMark>("LST_T014_Watermark");
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        EnableWindow(Item(kWatermarkEditId), enabled);
        MSG message{};
        // Throws away what is pending without dispatching it, so a WM_COMMAND found below must
        // come from the double click.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        CMsgInfo record(WM_COMMAND, MAKEWPARAM(kWatermarkListId, LBN_DBLCLK),
                        reinterpret_cast<LPARAM>(Item(kWatermarkListId)), dialog);
        // 1 in both passes: the result tells whether the layout has an Edit button, and whether
        // that button is enabled shows just in the posted message.
        EXPECT_EQ(list->OnCommand(record), 1);
        const bool posted = PeekMessageW(&message, dialog, WM_COMMAND, WM_COMMAND, PM_REMOVE) != FALSE;
        EXPECT_EQ(posted, enabled);
        if (posted) {
            EXPECT_EQ(LOWORD(message.wParam), kWatermarkEditId);
        }
    }
}

TEST_F(CWatermarkTabTest, TheTabsDefaultsAlsoResetTheEditorsSettings)
{
    // With this action a press of the button leads to ExecuteDefault, where both resets take
    // place.
    t.featureAttributes[{"Defaults", "*Action:"}] = {"Default"};
    auto* defaults = Open<CButton_DefaultT014>("BTN_T014_Defaults", tab);
    // Makes sure the setting is off its default beforehand; otherwise the check for "Normal" would
    // prove nothing.
    ASSERT_EQ(t.options["Toner"], "Save");
    Press(defaults);
    EXPECT_EQ(t.options["Toner"], "Normal") << "the tab's own";
    EXPECT_EQ(t.options["wmPosition"], "Center") << "the editor's, though it is not open";
}

TEST_F(CWatermarkTabTest, TheListNamesTheWatermarksAfterNone)
{
    auto* list = Open<CListBox_WaterMark>("LST_T014_Watermark");
    CDspInfo* info = list->GetAttachedObject();
    ASSERT_NE(info, nullptr);
    std::vector<std::u16string> names;
    // Entry 0 is the display name of "None"; the names of the predefined watermarks follow in the
    // order of their feature's options.
    for (INT i = 0; i < info->GetOptionCount(); ++i) names.push_back(info->GetOptionDisplayName(i));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"(none)", u"Draft", u"Secret"}));
    CWaterMarkList* watermarks = CWaterMarkList::GetInstance(&model.data);
    EXPECT_TRUE(watermarks->IsPredefined(u"Secret"));
    EXPECT_FALSE(watermarks->IsPredefined(u"Mine"));
    // "None" is an entry of the list box but not a watermark, so three entries stand against a
    // count of 2.
    EXPECT_EQ(watermarks->GetCount(), 2u);
    EXPECT_EQ(watermarks->GetCapacity(&model.data), 4u);
    // A predefined name is protected both ways: it can be neither deleted nor saved over as the
    // user's own.
    EXPECT_EQ(watermarks->DeleteUserDefined(&model.data, u"Draft"), E_FAIL) << "not the user's";
    EXPECT_EQ(watermarks->SaveUserDefined(&model.data, u"Draft"), E_FAIL);
}

TEST_F(CWatermarkTabTest, TheUsersMarksFollowThePredefinedOnesAndGoOnDelete)
{
    // The editor's defaults, which every selection starts from, hold no name.
    t.featureAttributes[{"wmName", "DefaultOption"}] = {""};
    t.featureAttributes[{"wmName", "*OEMDataType:"}] = {"PRINTERDATA"};
    CWaterMarkList* list = CWaterMarkList::GetInstance(&model.data);
    // Saved against the alphabet, so the check below can tell stored order from sorted order.
    for (const char16_t* name : {u"Zeta", u"Alpha"}) ASSERT_EQ(list->SaveUserDefined(&model.data, name), S_OK);
    std::vector<std::u16string> names;
    EXPECT_EQ(list->GetNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Draft", u"Secret", u"Zeta", u"Alpha"})) << "stored order";
    // Two predefined and two of the user's: the list is now at its capacity of 4.
    EXPECT_EQ(list->GetCount(), 4u);

    struct CCase
    {
        const char* name;
        const char16_t* select;
        HRESULT result;
        std::string current;
    };
    // An unknown name fails and still empties "wmName", while an empty name succeeds, as choosing
    // no watermark is a valid choice.
    const CCase cases[] = {
        {"predefined", u"Secret", S_OK, "Secret"},
        {"the user's", u"Alpha", S_OK, "Alpha"},
        {"unknown", u"Nobody", E_FAIL, ""},
        {"none", u"", S_OK, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A value none of the cases expects, so an untouched option cannot pass for a written one.
        t.options["wmName"] = "stale";
        EXPECT_EQ(list->Select(&model.data, c.select), c.result);
        EXPECT_EQ(t.options["wmName"], c.current);
    }

    // The current watermark is one of those about to go, so the deletion has to clear the
    // selection too.
    t.options["wmName"] = "Zeta";
    EXPECT_EQ(list->DeleteAllUserDefined(&model.data), S_OK);
    EXPECT_EQ(t.options["wmName"], "") << "no watermark selected afterwards";
    EXPECT_EQ(list->GetNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Draft", u"Secret"}));
    EXPECT_EQ(list->DeleteUserDefined(&model.data, u""), E_FAIL);
}

// The print core's process serves every printer: a printer of another model and driver gets its
// own list, with its own predefined marks and its own user key, and no list keeps a facade.
TEST_F(CWatermarkTabTest, EachPrinterOfAProcessHasItsOwnList)
{
    // The subkey decides where the user's watermarks are stored: "PLV\Second" becomes
    // "Software\PLV\Second\WaterMark".
    t.globals["*RegSubKey:"] = "PLV\\Second";
    auto other = std::make_unique<plvtest::CControlsModel>();
    // Both models carry the same printer handle, so the handle alone cannot be what keeps their
    // lists apart.
    other->table.printer = printer;
    other->table.globals["*RegSubKey:"] = "PLV\\First";
    other->table.Feature("WaterMarkDefaultList", {"C1"});
    other->table.optionAttributes[{"WaterMarkDefaultList", "C1", "*Name:"}] = {"Confidential"};
    // Room for one user watermark here against two in the fixture's model, so a mix-up of the two
    // would also show in the capacity checked below.
    other->table.Feature("Watermark", {"None", "Custom1"});
    other->table.options["wmName"] = "";
    other->Rules(kWatermarkLayout);
    CWaterMarkList* first = CWaterMarkList::GetInstance(&other->data);
    ASSERT_EQ(first->SaveUserDefined(&other->data, u"Mine of the first"), S_OK);
    EXPECT_EQ(CWaterMarkUserDef::GetInstance(&other->data)->GetStorePath(), u"Software\\PLV\\First\\WaterMark");
    other.reset(); // the first printer's facade is gone before the second printer's list is used

    CWaterMarkList* second = CWaterMarkList::GetInstance(&model.data);
    EXPECT_NE(second, first);
    ASSERT_EQ(second->SaveUserDefined(&model.data, u"Mine of the second"), S_OK);
    EXPECT_EQ(CWaterMarkUserDef::GetInstance(&model.data)->GetStorePath(), u"Software\\PLV\\Second\\WaterMark");
    std::vector<std::u16string> names;
    EXPECT_EQ(second->GetNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Draft", u"Secret", u"Mine of the second"}));
    EXPECT_EQ(second->GetCapacity(&model.data), 4u);
    // GetNames needs no data manager, so the first list can still answer after its model is
    // destroyed. It also replaces what `names` held: the second printer's names are gone from the
    // result.
    EXPECT_EQ(first->GetNames(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Confidential", u"Mine of the first"}));
    EXPECT_FALSE(first->IsPredefined(u"Draft"));
    EXPECT_FALSE(second->IsPredefined(u"Confidential"));
    EXPECT_FALSE(second->IsUserDefined(u"Mine of the first"));
}

TEST_F(CWatermarkTabTest, ADocumentsWatermarkJoinsTheUsersListWhenThereIsRoom)
{
    t.featureAttributes[{"wmName", "*MaxLength:"}] = {"63"};
    t.featureAttributes[{"wmName", "DefaultOption"}] = {""};
    t.featureAttributes[{"wmName", "*OEMDataType:"}] = {"PRINTERDATA"};
    struct CCase
    {
        const char* name;
        std::vector<std::string> watermarkOptions; // the user's room: their count less one
        std::u16string caption;
        bool kept;
    };
    // The first case has a capacity of 2 + 1 = 3 and a count of 2, so the name fits. The second
    // has a capacity of 2, which the predefined ones fill.
    const CCase cases[] = {
        {"room: added", {"None", "Custom1"}, u"Watermark Added", true},
        {"no room: dropped", {"None"}, u"Watermark List Full", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.optionLists["Watermark"] = c.watermarkOptions;
        CWaterMarkList* list = CWaterMarkList::GetInstance(&model.data);
        // Removes what the case before, or an earlier run, may have stored. The result is ignored,
        // because the name is often not there.
        list->DeleteUserDefined(&model.data, u"From the document");
        // A name that is neither predefined nor the user's, as a document from elsewhere would
        // bring it.
        t.options["wmName"] = "From the document";
        const size_t boxes = PlvMessageBoxRecords().size();
        ReconcileCurrentWatermark(&model.data, dialog);
        EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{c.caption});
        EXPECT_EQ(list->IsUserDefined(u"From the document"), c.kept);
        EXPECT_EQ(t.options["wmName"], c.kept ? "From the document" : "");
        // Known now: not added again. (Its stored form lacks settings this table has not, so
        // the user is asked whether to keep the current ones.)
        if (!c.kept) continue;
        const UINT count = list->GetCount();
        const size_t after = PlvMessageBoxRecords().size();
        // Answers the question that the second call raises; Cancel must not change the number of
        // watermarks.
        PlvQueueMessageBoxAnswer(IDCANCEL);
        ReconcileCurrentWatermark(&model.data, dialog);
        EXPECT_EQ(list->GetCount(), count);
        EXPECT_EQ(plvtest::Captions(after), std::vector<std::u16string>{u"Watermark Changed"});
    }
    t.options["PaperSize"] = "A3";
    t.options["Orientation"] = "Landscape";
    // The preview has its own pair of options, copied from the document's paper size and
    // orientation at this call.
    SetWatermarkPreviewSettings(&model.data);
    EXPECT_EQ(t.options["wmPreviewPaperSize"], "A3");
    EXPECT_EQ(t.options["wmPreviewOrientation"], "Landscape");
}

// The Layout/Watermark tab's summary box and its button, and the menu they open: the names, a
// separator, then New, Edit and Delete.
const std::string kWatermarkMenuLayout = R"(
*Tab: TAB_T006_LayoutWatermark
{
    *EditBox: EDT_T006_Watermark
    {
        *Resource: RESDLL.Layouts.810
        *Feature: wmName
    }
    *PushButton: BTN_T006_Watermark
    {
        *Resource: RESDLL.Layouts.811
        *Feature: SelectWatermark
    }
}
*Menu: MN_SelectWatermark
{
    *MenuItem: MI_Watermark
    {
        *Feature: Watermark
    }
    *MenuSeparator: MS_T006_Names
    *MenuItem: MI_NewWatermark
    {
        *Feature: NewWatermark
    }
    *MenuItem: MI_EditWatermark
    {
        *Feature: EditWatermark
    }
    *MenuItem: MI_DeleteWatermark
    {
        *Feature: DeleteWatermark
    }
}
)";

// As with the tab's ids, these repeat the resource numbers 810 and 811 of the layout above.
constexpr int kSummaryId = 810;
constexpr int kSummaryButtonId = 811;

using plvtest::Shown;

// Adds the summary box, its button and the menu to the tab's fixture. The menu is not worked by
// hand: a hook receives what would be shown and returns the id to pick, or 0 for none.
class CWatermarkMenuTest : public CWatermarkTabTest
{
protected:
    void SetUp() override
    {
        CWatermarkTabTest::SetUp();
        // A failed ASSERT in the base SetUp leaves just that function, so without this test the
        // set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // Enters the watermark entries in the menu factory, through which the layout's MI_ names
        // become menu items.
        RegisterWatermarkControls();
        model.Rules(kWatermarkLayout + kWatermarkMenuLayout);
        model.data.strings[4] = u"...";
        // What the user watermarks keep.
        t.featureAttributes[{"wmName", "*MaxLength:"}] = {"63"};
        t.featureAttributes[{"wmName", "DefaultOption"}] = {""};
        t.featureAttributes[{"wmName", "*OEMDataType:"}] = {"PRINTERDATA"};
        CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY, 5, 70, 120, 14,
                        dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryId)), nullptr, nullptr);
        CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 130, 70, 20, 14, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSummaryButtonId)), nullptr, nullptr);
    }
    void TearDown() override
    {
        PlvSetMenuHook(nullptr);
        // User watermarks are kept in the registry and outlive the fixture, so "Mine" would turn
        // up in the next test. It is deleted while the printer is still open; a failure because it
        // was not saved does no harm.
        CWaterMarkList::GetInstance(&model.data)->DeleteUserDefined(&model.data, u"Mine");
        CWatermarkTabTest::TearDown();
    }
    // The focus comes to the summary box and the user picks the item whose text starts with `pick`
    // (nothing for an empty one); the menu as it was shown, empty when none opened.
    std::vector<std::u16string> PickFromSummary(std::u16string_view pick = {})
    {
        std::vector<std::u16string> seen;
        // The hook holds references to `seen` and `pick`, so it has to be removed before this
        // method returns.
        PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
            seen = Shown(showing);
            // Matches the start of the text, so "EditWatermark" finds "EditWatermark...". An empty
            // `pick` would match the first item, hence the separate test for it.
            for (const PlvMenuItemShown& item : showing.items)
                if (!pick.empty() && !item.separator && item.text.substr(0, pick.size()) == pick)
                    return item.id;
            return 0;
        });
        // The box opens its menu on gaining the focus, and setting the focus where it already is
        // brings no such message. Moving to the list first makes repeated calls work.
        SetFocus(Item(kWatermarkListId));
        SetFocus(Item(kSummaryId));
        PlvSetMenuHook(nullptr);
        // The menu has closed by now; this delivers the settings change a pick has posted, which
        // raises `notices`.
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return seen;
    }
    CEditBox_WatermarkSummary* OpenSummary() { return Open<CEditBox_WatermarkSummary>("EDT_T006_Watermark"); }
    const std::vector<std::u16string> kActions{u"NewWatermark...", u"EditWatermark...", u"DeleteWatermark"};
};

TEST_F(CWatermarkMenuTest, TheSummaryShowsTheCurrentWatermarkAndSwitchesEmphasisPrintOff)
{
    auto* summary = OpenSummary();
    struct CCase
    {
        const char* name;
        const char* wmName;
        std::u16string shown;
        const char* emphasisAfter;
    };
    // An empty "wmName" shows the name of the "Watermark" default option, "None", which SetUp
    // calls "(none)". In that case emphasis is left alone, since there is nothing to conflict
    // with.
    const CCase cases[] = {
        {"no watermark: the default option's name, emphasis kept", "", u"(none)", "On"},
        {"a watermark: its name, emphasis off", "Secret", u"Secret", "None"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["wmName"] = c.wmName;
        t.options["UniversalEmphasisPrint"] = "On";
        // Syncing is enough to switch emphasis off here; no answer is queued for a question.
        Sync(summary);
        EXPECT_EQ(TextOf(kSummaryId), c.shown);
        EXPECT_EQ(t.options["UniversalEmphasisPrint"], c.emphasisAfter);
        EXPECT_TRUE(IsWindowEnabled(Item(kSummaryId)));
    }
    CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
    EXPECT_EQ(summary->SyncFromFeature(record), 1);
}

TEST_F(CWatermarkMenuTest, TheSummaryOpensTheMenuOnlyWhileItsButtonIsEnabled)
{
    t.options["wmName"] = "Draft";
    OpenSummary();
    // The menu mirrors the list: none first, then the watermarks with a mark on the current one, a
    // separator and the three actions.
    std::vector<std::u16string> expected{u"(none)", u"Draft [x]", u"Secret", u"-"};
    expected.insert(expected.end(), kActions.begin(), kActions.end());
    expected.back() += u" (grayed)"; // a predefined watermark is not deleted
    EXPECT_EQ(PickFromSummary(), expected);
    EXPECT_NE(GetFocus(), Item(kSummaryId)) << "the focus went on";

    // The summary box itself stays enabled, so it is the state of the button beside it that keeps
    // the menu shut.
    EnableWindow(Item(kSummaryButtonId), FALSE);
    EXPECT_TRUE(PickFromSummary().empty()) << "no menu beside a disabled button";
}

TEST_F(CWatermarkMenuTest, PickingANameMakesItTheCurrentWatermark)
{
    auto* summary = OpenSummary();
    // Set to something other than "None", so that the write made after a pick can be seen.
    t.options["Watermark"] = "Custom1";
    t.options["wmPosition"] = "Top";
    PickFromSummary(u"Secret");
    EXPECT_EQ(t.options["wmName"], "Secret");
    EXPECT_EQ(t.options["Watermark"], "None") << "set through the rules after each pick";
    // At least one, as the number of notices a pick may send is not fixed.
    EXPECT_GE(notices, 1) << "the pick is announced";
    Sync(summary);
    EXPECT_EQ(TextOf(kSummaryId), u"Secret");

    // The entry for none: no watermark, the editor's settings at their defaults.
    t.options["wmPosition"] = "Top";
    PickFromSummary(u"(none)");
    EXPECT_EQ(t.options["wmName"], "");
    EXPECT_EQ(t.options["wmPosition"], "Center");
    Sync(summary);
    EXPECT_EQ(TextOf(kSummaryId), u"(none)");
}

TEST_F(CWatermarkMenuTest, NewAndEditOpenTheEditorAndNewOnlyWhileTheListHasRoom)
{
    OpenSummary();
    struct CCase
    {
        const char* name;
        std::u16string_view pick;
        std::vector<std::string> watermarkOptions; // the user's room: their count less one
        bool opened;
        const char* isNew;
        std::vector<std::u16string> captions;
    };
    // With two predefined watermarks, the options {"None", "Custom1"} give a capacity of 3, so New
    // opens. {"None"} gives 2, which is already used up, and New shows the message instead.
    const CCase cases[] = {
        {"New with room", u"NewWatermark", {"None", "Custom1"}, true, "True", {}},
        {"Edit", u"EditWatermark", {"None", "Custom1"}, true, "False", {}},
        {"New with the list full", u"NewWatermark", {"None"}, false, "unchanged", {u"Too Many Watermarks"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.optionLists["Watermark"] = c.watermarkOptions;
        // Neither "True" nor "False", so the last case can tell an option left alone from one that
        // was written.
        t.options["IsNewWatermark"] = "unchanged";
        OpenedDialogs().clear();
        const size_t boxes = PlvMessageBoxRecords().size();
        PickFromSummary(c.pick);
        EXPECT_EQ(OpenedDialogs().size(), c.opened ? 1u : 0u);
        // Guards front(), which is undefined on an empty vector.
        if (c.opened) {
            EXPECT_EQ(OpenedDialogs().front(), "DLG_D026_EditWatermark");
        }
        EXPECT_EQ(t.options["IsNewWatermark"], c.isNew);
        EXPECT_EQ(plvtest::Captions(boxes), c.captions);
    }
}

TEST_F(CWatermarkMenuTest, DeleteAsksAndRemovesOnlyTheUsersOwnWatermark)
{
    CWaterMarkList* list = CWaterMarkList::GetInstance(&model.data);
    // Saving does not make the name current; this is what puts the [x] beside "Mine".
    t.options["wmName"] = "Mine";
    ASSERT_EQ(list->SaveUserDefined(&model.data, u"Mine"), S_OK);
    OpenSummary();
    std::vector<std::u16string> expected{u"(none)", u"Draft", u"Secret", u"Mine [x]", u"-"};
    expected.insert(expected.end(), kActions.begin(), kActions.end());
    EXPECT_EQ(PickFromSummary(), expected) << "the user's own after the predefined ones";

    // Cancel has to come first: OK removes "Mine", and a second question about it would have
    // nothing left to delete.
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvQueueMessageBoxAnswer(answer);
        PickFromSummary(u"DeleteWatermark");
        EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{u"Delete Watermark"});
        EXPECT_EQ(list->IsUserDefined(u"Mine"), answer == IDCANCEL);
        // Deleting the current watermark leaves none selected.
        EXPECT_EQ(t.options["wmName"], answer == IDCANCEL ? "Mine" : "");
    }

    // A name the list refuses (a predefined one) answers false; an id out of range is not the
    // entry's.
    t.options["wmName"] = "Draft";
    // The entry is built with the id 5 and answers to that id.
    CMenuAction_DelWM entry(&info, &model.data, dialog, "MI_DeleteWatermark", 5);
    entry.Prepare();
    // Returns before any question is asked, so no answer is queued until the next call.
    EXPECT_FALSE(entry.OnMenuCommand(4));
    PlvQueueMessageBoxAnswer(IDOK);
    // The user agrees, but the list does not delete a predefined watermark, and that failure
    // becomes false.
    EXPECT_FALSE(entry.OnMenuCommand(5));
    EXPECT_TRUE(list->IsPredefined(u"Draft"));
}

TEST_F(CWatermarkMenuTest, WithoutPermissionOnlyTheCurrentNameStaysEnabled)
{
    // Set before the controls are opened, so they are created without permission.
    info.canChange = false;
    t.options["wmName"] = "Secret";
    OpenSummary();
    EXPECT_FALSE(IsWindowEnabled(Item(kSummaryId)));
    // The button beside it stays usable, and opens the menu below the box.
    t.options["SelectWatermark"] = "";
    t.featureAttributes[{"SelectWatermark", "*Action:"}] = {"OpenMenu", "MN_SelectWatermark"};
    // The third name is the box this button belongs to, which is also where its menu is placed.
    auto* button = Open<CButtonSummary>("BTN_T006_Watermark", std::string("TAB_T006_LayoutWatermark"),
                                        std::string("EDT_T006_Watermark"));
    PlvMenuShowing seen;
    // Keeps a copy of the whole showing, as the position is checked after the menu has closed. The
    // hook refers to locals of this test and stays set until TearDown, so no menu may open once
    // they are gone.
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        seen = showing;
        // Tries to pick a grayed entry on purpose; the last check shows that the pick had no
        // effect.
        for (const PlvMenuItemShown& item : showing.items)
            if (item.text.substr(0, 5) == u"Draft") return item.id;
        return 0;
    });
    Press(button);
    EXPECT_EQ(Shown(seen),
              (std::vector<std::u16string>{u"(none) (grayed)", u"Draft (grayed)", u"Secret [x]", u"-",
                                           u"NewWatermark... (grayed)", u"EditWatermark... (grayed)",
                                           u"DeleteWatermark (grayed)"}));
    RECT box{};
    GetWindowRect(Item(kSummaryId), &box);
    // Both values are screen coordinates: the menu's top lies on the lower edge of the box.
    EXPECT_EQ(seen.position.y, box.bottom);
    EXPECT_EQ(t.options["wmName"], "Secret") << "a grayed item cannot be picked";
}

} // namespace
} // namespace Zqpf
