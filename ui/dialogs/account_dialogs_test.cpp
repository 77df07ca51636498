// The accounting dialog and the held-job dialogs over a table-made model, opened for real from
// the test program's fields dialog, with the platform's dialog hook acting as the user.

#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::Captions;

// Layout rules that model.Rules reads before a dialog is built. The last number of a *Resource is
// the control ID the tests pass to GetDlgItem, so 101 here is the 101 in Type(window, 101, ...),
// and 1 and 2 are IDOK and IDCANCEL. IDs repeat between dialogs: 101 is the job owner's name both
// in DLG_D001 and in DLG_D030. A *Title ties a label to its box, as 114 to 104, and the tests
// expect the two to dim together.
const std::string kAccountLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D001_Accounting
{
    *Resource: RESDLL.Layouts.930
    *EditBox: EDT_D001_JobOwnerName
    {
        *Resource: RESDLL.Layouts.101
        *Feature: JobOwnerName_User
    }
    *EditBox: EDT_D001_JobOwnerNamePassword
    {
        *Resource: RESDLL.Layouts.102
        *Feature: JobOwnerNamePassword_User
    }
    *EditBox: EDT_D001_BillingID
    {
        *Resource: RESDLL.Layouts.103
        *Feature: BillingID_User
    }
    *EditBox: EDT_D001_BillingIDPassword
    {
        *Resource: RESDLL.Layouts.104
        *Title: RESDLL.Layouts.114
        *Feature: BillingIDPassword_User
    }
    *ComboBox: CMB_D001_AccountingSystem
    {
        *Resource: RESDLL.Layouts.130
        *Feature: AccountingSystem
    }
    *ComboBox: CMB_D001_SpecifyJobOwnerName
    {
        *Resource: RESDLL.Layouts.131
        *Feature: SpecifyJobOwnerName_User
    }
    *PushButton: BTN_D001_Defaults
    {
        *Resource: RESDLL.Layouts.3110
        *Feature: Defaults
    }
    *PushButton: BTN_D001_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
    *PushButton: BTN_D001_Cancel
    {
        *Resource: RESDLL.Layouts.2
        *Feature: Cancel
    }
}
*Dialog: DLG_D002_SecurePrint
{
    *Resource: RESDLL.Layouts.930
    *EditBox: EDT_D002_SecurePrintUserID
    {
        *Resource: RESDLL.Layouts.105
        *Feature: SecurePrintUserID
    }
    *EditBox: EDT_D002_SecurePrintPasscode
    {
        *Resource: RESDLL.Layouts.106
        *Title: RESDLL.Layouts.116
        *Feature: SecurePrintPasscode
    }
    *PushButton: BTN_D002_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
    *PushButton: BTN_D002_Cancel
    {
        *Resource: RESDLL.Layouts.2
        *Feature: Cancel
    }
}
*Dialog: DLG_D003_SamplePrint
{
    *Resource: RESDLL.Layouts.930
    *EditBox: EDT_D003_SecurePrintUserID
    {
        *Resource: RESDLL.Layouts.105
        *Feature: SecurePrintUserID
    }
    *PushButton: BTN_D003_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
}
*Dialog: DLG_D030_EnterUserDetails
{
    *Resource: RESDLL.Layouts.930
    *EditBox: EDT_D030_JobOwnerName_Popup
    {
        *Resource: RESDLL.Layouts.101
        *Feature: JobOwnerName_Popup
    }
    *EditBox: EDT_D030_JobOwnerNamePassword_Popup
    {
        *Resource: RESDLL.Layouts.102
        *Feature: JobOwnerNamePassword_Popup
    }
    *EditBox: EDT_D030_BillingID_Popup
    {
        *Resource: RESDLL.Layouts.103
        *Feature: BillingID_Popup
    }
    *EditBox: EDT_D030_BillingIDPassword_Popup
    {
        *Resource: RESDLL.Layouts.104
        *Title: RESDLL.Layouts.114
        *Feature: BillingIDPassword_Popup
    }
    *EditBox: EDT_D030_DomainID_Popup
    {
        *Resource: RESDLL.Layouts.105
        *Feature: DomainID_Popup
    }
    *EditBox: EDT_D030_AccountID_Popup
    {
        *Resource: RESDLL.Layouts.107
        *Feature: AccountID_Popup
    }
    *PushButton: BTN_D030_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
}
)";

