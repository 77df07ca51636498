/*
 * Drives combo boxes through window messages and simulated user input, then checks their state,
 * geometry and what their parent window was told. Each test sets up its own CControlHost as the
 * parent, creates the control with MakeCombo and acts on it with SendMessageW or the PlvUser
 * helpers. The host gathers the notifications in order, and Take hands over those since the
 * previous call, so every comparison depends on where the last Take stood. An exact Log match
 * therefore also proves that nothing else was sent. Owner drawing is checked through the host's
 * measured and drawn records instead.
 */
#include "platform/controls/controls.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/testhelpers/control_host.h"
#include "platform/testhelpers/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plvtest::Command;
using Log = std::vector<std::string>;

// The control id MakeCombo gives by default, and the one expected in the Command entries of the
// combo box.
constexpr int kId = 7;

// Creates the combo box at (20, 20), 160 wide and 200 high, and adds the items in the given order,
// so without a sorting style an item's index is its place in the list. Pass another id when a host
// holds a second combo box.
HWND MakeCombo(plvtest::CControlHost& host, DWORD style, std::initializer_list<const char16_t*> items = {},
               int id = kId)
{
    HWND combo = host.Child(u"ComboBox", u"", style | WS_TABSTOP, 20, 20, 160, 200, id);
    for (const char16_t* item : items) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Drops whatever creation and filling logged, so that a test's first Take holds only its own
    // actions.
    host.Take();
    return combo;
}

// Asks for the record afresh, since stateButton changes when the list drops. cbSize has to be set
// before the call, because a wrong size is refused. The check does not stop the test: after a
// failure the caller goes on with the record as it is.
COMBOBOXINFO InfoOf(HWND combo)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_TRUE(GetComboBoxInfo(combo, &info));
    return info;
}

// Screen coordinates let the box and its list, two separate windows, be compared directly. Right
// and bottom are exclusive, so a plain difference gives the size.
RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Checks how the three kinds differ: whether there is an edit, whether the list is a child or a
// pop-up, and whether the window's height follows the one asked for.
TEST(PlvComboBoxTest, ItsPartsByKind)
{
    struct Case
    {
        DWORD kind;
        bool edit;
        bool popUpList;
        int height; // of the window, given 200
    };
    // DEFAULT_GUI_FONT is 13 pixels high: the field 15, the box with its edge 19.
    const Case cases[] = {{CBS_SIMPLE, true, false, 200}, {CBS_DROPDOWN, true, true, 19}, {CBS_DROPDOWNLIST, false, true, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        plvtest::CControlHost host;
        HWND combo = MakeCombo(host, c.kind);
        const COMBOBOXINFO info = InfoOf(combo);
        EXPECT_EQ(info.hwndCombo, combo);
        WCHAR cls[32];
        GetClassNameW(info.hwndList, cls, 32);
        EXPECT_EQ(std::u16string(cls), u"ComboLBox");
        if (c.edit) {
            GetClassNameW(info.hwndItem, cls, 32);
            EXPECT_EQ(std::u16string(cls), u"Edit");
            EXPECT_EQ(GetDlgCtrlID(info.hwndItem), kComboEditId);
            EXPECT_EQ(GetParent(info.hwndItem), combo);
        } else {
            // Without an edit hwndItem is the combo box itself, which lets other tests use
            // hwndItem as the window that takes the focus.
            EXPECT_EQ(info.hwndItem, combo) << "no edit";
        }
        if (c.popUpList) {
            EXPECT_FALSE(GetWindowLongPtrW(info.hwndList, GWL_STYLE) & WS_CHILD);
            EXPECT_FALSE(IsWindowVisible(info.hwndList)) << "until it drops";
            EXPECT_EQ(info.stateButton, 0u);
            EXPECT_EQ(info.rcButton.right - info.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
            EXPECT_EQ(info.rcItem.bottom - info.rcItem.top, 15);
        } else {
            // The simple kind keeps its list inside itself, always shown, so it has no button: its
            // state is invisible and its rectangle empty.
            EXPECT_EQ(GetParent(info.hwndList), combo);
            EXPECT_EQ(GetDlgCtrlID(info.hwndList), kComboListId);
            EXPECT_TRUE(IsWindowVisible(info.hwndList));
            EXPECT_EQ(info.stateButton, STATE_SYSTEM_INVISIBLE);
            EXPECT_TRUE(IsRectEmpty(&info.rcButton));
        }
        const RECT r = ScreenRect(combo);
        EXPECT_EQ(r.bottom - r.top, c.height);
        // Asked for another height, a drop-down combo box stays as high as its field.
        SetWindowPos(combo, nullptr, 0, 0, 120, 300, SWP_NOMOVE | SWP_NOZORDER);
        const RECT resized = ScreenRect(combo);
        EXPECT_EQ(resized.right - resized.left, 120);
        EXPECT_EQ(resized.bottom - resized.top, c.popUpList ? 19 : 300);
        // An index of -1 means the field, 0 the rows: 13 pixels of font give a row of 13 and a
        // field of 15.
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 15);
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 13);
    }
}

