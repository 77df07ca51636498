/*
 * Exercises the menu functions from building through tracking to loading from a binary template.
 * No pointer or key takes part: a hook set with PlvSetMenuHook receives a description of the menu
 * being shown and returns the id to pick, which tracking then reports as its result or posts to
 * the owner. The fixture supplies that owner and counts the WM_INITMENUPOPUP messages it gets.
 */
#include "platform/menu.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The mask decides which of the other fields count, so callers pass 0 or nullptr for the rest. The
// text pointer is stored as given and must stay valid until the insert.
MENUITEMINFOW Item(UINT mask, UINT type, UINT state, UINT id, const char16_t* text, HMENU submenu = nullptr)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = mask;
    info.fType = type;
    info.fState = state;
    info.wID = id;
    info.dwTypeData = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text));
    info.hSubMenu = submenu;
    return info;
}

// A context menu as the settings pages build one: two commands, a separator, a grayed one, a
// checked one and a submenu of two.
HMENU SampleMenu()
{
    const HMENU menu = CreatePopupMenu();
    const HMENU sub = CreatePopupMenu();
    const MENUITEMINFOW items[] = {
        Item(MIIM_TYPE | MIIM_ID, MFT_STRING, 0, 10, u"&Restore defaults"),
        Item(MIIM_TYPE | MIIM_ID | MIIM_STATE, MFT_STRING, MFS_CHECKED, 11, u"Show &details"),
        Item(MIIM_TYPE, MFT_SEPARATOR, 0, 0, nullptr),
        Item(MIIM_TYPE | MIIM_ID | MIIM_STATE, MFT_STRING, MFS_GRAYED, 12, u"&Paste"),
        Item(MIIM_TYPE | MIIM_SUBMENU, MFT_STRING, 0, 0, u"&Units", sub),
    };
    // Inserting at the current count appends, so the array order becomes positions 0 to 4.
    for (const MENUITEMINFOW& i : items) EXPECT_TRUE(InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &i));
    const MENUITEMINFOW inches = Item(MIIM_TYPE | MIIM_ID, MFT_STRING, 0, 20, u"Inches");
    const MENUITEMINFOW mm = Item(MIIM_TYPE | MIIM_ID, MFT_STRING, 0, 21, u"Millimetres");
    // Both go in at position 0: Millimetres first, then Inches pushes it to position 1. The hook
    // test relies on Inches being first.
    EXPECT_TRUE(InsertMenuItemW(sub, 0, TRUE, &mm));
    EXPECT_TRUE(InsertMenuItemW(sub, 0, TRUE, &inches)); // before the first
    return menu;
}

class PlvMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSEXW wc{sizeof(wc), 0, &Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"MenuOwner", nullptr};
        RegisterClassExW(&wc);
        owner = CreateWindowExW(0, u"MenuOwner", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // Static, because the window procedure has no fixture object to reach. Cleared last, so
        // nothing from creating the window is counted.
        s_initPopups = 0;
    }
    // The hooks capture locals of the test by reference, so none may stay set once the test has
    // ended.
    void TearDown() override { PlvSetMenuHook(nullptr); }
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_INITMENUPOPUP) ++s_initPopups;
        return DefWindowProcW(w, m, wp, lp);
    }
    static inline int s_initPopups = 0;
    HWND owner = nullptr;
};

