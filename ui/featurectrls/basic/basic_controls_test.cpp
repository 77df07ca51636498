/*
 * Drives the Basic tab's controls with simulated user input against a model held in memory, then
 * compares the stored options, the boxes' text and the captions of the message boxes shown. A test
 * sets options in `t`, opens a control on an item of the fields dialog, acts on that item and
 * reads the options back. Messages are told apart by a count of the records taken just before the
 * action, so only later ones are compared. Where a dialog would open and wait, a hook counts it
 * and presses Cancel.
 */
#include "ui/featurectrls/basic/basic_controls.h"

#include "ui/featurectrls/feature_controls.h"

#include "ui/controls/display/display_support.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"

#include <typeinfo>

namespace Zqpf {
namespace {

// The Basic tab's entries on the fields dialog's items: 101 an edit box, 103 with its up-down
// 203, 130 a combo box, 150 a check box.
const std::string kBasicLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_T013_Basic
{
    *EditBox: EDT_T013_SpecifyZoomValue
    {
        *Resource: RESDLL.Layouts.101
        *Feature: SpecifyZoomValue
    }
    *SpinEditBox: SPN_T013_Copies
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: Copies
    }
    *SpinEditBox: SPN_T013_Copies_Orsky
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: Copies
    }
    *ComboBox: CMB_T013_JobType
    {
        *Resource: RESDLL.Layouts.130
        *Feature: JobType
    }
    *CheckBox: CHK_T013_ApplicationZoom
    {
        *Resource: RESDLL.Layouts.150
        *Feature: ApplicationZoom
    }
    *PushButton: BTN_T013_JobTypeSetup
    {
        *Resource: RESDLL.Layouts.121
        *Feature: JobTypeSetup
    }
}
*Dialog: DLG_D002_SecurePrint
{
    *Resource: RESDLL.Layouts.940
}
*Dialog: DLG_D003_SamplePrint
{
    *Resource: RESDLL.Layouts.940
}
*Dialog: DLG_D005_SaveToMailbox
{
    *Resource: RESDLL.Layouts.940
}
*Dialog: DLG_D047_CreateBackgroundForm
{
    *Resource: RESDLL.Layouts.940
}
)";

// Gives each test the same starting model: 2 copies in a range of 1 to 999, a zoom of 150 in a
// range of 25 to 400, and the option lists of the four other features the rules look at. Tests
// then change `t.options` directly, without going through a control.
class CBasicControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        Integer("Copies", 1, 999, 2);
        Integer("SpecifyZoomValue", 25, 400, 150);
        t.Feature("JobType", {"NormalPrint", "SamplePrint", "SecurePrint"});
        t.Feature("ApplicationZoom", {"Off", "On"});
        t.Feature("MultipleUp", {"None", "2Up"});
        t.Feature("PageLayout", {"None", "Poster", "Booklet"});
        t.options["PDLKind"] = "PCL";
        // The layout is loaded after the features it names are declared. A test that declares more
        // of them loads it again.
        model.Rules(kBasicLayout);
    }
};

TEST_F(CBasicControlsTest, TheNamedControlTableMakesTheBasicTabsClasses)
{
    // The table must be filled before CreateNamedControl can find a class by its layout name.
    RegisterFeatureControls();
    const CCtrCreator creator(&info, &model.data);
    struct CCase
    {
        const char* name;
        // A reference is enough, since type_info objects live until the program ends.
        const std::type_info& type;
    };
    for (const CCase& c : {CCase{"EDT_T013_SpecifyZoomValue", typeid(CEditBox_ApplicationZoom)},
                           CCase{"SPN_T013_Copies", typeid(CSpinEditBox_Copies)},
                           CCase{"SPN_T013_Copies_Orsky", typeid(CSpinEditBox_Copies_Orsky)},
                           CCase{"CMB_T013_JobType", typeid(CComboBox_JobType)},
                           CCase{"CHK_T013_ApplicationZoom", typeid(CCheckBox_ApplicationZoom)}}) {
        const std::unique_ptr<CCtrlBase> made =
            CreateNamedControl(creator, c.name, dialog, "TAB_T013_Basic", nullptr);
        ASSERT_NE(made, nullptr) << c.name;
        const CCtrlBase& control = *made;
        // Compares the exact class. A dynamic_cast would not do: CSpinEditBox_Copies_Orsky derives
        // from CSpinEditBox_Copies, so the wrong one of the two would pass for "SPN_T013_Copies".
        EXPECT_EQ(typeid(control), c.type) << c.name;
    }
}

