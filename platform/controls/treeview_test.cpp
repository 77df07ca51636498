/*
 * Drives a tree-view control through window messages and checks its item hierarchy, selection
 * notifications and scrolling. Small helpers wrap the insert, text and navigation messages, and a
 * recursive walk flattens the tree into strings, so that its whole shape is compared at once. The
 * first test selects by click, by keys and by message while a host callback records what the
 * parent is told, and its later steps depend on the items and selection left by earlier ones. The
 * second test follows the first visible item through scrolling and deletion.
 */
#include "platform/controls/commctrl.h"

#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The param becomes the item's lParam, the number by which the notification checks tell items
// apart. The cast drops const only because the structure's text pointer is shared with calls that
// write to it; an insertion just reads it.
HTREEITEM AddNode(HWND tree, HTREEITEM parent, const char16_t* text, HTREEITEM after = TVI_LAST, LPARAM param = 0)
{
    TVINSERTSTRUCTW in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM;
    in.item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text));
    in.item.lParam = param;
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&in)));
}

// The buffer starts zeroed, so a failed request yields an empty string. Texts are cut at 63
// characters.
std::u16string NodeText(HWND tree, HTREEITEM item)
{
    WCHAR text[64]{};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = 64;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// The relation is one of the TVGN_ codes. Root, caret and first visible belong to the tree as a
// whole, so callers pass null as the item for them.
HTREEITEM NextNode(HWND tree, HTREEITEM item, UINT how)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

// The tree as "level:text" in display order, the collapsed items' children included.
void Walk(HWND tree, HTREEITEM first, int level, std::vector<std::string>& out)
{
    // Pre-order: an item is written before its children, and these before its next sibling. A leaf
    // has a null first child, which ends the recursion.
    for (HTREEITEM i = first; i; i = NextNode(tree, i, TVGN_NEXT)) {
        std::string text;
        // Narrowing by cast keeps only ASCII texts intact, so compared items need ASCII names.
        for (char16_t c : NodeText(tree, i)) text.push_back(static_cast<char>(c));
        out.push_back(std::to_string(level) + ":" + text);
        Walk(tree, NextNode(tree, i, TVGN_CHILD), level + 1, out);
    }
}

TEST(PlvTreeView, ItemsKeepTheirLevelsAndTheUsersSelectionIsTold)
{
    plvtest::CControlHost host;
    std::vector<std::string> told;
    host.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT*) {
        if (m != WM_NOTIFY) return false;
        const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(lp);
        // Each entry reads "action:old->new", with the lParams standing for the items. Action 0 is
        // a change by message, 1 by mouse, 2 by keyboard.
        if (nm->hdr.code == TVN_SELCHANGEDW)
            told.push_back(std::to_string(nm->action) + ":" + std::to_string(nm->itemOld.lParam) + "->" +
                           std::to_string(nm->itemNew.lParam));
        return false;
    };
    const HWND tree = host.Child(WC_TREEVIEWW, u"", TVS_HASLINES | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, 10, 10, 200, 200, 50);
    ASSERT_TRUE(tree);
    const HTREEITEM paper = AddNode(tree, TVI_ROOT, u"Paper", TVI_LAST, 1);
    const HTREEITEM finishing = AddNode(tree, TVI_ROOT, u"Finishing", TVI_LAST, 2);
    AddNode(tree, paper, u"Size", TVI_LAST, 11);
    AddNode(tree, paper, u"Source", TVI_LAST, 12);
    const HTREEITEM staple = AddNode(tree, finishing, u"Staple", TVI_LAST, 21);
    AddNode(tree, staple, u"Position", TVI_LAST, 211);
    // Inserted last but with TVI_FIRST, so it must come out ahead of Paper.
    AddNode(tree, TVI_ROOT, u"Advanced", TVI_FIRST, 3);
    std::vector<std::string> shape;
    Walk(tree, NextNode(tree, nullptr, TVGN_ROOT), 0, shape);
    EXPECT_EQ(shape, (std::vector<std::string>{"0:Advanced", "0:Paper", "1:Size", "1:Source", "0:Finishing", "1:Staple",
                                                "2:Position"}));
    EXPECT_EQ(NextNode(tree, staple, TVGN_PARENT), finishing);
    // Collapsed items count too: three roots, two under Paper, Staple and Position.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 7);

    // The user: rows are shown for expanded parents only.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(paper));
    TVHITTESTINFO hit{};
    hit.pt = POINT{30, 1};
    const HTREEITEM firstRow = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    ASSERT_TRUE(firstRow);
    RECT client{};
    GetClientRect(tree, &client);
    // The row height is measured, not assumed: the first y that no longer hits the top row equals
    // its height. Zero means no boundary was found within 60 pixels.
    const int rowHeight = [&] {
        for (int y = 1; y < 60; ++y) {
            hit.pt = POINT{30, y};
            if (reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))) != firstRow)
                return y;
        }
        return 0;
    }();
    ASSERT_GT(rowHeight, 0);
    // The middle of the third row: with rows of 16 pixels, y is 32 + 8 = 40.
    PlvUserClick(tree, POINT{30, rowHeight * 2 + rowHeight / 2}); // Advanced, Paper, Size
    EXPECT_EQ(NodeText(tree, NextNode(tree, nullptr, TVGN_CARET)), u"Size");
    PlvUserKey(VK_DOWN);
    PlvUserKey(VK_DOWN); // Source, then Finishing (its children are collapsed)
    EXPECT_EQ(NodeText(tree, NextNode(tree, nullptr, TVGN_CARET)), u"Finishing");
    // Finishing is still collapsed here, yet its child must become the selection.
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(staple));
    EXPECT_EQ(told, (std::vector<std::string>{"1:0->11", "2:11->12", "2:12->2", "0:2->21"}));

    // A parent may refuse the change.
    host.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* answer) {
        // Only the "changing" notification is answered; TRUE there vetoes the selection.
        if (m != WM_NOTIFY || reinterpret_cast<const NMHDR*>(lp)->code != TVN_SELCHANGINGW) return false;
        *answer = TRUE;
        return true;
    };
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(paper)));
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_CARET), staple);
    host.answer = nullptr;

    // Deleting an item takes its children; TVI_ROOT takes everything.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(finishing)));
    // Finishing took Staple and Position along: 7 - 3 = 4.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 4);
    // The selected Staple was among the deleted items, and no other item may inherit the
    // selection.
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_CARET), nullptr);
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_ROOT), nullptr);
}

TEST(PlvTreeView, TheFirstVisibleItemIsTheTopRowUntilItGoes)
{
    plvtest::CControlHost host;
    const HWND tree = host.Child(WC_TREEVIEWW, u"", TVS_HASLINES, 10, 10, 200, 200, 51);
    const HTREEITEM first = AddNode(tree, TVI_ROOT, u"First");
    const HTREEITEM second = AddNode(tree, TVI_ROOT, u"Second");
    const HTREEITEM child = AddNode(tree, second, u"Child");
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_FIRSTVISIBLE), first);
    ASSERT_TRUE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(second)));
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_FIRSTVISIBLE), second);
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_CARET), nullptr) << "scrolling selects nothing";
    // The top row is the one a click at the top hits.
    TVHITTESTINFO hit{};
    hit.pt = POINT{20, 1};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), second);
    // Second was not expanded, so Child has no row to scroll to.
    EXPECT_FALSE(SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(child)))
        << "a hidden child cannot be the top row";
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(second));
    EXPECT_EQ(NextNode(tree, nullptr, TVGN_FIRSTVISIBLE), first) << "the top row's item went";
}

} // namespace
