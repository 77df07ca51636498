/*
 * Checks a tab's favourites list through a dialog: its rows, selection, tool tip and drawn pixels.
 * SetUp fills the store with one user favourite beside the default list and creates the dialog;
 * Open builds the combo, makes it the target of the dialog's messages and synchronises it. A test
 * then changes the table or picks a row, and calls Sync before it looks at the refreshed control.
 * The combo must be withdrawn from Routed before it is freed, because the dialog outlives it.
 */
#include "ui/favorites/selection/favorite_selection.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/constraint_engine.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// Gives the combo control id 130, which Box() and the draw messages use, and binds it to the name
// feature.
const std::string kLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Tab: TAB_Basic
{
    *ComboBox: CMB_Favorites
    {
        *Resource: RESDLL.Layouts.130
        *Title: RESDLL.Layouts.131
        *Feature: FavoriteCurrentSelName
    }
}
)";

// A plain window procedure cannot reach the fixture, so the combo is passed to it through this
// static. The reference lets Open and TearDown set it.
CComboBox_SelectFavoriteName*& Routed()
{
    static CComboBox_SelectFavoriteName* combo = nullptr;
    return combo;
}

INT_PTR TabProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    CComboBox_SelectFavoriteName* combo = Routed();
    // No combo is routed while the dialog is created or destroyed; those messages go to the
    // default handling.
    if (!combo) return FALSE;
    CMsgInfo record(message, wParam, lParam, dialog);
    if (message == WM_COMMAND && combo->IsControlId(LOWORD(wParam))) {
        combo->OnCommand(record);
        return TRUE;
    }
    if (message == WM_DRAWITEM && combo->IsControlId(static_cast<int>(wParam))) return combo->OnDrawItem(record) ? TRUE : FALSE;
    return FALSE;
}

