/*
 * Opens button menus and context menus from one layout text and compares what the user would see
 * with the expected items. A menu hook takes the place of the user: it receives the finished menu
 * and answers with the id to pick, or 0 to dismiss it. Dialogs that a pick would open go to a
 * recording maker, so the cases check the count and the name instead of a window. Values in the
 * fixture's option tables and the layout rules have to be in place before a control is opened and
 * clicked.
 */
#include "ui/controls/menus/CMenuEntry.h"

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/menu_showing.h"

#include "platform/htmlhelp.h"
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::IdOf;
using plvtest::RuleSet;
using plvtest::Shown;

// A button that opens a menu of the staple options and an action between separators, a field
// with a help topic, and the context menu with its own separators.
const std::string kMenusLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Fields
{
    *HelpTopic: fields.htm
    *PushButton: BTN_Menu
    {
        *Resource: RESDLL.Layouts.121
        *Feature: OpenMenuThing
    }
    *EditBox: EDT_Copies
    {
        *Resource: RESDLL.Layouts.101
        *Feature: Copies
        *HelpTopic: copies.htm
    }
    *EditBox: EDT_Width
    {
        *Resource: RESDLL.Layouts.102
        *Feature: Width
    }
}
*Menu: MN_Finish
{
    *MenuItem: MI_Missing
    {
        *Resource: RESDLL.Layouts.102
        *Feature: NoSuchFeature
    }
    *MenuSeparator: MS_Lead
    *MenuItem: MI_Staple
    {
        *Feature: Staple
    }
    *MenuSeparator: MS_One
    *MenuSeparator: MS_Two
    *MenuItem: MI_Open
    {
        *Feature: OpenThing
    }
    *MenuSeparator: MS_Trail
}
*% The dialogs the actions name.
*Dialog: DLG_Staples
{
}
*Tab: TAB_Other
{
}
*Menu: MN_ContextMenu
{
    *MenuSeparator: MC_Lead
    *MenuItem: MC_Help
    {
        *Feature: ContextHelp
    }
    *MenuSeparator: MC_One
    *MenuSeparator: MC_Two
    *MenuItem: MC_Versions
    {
        *Feature: OpenVersions
    }
    *MenuSeparator: MC_Trail
}
)";

// Written by RecordingMenuMaker, which is a plain function and cannot reach the fixture; SetUp
// resets both so that no case sees another's count.
int g_menuDialogs = 0;
std::string g_menuDialogName;

// Returns null on purpose: the request is noted, but no dialog is built and the case goes on at
// once.
std::unique_ptr<CDspDlg> RecordingMenuMaker(const CDisplayRequest& request)
{
    ++g_menuDialogs;
    g_menuDialogName = request.name;
    return nullptr;
}

// Adds the menu's pseudo features, the dialog recorder and two ways to open a menu to the fields
// dialog fixture.
class CMenuTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        for (const char* pseudo : {"OpenMenuThing", "ContextHelp"}) {
            t.options[pseudo] = "";
            t.featureNames[pseudo] = Utf8ToWString(pseudo);
        }
        // BTN_Menu finds its menu through this action, so the menu name here has to match the
        // *Menu entry in the layout.
        t.featureAttributes[{"OpenMenuThing", "*Action:"}] = {"OpenMenu", "MN_Finish"};
        t.featureAttributes[{"ContextHelp", "*Action:"}] = {"ContextHelp"};
        model.data.strings[4] = u"...";
        t.options["Staple"] = "Right";
        g_menuDialogs = 0;
        g_menuDialogName.clear();
        // Held in an optional so that it starts after the base fixture is set up and can be ended
        // before the base is torn down.
        m_dialogs.emplace(std::vector<std::string>{"DLG_Staples", "TAB_Other"}, &RecordingMenuMaker);
    }
    // WM_CONTEXTMENU at a screen point, as the display hands it to the control under it.
    LRESULT ContextMenu(CCtrlBase* control, int x, int y)
    {
        // The point travels packed in one value, x in the low word and y in the high word: 40, 50
        // becomes 50 * 65536 + 40 = 3276840.
        CMsgInfo message(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control->GetControlWindow()),
                         MAKELPARAM(x, y), dialog);
        return control->ShowContextMenu(message);
    }
    void TearDown() override
    {
        // The last hook may hold references to locals of a case that has ended, so it is removed
        // before anything else is torn down.
        PlvSetMenuHook(nullptr);
        m_dialogs.reset();
        plvtest::CFieldsDialogTest::TearDown();
    }
    // The button's menu as the user sees it, picking the item whose text starts with `pick`.
    PlvMenuShowing ClickMenuButton(std::u16string_view pick = {})
    {
        PlvMenuShowing seen;
        // The hook captures this call's locals by reference. That holds because SendMessageW
        // returns only after the menu has been shown and answered, and a later showing installs
        // its own hook first.
        PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
            seen = showing;
            return pick.empty() ? 0 : IdOf(showing, pick);
        });
        // Sends the dialog what Windows sends for a real click; 121 is the control number at the
        // end of the button's *Resource.
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(121, BN_CLICKED), reinterpret_cast<LPARAM>(Item(121)));
        return seen;
    }
    std::optional<plvtest::CDialogStandIn> m_dialogs;
};