// Keeps the options and attributes in the table model t, where a test changes them before it calls
// Run. Run then builds the dialog over that model, and the test compares the dialog's result and
// the options left in t. Values a test needs from inside the window must be copied out by the
// hook, because the window is gone when Run returns.
class CAccountDialogsTest : public plvtest::CFieldsDialogTest
{
protected:
    // Sets a baseline in which the accounting dialog opens in user mode with no passcode minimum.
    // The tests override single entries of it, so a changed value here can shift cases that never
    // mention it.
    void SetUp() override
    {
        // The base fixture goes first, since the lines below write into the model it provides.
        plvtest::CFieldsDialogTest::SetUp();
        RegisterDialogControls();
        t.options["AccountMode"] = "User";
        t.Feature("AccountingSystem", {"None", "UseDevice", "UseTool"});
        t.Feature("SpecifyJobOwnerName_User", {"UseLogin", "Specify"});
        t.Feature("PDLKind", {"KVL", "PS"});
        t.Feature("JobType", {"NormalPrint", "SecurePrint", "SamplePrint"});
        // The second argument is the length limit. The name's 5 is what the cutting test counts
        // against, and the user ID's 6 below is what the held-job test counts against.
        Text("JobOwnerName_User", 5);
        Text("JobOwnerNamePassword_User", 8);
        // With this minimum "abc" is refused and "abcd" accepted, while an empty password still
        // passes.
        t.featureAttributes[{"JobOwnerNamePassword_User", "*MinLength:"}] = {"4"};
        Text("BillingID_User", 8);
        Text("BillingIDPassword_User", 8);
        Text("SecurePrintUserID", 6);
        Text("SecurePrintPasscode", 8);
        for (const char* feature : {"JobOwnerName_User", "BillingID_User", "SecurePrintUserID"})
            t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,7E"};
        // Only the name and ID fields get a double-byte range; the password fields below get the
        // single-byte one alone.
        for (const char* feature : {"JobOwnerName_User", "BillingID_User", "SecurePrintUserID"})
            t.featureAttributes[{feature, "*MinMaxDb:"}] = {"81,40,FC,FC"};
        for (const char* feature : {"JobOwnerNamePassword_User", "BillingIDPassword_User", "SecurePrintPasscode"})
            t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,7E"};
        for (const char* button : {"Defaults", "OK", "Cancel"}) t.options[button] = "";
        t.featureAttributes[{"Defaults", "*Action:"}] = {"Default"};
        // Zero keeps the minimum out of the way; the tests about short passcodes set their own
        // value.
        t.options["MinDigitPasscode"] = "0";
    }

    // Opens the dialog `name` as its command would; `act` plays the user while it shows. The
    // dialog's answer.
    template <typename Dialog> INT_PTR Run(const std::string& name, std::function<void(HWND, Dialog&)> act)
    {
        // Loaded anew for each run and before the dialog is built, as the dialog takes the address
        // of model.data.
        model.Rules(kAccountLayout);
        // The permission is read here, so a test must set info.canChange before it calls Run.
        Dialog dialog(&info, &model.data, name, info.canChange);
        // The hook has to be in place before Open, which returns only with the dialog's answer. It
        // is therefore also the callback's job to end the dialog, by a click on OK or Cancel.
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) { act(window, dialog); });
        const INT_PTR result = dialog.Open();
        // The hook refers to the local dialog and to act, so it must be gone before this function
        // returns.
        PlvSetDialogHook({});
        return result;
    }
    // Replaces the whole text of a box the way a user would, so that the box's own typing rules
    // and change handling run. An empty text means emptying the box.
    static void Type(HWND window, int id, std::u16string_view text)
    {
        // The simulated keys name no window and go to whatever has the focus, so the box must have
        // it first.
        SetFocus(GetDlgItem(window, id));
        // Selects everything, so that the next key or paste replaces the old text instead of
        // adding to it.
        SendMessageW(GetDlgItem(window, id), EM_SETSEL, 0, -1);
        // The check for an empty text is needed because find_first_not_of returns npos for it too.
        // Without the check an empty text would be pasted as blanks are, instead of reaching the
        // Delete key below.
        if (!text.empty() && text.find_first_not_of(u' ') == std::u16string_view::npos)
            // The space bar is the dialog's key; blanks are pasted.
            SendMessageW(GetDlgItem(window, id), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(std::u16string(text).c_str()));
        else if (text.empty())
            PlvUserKey(VK_DELETE);
        else
            PlvUserType(text);
    }
    static std::u16string Shown(HWND window, int id)
    {
        // Zero-filled, so a control that gives no text reads as an empty string. At most 255
        // characters come back.
        WCHAR text[256] = {};
        GetDlgItemTextW(window, id, text, 256);
        return text;
    }
};