TEST_F(CBasicControlsTest, SamplePrintingIsNeverChosenWithOneCopy)
{
    struct CCase
    {
        const char* name;
        const char* copies;
        int row;
        const char* jobType;
        std::vector<std::u16string> boxes;
    };
    // The rows follow the JobType list in SetUp: 0 is NormalPrint, 1 SamplePrint and 2
    // SecurePrint. Each case starts from NormalPrint, so a refused choice shows as that value
    // being left in place.
    const CCase cases[] = {
        {"sample print with one copy is refused", "1", 1, "NormalPrint", {u"Sample Print"}},
        {"sample print with two copies", "2", 1, "SamplePrint", {}},
        {"another job type with one copy", "1", 2, "SecurePrint", {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["JobType"] = "NormalPrint";
        t.options["Copies"] = c.copies;
        CComboBox_JobType* box = Open<CComboBox_JobType>("CMB_T013_JobType");
        // Both counts are taken before the pick, so messages and notices of earlier cases do not
        // count for this one.
        const size_t before = PlvMessageBoxRecords().size();
        const int noticesBefore = notices;
        ASSERT_TRUE(PlvUserPickComboEntry(Item(130), c.row, true));
        EXPECT_EQ(t.options["JobType"], c.jobType);
        EXPECT_EQ(plvtest::Captions(before), c.boxes);
        // The refresh the notice brings puts the box back to the model's job type.
        PlvPumpMessages();
        // A notice is expected for a refused choice as well as for a stored one: the refusal does
        // not reach the base, so OnSelChange posts the notice itself.
        EXPECT_GT(notices, noticesBefore);
        // The refresh is run by hand on the control, in place of a tab that would pass the notice
        // on.
        CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
        box->SyncFromFeature(refresh);
        // CountVisible turns the selected option's index back into a row, the reverse of the step
        // OnSelChange makes. After the refusal both sides stand for NormalPrint, although the user
        // picked row 1.
        EXPECT_EQ(SendMessageW(Item(130), CB_GETCURSEL, 0, 0),
                  box->GetAttachedObject()->CountVisible(box->GetAttachedObject()->GetSelectedIndex()));
        // The next case opens a new control on the same item 130, so this one has to go first.
        CloseControls();
    }
}

TEST_F(CBasicControlsTest, CopiesCannotComeDownToOneUnderSamplePrinting)
{
    // Two copies is the lowest count that sample printing allows, so a single step down already
    // meets the rule.
    t.options["JobType"] = "SamplePrint";
    t.options["Copies"] = "2";
    Open<CSpinEditBox_Copies>("SPN_T013_Copies");

    // A step down from 2 is refused and leaves 2.
    size_t before = PlvMessageBoxRecords().size();
    SetFocus(Item(103));
    PlvUserStepUpDown(Item(203), false);
    // 2 - 1 = 1 is below 2, so OnDeltaPos answers the step itself and neither the model nor the
    // box changes.
    EXPECT_EQ(t.options["Copies"], "2");
    EXPECT_EQ(TextOf(103), u"2");
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{u"Not Allowed"});
    // Up goes through.
    PlvUserStepUpDown(Item(203), true);
    // 2 + 1 = 3 passes the limit and the base makes the step.
    EXPECT_EQ(t.options["Copies"], "3");

    // Typing "1" is refused like a value outside the range; "01" is not the text "1".
    before = PlvMessageBoxRecords().size();
    // The text equals "1" under SamplePrint, so IsInvalidValue refuses it although 1 lies in the
    // range of 1 to 999. The box then goes back to the stored 3.
    Retype(103, u"1");
    EXPECT_EQ(t.options["Copies"], "3");
    EXPECT_EQ(TextOf(103), u"3");
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{u"Not Allowed"});
    before = PlvMessageBoxRecords().size();
    // The comparison is with the text, not the number: "01" goes on to the base's range check,
    // which reads 1 and accepts it.
    Retype(103, u"01");
    EXPECT_EQ(t.options["Copies"], "1");
    EXPECT_TRUE(plvtest::Captions(before).empty());

    // Under another job type one copy is fine.
    t.options["JobType"] = "NormalPrint";
    // Copies already holds "1" from the step before. Storing 5 first makes sure that the last
    // expectation can only be met by a new commit.
    Retype(103, u"5");
    SetFocus(Item(103));
    Retype(103, u"1");
    EXPECT_EQ(t.options["Copies"], "1");
}

