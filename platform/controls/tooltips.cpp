// Tool tips "tooltips_class32", and InitCommonControlsEx (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/gdi/real_font.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstring>

namespace {

// Timer ids of the tip window. The initial timer is set when the pointer reaches a tool and fires
// Show, the auto-pop timer is set at the end of Show and fires Pop.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;
// While a tool is under the pointer the tip looks, this often, whether the pointer has left it
// for a window that tells it nothing.
constexpr UINT_PTR kLeaveTimer = 3;
// In milliseconds, the period of kLeaveTimer.
constexpr UINT kLeaveCheck = 100;
// Counted in UTF-16 units. It bounds both the text copied from a caller's pointer and the buffer a
// string resource is loaded into.
constexpr size_t kMaxTipText = 1024;

// One registered tool. The pair of window and id identifies it, and FindTool looks it up by that
// pair, so two tools of one window need different ids. Its text has three forms, told apart by
// callback first, then a non-zero stringId, then text.
struct CTool
{
    UINT flags = 0;
    // The window that gets the WM_NOTIFY messages, even when the tool itself is another window
    // named by id.
    HWND window = nullptr;
    // A number of the owner's choosing, or with TTF_IDISHWND the handle of the window that is the
    // tool.
    UINT_PTR id = 0;
    // In client coordinates of window. Hit tests read it just for tools without TTF_IDISHWND; for
    // the others the whole window counts.
    RECT rect{};
    HINSTANCE instance = nullptr;
    bool callback = false;
    WORD stringId = 0; // a string resource of `instance`
    std::u16string text;
    LPARAM lParam = 0;
};

// The state of one tip window, created at WM_NCCREATE. Mouse messages arrive through
// TTM_RELAYEVENT and choose current; a timer then leads to Show, which resolves and measures the
// text, and Paint draws what Show stored. Messages sent to a tool's window can come back into
// TipProc and change this state, so code that sends one must look at tools and current again
// afterwards.
class CTipData : public CWindowData
{
public:
    std::vector<CTool> tools;
    // An index into tools, -1 for none. It is set even while no tip is shown, and TTM_DELTOOLW has
    // to shift it when an earlier tool is erased.
    int current = -1; // the tool under the pointer
    bool shown = false;
    bool active = true;
    // In pixels. A value above 0 breaks the text into lines of that width; 0 or less keeps it on a
    // single line.
    int maxWidth = -1;
    UINT initialDelay = 500;
    UINT autoPopDelay = 5000;
    // The text Show measured last, with prefixes already removed. Paint draws this copy, so the
    // drawn text matches the window's size even if the tool's own text has changed since.
    std::u16string shownText;
};

// The window a tool sees the pointer over.
HWND ToolWindow(const CTool& t)
{
    // With TTF_IDISHWND the id is itself a window handle, and t.window is then just the receiver
    // of notifications.
    return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.window;
}

// Returns the index of the tool, or -1. An index holds only until tools changes, so it must be
// looked up again after a message has been sent out.
int FindTool(const CTipData& d, HWND window, UINT_PTR id)
{
    for (size_t i = 0; i < d.tools.size(); ++i)
        if (d.tools[i].window == window && d.tools[i].id == id) return static_cast<int>(i);
    return -1;
}

// Copies a caller's structure of any accepted size into a full one. Callers built for an older,
// shorter layout are accepted from TTTOOLINFOW_V1_SIZE up; a null pointer or a smaller size is
// refused.
bool ReadInfo(LPARAM lParam, TTTOOLINFOW& info)
{
    const auto* in = reinterpret_cast<const TTTOOLINFOW*>(lParam);
    if (!in || in->cbSize < TTTOOLINFOW_V1_SIZE) return false;
    // Zeroed first, so that fields beyond a short caller's cbSize read as 0 or null.
    info = TTTOOLINFOW{};
    // The smaller size wins: a short structure is not read past its end, and a longer one does not
    // overrun info. info.cbSize keeps the caller's value, which TTM_ADDTOOLW tests later.
    std::memcpy(&info, in, std::min<size_t>(in->cbSize, sizeof(info)));
    return true;
}

// Copies up to the terminator or `most` units, whichever comes first, so the source need not be
// terminated within that length. Null gives an empty string.
std::u16string Bounded(LPCWSTR text, size_t most)
{
    std::u16string out;
    for (size_t i = 0; text && i < most && text[i]; ++i) out.push_back(text[i]);
    return out;
}

// Sets the tool to one of the three text forms and clears the other two, so nothing of an earlier
// text remains. The caller stores the instance itself, as a string id means nothing without it.
void SetText(CTool& tool, const TTTOOLINFOW& info)
{
    // LPSTR_TEXTCALLBACKW is a marker value and not a pointer, so it has to be sorted out before
    // anything reads through lpszText.
    tool.callback = info.lpszText == LPSTR_TEXTCALLBACKW;
    tool.stringId = 0;
    tool.text.clear();
    if (tool.callback) return;
    // A pointer whose value fits in 16 bits is a resource id. The resource is loaded at each use,
    // not here.
    if (info.lpszText && IS_INTRESOURCE(info.lpszText)) {
        tool.stringId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(info.lpszText));
        return;
    }
    tool.text = Bounded(info.lpszText, kMaxTipText);
}