// Each row types an owner name and a billing password, presses OK and looks at the first message.
// A refusal must leave the dialog open with the focus on the box at fault; acceptance must end it
// with no message.
TEST_F(CAccountDialogsTest, TheAccountingDialogsOkChecksTheNameThenTheBoxesThenOnePasscodeMinimum)
{
    struct CCase
    {
        const char* name;
        const char* minimum;
        const char16_t* owner;
        const char16_t* password;
        const char16_t* caption; // null: the dialog ends with OK
        // Zero goes with a null caption: an accepted OK leaves no box to look at, and the focus is
        // then not checked.
        int focus;
    };
    // With a minimum of 4, "123" has three characters and is refused at box 104, while "1234"
    // passes. The minimum 13 lies above 12 and "four" is no number, so "12" passes in both rows.
    const CCase cases[] = {
        {"an empty enabled name", "0", u"", u"", u"Job Owner Required", 101},
        {"a billing password below the minimum", "4", u"jo", u"123", u"Passcode Too Short", 104},
        {"the minimum reached", "4", u"jo", u"1234", nullptr, 0},
        // Above 12 there is no minimum: not for the boxes, not for OK.
        {"a minimum of 13", "13", u"jo", u"12", nullptr, 0},
        {"a minimum that is no number", "four", u"jo", u"12", nullptr, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["MinDigitPasscode"] = c.minimum;
        // A billing ID must be there, since its password box is disabled while the ID is empty.
        t.options["BillingID_User"] = "B1";
        std::vector<std::u16string> seen;
        bool focused = false;
        const INT_PTR result = Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting&) {
            Type(window, 101, c.owner);
            Type(window, 104, c.password);
            // Counted just before the click, so that Captions returns only the messages this OK
            // brought up.
            const size_t boxes = PlvMessageBoxRecords().size();
            PlvUserClick(GetDlgItem(window, IDOK));
            seen = Captions(boxes);
            // Must be read before the Cancel below closes the window.
            focused = c.focus && GetFocus() == GetDlgItem(window, c.focus);
            // A refused OK leaves the dialog open, and this click ends it; that is why the refused
            // rows expect IDCANCEL. After an accepted OK there is no window left to click.
            if (!seen.empty()) PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        if (c.caption) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front(), c.caption);
            EXPECT_TRUE(focused) << "the focus on the refused box";
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(seen.empty());
        }
    }
}

// The same limit of 5 counts bytes or characters, depending on the UTF-8 option, and the box
// applies it while the user types.
TEST_F(CAccountDialogsTest, ANameIsCutToTheDevicesBytesOrCharacters)
{
    struct CCase
    {
        const char* utf8;
        const char16_t* typed;
        const char16_t* kept;
    };
    // A limit of 5 in code page 932: a double-byte character that would cross it goes whole.
    const CCase cases[] = {
        {"Off", u"abcd日", u"abcd"},
        {"Off", u"abc日本", u"abc日"},
        {"On", u"abc日本", u"abc日本"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string("UTF-8 ") + c.utf8);
        t.options["pfsst_PJLUTF8"] = c.utf8;
        std::u16string shown;
        Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting&) {
            Type(window, 101, c.typed);
            // Read before the Tab, so the cut is shown to happen during typing and not when the
            // focus leaves the box.
            shown = Shown(window, 101);
            PlvUserTab();
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(shown, c.kept);
    }
}

// The first half asks the boxes directly whether they accept a text, without typing it. The second
// half types into the billing ID and watches its password box.
TEST_F(CAccountDialogsTest, TheBoxesRulesOnBlanksEmptyPasswordsAndTheBillingPasswordsState)
{
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting& dialog) {
        // The cast also checks that the layout name was turned into the special box class and not
        // into a plain edit box.
        auto* name = dynamic_cast<CEditBox_JobOwnerName*>(FindNamedControl(dialog, "EDT_D001_JobOwnerName"));
        auto* password =
            dynamic_cast<CEditBox_JobOwnerNamePassword*>(FindNamedControl(dialog, "EDT_D001_JobOwnerNamePassword"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(password, nullptr);
        EXPECT_TRUE(name->IsAcceptableText(u"")) << "the OK check, not the box, refuses an empty name";
        EXPECT_FALSE(name->IsAcceptableText(u" \t "));
        EXPECT_TRUE(name->IsAcceptableText(u"a b"));
        EXPECT_TRUE(password->IsAcceptableText(u"")) << "an empty password under a minimum length";
        EXPECT_FALSE(password->IsAcceptableText(u"abc"));
        EXPECT_TRUE(password->IsAcceptableText(u"abcd"));

        // The password box must follow each change of the ID at once, in both directions: enabled,
        // disabled when the ID is emptied, and enabled again by a single character.
        Type(window, 103, u"B7");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 104)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 114)));
        Type(window, 103, u"");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 104)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 114))) << "the title follows its box";
        Type(window, 103, u"C");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 104)));
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
}

