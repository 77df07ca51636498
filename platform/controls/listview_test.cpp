/*
 * Tests the report list through its window messages and simulated user input. A fixture builds a
 * list of three columns and four rows in a host window and logs the notifications it sends. The
 * tests then check texts, widths and hit tests, selection by mouse and keyboard, the tool tip, and
 * the pixels of the highlight and of small images. Steps within a test build on the state left by
 * the ones before, so their order matters.
 */
#include "platform/controls/commctrl.h"
#include "platform/controls/imagelist.h"

#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The log of one list's notifications. Tests clear the codes just before the action they check, so
// that earlier input does not appear in the comparison.
struct CListEvents
{
    std::vector<std::string> codes;    // in order: "changed 2: 0->3", "click 1", "key 40", "tip"
    std::u16string tipAnswer;
};

// Collects the selected rows the way a program would, by asking for the next one until -1 comes
// back. Each search starts after the row last found, so the loop ends.
std::set<int> Selected(HWND list)
{
    std::set<int> out;
    for (int i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); i >= 0;
         i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)))
        out.insert(i);
    return out;
}

int FocusedRow(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// Measures text directly with GDI, so the expected column widths do not come from the list's own
// calculation.
int MeasuredWidth(HFONT font, const std::u16string& text)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &size);
    // The font must be out of the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// Every test gets a fresh list with 90-pixel columns, 270 in all within a width of 300, so a strip
// on the right stays free.
class PlvListViewTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Logs the notifications and returns false for each, leaving them unanswered.
        // LVN_ITEMCHANGING is not logged, which is why one state change makes one entry.
        host.answer = [this](UINT m, WPARAM, LPARAM lp, LRESULT*) {
            if (m != WM_NOTIFY) return false;
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            // Messages from other windows are skipped, and so are those sent while the list is
            // still being created, since `list` is null until then.
            if (h->hwndFrom != list) return false;
            if (h->code == LVN_ITEMCHANGED) {
                const auto* nm = reinterpret_cast<const NMLISTVIEW*>(lp);
                events.codes.push_back("changed " + std::to_string(nm->iItem) + ": " + std::to_string(nm->uOldState) +
                                       "->" + std::to_string(nm->uNewState));
            } else if (h->code == NM_CLICK || h->code == NM_DBLCLK) {
                const auto* nm = reinterpret_cast<const NMITEMACTIVATE*>(lp);
                events.codes.push_back(std::string(h->code == NM_CLICK ? "click " : "dblclk ") + std::to_string(nm->iItem));
            } else if (h->code == LVN_KEYDOWN) {
                events.codes.push_back("key " + std::to_string(reinterpret_cast<const NMLVKEYDOWN*>(lp)->wVKey));
            }
            return false;
        };
        list = host.Child(WC_LISTVIEWW, u"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 10, 10, 300, 150, 40);
        ASSERT_TRUE(list);
        // The mask equals the value, so both bits are switched on and other extended styles stay
        // as they were.
        SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0x21, 0x21);
        const char16_t* titles[] = {u"Page", u"Paper", u"Kind of sheet"};
        for (int c = 0; c < 3; ++c) {
            LVCOLUMNW col{};
            col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
            col.cx = 90;
            col.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(titles[c]));
            col.iSubItem = c;
            ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col)), c);
        }
        const char16_t* rows[][3] = {{u"1", u"Letter", u"Cover"}, {u"4", u"Plain", u"Insert"},
                                     {u"7", u"Tab stock", u"Tab1"}, {u"9", u"Heavy", u"Exception"}};
        for (int r = 0; r < 4; ++r) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = r;
            item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(rows[r][0]));
            // The insert carries just subitem 0, the only one it accepts; the loop below adds the
            // other two texts with LVM_SETITEMW.
            ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), r);
            for (int s = 1; s < 3; ++s) {
                item.iSubItem = s;
                item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(rows[r][s]));
                ASSERT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
            }
        }
    }

    // A client point halfway down a row, taken from the list's own rectangle so that it holds for
    // any font. The default x lies in the first column.
    POINT RowPoint(int row, int x = 20)
    {
        RECT r{};
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        return POINT{x, (r.top + r.bottom) / 2};
    }

    plvtest::CControlHost host;
    CListEvents events;
    HWND list = nullptr;
};

