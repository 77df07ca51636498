// The tab control "SysTabControl32" (platform/controls/prsht.h).

#include "platform/controls/control_internal.h"
#include "platform/controls/prsht.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs a tab strip: an ordered list of texts with caller values, one current index, and the
// drawing of the row and the body below it. Tab positions are not stored but measured from the
// texts and the font whenever painting, hit testing or a message needs them, so a change to the
// list only has to invalidate the window. Mouse and arrow keys go through Pick, which asks the
// parent before selecting and tells it afterwards. The TCM_ messages change the same state
// directly, without notifying the parent.
struct CTab
{
    std::u16string text;
    LPARAM param = 0;
};

class CTabData : public CWindowData
{
public:
    std::vector<CTab> tabs;
    // -1 exactly when there are no tabs, otherwise a valid index into tabs. Insertion, deletion
    // and selection each keep this true.
    int current = -1;
    HFONT font = nullptr;
};

// Painting, tab rectangles and TCM_ADJUSTRECT share this height; a separate value in one of them
// would part the row from the body.
int TabHeight(const CTabData& d)
{
    return PlvFontHeight(d.font) + 6;
}

// The tab's rectangle in the control's client area; the current one reaches 2 pixels higher
// and wider, as it stands out of the row.
RECT TabRect(const CTabData& d, int index)
{
    // The index must be valid, as it isn't checked here. Each tab starts where the one before
    // ends: with text widths 30 and 40, tab 0 spans 2 to 44 and tab 1 spans 44 to 96.
    int left = 2;
    for (int i = 0; i < index; ++i) left += PlvTextWidth(d.font, d.tabs[static_cast<size_t>(i)].text) + 12;
    const int width = PlvTextWidth(d.font, d.tabs[static_cast<size_t>(index)].text) + 12;
    return RECT{left, 2, left + width, 2 + TabHeight(d)};
}

