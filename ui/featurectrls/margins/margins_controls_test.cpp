/*
 * Tests the margin controls on a real dialog with a fake model: the tests set options, open a
 * control, act on it as a user would, and then check the stored options, the window's text and the
 * messages shown. The fixture supplies one measured paper, A4, six sets and default margins that
 * can be told apart. Margins are stored in tenths of a millimetre and shown with a decimal comma,
 * so 50 appears as "5,0". A control reads the model when it is opened, so options are set first,
 * and controls are closed before a loop opens them again under other settings.
 */
#include "ui/featurectrls/margins/margins_controls.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

// The left and right boxes on the fields dialog's spin boxes (103 with 203, 104 with 204), the
// set's paper on its combo box (130).
const std::string kMarginsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D071_Margins
{
    *SpinEditBox: SPN_D071_MarginsEntry_Left
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: Margins_Left
    }
    *SpinEditBox: SPN_D071_MarginsEntry_Right
    {
        *Resource: RESDLL.Layouts.104
        *SubResource: RESDLL.Layouts.204
        *Feature: Margins_Right
    }
    *SpinEditBox: SPN_D071_MarginsEntry_Top
    {
        *Resource: RESDLL.Layouts.105
        *Feature: Margins_Top
    }
    *SpinEditBox: SPN_D071_MarginsEntry_Bottom
    {
        *Resource: RESDLL.Layouts.106
        *Feature: Margins_Bottom
    }
    *ComboBox: CMB_D071_MarginsPaperSize
    {
        *Resource: RESDLL.Layouts.130
        *Feature: MarginsEntry1_PaperSize
    }
    *ListBox: LST_D071_MarginsEntryList
    {
        *Resource: RESDLL.Layouts.160
        *Feature: MarginsEntryList
    }
}
)";

// The order matters: while no paper is hidden, a row of the combo box equals the index here, so
// row 1 is A4 and row 2 is A5.
const char* const kPapers[] = {"NotDefined", "A4", "A5", "Letter", "B5", "A3", "Legal"};

class CMarginsControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        for (const char* side : {"Left", "Right", "Top", "Bottom"}) {
            // The range reaches 300 mm, wider than A4, so the large values typed in these tests
            // are valid numbers and only the pair check can refuse them.
            Integer(std::string("Margins_") + side, 0, 3000, 50);
            t.featureNames[std::string("Margins_") + side] = Utf8ToWString(std::string("Margin ") + side);
        }
        // With 100 mm on the right, a 210 mm wide paper leaves less than 110 mm for the left
        // margin.
        t.options["Margins_Right"] = "1000";
        t.options["Orientation"] = "Portrait";
        t.options["SpecifyMargins"] = "On";
        t.options["Margins"] = "Custom";
        t.options["MarginsEntryList"] = "MarginsEntry1_PaperSize";
        for (int set = 1; set <= 6; ++set) {
            const std::string name = "MarginsEntry" + std::to_string(set);
            t.Feature(name + "_PaperSize", std::vector<std::string>(std::begin(kPapers), std::end(kPapers)));
            // Each default is unique: set 1 gets 10 to 13 for left, right, top and bottom, and set
            // 6 gets 60 to 63. The current margin of 77 is none of them, so a test can tell a
            // reset from a kept margin and one side from another.
            int value = 10 * set;
            for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"}) {
                t.options[name + side] = "77";
                t.featureAttributes[{name + side, "*DefaultOption:"}] = {std::to_string(value++)};
            }
        }
        t.options["MarginsEntry1_PaperSize"] = "A4";
        // Paper sizes are a hundred times finer than margins: 210000 is 210 mm, which the boxes
        // compare as 2100. The printable area below stays 5000, or 5 mm, inside every edge (297000
        // - 292000 and 210000 - 205000).
        t.AddPaper("A4", 210000, 297000);
        t.optionAttributes[{"PaperSize", "A4", "ImageableArea"}] = {"292000", "5000", "205000", "5000"};
        model.Rules(kMarginsLayout);
    }
    // Captions of the messages recorded since the count `before`, so that earlier messages do not
    // disturb a check.
    std::vector<std::u16string> Shown(size_t before) { return plvtest::Captions(before); }
};