// The second layout's copies box: its text stands in the middle of the box, and what is typed
// stays as typed until the box is left (the first layout's box takes the commas out at once).
TEST_F(CBasicControlsTest, TheSecondLayoutsCopiesBoxCentresItsTextAndLeavesTypingAlone)
{
    // Measures the text height by the same formula as InitControl, so the expected rectangle
    // follows the font and screen resolution of the machine that runs the test.
    RECT client{};
    ASSERT_TRUE(GetClientRect(Item(103), &client));
    const HDC dc = GetDC(Item(103));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int height = MulDiv(metrics.tmHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(Item(103), dc);
    // Without spare height the inset would be zero or less, and the expectations on the space
    // above and below would mean nothing.
    ASSERT_GT(client.bottom - client.top, height) << "room to centre in";

    Open<CSpinEditBox_Copies_Orsky>("SPN_T013_Copies_Orsky");
    RECT text{};
    SendMessageW(Item(103), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const int above = text.top - client.top;
    const int below = client.bottom - text.bottom;
    EXPECT_GT(above, 0) << "below the box's top, where an edit's text starts";
    // The same inset is taken off the top and the bottom, so the two gaps are equal whatever way
    // it was rounded.
    EXPECT_EQ(above, below) << "as much room above the text as below it";
    // One pixel of tolerance covers an odd amount of spare height: 31 pixels of box and 16 of text
    // give an inset of 8 on both sides and leave 15.
    EXPECT_NEAR(text.bottom - text.top, height, 1) << "the text's height";
    SetFocus(Item(103));
    // Selects the whole text, so that typing replaces the old number instead of adding to it.
    SendMessageW(Item(103), EM_SETSEL, 0, -1);
    PlvUserType(u"1,5");
    EXPECT_EQ(TextOf(103), u"1,5");
    // The focus is still in the box, so nothing has been committed and the model keeps the 2 from
    // SetUp.
    EXPECT_EQ(t.options["Copies"], "2");
    CloseControls();

    // The first layout's box leaves the edit's text where an edit has it.
    SendMessageW(Item(103), EM_SETRECTNP, 0, 0);
    // The null rectangle sent just before puts the edit's default rectangle back. Without it the
    // centred one would still be in force on item 103 and the comparison of the tops would fail.
    Open<CSpinEditBox_Copies>("SPN_T013_Copies");
    SendMessageW(Item(103), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text.top, client.top);
    SetFocus(Item(103));
    SendMessageW(Item(103), EM_SETSEL, 0, -1);
    PlvUserType(u"1,5");
    EXPECT_NE(TextOf(103), u"1,5");
}

// The settings a job type needs, checked when the tab is validated: the first gap is told with
// its message and the dialog holding the missing value opens (here answered with Cancel).
TEST_F(CBasicControlsTest, AJobTypeWithoutTheSettingsItNeedsIsToldAndItsDialogOpened)
{
    Integer("MailboxNumber", 0, 999, 0);
    t.Feature("RetrieveDocType", {"Auto", "Manual"});
    t.Feature("MinDigitPasscode", {"0", "4"});
    // Declares JobType anew with two more options than in SetUp, since the mailbox and form cases
    // need them.
    t.Feature("JobType", {"NormalPrint", "SamplePrint", "SecurePrint", "SaveToMailBox", "Form"});
    for (const char* text : {"RetrieveDocName", "SecurePrintUserID", "SecurePrintPasscode", "FormName"})
        Text(text, 16);
    // Loaded again now that the added features exist.
    model.Rules(kBasicLayout);
    int opened = 0;
    // Answers every dialog with Cancel, so the missing value stays missing and the check has to
    // fail. Without the click the dialog would wait for a user.
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        ++opened;
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    using CValues = std::vector<std::pair<const char*, const char*>>;
    struct CCase
    {
        const char* name;
        // Only what differs from the defaults that the loop puts back before each case.
        CValues values;
        bool passes;
        std::vector<std::u16string> boxes;
    };
    // The pass code's length is held against MinDigitPasscode: with 4, "123" is refused and "1234"
    // passes; with 0, an empty code passes. The case with both a missing user and a short code
    // expects a single caption, which fixes the order of the two checks.
    const CCase cases[] = {
        {"a normal print needs nothing", {{"JobType", "NormalPrint"}}, true, {}},
        {"no mailbox", {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "0"}}, false, {u"Mailbox"}},
        {"retrieved by hand without a name",
         {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "3"}, {"RetrieveDocType", "Manual"}},
         false,
         {u"Mailbox"}},
        {"retrieved by hand with a name",
         {{"JobType", "SaveToMailBox"},
          {"MailboxNumber", "3"},
          {"RetrieveDocType", "Manual"},
          {"RetrieveDocName", "report"}},
         true,
         {}},
        {"retrieved otherwise without a name",
         {{"JobType", "SaveToMailBox"}, {"MailboxNumber", "3"}},
         true,
         {}},
        {"a sample print without a user", {{"JobType", "SamplePrint"}}, false, {u"Not Allowed"}},
        {"a sample print needs no pass code",
         {{"JobType", "SamplePrint"}, {"SecurePrintUserID", "jo"}, {"MinDigitPasscode", "4"}},
         true,
         {}},
        {"a secure print without a user and with a short pass code: the user first",
         {{"JobType", "SecurePrint"}, {"SecurePrintPasscode", "1"}, {"MinDigitPasscode", "4"}},
         false,
         {u"Not Allowed"}},
        {"a short pass code",
         {{"JobType", "SecurePrint"},
          {"SecurePrintUserID", "jo"},
          {"SecurePrintPasscode", "123"},
          {"MinDigitPasscode", "4"}},
         false,
         {u"Pass Code"}},
        {"a pass code of the fewest digits",
         {{"JobType", "SecurePrint"},
          {"SecurePrintUserID", "jo"},
          {"SecurePrintPasscode", "1234"},
          {"MinDigitPasscode", "4"}},
         true,
         {}},
        {"no fewest digits: no pass code at all",
         {{"JobType", "SecurePrint"}, {"SecurePrintUserID", "jo"}},
         true,
         {}},
        {"a form without a name", {{"JobType", "Form"}}, false, {u"Form Name"}},
        {"a form with a name", {{"JobType", "Form"}, {"FormName", "Letterhead"}}, true, {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Options outlive a case, so the ones that cases fill in are emptied first. Otherwise the
        // user "jo" of one case would let a later one pass that should lack a user.
        for (const char* text : {"RetrieveDocName", "SecurePrintUserID", "SecurePrintPasscode", "FormName"})
            t.options[text] = "";
        t.options["MailboxNumber"] = "0";
        t.options["RetrieveDocType"] = "Auto";
        t.options["MinDigitPasscode"] = "0";
        for (const auto& [feature, value] : c.values) t.options[feature] = value;
        opened = 0;
        const size_t before = PlvMessageBoxRecords().size();
        EXPECT_EQ(CheckJobTypeRequiredSettings(&model.data, &info, dialog), c.passes);
        EXPECT_EQ(plvtest::Captions(before), c.boxes);
        // A failed check opens exactly one dialog, even where two values are missing, because it
        // stops at the first gap.
        EXPECT_EQ(opened, c.passes ? 0 : 1) << "the dialog of the missing value";
    }
    // A mailbox number that cannot be read fails the check at once, with nothing shown.
    t.options.erase("MailboxNumber");
    // Reading fails here, unlike the "0" of the case above, which is a readable number that brings
    // a message and a dialog.
    t.options["JobType"] = "SaveToMailBox";
    opened = 0;
    const size_t before = PlvMessageBoxRecords().size();
    EXPECT_FALSE(CheckJobTypeRequiredSettings(&model.data, &info, dialog));
    EXPECT_TRUE(plvtest::Captions(before).empty());
    EXPECT_EQ(opened, 0);

    // The customised default secure print of a "KVL" printer opens behind the job-type command:
    // cancelled while the user is still missing, the job becomes a normal print.
    t.options["PDLKind"] = "KVL";
    t.customized = true;
    t.featureAttributes[{"JobType", "*CustomizeFlag:"}] = {"DefaultOption"};
    t.featureAttributes[{"JobType", "DefaultOption"}] = {"SecurePrint"};
    // The customised default was added after the last load, so the layout is loaded again before
    // the check relies on it.
    model.Rules(kBasicLayout);
    t.options["JobType"] = "SecurePrint";
    t.options["SecurePrintUserID"] = "";
    // The check still fails: Cancel gives a normal print as the job type, but the secure print
    // that was asked for never got its user.
    EXPECT_FALSE(CheckJobTypeRequiredSettings(&model.data, &info, dialog));
    EXPECT_EQ(t.options["JobType"], "NormalPrint");
    t.options["PDLKind"] = "PCL";
    // The line above turned the job into a normal print, so it is set again for the second run,
    // which differs only in PDLKind.
    t.options["JobType"] = "SecurePrint";
    EXPECT_FALSE(CheckJobTypeRequiredSettings(&model.data, &info, dialog));
    EXPECT_EQ(t.options["JobType"], "SecurePrint") << "another printer language: the plain command";
    // The hook holds a reference to the local `opened`, so it must be gone before this function
    // returns.
    PlvSetDialogHook({});
}

TEST_F(CBasicControlsTest, TheZoomValueIsReadOnlyWhileTheLayoutFixesIt)
{
    struct CCase
    {
        const char* applicationZoom;
        const char* multipleUp;
        const char* layout;
        bool readOnly;
    };
    // Two rules can fix the zoom. "Off None None" meets the layout rule; "Off 2Up Poster" meets
    // only the poster rule, which does not look at MultipleUp. "Off None Booklet" meets neither,
    // and with application zoom "On" both fail whatever the layout is.
    const CCase cases[] = {
        {"Off", "None", "None", true},   {"Off", "None", "Poster", true},   {"Off", "2Up", "Poster", true},
        {"Off", "2Up", "None", false},   {"Off", "None", "Booklet", false}, {"On", "None", "None", false},
        {"On", "None", "Poster", false}, {"On", "2Up", "Booklet", false},
    };
    CEditBox_ApplicationZoom* box = Open<CEditBox_ApplicationZoom>("EDT_T013_SpecifyZoomValue");
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.applicationZoom) + " " + c.multipleUp + " " + c.layout);
        t.options["ApplicationZoom"] = c.applicationZoom;
        t.options["MultipleUp"] = c.multipleUp;
        t.options["PageLayout"] = c.layout;
        // The override ignores both arguments and reads the settings afresh, so any values would
        // do here.
        box->Update(0, false);
        // EM_SETREADONLY sets or clears this bit of the edit's style, so the style shows what
        // Update decided.
        EXPECT_EQ((GetWindowLongPtrW(Item(101), GWL_STYLE) & ES_READONLY) != 0, c.readOnly);
        // With application zoom off any text passes the validity test.
        EXPECT_EQ(box->IsInvalidValue(u"9999"), std::string(c.applicationZoom) == "On");
    }
}