std::u16string StringResource(HINSTANCE instance, WORD id)
{
    WCHAR buffer[kMaxTipText];
    const int n = LoadStringW(instance, id, buffer, static_cast<int>(kMaxTipText));
    // LoadStringW returns the length without the terminator, and 0 when there is no such string,
    // which gives an empty text.
    return std::u16string(buffer, static_cast<size_t>(std::max(n, 0)));
}

// The text a tool shows now: its own, its string resource, or what its window answers.
std::u16string ResolveText(HWND tip, CTipData& d, int index)
{
    // This reference must not be used after the SendMessageW below: the tool's window may add or
    // delete tools while it answers, and the vector may move.
    CTool& tool = d.tools[static_cast<size_t>(index)];
    if (!tool.callback) return tool.stringId ? StringResource(tool.instance, tool.stringId) : tool.text;
    NMTTDISPINFOW di{};
    // The window may write into szText, point lpszText at a buffer of its own, or give a string id
    // with hinst. Starting at szText makes the first way work without touching lpszText.
    di.lpszText = di.szText;
    di.uFlags = static_cast<int>(tool.flags);
    di.lParam = tool.lParam;
    // Copied before the message goes out, to find the tool again afterwards.
    const UINT_PTR id = tool.id;
    const HWND to = tool.window;
    di.hdr.hwndFrom = tip;
    di.hdr.idFrom = id;
    di.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(to, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&di));
    // The answering window may have destroyed the tip. The empty text makes no difference to Show,
    // which tests IsWindow itself.
    if (!IsWindow(tip)) return {};
    std::u16string text;
    // The answer may have filled the buffer to its last unit, so a terminator is forced there.
    di.szText[std::size(di.szText) - 1] = 0;
    if (di.hinst && di.lpszText && IS_INTRESOURCE(di.lpszText))
        text = StringResource(di.hinst, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(di.lpszText)));
    else if (di.lpszText == di.szText)
        text = Bounded(di.szText, std::size(di.szText));
    else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKW)
        text = Bounded(di.lpszText, kMaxTipText);
    // The tool may have gone while its window answered.
    const int again = FindTool(d, to, id);
    // TTF_DI_SETITEM asks to keep the answer: the tool turns into a plain text tool and its window
    // is not asked again.
    if (again >= 0 && (di.uFlags & TTF_DI_SETITEM)) {
        d.tools[static_cast<size_t>(again)].callback = false;
        d.tools[static_cast<size_t>(again)].text = text;
    }
    return text;
}

