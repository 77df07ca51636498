/*
 * Checks the base control through its public interface, on a host window whose child ids match the
 * numbers in the layout text. Each test loads the layout with model.Rules before it makes a
 * control, because the constructor looks up its windows in it. A control then goes through
 * InitControl and SyncFromFeature, and the tests read the outcome from the child windows, the
 * option table, or the recorded help and menu calls. The feature table, the sheet information and
 * the child windows belong to the fixture, so a change made for one case stays for the next until
 * the test resets it.
 */
#include "ui/controls/base/CCtrlBase.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/menu.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// The tab's entries: each names its control's dialog item, its label and its feature.
const std::string kLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T
}
*Tab: TAB_T
{
    *ComboBox: CMB_Staple
    {
        *Resource: RESDLL.Layouts.101
        *Title: RESDLL.Layouts.201
        *Feature: Staple
        *HelpTopic: staple.htm
    }
    *ComboBox: CMB_Gone
    {
        *Resource: RESDLL.Layouts.102
        *Title: RESDLL.Layouts.202
        *Feature: Gone
    }
    *StaticText: TXT_Pair
    {
        *Resource: RESDLL.Layouts.103
        *Feature: 2StapleTitle
    }
    *StaticText: TXT_Other
    {
        *Resource: RESDLL.Layouts.104
        *Feature: Staple
    }
    *PushButton: BTN_OK
    {
        *Resource: RESDLL.Layouts.105
        *Feature: OK
    }
    *PushButton: BTN_Staple
    {
        *Resource: RESDLL.Layouts.106
        *Feature: Staple
    }
    *StaticTextWithGroup: GRP_Units
    {
        *Resource: RESDLL.Layouts.107
        *Feature: Units
    }
    *ComboBox: CMB_Units
    {
        *Resource: RESDLL.Layouts.108
        *Feature: Units
    }
    *RadioButtons: RBS_Punch
    {
        *Resource: RESDLL.Layouts.109
        *Feature: Punch
    }
}
)";

// A sheet's information with a help file of its own.
class CTestUIInfo : public CSystemUIInfo
{
public:
    explicit CTestUIInfo(INT kind) : CSystemUIInfo(nullptr, nullptr, nullptr, kind) {}
    // Answers a fixed path, which the help test later finds in the recorded call; this shows that
    // the control asks its owner for the help file.
    bool GetHelpFile(std::u16string& path) override
    {
        path = u"C:\\Help\\driver.chm";
        return true;
    }
};

class CCtrlBaseTest : public ::testing::Test
{
protected:
    // Fills the feature table and creates the child windows. The feature "Gone" is deliberately
    // not added, so that CMB_Gone stands for a feature the model lacks.
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left", "Right"});
        // The default name comes first, then an entry name and its variant, separated by carriage
        // returns. CMB_Staple therefore gets "&Staple:", while BTN_Staple finds no variant of its
        // own and gets "Staple".
        t.featureNames["Staple"] = u"Staple\rCMB_Staple\r&Staple:";
        t.Feature("2StapleTitle", {"x"});
        t.featureNames["2StapleTitle"] = u"Two &staples";
        t.Feature("OK", {"x"});
        t.featureNames["OK"] = u"&OK";
        t.Feature("Units", {"Millimeter", "Inches"});
        t.featureNames["Units"] = u"&Units";
        t.Feature("Punch", {"Off", "Two", "Three", "None", "Four"});
        t.featureNames["Punch"] = u"Punch";
        // The ampersand marks the mnemonic letter. "None" has none on purpose, and "Four" after it
        // has one, so the hot key test can tell stopping at an option from skipping it.
        t.optionNames[{"Punch", "Off"}] = u"&Off";
        t.optionNames[{"Punch", "Two"}] = u"&2 holes";
        t.optionNames[{"Punch", "Three"}] = u"Thr&ee";
        t.optionNames[{"Punch", "None"}] = u"None";
        t.optionNames[{"Punch", "Four"}] = u"&Four";
        // The ids equal the last part of each "Resource" entry. The top edge is id - 90, so 101
        // sits at 11 and 109 at 19. Id 102 is left out here because it is made below, together
        // with its label 202.
        for (int id : {101, 103, 104, 105, 106, 107, 108, 109}) m_items[id] = host.Child(u"Edit", u"", 0, 10, id - 90, 80, 10, id);
        m_items[201] = host.Child(u"Static", u"label", 0, 100, 10, 80, 10, 201);
        m_items[102] = host.Child(u"Edit", u"", 0, 10, 200, 80, 10, 102);
        m_items[202] = host.Child(u"Static", u"gone", 0, 100, 200, 80, 10, 202);
    }

    // Only constructs the control, for tests that look at the state before binding or expect
    // InitControl to fail.
    std::unique_ptr<CCtrlBase> Control(const std::string& name, INT tag = 0)
    {
        auto control = std::make_unique<CCtrlBase>(&m_info, &model.data, host.window, name, tag);
        return control;
    }
    // Made, initialised and synchronised once, as a display does.
    std::unique_ptr<CCtrlBase> Ready(const std::string& name, INT tag = 0)
    {
        std::unique_ptr<CCtrlBase> control = Control(name, tag);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value; after a failure the synchronisation still runs.
        EXPECT_TRUE(control->InitControl(nullptr));
        CMsgInfo message(WM_INITDIALOG, 0, 0, host.window);
        control->SyncFromFeature(message);
        return control;
    }
    // Reads at most 127 characters plus the terminator, which is ample for the captions used here.
    static std::u16string TextOf(HWND window)
    {
        WCHAR text[128] = {};
        GetWindowTextW(window, text, 128);
        return text;
    }

    plvtest::CControlHost host;
    plvtest::CControlsModel model;
    // A reference into the model, so edits through t reach the data manager the controls use. It
    // must stay declared after model, as members are initialised in declaration order.
    plvtest::CControlsTable& t = model.table;
    CTestUIInfo m_info{CSystemUIInfo::kDocumentSheet};
    std::map<int, HWND> m_items;
};

