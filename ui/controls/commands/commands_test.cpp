/*
 * Tests the dialog and defaults commands against a table of settings, with a small layout and rule
 * set of its own. A dialog hook plays the user: it runs when a dialog opens and presses its
 * buttons, so Open returns without anyone at the screen. The buttons are actors that take their
 * orders from one shared script. A test sets options in the table, runs a command, and compares
 * the options or the recorded writes afterwards. SetUp gives each test fresh values, and TearDown
 * removes the global hook and registration.
 */
#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/commands/CUICommand.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/factory/named_controls.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/constraints/constraint_engine.h"

#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Zqpf {
namespace {

using CCommandPairs = std::vector<std::pair<std::string, std::string>>;

// The features are placed to tell the paths to them apart. Staple hangs below TAB_A only through
// DLG_Inner and Toner only through the menu MN_A, while Tray and ColorMode stand on tabs of both
// sheets to test the sheet filter. The tests find things by the last number of a resource:
// template 920 is the host, 921 the dialogs it opens, and buttons 101 and 102 are pressed by those
// ids.
const std::string kCommandLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_A
    {
        *Dialog: DLG_Inner
    }
}
*LayoutHierarchy: DEVPROP
{
    *Tab: TAB_C
}
*Dialog: DLG_Host
{
    *Resource: RESDLL.Layouts.920
    *PushButton: BTN_Open
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Staple
    }
}
*Dialog: DLG_Plain
{
    *Resource: RESDLL.Layouts.921
    *PushButton: BTN_Change
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Staple
    }
}
*Dialog: DLG_D002_SecurePrint
{
    *Resource: RESDLL.Layouts.921
    *PushButton: BTN_Change2
    {
        *Resource: RESDLL.Layouts.102
        *Feature: JobType
    }
}
*Dialog: DLG_D052_CustomForm
{
    *Resource: RESDLL.Layouts.921
    *PushButton: BTN_Change3
    {
        *Resource: RESDLL.Layouts.102
        *Feature: PaperSize
    }
}
*PropSheet: SHT_S
{
    *Resource: RESDLL.Layouts.900
}
*Tab: TAB_A
{
    *Resource: RESDLL.Layouts.910
    *ComboBox: CMB_Color
    {
        *Resource: RESDLL.Layouts.101
        *Feature: ColorMode
    }
    *ComboBox: CMB_Header
    {
        *Feature: HFFont
    }
    *ComboBox: CMB_NoMap
    {
        *Feature: NoMap
    }
    *ComboBox: CMB_NoData
    {
        *Feature: NoData
    }
    *ComboBox: CMB_Printer
    {
        *Feature: Tray
    }
    *EditBox: EDT_Name
    {
        *Feature: UserName
    }
    *Menu: MN_A
    {
        *MenuItem: MI_A
        {
            *Feature: Toner
        }
    }
}
*Dialog: DLG_Inner
{
    *Resource: RESDLL.Layouts.921
    *ComboBox: CMB_Staple
    {
        *Feature: Staple
    }
}
*Tab: TAB_C
{
    *Resource: RESDLL.Layouts.911
    *ComboBox: CMB_Tray
    {
        *Feature: Tray
    }
    *ComboBox: CMB_Color2
    {
        *Feature: ColorMode
    }
}
*Dialog: DLG_PingPong
{
    *ComboBox: CMB_PA
    {
        *Feature: PA
    }
    *ComboBox: CMB_PB
    {
        *Feature: PB
    }
}
)";

// The silent changes leave a trace in a second feature that tells whether a rule ran: Staple at
// Left turns Punch to Off, Toner at Save turns Marker to Toner. The set "custom" refuses PaperSize
// Custom outright. The sets "pa" and "pb" work against each other: a0 brings b1 and b0 brings a1,
// so the two defaults cannot be reached together through the rules.
const std::string kCommandRules =
    plvtest::RuleSet("staple", {"LIST(Staple.Left,SILENTCHANGE,Punch.Off,)"}) +
    plvtest::RuleSet("close", {"LIST(IsCustomDlgReadyToClose.True,SILENTCHANGE,Closed.Yes,)"}) +
    plvtest::RuleSet("custom", {"LIST(PaperSize.Custom,NOTALLOW,NONE,)"}) +
    plvtest::RuleSet("pa", {"LIST(PA.a0,SILENTCHANGE,PB.b1,)"}) +
    plvtest::RuleSet("pb", {"LIST(PB.b0,SILENTCHANGE,PA.a1,)"}) +
    plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,Punch.On,)"}) +
    plvtest::RuleSet("toner", {"LIST(Toner.Save,SILENTCHANGE,Marker.Toner,)"}) +
    plvtest::RuleSet("mail", {"LIST(MailNotify.Off,SILENTCHANGE,MailLevel.None,)"}) +
    plvtest::RuleSet("web", {"LIST(LaunchWebBrowser.Off,SILENTCHANGE,WebPage.None,)"});