TEST(PlvComboBoxTest, SizesAProgramSets)
{
    plvtest::CControlHost host;
    HWND combo = MakeCombo(host, CBS_DROPDOWNLIST, {u"a", u"b"});
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 20), 0);
    // The field height set above excludes the edge: 20 + 2 * 2 = 24, just as 15 becomes 19 by
    // default.
    EXPECT_EQ(ScreenRect(combo).bottom - ScreenRect(combo).top, 24) << "the field and its edge";
    // Row heights of 0 and 256 are both refused, while 17 is taken and read back.
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 256), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 17), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 17);

    EXPECT_EQ(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0), 160) << "the box's width by default";
    // The answer is the width in effect, not the one passed: 100 is less than the box's 160, so
    // 160 comes back, while 250 is taken as it is.
    EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 100, 0), 160) << "never narrower than the box";
    EXPECT_EQ(SendMessageW(combo, CB_SETDROPPEDWIDTH, 250, 0), 250);
    EXPECT_EQ(SendMessageW(combo, CB_GETMINVISIBLE, 0, 0), 30);
    // A count of zero is refused; 10 is then accepted and replaces the default of 30.
    EXPECT_FALSE(SendMessageW(combo, CB_SETMINVISIBLE, 0, 0));
    EXPECT_TRUE(SendMessageW(combo, CB_SETMINVISIBLE, 10, 0));
    EXPECT_EQ(SendMessageW(combo, CB_GETMINVISIBLE, 0, 0), 10);

    COMBOBOXINFO wrong{};
    wrong.cbSize = 60;
    // Clears the thread's error code first, so that the value read below must come from the
    // refused call.
    SetLastError(0);
    EXPECT_FALSE(GetComboBoxInfo(combo, &wrong));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetComboBoxInfo(host.window, &info)) << "no combo box";
    // None of the settings above sends the parent a notification.
    EXPECT_TRUE(host.Take().empty());
}

// The dropped list: below the box, as wide as the dropped width, as high as its rows up to the
// visible count.
TEST(PlvComboBoxTest, TheListDropsBelowTheBox)
{
    plvtest::CControlHost host;
    HWND combo = MakeCombo(host, CBS_DROPDOWNLIST, {u"a", u"b", u"c", u"d", u"e"});
    SendMessageW(combo, CB_SETDROPPEDWIDTH, 210, 0);
    // Taken while the list is closed; the handle is used through both passes, as the list window
    // is the same one each time it drops.
    const COMBOBOXINFO info = InfoOf(combo);
    struct Case
    {
        int minVisible;
        int rows;
    };
    // With room for 30 rows the five items set the height, 5 * 13 plus two borders; with room for
    // 3 the count caps it at 3 * 13 plus two borders.
    for (const Case c : {Case{30, 5}, Case{3, 3}}) {
        SendMessageW(combo, CB_SETMINVISIBLE, static_cast<WPARAM>(c.minVisible), 0);
        PlvUserClick(combo, POINT{10, 8});
        // Stops the test if the list did not drop, as the geometry below would mean nothing.
        ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(InfoOf(combo).stateButton, STATE_SYSTEM_PRESSED);
        EXPECT_TRUE(IsWindowVisible(info.hwndList));
        const RECT box = ScreenRect(combo), list = ScreenRect(info.hwndList);
        EXPECT_EQ(list.left, box.left);
        EXPECT_EQ(list.top, box.bottom);
        EXPECT_EQ(list.right - list.left, 210);
        EXPECT_EQ(list.bottom - list.top, c.rows * 13 + 2 * GetSystemMetrics(SM_CYBORDER));
        EXPECT_EQ(GetActiveWindow(), host.window) << "the list does not take the activation";
        // Closes the list again, so that the next pass's click opens it rather than closing it.
        PlvUserKey(VK_ESCAPE);
        EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_FALSE(IsWindowVisible(info.hwndList));
    }
}