// Calls the box's Validate directly, so the message and the restored text come from the box itself
// and not from the OK check of the dialog.
TEST_F(CAccountDialogsTest, ATooShortBillingPasswordIsRefusedWithItsMinimumAndTheSavedTextComesBack)
{
    t.options["MinDigitPasscode"] = "4";
    // Enables the password box, which would be disabled with an empty billing ID.
    t.options["BillingID_User"] = "B1";
    t.options["BillingIDPassword_User"] = "9999";
    std::vector<std::u16string> texts;
    std::u16string back;
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting& dialog) {
        Type(window, 104, u"12");
        const size_t boxes = PlvMessageBoxRecords().size();
        // Two characters against a minimum of 4: Validate returns false, shows one message and
        // puts the saved "9999" back in place of "12".
        EXPECT_FALSE(FindNamedControl(dialog, "EDT_D001_BillingIDPassword")->Validate());
        texts = plvtest::MessagesSince(boxes);
        back = Shown(window, 104);
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    // Stops the test here if there is no message, as the checks below read the first one.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts.front().find(u"4"), std::u16string::npos) << "the message names the minimum";
    EXPECT_EQ(texts.front().find(u"12"), std::u16string::npos) << "and never the typed secret";
    EXPECT_EQ(back, u"9999");
}

// Opens the dialog by hand rather than through Run, because Run always loads the unchanged layout
// and this test needs the name box on another feature.
TEST_F(CAccountDialogsTest, TheLoginNameShowsReadOnlyAndAlwaysPasses)
{
    PlvSetSetting("UserName", "tanaka");
    // A limit of 4 is shorter than the six-letter login name, so the cut shows: "tana" remains.
    Text("JobOwnerName_LoginName", 4);
    std::string layout = kAccountLayout;
    // 27 is the length of the text searched for, and both have to change together. The password's
    // feature does not match it, because there "JobOwnerName" is followed by "Password" and not by
    // "_User".
    layout.replace(layout.find("*Feature: JobOwnerName_User"), 27, "*Feature: JobOwnerName_LoginName");
    model.Rules(layout);
    CDlgAccounting dialog(&info, &model.data, "DLG_D001_Accounting", true);
    std::u16string shown;
    bool readOnly = false, valid = false;
    std::u16string login;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        shown = Shown(window, 101);
        login = dynamic_cast<CEditBox_JobOwnerName_Init*>(FindNamedControl(dialog, "EDT_D001_JobOwnerName"))->LoginName();
        readOnly = (GetWindowLongW(GetDlgItem(window, 101), GWL_STYLE) & ES_READONLY) != 0;
        valid = FindNamedControl(dialog, "EDT_D001_JobOwnerName")->Validate();
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    dialog.Open();
    PlvSetDialogHook({});
    // The setting is held outside the fixture, so it is removed here to keep the login name from
    // reaching later tests.
    PlvClearSetting("UserName");
    EXPECT_EQ(login, u"tana") << "cut to the limit";
    EXPECT_EQ(shown, u"tana");
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(valid);
}

TEST_F(CAccountDialogsTest, UseToolIsOfferedOnlyWhereTheToolCanBeUsed)
{
    // No accounting tool is installed on the test machine.
    t.options["AccountingSystem"] = "UseTool";
    // Three ways are declared in SetUp and two are expected in the list. The saved "UseTool" has
    // to turn into "None" although the dialog is cancelled, so the change does not wait for OK.
    LRESULT count = 0;
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting&) {
        count = SendMessageW(GetDlgItem(window, 130), CB_GETCOUNT, 0, 0);
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    EXPECT_EQ(t.options["AccountingSystem"], "None");
    EXPECT_EQ(count, 2);
}

// Checks that the old password does not survive a switch to another way of naming the job owner,
// and that the user gets no message about it.
TEST_F(CAccountDialogsTest, ChangingTheJobOwnersWayClearsThePasswordWithoutAsking)
{
    t.options["JobOwnerNamePassword_User"] = "s3cret";
    size_t boxes = 0, after = 0;
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting&) {
        boxes = PlvMessageBoxRecords().size();
        // Entry 1 is the second declared option, "Specify".
        EXPECT_TRUE(PlvUserPickComboEntry(GetDlgItem(window, 131), 1, true));
        after = PlvMessageBoxRecords().size();
        PlvUserClick(GetDlgItem(window, IDOK));
    });
    EXPECT_EQ(t.options["SpecifyJobOwnerName_User"], "Specify");
    EXPECT_EQ(t.options["JobOwnerNamePassword_User"], "");
    EXPECT_EQ(after, boxes) << "no confirmation";
}

