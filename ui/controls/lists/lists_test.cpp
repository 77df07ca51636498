/*
 * Tests the list box, the iconic list box and the tree view against real child windows, with
 * features and rules held in a table model. The fixture creates the windows, and each test loads
 * the layout, makes a control through Ready and then checks the window's contents or the model.
 * Tests that need clicks or drawing set host.answer, which passes the parent window's messages on
 * to the control.
 */
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/lists/CTreeView.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// The resource numbers 301 and 302 tie the entries to the child windows made in SetUp. The tree
// holds one case for each rule: a feature with a child, a feature the model lacks above one it
// has, a group without children and a group with one.
const std::string kListsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Lists
{
    *ListBox: LST_Staple
    {
        *Resource: RESDLL.Layouts.301
        *Feature: Staple
    }
    *Tree: TRE_Main
    {
        *Resource: RESDLL.Layouts.302
        *Node: NOD_Staple
        {
            *Feature: Staple
            *Node: NOD_Toner
            {
                *Feature: Toner
            }
        }
        *Node: NOD_Missing
        {
            *Feature: Missing
            *Node: NOD_Orphan
            {
                *Feature: Toner
            }
        }
        *Node: NOD_EmptyGroup
        {
            *rcNameID: RESDLL.Layouts.4030
        }
        *Node: NOD_Group
        {
            *rcNameID: RESDLL.Layouts.4024
            *Node: NOD_InGroup
            {
                *Feature: Toner
            }
        }
    }
}
)";

// The controls get the addresses of info and model.data, so they must be gone before the fixture
// is; the tests hold them in local variables.
class CListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.Feature("Staple", {"None", "Left", "Right", "Both"});
        t.Feature("Toner", {"Normal", "Save"});
        t.featureNames["Staple"] = u"&Staple";
        // LBS_NOTIFY makes the list report selection changes, LBS_OWNERDRAWFIXED makes it ask for
        // drawing and leads to MeasureItems, and LBS_HASSTRINGS lets Rows read the text back from
        // an owner-drawn list.
        list = host.Child(u"ListBox", u"", LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 150, 120, 301);
        tree = host.Child(WC_TREEVIEWW, u"", 0, 200, 10, 150, 200, 302);
    }
    // Goes through the two steps in the order they need: InitControl first, then the refresh that
    // fills the window. The rules must be loaded before, and the name must be an entry of the
    // layout.
    template <typename T, typename... Args> std::unique_ptr<T> Ready(const std::string& name, Args... args)
    {
        auto control = std::make_unique<T>(&info, &model.data, host.window, name, args...);
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(control->InitControl(nullptr));
        CMsgInfo message(WM_INITDIALOG, 0, 0, host.window);
        control->RefreshBeforeFocus(message);
        return control;
    }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
            // LB_GETTEXT does not know the buffer's size, so the row texts have to stay below 128
            // characters.
            WCHAR text[128] = {};
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }

    plvtest::CControlHost host;
    plvtest::CControlsModel model;
    // Bound to a part of model, so it has to be declared after it.
    plvtest::CControlsTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND list = nullptr;
    HWND tree = nullptr;
};

TEST_F(CListsTest, AListLeavesOutAHiddenOptionAndPicksByVisibleRow)
{
    // The rule hides Left, so the options 0, 2 and 3 stand in rows 0, 1 and 2. Right, at index 2,
    // is therefore expected as row 1.
    model.Rules(kListsLayout + RuleSet("Hide", {"LIST(Staple.Left,HIDE,NONE,)"}));
    t.options["Staple"] = "Right";
    model.Refresh();
    const auto box = Ready<CListBox>("LST_Staple");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Staple None", u"Staple Right", u"Staple Both"}));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    // A list box sends its commands and drawing requests to its parent, so the host window has to
    // hand them to the control.
    host.answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
        if (message != WM_COMMAND && message != WM_DRAWITEM) return false;
        CMsgInfo record(message, wParam, lParam, host.window);
        *answer = message == WM_COMMAND ? box->OnCommand(record) : box->OnDrawItem(record);
        return true;
    };
    ASSERT_TRUE(PlvUserPickListRow(list, 2, true));
    EXPECT_EQ(t.options["Staple"], "Both") << "the last row is the last visible option";
    // The function refers to the local box, while host lives on after the test body, so it is
    // taken away here.
    host.answer = nullptr;
}