// MI_Missing comes first in the layout but its feature does not exist and it gives no item, so
// MS_Lead counts as a leading separator. MS_One and MS_Two collapse into the single "-" expected.
TEST_F(CMenuTest, SeparatorsCollapseDifferentlyInButtonAndContextMenus)
{
    model.Rules(kMenusLayout);
    Open<CButton>("BTN_Menu", std::string("DLG_Fields"));
    const PlvMenuShowing button = ClickMenuButton();
    EXPECT_EQ(Shown(button), (std::vector<std::u16string>{u"Staple None", u"Staple Left", u"Staple Right [x]",
                                                          u"Staple Both", u"-", u"OpenThing..."}))
        << "a leading, doubled and trailing separator of a button menu are dropped";
    // Below the button, from id 2 (the menu's own item took 1), every item one id.
    RECT rect{};
    GetWindowRect(Item(121), &rect);
    EXPECT_EQ(button.position.x, rect.left);
    EXPECT_EQ(button.position.y, rect.bottom);
    ASSERT_EQ(button.items.size(), 6u);
    // Separators use up ids as well: the four options take 2 to 5, the separator 6 and OpenThing
    // 7.
    for (size_t i = 0; i < button.items.size(); ++i) EXPECT_EQ(button.items[i].id, 2 + i);
    // MI_Missing and the EDT_Width control both carry number 102, so dropping the menu entry must
    // leave the control's window alone.
    EXPECT_TRUE(IsWindowVisible(Item(102))) << "an entry's item id is no dialog window of its own";

    PlvMenuShowing context;
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        context = showing;
        return 0;
    });
    EXPECT_EQ(ContextMenu(Open<CEditBox>("EDT_Copies"), 40, 50), 0) << "dismissed";
    EXPECT_EQ(Shown(context),
              (std::vector<std::u16string>{u"-", u"ContextHelp", u"-", u"OpenVersions", u"-"}))
        << "a context menu keeps its leading and trailing separator and collapses only doubled ones";
    EXPECT_EQ(context.position.x, 40);
    EXPECT_EQ(context.position.y, 50);
    ASSERT_EQ(context.items.size(), 5u);
    // Numbering starts at 1 here, not at 2 as in the button's menu.
    EXPECT_EQ(context.items.front().id, 1u);
}

// With Left hidden, None, Right and Both take ids 2, 3 and 4. A pick of 3 is position 1, which is
// Right among the visible options but would be Left in the full list.
TEST_F(CMenuTest, HiddenOptionsLeaveTheMenuAndPicksCountVisiblePositions)
{
    model.Rules(kMenusLayout + RuleSet("Hide", {"LIST(Staple.Left,HIDE,NONE,)"}) +
                RuleSet("Dim", {"LIST(Staple.Both,DIMOUT,NONE,)"}));
    t.options["Staple"] = "None";
    // This action belongs to the option Right alone, so picking it both sets the option and opens
    // a dialog.
    t.optionAttributes[{"Staple", "Right", "*Action:"}] = {"OpenDialog", "DLG_Staples"};
    model.Refresh();
    Open<CButton>("BTN_Menu", std::string("DLG_Fields"));
    // The second item is the second visible option, Right; choosing it runs Right's action.
    const PlvMenuShowing shown = ClickMenuButton(u"Staple Right");
    EXPECT_EQ(Shown(shown), (std::vector<std::u16string>{u"Staple None [x]", u"Staple Right",
                                                         u"Staple Both (grayed)", u"-", u"OpenThing..."}));
    EXPECT_EQ(shown.items[1].id, 3u);
    EXPECT_EQ(t.options["Staple"], "Right");
    // One pick runs the action once; the counter then goes to 2 with the next item and stays there
    // when the menu is dismissed.
    EXPECT_EQ(g_menuDialogs, 1);
    EXPECT_EQ(g_menuDialogName, "DLG_Staples");
    // An action item opens the dialog of its feature's action.
    ClickMenuButton(u"OpenThing");
    EXPECT_EQ(g_menuDialogs, 2);
    EXPECT_EQ(g_menuDialogName, "TAB_Other");
    // A dismissed menu runs nothing.
    ClickMenuButton();
    EXPECT_EQ(g_menuDialogs, 2);
    EXPECT_EQ(t.options["Staple"], "Right");
}