// PtInRect leaves out the right and bottom edges, so a point on the border of two tabs belongs to
// the right one only. Answers -1 outside the row.
int TabAt(const CTabData& d, POINT p)
{
    for (int i = 0; i < static_cast<int>(d.tabs.size()); ++i) {
        const RECT r = TabRect(d, i);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

void Paint(HWND tab, HDC dc, const CTabData& d)
{
    RECT client{};
    GetClientRect(tab, &client);
    FillRect(dc, &client, PlvControlColors(tab, dc, WM_CTLCOLORSTATIC));
    RECT body{client.left, client.top + 2 + TabHeight(d), client.right, client.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    for (int i = 0; i < static_cast<int>(d.tabs.size()); ++i) {
        RECT r = TabRect(d, i);
        const bool current = i == d.current;
        // The current tab grows over its neighbours and one row into the body. With a font height
        // of 13, a tab of {44, 2, 96, 21} becomes {42, 0, 98, 22}; the joint below is then {44,
        // 21, 96, 23}, which covers both rows of the body's raised edge, whose top is at 21.
        if (current) InflateRect(&r, 2, 0), r.top -= 2, r.bottom += 1;
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(dc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        if (current) {
            // Joined to the body: no line under the current tab.
            const RECT joint{r.left + 2, r.bottom - 1, r.right - 2, r.bottom + 1};
            FillRect(dc, &joint, GetSysColorBrush(COLOR_3DFACE));
        }
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        PlvDrawControlText(tab, dc, d.font, d.tabs[static_cast<size_t>(i)].text, r,
                           DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (current && GetFocus() == tab) {
            RECT focus = r;
            InflateRect(&focus, -3, -3);
            DrawFocusRect(dc, &focus);
        }
    }
}

void Describe(const CTab& t, TCITEMW& item)
{
    if ((item.mask & TCIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // One unit is kept for the terminator: a cchTextMax of 5 copies at most 4 units. The test
        // for a size above 0 must come first, or the subtraction would turn into a huge size_t.
        const size_t n = std::min(t.text.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::memcpy(item.pszText, t.text.data(), n * sizeof(WCHAR));
        item.pszText[n] = 0;
    }
    if (item.mask & TCIF_PARAM) item.lParam = t.param;
}

// A tab picked by the user: asked, selected, told.
void Pick(HWND tab, int index)
{
    std::shared_ptr<CTabData> d = PlvWindowData<CTabData>(tab);
    // Picking the current tab again is ignored, so the parent gets no notification for it.
    if (!d || index < 0 || index >= static_cast<int>(d->tabs.size()) || index == d->current) return;
    NMHDR nm{};
    if (PlvNotify(GetParent(tab), tab, nm, TCN_SELCHANGING)) return;
    // The parent may have deleted tabs or destroyed the control while it answered, so the state is
    // fetched and the index checked again before use.
    d = PlvWindowData<CTabData>(tab);
    if (!d || index >= static_cast<int>(d->tabs.size())) return;
    // Set before TCN_SELCHANGE, so a parent that sends TCM_GETCURSEL from its handler already
    // reads the new tab.
    d->current = index;
    InvalidateRect(tab, nullptr, TRUE);
    PlvNotify(GetParent(tab), tab, nm, TCN_SELCHANGE);
}

LRESULT TabProc(HWND tab, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(tab, std::make_shared<CTabData>());
    // This local reference keeps the state alive until the message is done, even if a parent
    // called from Pick destroys the window.
    const std::shared_ptr<CTabData> data = PlvWindowData<CTabData>(tab);
    if (!data) return DefWindowProcW(tab, message, wParam, lParam);
    CTabData& d = *data;
    const int count = static_cast<int>(d.tabs.size());
    switch (message) {
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus, and WM_KEYDOWN below
        // would not see them.
        return DLGC_WANTARROWS;
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(tab, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        const int at = TabAt(d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (at >= 0) Pick(tab, at);
        return 0;
    }
    case WM_KEYDOWN:
        // Selection stops at the first and last tab instead of wrapping round.
        if (wParam == VK_LEFT && d.current > 0) Pick(tab, d.current - 1);
        else if (wParam == VK_RIGHT && d.current + 1 < count) Pick(tab, d.current + 1);
        return 0;
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (!item) return -1;
        CTab t;
        if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        // An index outside the list is not an error: a negative one inserts at the front, one past
        // the end appends.
        const int at = std::clamp(static_cast<int>(wParam), 0, count);
        d.tabs.insert(d.tabs.begin() + at, std::move(t));
        // The first tab becomes current by itself. Later the index follows the tab it stood for:
        // with tab 1 current, an insertion at 1 makes it 2, and an insertion at 2 leaves it alone.
        if (d.current < 0) d.current = 0;
        else if (at <= d.current && count > 0) ++d.current;
        InvalidateRect(tab, nullptr, TRUE);
        return at;
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        const int at = static_cast<int>(wParam);
        if (!item || at < 0 || at >= count) return FALSE;
        CTab& t = d.tabs[static_cast<size_t>(at)];
        if (message == TCM_GETITEMW) {
            Describe(t, *item);
            return TRUE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText) t.text = item->pszText;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        InvalidateRect(tab, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEITEM: {
        const int at = static_cast<int>(wParam);
        if (at < 0 || at >= count) return FALSE;
        d.tabs.erase(d.tabs.begin() + at);
        // Deleting the current tab makes the one after it current, or the one before if it was
        // last; deleting the only tab gives -1. With three tabs and the last current, deleting the
        // first takes this branch too, and 2 correctly becomes 1.
        if (d.current >= static_cast<int>(d.tabs.size())) d.current = static_cast<int>(d.tabs.size()) - 1;
        else if (at < d.current) --d.current;
        InvalidateRect(tab, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        d.tabs.clear();
        d.current = -1;
        InvalidateRect(tab, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return d.current;
    case TCM_SETCURSEL: {
        const int at = static_cast<int>(wParam);
        // An index out of range leaves the selection alone, so this message can't be used to clear
        // it.
        if (at < 0 || at >= count) return -1;
        const int previous = d.current;
        d.current = at;
        InvalidateRect(tab, nullptr, TRUE);
        return previous;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int at = static_cast<int>(wParam);
        if (!r || at < 0 || at >= count) return FALSE;
        *r = TabRect(d, at);
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* hit = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!hit) return -1;
        const int at = TabAt(d, hit->pt);
        hit->flags = at >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
        return at;
    }
    case TCM_ADJUSTRECT: {
        // The body inside the edge below the row of tabs, or the control around a body.
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        // The 2 pixels above the row, the row, and the 2 pixels of the body's edge: 23 for a font
        // height of 13. With wParam 0, {0, 0, 200, 100} becomes {2, 23, 198, 98}; a nonzero wParam
        // does the exact reverse.
        const int top = 2 + TabHeight(d) + 2;
        if (wParam) r->left -= 2, r->right += 2, r->top -= top, r->bottom += 2;
        else r->left += 2, r->right -= 2, r->top += top, r->bottom -= 2;
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(tab, &ps);
        Paint(tab, ps.hdc, d);
        EndPaint(tab, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(tab, message, wParam, lParam);
    }
}

// The comma expression exists to run the registration during static initialization; the value
// itself is just true.
const bool kRegistered = (PlvAddSystemClass({u"SysTabControl32", &TabProc, CS_DBLCLKS, 0}), true);

} // namespace
