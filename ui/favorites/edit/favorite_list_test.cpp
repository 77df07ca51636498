/*
 * Tests the favourites list and its Up and Down buttons on a real dialog window. ScrollBarShown
 * builds the scene for each test: it saves the user's favourites, then creates the dialog, the
 * working copy and the list, and leaves them in the fixture's members for the steps that follow.
 * The dialog procedure passes nothing on to the controls, so the tests call their handlers
 * directly and sync them by hand after a change of the copy. SetUp and TearDown also run between
 * the scroll bar cases, which each need a store of their own.
 */
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/constraint_engine.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// The number that ends each *Resource line is the control id the tests pass to GetDlgItem: 140 for
// the list, 142 for Up, 143 for Down.
const std::string kLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_Edit
{
    *ListBox: LST_Favorites
    {
        *Resource: RESDLL.Layouts.140
        *Feature: FavoriteCurrentSelName
    }
    *PushButton: BTN_Up
    {
        *Resource: RESDLL.Layouts.142
        *Feature: FavoriteUp
    }
    *PushButton: BTN_Down
    {
        *Resource: RESDLL.Layouts.143
        *Feature: FavoriteDown
    }
}
)";

INT_PTR EditProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The sample printer's store with the default list and `users` favourites of the user's own, and
// the edit dialog's list over its working copy.
class FavoriteListTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        // SetUp runs several times within one test, so the table is replaced to drop what the
        // previous case left in it.
        m_model.table = CFavoritesTable();
        InstallConstraintEngine();
        CFavoriteStoreFixture::SetUp();
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        m_model.table.options["FavoriteCurrentSelName"] = "";
        m_model.table.options["IsFavoriteChanged"] = "True";
        m_model.table.options["FavoriteUp"] = "";
        m_model.table.options["FavoriteDown"] = "";
        m_model.Rules(kLayout);
    }
    void TearDown() override
    {
        // The list goes before the copy it was given a pointer to, the window before the font its
        // list box draws with. The handles are nulled because TearDown runs again at the end of a
        // test that has called it itself.
        m_list.reset();
        m_cache.reset();
        if (m_dialog) DestroyWindow(m_dialog);
        m_dialog = nullptr;
        if (m_font) DeleteObject(m_font);
        m_font = nullptr;
        CFavoriteStoreFixture::TearDown();
    }
    // The list with `users` favourites of the user's own, in a font `fontHeight` pixels high
    // (0: the dialog's); whether it shows its vertical scroll bar.
    bool ScrollBarShown(int users, int fontHeight)
    {
        CUICmd_Favorite command(&m_model.data);
        // Saved before the copy is built, because the copy reads the stored list when it is
        // constructed.
        for (int i = 0; i < users; ++i) Save(command, u"Mine " + Utf8ToWString(std::to_string(i)), u"");
        m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(941), nullptr, &EditProc, 0);
        EXPECT_NE(m_dialog, nullptr);
        if (fontHeight) {
            // A negative height asks for the height of the characters, not of the whole cell.
            m_font = CreateFontW(-fontHeight, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
            SendMessageW(GetDlgItem(m_dialog, 140), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        }
        m_cache = std::make_unique<CFavoriteDataCache>(&m_model.data);
        m_list = std::make_unique<CListBox_FavoriteList>(&m_info, &m_model.data, m_dialog, "LST_Favorites", m_cache.get());
        EXPECT_TRUE(m_list->InitControl(nullptr));
        CMsgInfo sync(WM_INITDIALOG, 0, 0, m_dialog);
        m_list->RefreshBeforeFocus(sync);
        m_list->SyncFromFeature(sync);
        // The 3 are the default-list entries: 4 users give 7 rows.
        EXPECT_EQ(SendMessageW(GetDlgItem(m_dialog, 140), LB_GETCOUNT, 0, 0), 3 + users);
        return (GetWindowLongPtrW(GetDlgItem(m_dialog, 140), GWL_STYLE) & WS_VSCROLL) != 0;
    }

    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND m_dialog = nullptr;
    HFONT m_font = nullptr;
    std::unique_ptr<CFavoriteDataCache> m_cache;
    std::unique_ptr<CListBox_FavoriteList> m_list;
};

TEST_F(FavoriteListTest, TheScrollBarShowsExactlyWhenTheEntriesDoNotFit)
{
    struct CCase
    {
        const char* name;
        int users;
        int fontHeight;
        bool shown;
    };
    // The last three cases all have 3 + 4 = 7 rows, so only the font's height decides whether they
    // fit.
    const CCase cases[] = {
        {"the default list fits", 0, 0, false},
        {"seven entries do not", 4, 0, true},
        {"a font of three pixels: rows of at least one pixel", 4, 3, false},
        {"a font of two pixels", 4, 2, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollBarShown(c.users, c.fontHeight), c.shown);
        TearDown();
        SetUp();
    }
}

