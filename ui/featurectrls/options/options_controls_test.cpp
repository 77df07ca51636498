/*
 * Tests the option controls inside a real dialog window, driving them with the messages and clicks
 * a user would cause and then looking at the option values and the window state. The fixture fills
 * the model with features, defaults and old values. Each test then loads the layout rules, opens
 * the controls it needs by their layout names and acts on them. Controls missing from the fields
 * dialog, the list and the two radio buttons, are created as child windows before the control
 * objects are opened on them. Starting values differ from the expected ones, so that an action
 * without effect fails the test.
 */
#include "ui/featurectrls/options/options_controls.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

constexpr int kListId = 161;  // beside the fields dialog's own list box (160)
// Must match the "Off" button's resource in the layout below; the "On" id comes from the header.
constexpr int kBidiOffId = 30095;

// The last number of each Resource is the control id in the dialog, the one later passed to
// Item(). Feature names the option the control is bound to.
const std::string kOptionsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D032_InstallableOptions
{
    *ListBox: LST_D032_InstallableOptionList
    {
        *Resource: RESDLL.Layouts.161
        *Feature: InstallableOptions
    }
    *ComboBox: CMB_D032_SettingsToChange
    {
        *Resource: RESDLL.Layouts.130
        *Feature: Finisher
    }
    *PushButton: BTN_D032_OptionsDefault
    {
        *Resource: RESDLL.Layouts.3110
        *Feature: Defaults
    }
}
*Dialog: DLG_D038_DeviceConfiguration
{
    *RadioButtons: RBN_D038_BiDirectionalCommunication
    {
        *Resource: RESDLL.Layouts.140
        *Feature: GetTrayInfomation
        *RadioButton: RBN_D038_BiDirectionalCommunication_Off
        {
            *Resource: RESDLL.Layouts.30095
        }
        *RadioButton: RBN_D038_BiDirectionalCommunication_On
        {
            *Resource: RESDLL.Layouts.30096
        }
    }
    *PushButton: BTN_D038_GetPrinterInfomation
    {
        *Resource: RESDLL.Layouts.121
        *Feature: Cancel
    }
    *EditBox: EDT_D038_ADCResult
    {
        *Resource: RESDLL.Layouts.107
        *Feature: ADCResult
    }
}
)";

// The reading of the printer as the tests want it: its answer, and how often it ran.

class COptionControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        // The options of this feature are themselves features, "Finisher" and "Tray", which is
        // what the list's rows rely on.
        t.Feature("InstallableOptions", {"Finisher", "Tray"});
        t.Feature("Finisher", {"A", "B", "C"});
        // The last of three options, so that the first double click has to wrap.
        t.options["Finisher"] = "C";
        t.featureAttributes[{"Finisher", "DefaultOption"}] = {"A"};
        t.featureAttributes[{"Finisher", "*OEMDataType:"}] = {"PRINTERDATA"};
        t.Feature("Tray", {"One", "Two"});
        t.Feature("GetTrayInfomation", {"Off", "On"});
        // A filled address, so that its emptying can be seen.
        t.options["NetworkAddress"] = "192.0.2.7";
        t.options["ADCResult"] = "the last reading";
        for (const char* size : {"NormalPaperCreepSize", "ThickPaperCreepSize"}) {
            // The stored 9 differs from the default 4, so the Defaults button has something to
            // change.
            t.options[size] = "9";
            t.featureAttributes[{size, "DefaultOption"}] = {"4"};
        }
        // The texts a reading puts into "ADCResult"; the tests here meet the second.
        model.data.strings[30107] = u"Read.";
        model.data.strings[30108] = u"Not read.";
    }
    void TearDown() override
    {
        // The windows made by this fixture go before the base takes down the dialog they are
        // children of.
        if (list) DestroyWindow(list);
        for (const HWND button : bidi) DestroyWindow(button);
        plvtest::CFieldsDialogTest::TearDown();
    }
    // The installable-options list, `height` pixels high, in the dialog.
    CListBox_OptionList* OpenList(int height = 60)
    {
        // The window has to exist before Open, as the control object works on the dialog item with
        // this id.
        list = CreateWindowExW(0, u"ListBox", u"",
                               WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 250,
                               10, 120, height, dialog,
                               reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kListId)), nullptr, nullptr);
        return Open<CListBox_OptionList>("LST_D032_InstallableOptionList");
    }
    void DoubleClickRow(int row)
    {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
        // LB_SETCURSEL sends no notification of its own, so the selection change is sent by hand.
        // Without it the control's info would keep its old index, and the toggle reads the row
        // from there.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kListId, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    }
    void OpenBidi()
    {
        // WS_GROUP on the first button alone puts both into one group, so that checking one clears
        // the other.
        for (const auto& [id, style] :
             {std::pair<int, DWORD>{kBidiOffId, WS_GROUP}, std::pair<int, DWORD>{kBidiOnCommandId, 0}})
            bidi.push_back(
                CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | style, 250,
                                100 + 12 * static_cast<int>(bidi.size()), 60, 10, dialog,
                                reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr));
        // They lie over the fields dialog's own controls: on top, so that the user's clicks reach them.
        for (const HWND button : bidi) SetWindowPos(button, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Open<CRadioButtons_BiDirectionalCommunication>("RBN_D038_BiDirectionalCommunication");
    }
    bool Checked(int id) { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    HWND list = nullptr;
    std::vector<HWND> bidi;
};

TEST_F(COptionControlsTest, ADoubleClickMovesTheRowsSettingOnUnlessItIsDimmedOrMayNotChange)
{
    // The added rule dims "Tray", the second row, and leaves "Finisher" free to change.
    model.SharedRules(kOptionsLayout + plvtest::RuleSet("Dim", {"LIST(Tray,DIMOUT,NONE,)"}));
    OpenList();
    DoubleClickRow(0);
    EXPECT_EQ(t.options["Finisher"], "A") << "from the last option to the first";
    EXPECT_EQ(t.options["NetworkAddress"], "");
    // The second double click goes from "A" to "B", an ordinary step without wrapping.
    DoubleClickRow(0);
    EXPECT_EQ(t.options["Finisher"], "B");
    // Filled again, because the toggles above emptied it: the dimmed row must leave it alone.
    t.options["NetworkAddress"] = "192.0.2.7";
    DoubleClickRow(1);
    EXPECT_EQ(t.options["Tray"], "One") << "a dimmed row does not change";
    EXPECT_EQ(t.options["NetworkAddress"], "192.0.2.7");

    // The control objects are closed before their window is destroyed; OpenList then makes a new
    // window under the same id.
    CloseControls();
    DestroyWindow(list);
    // Set before the list is opened again, so the new control works without permission from the
    // start.
    info.canChange = false;
    OpenList();
    DoubleClickRow(0);
    EXPECT_EQ(t.options["Finisher"], "B") << "nothing without permission";
}

TEST_F(COptionControlsTest, TheScrollBarShowsExactlyWhenTheItemsExceedTheWholeRows)
{
    model.SharedRules(kOptionsLayout);
    // With two items, 200 pixels hold them all and 20 do not, so both outcomes are met.
    for (const int height : {200, 20}) {
        SCOPED_TRACE(height);
        CloseControls();
        if (list) DestroyWindow(list);
        auto* options = OpenList(height);
        CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
        options->SyncFromFeature(record);
        // A nonzero flag and a changed value get past the early return, so that the row height is
        // measured and the bar decided.
        options->Update(1, true);
        // Stops here if the height was not measured, since the next step divides by it.
        ASSERT_GT(options->GetRowHeight(), 0);
        RECT client{};
        GetClientRect(list, &client);
        const bool exceeds =
            client.bottom / options->GetRowHeight() < static_cast<LONG>(GetListBoxInfo(list));
        // The style bit of the window tells whether the bar is really there, whatever the control
        // believes.
        EXPECT_EQ((GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL) != 0, exceeds);
        // Ties the computed expectation to the heights, so the loop can't pass with the same
        // outcome twice.
        EXPECT_EQ(exceeds, height == 20);
    }
}

TEST_F(COptionControlsTest, EveryChangeByHandEmptiesTheNetworkAddress)
{
    model.SharedRules(kOptionsLayout);
    Open<CComboBox_SettingsToChange>("CMB_D032_SettingsToChange");
    // Entry 1 is "B"; the fixture started at "C".
    PlvUserPickComboEntry(Item(130), 1, true);
    EXPECT_EQ(t.options["Finisher"], "B");
    EXPECT_EQ(t.options["NetworkAddress"], "");

    // Filled again, so that the button's emptying is checked apart from the combo box's.
    t.options["NetworkAddress"] = "192.0.2.7";
    Open<CButton_DefaultOptions>("BTN_D032_OptionsDefault", std::string("DLG_D032_InstallableOptions"));
    PlvUserClick(Item(3110));
    EXPECT_EQ(t.options["NetworkAddress"], "");
    // From the "B" picked above to the feature's default option.
    EXPECT_EQ(t.options["Finisher"], "A");
    EXPECT_EQ(t.options["NormalPaperCreepSize"], "4");
    EXPECT_EQ(t.options["ThickPaperCreepSize"], "4");
}

TEST_F(COptionControlsTest, ReadingThePrinterSetsTheResultAndTheBidirectionalChoice)
{
    model.SharedRules(kOptionsLayout);
    Open<CEdit_ADCResult>("EDT_D038_ADCResult");
    EXPECT_EQ(t.options["ADCResult"], "") << "the last result goes when the dialog shows";

    // The button reads at once: without the library in the driver's folder it takes the
    // failure road (the road of a read device is the device configuration's own tests').
    Open<CButton_GetprinterInfomation>("BTN_D038_GetPrinterInfomation",
                                       std::string("DLG_D038_DeviceConfiguration"));
    // Set to "On" first, so that the "Off" left by the failed reading is a visible change.
    t.options["GetTrayInfomation"] = "On";
    PlvUserClick(Item(121));
    EXPECT_EQ(t.options["ADCResult"], "Not read.");
    EXPECT_EQ(t.options["GetTrayInfomation"], "Off");
}

TEST_F(COptionControlsTest, SwitchingBidirectionalCommunicationOnReadsThePrinterFirst)
{
    model.SharedRules(kOptionsLayout);
    t.options["GetTrayInfomation"] = "Off";
    OpenBidi();
    ASSERT_TRUE(Checked(kBidiOffId));
    struct CCase
    {
        const char* name;
        INT32 answer;
        const char* expected;
    };
    for (const CCase& c : {CCase{"not read", 1, "Off"}}) {
        SCOPED_TRACE(c.name);
        t.options["GetTrayInfomation"] = "Off";
        CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
        // Puts the buttons back in line with the option just set; made.back() is the group
        // OpenBidi opened.
        made.back()->SyncFromFeature(record);
        // Emptied, so that the text found afterwards can only come from this click.
        t.options["ADCResult"] = "";
        PlvUserClick(Item(kBidiOnCommandId));
        EXPECT_EQ(t.options["ADCResult"], "Not read.") << "switching on reads the printer (answer " << c.answer << ")";
        EXPECT_EQ(t.options["GetTrayInfomation"], c.expected);
        // The option and the button must agree: after a failed reading the clicked "On" button may
        // not stay checked.
        EXPECT_EQ(Checked(kBidiOnCommandId), std::string(c.expected) == "On")
            << "the button the reading left";
    }
    // A reading would leave a text here, so an empty result shows that none ran.
    t.options["ADCResult"] = "";
    PlvUserClick(Item(kBidiOffId));
    EXPECT_EQ(t.options["ADCResult"], "") << "switching off reads nothing";
    EXPECT_EQ(t.options["GetTrayInfomation"], "Off");
}

} // namespace
} // namespace Zqpf