// The sample printer's store with the user favourite "Mine" (3 copies, a comment), the settings
// back at their defaults, and a tab with the favourites list over them.
class FavoriteSelectionTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        m_model.table = CFavoritesTable();
        InstallConstraintEngine();
        CFavoriteStoreFixture::SetUp();
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        CFavoritesTable& t = m_model.table;
        t.featureAttributes[{"FavoriteDefaultList", "DefaultOption"}] = {"Standard"};
        t.featureAttributes[{"FavoriteCurrentSelName", "*MaxLength:"}] = {"63"};
        t.options["FavoriteCurrentSelName"] = "";
        t.options["IsFavoriteChanged"] = "False";
        m_model.data.strings[20627] = u"* ";
        m_model.data.libraries["String"] = u"strings";
        m_model.Rules(kLayout);
        CUICmd_Favorite command(&m_model.data);
        // Save records the options the table holds at that moment. Copies is 3 while "Mine" is
        // saved and 1 again afterwards, so applying it later shows as a change from 1 to 3.
        t.options["Copies"] = "3";
        Save(command, u"Mine", u"Three copies");
        t.options["Copies"] = "1";
        m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(940), nullptr, &TabProc, 0);
        ASSERT_NE(m_dialog, nullptr);
        ASSERT_TRUE(m_tip.Create(m_dialog, 0));
    }
    void TearDown() override
    {
        // Order matters: DestroyWindow still sends messages to TabProc, so the combo is unrouted
        // first, then freed while its window exists, and the printer is closed last.
        Routed() = nullptr;
        m_combo.reset();
        if (m_dialog) DestroyWindow(m_dialog);
        m_dialog = nullptr;
        CFavoriteStoreFixture::TearDown();
    }
    CComboBox_SelectFavoriteName& Open()
    {
        m_combo = std::make_unique<CComboBox_SelectFavoriteName>(&m_info, &m_model.data, m_dialog, "CMB_Favorites");
        EXPECT_TRUE(m_combo->InitControl(&m_tip));
        Routed() = m_combo.get();
        Sync();
        return *m_combo;
    }
    // Stands in for the tab's own refresh: one call refills the rows, finds the selection and
    // renews the mark and the tool tip, so a test makes it after changing the table.
    void Sync()
    {
        CMsgInfo sync(WM_INITDIALOG, 0, 0, m_dialog);
        m_combo->RefreshBeforeFocus(sync);
    }
    HWND Box() { return GetDlgItem(m_dialog, 130); }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        const LRESULT count = SendMessageW(Box(), CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // CB_GETLBTEXT takes no buffer length, so the array has to exceed the longest row; the
            // names here have nine characters at most.
            WCHAR text[128] = {};
            SendMessageW(Box(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    std::u16string TipText()
    {
        WCHAR text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        // With TTF_IDISHWND the tool is identified by the combo's window handle in uId, together
        // with its dialog in hwnd.
        tool.uFlags = TTF_IDISHWND;
        tool.hwnd = m_dialog;
        tool.uId = reinterpret_cast<UINT_PTR>(Box());
        tool.lpszText = text;
        SendMessageW(m_tip.Window(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        return text;
    }
    std::string Option(const std::string& feature) { return m_model.table.options[feature]; }

    // The closed field drawn by the control, and `text` drawn where the control draws its text,
    // both on white: equal pictures when the control drew `text`.
    bool FieldShows(const std::u16string& text)
    {
        const HDC screen = GetDC(nullptr);
        const HDC drawn = CreateCompatibleDC(screen);
        const HDC expected = CreateCompatibleDC(screen);
        // Made from the screen's context, since a new memory context holds a monochrome bitmap and
        // would yield monochrome copies.
        const HBITMAP first = CreateCompatibleBitmap(screen, 160, 20);
        const HBITMAP second = CreateCompatibleBitmap(screen, 160, 20);
        ReleaseDC(nullptr, screen);
        const HGDIOBJ oldFirst = SelectObject(drawn, first);
        const HGDIOBJ oldSecond = SelectObject(expected, second);
        RECT all{0, 0, 160, 20};
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(drawn, &all, white);
        FillRect(expected, &all, white);
        DeleteObject(white);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = 130;
        item.itemID = static_cast<UINT>(SendMessageW(Box(), CB_GETCURSEL, 0, 0));
        item.itemAction = ODA_DRAWENTIRE;
        // This state marks the closed field, the one place where DrawItemText adds the change
        // mark.
        item.itemState = ODS_COMBOBOXEDIT;
        item.hwndItem = Box();
        item.hDC = drawn;
        item.rcItem = all;
        CMsgInfo draw(WM_DRAWITEM, 130, reinterpret_cast<LPARAM>(&item), m_dialog);
        const bool handled = m_combo->OnDrawItem(draw) == 1;
        SetTextColor(expected, GetTextColor(drawn));
        SetBkMode(expected, TRANSPARENT);
        RECT rect = all;
        // The text column starts 4 pixels past a small icon, at 20 when the icon is 16 wide. The
        // expected picture leaves the icon column white, so the comparison works for favourites
        // without an icon.
        rect.left = GetSystemMetrics(SM_CXSMICON) + 4;
        DrawTextW(expected, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // An unhandled message counts as a mismatch; otherwise an empty text would match the
        // untouched white picture.
        bool same = handled;
        for (int y = 0; same && y < 20; ++y)
            for (int x = 0; same && x < 160; ++x) same = GetPixel(drawn, x, y) == GetPixel(expected, x, y);
        SelectObject(drawn, oldFirst);
        SelectObject(expected, oldSecond);
        DeleteObject(first);
        DeleteObject(second);
        DeleteDC(drawn);
        DeleteDC(expected);
        return same;
    }

    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND m_dialog = nullptr;
    CToolTip m_tip;
    std::unique_ptr<CComboBox_SelectFavoriteName> m_combo;
};

TEST_F(FavoriteSelectionTest, TheListSelectsTheChosenFavouriteOrTheDefaultOne)
{
    struct CCase
    {
        const char* name;
        std::string stored;   // "FavoriteCurrentSelName" before the tab opens
        LRESULT row;          // selected afterwards
        std::string kept;     // "FavoriteCurrentSelName" afterwards
    };
    // Rows 0 to 2 are the default list and row 3 is the saved "Mine". Only an empty name is
    // replaced: "Gone" selects row 0 but stays stored.
    const CCase cases[] = {
        {"none chosen: the default option by its display name, then stored", "", 0, "Standard"},
        {"a favourite of the store", "Mine", 3, "Mine"},
        {"a name no favourite has: the first entry", "Gone", 0, "Gone"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_model.table.options["FavoriteCurrentSelName"] = c.stored;
        Open();
        EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Standard", u"Last Used", u"Two Up", u"Mine"}));
        EXPECT_EQ(SendMessageW(Box(), CB_GETCURSEL, 0, 0), c.row);
        EXPECT_EQ(Option("FavoriteCurrentSelName"), c.kept);
        Routed() = nullptr;
        m_combo.reset();
    }
}

TEST_F(FavoriteSelectionTest, AChoiceAppliesTheFavouriteThenKeepsItsNameAndTheFieldMarksLaterChanges)
{
    Open();
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 3, true));
    EXPECT_EQ(Option("Copies"), "3") << "the favourite's values are applied";
    EXPECT_EQ(Option("FavoriteCurrentSelName"), "Mine") << "and its name kept, never an option keyword";
    // The tool tip and the changed flag are looked at after a synchronisation, which reads the new
    // comment and compares the settings with the favourite.
    Sync();
    EXPECT_EQ(Option("IsFavoriteChanged"), "False");
    EXPECT_EQ(TipText(), u"Three copies") << "the tool tip is the chosen favourite's comment";
    EXPECT_TRUE(FieldShows(u"Mine"));

    // A later change of the settings: the closed field shows the mark before the name.
    m_model.table.options["Copies"] = "2";
    // Copies is now 2 against the 3 kept in "Mine", which the synchronisation turns into the
    // changed flag.
    Sync();
    EXPECT_EQ(Option("IsFavoriteChanged"), "True");
    EXPECT_TRUE(FieldShows(u"* Mine"));

    // Stored favourites that change meanwhile are listed at the next synchronisation.
    CUICmd_Favorite command(&m_model.data);
    ASSERT_TRUE(command.RenameFavorite(u"Mine", u"Ours"));
    // Left at "Mine", the name would match no row and the selection would fall back to row 0.
    m_model.table.options["FavoriteCurrentSelName"] = "Ours";
    Sync();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Standard", u"Last Used", u"Two Up", u"Ours"}));
    EXPECT_EQ(SendMessageW(Box(), CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(TipText(), u"Three copies");
}

TEST_F(FavoriteSelectionTest, EachRowDrawsItsFavouritesIcon)
{
    CFavoritesTable& t = m_model.table;
    // Both shapes of an icon value are covered: "LR.24301" gives the part after the dot, and of
    // "LR" and "20642" the last element is used.
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*Bitmap:"}] = {"LR.24301"};
    t.featureAttributes[{"FavoriteDefaultList", "*Bitmap:"}] = {"LR", "20642"};
    m_model.data.libraries["Layout"] = u"L.DLL";
    m_model.Rules(kLayout);
    CComboBox_SelectFavoriteName& combo = Open();
    ASSERT_EQ(Rows().size(), 4u);

    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP picture = CreateCompatibleBitmap(screen, 160, 20);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, picture);
    struct CCase
    {
        const char* name;
        UINT row;
        COLORREF corner; // the icon column's pixel at (4, 4)
    };
    // Row 0 has no icon of its own although the list has one, which shows that a default-list
    // entry does not fall back to the list's.
    const CCase cases[] = {
        {"a default-list entry without an icon: none drawn", 0, RGB(255, 255, 255)},
        {"a preset: its option's icon", 2, RGB(255, 0, 0)},
        {"a favourite of the user's own: the list's icon", 3, RGB(0, 0, 255)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap is shared by the cases, so it is whitened each time or the last row's icon
        // would still be there.
        RECT all{0, 0, 160, 20};
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
        SetBkColor(dc, RGB(255, 255, 255));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_COMBOBOX;
        item.CtlID = 130;
        item.itemID = c.row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = Box();
        item.hDC = dc;
        item.rcItem = all;
        CMsgInfo draw(WM_DRAWITEM, 130, reinterpret_cast<LPARAM>(&item), m_dialog);
        ASSERT_EQ(combo.OnDrawItem(draw), 1);
        EXPECT_EQ(GetPixel(dc, 4, 4), c.corner);
        // The icon begins at x = 1, so a 16-pixel one ends at 16; x = 19 is in the gap before the
        // text at 20.
        EXPECT_EQ(GetPixel(dc, GetSystemMetrics(SM_CXSMICON) + 3, 1), RGB(255, 255, 255)) << "left of the text";
    }
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

TEST_F(FavoriteSelectionTest, TheOrskyFormsRowsScaleWithTheScreen)
{
    struct CCase
    {
        const char* dpi;
        int height;  // of a row
        int column;  // the icon column, where the text begins
    };
    // At 144 dpi the factor is 1.5: 26 becomes 39, and 31 becomes 46.5, cut to 46.
    const CCase cases[] = {{"96", 26, 31}, {"144", 39, 46}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.dpi);
        PlvSetSetting("ScreenDpi", c.dpi);
        CComboBox_SelectFavoriteName_Orsky combo(&m_info, &m_model.data, m_dialog, "CMB_Favorites");
        const HDC dc = GetDC(Box());
        EXPECT_EQ(combo.GetItemHeight(dc), c.height);
        EXPECT_EQ(combo.GetIconColumnWidth(), c.column);
        RECT text{0, 0, 200, 40};
        combo.AdjustTextRect(dc, text);
        EXPECT_EQ(text.left, c.column);
        ReleaseDC(Box(), dc);
    }
}

} // namespace
} // namespace Zqpf