TEST_F(CMarginsControlsTest, ALandscapePageTurnsTheSidesButNotTheLabels)
{
    struct CCase
    {
        const char* name;
        std::string turned;
    };
    // The first four cases go once round the ring of sides, the fifth shows that the part before
    // the side is kept, and the last that a name without a side comes back unchanged.
    for (const CCase& c : {CCase{"Margins_Left", "Margins_Bottom"}, CCase{"Margins_Right", "Margins_Top"},
                           CCase{"Margins_Top", "Margins_Left"}, CCase{"Margins_Bottom", "Margins_Right"},
                           CCase{"MarginsEntry3_Bottom", "MarginsEntry3_Right"}, CCase{"Margins", "Margins"}})
        EXPECT_EQ(CDspInfo_Margins::TurnedName(c.name), c.turned);

    for (const char* orientation : {"Portrait", "Landscape"}) {
        SCOPED_TRACE(orientation);
        t.options["Orientation"] = orientation;
        const bool landscape = std::string(orientation) == "Landscape";
        // Both boxes are opened anew in each pass, since the feature they bind to is chosen from
        // the orientation at that time.
        auto* left = Open<CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
        auto* right = Open<CSpinEditBox_MarginRight>("SPN_D071_MarginsEntry_Right");
        EXPECT_EQ(left->GetFeatureName(), landscape ? "Margins_Bottom" : "Margins_Left");
        EXPECT_EQ(right->GetFeatureName(), landscape ? "Margins_Top" : "Margins_Right");
        // The label's side stays the same in both orientations, although the bound feature above
        // does not.
        EXPECT_EQ(left->GetAttachedObject()->GetFeatureDisplayName(), u"Margin Left");
        EXPECT_EQ(right->GetAttachedObject()->GetFeatureDisplayName(), u"Margin Right");
        EXPECT_EQ(left->IsTurned(), landscape);
        // What the boxes edit is written to the turned side.
        Retype(103, u"12");
        EXPECT_EQ(t.options[landscape ? "Margins_Bottom" : "Margins_Left"], "120");
        CloseControls();
        // Either side may have been written, depending on the orientation, so both return to their
        // starting value for the next pass.
        t.options["Margins_Left"] = "50";
        t.options["Margins_Bottom"] = "50";
    }
}

TEST_F(CMarginsControlsTest, APairWithoutPrintableAreaIsRefusedOnFocusLossAndWarnedOnAStep)
{
    // Only the left box is open; the right margin of 1000 is read from the model through the
    // layout's entry for that side.
    Open<CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
    // 110 mm and the right 100 mm are the paper's 210 mm: refused, the edit undone.
    size_t before = PlvMessageBoxRecords().size();
    // 1100 + 1000 equals the paper's 2100, and equality is already too large.
    Retype(103, u"110");
    EXPECT_EQ(Shown(before), std::vector<std::u16string>{u"Margins"});
    EXPECT_EQ(t.options["Margins_Left"], "50");
    EXPECT_EQ(TextOf(103), u"5,0");
    // One tenth less leaves a printable area.
    before = PlvMessageBoxRecords().size();
    // 1099 + 1000 is 2099, one below the paper's width, so the value is stored without a message.
    Retype(103, u"109,9");
    EXPECT_TRUE(Shown(before).empty());
    EXPECT_EQ(t.options["Margins_Left"], "1099");
    // A step onto the paper's width warns and keeps the stepped value.
    before = PlvMessageBoxRecords().size();
    // The box ignores steps unless it or its spin buttons have the focus.
    SetFocus(Item(103));
    PlvUserStepUpDown(Item(203), true);
    // The step from 1099 reaches the sum refused above for typed text, but here the value is
    // stored all the same and the message only warns.
    EXPECT_EQ(t.options["Margins_Left"], "1100");
    EXPECT_EQ(Shown(before), std::vector<std::u16string>{u"Margins"});
}

TEST_F(CMarginsControlsTest, UnusedSetsAndTheOtherPapersAreNeverChecked)
{
    // In the first case set 1 still has A4, but the list selects the entry of the other papers; in
    // the second the selected set has no paper. Each exercises a different early return of the
    // pair check.
    for (const auto& [list, paper] :
         {std::pair{"MarginsEntry_OtherSize", "A4"}, std::pair{"MarginsEntry1_PaperSize", "NotDefined"}}) {
        SCOPED_TRACE(list + std::string(" ") + paper);
        t.options["MarginsEntryList"] = list;
        t.options["MarginsEntry1_PaperSize"] = paper;
        t.options["Margins_Left"] = "50";
        Open<CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
        const size_t before = PlvMessageBoxRecords().size();
        // 2500 + 1000 is far beyond A4's 2100, so this would bring the message if the pair were
        // checked.
        Retype(103, u"250");
        EXPECT_TRUE(Shown(before).empty());
        EXPECT_EQ(t.options["Margins_Left"], "2500");
        CloseControls();
    }
}