TEST_F(CBasicControlsTest, TickingApplicationZoomSetsOneHundredAndMovesTheFocus)
{
    t.options["ApplicationZoom"] = "Off";
    t.options["SpecifyZoomValue"] = "150";
    // The value box is opened too, because it has to follow the model later in this test when the
    // focus leaves it.
    CEditBox_ApplicationZoom* zoom = Open<CEditBox_ApplicationZoom>("EDT_T013_SpecifyZoomValue");
    Open<CCheckBox_ApplicationZoom>("CHK_T013_ApplicationZoom");
    // Starting on the check box makes the later focus on item 101 proof of a move.
    SetFocus(Item(150));
    PlvUserClick(Item(150));
    EXPECT_EQ(t.options["ApplicationZoom"], "On");
    EXPECT_EQ(t.options["SpecifyZoomValue"], "100");
    EXPECT_EQ(GetFocus(), Item(101));
    // Unticking changes nothing further.
    t.options["SpecifyZoomValue"] = "120";
    CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
    // The value box still shows 100 and has the focus. Without this refresh, moving the focus away
    // would commit that 100 over the 120 just stored.
    zoom->SyncFromFeature(refresh);
    SetFocus(Item(150));
    PlvUserClick(Item(150));
    EXPECT_EQ(t.options["ApplicationZoom"], "Off");
    EXPECT_EQ(t.options["SpecifyZoomValue"], "120");
    // The unticked state returns early from OnCommand, so the focus stays where the user clicked.
    EXPECT_EQ(GetFocus(), Item(150));
}