// Hides the tip and sends TTN_POP if it was shown. The timers are stopped in either case, so it
// also cancels a tip still waiting for its delay. It leaves current and the leave timer alone;
// callers that change current do so after this call, because the notification goes to the tool
// current names.
void Pop(HWND tip, CTipData& d)
{
    KillTimer(tip, kInitialTimer);
    KillTimer(tip, kAutoPopTimer);
    if (!d.shown) return;
    // Cleared before the messages below, so a Pop that comes in while they are handled returns
    // early and TTN_POP is not sent twice.
    d.shown = false;
    SetWindowPos(tip, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (d.current >= 0 && d.current < static_cast<int>(d.tools.size())) {
        // A copy, as the receiver may change the tools vector during the message.
        const CTool tool = d.tools[static_cast<size_t>(d.current)];
        NMHDR header{tip, tool.id, TTN_POP};
        SendMessageW(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }
}

// Resolves, measures and places the tip for the current tool, then sends TTN_SHOW and starts the
// auto-pop timer. It is also used to refresh a tip already on screen when its text changes, and
// then moves it to the pointer's present place.
void Show(HWND tip, const std::shared_ptr<CTipData>& dp)
{
    CTipData& d = *dp;
    if (d.current < 0 || d.current >= static_cast<int>(d.tools.size()) || !d.active) return;
    std::u16string text = ResolveText(tip, d, d.current);
    // Asking for the text may have destroyed the tip or deleted the current tool.
    if (!IsWindow(tip) || d.current < 0) return;
    if (!(PlvStyle(tip) & TTS_NOPREFIX)) text = PlvWithoutPrefixes(text);
    d.shownText = text;
    PlvSetStoredText(tip, text);
    // A tool without text shows nothing, and a tip still up from before is taken down.
    if (text.empty()) {
        Pop(tip, d);
        return;
    }
    // Laid out as the tip draws it: broken into lines no wider than the maximum width.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
    // The screen's device context is enough for measuring. The tip's font is selected into it,
    // since Paint uses the same one.
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    // With no maximum width, 0x7FFF serves as a width that a single line is not expected to reach.
    // DT_CALCRECT then sets r to the size the text needs.
    RECT r{0, 0, d.maxWidth > 0 ? d.maxWidth : 0x7FFF, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | (d.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    const POINT at = PlvCursor();
    const int height = GetSystemMetrics(SM_CYCURSOR);
    // Set before SetWindowPos, so messages handled during that call already see the tip as shown.
    d.shown = true;
    // Placed below the pointer's hot spot by three quarters of the cursor height: 24 pixels for a
    // cursor of 32. The extra 8 and 4 pixels are the margins Paint leaves, 4 at each side and 2
    // above and below.
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y + height * 3 / 4, r.right + 8, r.bottom + 4, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (!IsWindow(tip)) return;
    if (d.current >= 0 && d.current < static_cast<int>(d.tools.size())) {
        const CTool tool = d.tools[static_cast<size_t>(d.current)];
        NMHDR header{tip, tool.id, TTN_SHOW};
        SendMessageW(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
    }
    // Setting a timer with the same id restarts it, so a refreshed tip gets its full time again.
    if (IsWindow(tip)) SetTimer(tip, kAutoPopTimer, d.autoPopDelay, nullptr);
}

// Whether the pointer is still over a tool.
bool PointerOn(const CTool& t)
{
    const POINT at = PlvCursor();
    const HWND under = WindowFromPoint(at);
    const HWND window = ToolWindow(t);
    if (!under || !window) return false;
    // Child windows count as part of the tool, so moving onto a control inside it does not end the
    // tip.
    if (t.flags & TTF_IDISHWND) return under == window || IsChild(window, under);
    POINT p = at;
    ScreenToClient(window, &p);
    // A tool given by a rectangle needs its very window under the pointer; a child window covering
    // the rectangle ends it.
    return under == window && PtInRect(&t.rect, p);
}

// The tool under the pointer for a mouse message of `window`.
int ToolAt(const CTipData& d, HWND window, LPARAM lParam)
{
    // The message carries client coordinates of `window`, the same system as the tools'
    // rectangles. Where rectangles overlap, the tool added first wins.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    for (size_t i = 0; i < d.tools.size(); ++i) {
        const CTool& t = d.tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == window) return static_cast<int>(i);
        } else if (t.window == window && PtInRect(&t.rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Follows the pointer from the mouse messages of the tools' windows, which reach the tip through
// TTM_RELAYEVENT. A change of tool pops the old tip and starts the delay for the new one; messages
// other than those listed have no effect.
void Relay(HWND tip, const std::shared_ptr<CTipData>& dp, const MSG& m)
{
    CTipData& d = *dp;
    switch (m.message) {
    case WM_MOUSEMOVE: {
        const int tool = ToolAt(d, m.hwnd, m.lParam);
        // Movement within one tool changes nothing, so the initial delay runs from the moment the
        // tool was entered and is not restarted by each move.
        if (tool == d.current) return;
        // Must come before current changes, as TTN_POP goes to the tool being left.
        Pop(tip, d);
        d.current = tool;
        if (tool >= 0 && d.active) {
            SetTimer(tip, kInitialTimer, d.initialDelay, nullptr);
            SetTimer(tip, kLeaveTimer, kLeaveCheck, nullptr);
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSELEAVE:
        Pop(tip, d);
        // After a button message current stays, so further moves over the same tool do not bring
        // the tip back; the pointer has to leave the tool first. Leaving the window clears it, so
        // coming back starts a new delay.
        if (m.message == WM_MOUSELEAVE) d.current = -1;
        return;
    default:
        return;
    }
}

// Fills the caller's structure in place and leaves its lpszText untouched. A null or too short
// structure is ignored.
void FillInfo(const CTool& t, TTTOOLINFOW* out)
{
    if (!out || out->cbSize < TTTOOLINFOW_V1_SIZE) return;
    out->uFlags = t.flags;
    out->hwnd = t.window;
    out->uId = t.id;
    out->rect = t.rect;
    out->hinst = t.instance;
    // A structure of the first layout ends before lParam, and writing it would go past the
    // caller's memory.
    if (out->cbSize >= TTTOOLINFOW_V2_SIZE) out->lParam = t.lParam;
}

// The tip: its text in the info colours inside a thin frame, laid out as it was measured.
void Paint(HWND tip, HDC dc, const CTipData& d)
{
    RECT c{};
    GetClientRect(tip, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
    const auto font = reinterpret_cast<HFONT>(SendMessageW(tip, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    // These margins must agree with the 8 and 4 pixels Show adds to the measured size, or the text
    // is clipped or wrapped differently.
    RECT text{c.left + 4, c.top + 2, c.right - 4, c.bottom - 2};
    DrawTextW(dc, d.shownText.c_str(), static_cast<int>(d.shownText.size()), &text,
              DT_NOPREFIX | (d.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, previous);
}

// The window procedure. The data is attached at WM_NCCREATE; messages without data go to the
// default procedure. The local shared pointer keeps the data alive until the call returns, even if
// a notification destroys the window meanwhile.
LRESULT TipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(tip, std::make_shared<CTipData>());
    const std::shared_ptr<CTipData> data = PlvWindowData<CTipData>(tip);
    if (!data) return DefWindowProcW(tip, message, wParam, lParam);
    CTipData& d = *data;
    switch (message) {
    case WM_NCHITTEST:
        // Mouse input passes to the windows of the same thread beneath, so a tip lying over its
        // tool does not take the pointer from it.
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_DESTROY:
        // Takes back the relays made in TTM_ADDTOOLW, as the tools' windows may outlive the tip.
        for (const CTool& t : d.tools)
            if (t.flags & TTF_SUBCLASS) PlvRemoveRelay(ToolWindow(t), tip);
        return 0;
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // A window timer repeats until killed, and this delay is to run just once per tool.
            KillTimer(tip, kInitialTimer);
            Show(tip, data);
        } else if (wParam == kAutoPopTimer) {
            Pop(tip, d);
        } else if (wParam == kLeaveTimer) {
            // The index is tested first because tools may have been deleted since the timer was
            // set. While the pointer is still on the tool, the timer goes on.
            if (d.current >= 0 && d.current < static_cast<int>(d.tools.size()) &&
                PointerOn(d.tools[static_cast<size_t>(d.current)]))
                return 0;
            KillTimer(tip, kLeaveTimer);
            Pop(tip, d);
            d.current = -1;
        }
        return 0;
    case TTM_ADDTOOLW: {
        TTTOOLINFOW info;
        if (!ReadInfo(lParam, info)) return FALSE;
        CTool tool;
        tool.flags = info.uFlags;
        tool.window = info.hwnd;
        tool.id = info.uId;
        tool.rect = info.rect;
        tool.instance = info.hinst;
        // A caller of the first layout has no lParam to give.
        tool.lParam = info.cbSize >= TTTOOLINFOW_V2_SIZE ? info.lParam : 0;
        SetText(tool, info);
        if (tool.flags & TTF_IDISHWND) GetClientRect(reinterpret_cast<HWND>(tool.id), &tool.rect);
        if (tool.flags & TTF_SUBCLASS) PlvAddRelay(ToolWindow(tool), tip);
        // Adding a known window and id replaces that tool in its place, so the other indices, and
        // current with them, stay valid.
        const int existing = FindTool(d, tool.window, tool.id);
        if (existing >= 0) d.tools[static_cast<size_t>(existing)] = std::move(tool);
        else d.tools.push_back(std::move(tool));
        return TRUE;
    }
    case TTM_DELTOOLW: {
        TTTOOLINFOW info;
        if (!ReadInfo(lParam, info)) return 0;
        const int index = FindTool(d, info.hwnd, info.uId);
        if (index < 0) return 0;
        // Popped while the tool still exists, so that its window can be sent TTN_POP.
        if (index == d.current) {
            Pop(tip, d);
            d.current = -1;
        } else if (index < d.current) {
            // Keeps current on the same tool: with current 3, deleting index 1 moves that tool to
            // index 2.
            --d.current;
        }
        // Copied before the erase, since its flags and window are needed for the relay below.
        const CTool gone = d.tools[static_cast<size_t>(index)];
        d.tools.erase(d.tools.begin() + index);
        const HWND window = ToolWindow(gone);
        // Several tools may share one window and its relay, so the relay goes with the last
        // TTF_SUBCLASS tool of that window.
        const bool stillUsed = std::any_of(d.tools.begin(), d.tools.end(), [&](const CTool& t) {
            return (t.flags & TTF_SUBCLASS) && ToolWindow(t) == window;
        });
        if ((gone.flags & TTF_SUBCLASS) && !stillUsed) PlvRemoveRelay(window, tip);
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        TTTOOLINFOW info;
        if (!ReadInfo(lParam, info)) return 0;
        const int index = FindTool(d, info.hwnd, info.uId);
        if (index < 0) return 0;
        CTool& tool = d.tools[static_cast<size_t>(index)];
        // Replaced along with the text, because a string id in info belongs to info's instance.
        tool.instance = info.hinst;
        SetText(tool, info);
        // The new text may need another size, so a visible tip is measured and placed again.
        if (index == d.current && d.shown) Show(tip, data);
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        TTTOOLINFOW info;
        if (!ReadInfo(lParam, info)) return 0;
        const int index = FindTool(d, info.hwnd, info.uId);
        if (index >= 0) d.tools[static_cast<size_t>(index)].rect = info.rect;
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* out = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!out || out->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
        const int index = FindTool(d, out->hwnd, out->uId);
        if (index < 0) return FALSE;
        FillInfo(d.tools[static_cast<size_t>(index)], out);
        return TRUE;
    }
    // Gives the stored text or string resource without asking the tool's window, so a callback
    // tool gives an empty string.
    case TTM_GETTEXTW: {
        auto* out = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!out || out->cbSize < TTTOOLINFOW_V1_SIZE || !out->lpszText) return 0;
        const int index = FindTool(d, out->hwnd, out->uId);
        std::u16string text;
        if (index >= 0) {
            const CTool& t = d.tools[static_cast<size_t>(index)];
            text = t.stringId ? StringResource(t.instance, t.stringId) : t.text;
        }
        // The room in units including the terminator, 80 when the caller names none. With wParam
        // 10 and a text of 15 units, 9 are copied, the terminator follows and 9 is returned.
        const size_t room = wParam ? static_cast<size_t>(wParam) : 80;
        const size_t n = std::min(text.size(), room - 1);
        std::memcpy(out->lpszText, text.data(), n * sizeof(WCHAR));
        out->lpszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(d.tools.size());
    case TTM_GETCURRENTTOOLW: {
        // A tool whose delay is still running does not count as current here, though d.current
        // already names it.
        if (d.current < 0 || !d.shown) return FALSE;
        FillInfo(d.tools[static_cast<size_t>(d.current)], reinterpret_cast<TTTOOLINFOW*>(lParam));
        return TRUE;
    }
    case TTM_SETMAXTIPWIDTH: {
        const int previous = d.maxWidth;
        d.maxWidth = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return d.maxWidth;
    case TTM_SETDELAYTIME: {
        // The low word is read as signed, so 0xFFFF becomes -1, and a negative value restores the
        // default.
        const int value = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        if (wParam == TTDT_INITIAL) d.initialDelay = value < 0 ? 500 : static_cast<UINT>(value);
        else if (wParam == TTDT_AUTOPOP) d.autoPopDelay = value < 0 ? 5000 : static_cast<UINT>(value);
        else if (wParam == TTDT_AUTOMATIC) {
            d.initialDelay = value < 0 ? 500 : static_cast<UINT>(value);
            // Automatic keeps the default ratio of 500 to 5000: an initial delay of 300 gives
            // 3000.
            d.autoPopDelay = d.initialDelay * 10;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? d.autoPopDelay : d.initialDelay;
    case TTM_ACTIVATE:
        d.active = wParam != 0;
        if (!d.active) Pop(tip, d);
        return 0;
    case TTM_POP:
        Pop(tip, d);
        return 0;
    case TTM_UPDATE:
        if (d.shown) Show(tip, data);
        return 0;
    case TTM_RELAYEVENT:
        if (lParam) Relay(tip, data, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(tip, &ps);
        Paint(tip, ps.hdc, d);
        EndPaint(tip, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(tip, message, wParam, lParam);
    }
}

// Registers the class during static initialisation. The comma expression runs the call for its
// effect and gives the constant a value.
const bool kRegistered = (PlvAddSystemClass({u"tooltips_class32", &TipProc, CS_DBLCLKS | CS_SAVEBITS, 0}), true);

} // namespace

// Checks just the structure's size and registers nothing, since the tip's class registers itself
// through kRegistered. The classes asked for are not looked at.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    return init && init->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