TEST_F(PlvListViewTest, RowsColumnsAndTheirWidths)
{
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    WCHAR text[6]{};
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = 6;
    // "Tab stock" has 9 characters and the buffer 6 places, so 5 characters and the terminator
    // fit; the result counts 5.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMTEXTW, 2, reinterpret_cast<LPARAM>(&item)), 5);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text)), u"Tab s"); // cut to the buffer

    // Taken from the list, so that both measurements use the same font.
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE));
    // "Tab stock" is the widest cell of the column, and 12 is the padding the list adds.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), MeasuredWidth(font, u"Tab stock") + 12);
    // With the header: its title counts, and the last column takes the rest of the width.
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER));
    // The cells here are single digits, so the title decides the width.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), MeasuredWidth(font, u"Page") + 12);
    ASSERT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE_USEHEADER));
    RECT client{};
    GetClientRect(list, &client);
    const LRESULT before = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) + SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0);
    // The last column gets exactly what the first two leave, as its own texts need less than that.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), client.right - before);

    // Hit tests: rows, and nothing below them or beside the columns.
    LVHITTESTINFO hit{};
    // An x of 150 lies beyond the first column, so this hit counts only because full-row select is
    // on.
    hit.pt = RowPoint(3, 150);
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 3);
    // LVHT_ONITEM is a group of bits that includes the LVHT_ONITEMLABEL the list reports, hence
    // the test with & and not for equality.
    EXPECT_TRUE(hit.flags & LVHT_ONITEM);
    hit.pt = POINT{20, 140};
    EXPECT_EQ(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_FALSE(hit.flags & LVHT_ONITEM);

    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(PlvListViewTest, TheUsersClicksAndKeysSelect)
{
    // Each step starts from the selection, focus and anchor the previous one left. For example,
    // the second ctrl+click unselects row 1 but makes it focus and anchor, so the shift+click on 3
    // selects 1 to 3. Up then goes from 3 to 2 and sets the anchor there, so shift+home selects 0
    // to 2.
    const struct
    {
        const char* what;
        std::function<void(PlvListViewTest&)> act;
        std::set<int> selected;
        int focused;
    } steps[] = {
        {"a click", [](PlvListViewTest& t) { PlvUserClick(t.list, t.RowPoint(1)); }, {1}, 1},
        {"ctrl+click adds", [](PlvListViewTest& t) {
             PlvUserKeyDown(VK_CONTROL);
             PlvUserClick(t.list, t.RowPoint(3));
             PlvUserKeyUp(VK_CONTROL);
         }, {1, 3}, 3},
        {"ctrl+click again removes", [](PlvListViewTest& t) {
             PlvUserKeyDown(VK_CONTROL);
             PlvUserClick(t.list, t.RowPoint(1));
             PlvUserKeyUp(VK_CONTROL);
         }, {3}, 1},
        {"shift+click spans from the anchor", [](PlvListViewTest& t) {
             PlvUserKeyDown(VK_SHIFT);
             PlvUserClick(t.list, t.RowPoint(3));
             PlvUserKeyUp(VK_SHIFT);
         }, {1, 2, 3}, 3},
        {"up moves the selection", [](PlvListViewTest&) { PlvUserKey(VK_UP); }, {2}, 2},
        {"shift+home spans to the top", [](PlvListViewTest&) { PlvUserKey(VK_HOME, kPlvShift); }, {0, 1, 2}, 0},
        {"end", [](PlvListViewTest&) { PlvUserKey(VK_END); }, {3}, 3},
        {"a click below the rows clears", [](PlvListViewTest& t) { PlvUserClick(t.list, POINT{20, 140}); }, {}, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(*this);
        EXPECT_EQ(Selected(list), s.selected);
        // A value of -1 in the table means that the focus is not checked.
        if (s.focused >= 0) {
            EXPECT_EQ(FocusedRow(list), s.focused);
        }
    }

    // The notifications of one click: the old row's state, the new row's, then NM_CLICK.
    PlvUserClick(list, RowPoint(0));
    events.codes.clear();
    PlvUserClick(list, RowPoint(2));
    // State 3 is selected (2) plus focused (1). Rows 1 and 3 do not change and so send nothing,
    // and the click itself is told last, on the button's release.
    EXPECT_EQ(events.codes, (std::vector<std::string>{"changed 0: 3->0", "changed 2: 0->3", "click 2"}));
    events.codes.clear();
    PlvUserKey(VK_DOWN);
    // 40 is VK_DOWN. The key is reported before the selection moves.
    EXPECT_EQ(events.codes, (std::vector<std::string>{"key 40", "changed 2: 3->0", "changed 3: 0->3"}));
    events.codes.clear();
    PlvUserDoubleClick(list, RowPoint(1));
    ASSERT_FALSE(events.codes.empty());
    // The presses before it add entries of their own, so just the last is compared. It also shows
    // that the release after a double click sends no further click.
    EXPECT_EQ(events.codes.back(), "dblclk 1");

    // A single-selection list keeps one row.
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_SINGLESEL);
    // Under LVS_SINGLESEL a ctrl+click acts as a plain one, so row 3 replaces the earlier
    // selection instead of joining it.
    PlvUserKeyDown(VK_CONTROL);
    PlvUserClick(list, RowPoint(3));
    PlvUserKeyUp(VK_CONTROL);
    EXPECT_EQ(Selected(list), (std::set<int>{3}));

    // States set by the program.
    LVITEMW state{};
    state.state = LVIS_SELECTED;
    state.stateMask = LVIS_SELECTED;
    // Index -1 sets the state on every row. LVIS_FOCUSED is not in the mask, so the focus stays on
    // row 3 and row 2 reports just the selected bit.
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(Selected(list), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED);
}

// The row tool tip: the list's own tool tip asks the list's window, which a subclass answers.
WNDPROC g_listProc = nullptr;
// Counts the requests for tip text; the test sets it to 0 before hovering.
int g_tipAsks = 0;
// Stands in front of the list's procedure and answers TTN_GETDISPINFOW with the row under the
// cursor. Other messages pass through unchanged, so g_listProc must be set by the time the list
// needs them.
LRESULT TipAnswering(HWND list, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == TTN_GETDISPINFOW) {
        ++g_tipAsks;
        POINT cursor{};
        GetCursorPos(&cursor);
        RECT window{};
        GetWindowRect(list, &window);
        LVHITTESTINFO hit{};
        hit.pt = POINT{cursor.x - window.left, cursor.y - window.top};
        const LRESULT row = CallWindowProcW(g_listProc, list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        if (row < 0) return 1;
        // Static, because the tip receives a pointer to the characters and uses it after this
        // function returns.
        static std::u16string text;
        // Adding the row to u'0' makes one digit, which holds for rows 0 to 9; the fixture has
        // four.
        text = u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + row));
        reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text.c_str()));
        return 0;
    }
    return CallWindowProcW(g_listProc, list, m, wp, lp);
}

