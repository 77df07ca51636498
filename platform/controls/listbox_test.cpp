/*
 * Drives list boxes through their window messages inside a host window that records what reaches
 * the parent. The tests check the item and scrolling messages, then which notices a user's picks
 * cause, and last what an owner-drawing parent is sent. Take hands over the recorded notices, so a
 * test calls it between steps to tell one step's notices from the next. Expected numbers follow
 * from row height, client height and row count, so changing a control's size or rows changes them
 * too.
 */
#include "platform/controls/controls.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plvtest::Command;

// LB_GETTEXT is given no buffer size, so rows read here may have at most 63 characters plus the
// terminator. The error answer is negative and becomes a text that no row in these tests has.
std::u16string ItemText(HWND list, int i)
{
    WCHAR b[64];
    const LRESULT n = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b));
    return n < 0 ? u"<err>" : std::u16string(b, static_cast<size_t>(n));
}

// Goes through LB_ADDSTRING, so rows land in the given order unless the list has LBS_SORT.
void Add(HWND list, std::initializer_list<const char16_t*> items)
{
    for (const char16_t* item : items) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

TEST(PlvListBoxTest, ItsItemsAndTheirPlaces)
{
    plvtest::CControlHost host;
    HWND list = host.Child(u"ListBox", u"", LBS_NOTIFY | WS_BORDER, 10, 10, 150, 100, 3);
    Add(list, {u"Letter", u"A4", u"Legal"});
    // The rows are now Letter, A5, A4, Legal, which the indexes below rely on.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"A5")), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(ItemText(list, 1), u"A5");
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 3, 0), 5);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 9, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR) << "an invalid row clears the selection";
    // -1 starts the search at row 0, and the lower-case text still finds Legal in row 3.
    EXPECT_EQ(SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"legal")), 3);
    EXPECT_TRUE(host.Take().empty()) << "what the program does tells the parent nothing";

    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(height, 13) << "the font's height";
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 0, 18), 0);
    // 300 is above the limit of 255, so the 18 set just before stays in force: row 2 then runs
    // from 2 * 18 = 36 to 54.
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 0, 300), LB_ERR);
    RECT row{};
    EXPECT_TRUE(SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_EQ(row.top, 36);
    EXPECT_EQ(row.bottom, 54);
    EXPECT_EQ(row.right, client.right);
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), 400);
    EXPECT_EQ(GetListBoxInfo(list), 4u) << "one column holds every item";

    // The scroll bar takes its width off the client area.
    EXPECT_TRUE(ShowScrollBar(list, SB_VERT, TRUE));
    RECT narrower{};
    GetClientRect(list, &narrower);
    EXPECT_EQ(narrower.right, client.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(GetWindowLongPtrW(list, GWL_STYLE) & WS_VSCROLL);
    ShowScrollBar(list, SB_VERT, FALSE);
    GetClientRect(list, &narrower);
    EXPECT_EQ(narrower.right, client.right);

    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    // The host is a window of another class, so the answer is 0 without a list being asked.
    EXPECT_EQ(GetListBoxInfo(host.window), 0u);

    HWND sorted = host.Child(u"ListBox", u"", LBS_SORT, 200, 10, 100, 100, 4);
    Add(sorted, {u"b", u"C", u"a"});
    // Case is ignored in sorting: by character code alone, C would come before both a and b.
    EXPECT_EQ(ItemText(sorted, 0), u"a");
    EXPECT_EQ(ItemText(sorted, 2), u"C");
}