TEST_F(PlvMenuTest, ItemsReadBackAsInserted)
{
    const HMENU menu = SampleMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    WCHAR text[8]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_TYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 8;
    // The buffer of 8 holds 7 characters and the terminator, while cch comes back as the full
    // length of the text, 13.
    ASSERT_TRUE(GetMenuItemInfoW(menu, 11, FALSE, &info)); // by command id
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"Show &d"); // cut to the buffer
    EXPECT_EQ(info.cch, 13u);
    EXPECT_EQ(info.fState, MFS_CHECKED);
    // Without a buffer the call still reports the length, 11 for "Millimetres".
    info.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 21, FALSE, &info)); // ids reach into submenus
    EXPECT_EQ(info.cch, 11u);
    info.fMask = MIIM_SUBMENU;
    // The submenu item was inserted without an id, so it is fetched by its position.
    ASSERT_TRUE(GetMenuItemInfoW(menu, 4, TRUE, &info));
    const HMENU sub = info.hSubMenu;
    EXPECT_EQ(GetSubMenu(menu, 4), sub);
    EXPECT_EQ(GetMenuItemCount(sub), 2);
    EXPECT_FALSE(GetMenuItemInfoW(menu, 99, FALSE, &info));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
    // A cbSize that is not the structure's own is refused, even for position 0, which exists.
    info.cbSize = 40;
    EXPECT_FALSE(GetMenuItemInfoW(menu, 0, TRUE, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Destroying the menu destroys its submenus.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub));
    // -1 marks a handle that is no menu; an empty menu would give 0.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(PlvMenuTest, TheHookSeesTheMenuAsAUserWouldAndPicks)
{
    const HMENU menu = SampleMenu();
    PlvMenuShowing seen;
    // Whatever the hook returns, only an enabled command of the menu or its submenu counts: 21
    // comes back as 21, the grayed 12 and the foreign 77 as 0.
    const struct
    {
        const char* what;
        UINT pick;
        UINT expected;
    } cases[] = {
        {"a command", 10, 10},
        {"a command of the submenu", 21, 21},
        {"a grayed item", 12, 0},
        {"a separator", 0, 0},
        {"no item of the menu", 77, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each row, since the lambda reads that row's pick. Each row shows the same
        // menu, so the copy left by the last one serves the checks below.
        PlvSetMenuHook([&](const PlvMenuShowing& s) {
            seen = s;
            return c.pick;
        });
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 50, 0, owner, nullptr)), c.expected);
    }
    EXPECT_EQ(s_initPopups, 0); // TPM_NONOTIFY
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.position.x, 40);
    ASSERT_EQ(seen.items.size(), 5u);
    EXPECT_EQ(seen.items[0].text, u"&Restore defaults");
    EXPECT_TRUE(seen.items[1].checked);
    EXPECT_TRUE(seen.items[2].separator);
    EXPECT_TRUE(seen.items[3].grayed);
    ASSERT_EQ(seen.items[4].submenu.size(), 2u);
    EXPECT_EQ(seen.items[4].submenu[0].text, u"Inches");
    // One record for each tracking call, also for those whose pick came to nothing.
    EXPECT_EQ(PlvMenuShowings().size(), std::size(cases));

    // Without TPM_RETURNCMD the pick is posted as WM_COMMAND after WM_INITMENUPOPUP.
    PlvSetMenuHook([](const PlvMenuShowing&) { return 11u; });
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(s_initPopups, 1);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    // The id is in the low word; the high word of 0 marks a menu as the source.
    EXPECT_EQ(msg.wParam, 11u);

    // Without a hook the menu is dismissed.
    PlvSetMenuHook(nullptr);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    EXPECT_FALSE(PeekMessageW(&msg, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    // An owner that is no window also returns 0, so the last error is what tells this from a
    // dismissed menu.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, reinterpret_cast<HWND>(0x4321), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    DestroyMenu(menu);
}

// The tray menu of a program as its resource holds it: a bar with one pop-up of an item, a
// separator and a grayed item.
std::vector<WORD> TrayMenuTemplate()
{
    return {0, 0, 0x90, u'S', 0, 0x00, 32776, u'o', 0, 0, 0, 0, 0x81, 32774, u'x', 0};
}

TEST_F(PlvMenuTest, MenuTemplatesLoadAsBarsWithTheirPopups)
{
    const std::vector<WORD> words = TrayMenuTemplate();
    // The size is in bytes, two for each word: 32 for these 16 words.
    const HMENU bar = LoadMenuIndirectW(words.data(), words.size() * 2);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    const HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    PlvMenuShowing seen;
    PlvSetMenuHook([&](const PlvMenuShowing& s) {
        seen = s;
        return 32776u;
    });
    // The pop-up is tracked, not the bar that owns it.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 32776);
    ASSERT_EQ(seen.items.size(), 3u);
    EXPECT_EQ(seen.items[0].text, u"o");
    EXPECT_EQ(seen.items[0].id, 32776u);
    EXPECT_TRUE(seen.items[1].separator);
    EXPECT_TRUE(seen.items[2].grayed);
    EXPECT_EQ(seen.items[2].id, 32774u);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(popup));

    // Damaged templates load as none, whatever part is wrong.
    std::vector<WORD> deep = {0, 0};
    // Ten rounds of three words follow the two at the start, 32 words in all.
    for (int i = 0; i < 10; ++i) deep.insert(deep.end(), {0x90, u'p', 0});
    const struct
    {
        const char* name;
        std::vector<WORD> words;
        // Bytes handed over, not words. The first row passes 29 of 32 bytes and so ends in the
        // middle of a word.
        size_t cut;
    } damaged[] = {
        {"cut inside a text", words, words.size() * 2 - 3},
        {"cut before the last item", words, 22},
        {"no items", {0, 0}, 4},
        {"a version that is unknown", {1, 0, 0x80, 1, u'a', 0}, 12},
        {"nested ten levels deep", deep, deep.size() * 2},
    };
    for (const auto& row : damaged) {
        SCOPED_TRACE(row.name);
        // Cleared so that the code checked below must come from this call.
        SetLastError(0);
        EXPECT_EQ(LoadMenuIndirectW(row.words.data(), row.cut), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
}

} // namespace
