// The list view "SysListView32" in report mode (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/imagelist.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <cstring>

namespace {

// One report column. An LVM_INSERTCOLUMNW that leaves out LVCF_FMT or LVCF_WIDTH in its mask gets
// the defaults here; the width is in pixels and also decides where the next column starts.
struct CColumn
{
    int fmt = LVCFMT_LEFT;
    int width = 50;
    std::u16string title;
};

// One row of the list. The texts may be fewer than the columns: an insert stores just subitem 0,
// and a later set grows the vector as far as it needs.
struct CRow
{
    std::vector<std::u16string> texts; // by subitem
    // Holds LVIS_SELECTED and LVIS_FOCUSED bits. After the insert, changes go through ChangeState
    // so that the parent is asked and told.
    UINT state = 0;
    // The caller's own value, handed back by LVM_GETITEMW and in the state change notifications;
    // the list never interprets it.
    LPARAM param = 0;
    int image = 0; // the row's index in the small image list
};

// The state behind one list window, created at WM_NCCREATE and held by shared_ptr. Code that
// notifies the parent keeps its own pointer, so the data outlives a handler that destroys the
// window.
class CListData : public CWindowData
{
public:
    std::vector<CColumn> columns;
    std::vector<CRow> rows;
    DWORD exStyle = 0;
    // Set by WM_SETFONT and not freed here. While it is null, Paint draws with the system font.
    HFONT font = nullptr;
    // The fixed end of a shift range, or -1 when none has been set. Plain and ctrl actions move
    // it; shift actions keep it, so that repeated shift keys grow or shrink the same range.
    int anchor = -1;
    // The tip window the list creates in WM_CREATE and destroys in WM_DESTROY.
    HWND tips = nullptr;
    bool afterDoubleClick = false; // its button's release tells no NM_CLICK
    HIMAGELIST smallImages = nullptr; // the owner's; never freed here
};

// Height of the title strip, 0 under LVS_NOCOLUMNHEADER. Painting, hit tests, item rectangles and
// paging all start their rows at this value, so they must keep sharing it.
int HeaderHeight(HWND list, const CListData& d)
{
    return (PlvStyle(list) & LVS_NOCOLUMNHEADER) ? 0 : PlvFontHeight(d.font) + 6;
}

// The one row height for painting, hit tests and paging. With a font height of 13, rows are 16
// pixels and the header is 19, so row 2 begins at 19 + 2 * 16 = 51.
int RowHeight(const CListData& d)
{
    return PlvFontHeight(d.font) + 3;
}

// Reads a subitem's text. A subitem the row has no text for, or a negative one, gives an empty
// string, so callers need not compare the column count with the row's texts.
std::u16string TextOf(const CRow& row, int sub)
{
    return sub >= 0 && static_cast<size_t>(sub) < row.texts.size() ? row.texts[static_cast<size_t>(sub)] : std::u16string();
}

// Copies with truncation, where room counts the terminator: a room of 6 takes at most 5 characters
// and the zero. A null buffer or a room of 0 or less leaves the output untouched.
void CopyText(const std::u16string& text, LPWSTR out, int room)
{
    if (!out || room <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
    std::memcpy(out, text.data(), n * sizeof(WCHAR));
    out[n] = 0;
}

// Changes a row's state bits, asking the parent first and telling it after.
bool ChangeState(HWND list, int index, UINT state, UINT mask)
{
    std::shared_ptr<CListData> d = PlvWindowData<CListData>(list);
    if (!d || index < 0 || static_cast<size_t>(index) >= d->rows.size()) return false;
    // Just the bits in mask may change. For example, old 3 (selected and focused) with state 0 and
    // mask LVIS_FOCUSED (1) gives (3 & ~1) | 0 = 2, so the row stays selected.
    const UINT old = d->rows[static_cast<size_t>(index)].state;
    const UINT now = (old & ~mask) | (state & mask);
    // No change counts as success and sends nothing, which lets callers walk over all rows without
    // flooding the parent with notifications.
    if (now == old) return true;
    // The handler gets the address of hdr and casts it back to NMLISTVIEW, so the whole structure
    // must be filled before the first call.
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = d->rows[static_cast<size_t>(index)].param;
    // A nonzero answer to LVN_ITEMCHANGING vetoes the change, and the row keeps its old state.
    if (PlvNotify(GetParent(list), list, nm.hdr, LVN_ITEMCHANGING)) return false;
    // The handler may have destroyed the list or removed rows, so the data is fetched and the
    // index checked again before the write.
    d = PlvWindowData<CListData>(list);
    if (!d || static_cast<size_t>(index) >= d->rows.size()) return false;
    d->rows[static_cast<size_t>(index)].state = now;
    InvalidateRect(list, nullptr, TRUE);
    // Sent after the new state is stored, so a handler that queries the list already sees it.
    PlvNotify(GetParent(list), list, nm.hdr, LVN_ITEMCHANGED);
    return true;
}

// Selects one row alone (or, with `add`, adds it), focusing it.
void Select(HWND list, int index, bool keepOthers)
{
    // An index of -1 matches no row, so the loop then just clears, which is how a click on empty
    // space drops the selection.
    std::shared_ptr<CListData> d = PlvWindowData<CListData>(list);
    if (!d) return;
    const int count = static_cast<int>(d->rows.size());
    // The others are cleared first, so the parent hears of the old row before the new one. The
    // target itself is skipped: clearing and setting it again would send two needless changes when
    // it is already selected.
    for (int i = 0; i < count; ++i) {
        if (i == index) continue;
        // The focus leaves the other rows even when their selection is kept, because one row at a
        // time should have it.
        const UINT clear = (keepOthers ? 0 : LVIS_SELECTED) | LVIS_FOCUSED;
        ChangeState(list, i, 0, clear);
    }
    if (index >= 0) ChangeState(list, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Gives every row its exact state: selected inside the range, unselected outside, focused just at
// `focus`. The ends may come in either order, so from 3 to 1 selects rows 1, 2 and 3.
void SelectRange(HWND list, int from, int to, int focus)
{
    std::shared_ptr<CListData> d = PlvWindowData<CListData>(list);
    if (!d) return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    // The size is read again on each turn, since a notification handler may change the rows
    // meanwhile.
    for (int i = 0; i < static_cast<int>(d->rows.size()); ++i) {
        const UINT state = (i >= lo && i <= hi ? LVIS_SELECTED : 0) | (i == focus ? LVIS_FOCUSED : 0);
        ChangeState(list, i, state, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

// Finds the focused row by scanning the state bits, as no separate index is kept that could fall
// out of step with them. Returns -1 if no row has the focus.
int Focused(const CListData& d)
{
    for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].state & LVIS_FOCUSED) return static_cast<int>(i);
    return -1;
}

// Maps a client point to a row by its y alone; callers that care about the columns check x
// themselves. The header and the space below the last row give -1.
int RowAt(HWND list, const CListData& d, POINT p)
{
    const int top = HeaderHeight(list, d);
    // This must come before the division, which rounds towards zero: a point one pixel above the
    // rows would otherwise count as row 0.
    if (p.y < top) return -1;
    const int row = (p.y - top) / RowHeight(d);
    return row < static_cast<int>(d.rows.size()) ? row : -1;
}

int ColumnsWidth(const CListData& d)
{
    int w = 0;
    for (const CColumn& c : d.columns) w += c.width;
    return w;
}

// Sends a mouse notification with the row, -1 for none, and the point. The modifier flags come
// from the key state at the time of the call, not from the mouse message.
void Notify(HWND list, UINT code, int item, POINT at)
{
    NMITEMACTIVATE nm{};
    nm.iItem = item;
    nm.ptAction = at;
    if (GetKeyState(VK_SHIFT) & 0x8000) nm.uKeyFlags |= 0x4;   // LVKF_SHIFT
    if (GetKeyState(VK_CONTROL) & 0x8000) nm.uKeyFlags |= 0x2; // LVKF_CONTROL
    PlvNotify(GetParent(list), list, nm.hdr, code);
}

// Computes the width that fits a column's widest cell and, with useHeader, its title as well. The
// caller must pass a valid column, because the title is read without a check.
int AutoWidth(HWND list, const CListData& d, size_t column, bool useHeader)
{
    int widest = 0;
    for (const CRow& row : d.rows) widest = std::max(widest, PlvTextWidth(d.font, TextOf(row, static_cast<int>(column))));
    // The 12 pixels match the 6 that Paint takes off each side of a cell; a change to one needs
    // the same change to the other.
    widest += 12;
    if (useHeader) {
        widest = std::max(widest, PlvTextWidth(d.font, d.columns[column].title) + 12);
        if (column + 1 == d.columns.size()) {
            // The last column takes the rest of the width.
            RECT client{};
            GetClientRect(list, &client);
            int before = 0;
            for (size_t i = 0; i < column; ++i) before += d.columns[i].width;
            // Fills what is left but never goes below the text. With a client width of 300 and 180
            // pixels of columns before it, the last column gets at least 120.
            widest = std::max<int>(widest, client.right - before);
        }
    }
    return widest;
}

// Draws back to front: background, header, then each row's cells, horizontal grid line and focus
// rectangle, and finally the vertical grid lines. It notifies nobody of state changes and alters
// no list data.
void Paint(HWND list, HDC dc, const CListData& d)
{
    RECT client{};
    GetClientRect(list, &client);
    const HBRUSH background = PlvControlColors(list, dc, WM_CTLCOLORLISTBOX);
    // Cells without a highlight are not filled again later, so this fill is their background.
    FillRect(dc, &client, background);
    const HGDIOBJ previous = SelectObject(dc, d.font ? static_cast<HGDIOBJ>(d.font) : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const bool enabled = IsWindowEnabled(list) != FALSE;
    const int header = HeaderHeight(list, d);
    int x = 0;
    if (header > 0) {
        for (const CColumn& c : d.columns) {
            RECT cell{x, 0, x + c.width, header};
            FillRect(dc, &cell, GetSysColorBrush(COLOR_3DFACE));
            RECT edge = cell;
            DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
            // The inset applies to the title's text; the face and the raised edge above used the
            // full cell.
            InflateRect(&cell, -6, 0);
            SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(c.title.c_str()), -1, &cell,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            x += c.width;
        }
    }
    const int rowHeight = RowHeight(d);
    const bool fullRow = (d.exStyle & LVS_EX_FULLROWSELECT) != 0;
    const bool focused = GetFocus() == list;
    for (size_t r = 0; r < d.rows.size(); ++r) {
        const int top = header + static_cast<int>(r) * rowHeight;
        // Rows from here on lie below the window, so a long list costs no more than its visible
        // part.
        if (top >= client.bottom) break;
        const CRow& row = d.rows[r];
        // Without the keyboard focus a selection is shown only under LVS_SHOWSELALWAYS. The state
        // bits stay set either way.
        const bool selected = (row.state & LVIS_SELECTED) && (focused || (PlvStyle(list) & LVS_SHOWSELALWAYS));
        int left = 0;
        for (size_t c = 0; c < d.columns.size(); ++c) {
            const CColumn& col = d.columns[c];
            RECT cell{left, top, left + col.width, top + rowHeight};
            // Without full-row select, just the first column shows the selection, the same area
            // that LVM_HITTEST then accepts.
            const bool highlight = selected && (fullRow || c == 0);
            if (highlight) FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(!enabled ? COLOR_GRAYTEXT : highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text = cell;
            int cx = 0, cy = 0;
            // The image belongs to the first column and is centred in the row's height. The text
            // moves right by the image's width plus 2 whenever there is an image list, even if
            // this row's index names no image in it, so the texts stay aligned.
            if (c == 0 && ImageList_GetIconSize(d.smallImages, &cx, &cy)) {
                PlvImageList_DrawAt(d.smallImages, row.image, dc, left + 2, top + (rowHeight - cy) / 2);
                text.left += 2 + cx;
            }
            InflateRect(&text, -6, 0);
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
            // The column's format places the cell texts; the titles above are drawn without it.
            if (col.fmt & LVCFMT_RIGHT) format |= DT_RIGHT;
            else if (col.fmt & LVCFMT_CENTER) format |= DT_CENTER;
            const std::u16string s = TextOf(row, static_cast<int>(c));
            DrawTextW(dc, reinterpret_cast<LPCWSTR>(s.c_str()), -1, &text, format);
            left += col.width;
        }
        if (d.exStyle & LVS_EX_GRIDLINES) {
            // The line takes the row's last pixel row and reaches the window's edge even if the
            // columns end earlier.
            const RECT line{0, top + rowHeight - 1, std::max(left, static_cast<int>(client.right)), top + rowHeight};
            FillRect(dc, &line, GetSysColorBrush(COLOR_3DLIGHT));
        }
        if (focused && (row.state & LVIS_FOCUSED)) {
            // Surrounds the same area as the highlight: all the columns with full-row select,
            // otherwise the first one.
            RECT focus{0, top, fullRow ? left : (d.columns.empty() ? 0 : d.columns[0].width), top + rowHeight};
            DrawFocusRect(dc, &focus);
        }
    }
    // Drawn after the rows, since the highlight fills would otherwise cover these lines. Each
    // takes the last pixel of its column.
    if (d.exStyle & LVS_EX_GRIDLINES) {
        int gx = 0;
        for (const CColumn& c : d.columns) {
            gx += c.width;
            const RECT line{gx - 1, header, gx, header + static_cast<int>(d.rows.size()) * rowHeight};
            FillRect(dc, &line, GetSysColorBrush(COLOR_3DLIGHT));
        }
    }
    // The caller's DC gets its earlier font back, so the list's font is no longer selected when
    // painting ends.
    SelectObject(dc, previous);
}

// The user's keys: LVN_KEYDOWN first, then the navigation.
void OnKey(HWND list, WPARAM key)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    // The parent hears of every key, including those that do not navigate and those pressed in an
    // empty list. Its handler may change or destroy the list, so the data is fetched only
    // afterwards.
    PlvNotify(GetParent(list), list, nm.hdr, LVN_KEYDOWN);
    std::shared_ptr<CListData> d = PlvWindowData<CListData>(list);
    if (!d || d->rows.empty()) return;
    const int count = static_cast<int>(d->rows.size());
    const int at = Focused(*d);
    // A single-selection list ignores shift here, so the key then moves the selection like a plain
    // one.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) && !(PlvStyle(list) & LVS_SINGLESEL);
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key == VK_SPACE) {
        if (at < 0) return;
        // Ctrl+space toggles the focused row and leaves the others alone; a plain space selects it
        // by itself.
        if (control) {
            const bool on = (d->rows[static_cast<size_t>(at)].state & LVIS_SELECTED) != 0;
            ChangeState(list, at, on ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        } else {
            Select(list, at, false);
        }
        d->anchor = at;
        return;
    }
    RECT client{};
    GetClientRect(list, &client);
    // The rows that fit below the header, at least 1 so that paging moves even in a tiny window. A
    // height of 150 with a 19-pixel header and 16-pixel rows gives 131 / 16 = 8.
    const int visible = std::max(1, static_cast<int>((client.bottom - HeaderHeight(list, *d)) / RowHeight(*d)));
    int target = 0;
    // False means the key does not navigate, and the selection stays as it is.
    if (!PlvListKeyTarget(key, at, visible, count, target)) return;
    // Keeps the target within the rows; the early return for an empty list guarantees that count -
    // 1 is not negative.
    target = std::clamp(target, 0, count - 1);
    // Ctrl moves the focus without selecting, so that ctrl+space can then toggle a distant row.
    if (control) {
        if (at >= 0) ChangeState(list, at, 0, LVIS_FOCUSED);
        ChangeState(list, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (shift) {
        // A first shift move starts at the focused row. With the anchor at 1 and the focus at 2,
        // shift+down targets 3 and selects rows 1 to 3; the anchor stays at 1.
        if (d->anchor < 0) d->anchor = at < 0 ? target : at;
        SelectRange(list, d->anchor, target, target);
    } else {
        Select(list, target, false);
        d->anchor = target;
    }
}

// Handles the button press: it takes the focus and changes the selection. NM_CLICK follows later,
// on the button's release in ListProc.
void OnClick(HWND list, POINT p, WPARAM keys)
{
    std::shared_ptr<CListData> d = PlvWindowData<CListData>(list);
    if (!d) return;
    if (GetFocus() != list) SetFocus(list);
    const int row = RowAt(list, *d, p);
    if (row < 0) {
        // With ctrl or shift held, a click that misses the rows keeps the selection, so a slip
        // does not lose a selection built up so far.
        if (!(keys & (MK_CONTROL | MK_SHIFT))) Select(list, -1, false); // a click on nothing clears
        return;
    }
    const bool single = (PlvStyle(list) & LVS_SINGLESEL) != 0;
    if ((keys & MK_SHIFT) && !single) {
        if (d->anchor < 0) d->anchor = row;
        SelectRange(list, d->anchor, row, row);
        return;
    }
    if ((keys & MK_CONTROL) && !single) {
        // Ctrl+click toggles the row but moves the focus to it in both cases, so a row just
        // unselected can still be the focused one.
        const bool on = (d->rows[static_cast<size_t>(row)].state & LVIS_SELECTED) != 0;
        const int focus = Focused(*d);
        if (focus >= 0 && focus != row) ChangeState(list, focus, 0, LVIS_FOCUSED);
        ChangeState(list, row, (on ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        Select(list, row, false);
    }
    // Reached by plain and ctrl clicks only; the shift branch has returned, which keeps its anchor
    // for the next range.
    d->anchor = row;
}

// Creates the data at WM_NCCREATE, then answers the messages from it. Messages that arrive without
// data go to the default procedure. Changes to what is shown invalidate the window, and drawing
// waits for WM_PAINT.
LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(list, std::make_shared<CListData>());
    // This copy of the pointer keeps `d` valid to the end of the message, even if a notification
    // sent from here leads to the window's destruction.
    const std::shared_ptr<CListData> data = PlvWindowData<CListData>(list);
    if (!data) return DefWindowProcW(list, message, wParam, lParam);
    CListData& d = *data;
    switch (message) {
    case WM_CREATE: {
        // The list's own tool tip, whose one tool is the list: TTN_GETDISPINFOW goes to the
        // list's window procedure.
        d.tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, list, nullptr,
                                 nullptr, nullptr);
        if (d.tips) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            // TTF_IDISHWND makes uId a window handle, so the tool covers the whole list;
            // TTF_SUBCLASS lets the tip follow the list's mouse messages by itself.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = list;
            tool.uId = reinterpret_cast<UINT_PTR>(list);
            // The text is asked for when the tip needs it, as it depends on the row under the
            // cursor.
            tool.lpszText = LPSTR_TEXTCALLBACKW;
            SendMessageW(d.tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        return 0;
    }
    case WM_DESTROY:
        // The tip is a popup and not a child, so it does not go with the list's children. The
        // IsWindow check covers a tip that is already gone.
        if (d.tips && IsWindow(d.tips)) DestroyWindow(d.tips);
        d.tips = nullptr;
        return 0;
    case WM_GETDLGCODE:
        // Claims the arrow keys, which a dialog would otherwise use to move between controls. Tab
        // is not claimed and still leaves the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        NMHDR nm{};
        PlvNotify(GetParent(list), list, nm, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        // The highlight and the focus rectangle depend on the focus, so they must be redrawn.
        InvalidateRect(list, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnClick(list, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
        return 0;
    case WM_LBUTTONUP: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A double click arrives as press, release, double click, release. The first release sends
        // NM_CLICK; this flag swallows the second one, so NM_DBLCLK comes last.
        if (d.afterDoubleClick) d.afterDoubleClick = false;
        else Notify(list, NM_CLICK, RowAt(list, d, p), p);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        d.afterDoubleClick = true;
        Notify(list, NM_DBLCLK, RowAt(list, d, p), p);
        return 0;
    }
    case WM_KEYDOWN:
        OnKey(list, wParam);
        return 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = d.exStyle;
        // A mask of 0 means all the bits. Otherwise just the masked ones change: 0x20 with mask
        // 0x1 and value 0x21 becomes 0x21.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        d.exStyle = (d.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateRect(list, nullptr, TRUE);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d.exStyle;
    case LVM_INSERTCOLUMNW: {
        const auto* c = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!c) return -1;
        CColumn column;
        if (c->mask & LVCF_FMT) column.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH) column.width = c->cx;
        if ((c->mask & LVCF_TEXT) && c->pszText) column.title = c->pszText;
        // A position past the end appends, and the real index is returned.
        const size_t at = std::min<size_t>(wParam, d.columns.size());
        d.columns.insert(d.columns.begin() + static_cast<std::ptrdiff_t>(at), std::move(column));
        InvalidateRect(list, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case LVM_SETCOLUMNWIDTH: {
        if (wParam >= d.columns.size()) return FALSE;
        // The width is a signed 16-bit value, so that the negative LVSCW codes survive: a low word
        // of 0xFFFF reads as -1, LVSCW_AUTOSIZE. Other negative widths become 0.
        const int asked = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        d.columns[wParam].width = asked == LVSCW_AUTOSIZE || asked == LVSCW_AUTOSIZE_USEHEADER
                                      ? AutoWidth(list, d, wParam, asked == LVSCW_AUTOSIZE_USEHEADER)
                                      : std::max(asked, 0);
        InvalidateRect(list, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return wParam < d.columns.size() ? d.columns[wParam].width : 0;
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(d.rows.size());
    case LVM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // An insert makes a whole row, so it must name subitem 0; the other texts are set
        // afterwards.
        if (!item || item->iSubItem != 0 || item->iItem < 0) return -1;
        CRow row;
        // Callback text is not a real pointer and must not be read, so such a row starts with an
        // empty text.
        row.texts.emplace_back((item->mask & LVIF_TEXT) && item->pszText && item->pszText != LPSTR_TEXTCALLBACKW
                                   ? std::u16string(item->pszText)
                                   : std::u16string());
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        // The starting state is stored directly, without the notifications that ChangeState would
        // send.
        if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED);
        const size_t at = std::min<size_t>(static_cast<size_t>(item->iItem), d.rows.size());
        d.rows.insert(d.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
        InvalidateRect(list, nullptr, TRUE);
        return static_cast<LRESULT>(at);
    }
    case LVM_SETITEMW:
    case LVM_SETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        // LVM_SETITEMW names the row inside the structure, LVM_SETITEMTEXTW in wParam.
        const int index = message == LVM_SETITEMW ? (item ? item->iItem : -1) : static_cast<int>(wParam);
        if (!item || index < 0 || static_cast<size_t>(index) >= d.rows.size() || item->iSubItem < 0) return FALSE;
        CRow& row = d.rows[static_cast<size_t>(index)];
        if (message == LVM_SETITEMTEXTW || (item->mask & LVIF_TEXT)) {
            // Fills skipped subitems with empty texts: setting subitem 2 on a fresh row makes
            // three entries, with 1 left empty.
            if (row.texts.size() <= static_cast<size_t>(item->iSubItem)) row.texts.resize(static_cast<size_t>(item->iSubItem) + 1);
            row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText ? std::u16string(item->pszText) : u"";
        }
        // The parameter and the image belong to the row, so they are ignored when a later subitem
        // is named.
        if (message == LVM_SETITEMW && item->iSubItem == 0 && (item->mask & LVIF_PARAM)) row.param = item->lParam;
        if (message == LVM_SETITEMW && item->iSubItem == 0 && (item->mask & LVIF_IMAGE)) row.image = item->iImage;
        InvalidateRect(list, nullptr, TRUE);
        // Done last because it notifies the parent, whose handler may change the rows and so
        // invalidate the `row` reference.
        if (message == LVM_SETITEMW && (item->mask & LVIF_STATE)) ChangeState(list, index, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || item->iItem < 0 || static_cast<size_t>(item->iItem) >= d.rows.size()) return FALSE;
        const CRow& row = d.rows[static_cast<size_t>(item->iItem)];
        if (item->mask & LVIF_TEXT) CopyText(TextOf(row, item->iSubItem), item->pszText, item->cchTextMax);
        if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
        if (item->mask & LVIF_PARAM) item->lParam = row.param;
        if (item->mask & LVIF_IMAGE) item->iImage = row.image;
        return TRUE;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || wParam >= d.rows.size()) return 0;
        const std::u16string text = TextOf(d.rows[wParam], item->iSubItem);
        CopyText(text, item->pszText, item->cchTextMax);
        // Returns the characters copied, without the terminator, so a cut text reports its cut
        // length.
        return item->pszText && item->cchTextMax > 0
                   ? static_cast<LRESULT>(std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1)))
                   : 0;
    }
    case LVM_DELETEITEM:
        if (wParam >= d.rows.size()) return FALSE;
        d.rows.erase(d.rows.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(list, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        d.rows.clear();
        // With no rows left, the anchor must not point at one, or the next shift range would start
        // from a stale index.
        d.anchor = -1;
        InvalidateRect(list, nullptr, TRUE);
        return TRUE;
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item) return FALSE;
        const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
        // Index -1 addresses every row. The loop reads the size each time, as the notifications
        // may change it.
        if (index == -1) {
            for (int i = 0; i < static_cast<int>(data->rows.size()); ++i) ChangeState(list, i, item->state, item->stateMask);
            return TRUE;
        }
        if (index < 0 || static_cast<size_t>(index) >= d.rows.size()) return FALSE;
        // One focused row: focusing one takes the focus from the others.
        if ((item->stateMask & LVIS_FOCUSED) && (item->state & LVIS_FOCUSED))
            for (int i = 0; i < static_cast<int>(d.rows.size()); ++i)
                if (i != index) ChangeState(list, i, 0, LVIS_FOCUSED);
        return ChangeState(list, index, item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
        return wParam < d.rows.size() ? static_cast<LRESULT>(d.rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
        const int start = static_cast<int>(static_cast<INT_PTR>(wParam));
        const UINT flags = LOWORD(lParam);
        // The search begins after the given row, so -1 starts at row 0 and passing the last result
        // continues from there. With both flags a row must match both; -1 ends the search.
        for (int i = start + 1; i < static_cast<int>(d.rows.size()); ++i) {
            const UINT s = d.rows[static_cast<size_t>(i)].state;
            if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
            if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
            return i;
        }
        return -1;
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || wParam >= d.rows.size()) return FALSE;
        const int top = HeaderHeight(list, d) + static_cast<int>(wParam) * RowHeight(d);
        *r = RECT{0, top, ColumnsWidth(d), top + RowHeight(d)};
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!hit) return -1;
        hit->iSubItem = 0;
        const int row = RowAt(list, d, hit->pt);
        const int width = (d.exStyle & LVS_EX_FULLROWSELECT) ? ColumnsWidth(d)
                                                             : (d.columns.empty() ? 0 : d.columns[0].width);
        if (row < 0 || hit->pt.x < 0 || hit->pt.x >= width) {
            // Below the rows is told apart from the header and the space beside the columns.
            hit->flags = (row < 0 && hit->pt.y >= HeaderHeight(list, d)) ? LVHT_BELOW : LVHT_NOWHERE;
            hit->iItem = -1;
            return -1;
        }
        hit->flags = LVHT_ONITEMLABEL;
        hit->iItem = row;
        int x = 0;
        for (size_t c = 0; c < d.columns.size(); ++c) {
            // Each column covers its left edge but not its right: with widths of 90, x = 150 falls
            // in 90 to 180, subitem 1. A column of width 0 can never match.
            if (hit->pt.x >= x && hit->pt.x < x + d.columns[c].width) hit->iSubItem = static_cast<int>(c);
            x += d.columns[c].width;
        }
        return row;
    }
    case LVM_SETIMAGELIST: {
        if (wParam != LVSIL_SMALL) return 0;
        const HIMAGELIST previous = d.smallImages;
        d.smallImages = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(list, nullptr, TRUE);
        // The earlier list goes back to the caller, who owns it and may now free it.
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETIMAGELIST:
        return wParam == LVSIL_SMALL ? reinterpret_cast<LRESULT>(d.smallImages) : 0;
    case LVM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(d.tips);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(list, &ps);
        Paint(list, ps.hdc, d);
        EndPaint(list, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(list, message, wParam, lParam);
    }
}

// The comma expression makes the registration the initialiser of a constant, so it runs during
// static initialisation. CS_DBLCLKS is required: without it the window would get no
// WM_LBUTTONDBLCLK, and NM_DBLCLK would never be sent.
const bool kRegistered = (PlvAddSystemClass({u"SysListView32", &ListProc, CS_DBLCLKS, 0}), true);

} // namespace