TEST_F(CListsTest, TheSelectedRowShowsInTheHighlightColours)
{
    model.Rules(kListsLayout);
    t.options["Staple"] = "Right";
    const auto box = Ready<CListBox>("LST_Staple");
    host.answer = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
        if (message != WM_DRAWITEM) return false;
        CMsgInfo record(message, wParam, lParam, host.window);
        *answer = box->OnDrawItem(record);
        return true;
    };
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(host.window, &picture));
    host.answer = nullptr;
    RECT frame{};
    GetWindowRect(host.window, &frame);
    // Gives a row's rectangle within the picture: from the list's client area to the screen, then
    // relative to the host window's outer corner, because the picture takes in the whole window.
    const auto row = [&](int index) {
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&r), 2);
        OffsetRect(&r, -frame.left, -frame.top);
        return r;
    };
    // Counts exact matches only, so blended pixels at the edges of letters are left out.
    const auto count = [&](const RECT& r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += picture.At(x, y) == colour;
        return n;
    };
    // No option is hidden here, so Right at index 2 is also row 2.
    const RECT selected = row(2);
    const int area = (selected.right - selected.left) * (selected.bottom - selected.top);
    ASSERT_GT(area, 0);
    // The text covers part of the ground, so more than half of the area is asked for and not all
    // of it.
    EXPECT_GT(count(selected, GetSysColor(COLOR_HIGHLIGHT)), area / 2) << "the row's ground";
    EXPECT_GT(count(selected, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10) << "its text";
    const RECT other = row(1);
    EXPECT_EQ(count(other, GetSysColor(COLOR_HIGHLIGHT)), 0) << "a row not selected keeps the list's ground";
}

TEST_F(CListsTest, AnIconicListTakesItsRowHeightAndIcons)
{
    // An image is one value, "library=id"; two values are no image.
    t.optionAttributes[{"Staple", "Left", "*Icon:"}] = {"L.DLL=28709"};
    // Left has a proper icon, Right has one value too many and None has no icon entry, which gives
    // the three cases checked below at the indices 1, 2 and 0.
    t.optionAttributes[{"Staple", "Right", "*Icon:"}] = {"L.DLL=28709", "extra"};
    model.Rules(kListsLayout);
    const auto box = Ready<CIconicListBox>("LST_Staple", 22142, 36, 38, 57, 18);
    const HDC dc = GetDC(list);
    // Worked out from the device's own DPI so that the test holds on any screen: 38 at 96 DPI, 57
    // at 144 DPI.
    const int expected = MulDiv(38, GetDeviceCaps(dc, LOGPIXELSY), 96);
    ReleaseDC(list, dc);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), expected);
    EXPECT_EQ(box->IconIdOf(1), 28709u);
    EXPECT_EQ(box->IconIdOf(2), 22142u) << "two values are no icon: the default";
    EXPECT_EQ(box->IconIdOf(0), 22142u);
}

TEST_F(CListsTest, ATreeDropsMissingFeaturesWithTheirSubtreesAndEmptyGroups)
{
    model.Rules(kListsLayout);
    const auto view = Ready<CTreeView>("TRE_Main");
    std::vector<std::u16string> top;
    for (const auto& node : view->GetChildren()) top.push_back(node->Name());
    // Staple loses its "&". The second node is the group, named by its own string; the missing
    // feature and the empty group do not appear.
    EXPECT_EQ(top, (std::vector<std::u16string>{u"Staple", u"Single-Byte Text"}));
    ASSERT_EQ(view->GetChildren().front()->GetChildren().size(), 1u);
    EXPECT_EQ(view->GetChildren().front()->GetChildren().front()->Name(), u"Toner");
    // Counts the items in the control itself, which shows that the children were inserted too and
    // that Toner below the missing feature was not.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4) << "two nodes and a child each";
    EXPECT_TRUE(IsWindowVisible(tree));
}

} // namespace
} // namespace Zqpf