TEST_F(CCtrlBaseTest, FindsItsWindowsAndWritesItsCaptionWhenTheBindingChanges)
{
    model.Rules(kLayout);
    std::unique_ptr<CCtrlBase> control = Control("CMB_Staple");
    EXPECT_EQ(control->GetControlId(), 101);
    EXPECT_EQ(control->GetControlWindow(), m_items[101]);
    EXPECT_EQ(control->GetTitleId(), 201);
    EXPECT_EQ(control->GetTitleWindow(), m_items[201]);
    // TXT_Other has a "Resource" but no "Title", which must give id 0 and a null window, not a
    // leftover from another entry.
    const std::unique_ptr<CCtrlBase> untitled = Control("TXT_Other");
    EXPECT_EQ(untitled->GetTitleId(), 0);
    EXPECT_EQ(untitled->GetTitleWindow(), nullptr);

    ASSERT_TRUE(control->InitControl(nullptr));
    EXPECT_EQ(control->GetFeatureName(), "") << "bound at the first synchronisation";
    CMsgInfo message(WM_INITDIALOG, 0, 0, host.window);
    control->SyncFromFeature(message);
    EXPECT_EQ(control->GetFeatureName(), "Staple");
    EXPECT_EQ(TextOf(m_items[201]), u"&Staple:") << "this entry's variant of the display name";

    // Nothing changed: the caption is not written again.
    SetWindowTextW(m_items[201], u"untouched");
    // The marker text written just before would be overwritten by "&Staple:" if this second pass
    // rewrote an unchanged caption.
    control->SyncFromFeature(message);
    EXPECT_EQ(TextOf(m_items[201]), u"untouched");

    // The title is bold, in a font all titles share; a description may keep titles plain.
    LOGFONTW font{};
    // GetObjectW returns the number of bytes it stored, so the comparison also fails when the
    // label has no font set.
    ASSERT_EQ(GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(m_items[201], WM_GETFONT, 0, 0)), sizeof font, &font),
              static_cast<int>(sizeof font));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST_F(CCtrlBaseTest, AFeatureTheModelLacksHidesTheControlAndItsLabel)
{
    model.Rules(kLayout);
    // Uses Control instead of Ready, because Ready expects InitControl to succeed.
    std::unique_ptr<CCtrlBase> control = Control("CMB_Gone");
    EXPECT_FALSE(control->InitControl(nullptr)) << "the display drops it";
    EXPECT_FALSE(IsWindowVisible(m_items[102]));
    EXPECT_FALSE(IsWindowVisible(m_items[202]));
    EXPECT_EQ(control->GetDisplayState(), kDisplayHidden);
}