// What a user does, and what the parent is told, in order.
TEST(PlvComboBoxTest, PickingAndDismissing)
{
    plvtest::CControlHost host;
    HWND combo = MakeCombo(host, CBS_DROPDOWNLIST, {u"Letter", u"Legal", u"A4", u"A5"});
    const COMBOBOXINFO info = InfoOf(combo);
    // Takes the focus up front and consumes its notification, which would otherwise turn up in the
    // first pick's log.
    SetFocus(combo);
    EXPECT_EQ(host.Take(), Log{Command(kId, CBN_SETFOCUS)});

    // A pick with the mouse reports CBN_SELCHANGE last, after the list has closed.
    ASSERT_TRUE(PlvUserPickComboEntry(combo, 2, true));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(plvtest::WindowText(combo), u"A4");
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_SELENDOK), Command(kId, CBN_CLOSEUP),
                                Command(kId, CBN_SELCHANGE)}));

    // A pick with the keyboard goes from row 2 to row 0 with the list down, so each of the two
    // steps sends its own CBN_SELCHANGE, and Enter then adds only CBN_SELENDOK and CBN_CLOSEUP.
    ASSERT_TRUE(PlvUserPickComboEntry(combo, 0, false));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_SELCHANGE), Command(kId, CBN_SELCHANGE),
                                Command(kId, CBN_SELENDOK), Command(kId, CBN_CLOSEUP)}))
        << "F4, two steps up, Enter";
    // Four items end at index 3, so 4 is refused. The next log expected below has no trace of this
    // attempt.
    EXPECT_FALSE(PlvUserPickComboEntry(combo, 4, true));

    // The pointer moving over the dropped list selects; Escape goes back to the opening choice.
    PlvUserClick(combo, POINT{10, 8});
    RECT row{};
    SendMessageW(info.hwndList, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&row));
    // The row's rectangle is in the list's client coordinates, as is the point; two pixels below
    // its top lies inside row 3.
    PlvUserMove(info.hwndList, POINT{5, row.top + 2});
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    PlvUserKey(VK_ESCAPE);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(plvtest::WindowText(combo), u"Letter");
    // Moving over a row changed CB_GETCURSEL to 3 and Escape put back 0, yet no CBN_SELCHANGE was
    // sent for either.
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_CLOSEUP)}));
    // The list is closed at this point, so the helper drops it itself before dismissing it, as the
    // CBN_DROPDOWN in the log shows.
    PlvUserDismissCombo(combo);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_CLOSEUP)}));
    // A click outside the dropped list dismisses it too.
    PlvUserClick(combo, POINT{10, 8});
    PlvUserClick(host.window, POINT{500, 350});
    EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_CLOSEUP)}));

    // On a closed list each arrow confirms at once; a row that does not change tells nothing.
    PlvUserKey(VK_DOWN);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_SELENDOK), Command(kId, CBN_SELCHANGE)}));
    // HOME goes from row 1 to row 0 and logs one pair; UP at row 0 has nowhere to go and logs
    // nothing, so a single pair is expected for both keys.
    PlvUserKey(VK_HOME);
    PlvUserKey(VK_UP);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_SELENDOK), Command(kId, CBN_SELCHANGE)}));
    // The search starts after the current row 0, passes "Legal" and stops at "A4" in row 2; a
    // small letter matches the capital.
    PlvUserType(u"a");
    EXPECT_EQ(plvtest::WindowText(combo), u"A4") << "the next row that starts with the letter";
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_SELENDOK), Command(kId, CBN_SELCHANGE)}));
    // What the program does tells nothing.
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(host.Take(), Log{Command(kId, CBN_DROPDOWN)}) << "except that the list dropped";
    // Closing by message counts as a cancel, but row 1 set before the drop remains, since that was
    // the opening choice.
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_CLOSEUP)}));
    EXPECT_EQ(plvtest::WindowText(combo), u"Legal");
}