// What the test's controls do when the user presses them.
struct CCommandScript
{
    std::string open;      // the dialog the opener opens
    CCommandPairs changes; // what the opened dialog's button changes through the rules
    // -2 is none of the answers a dialog command gives (IDOK, IDCANCEL, -1 or 0), so finding it
    // afterwards means that BTN_Open was not pressed.
    LRESULT opened = -2;
};
// Actors are built by the control factory and not by the tests, so their orders reach them through
// this one object. SetUp clears it before each test.
CCommandScript& CommandScript()
{
    static CCommandScript script;
    return script;
}

// One class stands in for buttons, combo boxes and edit boxes alike; what a press does depends
// only on the control's name and the script.
class CCommandActor final : public CCtrlBase
{
public:
    using CCtrlBase::CCtrlBase;
    LRESULT OnCommand(CMsgInfo&) override
    {
        // The answer is stored only after the opened dialog has closed. By then the hook has
        // pressed that dialog's own button, and the scripted changes have been applied and then
        // kept or restored.
        if (GetName() == "BTN_Open") {
            CommandScript().opened = OpenDialog(CommandScript().open);
            return 0;
        }
        // Any actor other than BTN_Open applies the scripted changes in their order, through the
        // rules. The result is not looked at, so a change the rules refuse shows only in the
        // options a test compares.
        for (const auto& [feature, option] : CommandScript().changes)
            GetDataMgr()->ApplyOptionChangeWithOwner(feature, option, GetDataMgr()->GetCstHandler(),
                                                     GetDialogWindow());
        return 0;
    }
};

// Every control of the test's dialogs is an actor, whatever its kind.
std::unique_ptr<CCtrlBase> MakeActor(const CNamedControlRequest& request)
{
    return std::make_unique<CCommandActor>(request.owner, request.data, request.dialogWindow,
                                           request.controlName, 0);
}
// Rows are keyed by control name. A new button that a test is to press needs a row here; BTN_Two
// of the property-sheet test has none, and that test presses only Cancel.
constexpr CNamedControlRow kActorRows[] = {
    {"BTN_Open", &MakeActor},    {"BTN_Change", &MakeActor}, {"BTN_Change2", &MakeActor},
    {"BTN_Change3", &MakeActor}, {"CMB_Color", &MakeActor},  {"CMB_Header", &MakeActor},
    {"CMB_NoMap", &MakeActor},   {"CMB_NoData", &MakeActor}, {"CMB_Printer", &MakeActor},
    {"EDT_Name", &MakeActor},    {"CMB_Staple", &MakeActor}, {"CMB_Tray", &MakeActor},
    {"CMB_Color2", &MakeActor},  {"CMB_PA", &MakeActor},     {"CMB_PB", &MakeActor}};
// Registered by address, so the group and its rows have to live until TearDown unregisters them.
const CNamedControlGroup kActors{0, kActorRows};