// The top row: set by the program or moved to show a selection, never past the place where the
// last row is at the bottom.
TEST(PlvListBoxTest, ItScrollsNoFurtherThanItsLastRow)
{
    plvtest::CControlHost host;
    // 5 rows of 13 pixels show in a client area 65 high.
    HWND list = host.Child(u"ListBox", u"", LBS_NOINTEGRALHEIGHT, 10, 10, 100, 65, 3);
    for (int i = 0; i < 12; ++i) {
        const std::u16string text(1, static_cast<char16_t>(u'a' + i));
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    struct Case
    {
        int top, expected;
    };
    // The last top is 12 - 5 = 7. 3 and 7 are taken as given, while 9 and 11 are existing rows but
    // get pulled back to 7.
    for (const Case c : {Case{3, 3}, Case{7, 7}, Case{9, 7}, Case{11, 7}}) {
        EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(c.top), 0), 0);
        EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), c.expected) << c.top;
    }
    // 12 is one past the last row, so it is refused rather than clamped.
    EXPECT_EQ(SendMessageW(list, LB_SETTOPINDEX, 12, 0), LB_ERR);
    // The top is 7 here, so row 1 lies above the view and becomes the top row itself.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1) << "up to the selection";
    // Rows 1 to 5 show, so row 9 comes in at the bottom: 9 - 5 + 1 = 5.
    SendMessageW(list, LB_SETCURSEL, 9, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 5) << "the selection at the bottom";
    // Each deletion clamps the top again; with 8 rows left the limit is 8 - 5 = 3.
    for (int i = 0; i < 4; ++i) SendMessageW(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 3) << "8 rows left";
    // 130 pixels hold 10 rows, more than the 8 left, so the size change alone brings the top back
    // to 0.
    SetWindowPos(list, nullptr, 0, 0, 100, 130, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0) << "all of them show";
}

TEST(PlvListBoxTest, WhatAUserPicksIsTold)
{
    plvtest::CControlHost host;
    HWND list = host.Child(u"ListBox", u"", LBS_NOTIFY | WS_BORDER, 10, 10, 150, 100, 3);
    Add(list, {u"one", u"two", u"three"});
    SetFocus(list);
    // Taken here so that the focus notice doesn't mix with those of the picks. The list now has
    // the focus, and a press won't ask for it again.
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(3, LBN_SETFOCUS)});
    ASSERT_TRUE(PlvUserPickListRow(list, 1, true));
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(3, LBN_SELCHANGE)});
    PlvUserPickListRow(list, 1, true);
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(3, LBN_SELCHANGE)}) << "told even for the same row";
    // The first press and release tell LBN_SELCHANGE, the second press tells LBN_DBLCLK. The last
    // release adds nothing, because a double-click press starts no tracking.
    PlvUserPickListRow(list, 2, true, true);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(3, LBN_SELCHANGE), Command(3, LBN_DBLCLK)}));
    PlvUserPickListRow(list, 0, false);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(3, LBN_SELCHANGE)}) << "HOME, from the last row";
    // The list has three rows, so there is no row 7 to pick.
    EXPECT_FALSE(PlvUserPickListRow(list, 7, true));

    HWND quiet = host.Child(u"ListBox", u"", WS_BORDER, 200, 10, 150, 100, 4);
    Add(quiet, {u"x", u"y"});
    // The press moves the focus from list 3 to list 4, and both tell it. The selection changes as
    // well, but its notice is held back.
    PlvUserPickListRow(quiet, 1, true);
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(3, LBN_KILLFOCUS), Command(4, LBN_SETFOCUS)}))
        << "without LBS_NOTIFY only the focus is told";
}