// The focus moving from another control into the combo box and on to a third, for each kind,
// and out of a dropped list.
TEST(PlvComboBoxTest, TheFocusComesAndGoes)
{
    constexpr int kOther = 5;
    for (const DWORD kind : {CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST}) {
        SCOPED_TRACE(kind);
        plvtest::CControlHost host;
        // A neighbouring edit reports its own EN_KILLFOCUS, which shows that the old control is
        // told before the new one.
        HWND other = host.Child(u"Edit", u"", WS_TABSTOP, 300, 20, 80, 20, kOther);
        HWND button = host.Child(u"Button", u"OK", WS_TABSTOP, 300, 60, 80, 24, 6);
        HWND combo = MakeCombo(host, kind, {u"x", u"y"});
        SetFocus(other);
        host.Take();
        SetFocus(combo);
        EXPECT_EQ(GetFocus(), InfoOf(combo).hwndItem) << "the edit, when there is one";
        EXPECT_EQ(host.Take(), (Log{Command(kOther, EN_KILLFOCUS), Command(kId, CBN_SETFOCUS)}));
        SetFocus(button);
        // Leaving sends CBN_SELENDCANCEL before CBN_KILLFOCUS even when no list was dropped, and
        // for the simple kind too.
        EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_KILLFOCUS)}));
        // A simple combo box has no list to drop, so the rest applies to the other two kinds.
        if (kind == CBS_SIMPLE) continue;
        SetFocus(combo);
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        host.Take();
        SetFocus(button);
        EXPECT_FALSE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
        EXPECT_EQ(host.Take(),
                  (Log{Command(kId, CBN_SELENDCANCEL), Command(kId, CBN_CLOSEUP), Command(kId, CBN_KILLFOCUS)}));
    }
}

TEST(PlvComboBoxTest, TheEditOfAnEditableComboBox)
{
    plvtest::CControlHost host;
    HWND combo = MakeCombo(host, CBS_DROPDOWN | CBS_AUTOHSCROLL, {u"Alpha", u"Beta", u"Gamma"});
    const COMBOBOXINFO info = InfoOf(combo);
    SetFocus(combo);
    host.Take();
    // Each character typed sends CBN_EDITUPDATE and then CBN_EDITCHANGE, so two letters give two
    // pairs.
    PlvUserType(u"Be");
    EXPECT_EQ(plvtest::WindowText(combo), u"Be");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "typing selects no row";
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_EDITUPDATE), Command(kId, CBN_EDITCHANGE),
                                Command(kId, CBN_EDITUPDATE), Command(kId, CBN_EDITCHANGE)}));
    // Typed while the list is down, the text selects the first row it begins.
    PlvUserKey(VK_F4);
    // The text is now "Bet", which begins "Beta" in row 1. The selection made this way sends no
    // CBN_SELCHANGE.
    PlvUserType(u"t");
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    PlvUserKey(VK_RETURN);
    EXPECT_EQ(host.Take(), (Log{Command(kId, CBN_DROPDOWN), Command(kId, CBN_EDITUPDATE), Command(kId, CBN_EDITCHANGE),
                                Command(kId, CBN_SELENDOK), Command(kId, CBN_CLOSEUP)}));
    // A row picked fills the edit; the list opens on the row the edit's text names.
    ASSERT_TRUE(PlvUserPickComboEntry(combo, 2, true));
    EXPECT_EQ(plvtest::WindowText(info.hwndItem), u"Gamma");
    host.Take();
    SetWindowTextW(combo, u"alpha");
    EXPECT_EQ(plvtest::WindowText(combo), u"alpha");
    EXPECT_TRUE(host.Take().empty()) << "the program's text tells nothing";
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << "the text names a row regardless of case";
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // The program's limit and selection reach the edit.
    SendMessageW(combo, CB_LIMITTEXT, 3, 0);
    SetWindowTextW(combo, u"");
    // Also discards what dropping and closing the list logged above.
    host.Take();
    PlvUserType(u"abcdef");
    // With a limit of 3 only the first three of the six typed characters get in.
    EXPECT_EQ(plvtest::WindowText(combo), u"abc");
    // The selection travels packed in lParam, start in the low word and end in the high word: 1
    // and 2 select just the "b".
    EXPECT_TRUE(SendMessageW(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 2)));
    DWORD start = 0, end = 0;
    SendMessageW(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 2u);
    HWND list = MakeCombo(host, CBS_DROPDOWNLIST, {}, 8);
    EXPECT_EQ(SendMessageW(list, CB_SETEDITSEL, 0, 0), CB_ERR) << "no edit";
    EXPECT_EQ(SendMessageW(list, CB_GETEDITSEL, 0, 0), CB_ERR);
}

