/*
 * Tests the header and footer dialog's controls on a real dialog window, over a table-made model
 * that the tests fill and read back. A test first calls Use, which loads the layout and rules and
 * connects the data manager to the tables. It then opens a control with OpenHF and acts on it by
 * simulated input, by messages or by its own methods. Results are read from the option table, from
 * window state, or from pixels that CRowPicture collects for owner-drawn rows. Input and notices
 * travel as window messages, so several tests pump messages before they check.
 */
#include "ui/featurectrls/headerfooter/header_footer_controls.h"

#include "ui/featurectrls/feature_controls.h"
#include "ui/featurectrls/fonts/font_size_controls.h"
#include "ui/featurectrls/headerfooter/header_footer_dialog.h"

#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/factory/named_controls.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

// The background that InkBetween compares against, so filling and counting must use this same
// value.
constexpr COLORREF kRowWhite = RGB(255, 255, 255);

// A white memory picture that rows are drawn into and read back from.
class CRowPicture
{
public:
    CRowPicture(int width, int height) : m_width(width), m_height(height)
    {
        // The bitmap has to be made from the screen DC: a new memory DC holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with that would lose the colours the swatch
        // test reads.
        const HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        // The DC's original bitmap is kept because the destructor must select it again.
        m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~CRowPicture()
    {
        // A bitmap cannot be deleted while it is selected into a DC, so the original goes back
        // first, then the bitmap and the DC are deleted.
        SelectObject(m_dc, m_previous);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // Draws visible row `row` of the control's box `box` (item id `id`) on white.
    void Draw(CCtrlBase& control, UINT type, int id, HWND box, UINT row, HWND dialog)
    {
        RECT all{0, 0, m_width, m_height};
        const HBRUSH white = CreateSolidBrush(kRowWhite);
        FillRect(m_dc, &all, white);
        DeleteObject(white);
        // The DC is reused from row to row. Setting the background again keeps opaque text cells
        // white, whatever colour an earlier row left, so that they do not count as ink.
        SetBkColor(m_dc, kRowWhite);
        // Zeroed, so itemState stays 0: the row is drawn as neither selected nor focused, and no
        // highlight adds ink.
        DRAWITEMSTRUCT item{};
        item.CtlType = type;
        item.CtlID = static_cast<UINT>(id);
        item.itemID = row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = box;
        item.hDC = m_dc;
        item.rcItem = all;
        // Stands for the message that Windows sends to the dialog as the owner: the control's id
        // in wParam, the draw structure in lParam. The structure is local, so the control must
        // finish with it during the call. The result 1 means that the control handled the message.
        CMsgInfo draw(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item), dialog);
        EXPECT_EQ(control.OnDrawItem(draw), 1);
    }
    // Pixels that are not white between columns `from` and `to` (inclusive).
    int InkBetween(int from, int to) const
    {
        // Both columns must lie inside the picture, from 0 to m_width - 1. Outside it GetPixel
        // returns CLR_INVALID, which differs from white and would count as ink.
        int ink = 0;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < m_height; ++y)
                if (GetPixel(m_dc, x, y) != kRowWhite) ++ink;
        return ink;
    }
    // The DC stays owned by the picture; callers measure and read pixels with it but do not
    // release it.
    HDC Dc() const { return m_dc; }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// Adds the option tables to the open dialog. The tests rely on these starting values, such as the
// document name being Off and the date position being Bottom.
class CHeaderFooterTest : public plvtest::CHeaderFooterDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CHeaderFooterDialogTest::SetUp();
        // The order of these options is the list's row order: 0 is the user name, 1 the document
        // name, 2 the page number.
        t.Feature("HFPrintedItems", {"UserName", "DocName", "PageNumber"});
        t.optionNames[{"HFPrintedItems", "UserName"}] = u"User name";
        t.optionNames[{"HFPrintedItems", "DocName"}] = u"Document name";
        t.optionNames[{"HFPrintedItems", "PageNumber"}] = u"Page number";
        Item("UserName", "On", "Top");
        // Has a position although it is not printed, so a test can show that the position text
        // stays hidden until the item is printed.
        Item("DocName", "Off", "RightBottom");
        // "Middle" is not one of the six position options, which gives row 2 an unknown position
        // while its item is still printed.
        Item("PageNumber", "On", "Middle");
        t.options["HFFont"] = "";
        t.featureNames["HFFont"] = u"Font";
        t.featureNames["DontSubstiture"] = u"(no substitute)";
        t.Feature("HFFontBold", {"Off", "On"});
        t.Feature("HFFontItalic", {"Off", "On"});
        // Teal is here as a colour without a swatch of its own; the swatch test expects black for
        // it.
        t.Feature("HFFontColor", {"Black", "Red", "Teal", "Blue", "Purple"});
        t.Feature("HFDatePosition", {"LeftTop", "Top", "RightTop", "LeftBottom", "Bottom", "RightBottom"});
        t.options["HFDatePosition"] = "Bottom";
    }
    // Makes the two features behind one row by putting the item's name in the middle: "DocName"
    // gives "HFDocNameToPrint" and "HFDocNamePosition". Off comes before On, so a step from On
    // wraps to Off.
    void Item(const std::string& item, const char* print, const char* position)
    {
        const std::string printFeature = "HF" + item + "ToPrint";
        t.Feature(printFeature, {"Off", "On"});
        t.optionNames[{printFeature, "Off"}] = u"Not printed";
        t.optionNames[{printFeature, "On"}] = u"Printed";
        t.options[printFeature] = print;
        t.Feature("HF" + item + "Position",
                  {"LeftTop", "Top", "RightTop", "LeftBottom", "Bottom", "RightBottom"});
        t.options["HF" + item + "Position"] = position;
    }
};

