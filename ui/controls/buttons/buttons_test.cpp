#include "ui/controls/buttons/CButton.h"

#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/htmlhelp.h"
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::Captions;
using plvtest::kFieldsLayout;

class CButtonTest : public plvtest::CFieldsDialogTest
{
protected:
    CButton* Button(const std::string& name) { return Open<CButton>(name, std::string("DLG_Fields")); }
};

TEST_F(CButtonTest, AClickRunsTheButtonsAction)
{
    struct CCase
    {
        const char* name;
        const char* entry;
        int id;
        const char* staple; // after the click
        const char* toner;
        int notices;
        size_t helpCalls;
    };
    const CCase cases[] = {
        // Help shows the dialog's topic and never reads the "*Action:" it was given.
        {"help", "BTN_Help", 120, "Left", "Save", 0, 1},
        {"defaults of the dialog", "BTN_Defaults", 3110, "None", "Save", 1, 0},
        {"defaults of everything", "BTN_All", 124, "None", "Normal", 1, 0},
        {"an unknown action only announces", "BTN_Odd", 123, "Left", "Save", 1, 0},
        {"no action at all", "BTN_Cancel", 2, "Left", "Save", 0, 0},
    };
    model.SharedRules(kFieldsLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["Staple"] = "Left";
        t.options["Toner"] = "Save";
        model.Refresh();
        CloseControls();
        Button(c.entry);
        notices = 0;
        const size_t help = PlvHtmlHelpCalls().size();
        PlvUserClick(Item(c.id));
        EXPECT_EQ(t.options["Staple"], c.staple);
        EXPECT_EQ(t.options["Toner"], c.toner);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(GetFocus(), Item(c.id));
        const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
        ASSERT_EQ(calls.size() - help, c.helpCalls);
        if (c.helpCalls) {
            EXPECT_EQ(calls.back().topic, u"fields.htm");
            EXPECT_EQ(calls.back().command, HH_DISPLAY_TOPIC);
        }
    }
    // After F1 showed the help, the WM_HELP that follows only resets the key's flag.
    t.options["IsHelpHotKeyDown"] = "True";
    const size_t help = PlvHtmlHelpCalls().size();
    CloseControls();
    Button("BTN_Help");
    PlvUserClick(Item(120));
    EXPECT_EQ(PlvHtmlHelpCalls().size(), help);
    EXPECT_EQ(t.options["IsHelpHotKeyDown"], "False");
}

TEST_F(CButtonTest, CaptionsAndStatesFollowWhatTheButtonOpens)
{
    model.data.strings[4] = u"...";
    info.canChange = false;
    model.SharedRules(kFieldsLayout);
    for (const char* entry : {"BTN_Open", "BTN_Versions", "BTN_Odd", "BTN_OK", "BTN_Cancel"}) Button(entry);
    EXPECT_EQ(TextOf(121), u"OpenThing...");
    EXPECT_EQ(TextOf(122), u"OpenVersions") << "no suffix for the versions button";
    EXPECT_EQ(TextOf(123), u"Odd");
    // Without permission: OK, Cancel and what opens something stay usable, the others do not.
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDCANCEL)));
    EXPECT_TRUE(IsWindowEnabled(Item(121)));
    EXPECT_FALSE(IsWindowEnabled(Item(123)));
    // What the action names is a tab, not a dialog: nothing opens, and the click is still announced.
    notices = 0;
    PlvUserClick(Item(121));
    EXPECT_EQ(notices, 1);
}

TEST_F(CButtonTest, AnActionNamingWhatTheLayoutLacksOpensNothing)
{
    // A description whose "*Action:" names a dialog or menu that its layout does not hold, or a
    // menu that the layout holds as something else: the click opens nothing and throws nothing.
    struct CCase
    {
        const char* name;
        std::list<std::string> action;
    };
    const CCase cases[] = {
        {"a dialog the layout lacks", {"OpenDialog", "DLG_Nowhere"}},
        {"a property sheet the layout lacks", {"OpenDialog", "DLG_Nowhere", "PPG_Nowhere"}},
        {"a menu the layout lacks", {"OpenMenu", "MN_Nowhere"}},
        {"a menu that is a combo box", {"OpenMenu", "CMB_Staple"}},
        {"no name at all", {"OpenDialog"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.featureAttributes[{"OpenThing", "*Action:"}] = c.action;
        model.SharedRules(kFieldsLayout);
        CloseControls();
        Button("BTN_Open");
        notices = 0;
        const size_t dialogs = PlvDialogRecords().size();
        int menus = 0;
        PlvSetMenuHook([&](const PlvMenuShowing&) -> UINT {
            ++menus;
            return 0;
        });
        PlvUserClick(Item(121));
        PlvSetMenuHook(nullptr);
        EXPECT_EQ(PlvDialogRecords().size(), dialogs);
        EXPECT_EQ(menus, 0);
        EXPECT_EQ(notices, 1) << "the click is announced as any other";
        EXPECT_EQ(GetFocus(), Item(121));
    }
}

TEST_F(CButtonTest, CancelHoldsBackAFieldsCheckUntilItsPressEnds)
{
    model.SharedRules(kFieldsLayout);
    Open<CEditBox_Value>("EDT_Copies");
    const CButton* cancel = Button("BTN_Cancel");
    struct CCase
    {
        const char* name;
        POINT release; // in the button's client area, or outside it
        size_t messages;
        HWND focus;
    };
    const CCase cases[] = {
        // Released outside: the user changed their mind, and the field's check runs after all.
        {"released outside", POINT{-20, 5}, 1, Item(101)},
        // A click: Cancel's own command runs without the check.
        {"released inside", POINT{10, 5}, 0, Item(IDCANCEL)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(Item(101));
        SendMessageW(Item(101), EM_SETSEL, 0, -1);
        PlvUserType(u"0");
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvUserDrag(Item(IDCANCEL), POINT{10, 5}, c.release);
        EXPECT_EQ(Captions(boxes).size(), c.messages);
        EXPECT_EQ(GetFocus(), c.focus);
        EXPECT_EQ(t.options["Copies"], "1");
        EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "False");
    }
    EXPECT_EQ(cancel->PendingEditBox(), 101) << "a completed click leaves the field waiting";
    EXPECT_EQ(TextOf(101), u"0") << "no check has put the stored value back";
}

} // namespace
} // namespace Zqpf
