// The "ComboBox" class (platform/controls/controls.h).

#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>

namespace {

// The edge the combo box draws around its field, and the default visible rows of its list.
constexpr int kBorder = 2;
// Despite the name this acts as an upper limit in DropDown: 50 rows show 30 at a time, while 4
// rows get a list just 4 rows high. CB_SETMINVISIBLE replaces it.
constexpr int kDefaultMinVisible = 30;

// The state of one combo box, attached to its window in WM_NCCREATE. It is shared by pointer
// because a notification can make the parent destroy the combo box in the middle of a function;
// the reference held by the caller keeps these fields readable until it returns.
class CComboData : public CWindowData
{
public:
    // Null for CBS_DROPDOWNLIST. The combo box then holds the focus and draws the selected text
    // itself.
    HWND edit = nullptr;
    // Holds the rows and the current selection, of which the combo box keeps no copy. It is a
    // child window for CBS_SIMPLE and a popup for the other types.
    HWND list = nullptr;
    // Height of the selection field without the border. It is zero until WM_CREATE measures it,
    // and WM_WINDOWPOSCHANGING leaves sizes alone until then.
    int fieldHeight = 0;
    // A lower limit for the width of the open list, which is in no case narrower than the combo
    // box.
    int droppedWidth = 0;
    int minVisible = kDefaultMinVisible;
    bool dropped = false;
    // The row selected when the list opened, or -1 for none. Cancelling goes back to it.
    int droppedSelection = -1;
    HFONT font = nullptr;
    // True while the combo box as a whole has the focus, whether that sits on itself, its edit or
    // its list, so moves among them are not reported to the parent.
    bool focused = false;
    // Set while the code itself changes the edit's text, so that the resulting EN_UPDATE and
    // EN_CHANGE are not passed on as if the user had typed.
    bool noEditNotify = false;
    bool capture = false; // the combo box holds the mouse while the press that dropped it lasts
};

// The type is a number in the low two bits, not a set of flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2
// and CBS_DROPDOWNLIST 3. Compare it with ==, since 3 contains the bits of both others.
DWORD TypeOf(HWND combo)
{
    return PlvStyle(combo) & 0x3;
}

int ButtonWidth()
{
    return GetSystemMetrics(SM_CXVSCROLL);
}

// The field in client coordinates. With a client width of 120, a 17-pixel button and a field
// height of 18 it is {2, 2, 101, 20}. The maximum stops the right edge from passing the left one
// in a very narrow box. A simple combo box has no button, so its field takes the full width,
// border included.
RECT ItemRect(HWND combo, const CComboData& d)
{
    RECT client{};
    GetClientRect(combo, &client);
    if (TypeOf(combo) == CBS_SIMPLE) return RECT{0, 0, client.right, d.fieldHeight + 2 * kBorder};
    return RECT{kBorder, kBorder, std::max(kBorder, static_cast<int>(client.right) - kBorder - ButtonWidth()),
                kBorder + d.fieldHeight};
}

// Starts where the field ends: {101, 2, 118, 20} for the numbers above. The empty rectangle of a
// simple combo box contains no point, so the hit test in WM_LBUTTONDOWN fails for it.
RECT ButtonRect(HWND combo, const CComboData& d)
{
    if (TypeOf(combo) == CBS_SIMPLE) return RECT{};
    RECT client{};
    GetClientRect(combo, &client);
    return RECT{std::max(kBorder, static_cast<int>(client.right) - kBorder - ButtonWidth()), kBorder,
                client.right - kBorder, kBorder + d.fieldHeight};
}

int ComboHeight(const CComboData& d)
{
    return d.fieldHeight + 2 * kBorder;
}

// Makes a drop-down combo box as high as its field.
void FitHeight(HWND combo, const CComboData& d)
{
    if (TypeOf(combo) == CBS_SIMPLE) return;
    RECT r{};
    GetWindowRect(combo, &r);
    SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, ComboHeight(d), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places the children after a change of size or field height. The popup list is left out because
// DropDown positions it each time it opens.
void Layout(HWND combo, const CComboData& d)
{
    const RECT item = ItemRect(combo, d);
    if (d.edit) MoveWindow(d.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, FALSE);
    if (d.list && TypeOf(combo) == CBS_SIMPLE) {
        RECT client{};
        GetClientRect(combo, &client);
        MoveWindow(d.list, 0, item.bottom, client.right, std::max(0, static_cast<int>(client.bottom - item.bottom)), FALSE);
    }
}

// Returns -1 when no row is selected. It asks the list each time, so the answer also reflects
// changes made inside the list.
int Selection(const CComboData& d)
{
    return static_cast<int>(SendMessageW(d.list, LB_GETCURSEL, 0, 0));
}

// Returns an empty string for a negative index, for a failed query and for a row with no text, so
// callers cannot tell these apart.
std::u16string ItemText(const CComboData& d, int index)
{
    if (index < 0) return {};
    const LRESULT length = SendMessageW(d.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    // One extra place for the terminator that LB_GETTEXT writes: "Red" needs 4 characters here and
    // is cut back to 3 below.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    const LRESULT n = SendMessageW(d.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

// Shows the selected row in the field (the edit's text, without edit notifications).
void UpdateField(HWND combo, CComboData& d)
{
    // With no row selected the text is empty, which clears the field.
    const std::u16string text = ItemText(d, Selection(d));
    if (d.edit) {
        d.noEditNotify = true;
        SendMessageW(d.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Selecting the whole text while the user is in the field lets the next typed character
        // replace it.
        if (IsWindow(d.edit) && d.focused) SendMessageW(d.edit, EM_SETSEL, 0, -1);
        d.noEditNotify = false;
    } else {
        PlvSetStoredText(combo, text);
    }
}

// Opens the list; does nothing for a simple combo box or a list already open. CBN_DROPDOWN goes
// out first so that the parent can still fill the list, and the rows are counted and the size
// worked out only after that.
void DropDown(HWND combo, const std::shared_ptr<CComboData>& dp)
{
    CComboData& d = *dp;
    if (TypeOf(combo) == CBS_SIMPLE || d.dropped) return;
    PlvNotifyParent(combo, CBN_DROPDOWN);
    // The parent's handler may have destroyed either window.
    if (!IsWindow(combo) || !IsWindow(d.list)) return;
    if (d.edit) {
        // The row that the edit's text names is the one the list opens on.
        const std::u16string text = PlvStoredText(d.edit);
        // A start of -1 searches from the first row. When no row equals the text, the selection is
        // cleared rather than left on an unrelated row.
        const LRESULT found = SendMessageW(d.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(d.list, LB_SETCURSEL, found >= 0 ? static_cast<WPARAM>(found) : static_cast<WPARAM>(-1), 0);
    }
    // Recorded after the edit's text has been matched, so a cancel returns to the row the list
    // opened on.
    d.droppedSelection = Selection(d);
    RECT r{};
    GetWindowRect(combo, &r);
    const int count = static_cast<int>(SendMessageW(d.list, LB_GETCOUNT, 0, 0));
    // An empty list still gets the height of one row. With a limit of 30, counts of 0, 5 and 50
    // give 1, 5 and 30 rows. The inner maximum keeps the upper bound from falling below the lower
    // one, which std::clamp requires.
    const int rows = std::clamp(count, 1, std::max(d.minVisible, 1));
    const int rowHeight = static_cast<int>(SendMessageW(d.list, LB_GETITEMHEIGHT, 0, 0));
    const int width = std::max(d.droppedWidth, static_cast<int>(r.right - r.left));
    const int height = rows * rowHeight + 2 * GetSystemMetrics(SM_CYBORDER);
    // Set before the list is shown, so that code run by the messages of SetWindowPos already finds
    // it open.
    d.dropped = true;
    // A popup is placed in screen coordinates, here directly below the combo box. It is not
    // activated, so the focus stays where the user is typing.
    SetWindowPos(d.list, HWND_TOP, r.left, r.bottom, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The list opens with its selected row at the top, as far as it scrolls.
    if (IsWindow(d.list))
        SendMessageW(d.list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(d.droppedSelection, 0)), 0);
    // During a mouse press the combo box owns the capture and hands it over in WM_LBUTTONUP.
    // Opened by key or by message, the list takes the mouse at once.
    if (IsWindow(d.list) && GetCapture() != combo) SetCapture(d.list);
}

// Ends a selection, confirming it when ok is true and cancelling it otherwise. The first
// notification is sent even when the list is closed, which FocusLost relies on; the remaining
// steps need an open list. CBN_CLOSEUP comes last, once the list is hidden and the mouse released.
void RollUp(HWND combo, const std::shared_ptr<CComboData>& dp, bool ok)
{
    CComboData& d = *dp;
    PlvNotifyParent(combo, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(combo) || TypeOf(combo) == CBS_SIMPLE || !d.dropped) return;
    // Cleared before the list is changed or hidden and before the capture is released: if one of
    // those steps leads back here or to PlvComboListDismissed, the list already counts as closed
    // and is not rolled up twice.
    d.dropped = false;
    // Opened on row 2, moved to row 5 and cancelled, row 2 and its text come back. If the
    // selection did not move, text typed into the edit is left as it is.
    if (!ok && Selection(d) != d.droppedSelection) {
        SendMessageW(d.list, LB_SETCURSEL, static_cast<WPARAM>(d.droppedSelection), 0);
        UpdateField(combo, d);
    }
    if (IsWindow(d.list)) SetWindowPos(d.list, nullptr, 0, 0, 0, 0,
                                       SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND capture = GetCapture();
    // A capture that belongs to some other window is left alone.
    if (capture == d.list || capture == combo) ReleaseCapture();
    d.capture = false;
    if (IsWindow(combo)) PlvNotifyParent(combo, CBN_CLOSEUP);
}

// Sends the parent no notification of its own. Requests by message rely on that silence, while
// KeyStep and PlvComboListPicked add the notifications that belong to a user's choice.
void Select(HWND combo, const std::shared_ptr<CComboData>& dp, int index)
{
    SendMessageW(dp->list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (IsWindow(combo)) UpdateField(combo, *dp);
}

// A step of the keys: the selection moves; a closed list confirms it at once.
void KeyStep(HWND combo, const std::shared_ptr<CComboData>& dp, int index)
{
    CComboData& d = *dp;
    const int count = static_cast<int>(SendMessageW(d.list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    // Targets beyond the ends stop at the first or last row: with 10 rows, 35 becomes 9. If that
    // row is already selected, nothing changes and nothing is sent.
    index = std::clamp(index, 0, count - 1);
    if (index == Selection(d)) return;
    Select(combo, dp, index);
    if (!IsWindow(combo)) return;
    // With the list open the choice is still provisional, so CBN_SELENDOK is left to RollUp.
    // CBN_SELCHANGE goes out in both cases.
    if (!d.dropped) PlvNotifyParent(combo, CBN_SELENDOK);
    if (IsWindow(combo)) PlvNotifyParent(combo, CBN_SELCHANGE);
}

// F4 without Alt, and Alt with the up or down arrow, open the list or close it with the choice
// confirmed. Enter confirms and Escape cancels, but only while the list is open. The remaining
// keys are turned into a target row by PlvListKeyTarget and carried out by KeyStep.
LRESULT KeyDown(HWND combo, const std::shared_ptr<CComboData>& dp, UINT message, WPARAM key)
{
    CComboData& d = *dp;
    const bool alt = message == WM_SYSKEYDOWN;
    if ((key == VK_F4 && !alt) || (alt && (key == VK_DOWN || key == VK_UP))) {
        // The list of a simple combo box is part of the window, so there is nothing to open or
        // close.
        if (TypeOf(combo) == CBS_SIMPLE) return 0;
        if (d.dropped) RollUp(combo, dp, true);
        else DropDown(combo, dp);
        return 0;
    }
    if (alt) return DefWindowProcW(combo, message, key, 0);
    const int at = Selection(d);
    const int rows = std::max(1, d.minVisible);
    switch (key) {
    case VK_RETURN:
        if (d.dropped) RollUp(combo, dp, true);
        return 0;
    case VK_ESCAPE:
        if (d.dropped) RollUp(combo, dp, false);
        return 0;
    case VK_HOME:
    case VK_END:
        // With an edit field these keys move its caret instead (the edit child takes them).
        if (d.edit) return 0;
        break;
    default:
        break;
    }
    int target = 0;
    // The count is fetched for End alone. Other keys pass 0, and KeyStep checks their target
    // against the real count.
    const int count = key == VK_END ? static_cast<int>(SendMessageW(d.list, LB_GETCOUNT, 0, 0)) : 0;
    if (!PlvListKeyTarget(key, at, rows, count, target)) return DefWindowProcW(combo, message, key, 0);
    KeyStep(combo, dp, target);
    return 0;
}

// Reached from WM_SETFOCUS when there is no edit and from EN_SETFOCUS when there is one. The flag
// keeps CBN_SETFOCUS to one per stay.
void FocusGained(HWND combo, CComboData& d)
{
    if (d.focused) return;
    d.focused = true;
    PlvNotifyParent(combo, CBN_SETFOCUS);
}

void FocusLost(HWND combo, const std::shared_ptr<CComboData>& dp)
{
    CComboData& d = *dp;
    const HWND focus = GetFocus();
    // The focus has only moved between the parts of the combo box, so for the parent nothing was
    // lost.
    if (focus && (focus == combo || focus == d.edit || focus == d.list)) return;
    if (!d.focused) return;
    // Whatever was chosen and not confirmed is cancelled, dropped or not.
    RollUp(combo, dp, false);
    // The handler of the cancel notification may have destroyed the combo box or caused this
    // function to run again. Checking both avoids a second CBN_KILLFOCUS.
    if (!IsWindow(combo) || !d.focused) return;
    d.focused = false;
    PlvNotifyParent(combo, CBN_KILLFOCUS);
}


// The plain look: a sunken frame round the selection field and the button with its arrow
// (pushed while the list is down); a drop-down list's field shows the selected text, in the
// highlight colours while the combo box has the focus. An edit field draws itself; an
// owner-drawn field is the parent's (WM_DRAWITEM).
void PaintFrame(HWND combo, HDC dc, const CComboData& d, bool drawText)
{
    RECT client{};
    GetClientRect(combo, &client);
    const bool enabled = IsWindowEnabled(combo) != FALSE;
    const HBRUSH field = PlvControlColors(combo, dc, WM_CTLCOLOREDIT);
    // Kept now because drawing the frame, button and arrow may leave another text colour in the
    // device context.
    const COLORREF ink = GetTextColor(dc);
    // The frame ends at the field's height, not at the client's bottom edge, since the list of a
    // simple combo box lies below it.
    RECT box{0, 0, client.right, ComboHeight(d)};
    FillRect(dc, &box, enabled ? field : GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    if (TypeOf(combo) != CBS_SIMPLE) {
        const RECT button = ButtonRect(combo, d);
        PlvDrawButtonFace(dc, button, d.dropped);
        PlvDrawArrow(dc, button, EPlvArrow::Down, enabled);
    }
    if (!drawText || TypeOf(combo) != CBS_DROPDOWNLIST) return;
    RECT item = ItemRect(combo, d);
    const int selection = Selection(d);
    // While the list is down the field is drawn plain, even with the focus.
    const bool highlight = d.focused && !d.dropped && enabled;
    if (highlight) {
        RECT inner = item;
        InflateRect(&inner, -1, -1);
        FillRect(dc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, ink);
    }
    if (selection >= 0) {
        RECT text = item;
        text.left += 3;
        // DT_NOPREFIX draws an ampersand as it is, so a row "R&D" does not lose it to an
        // underlined letter.
        PlvDrawControlText(combo, dc, d.font, ItemText(d, selection), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (highlight) {
        RECT focus = item;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

// The window procedure. Messages about rows are passed to the list and messages about text to the
// edit where there is one; focus, mouse, keys and painting are handled here or by the helpers
// above.
LRESULT ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        PlvSetWindowData(combo, std::make_shared<CComboData>());
        // The scroll bars a template gives a combo box are its list's (which always has the
        // vertical one): the box itself keeps no room for them beside its button.
        PlvSetStyleBits(combo, 0, WS_VSCROLL | WS_HSCROLL);
    }
    // This local reference keeps the state alive for the whole message, even if a notification
    // destroys the window. Messages that arrive before WM_NCCREATE find no state and get the
    // default handling.
    const std::shared_ptr<CComboData> data = PlvWindowData<CComboData>(combo);
    if (!data) return DefWindowProcW(combo, message, wParam, lParam);
    CComboData& d = *data;
    const DWORD style = PlvStyle(combo);
    const DWORD type = TypeOf(combo);
    switch (message) {
    // The order matters: the heights are measured first because the children are placed by them,
    // and the window is fitted to its field last. Returning -1 makes the creation fail.
    case WM_CREATE: {
        const bool ownerDraw = (style & CBS_OWNERDRAWFIXED) != 0;
        d.fieldHeight = PlvFontHeight(nullptr) + 2;
        int rowHeight = PlvFontHeight(nullptr);
        if (ownerDraw) {
            // The selection field first, then the rows.
            const UINT id = static_cast<UINT>(GetDlgCtrlID(combo));
            RECT client{};
            GetClientRect(combo, &client);
            // An item id of -1 stands for the selection field, and 0 in the second query for the
            // rows. Each query offers a default height, which stays in force if the parent leaves
            // it alone or answers 0.
            MEASUREITEMSTRUCT field{ODT_COMBOBOX, id, static_cast<UINT>(-1), static_cast<UINT>(client.right),
                                    static_cast<UINT>(d.fieldHeight), 0};
            SendMessageW(GetParent(combo), WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&field));
            if (field.itemHeight) d.fieldHeight = static_cast<int>(field.itemHeight);
            MEASUREITEMSTRUCT rows{ODT_COMBOBOX, id, 0, static_cast<UINT>(client.right), static_cast<UINT>(rowHeight), 0};
            if (IsWindow(combo)) SendMessageW(GetParent(combo), WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&rows));
            if (rows.itemHeight) rowHeight = static_cast<int>(rows.itemHeight);
        }
        if (!IsWindow(combo)) return -1;
        const RECT item = ItemRect(combo, d);
        if (type != CBS_DROPDOWNLIST) {
            // d.edit is still null while this call runs, so notifications the edit sends during
            // its own creation are ignored in WM_COMMAND.
            d.edit = CreateWindowExW(0, u"Edit", u"",
                                     WS_CHILD | WS_VISIBLE | ES_NOHIDESEL | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0),
                                     item.left, item.top, item.right - item.left, item.bottom - item.top, combo,
                                     reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kComboEditId)), nullptr, nullptr);
        }
        DWORD listStyle = LBS_COMBOBOX | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL;
        if (style & CBS_SORT) listStyle |= LBS_SORT;
        if (ownerDraw) listStyle |= LBS_OWNERDRAWFIXED;
        // Rows carry text unless the parent draws them and has not asked for strings; such rows
        // hold just their item data.
        if (!ownerDraw || (style & CBS_HASSTRINGS)) listStyle |= LBS_HASSTRINGS;
        if (type == CBS_SIMPLE) {
            RECT client{};
            GetClientRect(combo, &client);
            d.list = CreateWindowExW(0, u"ComboLBox", u"", listStyle | WS_CHILD | WS_VISIBLE, 0, item.bottom, client.right,
                                     std::max(0, static_cast<int>(client.bottom - item.bottom)), combo,
                                     reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kComboListId)), nullptr, combo);
        } else {
            // A popup can extend beyond the combo box and its parent. It has no size until
            // DropDown gives it one.
            d.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"ComboLBox", u"",
                                     listStyle | WS_POPUP, 0, 0, 0, 0, combo, nullptr, nullptr, combo);
        }
        if (!d.list || (type != CBS_DROPDOWNLIST && !d.edit)) return -1;
        if (ownerDraw) SendMessageW(d.list, LB_SETITEMHEIGHT, 0, rowHeight);
        // Replaces the height the creator asked for: a drop-down box created 200 pixels high with
        // a field of 18 shrinks to 22.
        FitHeight(combo, d);
        return 0;
    }
    case WM_WINDOWPOSCHANGING:
        if (type != CBS_SIMPLE && d.fieldHeight) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            // A drop-down combo box is as high as its field; the list drops below it.
            RECT r{};
            GetWindowRect(combo, &r);
            // A request that keeps the size is turned into one that sets it, so that the height
            // below takes effect. The width must then be filled in, because cx need not hold a
            // meaningful value under SWP_NOSIZE.
            if (wp->flags & SWP_NOSIZE) {
                wp->flags &= ~SWP_NOSIZE;
                wp->cx = r.right - r.left;
            }
            wp->cy = ComboHeight(d);
        }
        return 0;
    case WM_SIZE:
        Layout(combo, d);
        return 0;
    case WM_DESTROY:
        // The popup list is not a child, so it is destroyed here; the list of a simple combo box
        // goes with its parent.
        if (d.list && type != CBS_SIMPLE && IsWindow(d.list)) DestroyWindow(d.list);
        d.list = nullptr;
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        const MSG* m = reinterpret_cast<const MSG*>(lParam);
        // Enter and Escape are claimed only while the list is open. With it closed they stay with
        // the dialog, for its default and cancel buttons. The message pointer is null when the
        // dialog asks in general.
        if (m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) && d.dropped)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        if (d.edit) SendMessageW(d.edit, WM_SETFONT, wParam, lParam);
        if (d.list) SendMessageW(d.list, WM_SETFONT, wParam, lParam);
        // An owner-drawn field keeps the height its parent measured. Otherwise the new font sets
        // it, and window and children follow in that order.
        if (!(style & CBS_OWNERDRAWFIXED)) {
            d.fieldHeight = PlvFontHeight(d.font) + 2;
            FitHeight(combo, d);
            Layout(combo, d);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_SETTEXT:
        if (d.edit) {
            d.noEditNotify = true;
            const LRESULT r = SendMessageW(d.edit, WM_SETTEXT, wParam, lParam);
            d.noEditNotify = false;
            return r;
        } else {
            // Without an edit the text can only be that of an existing row, so setting it means
            // selecting the exact match, and fails if there is none.
            const LRESULT found = SendMessageW(d.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
            if (found < 0) return CB_ERR;
            Select(combo, data, static_cast<int>(found));
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (d.edit) return SendMessageW(d.edit, message, wParam, lParam);
        const std::u16string text = ItemText(d, Selection(d));
        if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
        if (!wParam || !lParam) return 0;
        // The buffer size includes the terminator: with room for 4, "Apply" gives "App" and a
        // result of 3. The test above keeps a size of 0 from wrapping round in the subtraction.
        const size_t n = std::min(text.size(), static_cast<size_t>(wParam - 1));
        std::copy_n(text.data(), n, reinterpret_cast<LPWSTR>(lParam));
        reinterpret_cast<LPWSTR>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETFOCUS:
        // The edit reports its new focus through EN_SETFOCUS, which leads to FocusGained.
        if (d.edit) SetFocus(d.edit);
        else FocusGained(combo, d);
        return 0;
    case WM_KILLFOCUS:
        // With an edit, the combo box itself loses the focus just by passing it on, so
        // EN_KILLFOCUS is the message that counts.
        if (!d.edit) FocusLost(combo, data);
        return 0;
    case WM_COMMAND:
        if (d.edit && reinterpret_cast<HWND>(lParam) == d.edit) {
            switch (HIWORD(wParam)) {
            case EN_SETFOCUS:
                FocusGained(combo, d);
                break;
            case EN_KILLFOCUS:
                FocusLost(combo, data);
                break;
            case EN_UPDATE:
                if (!d.noEditNotify) PlvNotifyParent(combo, CBN_EDITUPDATE);
                break;
            case EN_CHANGE:
                if (d.noEditNotify) break;
                PlvNotifyParent(combo, CBN_EDITCHANGE);
                if (IsWindow(combo) && d.dropped) {
                    const std::u16string text = PlvStoredText(d.edit);
                    const LRESULT found = SendMessageW(d.list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(text.c_str()));
                    // Typing moves the open list to a row that begins with the text. With no match
                    // the result is -1, which clears the selection. The field keeps what was
                    // typed.
                    SendMessageW(d.list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
                }
                break;
            default:
                break;
            }
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return KeyDown(combo, data, message, wParam);
    case WM_CHAR:
        if (!d.edit && wParam >= 0x20) {
            const std::u16string prefix(1, static_cast<char16_t>(wParam));
            // The search starts after the selected row and wraps round, so repeating a letter
            // steps through its rows: with "Red", "Rose" and "Blue", R moves from the first to the
            // second and then back. The limit of 0x20 keeps control characters such as Enter out.
            const LRESULT found = SendMessageW(d.list, LB_FINDSTRING, static_cast<WPARAM>(Selection(d)),
                                               reinterpret_cast<LPARAM>(prefix.c_str()));
            if (found >= 0) KeyStep(combo, data, static_cast<int>(found));
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT button = ButtonRect(combo, d);
        // Where there is an edit, only the button opens the list. A simple combo box has no
        // button, so its presses end here.
        if (type != CBS_DROPDOWNLIST && !PtInRect(&button, p)) return 0;
        // Taking the focus first lets the parent hear CBN_SETFOCUS before CBN_DROPDOWN. Its
        // handler may destroy the combo box, hence the check that follows.
        SetFocus(combo);
        if (!IsWindow(combo)) return 0;
        if (d.dropped) {
            RollUp(combo, data, true);
        } else {
            // The capture is taken before DropDown runs, which then sees that the press is still
            // going on and does not give the mouse to the list.
            d.capture = true;
            SetCapture(combo);
            DropDown(combo, data);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (d.capture) {
            d.capture = false;
            // The press that opened the list has ended: the list takes the mouse.
            if (d.dropped && IsWindow(d.list)) SetCapture(d.list);
            else ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        d.capture = false;
        return 0;
    case WM_ENABLE:
        if (d.edit) EnableWindow(d.edit, static_cast<BOOL>(wParam));
        if (d.list) EnableWindow(d.list, static_cast<BOOL>(wParam));
        return 0;
    // From here to CB_GETCURSEL the messages map one to one onto those of the list. CB_ERR and
    // LB_ERR are both -1, so results go back untranslated.
    case CB_ADDSTRING:
        return SendMessageW(d.list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return SendMessageW(d.list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING:
        return SendMessageW(d.list, LB_DELETESTRING, wParam, lParam);
    case CB_GETCOUNT:
        return SendMessageW(d.list, LB_GETCOUNT, wParam, lParam);
    case CB_GETLBTEXT:
        return SendMessageW(d.list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return SendMessageW(d.list, LB_GETTEXTLEN, wParam, lParam);
    case CB_GETITEMDATA:
        return SendMessageW(d.list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
        return SendMessageW(d.list, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING:
        return SendMessageW(d.list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return SendMessageW(d.list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETCURSEL:
        return SendMessageW(d.list, LB_GETCURSEL, 0, 0);
    case CB_RESETCONTENT:
        SendMessageW(d.list, LB_RESETCONTENT, 0, 0);
        // An emptied list has no selection, so this clears the field as well.
        UpdateField(combo, d);
        return CB_OKAY;
    case CB_SETCURSEL: {
        const LRESULT r = SendMessageW(d.list, LB_SETCURSEL, wParam, 0);
        // The field follows the list even when the index is -1, which clears both. The parent is
        // not notified of a selection made by message.
        if (IsWindow(combo)) UpdateField(combo, d);
        return r;
    }
    case CB_SELECTSTRING: {
        const LRESULT found = SendMessageW(d.list, LB_FINDSTRING, wParam, lParam);
        if (found < 0) return CB_ERR;
        Select(combo, data, static_cast<int>(found));
        return found;
    }
    case CB_SETITEMHEIGHT: {
        const int height = static_cast<int>(lParam);
        if (height <= 0 || height > 255) return CB_ERR;
        // Index -1 addresses the selection field, which changes the size of the whole control.
        // Other indexes are not passed on, since the rows share one height.
        if (static_cast<INT_PTR>(wParam) == -1) {
            d.fieldHeight = height;
            FitHeight(combo, d);
            Layout(combo, d);
            return 0;
        }
        return SendMessageW(d.list, LB_SETITEMHEIGHT, 0, height);
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<INT_PTR>(wParam) == -1) return d.fieldHeight;
        return SendMessageW(d.list, LB_GETITEMHEIGHT, 0, 0);
    case CB_SETDROPPEDWIDTH:
    case CB_GETDROPPEDWIDTH: {
        if (message == CB_SETDROPPEDWIDTH) d.droppedWidth = static_cast<int>(wParam);
        RECT r{};
        GetWindowRect(combo, &r);
        // Reports the width the list will really have: 150 set on a combo box 200 wide returns
        // 200. An open list is not resized; the value counts the next time it drops.
        return std::max(d.droppedWidth, static_cast<int>(r.right - r.left));
    }
    case CB_SETMINVISIBLE:
        if (static_cast<INT_PTR>(wParam) < 1) return FALSE;
        d.minVisible = static_cast<int>(wParam);
        return TRUE;
    case CB_GETMINVISIBLE:
        return d.minVisible;
    case CB_LIMITTEXT:
        if (d.edit) SendMessageW(d.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SETEDITSEL:
        if (!d.edit) return CB_ERR;
        // The start is in the low word and the end in the high word, both signed. 0xFFFF0000 thus
        // means 0 to -1, the whole text; without the sign the end would be 65535.
        SendMessageW(d.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))),
                     static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam))));
        return TRUE;
    case CB_GETEDITSEL:
        if (!d.edit) return CB_ERR;
        return SendMessageW(d.edit, EM_GETSEL, wParam, lParam);
    case CB_SHOWDROPDOWN:
        if (wParam) DropDown(combo, data);
        else if (d.dropped) RollUp(combo, data, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return d.dropped ? TRUE : FALSE;
    case CB_GETCOMBOBOXINFO:
        return GetComboBoxInfo(combo, reinterpret_cast<PCOMBOBOXINFO>(lParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(combo, &ps);
        PaintFrame(combo, ps.hdc, d, !(style & CBS_OWNERDRAWFIXED));
        if (style & CBS_OWNERDRAWFIXED) {
            const int selection = Selection(d);
            UINT state = ODS_COMBOBOXEDIT;
            if (d.focused && !d.dropped) state |= ODS_SELECTED | ODS_FOCUS;
            if (!IsWindowEnabled(combo)) state |= ODS_DISABLED;
            // With no row selected the parent is still asked to draw the field, with an item id of
            // -1 and item data of 0, and must not use that id as an index.
            const ULONG_PTR itemData =
                selection >= 0 ? static_cast<ULONG_PTR>(SendMessageW(d.list, LB_GETITEMDATA, static_cast<WPARAM>(selection), 0))
                               : 0;
            PlvSendDrawItem(GetParent(combo), combo, ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(combo)),
                            static_cast<UINT>(selection), ODA_DRAWENTIRE, state, ItemRect(combo, d), itemData);
        }
        EndPaint(combo, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(combo, message, wParam, lParam);
    }
}

// Initialising this constant registers the class at program start, so no other code has to call
// for it. CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which is handled like
// the first.
const bool kRegistered = (PlvAddSystemClass({u"ComboBox", &ComboProc,
                                             CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0}),
                          true);

} // namespace

// Takes over a row chosen in the list. It is selected before RollUp confirms, so the field already
// shows it when the parent hears CBN_SELENDOK. CBN_CLOSEUP follows for a drop-down type, and
// CBN_SELCHANGE comes last. The window is checked between the steps because a handler may destroy
// it.
void PlvComboListPicked(HWND combo, int index)
{
    const std::shared_ptr<CComboData> data = PlvWindowData<CComboData>(combo);
    if (!data) return;
    Select(combo, data, index);
    if (!IsWindow(combo)) return;
    if (TypeOf(combo) == CBS_SIMPLE) {
        PlvNotifyParent(combo, CBN_SELENDOK);
    } else {
        RollUp(combo, data, true);
    }
    if (IsWindow(combo)) PlvNotifyParent(combo, CBN_SELCHANGE);
}

// Cancels an open list. With the list closed it does nothing, which makes it harmless to call
// while RollUp is hiding the list.
void PlvComboListDismissed(HWND combo)
{
    const std::shared_ptr<CComboData> data = PlvWindowData<CComboData>(combo);
    if (data && data->dropped) RollUp(combo, data, false);
}

BOOL GetComboBoxInfo(HWND comboBox, PCOMBOBOXINFO info)
{
    const std::shared_ptr<CComboData> data = PlvWindowData<CComboData>(comboBox);
    // The caller must set cbSize beforehand. The checks come before the first write, so a refused
    // call leaves the structure as it was.
    if (!info || info->cbSize != sizeof(COMBOBOXINFO) || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->rcItem = ItemRect(comboBox, *data);
    info->rcButton = ButtonRect(comboBox, *data);
    info->stateButton = TypeOf(comboBox) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE
                                                        : (data->dropped ? STATE_SYSTEM_PRESSED : 0);
    info->hwndCombo = comboBox;
    // Without an edit the combo box names itself as the item window, since it draws the field.
    info->hwndItem = data->edit ? data->edit : comboBox;
    info->hwndList = data->list;
    return TRUE;
}
