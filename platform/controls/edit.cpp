// The "Edit" class (platform/controls/controls.h).

#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <cstring>

namespace {

// Implements a text edit control, single-line or multi-line, over a per-window record of UTF-16
// text with an anchor and a caret. Typing, deleting, EM_REPLACESEL and undo go through
// ReplaceSelection, which filters and limits the new text, records the undo, stores the result and
// notifies the parent. WM_SETTEXT replaces the text directly and drops the undo. Lines are not
// stored but found again from the CR LF pairs when needed. Notifications and focus changes run
// foreign code that may destroy the window, so code that goes on afterwards checks IsWindow first.
constexpr size_t kDefaultLimit = 32767;

class CEditData : public CWindowData
{
public:
    std::u16string text;
    size_t anchor = 0; // the selection runs from the anchor to the caret
    // May lie before or after the anchor, so ranges are taken through SelStart and SelEnd. Both
    // are offsets in UTF-16 units.
    size_t caret = 0;
    // Counted in UTF-16 units. Typed text and EM_REPLACESEL obey it; WM_SETTEXT and undo do not.
    size_t limit = kDefaultLimit;
    bool modified = false;
    // The system's one-level undo: the text the last change removed, where it stood, and how
    // many units the change inserted there.
    std::u16string undoText;
    size_t undoPosition = 0;
    // Zero beside a non-empty undoText means a pure deletion, which neighbouring deletions may
    // extend.
    size_t undoInsertCount = 0;
    // Has meaning only while formatSet is true.
    RECT format{};
    bool formatSet = false;
    // Zero shows the text as it is.
    WCHAR passwordChar = 0;
    HFONT font = nullptr;
    bool focused = false;
    // True while a drag started by a button press goes on; losing the capture ends it too.
    bool tracking = false;
};

bool IsMultiline(HWND edit)
{
    return (PlvStyle(edit) & ES_MULTILINE) != 0;
}

// Takes the id and the parent's class together, so an edit that merely has the same id under
// another parent is not treated as part of a combo box.
bool InCombo(HWND edit)
{
    const HWND parent = GetParent(edit);
    return parent && GetDlgCtrlID(edit) == kComboEditId && PlvEqualsNoCase(PlvClassName(parent), u"ComboBox");
}

size_t SelStart(const CEditData& d)
{
    return std::min(d.anchor, d.caret);
}
size_t SelEnd(const CEditData& d)
{
    return std::max(d.anchor, d.caret);
}

RECT FormatRect(HWND edit, const CEditData& d)
{
    if (d.formatSet) return d.format;
    RECT r{};
    GetClientRect(edit, &r);
    r.left += 1;
    r.right -= 1;
    // Keeps the width from going negative: a client 1 wide gives left 1 and right 0, which becomes
    // 1.
    if (r.right < r.left) r.right = r.left;
    return r;
}

// Uses one mask character per UTF-16 unit, so positions in the shown text match those in the real
// text.
std::u16string Shown(const CEditData& d, std::u16string_view text)
{
    if (d.passwordChar) return std::u16string(text.size(), d.passwordChar);
    return std::u16string(text);
}

void EmptyUndo(CEditData& d)
{
    d.undoText.clear();
    d.undoPosition = 0;
    d.undoInsertCount = 0;
}

// The window is checked here because two notifications may follow each other, and the parent can
// destroy the edit during the first.
void Notify(HWND edit, WORD code)
{
    if (IsWindow(edit)) PlvNotifyParent(edit, code);
}

// Has to follow each change of d.text, or the stored copy goes stale.
void KeepStoredText(HWND edit, const CEditData& d)
{
    PlvSetStoredText(edit, d.text);
}

// Replaces the selection (see platform/controls/controls.h). `user` marks what a user typed
// (refused by a read-only edit and ES_NUMBER); `honourLimit` applies the limit and, for a
// single-line edit without ES_AUTOHSCROLL, the width. Answers whether the text changed.
bool ReplaceSelection(HWND edit, const std::shared_ptr<CEditData>& dp, std::u16string insert, bool canUndo,
                      bool honourLimit, bool notify, bool user)
{
    CEditData& d = *dp;
    const DWORD style = PlvStyle(edit);
    if (user && (style & ES_READONLY)) return false;
    // Both case styles change only the ASCII letters.
    if (style & ES_UPPERCASE)
        for (char16_t& c : insert)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (style & ES_LOWERCASE)
        for (char16_t& c : insert)
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (!(style & ES_MULTILINE)) {
        // A single line ends at the first line break.
        const size_t cut = insert.find_first_of(u"\r\n");
        if (cut != std::u16string::npos) insert.resize(cut);
    }
    const size_t s = SelStart(d), e = SelEnd(d);
    bool maxText = false;
    if (honourLimit) {
        // The selected text is about to go, so it does not count. With limit 10, 8 units of text
        // and 3 selected, 5 are kept and 5 more fit.
        const size_t kept = d.text.size() - (e - s);
        // WM_SETTEXT can leave more text than the limit allows; the test keeps the unsigned
        // subtraction from wrapping.
        const size_t available = d.limit > kept ? d.limit - kept : 0;
        if (insert.size() > available) {
            insert.resize(available);
            maxText = true;
        }
        if (!(style & (ES_MULTILINE | ES_AUTOHSCROLL))) {
            const RECT f = FormatRect(edit, d);
            const int room = f.right - f.left;
            std::u16string candidate = d.text.substr(0, s) + insert + d.text.substr(e);
            // Drops inserted units from the end until the whole line fits, measured as shown, mask
            // included. Existing text is never cut, so the loop also ends when nothing is left to
            // insert.
            while (!insert.empty() && PlvTextWidth(d.font, Shown(d, candidate)) > room) {
                insert.pop_back();
                candidate = d.text.substr(0, s) + insert + d.text.substr(e);
                maxText = true;
            }
        }
    }
    if (maxText) {
        Notify(edit, EN_MAXTEXT);
        if (!IsWindow(edit)) return false;
    }
    // An insertion cut down to nothing still goes on when there is a selection, which is then
    // deleted.
    if (insert.empty() && s == e) return false;
    const std::u16string removed = d.text.substr(s, e - s);
    if (canUndo) {
        if (!removed.empty()) {
            // Repeated Delete keeps the same start. In "abcd" with the caret at 1, removing "b"
            // and then "c" builds "bc" at position 1.
            if (!d.undoInsertCount && !d.undoText.empty() && s == d.undoPosition) {
                d.undoText += removed; // deleted forward again
            } else if (!d.undoInsertCount && !d.undoText.empty() && e == d.undoPosition) {
                // Repeated Backspace ends where the last removal began. In "abcd" with the caret
                // at 3, "c" goes and then "b", giving "bc" with the position moved from 2 to 1.
                d.undoText = removed + d.undoText; // deleted backward again
                d.undoPosition = s;
            } else {
                d.undoText = removed;
                d.undoPosition = s;
            }
            d.undoInsertCount = 0;
        }
        if (!insert.empty()) {
            // True for text that replaces a selection, whose position was set just above, and for
            // typing on at the end of the last insertion. Replacing "cat" with "x" records "cat"
            // and a count of 1; typing "y" next makes the count 2. An insertion elsewhere starts a
            // new record.
            if (s == d.undoPosition || (d.undoInsertCount && s == d.undoPosition + d.undoInsertCount)) {
                d.undoInsertCount += insert.size();
            } else {
                d.undoPosition = s;
                d.undoInsertCount = insert.size();
                d.undoText.clear();
            }
        }
    } else {
        // An older record would point at positions this change has moved, so it is dropped.
        EmptyUndo(d);
    }
    d.text = d.text.substr(0, s) + insert + d.text.substr(e);
    d.anchor = d.caret = s + insert.size();
    // Stored before the notifications, so that a parent reading the text in its handler gets the
    // new one.
    KeepStoredText(edit, d);
    if (notify) {
        d.modified = true;
        Notify(edit, EN_UPDATE);
        Notify(edit, EN_CHANGE);
    }
    return true;
}

// Selects what the last change inserted and replaces it with what that change removed.
// ReplaceSelection records this as a change of its own, so a second undo brings the first state
// back.
bool Undo(HWND edit, const std::shared_ptr<CEditData>& dp)
{
    CEditData& d = *dp;
    if (d.undoText.empty() && !d.undoInsertCount) return false;
    // Copied because EmptyUndo clears it below.
    const std::u16string text = d.undoText;
    const size_t position = std::min(d.undoPosition, d.text.size());
    const size_t end = std::min(position + d.undoInsertCount, d.text.size());
    d.anchor = position;
    d.caret = end;
    // The old record must be gone before the replacement, or ReplaceSelection could join the two.
    EmptyUndo(d);
    // Neither the limit nor the read-only style holds the restored text back.
    ReplaceSelection(edit, dp, text, true, false, true, false);
    if (!IsWindow(edit)) return true;
    // Selects the restored text using the record just made. If "x" had replaced "cat" at 0, the
    // count is now 3 and the selection runs from 0 to 3.
    d.anchor = d.undoPosition;
    d.caret = std::min(d.undoPosition + d.undoInsertCount, d.text.size());
    return true;
}

// Lines of a multi-line edit: the starts of the lines, ending at CR LF.
std::vector<size_t> LineStarts(const std::u16string& text)
{
    // There is always at least one line, so callers may use size() - 1. "ab\r\ncd" gives 0 and 4;
    // a trailing CR LF adds an empty last line, and a lone CR or LF breaks nothing.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n') starts.push_back(i + 2);
    return starts;
}

// Picks the last line starting at or before the index. An index past the text falls in the last
// line, and one between CR and LF in the line they end.
size_t LineOf(const std::vector<size_t>& starts, size_t index)
{
    size_t line = 0;
    while (line + 1 < starts.size() && starts[line + 1] <= index) ++line;
    return line;
}

size_t LineEnd(const std::u16string& text, const std::vector<size_t>& starts, size_t line)
{
    // The next line's start less the two units of CR LF.
    return line + 1 < starts.size() ? starts[line + 1] - 2 : text.size();
}

// Treats CR LF as one step, so the caret does not stop between the two; Next does the same
// forwards.
size_t Previous(const std::u16string& text, size_t at)
{
    if (at == 0) return 0;
    if (at >= 2 && text[at - 2] == u'\r' && text[at - 1] == u'\n') return at - 2;
    return at - 1;
}

size_t Next(const std::u16string& text, size_t at)
{
    if (at >= text.size()) return text.size();
    if (at + 1 < text.size() && text[at] == u'\r' && text[at + 1] == u'\n') return at + 2;
    return at + 1;
}

// The character boundary nearest to a point of the client area.
size_t IndexFromPoint(HWND edit, const CEditData& d, POINT p)
{
    const RECT f = FormatRect(edit, d);
    size_t from = 0, to = d.text.size();
    if (IsMultiline(edit)) {
        const std::vector<size_t> starts = LineStarts(d.text);
        // At least 1, since the row is found by dividing by it.
        const int height = std::max(PlvFontHeight(d.font), 1);
        // A point above the text counts as the first row, and the next step takes one below it to
        // the last line.
        const int row = std::max(0, static_cast<int>(p.y - f.top)) / height;
        const size_t line = std::min(static_cast<size_t>(row), starts.size() - 1);
        from = starts[line];
        to = LineEnd(d.text, starts, line);
    }
    const int x = p.x - f.left;
    size_t best = from;
    int bestDistance = std::abs(x);
    // Measures the line's prefix at each boundary and keeps the closest. With characters 10 wide,
    // x = 14 is 4 from the first boundary and 6 from the second, so the first wins. An equal
    // distance keeps the earlier one.
    for (size_t i = from + 1; i <= to; ++i) {
        const int w = PlvTextWidth(d.font, Shown(d, std::u16string_view(d.text).substr(from, i - from)));
        const int distance = std::abs(x - w);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Leaving the anchor where it is extends the selection; moving it along clears the selection.
void MoveCaret(CEditData& d, size_t to, bool extend)
{
    d.caret = std::min(to, d.text.size());
    if (!extend) d.anchor = d.caret;
}

LRESULT DialogCode(HWND edit, LPARAM lParam)
{
    // DLGC_HASSETSEL tells a dialog that the text can be selected with EM_SETSEL.
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Null when the dialog manager asks in general rather than about one key message.
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    if (IsMultiline(edit)) {
        code |= DLGC_WANTALLKEYS;
        if (m && m->message == WM_KEYDOWN) {
            const bool wantReturn = (PlvStyle(edit) & ES_WANTRETURN) != 0;
            // These keys are left to the dialog, for its default button, tab order and cancelling.
            // ES_WANTRETURN keeps Enter for the edit.
            if ((m->wParam == VK_RETURN && !wantReturn) || m->wParam == VK_TAB || m->wParam == VK_ESCAPE)
                code &= ~DLGC_WANTALLKEYS;
        }
    }
    // With the list dropped, Enter and Escape come here and KeyDown passes them to the combo box
    // instead of the dialog acting on them. DLGC_WANTMESSAGE is the same bit as DLGC_WANTALLKEYS,
    // so this has to follow the clearing above.
    if (m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE) && InCombo(edit) &&
        SendMessageW(GetParent(edit), CB_GETDROPPEDSTATE, 0, 0))
        code |= DLGC_WANTMESSAGE;
    return code;
}

void ForwardToCombo(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    SendMessageW(GetParent(edit), message, wParam, lParam);
}

LRESULT KeyDown(HWND edit, const std::shared_ptr<CEditData>& dp, WPARAM key, LPARAM lParam)
{
    CEditData& d = *dp;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool multiline = IsMultiline(edit);
    const bool combo = InCombo(edit);
    switch (key) {
    case VK_LEFT:
        // Without Shift, a selection collapses to the side of the arrow and the caret does not
        // move beyond it.
        if (!shift && d.anchor != d.caret) MoveCaret(d, SelStart(d), false);
        else MoveCaret(d, Previous(d.text, d.caret), shift);
        return 0;
    case VK_RIGHT:
        if (!shift && d.anchor != d.caret) MoveCaret(d, SelEnd(d), false);
        else MoveCaret(d, Next(d.text, d.caret), shift);
        return 0;
    case VK_HOME:
    case VK_END: {
        size_t to = key == VK_HOME ? 0 : d.text.size();
        if (multiline) {
            const std::vector<size_t> starts = LineStarts(d.text);
            const size_t line = LineOf(starts, d.caret);
            to = key == VK_HOME ? starts[line] : LineEnd(d.text, starts, line);
        }
        MoveCaret(d, to, shift);
        return 0;
    }
    case VK_UP:
    case VK_DOWN:
        if (multiline) {
            const std::vector<size_t> starts = LineStarts(d.text);
            const size_t line = LineOf(starts, d.caret);
            // A count of units, not a width, and it is not remembered: going from column 8 to a
            // line of 3 puts the caret at its end, and the next move starts from column 3.
            const size_t column = d.caret - starts[line];
            if ((key == VK_UP && line == 0) || (key == VK_DOWN && line + 1 >= starts.size())) return 0;
            const size_t target = key == VK_UP ? line - 1 : line + 1;
            MoveCaret(d, std::min(starts[target] + column, LineEnd(d.text, starts, target)), shift);
        } else if (combo) {
            ForwardToCombo(edit, WM_KEYDOWN, key, lParam);
        }
        return 0;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_F4:
        if (combo) ForwardToCombo(edit, WM_KEYDOWN, key, lParam);
        return 0;
    case VK_RETURN:
    case VK_ESCAPE:
        if (combo) ForwardToCombo(edit, WM_KEYDOWN, key, lParam);
        return 0;
    case VK_DELETE:
        // Tested before the selection is widened, or a refused key would leave the next character
        // selected.
        if (PlvStyle(edit) & ES_READONLY) return 0;
        if (d.anchor == d.caret) {
            d.anchor = d.caret;
            // Selects the character to remove. At the end of the text the selection stays empty,
            // and ReplaceSelection then changes nothing and sends nothing.
            d.caret = Next(d.text, d.caret);
        }
        ReplaceSelection(edit, dp, u"", true, false, true, true);
        return 0;
    default:
        return DefWindowProcW(edit, WM_KEYDOWN, key, lParam);
    }
}

void Char(HWND edit, const std::shared_ptr<CEditData>& dp, WCHAR c)
{
    CEditData& d = *dp;
    const DWORD style = PlvStyle(edit);
    switch (c) {
    case 0x01: // Control+A
        d.anchor = 0;
        d.caret = d.text.size();
        return;
    case 0x1A: // Control+Z
        Undo(edit, dp);
        return;
    case 0x08: // Backspace
        // Comes first for the same reason as with the Delete key.
        if (style & ES_READONLY) return;
        if (d.anchor == d.caret) {
            d.anchor = d.caret;
            d.caret = Previous(d.text, d.caret);
        }
        ReplaceSelection(edit, dp, u"", true, false, true, true);
        return;
    case u'\r':
        // Enter puts in the CR LF pair by which LineStarts finds lines.
        if ((style & ES_MULTILINE) && !(style & ES_READONLY)) ReplaceSelection(edit, dp, u"\r\n", true, true, true, true);
        return;
    case u'\t':
        if ((style & ES_MULTILINE) && !(style & ES_READONLY)) ReplaceSelection(edit, dp, u"\t", true, true, true, true);
        return;
    default:
        break;
    }
    // The remaining control characters are dropped, such as 0x03 from Control+C.
    if (c < 0x20) return;
    // Only typed characters meet this test; EM_REPLACESEL does not pass through here.
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9')) return;
    ReplaceSelection(edit, dp, std::u16string(1, c), true, true, true, true);
}

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto data = std::make_shared<CEditData>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // An ordinal title is a number in place of a pointer and must not be read as a string.
        if (cs && cs->lpszName && !PlvOrdinalTitle(cs->lpszName)) data->text = cs->lpszName;
        if (cs && (cs->style & ES_PASSWORD)) data->passwordChar = u'*';
        PlvSetWindowData(edit, data);
        KeepStoredText(edit, *data);
        return TRUE;
    }
    // The shared pointer keeps the record alive for the whole message, even when a notification
    // destroys the window.
    const std::shared_ptr<CEditData> data = PlvWindowData<CEditData>(edit);
    if (!data) return DefWindowProcW(edit, message, wParam, lParam);
    CEditData& d = *data;
    switch (message) {
    case WM_GETDLGCODE:
        return DialogCode(edit, lParam);
    case WM_SETTEXT: {
        d.text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
        if (!IsMultiline(edit)) {
            const size_t cut = d.text.find_first_of(u"\r\n");
            if (cut != std::u16string::npos) d.text.resize(cut);
        }
        d.anchor = d.caret = 0;
        EmptyUndo(d);
        d.modified = false;
        KeepStoredText(edit, d);
        // Only a single-line edit reports a text set this way.
        if (!IsMultiline(edit)) {
            Notify(edit, EN_UPDATE);
            Notify(edit, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        // A size of 0 has no room for the terminator, and wParam - 1 would wrap to a huge count. A
        // size of 5 copies at most 4 units and the closing zero.
        if (wParam == 0 || !lParam) return 0;
        const size_t n = std::min(d.text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(reinterpret_cast<LPWSTR>(lParam), d.text.data(), n * sizeof(WCHAR));
        reinterpret_cast<LPWSTR>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(d.text.size());
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_SETFOCUS:
        d.focused = true;
        Notify(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        d.focused = false;
        Notify(edit, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        Char(edit, data, static_cast<WCHAR>(wParam));
        return 0;
    case WM_KEYDOWN:
        return KeyDown(edit, data, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt with an up or down arrow arrives as a system key, so KeyDown does not see it.
        if (InCombo(edit) && (wParam == VK_DOWN || wParam == VK_UP)) {
            ForwardToCombo(edit, message, wParam, lParam);
            return 0;
        }
        return DefWindowProcW(edit, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        if (!d.focused) {
            SetFocus(edit);
            // The focus change notifies other windows, which may destroy the edit.
            if (!IsWindow(edit)) return 0;
        }
        const size_t at = IndexFromPoint(edit, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        MoveCaret(d, at, (wParam & MK_SHIFT) != 0);
        d.tracking = true;
        // With the capture, the drag keeps selecting when the pointer leaves the window.
        SetCapture(edit);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.tracking && GetCapture() == edit)
            MoveCaret(d, IndexFromPoint(edit, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
        return 0;
    case WM_LBUTTONUP:
        if (d.tracking) {
            // Cleared before the release, which itself sends WM_CAPTURECHANGED.
            d.tracking = false;
            if (GetCapture() == edit) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const size_t at = IndexFromPoint(edit, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // A word is a run without blanks or line breaks, punctuation included. The size test ends
        // the forward search at the end of the text. In "ab cd" a double click at 2 selects "ab".
        const auto isWord = [&](size_t i) { return i < d.text.size() && d.text[i] != u' ' && d.text[i] != u'\t' &&
                                                   d.text[i] != u'\r' && d.text[i] != u'\n'; };
        size_t s = at, e = at;
        while (s > 0 && isWord(s - 1)) --s;
        while (isWord(e)) ++e;
        d.anchor = s;
        d.caret = e;
        return 0;
    }
    case WM_CAPTURECHANGED:
        d.tracking = false;
        return 0;
    case EM_GETSEL: {
        const size_t s = SelStart(d), e = SelEnd(d);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(s);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e);
        // The result has 16 bits for each end, so larger positions show as 0xFFFF; the pointers
        // above receive the full values.
        return MAKELONG(static_cast<WORD>(std::min<size_t>(s, 0xFFFF)), static_cast<WORD>(std::min<size_t>(e, 0xFFFF)));
    }
    case EM_SETSEL: {
        // Signed, so that -1 can be recognised.
        const auto start = static_cast<INT_PTR>(wParam), end = static_cast<INT_PTR>(lParam);
        if (start == -1) {
            d.anchor = d.caret; // no selection, the caret stays
            return 0;
        }
        const size_t length = d.text.size();
        const size_t s = start < 0 ? 0 : std::min(static_cast<size_t>(start), length);
        // A negative end means the end of the text, so 0 and -1 select everything. The two are not
        // swapped when the start is greater; the caret goes to the end given.
        const size_t e = end < 0 ? length : std::min(static_cast<size_t>(end), length);
        d.anchor = s;
        d.caret = e;
        return 0;
    }
    // Not marked as user input, so it also works on a read-only edit, though the limit still
    // applies.
    case EM_REPLACESEL:
        ReplaceSelection(edit, data, lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string(),
                         wParam != 0, true, true, false);
        return 0;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit of the edit's kind. Text already longer is not cut.
        d.limit = wParam ? static_cast<size_t>(wParam) : (IsMultiline(edit) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(d.limit);
    case EM_SETREADONLY:
        if (wParam) PlvSetStyleBits(edit, ES_READONLY, 0);
        else PlvSetStyleBits(edit, 0, ES_READONLY);
        return TRUE;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lParam) {
            // The rectangle is copied; a null one goes back to the one derived from the client
            // area.
            d.format = *reinterpret_cast<const RECT*>(lParam);
            d.formatSet = true;
        } else {
            d.formatSet = false;
        }
        return 0;
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(edit, d);
        return 0;
    case EM_GETMODIFY:
        return d.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        d.modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return (!d.undoText.empty() || d.undoInsertCount) ? TRUE : FALSE;
    case EM_UNDO:
    case 0x0304: // WM_UNDO
        return Undo(edit, data) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        EmptyUndo(d);
        return 0;
    case EM_SETPASSWORDCHAR:
        d.passwordChar = static_cast<WCHAR>(wParam);
        if (wParam) PlvSetStyleBits(edit, ES_PASSWORD, 0);
        else PlvSetStyleBits(edit, 0, ES_PASSWORD);
        return 0;
    case EM_GETPASSWORDCHAR:
        return d.passwordChar;
    case EM_SCROLLCARET:
        return TRUE;
    case EM_GETLINECOUNT:
        return IsMultiline(edit) ? static_cast<LRESULT>(LineStarts(d.text).size()) : 1;
    case EM_LINEINDEX: {
        if (!IsMultiline(edit)) return wParam == 0 || static_cast<INT_PTR>(wParam) == -1 ? 0 : -1;
        const std::vector<size_t> starts = LineStarts(d.text);
        const auto line = static_cast<INT_PTR>(wParam);
        if (line == -1) return static_cast<LRESULT>(starts[LineOf(starts, d.caret)]);
        return line >= 0 && static_cast<size_t>(line) < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
    }
    case EM_LINEFROMCHAR: {
        if (!IsMultiline(edit)) return 0;
        const std::vector<size_t> starts = LineStarts(d.text);
        const auto at = static_cast<INT_PTR>(wParam);
        // A negative index asks for the line where the selection starts.
        return static_cast<LRESULT>(LineOf(starts, at < 0 ? SelStart(d) : static_cast<size_t>(at)));
    }
    case EM_LINELENGTH: {
        if (!IsMultiline(edit)) return static_cast<LRESULT>(d.text.size());
        const std::vector<size_t> starts = LineStarts(d.text);
        const auto at = static_cast<INT_PTR>(wParam);
        const size_t line = LineOf(starts, at < 0 ? d.caret : static_cast<size_t>(at));
        // The CR LF is not counted.
        return static_cast<LRESULT>(LineEnd(d.text, starts, line) - starts[line]);
    }
    case EM_GETLINE: {
        if (!lParam) return 0;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        WORD room = 0;
        // On entry the buffer's first WORD holds its capacity in units, so it has to be read
        // before the text overwrites it.
        std::memcpy(&room, out, sizeof(room));
        size_t from = 0, to = d.text.size();
        if (IsMultiline(edit)) {
            const std::vector<size_t> starts = LineStarts(d.text);
            if (wParam >= starts.size()) return 0;
            from = starts[wParam];
            to = LineEnd(d.text, starts, wParam);
        }
        // No terminator is written; the caller goes by the returned count.
        const size_t n = std::min<size_t>(to - from, room);
        std::memcpy(out, d.text.data() + from, n * sizeof(WCHAR));
        return static_cast<LRESULT>(n);
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint clear the update region, without which WM_PAINT would keep
        // coming.
        BeginPaint(edit, &ps);
        const HWND parent = GetParent(edit);
        // A read-only or disabled edit asks its parent for the colours of a static control.
        const bool asStatic = (PlvStyle(edit) & ES_READONLY) || !IsWindowEnabled(edit);
        if (parent)
            SendMessageW(parent, asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(ps.hdc),
                         reinterpret_cast<LPARAM>(edit));
        EndPaint(edit, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(edit, message, wParam, lParam);
    }
}

// Runs during static initialisation. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive at all.
const bool kRegistered = (PlvAddSystemClass({u"Edit", &EditProc, CS_DBLCLKS | CS_PARENTDC, 0}), true);

} // namespace
