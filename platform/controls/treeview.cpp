// The tree view "SysTreeView32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Pixels of indentation for each level; the lines and the expand box lie within it, to the left of
// the text.
constexpr int kIndent = 19;

// One item. Parent and children refer to each other by handle, and the two sides must be kept in
// step: each item is in exactly one list, its parent's children or the roots.
struct CNode
{
    std::u16string text;
    LPARAM param = 0;
    // TVIS_ bits. TVIS_EXPANDED can be set by the owner, while TVIS_SELECTED is written by Select
    // so that it agrees with the tree's selected item.
    UINT state = 0;
    HTREEITEM parent = nullptr; // null: the root
    // In display order, which is also the order of TVGN_NEXT and TVGN_PREVIOUS.
    std::vector<HTREEITEM> children;
};

// The state of one tree. Handles are keys into nodes and not pointers, so a stale or foreign
// handle can be looked up and refused without being dereferenced. The rows on screen are not
// stored: Rows and ShownRows work them out from the expanded bits at each use, so painting and hit
// testing agree.
class CTreeData : public CWindowData
{
public:
    std::map<HTREEITEM, CNode> nodes;
    std::vector<HTREEITEM> roots;
    // The next handle to give out. It starts above 0, as null means no item, and is not reset by
    // deletions, so an old handle does not come to name a new item.
    ULONG_PTR next = 0x10;
    HTREEITEM selected = nullptr;
    // The item shown in the top row (TVGN_FIRSTVISIBLE); null: the first.
    HTREEITEM top = nullptr;
    // Set by WM_SETFONT and not owned here. Null means SYSTEM_FONT when painting.
    HFONT font = nullptr;

    // A null parent means the roots. Any other parent must exist, as nodes.at throws for an
    // unknown handle.
    std::vector<HTREEITEM>& SiblingsOf(HTREEITEM parent) { return parent ? nodes.at(parent).children : roots; }
    bool Has(HTREEITEM item) const { return item && nodes.count(item) != 0; }
};

// The height Paint advances by and RowAt divides by; both have to use this value or clicks would
// land on the wrong row.
int RowHeight(const CTreeData& d)
{
    return PlvFontHeight(d.font) + 3;
}

// The rows shown, each with its level: the items whose ancestors are all expanded.
void Visible(const CTreeData& d, const std::vector<HTREEITEM>& items, int level,
             std::vector<std::pair<HTREEITEM, int>>& out)
{
    // An item comes right before its own children, so the result is in order from top to bottom.
    // Children of a collapsed item are left out with all that is below them, even if they are
    // expanded themselves.
    for (HTREEITEM h : items) {
        out.emplace_back(h, level);
        const CNode& n = d.nodes.at(h);
        if (n.state & TVIS_EXPANDED) Visible(d, n.children, level + 1, out);
    }
}

std::vector<std::pair<HTREEITEM, int>> Rows(const CTreeData& d)
{
    std::vector<std::pair<HTREEITEM, int>> out;
    Visible(d, d.roots, 0, out);
    return out;
}

// The rows from the one shown at the top: the top item's while it is shown, else the first.
std::vector<std::pair<HTREEITEM, int>> ShownRows(const CTreeData& d)
{
    std::vector<std::pair<HTREEITEM, int>> rows = Rows(d);
    const auto top = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.first == d.top; });
    // A top item hidden under a collapsed parent is not found, and the rows then start at the
    // first. d.top is kept, so expanding the parent brings the old scroll position back.
    if (d.top && top != rows.end()) rows.erase(rows.begin(), top);
    return rows;
}

// Removes an item and everything below it from nodes. It does not take the item out of its
// parent's list, which the caller must do first while the parent link can still be read. No
// notification is sent.
void Erase(CTreeData& d, HTREEITEM item)
{
    const std::vector<HTREEITEM> children = d.nodes.at(item).children;
    for (HTREEITEM c : children) Erase(d, c);
    // A deleted item must not stay selected or on top, since later code looks these handles up.
    if (d.selected == item) d.selected = nullptr;
    if (d.top == item) d.top = nullptr;
    d.nodes.erase(item);
}

