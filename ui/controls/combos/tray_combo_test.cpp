/*
 * Checks the combo box that lists paper trays with the size, type and colour loaded in them.
 * Opening the box works out the device order of the trays, stores it in `ValidTray` as text such
 * as `A#B#C#`, and numbers the trays in it. That number leads to the numbered size, type, colour
 * and direction options whose texts fill the row. The tests set options first and then open the
 * box anew, and compare numbers, row texts, icon ids, column positions and the padded tip line.
 */
#include "ui/controls/combos/CComboBox_InputBinAndPaperInfo.h"

#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/model/paper/tray_paper_text.h"

#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;

// The tray combo box on the fields dialog's owner-drawn combo box, and the device order of the
// trays A, B and C.
const std::string kTrayComboLayout = R"(
*Dialog: DLG_Fields
{
    *ComboBox: CMB_T016_InputBin
    {
        *Resource: RESDLL.Layouts.130
        *Feature: InputBin
    }
}
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*ConstraintMacro: CM_InputBin_ADCSequence
{
    *Return: LIST(A,B,C)
}
)";

class CTrayComboTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        // The order here is the order of list positions: Auto is 0, A 1, B 2, Bypass 3, C 4, D 5
        // and Interposer 6. The ordinals and the row loop further down rely on it.
        t.Feature("InputBin", {"Auto", "A", "B", "Bypass", "C", "D", "Interposer"});
        t.options["InputBin"] = "A";
        t.Feature("TrayComposition", {"2Tray", "4TrayHC"});
        t.Feature("PaperSize", {"A4", "A3", "B5"});
        t.Feature("PaperType", {"Plain", "Thick", "OHP"});
        t.Feature("PaperColor", {"White", "Yellow"});
        t.Feature("BypassPaperType", {"Thick", "Plain"});
        // The name carries its weight in the brackets set as `kWeightBracketsText`, so the row is
        // expected to show just `Thick`.
        t.optionNames[{"BypassPaperType", "Thick"}] = u"Thick (120 gsm)";
        t.optionNames[{"PaperType", "Plain"}] = u"Plain";
        t.optionNames[{"PaperColor", "White"}] = u"White";
        t.Feature("PDLKind", {"KVL"});
        t.options["ValidTray"] = "";
        t.featureAttributes[{"ValidTray", "*DataType:"}] = {"STR(64)"};
        for (const char* size : {"A4", "A3", "B5"}) t.optionAttributes[{"PaperSize", size, "DisplayNameBase"}] = {size};
        model.data.strings[kFeedDirectionTextA] = u"short";
        model.data.strings[kFeedDirectionTextB] = u"long";
        model.data.strings[kSizeBracketsText] = u"()";
        model.data.strings[kWeightBracketsText] = u"()";
        // Trays 1 to 6 by number, odd ones fed long edge first.
        const char* sizes[] = {"A4", "A3", "B5", "B5", "A4", "A3"};
        for (int tray = 1; tray <= 6; ++tray) {
            const std::string n = std::to_string(tray);
            t.options["PaperSize_Tray" + n] = sizes[tray - 1];
            t.options["PaperType_Tray" + n] = "Plain";
            t.options["PaperColor_Tray" + n] = "White";
            // LEF pairs with the text `short` and SEF with `long`. Tray 1 therefore reads `A4
            // short` and tray 4 `B5 long`.
            t.options["PaperDirection_Tray" + n] = tray % 2 ? "LEF" : "SEF";
        }
    }
    // Opens the box on the shared layout plus the given rules, named T0, T1 and so on to keep them
    // apart. Options must be set beforehand, since the box reads them while it opens.
    CComboBox_InputBinAndPaperInfo* Combo(bool showAuto = true, const std::vector<std::string>& rules = {})
    {
        std::string text = kTrayComboLayout;
        for (size_t i = 0; i < rules.size(); ++i) text += RuleSet("T" + std::to_string(i), {rules[i]});
        model.Rules(text);
        model.data.libraries["Layout"] = u"L.DLL";
        return Open<CComboBox_InputBinAndPaperInfo>("CMB_T016_InputBin", showAuto);
    }
    int Units(int x)
    {
        RECT rect{0, 0, x, 0};
        MapDialogRect(dialog, &rect);
        return rect.right;
    }
};