// Covers both places an action can come from, the feature of an action item and a single option,
// with a dialog name that the layout does not define.
TEST_F(CMenuTest, AnItemWhoseActionNamesADialogTheLayoutLacksOpensNothing)
{
    model.Rules(kMenusLayout);
    t.featureAttributes[{"OpenThing", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
    t.optionAttributes[{"Staple", "Left", "*Action:"}] = {"OpenDialog", "DLG_Nowhere"};
    Open<CButton>("BTN_Menu", std::string("DLG_Fields"));
    for (const char16_t* item : {u"OpenThing", u"Staple Left"}) {
        SCOPED_TRACE(WStringToUtf8(item));
        ClickMenuButton(item);
        EXPECT_EQ(g_menuDialogs, 0) << "the sheets' factory is not even asked";
    }
    // The option is set even though its action leads nowhere: Staple began as Right and is Left
    // after the second pick.
    EXPECT_EQ(t.options["Staple"], "Left") << "the option itself is taken";
}

TEST_F(CMenuTest, WithoutPermissionOnlyTheCheckedItemStaysEnabled)
{
    info.canChange = false;
    model.Rules(kMenusLayout);
    Open<CButton>("BTN_Menu", std::string("DLG_Fields"));
    // The hook asks for a grayed item; the check below that Staple is still Right shows that the
    // answer had no effect.
    const PlvMenuShowing shown = ClickMenuButton(u"Staple None");
    EXPECT_EQ(Shown(shown), (std::vector<std::u16string>{u"Staple None (grayed)", u"Staple Left (grayed)",
                                                         u"Staple Right [x]", u"Staple Both (grayed)", u"-",
                                                         u"OpenThing... (grayed)"}));
    EXPECT_EQ(t.options["Staple"], "Right") << "a grayed item cannot be picked";
}

TEST_F(CMenuTest, AMenuWithoutTextPadsItsFirstItemToTheButtonsWidth)
{
    model.Rules(kMenusLayout);
    Open<CButton>("BTN_Menu", std::string("DLG_Fields"));
    // 300 leaves room to pad, while 20 is less than the text needs and has to give no padding at
    // all.
    for (const int width : {300, 20}) {
        SCOPED_TRACE(width);
        RECT rect{};
        GetWindowRect(Item(121), &rect);
        // GetWindowRect answers in screen coordinates but MoveWindow places a child in its
        // parent's, so both corners are converted first; otherwise the button would move as well
        // as change width.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
        MoveWindow(Item(121), rect.left, rect.top, width, rect.bottom - rect.top, FALSE);
        const PlvMenuShowing shown = ClickMenuButton();
        ASSERT_FALSE(shown.items.empty());
        const std::u16string& first = shown.items.front().text;
        // Padding is counted in characters beyond the 11 of "Staple None", the first option in the
        // menu.
        const size_t pad = first.size() - std::u16string(u"Staple None").size();
        if (width == 20) {
            EXPECT_EQ(pad, 0u) << "a button narrower than the text leaves it";
            continue;
        }
        // The padded text fills the width less the room of five check marks, within a space.
        const HDC dc = GetDC(dialog);
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
        // Widths depend on the font, so the text is measured in the system's menu font and not in
        // the one the device context starts with.
        const HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
        const HGDIOBJ old = SelectObject(dc, font);
        RECT measured{0, 0, 0, 0};
        DrawTextW(dc, first.c_str(), static_cast<int>(first.size()), &measured, DT_CALCRECT | DT_SINGLELINE);
        RECT space{0, 0, 0, 0};
        DrawTextW(dc, u" ", 1, &space, DT_CALCRECT | DT_SINGLELINE);
        // A font must not be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(dialog, dc);
        // If a check mark were 15 pixels wide, the room would be 300 - 5 * 15 = 225 pixels.
        const LONG room = width - 5 * GetSystemMetrics(SM_CXMENUCHECK);
        EXPECT_GT(pad, 0u);
        // Together the two bounds fix the padding exactly: the text fits the room, and one more
        // space would not.
        EXPECT_LE(measured.right, room);
        EXPECT_GT(measured.right + space.right, room);
        EXPECT_EQ(shown.items[1].text, u"Staple Left") << "only the first item is padded";
    }
}

// EDT_Width has no topic of its own, and the dialog's fields.htm does not stand in for it, so no
// menu is shown.
TEST_F(CMenuTest, OnlyAControlWithAHelpTopicHasAContextMenuWhoseHelpReachesTheHelpViewer)
{
    model.Rules(kMenusLayout);
    info.canChange = false;
    size_t showings = 0;
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        ++showings;
        return IdOf(showing, u"ContextHelp");
    });
    EXPECT_EQ(ContextMenu(Open<CEditBox>("EDT_Width"), 5, 5), 0);
    EXPECT_EQ(showings, 0u) << "no help topic, no menu";

    CCtrlBase* copies = Open<CEditBox>("EDT_Copies");
    // The call log can already hold entries from earlier, so the case compares its growth and not
    // its size.
    const size_t before = PlvHtmlHelpCalls().size();
    // A handled pick gives 1, whereas a dismissed menu or a control without one gives 0.
    EXPECT_EQ(ContextMenu(copies, 5, 5), 1);
    EXPECT_EQ(showings, 1u);
    const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
    ASSERT_EQ(calls.size(), before + 1) << "help stays at hand without permission";
    EXPECT_EQ(calls.back().topic, u"copies.htm");
    EXPECT_EQ(calls.back().command, HH_DISPLAY_TOPIC);
}

} // namespace
} // namespace Zqpf