// Holds the model with its table of options, the layout and rules loaded into it, and the helpers
// that drive a dialog opened from another dialog. The tests write the table directly to set the
// scene and leave the changes under test to the commands.
class CUICommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The engine answers the rules of events, as in the plug-in.
        InstallConstraintEngine();
        // Each row is a feature, its options and its current option. Where a DefaultOption is
        // given below, the current option equals it, so a test has to move a feature away first
        // before a reset can show.
        for (const auto& [feature, options, current] :
             std::vector<std::tuple<std::string, std::vector<std::string>, std::string>>{
                 {"Staple", {"None", "Left"}, "None"},
                 {"Punch", {"On", "Off"}, "On"},
                 {"JobType", {"NormalPrint", "SecurePrint"}, "NormalPrint"},
                 {"PaperSize", {"A4", "A5", "Custom"}, "A4"},
                 {"OutputPaperSize", {"SameAsPaperSize", "A4"}, "SameAsPaperSize"},
                 {"IsCustomDlgReadyToClose", {"False", "True"}, "False"},
                 {"Closed", {"No", "Yes"}, "No"},
                 {"ColorMode", {"Color", "Mono"}, "Color"},
                 {"HFFont", {"Arial", "Courier"}, "Arial"},
                 {"NoMap", {"x0", "x1"}, "x0"},
                 {"NoData", {"y0", "y1"}, "y0"},
                 {"Tray", {"Tray1", "Tray2"}, "Tray1"},
                 {"Toner", {"Normal", "Save"}, "Normal"},
                 {"Marker", {"None", "Toner"}, "None"},
                 {"PA", {"a0", "a1"}, "a0"},
                 {"PB", {"b0", "b1"}, "b0"},
                 {"MailNotify", {"Off", "On"}, "Off"},
                 {"MailLevel", {"None", "All"}, "None"},
                 {"LaunchWebBrowser", {"Off", "On"}, "Off"},
                 {"WebPage", {"None", "Account"}, "None"},
             }) {
            t.Feature(feature, options);
            t.options[feature] = current;
        }
        t.options["SecurePrintUserID"] = "";
        t.options["UserName"] = "";
        t.options["IsEnableChangeHF"] = "False";
        t.options["PDLKind"] = "PCL";
        // The custom-paper repair reads these two attributes: FormPaperType 1 sends Custom through
        // the default, A4, first. A4 and A5 have no such attribute and are applied at once.
        t.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
        t.optionAttributes[{"PaperSize", "Custom", "FormPaperType"}] = {"1"};
        // What the defaults commands may reset.
        for (const char* feature : {"Staple", "Punch", "ColorMode", "HFFont", "Tray", "Toner", "PA", "PB"})
            t.featureAttributes[{feature, "*OEMDataType:"}] = {"PRINTERDATA"};
        // NoData is declared as kept nowhere, while NoMap gets no "*OEMDataType:" at all: two
        // different ways of being out of a reset's reach.
        t.featureAttributes[{"NoData", "*OEMDataType:"}] = {"NODATA"};
        t.featureAttributes[{"UserName", "*OEMDataType:"}] = {"PRINTERDATA"};
        // STR(32) makes UserName a text without an option list, so its reset has to write the text
        // "guest" rather than choose an option.
        t.featureAttributes[{"UserName", "*DataType:"}] = {"STR(32)"};
        t.featureAttributes[{"UserName", "DefaultOption"}] = {"guest"};
        // Tray is the one printer property here; the other features belong to the document sheet.
        t.featureAttributes[{"Tray", "*Featuretype:"}] = {"PRINTER_PROPERTY"};
        // NoMap and NoData get defaults too. When they keep x1 and y1 in the tests, the reason is
        // the missing place for their value, not a missing default.
        for (const auto& [feature, value] : CCommandPairs{{"Staple", "None"},
                                                          {"Punch", "On"},
                                                          {"ColorMode", "Color"},
                                                          {"HFFont", "Arial"},
                                                          {"NoMap", "x0"},
                                                          {"NoData", "y0"},
                                                          {"Tray", "Tray1"},
                                                          {"Toner", "Normal"},
                                                          {"PA", "a0"},
                                                          {"PB", "b0"}})
            t.featureAttributes[{feature, "DefaultOption"}] = {value};
        model.SharedRules(kCommandLayout + kCommandRules);
        RegisterNamedControls(&kActors);
        CommandScript() = CCommandScript();
    }
    void TearDown() override
    {
        // Registration and hook are global to the process. The hook has to go even when an ASSERT
        // ended the test early, because it captures local variables of the test by reference.
        UnregisterNamedControls(&kActors);
        PlvSetDialogHook({});
    }

    // The host dialog's opener opens `name`; the user presses the opened dialog's button, then
    // `button` there. The opener's answer.
    LRESULT OpenThroughControl(const std::string& name, const CCommandPairs& changes, int button)
    {
        // The script must be complete before the host opens, as all presses happen during its
        // Open.
        CommandScript().open = name;
        CommandScript().changes = changes;
        // The hook runs nested. For the host, template #920, it presses 101; that opens the second
        // dialog, for which the hook runs again and presses 102 and then `button`. Only when that
        // dialog has closed does the host get its own IDOK.
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord& record) {
            if (record.templateName == u"#920") {
                PlvUserClick(GetDlgItem(window, 101));
                PlvUserClick(GetDlgItem(window, IDOK));
                return;
            }
            PlvUserClick(GetDlgItem(window, 102));
            PlvUserClick(GetDlgItem(window, button));
        });
        // Opened directly and not through a command, so no outer snapshot can hide what the inner
        // command restored or kept.
        CDspDlg host(&m_info, &model.data, "DLG_Host", true);
        EXPECT_EQ(host.Open(), IDOK);
        PlvSetDialogHook({});
        return CommandScript().opened;
    }
    // The options of `features` now.
    CCommandPairs Now(const std::vector<std::string>& features)
    {
        // The pairs follow the order of `features`, and the expected lists have to use the same
        // order.
        CCommandPairs now;
        for (const std::string& feature : features) now.emplace_back(feature, t.options[feature]);
        return now;
    }

    plvtest::CControlsModel model;
    // Refers into `model`, which therefore has to be declared before it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

