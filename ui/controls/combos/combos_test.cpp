/*
 * Checks the list combo box against a test model: which options become rows, how a row is painted,
 * what a pick writes back, and how two switches set the dropped width and the tip. A test first
 * fills the model with rules, options and names and then opens the box, so the box meets the
 * finished state. From there it acts through window messages, simulated picks or direct handler
 * calls, and reads the results from the window, the box object and `t.options`.
 */
#include "ui/controls/combos/CComboBox.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/CDspBase.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::kFieldsLayout;
using plvtest::RuleSet;

class CComboBoxTest : public plvtest::CFieldsDialogTest
{
protected:
    void TearDown() override { plvtest::CFieldsDialogTest::TearDown(); }
    HWND Box() { return Item(130); }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        const LRESULT count = SendMessageW(Box(), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so the 128 units must hold the longest row and
            // its terminator. The longest name in these tests has 63 characters.
            WCHAR text[128] = {};
            SendMessageW(Box(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    std::u16string TipText(const CToolTip& tip)
    {
        WCHAR text[256] = {};
        // The tip control finds a tool by the pair of owner window and id. With TTF_IDISHWND the
        // id is the box's window handle, so `hwnd` and `uId` must match what the box registered.
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(Box());
        tool.lpszText = text;
        SendMessageW(tip.Window(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
};

TEST_F(CComboBoxTest, AHiddenOptionLeavesTheListAndTheCurrentOneStaysSelected)
{
    // With Left hidden, the option order None, Left, Right, Both becomes the rows None 0, Right 1,
    // Both 2. A pick therefore has to skip hidden options: row 2 is Both, although Both is option
    // 3 counted from 0.
    model.Rules(kFieldsLayout + RuleSet("Hide", {"LIST(Staple.Left,HIDE,NONE,)"}));
    t.options["Staple"] = "Right";
    model.Refresh();
    Open<CComboBox>("CMB_Staple");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Staple None", u"Staple Right", u"Staple Both"}));
    EXPECT_EQ(SendMessageW(Box(), CB_GETCURSEL, 0, 0), 1) << "Right is the second visible row";
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 2, true));
    EXPECT_EQ(t.options["Staple"], "Both") << "the last row is the last visible option";
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 0, false));
    EXPECT_EQ(t.options["Staple"], "None");
}

TEST_F(CComboBoxTest, ConstrainedRowsShowTheirStateIcons)
{
    model.Rules(kFieldsLayout + RuleSet("Dim", {"LIST(Staple.Right,DIMOUT,NONE,)"}) +
                RuleSet("No", {"LIST(Staple.Both,NOTALLOW,NONE,)"}) +
                RuleSet("Mark", {"LIST(Staple.Left,MARKED,NONE,)"}));
    model.data.libraries["Layout"] = u"L.DLL";
    t.options["Staple"] = "None";
    model.Refresh();
    CComboBox* combo = Open<CComboBox>("CMB_Staple");
    ASSERT_EQ(Rows().size(), 4u) << "dimmed and refused options stay listed";

    // Each row drawn into a white memory picture; the icon column read back.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen, since a fresh memory DC holds a one-pixel monochrome bitmap
    // and would give a picture without colours, in which the blue check means nothing.
    const HBITMAP picture = CreateCompatibleBitmap(screen, 120, 20);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, picture);
    const int icon = GetSystemMetrics(SM_CXSMICON);
    struct CCase
    {
        const char* name;
        UINT row;
        bool icon;
        bool blue; // the marked icon of the test library
    };
    const CCase cases[] = {
        {"a normal row", 0, false, false},
        {"a marked row", 1, true, true},
        {"a dimmed row", 2, false, false},
        {"a refused row", 3, true, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT all{0, 0, 120, 20};
        // The rows share one picture, so it is whitened before a row is drawn; otherwise the
        // marked row's icon would still count as painted for the dimmed row after it.
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
        SetBkColor(dc, RGB(255, 255, 255));
        // `itemState` stays zero, so the row is drawn neither selected nor focused and a highlight
        // cannot be counted as icon pixels.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = 130;
        item.itemID = c.row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = Box();
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 120, 20};
        CMsgInfo draw(WM_DRAWITEM, 130, reinterpret_cast<LPARAM>(&item), dialog);
        ASSERT_EQ(combo->OnDrawItem(draw), 1);
        int painted = 0, blue = 0;
        for (int y = 0; y < icon; ++y)
            for (int x = 1; x <= icon; ++x) {
                const COLORREF pixel = GetPixel(dc, x, y);
                if (pixel != RGB(255, 255, 255)) ++painted;
                if (pixel == RGB(0, 0, 255)) ++blue;
            }
        EXPECT_EQ(painted > 0, c.icon);
        EXPECT_EQ(blue > 0, c.blue);
        EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255)) << "the colours are put back";
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);

    // A dimmed row can still be picked: the engine judges it like any other.
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 2, true));
    // What the rules make of the pick is left open here. The box and the model just have to agree,
    // with CountVisible turning the selected option's index into a row.
    const std::string afterDimmed = t.options["Staple"];
    EXPECT_EQ(SendMessageW(Box(), CB_GETCURSEL, 0, 0),
              combo->GetAttachedObject()->CountVisible(combo->GetAttachedObject()->GetSelectedIndex()));
    // A refused one leaves the current option selected again once the list closes.
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 3, true));
    EXPECT_EQ(t.options["Staple"], afterDimmed);
    EXPECT_NE(SendMessageW(Box(), CB_GETCURSEL, 0, 0), 3);
}