TEST_F(CCtrlBaseTest, DisplayStatesByPermissionSheetAndTheRules)
{
    // One row gives the user's permission, the sheet, the feature's attributes and a rule,
    // followed by the visibility and enabling expected of both control and label.
    struct CCase
    {
        const char* name;
        bool permission;
        INT sheet;
        const char* dataType;  // "*OEMDataType:", null for none
        const char* property;  // "*FeatureProperty:", null for none
        const char* action;    // the rule on the whole feature, null for none
        bool visible;
        bool enabled;
    };
    const INT doc = CSystemUIInfo::kDocumentSheet;
    const INT dev = CSystemUIInfo::kDeviceSheet;
    const CCase cases[] = {
        {"no rule", true, doc, nullptr, nullptr, nullptr, true, true},
        {"dimmed", true, doc, nullptr, nullptr, "DIMOUT", true, false},
        {"hidden", true, doc, nullptr, nullptr, "HIDE", false, false},
        {"checked", true, doc, nullptr, nullptr, "CHECKED", true, true},
        {"shown", true, doc, nullptr, nullptr, "SHOW", true, true},
        {"no permission", false, doc, "EXTERNAL", nullptr, nullptr, true, false},
        {"no permission, printer, no data type", false, dev, nullptr, nullptr, nullptr, true, false},
        {"no permission, printer, outside data", false, dev, "EXTERNAL", nullptr, nullptr, true, true},
        {"no permission, printer, outside data hidden", false, dev, "EXTERNAL", nullptr, "HIDE", false, false},
        {"no permission, printer, printer data by device", false, dev, "EXTERNAL_PRINTERDATA", "DEVICE_COMMUNICATION",
         nullptr, true, true},
        {"no permission, printer, printer data otherwise", false, dev, "EXTERNAL_PRINTERDATA", "USER", nullptr, true,
         false},
        {"no permission, printer, own data", false, dev, "INTERNAL", nullptr, nullptr, true, false},
    };
    // For "outside data hidden" the external data lifts the permission block on the printer sheet,
    // but the HIDE rule still applies, so the windows end up hidden and disabled.
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The attributes of the previous row would otherwise still be in the table and decide this
        // one.
        t.featureAttributes.erase({"Staple", "*OEMDataType:"});
        t.featureAttributes.erase({"Staple", "*FeatureProperty:"});
        if (c.dataType) t.featureAttributes[{"Staple", "*OEMDataType:"}] = {c.dataType};
        if (c.property) t.featureAttributes[{"Staple", "*FeatureProperty:"}] = {c.property};
        // For the dimmed row this appends the rule LIST(Staple,DIMOUT,NONE,), which names the
        // feature without an option and so covers all of it.
        model.Rules(kLayout + (c.action ? RuleSet("R", {std::string("LIST(Staple,") + c.action + ",NONE,)"}) : ""));
        m_info.canChange = c.permission;
        m_info.sheetKind = c.sheet;
        // An earlier row may have hidden the windows, so both start visible. Their enabled state
        // is not reset: "checked" follows "hidden", so the control itself has to enable them
        // again.
        ShowWindow(m_items[101], SW_SHOW);
        ShowWindow(m_items[201], SW_SHOW);
        const std::unique_ptr<CCtrlBase> control = Ready("CMB_Staple");
        for (const int id : {101, 201}) {
            SCOPED_TRACE(id == 101 ? "control" : "label");
            EXPECT_EQ(IsWindowVisible(m_items[id]) != FALSE, c.visible);
            EXPECT_EQ(IsWindowEnabled(m_items[id]) != FALSE, c.enabled);
        }
    }
}

TEST_F(CCtrlBaseTest, ToolTipTextsByLayoutKindAndFeature)
{
    model.Rules(kLayout);
    struct CCase
    {
        const char* name;
        const char16_t* tip;
    };
    const CCase cases[] = {
        {"TXT_Pair", u"Two staples"},  // a static text of a named title: its caption
        {"TXT_Other", u""},            // any other static text: nothing
        {"CMB_Staple", u"Staple:"},    // a list: its caption, without the mnemonic
        {"CMB_Units", u"Units"},       // a list of a named feature: the display name
        {"BTN_OK", u"OK"},             // a named button: the display name
        {"BTN_Staple", u"Staple"},     // another button: its caption (the default variant)
        {"GRP_Units", u"Units"},       // another kind: the display name
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CCtrlBase> control = Ready(c.name);
        NMTTDISPINFOW tip{};
        tip.hdr.code = TTN_GETDISPINFOW;
        // The tool is identified by its window handle here, not by a control id.
        tip.hdr.idFrom = reinterpret_cast<UINT_PTR>(control->GetControlWindow());
        CMsgInfo message(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip), host.window);
        EXPECT_EQ(control->OnGetToolTipText(message), 0);
        // The structure starts zeroed, so a non-null pointer proves the handler set it, even for
        // TXT_Other, whose text is empty.
        ASSERT_NE(tip.lpszText, nullptr);
        EXPECT_EQ(std::u16string(tip.lpszText), c.tip);
    }
}