void Describe(const CTreeData& d, HTREEITEM item, TVITEMW& out)
{
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = item;
    // For null, when nothing is selected, state and param keep the zeros the caller gave the
    // structure.
    if (const auto it = d.nodes.find(item); it != d.nodes.end()) {
        out.state = it->second.state;
        out.lParam = it->second.param;
    }
}

// Moves the selection, asking the parent first and telling it after.
bool Select(HWND tree, HTREEITEM item, UINT action)
{
    // Select takes the window and not the data, because it has to fetch the data anew after the
    // parent has been asked. A null item clears the selection.
    std::shared_ptr<CTreeData> d = PlvWindowData<CTreeData>(tree);
    if (!d || (item && !d->Has(item))) return false;
    // Selecting the selected item again succeeds without any notification.
    if (item == d->selected) return true;
    NMTREEVIEWW nm{};
    nm.action = action;
    Describe(*d, d->selected, nm.itemOld);
    Describe(*d, item, nm.itemNew);
    // A non-zero answer from the parent refuses the change, and nothing has been altered yet.
    if (PlvNotify(GetParent(tree), tree, nm.hdr, TVN_SELCHANGINGW)) return false;
    // The parent's handler may have destroyed the tree or deleted the item, so both are tested
    // again.
    d = PlvWindowData<CTreeData>(tree);
    if (!d || (item && !d->Has(item))) return false;
    // The old item may also have gone meanwhile. Has is false for null too, so the first selection
    // passes here.
    if (d->Has(d->selected)) d->nodes.at(d->selected).state &= ~TVIS_SELECTED;
    d->selected = item;
    if (item) d->nodes.at(item).state |= TVIS_SELECTED;
    // itemNew was filled before the change, so its state is brought up to date for
    // TVN_SELCHANGEDW.
    nm.itemNew.state |= item ? TVIS_SELECTED : 0;
    InvalidateRect(tree, nullptr, TRUE);
    PlvNotify(GetParent(tree), tree, nm.hdr, TVN_SELCHANGEDW);
    return true;
}

// Adds an item and returns its handle, or null when the parent is unknown. Both TVI_ROOT and null
// put it at the top level.
HTREEITEM Insert(CTreeData& d, const TVINSERTSTRUCTW& in)
{
    HTREEITEM parent = in.hParent == TVI_ROOT ? nullptr : in.hParent;
    if (parent && !d.Has(parent)) return nullptr;
    const auto h = reinterpret_cast<HTREEITEM>(d.next);
    d.next += 0x10;
    CNode node;
    const TVITEMW& item = in.item;
    // A text callback is not stored; such an item has an empty text.
    if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKW) node.text = item.pszText;
    if (item.mask & TVIF_PARAM) node.param = item.lParam;
    // Just the expanded bit is taken over. Selection has to go through Select, which also clears
    // the old item and tells the parent.
    if (item.mask & TVIF_STATE) node.state = item.state & item.stateMask & TVIS_EXPANDED;
    node.parent = parent;
    std::vector<HTREEITEM>& siblings = d.SiblingsOf(parent);
    auto at = siblings.end();
    if (in.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (in.hInsertAfter == TVI_SORT) {
        // Goes before the first sibling with a greater text, so equal texts stay in order of
        // insertion: "b" among "a" and "c" goes before "c". The comparison is by UTF-16 units and
        // so depends on case, and it expects the siblings to be sorted already.
        at = std::find_if(siblings.begin(), siblings.end(), [&](HTREEITEM s) { return d.nodes.at(s).text > node.text; });
    } else if (in.hInsertAfter != TVI_LAST) {
        const auto after = std::find(siblings.begin(), siblings.end(), in.hInsertAfter);
        // An item that is not among the siblings leaves the new one at the end.
        if (after != siblings.end()) at = after + 1;
    }
    siblings.insert(at, h);
    // The node is moved from only here, as the sorted search above still reads its text.
    d.nodes.emplace(h, std::move(node));
    return h;
}