TEST_F(CComboBoxTest, PickingTheCurrentEntryAgainRunsItsAction)
{
    model.Rules(kFieldsLayout);
    t.options["Staple"] = "Left";
    t.optionAttributes[{"Staple", "Left", "*Action:"}] = {"OpenDialog", "DLG_Staples"};
    model.Refresh();
    std::vector<std::string> asked;
    // Takes the place of the real dialogs while the picks run. `asked` is declared first, so it
    // outlives the recorder that writes to it.
    const plvtest::CDialogStandIn dialogs({"DLG_Staples"}, plvtest::RecordingNoDialog(asked));
    Open<CComboBox>("CMB_Staple");
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 1, true));
    EXPECT_EQ(asked.size(), 1u) << "nothing changed, the dialog is asked for all the same";
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 0, true));
    EXPECT_EQ(asked.size(), 1u) << "None has no action";
    EXPECT_EQ(t.options["Staple"], "None");
}

TEST_F(CComboBoxTest, TheTwoSwitchesChooseTheDroppedWidthAndTheTip)
{
    t.optionNames[{"Staple", "Both"}] = u"Both edges stapled twice along the whole long side of the sheet";
    // The caption tip drops the ampersand and appends string 3: `&Staple` and `:` give `Staple:`.
    t.featureNames["Staple"] = u"&Staple";
    model.data.strings[3] = u":";
    model.Rules(kFieldsLayout);
    CToolTip tip;
    ASSERT_TRUE(tip.Create(dialog, 0));
    struct CCase
    {
        const char* name;
        const char* extension;
        const char* toolTip;
        bool uses;
        bool wide;
        const char16_t* tipText;
    };
    const CCase cases[] = {
        {"neither", "Off", "Off", false, false, u""},
        {"the tool tip only: the caption", "Off", "On", true, false, u"Staple:"},
        {"the extension: the whole current row", "On", "Off", true, true,
         u"Both edges stapled twice along the whole long side of the sheet"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["pfsst_UseComboBoxExtension"] = c.extension;
        t.options["pfsst_UseToolTip"] = c.toolTip;
        CloseControls();
        // Built by hand rather than through Open, so that InitControl receives this test's tip
        // window. One tip window serves the three cases, so its text has to be replaced from case
        // to case.
        auto combo = std::make_unique<CComboBox>(&info, &model.data, dialog, "CMB_Staple");
        ASSERT_TRUE(combo->InitControl(&tip));
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        combo->RefreshBeforeFocus(init);
        EXPECT_EQ(combo->UseToolTip(), c.uses);
        EXPECT_EQ(combo->ListWiderThanBox(), c.wide);
        EXPECT_EQ(TipText(tip), c.tipText);
        if (c.wide) {
            // `cbSize` must be set or GetComboBoxInfo fails. `rcItem` is the text part without the
            // drop button, so the list is compared with the room the row's text really has.
            COMBOBOXINFO box{};
            box.cbSize = sizeof(box);
            GetComboBoxInfo(Box(), &box);
            EXPECT_GT(combo->DroppedWidth(), box.rcItem.right - box.rcItem.left);
            CMsgInfo drop(WM_COMMAND, MAKEWPARAM(130, CBN_DROPDOWN), reinterpret_cast<LPARAM>(Box()), dialog);
            combo->OnCommand(drop);
            EXPECT_EQ(SendMessageW(Box(), CB_GETDROPPEDWIDTH, 0, 0), combo->DroppedWidth());
        }
    }
}

} // namespace
} // namespace Zqpf