TEST_F(CHeaderFooterTest, TheNamedControlTableMakesTheDialogsClasses)
{
    Use();
    // Fills the table that CreateNamedControl searches, so it has to come before the first lookup.
    RegisterFeatureControls();
    const CCtrCreator creator(&info, &data);
    struct CCase
    {
        const char* name;
        const std::type_info& type;
    };
    for (const CCase& c : {CCase{"CMB_D054_FontSetupNotAppFontSize", typeid(CEditComboBox_FontSize)},
                           CCase{"CHK_D056_HFFontBold", typeid(CCheckBox_HFFontBoldItalic)},
                           CCase{"CHK_D056_HFFontItalic", typeid(CCheckBox_HFFontBoldItalic)},
                           CCase{"CMB_D056_HFFont", typeid(CComboBox_HFFont)},
                           CCase{"CMB_D056_HFFontColor", typeid(CComboBox_HFFontColor)},
                           CCase{"CMB_D056_HFFontSize", typeid(CEditComboBox_HFFontSize)},
                           CCase{"LST_D056_HFPrintedItems", typeid(CListBox_HFPrintedItems)},
                           CCase{"RBN_D056_HFPosition", typeid(CRadioButtons_HFPosition)}}) {
        // The D054 name is also looked up with dialog "DLG_D056" and is still expected to be
        // found, so the control's name decides the class.
        const std::unique_ptr<CCtrlBase> made = CreateNamedControl(creator, c.name, hf, "DLG_D056", nullptr);
        ASSERT_NE(made, nullptr) << c.name;
        const CCtrlBase& control = *made;
        // typeid on the reference gives the object's dynamic type, so a class derived from the
        // expected one would fail here, where a dynamic_cast would let it pass.
        EXPECT_EQ(typeid(control), c.type) << c.name;
        if (c.type == typeid(CRadioButtons_HFPosition)) {
            EXPECT_EQ(made->GetTag(), 3);
        }
    }
    EXPECT_EQ(CreateNamedControl(creator, "cmb_D056_HFFont", hf, "DLG_D056", nullptr), nullptr)
        << "names are compared case-sensitively";
}