// The dialog changes only Staple; Punch goes to Off through the rule for Staple at Left. Cancel
// must bring back None and On, which shows that the snapshot covers what rules changed as well as
// what the user chose.
TEST_F(CUICommandTest, CancelRestoresWhatTheDialogAndItsRulesChangedAndOKKeepsIt)
{
    struct CCase
    {
        const char* name;
        int button;
        CCommandPairs after;
    };
    const CCase cases[] = {
        {"OK keeps the change and the rule's", IDOK, {{"Staple", "Left"}, {"Punch", "Off"}}},
        {"Cancel restores both", IDCANCEL, {{"Staple", "None"}, {"Punch", "On"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The OK case leaves Left and Off behind, so both start values are set again for each
        // case.
        t.options["Staple"] = "None";
        t.options["Punch"] = "On";
        // The opener answers with the id of the button that ended the dialog.
        EXPECT_EQ(OpenThroughControl("DLG_Plain", {{"Staple", "Left"}}, c.button), c.button);
        EXPECT_EQ(Now({"Staple", "Punch"}), c.after);
    }
    // No such dialog: nothing opens, nothing changes.
    EXPECT_EQ(OpenThroughControl("CMB_Color", {{"Staple", "Left"}}, IDOK), 0);
    // The cancelled case left Staple at None, so Left here would mean that the scripted change had
    // been applied after all.
    EXPECT_EQ(t.options["Staple"], "None");
}

// The snapshot is taken with JobType already at SecurePrint, so the restore alone cannot lead to
// NormalPrint. The repair does that, and only when the user id is empty after Cancel. OK runs no
// repair, so an empty id then leaves SecurePrint standing.
TEST_F(CUICommandTest, ACancelledSecurePrintWithoutUserIdBecomesANormalPrint)
{
    struct CCase
    {
        const char* name;
        std::string userId; // before the dialog
        int button;
        std::string jobType;
    };
    const CCase cases[] = {
        {"no user id, cancelled", "", IDCANCEL, "NormalPrint"},
        {"a user id, cancelled", "alice", IDCANCEL, "SecurePrint"},
        {"no user id, OK", "", IDOK, "SecurePrint"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The job type was picked on the tab before its dialog opened.
        t.options["JobType"] = "SecurePrint";
        t.options["SecurePrintUserID"] = c.userId;
        EXPECT_EQ(OpenThroughControl("DLG_D002_SecurePrint", {{"Staple", "Left"}}, c.button), c.button);
        EXPECT_EQ(t.options["JobType"], c.jobType);
        // Staple is changed inside the dialog and shows whether the snapshot was put back,
        // independently of what the repair did to the job type.
        EXPECT_EQ(t.options["Staple"], c.button == IDOK ? "Left" : "None");
        t.options["Staple"] = "None";
    }
}

// With an empty EMailAddress, MailNotify goes from On to Off and its rule takes MailLevel from All
// to None. With an address both stay at On and All. SpecifyURL does the same to LaunchWebBrowser
// and WebPage.
TEST_F(CUICommandTest, ACancelledDialogWithoutAddressSwitchesItsUseOffByTheRules)
{
    struct CCase
    {
        const char* address; // the text feature
        const char* use;     // the switch that needs it
        const char* level;   // what the rules change with the switch
        const char* all;
        const char* none;
    };
    const CCase cases[] = {
        {"EMailAddress", "MailNotify", "MailLevel", "All", "None"},
        {"SpecifyURL", "LaunchWebBrowser", "WebPage", "Account", "None"},
    };
    for (const CCase& c : cases) {
        // One web address serves both text features, since the repair asks only whether the text
        // is empty.
        for (const std::string address : {"", "http://example.org/"}) {
            SCOPED_TRACE(std::string(c.address) + " " + address);
            // The switch was on, with all it brings, before the dialog opened.
            t.options[c.use] = "On";
            t.options[c.level] = c.all;
            t.options[c.address] = address;
            model.Refresh();
            // MakeOpenDialogCommand does not build these two commands, so the test creates a
            // dialog itself and hands it to them. Any dialog will do, as the repair does not look
            // at which one it was.
            std::unique_ptr<CDspDlg> made =
                CDspCreator().CreateDialog(&m_info, &model.data, true, "DLG_Plain");
            // The user only cancels and changes nothing, so a difference afterwards comes from the
            // repair and not from the restore.
            PlvSetDialogHook(
                [&](HWND window, const PlvDialogRecord&) { PlvUserClick(GetDlgItem(window, IDCANCEL)); });
            auto* dialog = dynamic_cast<CDspDlg*>(made.get());
            std::unique_ptr<CUICmd_OpenDlg> command;
            if (std::string(c.address) == "EMailAddress")
                command = std::make_unique<CUICmd_OpenDlg_EmailJobConfirmation>(dialog, &model.data);
            else
                command = std::make_unique<CUICmd_OpenDlg_SpecifyURL>(dialog, &model.data);
            EXPECT_EQ(command->Execute(), IDCANCEL);
            PlvSetDialogHook({});
            EXPECT_EQ(Now({c.use, c.level}), address.empty()
                                                 ? (CCommandPairs{{c.use, "Off"}, {c.level, c.none}})
                                                 : (CCommandPairs{{c.use, "On"}, {c.level, c.all}}));
        }
    }
    // Without a dialog Execute answers 0 before it takes a snapshot or comes near the repair.
    CUICmd_OpenDlg_SpecifyURL none(nullptr, &model.data);
    EXPECT_EQ(none.Execute(), 0) << "no dialog";
}

// Compares the whole order of writes, because the final paper size alone would be the same without
// the repair.
TEST_F(CUICommandTest, ACancelledCustomPaperDialogChoosesThePaperAgainThroughTheRules)
{
    struct CCase
    {
        const char* name;
        std::string paper;    // before the dialog
        CCommandPairs writes; // after the restore
    };
    const CCase cases[] = {
        // A5 is chosen through the rules again; the closing rules run once (what a rule changes is
        // written before the change itself), then the flag drops.
        {"a plain paper",
         "A5",
         {{"PaperSize", "A5"},
          {"Closed", "Yes"},
          {"IsCustomDlgReadyToClose", "True"},
          {"IsCustomDlgReadyToClose", "False"},
          {"OutputPaperSize", "SameAsPaperSize"}}},
        // A custom paper type goes to the default first; the rules refuse the custom size, which
        // is then set directly.
        {"a custom paper",
         "Custom",
         {{"PaperSize", "A4"},
          {"PaperSize", "Custom"},
          {"Closed", "Yes"},
          {"IsCustomDlgReadyToClose", "True"},
          {"IsCustomDlgReadyToClose", "False"},
          {"OutputPaperSize", "SameAsPaperSize"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["PaperSize"] = c.paper;
        t.options["Closed"] = "No";
        model.Refresh();
        // The button moves the paper to A4, a real change from A5 as well as from Custom. The
        // restore therefore has a difference to write back.
        CommandScript().changes = {{"PaperSize", "A4"}};
        CCommandPairs restored;
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            PlvUserClick(GetDlgItem(window, 102));
            // Drops the writes of the button press; what is recorded from here on is the restore
            // and then the repair.
            t.writes.clear();
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        std::unique_ptr<CDspDlg> made =
            CDspCreator().CreateDialog(&m_info, &model.data, true, "DLG_D052_CustomForm");
        auto* dialog = dynamic_cast<CDspDlg*>(made.get());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(MakeOpenDialogCommand(dialog, &model.data, "DLG_D052_CustomForm", nullptr)->Execute(),
                  IDCANCEL);
        PlvSetDialogHook({});
        // The restore writes the paper back first.
        ASSERT_FALSE(t.writes.empty());
        EXPECT_EQ(t.writes.front(), (std::pair<std::string, std::string>{"PaperSize", c.paper}));
        // The rest belongs to the repair. OutputPaperSize is among it although its value is
        // unchanged: it is sent through the rules once more, after the paper.
        EXPECT_EQ(CCommandPairs(t.writes.begin() + 1, t.writes.end()), c.writes);
        EXPECT_EQ(t.options["PaperSize"], c.paper);
    }
}

TEST_F(CUICommandTest, APropertySheetOpensAtThePageItsActionNames)
{
    // Adds a sheet with two pages to the common layout and rules; the model is then loaded with
    // this text instead of the one from SetUp.
    const std::string layout = kCommandLayout + kCommandRules + R"(
*LayoutHierarchy: DOCPROP
{
    *PropSheet: SHT_Pages
    {
        *PropPage: PPG_One
        *PropPage: PPG_Two
    }
}
*PropSheet: SHT_Pages
{
    *Resource: RESDLL.Layouts.900
}
*PropPage: PPG_One
{
    *Resource: RESDLL.Layouts.910
}
*PropPage: PPG_Two
{
    *Resource: RESDLL.Layouts.911
    *PushButton: BTN_Two
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Staple
    }
}
)";
    model.SharedRules(layout);
    struct CCase
    {
        const char* name;
        std::vector<std::string> action;
        // The zero-based index of the selected tab, so PPG_Two is 1.
        int shown;
    };
    const CCase cases[] = {
        {"the third item names the page", {"OpenDialog", "SHT_Pages", "PPG_Two"}, 1},
        {"two items: the first page", {"OpenDialog", "SHT_Pages"}, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout has no entry called "Opener". The command needs none, as it only reads this
        // attribute under the name it was given.
        t.featureAttributes[{"Opener", "*Action:"}] = {c.action.begin(), c.action.end()};
        std::unique_ptr<CDspDlg> made = CDspCreator().CreateDialog(&m_info, &model.data, true, "SHT_Pages");
        auto* sheet = dynamic_cast<CDspPropSheet*>(made.get());
        ASSERT_NE(sheet, nullptr);
        // -1 matches neither case, so the check fails if the hook does not run.
        int shown = -1;
        PlvSetDialogHook([&](HWND window, const PlvDialogRecord&) {
            // The page has to be read while the sheet is open, from inside the hook; Execute
            // returns only after the sheet has closed.
            const HWND tabs = reinterpret_cast<HWND>(SendMessageW(window, PSM_GETTABCONTROL, 0, 0));
            shown = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
            // Written straight into the table, past the rules. The snapshot was taken before the
            // sheet opened, so Cancel has to bring None back.
            t.options["Staple"] = "Left";
            PlvUserClick(GetDlgItem(window, IDCANCEL));
        });
        CUICmd_OpenPropSheet command(sheet, &model.data, "Opener");
        EXPECT_EQ(command.Execute(), IDCANCEL);
        PlvSetDialogHook({});
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(t.options["Staple"], "None") << "restored";
    }
    CUICmd_OpenDlg none(nullptr, &model.data);
    EXPECT_EQ(none.Execute(), 0) << "no dialog";
}

// Has three parts: which features a reset reaches and which it leaves, a reset with nothing to do,
// and two features whose rules undo each other's defaults.
TEST_F(CUICommandTest, DefaultsResetWhatTheirSheetMayResetInTwoPasses)
{
    struct CCase
    {
        const char* name;
        INT sheetKind;
        std::string item;
        std::string headerFooterLocked; // "IsEnableChangeHF"
        std::string pdl;
        CCommandPairs after;
    };
    const std::vector<std::string> features = {"ColorMode", "HFFont", "NoMap", "NoData",
                                               "Tray",      "Staple", "Toner", "UserName"};
    // Under KVL, Staple stays at Left because only DLG_Inner shows it, while Toner is still reset,
    // its menu being on the tab itself. On the printer-properties tab, ColorMode stays at Mono
    // although TAB_C shows it, because it is not a printer property.
    const CCase cases[] = {
        // The tab's own features, its dialog's and its menu's; never those without a place to
        // keep them, nor a printer property.
        {"a document tab",
         1,
         "TAB_A",
         "False",
         "PCL",
         {{"ColorMode", "Color"},
          {"HFFont", "Arial"},
          {"NoMap", "x1"},
          {"NoData", "y1"},
          {"Tray", "Tray2"},
          {"Staple", "None"},
          {"Toner", "Normal"},
          {"UserName", "guest"}}},
        {"header and footer kept by the administrator",
         1,
         "TAB_A",
         "True",
         "PCL",
         {{"ColorMode", "Color"},
          {"HFFont", "Courier"},
          {"NoMap", "x1"},
          {"NoData", "y1"},
          {"Tray", "Tray2"},
          {"Staple", "None"},
          {"Toner", "Normal"},
          {"UserName", "guest"}}},
        // A KVL printer's tab is reset alone, without the dialogs below it.
        {"a KVL tab",
         1,
         "TAB_A",
         "False",
         "KVL",
         {{"ColorMode", "Color"},
          {"HFFont", "Arial"},
          {"NoMap", "x1"},
          {"NoData", "y1"},
          {"Tray", "Tray2"},
          {"Staple", "Left"},
          {"Toner", "Normal"},
          {"UserName", "guest"}}},
        // The printer properties reset printer properties only.
        {"a printer-properties tab",
         2,
         "TAB_C",
         "False",
         "PCL",
         {{"ColorMode", "Mono"},
          {"HFFont", "Courier"},
          {"NoMap", "x1"},
          {"NoData", "y1"},
          {"Tray", "Tray1"},
          {"Staple", "Left"},
          {"Toner", "Save"},
          {"UserName", "alice"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every compared feature starts away from its default. One that still has its start value
        // afterwards was either filtered out or not reached from the item.
        for (const auto& [feature, option] : CCommandPairs{{"ColorMode", "Mono"},
                                                           {"HFFont", "Courier"},
                                                           {"NoMap", "x1"},
                                                           {"NoData", "y1"},
                                                           {"Tray", "Tray2"},
                                                           {"Staple", "Left"},
                                                           {"Toner", "Save"},
                                                           {"UserName", "alice"}})
            t.options[feature] = option;
        t.options["IsEnableChangeHF"] = c.headerFooterLocked;
        t.options["PDLKind"] = c.pdl;
        t.options["Marker"] = "None";
        model.Refresh();
        CUICmd_Default command(&model.data, c.sheetKind, c.item);
        EXPECT_EQ(command.Execute(), 1);
        EXPECT_EQ(Now(features), c.after);
    }

    // All at their defaults: nothing is written, no rule runs.
    t.options["PDLKind"] = "PCL";
    // NoMap and NoData still have x1 and y1 from the loop, so the check also shows that features
    // without a place for their value cause no write.
    for (const auto& [feature, option] : CCommandPairs{{"Staple", "None"},
                                                       {"Toner", "Normal"},
                                                       {"ColorMode", "Color"},
                                                       {"HFFont", "Arial"},
                                                       {"UserName", "guest"}})
        t.options[feature] = option;
    t.options["Marker"] = "Toner";
    // Forgets the writes of the cases above, so that the list holds only what the next command
    // does.
    t.writes.clear();
    CUICmd_Default(&model.data, 1, "TAB_A").Execute();
    EXPECT_TRUE(t.writes.empty());

    // Two features whose rules move each other away from their defaults: two passes, then the
    // command stops.
    t.options["PA"] = "a1";
    // From a1 and b1, the first pass sets PA to a0, then PB to b0, whose rule moves PA back to a1.
    // The second pass finds only PA changed and sets a0, whose rule moves PB to b1. A third pass
    // would start the circle again, so the result stays at a0 and b1.
    t.options["PB"] = "b1";
    model.Refresh();
    CUICmd_Default(&model.data, 1, "DLG_PingPong").Execute();
    EXPECT_EQ(Now({"PA", "PB"}), (CCommandPairs{{"PA", "a0"}, {"PB", "b1"}}));
}

TEST_F(CUICommandTest, DefaultAllResetsEveryFeatureDirectlyThenRunsTheOpeningRules)
{
    struct CCase
    {
        const char* name;
        INT sheetKind;
        CCommandPairs after;
    };
    // For the printer properties, Punch stays at Off because the opening rules belong to the
    // document sheet, and Tray is the only feature that goes back to its default.
    const CCase cases[] = {
        // Directly: the toner rule does not run; then the document sheet's opening rule sets Punch.
        {"the document sheet",
         1,
         {{"ColorMode", "Color"},
          {"Toner", "Normal"},
          {"Marker", "None"},
          {"Punch", "On"},
          {"Tray", "Tray2"},
          {"NoMap", "x1"},
          {"IsEnableChangeHF", "x"}}},
        {"the printer properties",
         2,
         {{"ColorMode", "Mono"},
          {"Toner", "Save"},
          {"Marker", "None"},
          {"Punch", "Off"},
          {"Tray", "Tray1"},
          {"NoMap", "x1"},
          {"IsEnableChangeHF", "x"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Toner starts at Save, the value its rule reacts to, and Marker at None. Marker would
        // turn to Toner if that rule ran.
        for (const auto& [feature, option] : CCommandPairs{{"ColorMode", "Mono"},
                                                           {"Toner", "Save"},
                                                           {"Marker", "None"},
                                                           {"Tray", "Tray2"},
                                                           {"NoMap", "x1"}})
            t.options[feature] = option;
        // Punch stays off by its default here, so that only the opening rule turns it on.
        t.featureAttributes[{"Punch", "DefaultOption"}] = {"Off"};
        t.options["Punch"] = "Off";
        // "x" is neither "True" nor "False" and differs from the default set below. It stays in
        // both cases: the reset leaves this switch alone although it has a data type and a default
        // like the features that are reset.
        t.options["IsEnableChangeHF"] = "x";
        t.featureAttributes[{"IsEnableChangeHF", "*OEMDataType:"}] = {"PRINTERDATA"};
        t.featureAttributes[{"IsEnableChangeHF", "DefaultOption"}] = {"False"};
        model.Refresh();
        EXPECT_EQ(CUICmd_DefaultAll(&model.data, c.sheetKind).Execute(), 1);
        EXPECT_EQ(Now({"ColorMode", "Toner", "Marker", "Punch", "Tray", "NoMap", "IsEnableChangeHF"}),
                  c.after);
    }
}

// Two sheets of two printers of one model ask for the tab names at once on their own threads.
TEST_F(CUICommandTest, TheTabNamesAreGatheredOnceWhenSheetsAskAtOnce)
{
    // Static, because the member function of a local class cannot use automatic variables of the
    // function around it. Atomic, because both threads may count at once.
    static std::atomic<int> calls{0};
    class CSlowTabs final : public plvtest::CControlsDataMgr
    {
    public:
        bool EnumTabs(const std::string& sheet, std::list<std::string>& names) override
        {
            // Counts the times the tab names are really listed; a request answered from names
            // already gathered does not get here.
            ++calls;
            // Long enough for the other sheet to ask meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return CDataMgr::EnumTabs(sheet, names);
        }
    };
    // A description of its own, so that this process has not gathered its tabs yet.
    const std::string layout = kCommandLayout + kCommandRules + "*% two sheets at once\n";
    struct CSheet
    {
        plvtest::CControlsModel model;
        // Declared after `model`, whose table and handlers it is given by address, so it is
        // destroyed before them.
        CSlowTabs data;
    };
    std::vector<std::unique_ptr<CSheet>> sheets;
    for (int i = 0; i < 2; ++i) {
        // Kept behind a pointer, because `data` gets addresses inside the same CSheet; these must
        // stay valid when the vector grows.
        auto sheet = std::make_unique<CSheet>();
        sheet->model.table.options = t.options;
        sheet->model.table.optionLists = t.optionLists;
        sheet->model.table.featureAttributes = t.featureAttributes;
        sheet->model.SharedRules(layout);
        sheet->data.SetDeviceModelMgr(&sheet->model.table);
        sheet->data.SetCstHandler(sheet->model.handler.get());
        sheet->data.SetLayoutHandler(sheet->model.layout.get());
        // Staple is reached only through the dialog below TAB_A. A thread that did not find TAB_A
        // among the tab names would leave it at Left.
        sheet->model.table.options["Staple"] = "Left";
        sheets.push_back(std::move(sheet));
    }
    std::vector<std::thread> threads;
    // Each thread refers to its own element of `sheets`, so the vector must not change before the
    // joins below.
    for (const auto& sheet : sheets)
        threads.emplace_back([&sheet] { CUICmd_Default(&sheet->data, 1, "TAB_A").Execute(); });
    for (std::thread& thread : threads) thread.join();
    // One call is for DOCPROP and one for DEVPROP. If each thread had gathered the names for
    // itself, the count would be four.
    EXPECT_EQ(calls, 2) << "both sheets' tab lists, once";
    for (const auto& sheet : sheets)
        EXPECT_EQ(sheet->model.table.options["Staple"], "None") << "the tab's dialog reset on both";
}

} // namespace
} // namespace Zqpf
