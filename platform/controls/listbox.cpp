// The "ListBox" class and the list of a combo box, "ComboLBox" (platform/controls/controls.h).

#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>

namespace {

// In a list with strings, text holds the row and data stays 0 until LB_SETITEMDATA. In an
// owner-drawn list without LBS_HASSTRINGS, text stays empty and data holds the lParam the row was
// added with.
struct CItem
{
    std::u16string text;
    ULONG_PTR data = 0;
};

// One list's state, made in WM_NCCREATE and fetched by ListProc for each message. The handlers
// keep selection at -1 or on an existing row, and top is pulled back by ClampTop so that no more
// empty space shows below the last row than needed.
class CListData : public CWindowData
{
public:
    std::vector<CItem> items;
    int selection = -1;
    // The row drawn with ODS_FOCUS while the list has the focus. Select moves it along with the
    // selection but leaves it in place when the selection is cleared.
    int caret = 0;
    int top = 0;
    int itemHeight = 16;
    int horizontalExtent = 0;
    HFONT font = nullptr;
    bool focused = false;
    // True from a button press in the list until its release; a list of its own also loses it with
    // the mouse capture.
    bool tracking = false;
    HWND combo = nullptr; // set for a combo box's list
};

bool IsOwnerDraw(HWND list)
{
    return (PlvStyle(list) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

// Decides whether an lParam is a string pointer or a plain value, so Insert, LB_GETTEXT and the
// searches must all ask here. Only an owner-drawn list without LBS_HASSTRINGS has no strings.
bool HasStrings(HWND list)
{
    return !IsOwnerDraw(list) || (PlvStyle(list) & LBS_HASSTRINGS);
}

// Counts whole rows only: 100 pixels at 22 a row give 4. The answer is at least 1, even for a list
// with no height, so paging and scrolling have a step to work with.
int Rows(HWND list, const CListData& d)
{
    RECT client{};
    GetClientRect(list, &client);
    return std::max(1, static_cast<int>(client.bottom / std::max(d.itemHeight, 1)));
}

// In client coordinates and relative to the top row, so a row above it gets a negative y. With top
// 0 and 18 pixels a row, row 2 spans 36 to 54.
RECT ItemRect(HWND list, const CListData& d, int index)
{
    RECT client{};
    GetClientRect(list, &client);
    const int y = (index - d.top) * d.itemHeight;
    return RECT{0, y, client.right, y + d.itemHeight};
}

// Where a list tells what happened, and in whose name it draws.
HWND Owner(HWND list, const CListData& d)
{
    return d.combo ? GetParent(d.combo) : GetParent(list);
}

// Asks the owner to redraw one row. Rows that don't exist (-1 included) or are scrolled out are
// passed over, so callers needn't check. The owner's handler runs inside this call and may destroy
// the list, hence the IsWindow tests after it.
void DrawItem(HWND list, const CListData& d, int index, UINT action)
{
    if (!IsOwnerDraw(list) || index < 0 || index >= static_cast<int>(d.items.size()) || !IsWindowVisible(list)) return;
    if (index < d.top || index >= d.top + Rows(list, d)) return;
    UINT state = 0;
    if (index == d.selection) state |= ODS_SELECTED;
    if (index == d.caret && d.focused) state |= ODS_FOCUS;
    if (!IsWindowEnabled(d.combo ? d.combo : list)) state |= ODS_DISABLED;
    // The owner of a combo box knows the combo box and not its list, so the ID and the enabled
    // state come from the combo box.
    const HWND named = d.combo ? d.combo : list;
    PlvSendDrawItem(Owner(list, d), list, d.combo ? ODT_COMBOBOX : ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(named)),
                    static_cast<UINT>(index), action, state, ItemRect(list, d, index), d.items[static_cast<size_t>(index)].data);
}

// The list scrolls no further than to show its last row at the bottom.
void ClampTop(HWND list, CListData& d)
{
    // With 12 rows of which 5 show, the last allowed top is 7. If all rows fit it is 0.
    const int last = std::max(0, static_cast<int>(d.items.size()) - Rows(list, d));
    d.top = std::clamp(d.top, 0, last);
}

void EnsureVisible(HWND list, CListData& d, int index)
{
    if (index < 0) return;
    const int rows = Rows(list, d);
    // Scrolls by the least that shows the row: going up it becomes the top row, going down the
    // bottom one. With 5 rows showing, row 9 gives a top of 9 - 5 + 1 = 5.
    if (index < d.top) d.top = index;
    else if (index >= d.top + rows) d.top = index - rows + 1;
    ClampTop(list, d);
}

// Selects a row (-1: none) and redraws what changed; answers whether it changed.
bool Select(HWND list, const std::shared_ptr<CListData>& dp, int index)
{
    CListData& d = *dp;
    if (index < -1 || index >= static_cast<int>(d.items.size())) index = -1;
    if (index == d.selection) return false;
    const int old = d.selection;
    // The new selection is stored before anything is drawn, because DrawItem reads it: the old row
    // must go out without ODS_SELECTED and the new one with it.
    d.selection = index;
    if (index >= 0) {
        d.caret = index;
        EnsureVisible(list, d, index);
    }
    DrawItem(list, d, old, ODA_SELECT);
    // Drawing the old row ran the owner's code, so the window may be gone by now.
    if (IsWindow(list)) DrawItem(list, d, index, ODA_SELECT);
    return true;
}

// The list of a combo box sends no notices of its own; it reports through PlvComboListPicked and
// PlvComboListDismissed instead.
void NotifyOwner(HWND list, const CListData& d, WORD code)
{
    if (d.combo || !(PlvStyle(list) & LBS_NOTIFY)) return;
    PlvNotifyParent(list, code);
}

// Gives the nearest row, with outside telling whether the point really was on it. In an empty list
// the answer is -1 while outside may still be false, so callers must test the index too.
int FromPoint(HWND list, const CListData& d, POINT p, bool* outside)
{
    RECT client{};
    GetClientRect(list, &client);
    *outside = !PtInRect(&client, p);
    if (d.items.empty()) return -1;
    // A point above the client area means the row before the top one, which lets a caller step
    // upward. With top 3 and rows of 13 pixels, y = 30 gives 3 + 2 = 5.
    int index = d.top + (p.y < 0 ? -1 : p.y / std::max(d.itemHeight, 1));
    if (index < 0) index = 0;
    // Blank space below the last row counts as outside, even though it lies in the client area.
    if (index >= static_cast<int>(d.items.size())) {
        index = static_cast<int>(d.items.size()) - 1;
        *outside = true;
    }
    return index;
}

// Compares without regard to ASCII case, either the whole text or its beginning. The search starts
// on the row after the given one and wraps round, so that row itself is tried last: with 4 rows
// and after = 2 the order is 3, 0, 1, 2.
int Find(const CListData& d, int after, std::u16string_view text, bool exact)
{
    const int n = static_cast<int>(d.items.size());
    if (n == 0) return -1;
    const std::u16string wanted = PlvAsciiUpper(text);
    // An index that is no row starts the search from the top: -1 + 1 is row 0.
    const int start = after < -1 || after >= n ? -1 : after;
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        const std::u16string have = PlvAsciiUpper(d.items[static_cast<size_t>(i)].text);
        if (exact ? have == wanted : have.compare(0, wanted.size(), wanted) == 0) return i;
    }
    return -1;
}

// Puts the row at the given index; any index out of range appends it instead of failing. -2 stands
// for the sorted place, and has that meaning only in an LBS_SORT list with strings.
LRESULT Insert(HWND list, CListData& d, int at, LPARAM lParam)
{
    CItem item;
    if (HasStrings(list)) item.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
    else item.data = static_cast<ULONG_PTR>(lParam);
    int index = at;
    if (at < 0 || at > static_cast<int>(d.items.size())) index = static_cast<int>(d.items.size());
    if (at == -2 && HasStrings(list) && (PlvStyle(list) & LBS_SORT)) {
        const std::u16string key = PlvAsciiUpper(item.text);
        index = 0;
        // Passing over equal keys puts a new row behind those that compare the same, so duplicates
        // keep the order they were added in. Adding b, C, a gives a, b, C.
        while (index < static_cast<int>(d.items.size()) && PlvAsciiUpper(d.items[static_cast<size_t>(index)].text) <= key)
            ++index;
    }
    d.items.insert(d.items.begin() + index, std::move(item));
    // Keeps the same item selected as it moves down: with row 1 selected, an insertion at 1 makes
    // the selection 2.
    if (d.selection >= index) ++d.selection;
    return index;
}

void KeySelect(HWND list, const std::shared_ptr<CListData>& dp, int index)
{
    CListData& d = *dp;
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (d.items.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(d.items.size()) - 1);
    // A key that aims at a row tells a change even when the row was selected already.
    Select(list, dp, index);
    if (IsWindow(list)) NotifyOwner(list, d, LBN_SELCHANGE);
}

// Serves both window classes. What tells a combo box's list apart is d.combo, set from the
// LBS_COMBOBOX style at creation, and not the class name.
LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto data = std::make_shared<CListData>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The creator of a combo box's list hands over the combo box's window as the creation
        // parameter.
        if (cs && (cs->style & LBS_COMBOBOX)) data->combo = reinterpret_cast<HWND>(cs->lpCreateParams);
        data->itemHeight = PlvFontHeight(nullptr);
        PlvSetWindowData(list, std::move(data));
    }
    // This copy of the pointer keeps the state alive until the handler returns, even if an owner
    // called from it destroys the list. Without it, d would dangle in the code that follows a
    // notice.
    const std::shared_ptr<CListData> data = PlvWindowData<CListData>(list);
    if (!data) return DefWindowProcW(list, message, wParam, lParam);
    CListData& d = *data;
    // Taken before the message is handled, so a handler that adds or removes rows has to read the
    // size anew, as LB_DELETESTRING does for its answer.
    const int count = static_cast<int>(d.items.size());
    // The cast to a signed type turns a WPARAM of -1 into a negative number, which is refused.
    const auto valid = [&](WPARAM i) { return static_cast<INT_PTR>(i) >= 0 && static_cast<INT_PTR>(i) < count; };
    switch (message) {
    case WM_CREATE:
        if ((PlvStyle(list) & LBS_OWNERDRAWFIXED) && !d.combo) {
            // A fixed owner-drawn list asks its owner for the row height once.
            MEASUREITEMSTRUCT mis{};
            mis.CtlType = ODT_LISTBOX;
            mis.CtlID = static_cast<UINT>(GetDlgCtrlID(list));
            mis.itemID = 0;
            RECT client{};
            GetClientRect(list, &client);
            mis.itemWidth = static_cast<UINT>(client.right);
            // Filled in beforehand, so an owner that leaves the field alone keeps the font's
            // height. An answer of 0 becomes 1.
            mis.itemHeight = static_cast<UINT>(d.itemHeight);
            SendMessageW(GetParent(list), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            d.itemHeight = mis.itemHeight ? static_cast<int>(mis.itemHeight) : 1;
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        // A taller list shows more rows, which can leave top too far down.
        ClampTop(list, d);
        return 0;
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        // An owner-drawn list keeps the height its owner gave, whatever the font.
        if (!IsOwnerDraw(list)) d.itemHeight = PlvFontHeight(d.font);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case LB_ADDSTRING:
        // -2 asks Insert for the sorted place, -1 for the end.
        return Insert(list, d, (PlvStyle(list) & LBS_SORT) ? -2 : -1, lParam);
    case LB_INSERTSTRING:
        return Insert(list, d, static_cast<int>(static_cast<INT_PTR>(wParam)), lParam);
    case LB_DELETESTRING:
        if (!valid(wParam)) return LB_ERR;
        d.items.erase(d.items.begin() + static_cast<INT_PTR>(wParam));
        // Deleting the selected row leaves none selected; deleting one above it moves the
        // selection up by one, so it stays on the same item.
        if (d.selection == static_cast<int>(wParam)) d.selection = -1;
        else if (d.selection > static_cast<int>(wParam)) --d.selection;
        ClampTop(list, d);
        return static_cast<LRESULT>(d.items.size());
    case LB_RESETCONTENT:
        d.items.clear();
        d.selection = -1;
        d.caret = 0;
        d.top = 0;
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        return d.selection >= 0 ? d.selection : LB_ERR;
    case LB_SETCURSEL: {
        const auto index = static_cast<INT_PTR>(wParam);
        // -1 clears the selection on request and a bad index clears it as a failure; both answer
        // LB_ERR.
        if (index != -1 && !valid(wParam)) {
            Select(list, data, -1);
            return LB_ERR;
        }
        Select(list, data, static_cast<int>(index));
        return index == -1 ? LB_ERR : index;
    }
    case LB_GETSEL:
        if (!valid(wParam)) return LB_ERR;
        return static_cast<int>(wParam) == d.selection ? 1 : 0;
    case LB_GETTEXT: {
        if (!valid(wParam) || !lParam) return LB_ERR;
        const CItem& item = d.items[wParam];
        if (!HasStrings(list)) {
            std::memcpy(reinterpret_cast<void*>(lParam), &item.data, sizeof(item.data));
            return sizeof(item.data);
        }
        // Copies the terminator as well, while the returned length leaves it out. The message
        // carries no buffer size, so the caller must have room for LB_GETTEXTLEN + 1 characters.
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), item.text.c_str(), (item.text.size() + 1) * sizeof(WCHAR));
        return static_cast<LRESULT>(item.text.size());
    }
    case LB_GETTEXTLEN:
        if (!valid(wParam)) return LB_ERR;
        return HasStrings(list) ? static_cast<LRESULT>(d.items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        return static_cast<LRESULT>(d.items[wParam].data);
    case LB_SETITEMDATA:
        if (!valid(wParam)) return LB_ERR;
        d.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    case LB_SETITEMHEIGHT:
        // Only the low word counts, and it must lie between 1 and 255; a refused height leaves the
        // old one in force.
        if (LOWORD(static_cast<DWORD>(lParam)) == 0 || LOWORD(static_cast<DWORD>(lParam)) > 255) return LB_ERR;
        d.itemHeight = LOWORD(static_cast<DWORD>(lParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return d.itemHeight;
    case LB_GETITEMRECT: {
        // Row 0 of an empty list is allowed and gives the place its first row would take.
        if (!lParam || (!valid(wParam) && !(wParam == 0 && count == 0))) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(list, d, static_cast<int>(wParam));
        return TRUE;
    }
    case LB_SETHORIZONTALEXTENT:
        d.horizontalExtent = static_cast<int>(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return d.horizontalExtent;
    case LB_GETTOPINDEX:
        return d.top;
    case LB_SETTOPINDEX:
        if (!valid(wParam)) return LB_ERR;
        // Any existing row is accepted, but ClampTop may settle on an earlier one: with 12 rows
        // and 5 showing, 9 becomes 7.
        d.top = static_cast<int>(wParam);
        ClampTop(list, d);
        return 0;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (!lParam || !HasStrings(list)) return LB_ERR;
        // Find's -1 for no match is also the value of LB_ERR.
        return Find(d, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<LPCWSTR>(lParam),
                    message == LB_FINDSTRINGEXACT);
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        const int index = FromPoint(list, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        return MAKELONG(static_cast<WORD>(std::max(index, 0)), outside ? 1 : 0);
    }
    case LB_GETLISTBOXINFO:
        if (PlvStyle(list) & LBS_MULTICOLUMN) return Rows(list, d);
        return count;
    case WM_SETFOCUS:
        // Set before the drawing, since DrawItem takes ODS_FOCUS from it.
        d.focused = true;
        DrawItem(list, d, d.caret, ODA_FOCUS);
        // The focus is told whatever the style (only the selection waits for LBS_NOTIFY).
        if (IsWindow(list) && !d.combo) PlvNotifyParent(list, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        DrawItem(list, d, d.caret, ODA_FOCUS);
        if (IsWindow(list) && !d.combo) PlvNotifyParent(list, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        bool outside = false;
        const int index = FromPoint(list, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        if (d.combo) {
            // While the list holds the capture it also gets presses made elsewhere; such a press
            // closes the list without a pick.
            if (outside && GetCapture() == list) {
                PlvComboListDismissed(d.combo);
                return 0;
            }
            if (index >= 0) Select(list, data, index);
            d.tracking = true;
            return 0;
        }
        // The second press of a double click only tells it: the first one chose the row.
        if (message == WM_LBUTTONDBLCLK) {
            NotifyOwner(list, d, LBN_DBLCLK);
            return 0;
        }
        if (!d.focused) {
            // Taking the focus sends notices to the owner before the row is selected, and the
            // owner may destroy the list in answer.
            SetFocus(list);
            if (!IsWindow(list)) return 0;
        }
        // The selection follows the pointer while the button is down and is told as it is
        // released, whether or not it changed.
        if (index >= 0 && !outside) Select(list, data, index);
        if (!IsWindow(list)) return 0;
        d.tracking = true;
        SetCapture(list);
        return 0;
    }
    case WM_MOUSEMOVE: {
        bool outside = false;
        const int index = FromPoint(list, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        if (d.combo) {
            // A dropped list follows the pointer.
            if (!outside && index >= 0) Select(list, data, index);
            return 0;
        }
        if (d.tracking && GetCapture() == list && !outside && index >= 0) Select(list, data, index);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (d.combo) {
            bool outside = false;
            const int index = FromPoint(list, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
            const bool wasTracking = d.tracking;
            d.tracking = false;
            // Only a release on a row that follows a press in the list makes a pick.
            if (wasTracking && !outside && index >= 0) PlvComboListPicked(d.combo, index);
            return 0;
        }
        if (d.tracking) {
            d.tracking = false;
            // The capture is given up before the owner is told, so its handler doesn't run with
            // the mouse still tied to this list.
            if (GetCapture() == list) ReleaseCapture();
            if (IsWindow(list) && !d.items.empty()) NotifyOwner(list, d, LBN_SELCHANGE);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // When another window takes the capture the drag is over, and the later release tells
        // nothing.
        if (!d.combo) d.tracking = false;
        return 0;
    case WM_KEYDOWN: {
        const int rows = Rows(list, d);
        const int at = d.selection < 0 ? -1 : d.selection;
        int target = 0;
        if (!PlvListKeyTarget(wParam, at, rows, count, target)) return DefWindowProcW(list, message, wParam, lParam);
        KeySelect(list, data, target);
        return 0;
    }
    case WM_CHAR: {
        if (!HasStrings(list) || wParam < 0x20) return 0;
        const std::u16string prefix(1, static_cast<char16_t>(wParam));
        // Starting behind the selection makes a repeated letter step through its matches: in
        // Letter, A4, Legal with row 0 selected, "l" goes to row 2 and the next "l" back to row 0.
        const int found = Find(d, d.selection, prefix, false);
        if (found >= 0) KeySelect(list, data, found);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(list, &ps);
        const HWND owner = Owner(list, d);
        if (owner)
            SendMessageW(owner, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(ps.hdc), reinterpret_cast<LPARAM>(list));
        if (IsWindow(list) && IsOwnerDraw(list)) {
            const int rows = Rows(list, d);
            // The window is tested before each row, because every drawn row runs the owner's code.
            for (int i = d.top; i < std::min(count, d.top + rows) && IsWindow(list); ++i) {
                UINT state = 0;
                if (i == d.selection) state |= ODS_SELECTED;
                if (i == d.caret && d.focused) state |= ODS_FOCUS;
                if (!IsWindowEnabled(d.combo ? d.combo : list)) state |= ODS_DISABLED;
                PlvSendDrawItem(owner, list, d.combo ? ODT_COMBOBOX : ODT_LISTBOX,
                                static_cast<UINT>(GetDlgCtrlID(d.combo ? d.combo : list)), static_cast<UINT>(i),
                                ODA_DRAWENTIRE, state, ItemRect(list, d, i), d.items[static_cast<size_t>(i)].data);
            }
        }
        EndPaint(list, &ps);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        // A click in a dropped list must not activate it and so take activation from the window it
        // belongs to.
        return d.combo ? MA_NOACTIVATE : DefWindowProcW(list, message, wParam, lParam);
    default:
        return DefWindowProcW(list, message, wParam, lParam);
    }
}

// Registers the class during static initialization; the comma expression only gives the constant a
// value. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
const bool kListRegistered = (PlvAddSystemClass({u"ListBox", &ListProc, CS_DBLCLKS | CS_PARENTDC, 0}), true);
const bool kComboListRegistered = (PlvAddSystemClass({u"ComboLBox", &ListProc, CS_DBLCLKS | CS_SAVEBITS, 0}), true);

} // namespace

// Answers 0 for a window of another class, and also for a single-column list that is empty.
DWORD GetListBoxInfo(HWND listBox)
{
    const std::u16string cls = PlvClassName(listBox);
    if (!PlvEqualsNoCase(cls, u"ListBox") && !PlvEqualsNoCase(cls, u"ComboLBox")) return 0;
    return static_cast<DWORD>(SendMessageW(listBox, LB_GETLISTBOXINFO, 0, 0));
}