TEST_F(CCtrlBaseTest, HotKeyLettersOfCaptionsAndOptionLists)
{
    model.Rules(kLayout + RuleSet("Dim", {"LIST(Punch.Two,DIMOUT,NONE,)"}));
    EXPECT_EQ(Ready("CMB_Staple")->GetHotKeyLetters(), "S") << "the caption's letter";
    // "&Off" gives O, "&2 holes" is dimmed and passed over, "Thr&ee" gives e, and "None" ends the
    // search before "&Four" is reached.
    EXPECT_EQ(Ready("RBS_Punch")->GetHotKeyLetters(), "Oe")
        << "the options' letters, a dimmed one skipped, up to the first option without one";
    model.Rules(kLayout + RuleSet("Off", {"LIST(Staple,DIMOUT,NONE,)"}));
    EXPECT_EQ(Ready("CMB_Staple")->GetHotKeyLetters(), "") << "a disabled control has none";
}

TEST_F(CCtrlBaseTest, HelpOpensTheTopicUnlessTheHelpKeyDidAlready)
{
    // Stands for a help key press that was already handled. The first call uses the flag up: it
    // sets it to "False" and focuses the control without opening help.
    t.options["IsHelpHotKeyDown"] = "True";
    model.Rules(kLayout);
    const std::unique_ptr<CCtrlBase> control = Ready("CMB_Staple");
    CMsgInfo help(WM_HELP, 0, 0, host.window);
    EXPECT_EQ(control->HandleHelpKey(help), 0);
    EXPECT_EQ(t.options["IsHelpHotKeyDown"], "False");
    EXPECT_EQ(GetFocus(), m_items[101]);
    EXPECT_TRUE(PlvHtmlHelpCalls().empty());

    // The same message again, now with the flag at "False", so the topic opens.
    EXPECT_EQ(control->HandleHelpKey(help), 0);
    const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, u"C:\\Help\\driver.chm");
    EXPECT_EQ(calls[0].topic, u"staple.htm");
    EXPECT_EQ(calls[0].command, HH_DISPLAY_TOPIC);

    // An entry without a topic opens nothing.
    EXPECT_EQ(Ready("CMB_Units")->HandleHelpKey(help), 0);
    // The one call is still the earlier one for staple.htm.
    EXPECT_EQ(PlvHtmlHelpCalls().size(), 1u);
}

// The context menu of the tab's controls: one help entry.
const std::string kContextMenu = R"(
*Menu: MN_ContextMenu
{
    *MenuItem: MI_Help
    {
        *Feature: ContextHelp
    }
}
)";

TEST_F(CCtrlBaseTest, AContextMenuShowsOnlyWithAHelpTopicWhereTheUserClicked)
{
    model.Rules(kLayout + kContextMenu);
    std::vector<PlvMenuShowing> shown;
    bool choose = false;
    // The hook stands in for the user: it records the menu, then returns the first item's id as
    // the choice, or 0 for a menu closed without one.
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        shown.push_back(showing);
        return choose && !showing.items.empty() ? showing.items.front().id : 0;
    });
    const std::unique_ptr<CCtrlBase> control = Ready("CMB_Staple");
    // Left of and above the primary screen: the point's words are signed.
    CMsgInfo click(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_items[101]), MAKELPARAM(-20, 300), host.window);
    // The dismissed menu comes first, so the single help call counted below can only come from the
    // second round.
    for (const bool pick : {false, true}) {
        choose = pick;
        EXPECT_EQ(control->ShowContextMenu(click), pick ? 1 : 0);
    }
    ASSERT_EQ(shown.size(), 2u);
    // Read as unsigned, the low word of -20 would come out as 65516.
    EXPECT_EQ(shown[0].position.x, -20);
    EXPECT_EQ(shown[0].position.y, 300);
    ASSERT_EQ(shown[0].items.size(), 1u);
    EXPECT_EQ(shown[0].items[0].id, 1u) << "command ids from 1";
    const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
    ASSERT_EQ(calls.size(), 1u) << "only the pick shows help";
    EXPECT_EQ(calls[0].topic, u"staple.htm");
    // An entry without a help topic has no menu.
    choose = true;
    // With choose still true a menu would have returned 1, so the 0 means that none was shown.
    EXPECT_EQ(Ready("CMB_Units")->ShowContextMenu(click), 0);
    EXPECT_EQ(shown.size(), 2u);
    // The hook refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    PlvSetMenuHook(nullptr);
}

} // namespace
} // namespace Zqpf
