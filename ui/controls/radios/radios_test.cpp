/*
 * Opens radio button groups and a check box on a test dialog and compares the windows with the
 * settings in both directions: options and rules must show in texts, checks and enabled states,
 * and clicks must change the options. Buttons 141, 142 and 143 stand for the options A, B and C of
 * Mode, and the tests hold on to that pairing. Tips and help are asked for by handing the group
 * the notification records directly.
 */
#include "ui/controls/radios/CRadioButtons.h"

#include "ui/controls/lists/CCheckBox.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/htmlhelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::kFieldsLayout;
using plvtest::RuleSet;

class CRadioButtonsTest : public plvtest::CFieldsDialogTest
{
protected:
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
};

TEST_F(CRadioButtonsTest, AHiddenFirstOptionLeavesTheNextButtonsTheirOwnOptions)
{
    model.Rules(kFieldsLayout + RuleSet("Hide", {"LIST(Mode.A,HIDE,NONE,)"}));
    t.options["Mode"] = "B";
    model.Refresh();
    Open<CRadioButtons>("RBN_Mode");
    // If the buttons were filled from the visible options only, 142 would be the second of those
    // and show Mode C.
    EXPECT_EQ(TextOf(142), u"Mode B");
    EXPECT_FALSE(IsWindowVisible(Item(141)));
    EXPECT_TRUE(Checked(142));
    // The third button with the first option hidden: it must still select C, which needs its
    // position converted to one among the visible options.
    PlvUserClick(Item(143));
    EXPECT_EQ(t.options["Mode"], "C");
    EXPECT_GE(notices, 1);
    PlvUserClick(Item(142));
    EXPECT_EQ(t.options["Mode"], "B");
}

TEST_F(CRadioButtonsTest, ADimmedOptionDimsItsButtonAndADimmedFeatureAll)
{
    struct CCase
    {
        const char* name;
        std::string rule;
        bool a, b, c; // enabled
    };
    const CCase cases[] = {
        {"an option", "LIST(Mode.B,DIMOUT,NONE,)", true, false, true},
        {"the feature", "LIST(Mode,DIMOUT,NONE,)", false, false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        model.Rules(kFieldsLayout + RuleSet("Dim", {c.rule}));
        // The group is opened afresh under each rule, so no enabled state is carried over from the
        // case before.
        CloseControls();
        Open<CRadioButtons>("RBN_Mode");
        EXPECT_EQ(IsWindowEnabled(Item(141)) != FALSE, c.a);
        EXPECT_EQ(IsWindowEnabled(Item(142)) != FALSE, c.b);
        EXPECT_EQ(IsWindowEnabled(Item(143)) != FALSE, c.c);
    }
}

TEST_F(CRadioButtonsTest, TipsAndHelpAreTheButtons)
{
    const std::u16string long79(79, u'x');
    // Two blanks and 79 letters make 81 units. The blanks have to go before the text is cut to 79;
    // cutting first would leave only 77 letters.
    t.optionNames[{"Mode", "A"}] = u"  " + long79;
    t.optionNames[{"Mode", "B"}] = std::u16string(85, u'y');
    model.Rules(kFieldsLayout);
    CRadioButtons* group = Open<CRadioButtons>("RBN_Mode");
    struct CCase
    {
        int id;
        std::u16string tip;
    };
    const CCase cases[] = {{141, long79}, {142, std::u16string(79, u'y')}, {143, u"Mode C"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.id);
        NMTTDISPINFOW record{};
        record.hdr.hwndFrom = nullptr;
        // The tip's record names its tool by window handle here, not by control number, and the
        // group finds the button by comparing that handle.
        record.hdr.idFrom = reinterpret_cast<UINT_PTR>(Item(c.id));
        record.hdr.code = TTN_GETDISPINFOW;
        CMsgInfo ask(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&record), dialog);
        EXPECT_EQ(group->OnGetToolTipText(ask), 0);
        ASSERT_NE(record.lpszText, nullptr);
        EXPECT_EQ(std::u16string(record.lpszText), c.tip);
    }
    // A button without its own topic answers F1 with the group's.
    for (const auto& [id, topic] : std::vector<std::pair<int, std::u16string>>{{141, u"a.htm"}, {142, u"mode.htm"}}) {
        SCOPED_TRACE(id);
        HELPINFO help{};
        help.cbSize = sizeof(help);
        help.iCtrlId = id;
        // Help requests also identify the button by its window; 141 answers with its own topic.
        help.hItemHandle = Item(id);
        CMsgInfo f1(WM_HELP, 0, reinterpret_cast<LPARAM>(&help), dialog);
        group->HandleHelpKey(f1);
        ASSERT_FALSE(PlvHtmlHelpCalls().empty());
        EXPECT_EQ(PlvHtmlHelpCalls().back().topic, topic);
    }
}

TEST_F(CRadioButtonsTest, AUnitGroupOpensAtItsDefault)
{
    t.featureAttributes[{"Mode", "DefaultOption"}] = {"B"};
    // Differs from the default on purpose, so that the reset on opening is a visible change.
    t.options["Mode"] = "C";
    model.Rules(kFieldsLayout);
    Open<CRadioButtons_Units>("RBN_Mode");
    EXPECT_EQ(t.options["Mode"], "B");
    EXPECT_TRUE(Checked(142));
    EXPECT_FALSE(Checked(143));
}

TEST_F(CRadioButtonsTest, ACheckBoxSelectsItsOnAndOffOptions)
{
    struct CCase
    {
        std::vector<std::string> options;
        const char* checked;
        const char* unchecked;
    };
    // The two lists put the "on" option in different places, second in one and first in the other.
    // The box must therefore go by the option's name and not by its position.
    const CCase cases[] = {{{"Off", "On"}, "On", "Off"}, {{"True", "False"}, "True", "False"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.checked);
        t.Feature("Duplex", c.options);
        t.options["Duplex"] = c.unchecked;
        model.Rules(kFieldsLayout);
        CloseControls();
        Open<CCheckBox>("CHK_Duplex");
        EXPECT_FALSE(Checked(150));
        PlvUserClick(Item(150));
        EXPECT_EQ(t.options["Duplex"], c.checked);
        EXPECT_TRUE(Checked(150));
        PlvUserClick(Item(150));
        EXPECT_EQ(t.options["Duplex"], c.unchecked);
    }
}

} // namespace
} // namespace Zqpf