// Answers TVM_GETNEXTITEM. Null means there is no such item, and unknown handles also give null.
// The root, caret and first-visible queries ignore the item passed in.
HTREEITEM Next(const CTreeData& d, HTREEITEM item, UINT how)
{
    switch (how) {
    case TVGN_ROOT:
        return d.roots.empty() ? nullptr : d.roots.front();
    case TVGN_CARET:
        return d.selected;
    case TVGN_FIRSTVISIBLE: {
        const auto rows = ShownRows(d);
        return rows.empty() ? nullptr : rows.front().first;
    }
    case TVGN_CHILD: {
        // The child of the root is the first top-level item, so a caller can walk the whole tree
        // starting from TVI_ROOT.
        if (!item || item == TVI_ROOT) return d.roots.empty() ? nullptr : d.roots.front();
        const auto it = d.nodes.find(item);
        return it == d.nodes.end() || it->second.children.empty() ? nullptr : it->second.children.front();
    }
    case TVGN_PARENT: {
        const auto it = d.nodes.find(item);
        return it == d.nodes.end() ? nullptr : it->second.parent;
    }
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const auto it = d.nodes.find(item);
        if (it == d.nodes.end()) return nullptr;
        // Top-level items have no parent node, and their siblings are the roots.
        const std::vector<HTREEITEM>& siblings = it->second.parent ? d.nodes.at(it->second.parent).children : d.roots;
        const auto at = std::find(siblings.begin(), siblings.end(), item);
        if (how == TVGN_NEXT) return at + 1 < siblings.end() ? *(at + 1) : nullptr;
        return at > siblings.begin() ? *(at - 1) : nullptr;
    }
    default:
        return nullptr;
    }
}