TEST_F(CHeaderFooterTest, APrintedItemsRowShowsItsItemPrintChoiceAndPosition)
{
    Use();
    CListBox_HFPrintedItems* list = OpenHF<CListBox_HFPrintedItems>("LST_D056_HFPrintedItems");
    EXPECT_EQ(SendMessageW(HF(301), LB_GETCOUNT, 0, 0), 3);
    struct CCase
    {
        const char* name;
        UINT row;
        const char16_t* item;
        const char16_t* printChoice;
        const char16_t* position;
    };
    const CCase cases[] = {
        {"printed at the top", 0, u"User name", u"Printed", u"Top"},
        {"not printed: no position", 1, u"Document name", u"Not printed", u""},
        {"an unknown position", 2, u"Page number", u"Printed", u""},
    };
    // Wide enough for all three columns; the last valid column is 299, hence the upper limit in
    // the ink checks below.
    CRowPicture picture(300, 16);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CListBox_HFPrintedItems::CRowTexts texts = list->GetRowTexts(c.row);
        EXPECT_EQ(texts.item, c.item);
        EXPECT_EQ(texts.printChoice, c.printChoice);
        EXPECT_EQ(texts.position, c.position);
        // The columns of a 300-pixel row: [1, 150], [151, 200], [201, 300].
        picture.Draw(*list, ODT_LISTBOX, 301, HF(301), c.row, hf);
        // Column 0 lies before the first text column and must stay blank.
        EXPECT_EQ(picture.InkBetween(0, 0), 0);
        EXPECT_GT(picture.InkBetween(1, 150), 0);
        EXPECT_GT(picture.InkBetween(151, 200), 0);
        // The third column has ink exactly when a position text is expected: the first character
        // of an empty text is 0, which makes the right side false.
        EXPECT_EQ(picture.InkBetween(201, 299) > 0, *c.position != 0);
    }
    // A position that the user changed shows at the next refresh.
    t.options["HFDocNameToPrint"] = "On";
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, hf);
    list->SyncFromFeature(sync);
    // The stored position was "RightBottom" all along; printing the item is what makes its text
    // appear.
    EXPECT_EQ(list->GetRowTexts(1).position, u"Lower right");
}