TEST_F(CTrayComboTest, TheBypassTrayTakesTheNumberAtItsPlace)
{
    struct CCase
    {
        const char* name;
        const char* composition;
        std::vector<std::string> rules;
        const char* validTray;
        std::vector<INT> ordinals; // of the list positions
        std::vector<std::pair<std::string, std::u16string>> sizes;
    };
    // Bypass takes up number 3 although its own ordinal is -1, so C becomes 4 and shows tray 4,
    // `B5 long`. With 4TrayHC C keeps ordinal 4, but its texts come from tray 6, `A3 long`. With B
    // hidden, Bypass stands at 2 and C at 3, which is `B5 short`; the list then has six positions.
    const CCase cases[] = {
        {"A, B and C of the device order are trays 1, 2 and 4; D is not in it",
         "2Tray",
         {},
         "A#B#C#",
         {-1, 1, 2, -1, 4, -1, -1},
         {{"A", u"A4 short"}, {"B", u"A3 long"}, {"C", u"B5 long"}}},
        {"with 4TrayHC tray 4 is numbered 6",
         "4TrayHC",
         {},
         "A#B#C#",
         {-1, 1, 2, -1, 4, -1, -1},
         {{"A", u"A4 short"}, {"B", u"A3 long"}, {"C", u"A3 long"}}},
        {"a hidden tray leaves the device order and the list",
         "2Tray",
         {"LIST(InputBin.B,HIDE,NONE,)"},
         "A#C#",
         {-1, 1, -1, 3, -1, -1},
         {{"A", u"A4 short"}, {"C", u"B5 short"}}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseControls();
        t.options["TrayComposition"] = c.composition;
        CComboBox_InputBinAndPaperInfo* combo = Combo(true, c.rules);
        EXPECT_EQ(t.options["ValidTray"], c.validTray);
        std::vector<INT> ordinals;
        for (INT position = 0; position < static_cast<INT>(c.ordinals.size()); ++position)
            ordinals.push_back(combo->GetTrayOrdinal(position));
        EXPECT_EQ(ordinals, c.ordinals);
        for (const auto& [option, size] : c.sizes) {
            ASSERT_NE(combo->GetRow(option), nullptr) << option;
            EXPECT_EQ(combo->GetRow(option)->size, size) << option;
        }
        EXPECT_EQ(combo->GetRow("D"), nullptr) << "a tray outside the device order shows only its name";
    }
}

TEST_F(CTrayComboTest, AListLongerThanItsRoomIsNotStoredAndTheOrderMadeHolds)
{
    // The order `A#B#C#` needs 6 characters and the option holds 4, so the old `C#A#` stays stored
    // while the box works with the list it built. Were the stored value read back, B would be
    // missing.
    t.featureAttributes[{"ValidTray", "*DataType:"}] = {"STR(4)"};
    t.options["ValidTray"] = "C#A#";
    CComboBox_InputBinAndPaperInfo* combo = Combo();
    EXPECT_EQ(t.options["ValidTray"], "C#A#") << "never cut";
    EXPECT_EQ(combo->GetValidTrays(), (std::vector<std::string>{"A", "B", "C"})) << "the stale value is not read";
    EXPECT_EQ(combo->GetTrayOrdinal(1), 1);
    EXPECT_EQ(combo->GetTrayOrdinal(4), 4);
}

TEST_F(CTrayComboTest, InterposerAndAutoRows)
{
    t.options["PaperType"] = "Plain";
    t.options["PaperColor"] = "White";
    for (const bool showAuto : {true, false}) {
        SCOPED_TRACE(showAuto);
        CloseControls();
        CComboBox_InputBinAndPaperInfo* combo = Combo(showAuto);
        // Interposer has a row with empty texts, unlike D, which has no row object at all.
        const CTrayInfo* interposer = combo->GetRow("Interposer");
        ASSERT_NE(interposer, nullptr);
        EXPECT_EQ(interposer->size + interposer->type + interposer->color, u"");
        const CTrayInfo* automatic = combo->GetRow("Auto");
        ASSERT_NE(automatic, nullptr);
        // Auto takes type and colour from the job's own PaperType and PaperColor, provided the box
        // was opened with `showAuto`; its size stays empty in both cases.
        EXPECT_EQ(automatic->type, showAuto ? u"Plain" : u"");
        EXPECT_EQ(automatic->color, showAuto ? u"White" : u"");
        EXPECT_EQ(automatic->size, u"");
        const CTrayInfo* bypass = combo->GetRow("Bypass");
        ASSERT_NE(bypass, nullptr);
        EXPECT_EQ(bypass->type, u"Thick") << "its weight is cut";
    }
    // A transparency of the device's own language shows the transparency text.
    CloseControls();
    t.options["PaperType_Tray1"] = "OHP";
    t.featureNames["OHPPaperTypeDisplayName"] = u"Transparency";
    EXPECT_EQ(Combo()->GetRow("A")->type, u"Transparency");
}

TEST_F(CTrayComboTest, TheFeedDirectionIconFollowsTheDirectionAndTheSwitch)
{
    struct CCase
    {
        const char* direction;
        const char* feed;
        WORD icon;
    };
    // Direction and switch both swap the two icons: changing one of them gives the other icon,
    // changing both gives the first again. An unknown direction gives 0.
    const CCase cases[] = {
        {"SEF", "FB", 22721}, {"SEF", "LR", 22720}, {"LEF", "FB", 22720}, {"LEF", "LR", 22721}, {"XEF", "FB", 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.feed);
        CloseControls();
        t.options["PaperDirection_Tray1"] = c.direction;
        t.options["pfsst_FeedDirection"] = c.feed;
        EXPECT_EQ(Combo()->GetFeedDirectionIcon("A"), c.icon);
    }
    CloseControls();
    t.options.erase("PaperDirection_Tray1");
    EXPECT_EQ(Combo()->GetFeedDirectionIcon("A"), 0) << "no direction feature, no icon";
}

TEST_F(CTrayComboTest, ColumnsStandAtFixedDialogUnitsWithoutTheExtension)
{
    CComboBox_InputBinAndPaperInfo* combo = Combo();
    const HDC dc = GetDC(dialog);
    // The gap is 14 pixels at 96 dpi and grows with the resolution: 21 at 144 dpi, and 17 at 120
    // dpi, where 17.5 is cut.
    const int gap = static_cast<int>(GetDeviceCaps(dc, LOGPIXELSX) / 96.0 * 14);
    const RECT row{0, 0, 400, 16};
    CTrayColumns at = combo->GetColumns(dc, row);
    EXPECT_EQ(at.sizeStart, Units(71) + gap);
    EXPECT_EQ(at.typeStart, Units(123));
    EXPECT_EQ(at.colorStart, Units(164));
    EXPECT_EQ(at.rowEnd, 400);
    // With the extension they follow the widest texts.
    t.options["pfsst_UseComboBoxExtension"] = "On";
    CloseControls();
    combo = Combo();
    const int* widths = combo->GetColumnWidths();
    EXPECT_EQ(widths[0], combo->MeasureText(u"InputBin Interposer") + Units(8));
    // Compared by measured pixels, because in a proportional font the longest string need not be
    // the widest.
    const int widestSize = std::max({combo->MeasureText(u"A4 short"), combo->MeasureText(u"A3 long"),
                                     combo->MeasureText(u"B5 long")});
    EXPECT_EQ(widths[1], widestSize + Units(8));
    at = combo->GetColumns(dc, row);
    EXPECT_EQ(at.sizeStart, GetSystemMetrics(SM_CXSMICON) + widths[0] + gap + 4);
    EXPECT_EQ(at.typeStart, at.sizeStart + widths[1]);
    EXPECT_EQ(at.colorStart, at.typeStart + widths[2]);
    EXPECT_EQ(at.rowEnd, widths[4]);
    // With 16-pixel icons at 96 dpi the fixed part is 16 + 14 + 4 = 34 pixels, added to the four
    // text columns. The row ends there and not at the 400 of the given rectangle.
    EXPECT_EQ(widths[4], GetSystemMetrics(SM_CXSMICON) + widths[0] + widths[1] + widths[2] + widths[3] + gap + 4);
    EXPECT_TRUE(combo->ListWiderThanBox());
    EXPECT_EQ(combo->DroppedWidth(), widths[4]);
    ReleaseDC(dialog, dc);
}

TEST_F(CTrayComboTest, TheTipLinePadsEachTextToItsColumn)
{
    t.options["pfsst_UseComboBoxExtension"] = "On";
    CComboBox_InputBinAndPaperInfo* combo = Combo();
    std::u16string tip;
    combo->GetCurrentItemText(tip);
    const int* widths = combo->GetColumnWidths();
    const int space = combo->MeasureText(u" ");
    ASSERT_GT(space, 0);
    std::u16string expected;
    const std::u16string parts[] = {u"InputBin A", u"A4 short", u"Plain", u"White"};
    for (int i = 0; i < 4; ++i) {
        // Adding half a space before dividing rounds to the nearest count: a column of 60, a text
        // of 41 and a space of 4 give (19 + 2) / 4 = 5 spaces, where plain division gives 4.
        const int count = (widths[i] - combo->MeasureText(parts[i]) + space / 2) / space;
        ASSERT_GE(count, 1);
        expected += parts[i] + std::u16string(static_cast<size_t>(count), u' ');
    }
    EXPECT_EQ(tip, expected);
}

TEST_F(CTrayComboTest, EveryRowDraws)
{
    CComboBox_InputBinAndPaperInfo* combo = Combo();
    const HDC screen = GetDC(dialog);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 400, 20);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // The seven rows include D at 5, for which GetRow returns null, and Interposer at 6 with empty
    // texts, so drawing has to cope with both.
    for (UINT row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = 130;
        item.itemID = row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = Item(130);
        item.hDC = dc;
        item.rcItem = RECT{0, 0, 400, 20};
        CMsgInfo message(WM_DRAWITEM, 130, reinterpret_cast<LPARAM>(&item), dialog);
        EXPECT_EQ(combo->OnDrawItem(message), 1);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(dialog, screen);
}

} // namespace
} // namespace Zqpf