void Paint(HWND tree, HDC dc, const CTreeData& d)
{
    RECT client{};
    GetClientRect(tree, &client);
    FillRect(dc, &client, PlvControlColors(tree, dc, WM_CTLCOLOREDIT));
    const HGDIOBJ previous = SelectObject(dc, d.font ? static_cast<HGDIOBJ>(d.font) : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(tree) != FALSE;
    const bool focused = GetFocus() == tree;
    const int height = RowHeight(d);
    const DWORD style = PlvStyle(tree);
    // Without TVS_LINESATROOT the top level gets no column of its own for lines and boxes.
    const int rootIndent = (style & TVS_LINESATROOT) ? kIndent : 0;
    int top = 0;
    for (const auto& [item, level] : ShownRows(d)) {
        // Rows below the client area are skipped; the last one may be cut by its edge.
        if (top >= client.bottom) break;
        const CNode& n = d.nodes.at(item);
        // With TVS_LINESATROOT an item of level 1 starts at 19 + 19 + 2 = 40.
        const int left = rootIndent + level * kIndent + 2;
        if (style & TVS_HASLINES) {
            // A dotted line from the level's column to the text.
            for (int x = left - kIndent / 2; x < left - 2; x += 2) SetPixel(dc, x, top + height / 2, GetSysColor(COLOR_GRAYTEXT));
        }
        if ((style & TVS_HASBUTTONS) && !n.children.empty()) {
            // A box with a minus (expanded) or a plus (collapsed).
            const int cx = left - kIndent / 2, cy = top + height / 2;
            // A box of 9 by 9 pixels centred on (cx, cy), as the right and bottom edges are
            // exclusive.
            RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
            FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &box, GetSysColorBrush(COLOR_GRAYTEXT));
            const RECT minus{cx - 2, cy, cx + 3, cy + 1};
            FillRect(dc, &minus, GetSysColorBrush(COLOR_WINDOWTEXT));
            // The upright bar across the minus makes the plus.
            if (!(n.state & TVIS_EXPANDED)) {
                const RECT bar{cx, cy - 2, cx + 1, cy + 3};
                FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
            }
        }
        RECT text{left, top, left, top + height};
        // Measures first, since the highlight is to cover just the text. The 4 pixels added below
        // leave 2 on each side of the label.
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(n.text.c_str()), -1, &text, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        text.right += 4;
        text.bottom = top + height;
        // Without the focus, the selection is drawn only with TVS_SHOWSELALWAYS, and then in the
        // grey of COLOR_3DFACE with normal text.
        const bool selected = item == d.selected && (focused || (style & TVS_SHOWSELALWAYS));
        if (selected) FillRect(dc, &text, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT label = text;
        label.left += 2;
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(n.text.c_str()), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (selected && focused) DrawFocusRect(dc, &text);
        top += height;
    }
    SelectObject(dc, previous);
}

// Finds the row by height alone, so a point in the indentation or right of the text still gives
// the row's item. With rows of 16 pixels, y = 40 gives index 2, counted from the top row shown.
// Above the client area or below the last row the result is null.
HTREEITEM RowAt(const CTreeData& d, POINT p)
{
    if (p.y < 0) return nullptr;
    const auto rows = ShownRows(d);
    const size_t index = static_cast<size_t>(p.y / RowHeight(d));
    return index < rows.size() ? rows[index].first : nullptr;
}

// The window procedure. The data is attached at WM_NCCREATE; the local shared pointer keeps it
// alive when a notification leads the parent to destroy the tree.
LRESULT TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(tree, std::make_shared<CTreeData>());
    const std::shared_ptr<CTreeData> data = PlvWindowData<CTreeData>(tree);
    if (!data) return DefWindowProcW(tree, message, wParam, lParam);
    CTreeData& d = *data;
    switch (message) {
    case WM_GETDLGCODE:
        // Asks a dialog to pass on the arrow keys and characters.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        NMHDR nm{};
        PlvNotify(GetParent(tree), tree, nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        // The selection looks different with and without the focus.
        InvalidateRect(tree, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != tree) SetFocus(tree);
        // Looked up after SetFocus, whose notification may let the parent change the items.
        const HTREEITEM item = RowAt(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (item) Select(tree, item, TVC_BYMOUSE);
        return 0;
    }
    case WM_LBUTTONUP: {
        NMHDR nm{};
        PlvNotify(GetParent(tree), tree, nm, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        // All rows and not just those from the top one, so that Up and Home can reach items
        // scrolled out above.
        const auto rows = Rows(d);
        if (rows.empty()) return 0;
        size_t at = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].first == d.selected) at = i;
        // Up needs a selection to move from, while Down without one takes the first row. At either
        // end the key does nothing.
        if (wParam == VK_UP && d.selected && at > 0) Select(tree, rows[at - 1].first, TVC_BYKEYBOARD);
        else if (wParam == VK_DOWN && (!d.selected || at + 1 < rows.size()))
            Select(tree, rows[d.selected ? at + 1 : 0].first, TVC_BYKEYBOARD);
        else if (wParam == VK_HOME) Select(tree, rows.front().first, TVC_BYKEYBOARD);
        else if (wParam == VK_END) Select(tree, rows.back().first, TVC_BYKEYBOARD);
        return 0;
    }
    case TVM_INSERTITEMW: {
        const auto* in = reinterpret_cast<const TVINSERTSTRUCTW*>(lParam);
        if (!in) return 0;
        const HTREEITEM h = Insert(d, *in);
        if (h) InvalidateRect(tree, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(h);
    }
    case TVM_DELETEITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (item == TVI_ROOT || !item) {
            // Everything; the selection goes with it, as the user sees it.
            if (d.selected) Select(tree, nullptr, TVC_UNKNOWN);
            // Carried out even if the parent refused the change of selection, so selected is also
            // reset directly.
            d.nodes.clear();
            d.roots.clear();
            d.selected = nullptr;
            d.top = nullptr;
        } else {
            if (!d.Has(item)) return FALSE;
            // Unlinked from its siblings before Erase, which removes the node holding the parent
            // link.
            std::vector<HTREEITEM>& siblings = d.SiblingsOf(d.nodes.at(item).parent);
            siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
            Erase(d, item);
        }
        InvalidateRect(tree, nullptr, TRUE);
        return TRUE;
    }
    case TVM_EXPAND: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        if (!d.Has(item)) return FALSE;
        UINT& state = d.nodes.at(item).state;
        // The action is in the low two bits; further flags are dropped.
        const UINT how = static_cast<UINT>(wParam) & 3;
        if (how == TVE_EXPAND) state |= TVIS_EXPANDED;
        else if (how == TVE_COLLAPSE) state &= ~TVIS_EXPANDED;
        else if (how == TVE_TOGGLE) state ^= TVIS_EXPANDED;
        InvalidateRect(tree, nullptr, TRUE);
        return TRUE;
    }
    case TVM_GETCOUNT:
        // Counts every item, also those under collapsed parents.
        return static_cast<LRESULT>(d.nodes.size());
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(Next(d, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
        if (wParam == TVGN_FIRSTVISIBLE) {
            // Scrolls the item to the top row, the selection staying; only a shown row (not the
            // child of a collapsed item).
            const auto item = reinterpret_cast<HTREEITEM>(lParam);
            // Rows and not ShownRows, so an item above the present top can be scrolled to as well.
            // Null is not among the rows and is refused.
            const auto rows = Rows(d);
            if (std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == item; })) return FALSE;
            d.top = item;
            InvalidateRect(tree, nullptr, TRUE);
            return TRUE;
        }
        if (wParam != TVGN_CARET) return FALSE;
        return Select(tree, reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN) ? TRUE : FALSE;
    case TVM_GETITEMW: {
        auto* item = reinterpret_cast<TVITEMW*>(lParam);
        if (!item || !d.Has(item->hItem)) return FALSE;
        const CNode& n = d.nodes.at(item->hItem);
        if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            // cchTextMax includes the terminator: with 5, at most 4 units are copied.
            const size_t len = std::min(n.text.size(), static_cast<size_t>(item->cchTextMax - 1));
            std::memcpy(item->pszText, n.text.data(), len * sizeof(WCHAR));
            item->pszText[len] = 0;
        }
        // A mask of 0 is taken as a request for all the state bits in the low word.
        if (item->mask & TVIF_STATE) item->state = n.state & (item->stateMask ? item->stateMask : 0xFFFF);
        if (item->mask & TVIF_PARAM) item->lParam = n.param;
        if (item->mask & TVIF_CHILDREN) item->cChildren = n.children.empty() ? 0 : 1;
        return TRUE;
    }
    case TVM_SETITEMW: {
        const auto* item = reinterpret_cast<const TVITEMW*>(lParam);
        if (!item || !d.Has(item->hItem)) return FALSE;
        CNode& n = d.nodes.at(item->hItem);
        if ((item->mask & TVIF_TEXT) && item->pszText) n.text = item->pszText;
        if (item->mask & TVIF_PARAM) n.param = item->lParam;
        // Changes the expanded bit only when stateMask names it; the selected bit is not affected,
        // whatever the caller passes.
        if (item->mask & TVIF_STATE)
            n.state = (n.state & ~(item->stateMask & TVIS_EXPANDED)) | (item->state & item->stateMask & TVIS_EXPANDED);
        InvalidateRect(tree, nullptr, TRUE);
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* hit = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!hit) return 0;
        hit->hItem = RowAt(d, hit->pt);
        // An item found anywhere along its row is reported as hit on the label, the box and the
        // indentation included.
        hit->flags = hit->hItem ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
        return reinterpret_cast<LRESULT>(hit->hItem);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(tree, &ps);
        Paint(tree, ps.hdc, d);
        EndPaint(tree, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(tree, message, wParam, lParam);
    }
}

// Registered during static initialisation, by the same comma expression as the other controls.
const bool kRegistered = (PlvAddSystemClass({u"SysTreeView32", &TreeProc, CS_DBLCLKS, 0}), true);

} // namespace