TEST_F(CBasicControlsTest, ACommittedZoomIsCheckedAgainstThePoster)
{
    t.options["PDLKind"] = "KVL";
    t.options["ApplicationZoom"] = "On";
    t.options["PageLayout"] = "Poster";
    t.options["PaperSize"] = "A4";
    t.options["OutputPaperSize"] = "SameAsPaperSize";
    t.options["PosterMode"] = "P2x2";
    t.optionAttributes[{"PosterMode", "P2x2", "*DdmMap:"}] = {"0x0202"};
    t.AddPaper("A4", 2000, 3000);
    t.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"3000", "0", "2000", "0"};
    Open<CEditBox_ApplicationZoom>("EDT_T013_SpecifyZoomValue");
    struct CCase
    {
        const char16_t* typed;
        std::vector<std::u16string> boxes;
    };
    // The page is 2000 by 3000. At 200 it becomes 4000 by 6000, exactly two sheets each way, and
    // no message is due. At 250 it is 5000 by 7500, more than the poster holds. At 50 it is 1000
    // by 1500, which one sheet can hold.
    for (const CCase& c : {CCase{u"200", {}}, CCase{u"250", {u"Page Larger Than Poster"}},
                           CCase{u"50", {u"Poster Larger Than Needed"}}}) {
        SCOPED_TRACE(WStringToUtf8(c.typed));
        const size_t before = PlvMessageBoxRecords().size();
        Retype(101, c.typed);
        // The value is stored even where a message follows, since the poster check runs only after
        // the base has committed the text.
        EXPECT_EQ(t.options["SpecifyZoomValue"], WStringToUtf8(c.typed));
        EXPECT_EQ(plvtest::Captions(before), c.boxes);
    }
}