TEST_F(FavoriteListTest, UpOnTheSecondEntryMovesItFirstAndTheDisabledButtonPassesTheFocusOn)
{
    ASSERT_FALSE(ScrollBarShown(0, 0));
    auto up = std::make_unique<CButton_FavoriteUp>(&m_info, &m_model.data, m_dialog, "BTN_Up", "", m_cache.get());
    auto down = std::make_unique<CButton_FavoriteDown>(&m_info, &m_model.data, m_dialog, "BTN_Down", "", m_cache.get());
    ASSERT_TRUE(up->InitControl(nullptr));
    ASSERT_TRUE(down->InitControl(nullptr));
    // Entry 1 is "Last Used" behind "Standard", so Up has to exchange these two.
    m_cache->SetCurrentIndex(1);
    CMsgInfo sync(WM_INITDIALOG, 0, 0, m_dialog);
    for (CCtrlBase* control : {static_cast<CCtrlBase*>(up.get()), static_cast<CCtrlBase*>(down.get())})
        control->SyncFromFeature(sync);
    const HWND upWindow = GetDlgItem(m_dialog, 142);
    ASSERT_TRUE(IsWindowEnabled(upWindow));
    // The button must hold the focus when it becomes disabled, or there would be no focus to pass
    // on.
    SetFocus(upWindow);

    // A high word of 0 in WPARAM is BN_CLICKED, so this is a click on button 142.
    CMsgInfo click(WM_COMMAND, static_cast<WPARAM>(142), reinterpret_cast<LPARAM>(upWindow), m_dialog);
    up->OnCommand(click);
    // The sync brings the click's change of the copy to the controls: row 0 is selected and Up
    // disabled. Down stays enabled, as 0 + 1 is below 3.
    for (CCtrlBase* control : {static_cast<CCtrlBase*>(m_list.get()), static_cast<CCtrlBase*>(up.get()),
                               static_cast<CCtrlBase*>(down.get())})
        control->SyncFromFeature(sync);
    CNames names;
    m_cache->GetNames(names);
    EXPECT_EQ(names, (CNames{u"Last Used", u"Standard", u"Two Up"}));
    EXPECT_EQ(m_cache->GetCurrentIndex(), 0u) << "the moved entry stays current";
    EXPECT_EQ(SendMessageW(GetDlgItem(m_dialog, 140), LB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(upWindow)) << "Up on the first entry";
    EXPECT_EQ(GetFocus(), GetDlgItem(m_dialog, 143)) << "the focus is handed on to the next control";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(m_dialog, 143)));
}

TEST_F(FavoriteListTest, EachRowDrawsItsFavouritesIcon)
{
    CFavoritesTable& t = m_model.table;
    t.optionAttributes[{"FavoriteDefaultList", "TwoUp", "*Bitmap:"}] = {"LR.24301"};
    t.featureAttributes[{"FavoriteDefaultList", "*Bitmap:"}] = {"LR", "20642"};
    m_model.data.libraries["Layout"] = u"L.DLL";
    m_model.Rules(kLayout);
    (void)ScrollBarShown(1, 0);

    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    const HBITMAP picture = CreateCompatibleBitmap(screen, 160, 20);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, picture);
    struct CCase
    {
        const char* name;
        UINT row;
        COLORREF corner; // the icon column's pixel at (4, 4)
    };
    const CCase cases[] = {
        {"a default-list entry without an icon: none drawn", 0, RGB(255, 255, 255)},
        {"a preset: its option's icon", 2, RGB(255, 0, 0)},
        {"a favourite of the user's own: the list's icon", 3, RGB(0, 0, 255)},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT all{0, 0, 160, 20};
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // White again for each case, so that no pixel of the previous row's icon is read.
        FillRect(dc, &all, white);
        DeleteObject(white);
        SetBkColor(dc, RGB(255, 255, 255));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_LISTBOX;
        item.CtlID = 140;
        item.itemID = c.row;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = GetDlgItem(m_dialog, 140);
        item.hDC = dc;
        item.rcItem = all;
        CMsgInfo draw(WM_DRAWITEM, 140, reinterpret_cast<LPARAM>(&item), m_dialog);
        ASSERT_EQ(m_list->OnDrawItem(draw), 1);
        EXPECT_EQ(GetPixel(dc, 4, 4), c.corner);
        EXPECT_EQ(GetPixel(dc, GetSystemMetrics(SM_CXSMICON), 1), RGB(255, 255, 255)) << "left of the text";
    }
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteObject(picture);
    DeleteDC(dc);
}

} // namespace
} // namespace Zqpf