// Runs the Defaults button twice over the same model, first without and then with permission, to
// tell the narrow reset from the full one.
TEST_F(CAccountDialogsTest, DefaultsWithoutPermissionInUserModeResetOnlyTheUsersAccountSettings)
{
    for (const char* feature : kUserAccountDefaults) {
        t.Feature(feature, {"Off", "On"});
        // Every setting starts away from its default, so that "Off" or an empty text afterwards
        // can only come from the reset.
        t.options[feature] = "On";
        t.featureAttributes[{feature, "DefaultOption"}] = {"Off"};
    }
    for (const char* feature : kUserAccountTexts) t.options[feature] = "x";
    t.featureAttributes[{"AccountingSystem", "DefaultOption"}] = {"None"};
    t.featureAttributes[{"AccountingSystem", "*OEMDataType:"}] = {"PRINTERDATA"};
    // Differs from its default "None" as well: it must stay in the first run and change in the
    // second.
    t.options["AccountingSystem"] = "UseDevice";
    info.canChange = false;
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting& dialog) {
        // The dialog is cancelled right after this, yet the options are expected to be reset, so
        // the reset writes them itself and does not wait for OK.
        dynamic_cast<CButton_DefaultAccounting*>(FindNamedControl(dialog, "BTN_D001_Defaults"))->ExecuteDefault();
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    for (const char* feature : kUserAccountDefaults) EXPECT_EQ(t.options[feature], "Off") << feature;
    for (const char* feature : kUserAccountTexts) EXPECT_EQ(t.options[feature], "") << feature;
    EXPECT_EQ(t.options["AccountingSystem"], "UseDevice") << "another of the dialog's settings";

    // With permission the dialog's plain Defaults runs.
    info.canChange = true;
    Run<CDlgAccounting>("DLG_D001_Accounting", [&](HWND window, CDlgAccounting& dialog) {
        dynamic_cast<CButton_DefaultAccounting*>(FindNamedControl(dialog, "BTN_D001_Defaults"))->ExecuteDefault();
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    EXPECT_EQ(t.options["AccountingSystem"], "None");
}

// Crosses the printer language, the user ID stored at open, a locked job type and the button
// pressed. Only the first message after the click counts.
TEST_F(CAccountDialogsTest, AHeldJobNeedsAUserIdOnKvlAndCancelAnnouncesANormalPrint)
{
    struct CCase
    {
        const char* name;
        const char* pdl;
        const char* stored; // the user ID at open
        bool locked;
        int press;
        INT_PTR result;
        const char16_t* caption; // null: no message
    };
    // Only KVL insists on a user ID. Its Cancel gives a message when no ID was stored at open and
    // the job type is free; a stored "ann", PS or a locked job type each keep it silent.
    const CCase cases[] = {
        {"KVL refuses OK without a user ID", "KVL", "", false, IDOK, IDCANCEL, u"User ID Required"},
        {"PS takes OK without one", "PS", "", false, IDOK, IDOK, nullptr},
        {"KVL Cancel with no user ID at open", "KVL", "", false, IDCANCEL, IDCANCEL, u"Settings Changed"},
        {"a user ID at open", "KVL", "ann", false, IDCANCEL, IDCANCEL, nullptr},
        {"PS Cancel", "PS", "", false, IDCANCEL, IDCANCEL, nullptr},
        {"the job type fixed by the administrator", "KVL", "", true, IDCANCEL, IDCANCEL, nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["PDLKind"] = c.pdl;
        t.options["SecurePrintUserID"] = c.stored;
        // The lock is taken off in every pass and set again only for the row that asks for it, so
        // the rows do not depend on their order.
        t.featureAttributes.erase({"JobType", "*CustomizeFlag:"});
        t.customized = false;
        if (c.locked) t.Lock("JobType", "SecurePrint");
        std::vector<std::u16string> seen;
        const INT_PTR result = Run<CDlgSecurePrint>("DLG_D002_SecurePrint", [&](HWND window, CDlgSecurePrint&) {
            // The box is emptied in the "ann" row too, and Cancel still gives no message there:
            // what counts is the ID stored at open, not the one in the box.
            Type(window, 105, u"");
            const size_t boxes = PlvMessageBoxRecords().size();
            PlvUserClick(GetDlgItem(window, c.press));
            seen = Captions(boxes);
            // Ends the dialog after a refused OK. The captions are already taken, so whatever this
            // second click shows is not counted.
            if (IsWindow(window) && c.press == IDOK && c.result != IDOK) PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(result, c.result);
        if (c.caption) {
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.front(), c.caption);
        } else {
            EXPECT_TRUE(seen.empty());
        }
    }
}

// Emptying the ID acts on the stored passcode at once. Typing a new ID enables the passcode box
// again but does not bring the old passcode back.
TEST_F(CAccountDialogsTest, EmptyingTheUserIdClearsThePasscodeAtOnceAndDimsItsBox)
{
    t.options["SecurePrintUserID"] = "ann";
    t.options["SecurePrintPasscode"] = "2718";
    Run<CDlgSecurePrint>("DLG_D002_SecurePrint", [&](HWND window, CDlgSecurePrint&) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 106)));
        Type(window, 105, u"");
        EXPECT_EQ(t.options["SecurePrintPasscode"], "") << "before any OK";
        EXPECT_EQ(Shown(window, 106), u"");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 106)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 116)));
        Type(window, 105, u"b");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 106)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, 116)));
        EXPECT_EQ(Shown(window, 106), u"");
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    // The sample-print dialog has no passcode box; its user ID still clears the passcode.
    t.options["SecurePrintPasscode"] = "2718";
    // The first part has cleared the passcode, so it was set again above; otherwise this check
    // would pass without the dialog doing anything.
    Run<CDlgSamplePrint>("DLG_D003_SamplePrint", [&](HWND window, CDlgSamplePrint&) {
        Type(window, 105, u"");
        EXPECT_EQ(t.options["SecurePrintPasscode"], "");
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
}

TEST_F(CAccountDialogsTest, AUserIdCountsDeviceBytesOrCharactersAndRefusesBlanks)
{
    struct CCase
    {
        const char* utf8;
        const char16_t* text;
        bool accepted;
    };
    // A limit of 6: three double-byte characters are six bytes of code page 932.
    const CCase cases[] = {
        {"Off", u"日本語", true},   {"Off", u"日本語x", false}, {"On", u"日本語xyz", true},
        {"Off", u"   ", false},     {"Off", u"", true},
    };
    for (const CCase& c : cases) {
        // The label carries the number of the first character; for the empty text that is the
        // terminator, 0, which may be read.
        SCOPED_TRACE(std::string(c.utf8) + " " + std::to_string(c.text[0]));
        t.options["pfsst_PJLUTF8"] = c.utf8;
        // Starts as the wrong answer, so the check at the end fails if the callback never gets as
        // far as asking the box.
        bool accepted = !c.accepted;
        Run<CDlgSecurePrint>("DLG_D002_SecurePrint", [&](HWND window, CDlgSecurePrint& dialog) {
            auto* box = dynamic_cast<CEditBox_SecurePrintUserID*>(FindNamedControl(dialog, "EDT_D002_SecurePrintUserID"));
            ASSERT_NE(box, nullptr);
            accepted = box->IsAcceptableText(c.text);
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(accepted, c.accepted);
    }
}

TEST_F(CAccountDialogsTest, ADialogWhoseUserIdCannotBeReadStillShowsItsControls)
{
    // Removes the option altogether, which differs from an empty user ID: the model has no value
    // to give.
    t.options.erase("SecurePrintUserID");
    size_t controls = 0;
    Run<CDlgSecurePrint>("DLG_D002_SecurePrint", [&](HWND window, CDlgSecurePrint& dialog) {
        controls = dialog.Controls().size();
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    EXPECT_GT(controls, 0u);
}

// The user-details pop-up: the job owner's way or the billing ID's, each field with one default.
class CEnterUserDetailsTest : public CAccountDialogsTest
{
protected:
    void SetUp() override
    {
        // The accounting baseline is needed here too, for the control registration, the user mode
        // and the passcode minimum.
        CAccountDialogsTest::SetUp();
        t.Feature("AccountSpecify", {"JobOwner", "BillingID"});
        t.Feature("AccountIDSelection", {"UserID_AccountID", "BillingID", "UseAll"});
        t.Feature("SelectAccountingID", {"JobOwnerName", "AccountID", "None"});
        t.options["AccountSpecify"] = "JobOwner";
        // Together with "JobOwnerName" below, this leaves the way in AccountSpecify as it was
        // stored.
        t.options["AccountIDSelection"] = "UseAll";
        t.options["SelectAccountingID"] = "JobOwnerName";
        // All switches go off for both modes, and then the previous settings are turned on for
        // both. The pop-up therefore keeps the stored values unless a test says otherwise.
        for (const char* stem : {"DisplayPreviousAccountSettings", "HideJobOwnerName", "HideAccountID"})
            for (const char* mode : {"_Admin", "_User"}) t.options[std::string(stem) + mode] = "False";
        t.options["DisplayPreviousAccountSettings_User"] = "True";
        t.options["DisplayPreviousAccountSettings_Admin"] = "True";
        for (const char* feature : {"JobOwnerName_Popup", "JobOwnerNamePassword_Popup", "BillingID_Popup",
                                    "BillingIDPassword_Popup", "DomainID_Popup", "AccountID_Popup"}) {
            Text(feature, 8);
            t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,7E"};
            // The empty default is what a field falls back to when the pop-up does not show the
            // previous settings.
            t.featureAttributes[{feature, "DefaultOption"}] = {""};
        }
    }
    INT_PTR RunPopup(std::function<void(HWND)> act)
    {
        return Run<CDlgEnterUserDetails>("DLG_D030_EnterUserDetails",
                                         [&](HWND window, CDlgEnterUserDetails&) { act(window); });
    }
};

// Each mode must obey its own switch alone. Every row sets the other mode's switch to the opposite
// value, so reading the wrong one fails the row.
TEST_F(CEnterUserDetailsTest, ThePopupStartsFromItsDefaultsUnlessThePreviousSettingsShowAgain)
{
    struct CCase
    {
        const char* mode;
        const char* userShows;
        const char* adminShows;
        bool reset;
    };
    const CCase cases[] = {
        {"User", "False", "True", true},
        {"User", "True", "False", false},
        {"Administrator", "True", "False", true},
        {"Administrator", "False", "True", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.userShows + " " + c.adminShows);
        t.options["AccountMode"] = c.mode;
        t.options["DisplayPreviousAccountSettings_User"] = c.userShows;
        t.options["DisplayPreviousAccountSettings_Admin"] = c.adminShows;
        t.options["JobOwnerName_Popup"] = "ann";
        t.options["AccountID_Popup"] = "77";
        std::u16string shown;
        // The pop-up is only opened and cancelled, so the reset of the stored account ID must
        // already happen on opening.
        RunPopup([&](HWND window) {
            shown = Shown(window, 101);
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(shown, c.reset ? u"" : u"ann");
        EXPECT_EQ(t.options["AccountID_Popup"], c.reset ? "" : "77");
    }
}

TEST_F(CEnterUserDetailsTest, TheAccountSelectionChoosesTheWayThePopupStartsIn)
{
    struct CCase
    {
        const char* selection;
        const char* accounting;
        const char* before;
        const char* way;
    };
    // A selection of one way wins over the stored one. Under "UseAll" the accounting choice
    // decides: "None" leads to the billing ID, "AccountID" gives the job owner, and "JobOwnerName"
    // keeps the stored way, here "BillingID".
    const CCase cases[] = {
        {"UserID_AccountID", "JobOwnerName", "BillingID", "JobOwner"},
        {"BillingID", "JobOwnerName", "JobOwner", "BillingID"},
        {"UseAll", "None", "JobOwner", "BillingID"},
        {"UseAll", "AccountID", "JobOwner", "JobOwner"},
        {"UseAll", "JobOwnerName", "BillingID", "BillingID"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.selection) + " " + c.accounting);
        t.options["AccountIDSelection"] = c.selection;
        t.options["SelectAccountingID"] = c.accounting;
        t.options["AccountSpecify"] = c.before;
        RunPopup([&](HWND window) { PlvUserClick(GetDlgItem(window, IDCANCEL)); });
        EXPECT_EQ(t.options["AccountSpecify"], c.way);
    }
}

// The name switch covers the name, the domain ID and the billing ID together; the account switch
// covers the account ID alone. A switch of the other mode masks nothing.
TEST_F(CEnterUserDetailsTest, TheModesSwitchesMaskTheNameDomainAndBillingIdButNotTheAccountId)
{
    struct CCase
    {
        const char* mode;
        const char* hideName;
        const char* hideAccount;
        bool nameMasked;
        bool accountMasked;
    };
    // Each row names exactly one switch to turn on and leaves the other null; the trace label
    // below relies on that.
    const CCase cases[] = {
        {"Administrator", "HideJobOwnerName_Admin", nullptr, true, false},
        {"Administrator", "HideJobOwnerName_User", nullptr, false, false},
        {"User", "HideJobOwnerName_User", nullptr, true, false},
        {"User", nullptr, "HideAccountID_User", false, true},
        {"User", nullptr, "HideAccountID_Admin", false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + (c.hideName ? c.hideName : c.hideAccount));
        // Clears the switch left on by the row before.
        for (const char* stem : {"HideJobOwnerName", "HideAccountID"})
            for (const char* mode : {"_Admin", "_User"}) t.options[std::string(stem) + mode] = "False";
        t.options["AccountMode"] = c.mode;
        if (c.hideName) t.options[c.hideName] = "True";
        if (c.hideAccount) t.options[c.hideAccount] = "True";
        std::map<int, bool> masked;
        RunPopup([&](HWND window) {
            for (const int id : {101, 102, 103, 104, 105, 107})
                masked[id] = SendMessageW(GetDlgItem(window, id), EM_GETPASSWORDCHAR, 0, 0) != 0;
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        EXPECT_EQ(masked[101], c.nameMasked) << "the job owner's name";
        EXPECT_EQ(masked[105], c.nameMasked) << "the domain ID";
        EXPECT_EQ(masked[103], c.nameMasked) << "the billing ID";
        EXPECT_EQ(masked[107], c.accountMasked) << "the account ID";
        EXPECT_TRUE(masked[102]) << "a password is always masked";
        EXPECT_TRUE(masked[104]) << "a password is always masked";
    }
}

// Follows the OK button through opening, filling, emptying and filling again.
TEST_F(CEnterUserDetailsTest, OkIsEnabledOnlyWhileTheRequiredFieldIsFilled)
{
    struct CCase
    {
        const char* name;
        const char* way;
        const char* accounting;
        int required; // 0: OK is never dimmed
    };
    // OK keeps what was typed, and the pop-up shows previous settings here, so a row whose
    // required box was filled by an earlier row would open with OK enabled. Each required box
    // therefore appears in one row, before another row types into it.
    const CCase cases[] = {
        {"the job owner's way", "JobOwner", "JobOwnerName", 101},
        {"the job owner's way by account ID", "JobOwner", "AccountID", 0},
        {"the job owner's way without an account", "JobOwner", "None", 0},
        {"the billing ID's way", "BillingID", "JobOwnerName", 103},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The way is set through the selection, because the pop-up derives AccountSpecify from it
        // on opening.
        t.options["AccountIDSelection"] = "UserID_AccountID";
        if (std::string(c.way) == "BillingID") t.options["AccountIDSelection"] = "BillingID";
        t.options["SelectAccountingID"] = c.accounting;
        bool atOpen = false, typed = false, emptied = false;
        const INT_PTR result = RunPopup([&](HWND window) {
            const HWND ok = GetDlgItem(window, IDOK);
            atOpen = IsWindowEnabled(ok) != FALSE;
            // Where nothing is required the name box is still filled and emptied, to show that OK
            // stays enabled throughout.
            const int box = c.required ? c.required : 101;
            Type(window, box, u"a1");
            typed = IsWindowEnabled(ok) != FALSE;
            Type(window, box, u"");
            emptied = IsWindowEnabled(ok) != FALSE;
            if (c.required == 103) {
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 104))) << "the billing password with its ID";
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, 114)));
            }
            // Fills the field again, as the click below would do nothing on a dimmed OK.
            Type(window, box, u"b2");
            PlvUserClick(ok);
        });
        EXPECT_EQ(atOpen, c.required == 0) << "dimmed by the handler while the field is empty";
        EXPECT_TRUE(typed);
        EXPECT_EQ(emptied, c.required == 0);
        EXPECT_EQ(result, IDOK);
    }
}

// The pop-up applies the same minimum as the accounting dialog: with 4, "123" is refused and
// "1234" is taken.
TEST_F(CEnterUserDetailsTest, AShortBillingPasswordIsRefusedAtOk)
{
    t.options["AccountIDSelection"] = "BillingID";
    t.options["MinDigitPasscode"] = "4";
    for (const char16_t* password : {u"123", u"1234"}) {
        SCOPED_TRACE(std::to_string(std::u16string(password).size()));
        std::vector<std::u16string> seen;
        bool focused = false;
        const INT_PTR result = RunPopup([&](HWND window) {
            // The ID comes first, since the password box is disabled until there is one.
            Type(window, 103, u"B1");
            Type(window, 104, password);
            const size_t boxes = PlvMessageBoxRecords().size();
            PlvUserClick(GetDlgItem(window, IDOK));
            seen = Captions(boxes);
            // Read while the refused pop-up is still open; after an accepted OK the value is not
            // used.
            focused = GetFocus() == GetDlgItem(window, 104);
            if (!seen.empty()) PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        if (std::u16string(password).size() < 4) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen.front(), u"Passcode Too Short");
            EXPECT_TRUE(focused);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(seen.empty());
            EXPECT_EQ(t.options["BillingID_Popup"], "B1");
        }
    }
}

} // namespace
} // namespace Zqpf