TEST(PlvComboBoxTest, OwnerDrawnFieldAndRows)
{
    plvtest::CControlHost host;
    // Answers only WM_MEASUREITEM: an itemID of -1 is the field and gets 20 pixels, anything else
    // is a row and gets 16. It must be in place before MakeCombo, because measuring happens during
    // creation.
    host.answer = [](UINT m, WPARAM, LPARAM lp, LRESULT* answer) {
        if (m != WM_MEASUREITEM) return false;
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 20 : 16;
        *answer = TRUE;
        return true;
    };
    HWND combo = MakeCombo(host, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {u"one", u"two"});
    // A fixed-height owner-drawn box asks once for the field and once for all rows, so two strings
    // add no further requests.
    ASSERT_EQ(host.measured.size(), 2u);
    EXPECT_EQ(host.measured[0].itemID, static_cast<UINT>(-1)) << "the field first";
    EXPECT_EQ(host.measured[1].itemID, 0u);
    for (const MEASUREITEMSTRUCT& m : host.measured) {
        EXPECT_EQ(m.CtlType, ODT_COMBOBOX);
        EXPECT_EQ(m.CtlID, static_cast<UINT>(kId));
    }
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 16);
    EXPECT_EQ(ScreenRect(combo).bottom - ScreenRect(combo).top, 24);
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FONT)), FALSE);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20) << "the answer stays";

    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    // Gives row 1 a value that can be recognised in the draw record's itemData.
    SendMessageW(combo, CB_SETITEMDATA, 1, 0x51);
    SetFocus(combo);
    host.drawn.clear();
    SendMessageW(combo, WM_PAINT, 0, 0);
    ASSERT_EQ(host.drawn.size(), 1u);
    // A copy, because host.drawn is cleared again before the rows are painted.
    const DRAWITEMSTRUCT field = host.drawn[0];
    EXPECT_EQ(field.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_EQ(field.itemData, 0x51u);
    // ODS_COMBOBOXEDIT tells the owner it is drawing the field and not a row of the list.
    EXPECT_EQ(field.itemState, ODS_COMBOBOXEDIT | ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(field.hwndItem, combo);
    EXPECT_EQ(field.rcItem.bottom - field.rcItem.top, 20);

    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    host.drawn.clear();
    const HWND list = InfoOf(combo).hwndList;
    SendMessageW(list, WM_PAINT, 0, 0);
    ASSERT_EQ(host.drawn.size(), 2u);
    // For a row hwndItem is the list window, whereas the field's record named the combo box; CtlID
    // is the combo box's in both.
    EXPECT_EQ(host.drawn[1].hwndItem, list);
    EXPECT_EQ(host.drawn[1].CtlID, static_cast<UINT>(kId)) << "named by the combo box";
    EXPECT_EQ(host.drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
    // Row 1 begins where row 0 ends, at the 16 pixels the host answered.
    EXPECT_EQ(host.drawn[1].rcItem.top, 16);
}

} // namespace