TEST_F(CHeaderFooterTest, ADoubleClickStepsThePrintChoiceUnlessItIsDimmedOrLocked)
{
    struct CCase
    {
        const char* name;
        std::string rules;
        bool permission;
        const char* after;
    };
    const CCase cases[] = {
        {"a double click prints the document name", "", true, "On"},
        {"dimmed by the rules", plvtest::RuleSet("Dim", {"LIST(HFDocNameToPrint,DIMOUT,NONE,)"}), true,
         "Off"},
        {"without the right to change", "", false, "Off"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is loaded again for each case because the dimming rule is part of the
        // description. The permission is set before OpenHF, since the box takes its enabled state
        // while it opens.
        Use(c.rules);
        info.canChange = c.permission;
        t.options["HFDocNameToPrint"] = "Off";
        CListBox_HFPrintedItems* list = OpenHF<CListBox_HFPrintedItems>("LST_D056_HFPrintedItems");
        PlvPumpMessages();
        if (c.permission) {
            // The dimmed case also takes this path: the box accepts the double click, and the
            // option still has to stay Off.
            ASSERT_TRUE(PlvUserPickListRow(HF(301), 1, true, true));
        } else {
            // A list the user may not change is dimmed: its double click comes as the notice.
            EXPECT_FALSE(IsWindowEnabled(HF(301)));
            // A disabled window gets no mouse input, so the row is selected and the notice is
            // handed to the control directly. LB_SETCURSEL itself sends no notice.
            SendMessageW(HF(301), LB_SETCURSEL, 1, 0);
            CMsgInfo doubleClick(WM_COMMAND, MAKEWPARAM(301, LBN_DBLCLK), reinterpret_cast<LPARAM>(HF(301)),
                                 hf);
            // The notice counts as handled even though the option does not change.
            EXPECT_EQ(list->OnCommand(doubleClick), 1);
        }
        PlvPumpMessages();
        EXPECT_EQ(t.options["HFDocNameToPrint"], c.after);
        EXPECT_EQ(t.options["HFUserNameToPrint"], "On") << "only the double-clicked row";
        // The next step, by the list's own operation: it wraps to the first choice and redraws the
        // list, or changes nothing.
        PlvPumpMessages();
        // Clears the update region and the notice count left by the double click, so that the
        // checks below see just what ToggleOption causes.
        ValidateRect(HF(301), nullptr);
        notices = 0;
        const bool on = std::string(c.after) == "On";
        EXPECT_EQ(list->ToggleOption(), on);
        // Off in all three cases: the first wraps from On to Off, the other two never left Off.
        EXPECT_EQ(t.options["HFDocNameToPrint"], "Off");
        RECT update{};
        // Has to be read before the messages are pumped, because painting would empty the update
        // region.
        EXPECT_EQ(GetUpdateRect(HF(301), &update, FALSE) != FALSE, on);
        PlvPumpMessages();
        EXPECT_EQ(notices, on ? 1 : 0);
        // The next case opens a new control on the same list window, so this one must be gone
        // first.
        CloseControls();
    }
    // The last case took the permission away; it is given back before the fixture's TearDown runs.
    info.canChange = true;
}

TEST_F(CHeaderFooterTest, TheFontBoxListsThePrintersFontsAndWritesThePickDirectly)
{
    Use();
    CComboBox_HFFont* box = OpenHF<CComboBox_HFFont>("CMB_D056_HFFont");
    EXPECT_NE(dynamic_cast<CDspInfo_HFFont*>(box->GetAttachedObject()), nullptr);
    EXPECT_EQ(ComboRows(302), (std::vector<std::u16string>{u"Courier", u"Helvetica", u"Times"}))
        << "sorted, without the no-substitution entry";
    // An empty setting shows and stores the default font.
    EXPECT_EQ(t.options["HFFont"], "Courier");
    EXPECT_EQ(SendMessageW(HF(302), CB_GETCURSEL, 0, 0), 0);
    // A pick is written as it is.
    t.writes.clear();
    // Row 2 of the sorted list is Times, although the fixture names Times first.
    ASSERT_TRUE(PlvUserPickComboEntry(HF(302), 2, true));
    EXPECT_EQ(t.options["HFFont"], "Times");
    EXPECT_EQ(t.writes, (std::vector<std::pair<std::string, std::string>>{{"HFFont", "Times"}}));
    // A font the printer does not list: the first row, the setting's own name as the current text.
    t.options["HFFont"] = "Garamond";
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, hf);
    box->SyncFromFeature(sync);
    EXPECT_EQ(SendMessageW(HF(302), CB_GETCURSEL, 0, 0), 0);
    std::u16string current;
    box->GetCurrentItemText(current);
    EXPECT_EQ(current, u"Garamond");
    EXPECT_EQ(t.options["HFFont"], "Garamond");

    // Without the feature the box is not made.
    CloseControls();
    t.options.erase("HFFont");
    // Made by hand because OpenHF expects InitControl to succeed.
    CComboBox_HFFont missing(&info, &data, hf, "CMB_D056_HFFont");
    EXPECT_FALSE(missing.InitControl(nullptr));
    EXPECT_FALSE(IsWindowVisible(HF(302)));
}

TEST_F(CHeaderFooterTest, TheBoldAndItalicBoxesShowTheirLabelsInTheirOwnStyle)
{
    Use();
    const HDC screen = GetDC(hf);
    // Ten points in pixels: at 96 dots per inch, 96 * 10 / 72 rounds to 13, so the height is -13.
    // The negative sign asks for the character height rather than the cell height.
    const int height = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 10, 72);
    ReleaseDC(hf, screen);
    struct CCase
    {
        const char* name;
        int id;
        BYTE italic;
    };
    for (const CCase& c : {CCase{"CHK_D056_HFFontBold", 304, 0}, CCase{"CHK_D056_HFFontItalic", 305, 1}}) {
        SCOPED_TRACE(c.name);
        // Set before the box opens, so that the check mark tested below comes from the first
        // refresh.
        t.options[c.id == 304 ? "HFFontBold" : "HFFontItalic"] = "On";
        CCheckBox_HFFontBoldItalic* box = OpenHF<CCheckBox_HFFontBoldItalic>(c.name);
        const HFONT font = box->LabelFont();
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(HF(c.id), WM_GETFONT, 0, 0)), font);
        LOGFONTW described{};
        ASSERT_EQ(GetObjectW(font, sizeof(described), &described), static_cast<int>(sizeof(described)));
        EXPECT_EQ(described.lfHeight, height);
        // Bold is expected for both boxes; the italic flag is what tells them apart.
        EXPECT_EQ(described.lfWeight, FW_BOLD);
        EXPECT_EQ(described.lfItalic, c.italic);
        EXPECT_EQ(std::u16string(described.lfFaceName), u"DejaVu Sans");
        EXPECT_EQ(IsDlgButtonChecked(hf, c.id), BST_CHECKED);
        // A second refresh keeps the font it made.
        CMsgInfo again(WM_INITDIALOG, 0, 0, hf);
        box->RefreshBeforeFocus(again);
        EXPECT_EQ(box->LabelFont(), font);
        CloseControls();
        // GetObjectW returns 0 for a handle that no longer names an object, which shows that
        // closing the box deleted its font.
        EXPECT_EQ(GetObjectW(font, sizeof(described), &described), 0) << "the font goes with the box";
    }
}