TEST_F(CBasicControlsTest, TheJobTypeButtonRepairsAProtectedJobTypeOnCancel)
{
    t.options["JobTypeSetup"] = "";
    t.featureNames["JobTypeSetup"] = u"Details";
    t.featureAttributes[{"JobTypeSetup", "*Action:"}] = {"OpenDialog", "DLG_D002_SecurePrint"};
    // Missing in both cases, so the different outcomes come from the command behind the dialog and
    // not from the settings.
    t.options["SecurePrintUserID"] = "";
    // The administrator's customised default is a secure print.
    t.customized = true;
    t.featureAttributes[{"JobType", "*CustomizeFlag:"}] = {"DefaultOption"};
    t.featureAttributes[{"JobType", "DefaultOption"}] = {"SecurePrint"};
    // PDLKind stays "PCL" from SetUp: unlike CheckJobTypeRequiredSettings, the button's choice of
    // command does not need "KVL".
    model.Rules(kBasicLayout);
    struct CCase
    {
        const char* name;
        const char* jobType;
        const char* afterCancel;
    };
    // In the first case the default and the current job type are both SecurePrint, which selects
    // the job-type command. In the second the current one is SamplePrint: it would need a user as
    // well, but it is not the default, so the plain command leaves it alone.
    const CCase cases[] = {
        // The job-type command: a secure print without its user becomes a normal print.
        {"the default is the current job type", "SecurePrint", "NormalPrint"},
        // The plain command puts back what the dialog changed, nothing more.
        {"another job type is current", "SamplePrint", "SamplePrint"},
    };
    int opened = 0;
    PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
        ++opened;
        PlvUserClick(GetDlgItem(window, IDCANCEL));
    });
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["JobType"] = c.jobType;
        opened = 0;
        auto* button = Open<CButton_JobType>("BTN_T013_JobTypeSetup", std::string("TAB_T013_Basic"));
        // OpenActionDialog reads "*Action:" from this feature. With another name nothing would
        // open, and the later failures would be harder to explain.
        ASSERT_EQ(button->GetFeatureName(), "JobTypeSetup");
        PlvUserClick(Item(121));
        // The dialog opens in both cases; only what happens on Cancel differs.
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(t.options["JobType"], c.afterCancel);
        CloseControls();
    }
    // Dropped here because the hook refers to the local `opened`.
    PlvSetDialogHook({});
}

} // namespace
} // namespace Zqpf