TEST_F(PlvListViewTest, HoveringARowAsksTheListsOwnWindowForTheTip)
{
    const HWND tips = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    // Replaces the window procedure on the list itself, which shows that the tip asks the list's
    // window and not its parent.
    g_listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TipAnswering)));
    g_tipAsks = 0;
    PlvUserHover(list, RowPoint(2));
    // The tip may ask more than once during a hover, so only a minimum is required.
    EXPECT_GE(g_tipAsks, 1);
    WCHAR shown[32]{};
    GetWindowTextW(tips, shown, 32);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(shown)), u"Row 2");
    // Puts the list's own procedure back, so later messages, including those of its destruction,
    // no longer pass through the test's function.
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

TEST_F(PlvListViewTest, SelectionDrawsInTheHighlightColours)
{
    PlvUserClick(list, RowPoint(1));
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(host.window, &picture));
    RECT row{};
    SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
    RECT at{};
    GetWindowRect(list, &at);
    RECT hostRect{};
    GetWindowRect(host.window, &hostRect);
    // The picture covers the whole host window, so points in the list are shifted by the list's
    // offset within it.
    const int x0 = at.left - hostRect.left, y0 = at.top - hostRect.top;
    // A full-row selection: the highlight across every column, not on the rows around it.
    EXPECT_EQ(picture.At(x0 + 250, y0 + row.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    // Two pixels in from the left and top avoids both the text, which is inset by 6, and the focus
    // rectangle on the row's edge.
    EXPECT_EQ(picture.At(x0 + 2, y0 + row.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    // Three pixels below the row is already inside row 2, past the grid line, and x = 250 lies to
    // the right of its short text.
    EXPECT_EQ(picture.At(x0 + 250, y0 + row.bottom + 3), GetSysColor(COLOR_WINDOW));
}


TEST_F(PlvListViewTest, ARowDrawsItsSmallImageBeforeItsText)
{
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, 13, 13, LR_SHARED));
    ASSERT_TRUE(icon);
    HIMAGELIST images = ImageList_Create(13, 13, ILC_MASK | ILC_COLOR32, 1, 0);
    ASSERT_TRUE(images);
    // Index -1 appends, and the result is the new image's index.
    EXPECT_EQ(ImageList_ReplaceIcon(images, -1, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(images, 5, icon), -1) << "no such image to replace";
    EXPECT_EQ(ImageList_GetImageCount(images), 1);
    // No image list was set before, so the previous one is 0.
    EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)), 0);
    // Row 0 shows image 0; row 1 names an image the list lacks, row 2 none (0 as well).
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 1;
    item.iImage = 1;
    ASSERT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));

    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(host.window, &picture));
    RECT at{}, hostRect{};
    GetWindowRect(list, &at);
    GetWindowRect(host.window, &hostRect);
    const int x0 = at.left - hostRect.left, y0 = at.top - hostRect.top;
    // Counts the pixels that differ from the window colour in the 13 by 13 square where the list
    // puts the image: 2 pixels from the left and centred in the row. No row is selected here, so
    // an undrawn square is all background.
    const auto drawn = [&](int row) {
        RECT place{};
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&place));
        const int top = place.top + (place.bottom - place.top - 13) / 2;
        int inked = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                if (picture.At(x0 + 2 + x, y0 + top + y) != GetSysColor(COLOR_WINDOW)) ++inked;
        return inked;
    };
    EXPECT_GT(drawn(0), 20) << "the icon in the row's image place";
    // The text starts after the image's place even without an image, at 2 + 13 + 6 = 21, so no
    // letter reaches the counted square.
    EXPECT_EQ(drawn(1), 0) << "an image the list lacks leaves the place empty";

    // Taken out of the view, the list can be freed, once.
    EXPECT_EQ(SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, 0), reinterpret_cast<LRESULT>(images));
    EXPECT_TRUE(ImageList_Destroy(images));
    EXPECT_FALSE(ImageList_Destroy(images));
    EXPECT_EQ(ImageList_ReplaceIcon(images, -1, icon), -1);
}

} // namespace