TEST_F(CHeaderFooterTest, EachColourRowHasItsSwatch)
{
    Use();
    CComboBox_HFFontColor* box = OpenHF<CComboBox_HFFontColor>("CMB_D056_HFFontColor");
    struct CCase
    {
        const char* name;
        UINT row;
        COLORREF swatch;
    };
    const CCase cases[] = {
        {"black", 0, RGB(0, 0, 0)},
        {"red", 1, RGB(255, 51, 0)},
        {"a colour outside the table is black", 2, RGB(0, 0, 0)},
        {"blue", 3, RGB(51, 102, 204)},
        {"purple", 4, RGB(141, 81, 147)},
    };
    CRowPicture picture(160, 24);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(picture.Dc(), &metrics));
    // The swatch is a square as high as the text. With a text height of 16 in the 24-pixel row,
    // top is 4: the inside is read at (8, 12), the frame at (0, 12) and (8, 4), and white at (8,
    // 3) and (8, 20).
    const int side = metrics.tmHeight;
    const int top = (24 - side) / 2;
    // A smaller square could put the middle pixel on the frame, and the inside would then not be
    // tested.
    ASSERT_GT(side, 4);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        picture.Draw(*box, ODT_COMBOBOX, 306, HF(306), c.row, hf);
        EXPECT_EQ(GetPixel(picture.Dc(), side / 2, top + side / 2), c.swatch) << "the swatch's inside";
        EXPECT_EQ(GetPixel(picture.Dc(), 0, top + side / 2), RGB(0, 0, 0)) << "its black frame";
        EXPECT_EQ(GetPixel(picture.Dc(), side / 2, top), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(picture.Dc(), side / 2, top - 1), kRowWhite) << "centred in the row";
        EXPECT_EQ(GetPixel(picture.Dc(), side / 2, top + side), kRowWhite);
    }
    // These three colours are not options of the test's feature and have no row to draw, so the
    // function is asked directly.
    EXPECT_EQ(HFSwatchColor("Yellow"), RGB(255, 204, 0));
    EXPECT_EQ(HFSwatchColor("Orange"), RGB(255, 153, 51));
    EXPECT_EQ(HFSwatchColor("Green"), RGB(99, 137, 101));
    EXPECT_EQ(HFSwatchColor("black"), RGB(0, 0, 0));
}

TEST_F(CHeaderFooterTest, ThePositionButtonsHaveNoTexts)
{
    Use();
    CRadioButtons_HFPosition* group = OpenHF<CRadioButtons_HFPosition>("RBN_D056_HFPosition");
    EXPECT_EQ(group->Buttons().size(), 6u);
    // The ids follow the order of the position options: 311 is LeftTop, so 315 is the fifth,
    // Bottom, and 313 the third, RightTop.
    for (int id = 311; id <= 316; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(HFText(id), u"");
        EXPECT_EQ(IsDlgButtonChecked(hf, id), id == 315 ? BST_CHECKED : BST_UNCHECKED) << "Bottom";
    }
    // A checked button still selects its position.
    PlvUserClick(HF(313));
    PlvPumpMessages();
    EXPECT_EQ(t.options["HFDatePosition"], "RightTop");
}

} // namespace
} // namespace Zqpf