TEST(PlvListBoxTest, OwnerDrawnRows)
{
    plvtest::CControlHost host;
    // Answers only the question for the row height; returning false leaves other messages
    // unanswered by this hook.
    host.answer = [](UINT m, WPARAM, LPARAM lp, LRESULT* answer) {
        if (m != WM_MEASUREITEM) return false;
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 22;
        *answer = TRUE;
        return true;
    };
    HWND list = host.Child(u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, 10, 10, 150, 100, 6);
    ASSERT_EQ(host.measured.size(), 1u) << "asked once, at its creation";
    EXPECT_EQ(host.measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(host.measured[0].CtlID, 6u);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 22);
    Add(list, {u"one", u"two", u"three", u"four", u"five", u"six"});
    SendMessageW(list, LB_SETITEMDATA, 1, 0xBEEF);
    host.Take();
    host.drawn.clear();
    // Nothing was selected before, so only the new row is drawn. The next call draws two, which
    // makes three in all.
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    ASSERT_EQ(host.drawn.size(), 3u) << "the new row, then the old one and the new one";
    EXPECT_EQ(host.drawn[1].itemID, 0u);
    EXPECT_EQ(host.drawn[1].itemAction, ODA_SELECT);
    // The old row is drawn after the selection has moved on, so it carries no state.
    EXPECT_EQ(host.drawn[1].itemState, 0u);
    EXPECT_EQ(host.drawn[2].itemID, 1u);
    EXPECT_EQ(host.drawn[2].itemState, ODS_SELECTED);
    EXPECT_EQ(host.drawn[2].itemData, 0xBEEFu);
    // Row 1 starts one row height down, at the 22 pixels the owner answered.
    EXPECT_EQ(host.drawn[2].rcItem.top, 22);
    EXPECT_EQ(host.drawn[2].hwndItem, list);
    EXPECT_EQ(host.drawn[2].CtlType, ODT_LISTBOX);
    host.drawn.clear();
    SendMessageW(list, WM_PAINT, 0, 0);
    // 100 / 22 gives 4 whole rows; the fifth would be cut off and isn't drawn.
    ASSERT_EQ(host.drawn.size(), 4u) << "the four whole rows that fit in 100 pixels";
    for (const DRAWITEMSTRUCT& d : host.drawn) EXPECT_EQ(d.itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(host.drawn[1].itemState, ODS_SELECTED);
    EnableWindow(list, FALSE);
    host.drawn.clear();
    SendMessageW(list, WM_PAINT, 0, 0);
    // Row 0 isn't selected and the list has no focus, so being disabled is the only state left.
    EXPECT_EQ(host.drawn[0].itemState, ODS_DISABLED);
}

TEST(PlvOwnerDrawTest, TheOwnerDrawsWithTheControlsFont)
{
    // The list box's rows, the combo box's field and list, an owner-drawn button and static: each
    // WM_DRAWITEM comes with the control's own font in its DC, as the text the control draws itself.
    plvtest::CControlHost host;
    LOGFONTW face{};
    face.lfHeight = -11;
    // 12 counts the 11 characters of the name and its terminator.
    std::copy_n(u"DejaVu Sans", 12, face.lfFaceName);
    const HFONT font = CreateFontIndirectW(&face);
    ASSERT_NE(font, nullptr);
    std::vector<HGDIOBJ> selected;
    host.answer = [&](UINT message, WPARAM, LPARAM lParam, LRESULT* answer) {
        if (message != WM_DRAWITEM) return false;
        // Read while the message is being handled, since the owner has the DC only for that time.
        selected.push_back(GetCurrentObject(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, OBJ_FONT));
        *answer = TRUE;
        return true;
    };
    const HWND list = host.Child(u"ListBox", u"", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 10, 10, 150, 100, 61);
    const HWND combo = host.Child(u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 170, 10,
                                  150, 100, 62);
    const HWND button = host.Child(u"Button", u"", BS_OWNERDRAW, 10, 120, 80, 20, 63);
    const HWND label = host.Child(u"Static", u"", SS_OWNERDRAW, 100, 120, 80, 20, 64);
    for (const HWND control : {list, combo, button, label}) {
        // Every control gets the same font, so one handle can be compared with whatever each of
        // them selects.
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    Add(list, {u"one", u"two"});
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(host.window, &picture));
    // The hook refers to local variables that are destroyed before the host is, so it must not be
    // called for drawing during the host's teardown.
    host.answer = nullptr;
    ASSERT_GE(selected.size(), 4u) << "two rows, the combo box's field, the button and the static";
    for (const HGDIOBJ object : selected) EXPECT_EQ(object, font);
    DeleteObject(font);
}

} // namespace