TEST_F(CMarginsControlsTest, WhileMarginsAreNotSpecifiedThePrintersMarginsShow)
{
    t.options["SpecifyMargins"] = "Off";
    Open<CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
    // The printer's margin is 5000 in the paper's unit; (5000 + 50) / 100 gives 50, shown as
    // "5,0".
    EXPECT_EQ(TextOf(103), u"5,0"); // the paper's left margin of 5 mm
    EXPECT_FALSE(IsWindowEnabled(Item(103)));
    EXPECT_TRUE(IsWindowVisible(Item(103)));
    CloseControls();
    t.options["Margins"] = "None";
    Open<CSpinEditBox_MarginLeft>("SPN_D071_MarginsEntry_Left");
    // The stored left margin is still 50, so the zero can only come from the setting "None".
    EXPECT_EQ(TextOf(103), u"0,0");
}

TEST_F(CMarginsControlsTest, AnotherPaperForASetResetsItsMarginsAndUsedPapersAreNotOffered)
{
    struct CCase
    {
        const char* name;
        const char* before;
        int row; // of the visible list
        const char* after;
        const char* left;
    };
    // The same paper must leave the margins at 77, while a different one, also for a set that was
    // unused, brings the left default of set 1, which is 10.
    const CCase cases[] = {
        {"another paper", "A4", 2, "A5", "10"},
        {"the same paper", "A4", 1, "A4", "77"},
        {"an unused set", "NotDefined", 2, "A5", "10"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["MarginsEntry1_PaperSize"] = c.before;
        // An earlier case may have reset the margins, so they are put back before each pick.
        for (const char* side : {"_Left", "_Right", "_Top", "_Bottom"})
            t.options[std::string("MarginsEntry1") + side] = "77";
        // With the other sets unused no paper is hidden, which keeps the row numbers of the cases
        // valid.
        for (int set = 2; set <= 6; ++set)
            t.options["MarginsEntry" + std::to_string(set) + "_PaperSize"] = "NotDefined";
        model.Refresh();
        Open<CComboBox_MarginsPaperSize>("CMB_D071_MarginsPaperSize");
        ASSERT_TRUE(PlvUserPickComboEntry(Item(130), c.row, true));
        EXPECT_EQ(t.options["MarginsEntry1_PaperSize"], c.after);
        EXPECT_EQ(t.options["MarginsEntry1_Left"], c.left);
        // The bottom side is the last of the four, so 13 shows that the defaults were handed out
        // in the right order and to the end.
        EXPECT_EQ(t.options["MarginsEntry1_Bottom"], std::string(c.left) == "10" ? "13" : "77");
        CloseControls();
    }

    // Six sets in use: set 1 offers none of the others' papers.
    t.options["MarginsEntry1_PaperSize"] = "A4";
    // Sets 2 to 6 take one paper each, from A5 for set 2 to Legal for set 6, which leaves A4 for
    // set 1.
    const char* others[] = {"A5", "Letter", "B5", "A3", "Legal"};
    for (int set = 2; set <= 6; ++set)
        t.options["MarginsEntry" + std::to_string(set) + "_PaperSize"] = others[set - 2];
    auto* box = Open<CComboBox_MarginsPaperSize>("CMB_D071_MarginsPaperSize");
    std::vector<std::string> offered;
    const CDspInfo& info = *box->GetAttachedObject();
    // Hidden papers stay among the options and are told apart by their state, so they are filtered
    // out here. The count below confirms that the window itself has only the two remaining rows.
    for (INT i = 0; i < info.GetOptionCount(); ++i)
        if (info.GetOptionState(i) != 8) offered.push_back(info.GetOption(i));
    EXPECT_EQ(offered, (std::vector<std::string>{"NotDefined", "A4"}));
    EXPECT_EQ(SendMessageW(Item(130), CB_GETCOUNT, 0, 0), 2);
}

// The list of the sets names each row by what the set holds: a set's paper by its base display
// name, an unused set by the name of "NotDefined", the entry of the other papers by its text. A
// row is drawn as the text in the row past the state-icon column.
TEST_F(CMarginsControlsTest, TheSetListNamesEachSetByItsPaper)
{
    std::vector<std::string> entries;
    for (int set = 1; set <= 6; ++set) entries.push_back("MarginsEntry" + std::to_string(set) + "_PaperSize");
    // The entry of the other papers comes after the six sets, which makes it row 6 of 7.
    entries.push_back("MarginsEntry_OtherSize");
    t.Feature("MarginsEntryList", entries);
    t.options["MarginsEntryList"] = "MarginsEntry1_PaperSize";
    t.Feature("MarginsEntry_OtherSize", {"NotDefined"});
    // The name is stored under the entry of the other papers because RowText asks for it there for
    // any unused set, not under the set's own feature.
    t.optionNames[{"MarginsEntry_OtherSize", "NotDefined"}] = u"Not used";
    t.optionAttributes[{"PaperSize", "A4", "DisplayNameBase"}] = {"A4 (210 x 297 mm)"};
    t.optionAttributes[{"PaperSize", "A5", "DisplayNameBase"}] = {"A5 (148 x 210 mm)"};
    // Sets 1 and 3 now have papers and set 2 stays unused, so the first three rows cover a paper,
    // an unused set and another paper.
    t.options["MarginsEntry3_PaperSize"] = "A5";
    model.Rules(kMarginsLayout);
    auto* list = Open<CListBox_MarginsEntry>("LST_D071_MarginsEntryList");
    ASSERT_EQ(SendMessageW(Item(160), LB_GETCOUNT, 0, 0), 7);

    const HDC screen = GetDC(Item(160));
    const HDC drawn = CreateCompatibleDC(screen);
    const HDC expected = CreateCompatibleDC(screen);
    // The bitmaps are made from the window's device context because a new memory context holds a
    // monochrome bitmap, and bitmaps made to match it would have no colours.
    const HBITMAP drawnBits = CreateCompatibleBitmap(screen, 160, 16);
    const HBITMAP expectedBits = CreateCompatibleBitmap(screen, 160, 16);
    ReleaseDC(Item(160), screen);
    const HGDIOBJ drawnBefore = SelectObject(drawn, drawnBits);
    const HGDIOBJ expectedBefore = SelectObject(expected, expectedBits);
    const RECT row{0, 0, 160, 16};
    // Both surfaces start out white, so every other pixel was put there by the drawing under test
    // or by the expected text.
    const auto clear = [&row](HDC dc) {
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &row, white);
        DeleteObject(white);
    };
    struct CCase
    {
        UINT row;
        std::u16string text;
    };
    const CCase cases[] = {
        {0, u"A4 (210 x 297 mm)"}, {1, u"Not used"}, {2, u"A5 (148 x 210 mm)"}, {6, u"Other papers"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(list->RowText(list->GetAttachedObject()->GetOption(INT(c.row))), c.text);
        clear(drawn);
        clear(expected);
        // Zeroed fields leave the item state empty, so the row is drawn neither selected nor
        // focused.
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 160;
        item.itemID = c.row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = Item(160);
        item.hDC = drawn;
        item.rcItem = row;
        CMsgInfo draw(WM_DRAWITEM, 160, reinterpret_cast<LPARAM>(&item), dialog);
        ASSERT_EQ(list->OnDrawItem(draw), 1);
        RECT text = row;
        // The expected text starts one pixel past the width of a small icon, the column the
        // control keeps for the state icon.
        text.left = GetSystemMetrics(SM_CXSMICON) + 1;
        // Without this, DrawTextW would fill the background behind the letters.
        SetBkMode(expected, TRANSPARENT);
        DrawTextW(expected, c.text.c_str(), static_cast<int>(c.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER);
        int differing = 0, inked = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 160; ++x) {
                const COLORREF pixel = GetPixel(drawn, x, y);
                if (pixel != GetPixel(expected, x, y)) ++differing;
                // Counting the pixels that are not white makes sure that two blank surfaces do not
                // pass as equal.
                if (pixel != RGB(255, 255, 255)) {
                    ++inked;
                    EXPECT_GT(x, GetSystemMetrics(SM_CXSMICON)) << "nothing in the icon column";
                }
            }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(differing, 0) << "the row's text where the row's text goes";
    }
    // The former bitmaps go back in first, because a bitmap cannot be deleted while it is selected
    // into a device context.
    SelectObject(drawn, drawnBefore);
    SelectObject(expected, expectedBefore);
    DeleteObject(drawnBits);
    DeleteObject(expectedBits);
    DeleteDC(drawn);
    DeleteDC(expected);

    // Taking the model's value draws the whole list again: a set's paper changes its row.
    ValidateRect(Item(160), nullptr);
    RECT update{};
    // The list must have nothing left to paint at this point; otherwise the area found below could
    // not be put down to the refresh.
    ASSERT_FALSE(GetUpdateRect(Item(160), &update, FALSE));
    CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
    list->SyncFromFeature(refresh);
    RECT client{};
    GetClientRect(Item(160), &client);
    // The area waiting to be painted must match the client area on all four edges; redrawing only
    // the selected row would leave it smaller.
    ASSERT_TRUE(GetUpdateRect(Item(160), &update, FALSE));
    EXPECT_EQ(update.left, client.left);
    EXPECT_EQ(update.top, client.top);
    EXPECT_EQ(update.right, client.right);
    EXPECT_EQ(update.bottom, client.bottom);
}

} // namespace
} // namespace Zqpf
