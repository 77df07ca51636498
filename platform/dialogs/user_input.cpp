// The user stand-in (platform/dialogs/user_input.h).

#include "platform/dialogs/user_input.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/controls/prsht.h"
#include "platform/sync.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>

namespace {

// How long the pointer rests on a window when it hovers.
constexpr DWORD kHoverTime = 1000;

// A null window, or one PlvQueueOf finds no queue for, falls back to the calling thread's queue.
std::shared_ptr<CThreadQueue> QueueFor(HWND window)
{
    std::shared_ptr<CThreadQueue> q = window ? PlvQueueOf(window) : nullptr;
    return q ? q : PlvCurrentQueue();
}

// Runs the calling thread's queue when the input went to it.
void Settle(const std::shared_ptr<CThreadQueue>& q)
{
    // Pumping runs only the calling thread's messages, so input queued for another thread is left
    // for that thread to take.
    if (q && q->thread == GetCurrentThreadId()) PlvPumpMessages();
}

void Mouse(const std::shared_ptr<CThreadQueue>& q, UINT message, POINT screen, bool apart = false)
{
    // The point stays in screen coordinates because the window that gets the input is chosen only
    // when the input is taken. `apart` marks a press that must not pair with an earlier one into a
    // double click.
    PlvQueueInput(*q, CInput{message, 0, 0, screen, 0, apart});
}

// Builds the lParam of a key message: a repeat count of 1, bit 29 while Alt is held, bits 30 and
// 31 (was down, now released) for a release. A plain press gives 0x1, a plain release 0xC0000001.
// The scan code bits stay 0.
LPARAM KeyFlags(bool up, bool alt)
{
    LPARAM flags = 1;
    if (alt) flags |= 1 << 29;
    // The 1LL keeps the shift to bit 31 out of the sign bit of a 32-bit int.
    if (up) flags |= (1LL << 30) | (1LL << 31);
    return flags;
}

// `alt` picks the system form of the message and sets the matching lParam bit together, so the two
// agree. `character` carries the text of a VK_PACKET key and is 0 for the others.
void Key(const std::shared_ptr<CThreadQueue>& q, UINT vk, bool up, bool alt, DWORD character = 0)
{
    const UINT message = alt ? (up ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (up ? WM_KEYUP : WM_KEYDOWN);
    PlvQueueInput(*q, CInput{message, vk, KeyFlags(up, alt), POINT{}, character});
}

// A key with modifiers around it, queued. Alt makes every key a system key; releasing Alt after
// another key is a plain key release, as on the system.
void Press(const std::shared_ptr<CThreadQueue>& q, UINT vk, UINT modifiers, DWORD character = 0)
{
    const bool alt = (modifiers & kPlvAlt) != 0;
    // The modifiers go down before the key and come up after it in reverse order. Control and
    // Shift give Control down, Shift down, key down, key up, Shift up, Control up.
    if (modifiers & kPlvControl) Key(q, VK_CONTROL, false, false);
    if (modifiers & kPlvShift) Key(q, VK_SHIFT, false, alt);
    if (alt) Key(q, VK_MENU, false, true);
    Key(q, vk, false, alt, character);
    Key(q, vk, true, alt, character);
    if (alt) Key(q, VK_MENU, true, false);
    if (modifiers & kPlvShift) Key(q, VK_SHIFT, true, false);
    if (modifiers & kPlvControl) Key(q, VK_CONTROL, true, false);
}

POINT Screen(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

// A client rectangle starts at 0,0, so half of right and bottom is the centre.
POINT Centre(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return POINT{r.right / 2, r.bottom / 2};
}

// Unlike in Centre, the rectangle may start anywhere, so both edges count: 10 to 30 gives 20.
POINT CentreOf(const RECT& r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The key that types a character on the US keyboard, and whether Shift is needed.
bool KeyOf(char16_t c, UINT* vk, bool* shift)
{
    *shift = false;
    // Letter keys have the codes of the capitals, so 'c' and 'C' both give 0x43 and differ only in
    // Shift.
    if (c >= u'a' && c <= u'z') {
        *vk = c - u'a' + 'A';
        return true;
    }
    if (c >= u'A' && c <= u'Z') {
        *vk = c;
        *shift = true;
        return true;
    }
    if (c >= u'0' && c <= u'9') {
        *vk = c;
        return true;
    }
    // The index is the digit whose key types the character: '!' stands at 1 and gives the key '1'
    // with Shift. The loop ends at 10, before the terminating NUL, so a NUL character doesn't
    // match.
    static constexpr char16_t kShiftedDigits[] = u")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (kShiftedDigits[i] == c) {
            *vk = static_cast<UINT>('0' + i);
            *shift = true;
            return true;
        }
    // A punctuation key: its virtual-key code, and what it types without and with Shift.
    struct Oem
    {
        UINT vk;
        char16_t plain, shifted;
    };
    static constexpr Oem kOem[] = {{0xBA, u';', u':'}, {0xBB, u'=', u'+'}, {0xBC, u',', u'<'}, {0xBD, u'-', u'_'},
                                   {0xBE, u'.', u'>'}, {0xBF, u'/', u'?'}, {0xC0, u'`', u'~'}, {0xDB, u'[', u'{'},
                                   {0xDC, u'\\', u'|'}, {0xDD, u']', u'}'}, {0xDE, u'\'', u'"'}};
    for (const Oem& o : kOem) {
        // No character stands in both columns, so the match also settles Shift: ':' gives the key
        // of ';' with Shift.
        if (o.plain == c || o.shifted == c) {
            *vk = o.vk;
            *shift = o.shifted == c;
            return true;
        }
    }
    switch (c) {
    case u' ':
        *vk = VK_SPACE;
        return true;
    // Each of the two is a key press of its own, so "\r\n" in a text presses Enter twice.
    case u'\r':
    case u'\n':
        *vk = VK_RETURN;
        return true;
    case u'\t':
        *vk = VK_TAB;
        return true;
    default:
        return false;
    }
}

// A focus already on the window or inside it, such as in a combo box's edit control, is left where
// it is.
void FocusInto(HWND window)
{
    const HWND focus = GetFocus();
    if (focus != window && !PlvIsDescendant(window, focus)) SetFocus(window);
}

// The pointer moved to a point of the window, a button pressed and released there.
void ButtonClick(HWND window, POINT point, UINT down, UINT up)
{
    const auto q = QueueFor(window);
    // The screen point is worked out once, so the release lands where the press did even if the
    // window moves in between.
    const POINT at = Screen(window, point);
    Mouse(q, WM_MOUSEMOVE, at);
    Mouse(q, down, at, true);
    Mouse(q, up, at);
    // The whole click is queued before any of it runs, so a press handler with its own message
    // loop finds the release already waiting.
    Settle(q);
}

} // namespace

void PlvUserMove(HWND window, POINT point)
{
    const auto q = QueueFor(window);
    Mouse(q, WM_MOUSEMOVE, Screen(window, point));
    Settle(q);
}

void PlvUserHover(HWND window, POINT point)
{
    PlvUserMove(window, point);
    // PlvUserMove has already run the queue, so a hover timer started by the move exists before
    // the clock advances. The Settle that follows then delivers what has become due.
    PlvAdvanceMessageClock(kHoverTime);
    Settle(QueueFor(window));
}

void PlvUserClick(HWND window, POINT point)
{
    ButtonClick(window, point, WM_LBUTTONDOWN, WM_LBUTTONUP);
}

void PlvUserClick(HWND window)
{
    PlvUserClick(window, Centre(window));
}

void PlvUserDoubleClick(HWND window, POINT point)
{
    const auto q = QueueFor(window);
    const POINT at = Screen(window, point);
    Mouse(q, WM_MOUSEMOVE, at);
    for (int i = 0; i < 2; ++i) {
        // Only the first press is marked apart. The second may therefore pair with it, while the
        // first can't pair with a click from an earlier call.
        Mouse(q, WM_LBUTTONDOWN, at, i == 0);
        Mouse(q, WM_LBUTTONUP, at);
    }
    Settle(q);
}

void PlvUserRightClick(HWND window, POINT point)
{
    ButtonClick(window, point, WM_RBUTTONDOWN, WM_RBUTTONUP);
}

void PlvUserDrag(HWND window, POINT from, POINT to)
{
    const auto q = QueueFor(window);
    // Both ends are converted before any input runs, so a window that moves during the drag
    // doesn't shift the target.
    const POINT a = Screen(window, from), b = Screen(window, to);
    Mouse(q, WM_MOUSEMOVE, a);
    Mouse(q, WM_LBUTTONDOWN, a, true);
    // Along the way in a few steps, as a hand moves.
    for (int step = 1; step <= 4; ++step)
        Mouse(q, WM_MOUSEMOVE, POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4});
    // The fourth step has already reached b, so the release adds no movement: from x 10 to 50 the
    // moves go to 20, 30, 40 and 50.
    Mouse(q, WM_LBUTTONUP, b);
    Settle(q);
}

void PlvUserKey(UINT virtualKey, UINT modifiers)
{
    const auto q = PlvCurrentQueue();
    Press(q, virtualKey, modifiers);
    Settle(q);
}

void PlvUserKeyDown(UINT virtualKey)
{
    const auto q = PlvCurrentQueue();
    // 0x8000 is the "is down" bit of GetKeyState. A key pressed while Alt is held from an earlier
    // PlvUserKeyDown thus goes out as a system key.
    Key(q, virtualKey, false, (GetKeyState(VK_MENU) & 0x8000) != 0 && virtualKey != VK_MENU);
    Settle(q);
}

void PlvUserKeyUp(UINT virtualKey)
{
    const auto q = PlvCurrentQueue();
    Key(q, virtualKey, true, (GetKeyState(VK_MENU) & 0x8000) != 0 && virtualKey != VK_MENU);
    Settle(q);
}

void PlvUserType(std::u16string_view text)
{
    const auto q = PlvCurrentQueue();
    // The loop takes UTF-16 units, so a character outside the basic plane arrives as two VK_PACKET
    // presses, one for each surrogate.
    for (char16_t c : text) {
        UINT vk = 0;
        bool shift = false;
        if (KeyOf(c, &vk, &shift)) Press(q, vk, shift ? kPlvShift : 0);
        else Press(q, VK_PACKET, 0, c);
    }
    Settle(q);
}

void PlvUserTab(bool backwards)
{
    PlvUserKey(VK_TAB, backwards ? kPlvShift : 0);
}

bool PlvUserPickComboEntry(HWND comboBox, int index, bool byMouse)
{
    const int count = static_cast<int>(SendMessageW(comboBox, CB_GETCOUNT, 0, 0));
    // A count of 0 or CB_ERR (-1) refuses any index here.
    if (index < 0 || index >= count) return false;
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(comboBox, &info)) return false;
    // The low two style bits hold the kind of combo box as a number, so they are compared as a
    // whole and not tested bit by bit. A simple one shows its list permanently and needs no
    // opening or closing.
    const bool simple = (PlvStyle(comboBox) & 0x3) == CBS_SIMPLE;
    if (byMouse) {
        if (!simple && !SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0)) {
            // A drop-down list opens from a click on its item area. With an edit control there,
            // the click would only place the caret, so the button is used.
            const bool list = (PlvStyle(comboBox) & 0x3) == CBS_DROPDOWNLIST;
            PlvUserClick(comboBox, CentreOf(list ? info.rcItem : info.rcButton));
        }
        // The click may have run the program's own handlers, so the list window is checked again
        // before it is used.
        if (!IsWindow(info.hwndList)) return false;
        RECT row{};
        SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
        RECT client{};
        GetClientRect(info.hwndList, &client);
        // A row only partly visible counts as hidden. With rows 16 high in a client area of 100,
        // row 6 spans 96 to 112 and is scrolled.
        if (row.top < 0 || row.bottom > client.bottom) {
            // The row is scrolled into view first, as a user scrolls to it.
            SendMessageW(info.hwndList, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
            // Scrolling moved the row, and near the end of the list it need not have become the
            // top one, so its place is asked for again.
            SendMessageW(info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
        }
        PlvUserClick(info.hwndList, CentreOf(row));
        return true;
    }
    FocusInto(comboBox);
    if (!simple) PlvUserKey(VK_F4);
    // Read after F4, so that the arrows are counted from the selection the open list starts with.
    const int at = static_cast<int>(SendMessageW(comboBox, CB_GETCURSEL, 0, 0));
    if (at < 0) {
        // With nothing selected the first DOWN reaches row 0, so index 2 takes three presses in
        // all.
        PlvUserKey(VK_DOWN);
        for (int i = 0; i < index; ++i) PlvUserKey(VK_DOWN);
    } else {
        // At most one of the two loops runs: from row 5 to row 2 it is three UPs, and on the right
        // row neither.
        for (int i = at; i < index; ++i) PlvUserKey(VK_DOWN);
        for (int i = at; i > index; --i) PlvUserKey(VK_UP);
    }
    if (!simple) PlvUserKey(VK_RETURN);
    return true;
}

void PlvUserDismissCombo(HWND comboBox)
{
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    if (!GetComboBoxInfo(comboBox, &info)) return;
    const bool list = (PlvStyle(comboBox) & 0x3) == CBS_DROPDOWNLIST;
    // A list that is already open is not clicked, since that click would close it before Escape
    // could dismiss it.
    if (!SendMessageW(comboBox, CB_GETDROPPEDSTATE, 0, 0)) PlvUserClick(comboBox, CentreOf(list ? info.rcItem : info.rcButton));
    PlvUserKey(VK_ESCAPE);
}

bool PlvUserPickListRow(HWND listBox, int index, bool byMouse, bool doubleClick)
{
    const int count = static_cast<int>(SendMessageW(listBox, LB_GETCOUNT, 0, 0));
    if (index < 0 || index >= count) return false;
    if (!byMouse) {
        FocusInto(listBox);
        // HOME gives a known start whatever was selected, so row 3 takes HOME and three DOWNs.
        PlvUserKey(VK_HOME);
        for (int i = 0; i < index; ++i) PlvUserKey(VK_DOWN);
        return true;
    }
    RECT row{};
    SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    RECT client{};
    GetClientRect(listBox, &client);
    // The same test as for a combo box's list: a partly visible row is scrolled, then measured
    // again.
    if (row.top < 0 || row.bottom > client.bottom) {
        SendMessageW(listBox, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
        SendMessageW(listBox, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
    }
    if (doubleClick) PlvUserDoubleClick(listBox, CentreOf(row));
    else PlvUserClick(listBox, CentreOf(row));
    return true;
}

void PlvUserStepUpDown(HWND upDown, bool up)
{
    RECT r{};
    GetClientRect(upDown, &r);
    // The quarter points keep clear of the line between the two buttons: a height of 100 gives y
    // 25 for up and 75 for down.
    POINT p{r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4};
    // In a horizontal control the up button is the right one.
    if (PlvStyle(upDown) & UDS_HORZ) p = POINT{up ? r.right * 3 / 4 : r.right / 4, r.bottom / 2};
    PlvUserClick(upDown, p);
}

void PlvUserDragThumb(HWND trackBar, int position)
{
    RECT thumb{}, channel{};
    SendMessageW(trackBar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(trackBar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int low = static_cast<int>(SendMessageW(trackBar, TBM_GETRANGEMIN, 0, 0));
    const int high = static_cast<int>(SendMessageW(trackBar, TBM_GETRANGEMAX, 0, 0));
    const POINT from = CentreOf(thumb);
    const bool vertical = (PlvStyle(trackBar) & TBS_VERT) != 0;
    const int length = vertical ? channel.bottom - channel.top : channel.right - channel.left;
    // Maps the position to a distance along the channel: for a range of 0 to 100 and a length of
    // 200, position 25 gives 50. Positions outside the range go to its nearer end. An empty range
    // gives 0, which avoids dividing by zero.
    const int offset = high > low ? MulDiv(std::clamp(position, low, high) - low, length, high - low) : 0;
    const POINT to = vertical ? POINT{from.x, channel.top + offset} : POINT{channel.left + offset, from.y};
    PlvUserDrag(trackBar, from, to);
}

void PlvUserPageTrackBar(HWND trackBar, bool forward)
{
    RECT thumb{}, client{};
    SendMessageW(trackBar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    GetClientRect(trackBar, &client);
    const POINT c = CentreOf(thumb);
    // Only the coordinate along the track changes; the other stays at the thumb's centre.
    POINT p = c;
    // The click lands 3 pixels past the thumb's edge but is kept inside the client area, whose
    // right and bottom edges are exclusive. A thumb from 40 to 50 gives 53 forward and 37 back.
    if (PlvStyle(trackBar) & TBS_VERT) p.y = forward ? std::min<LONG>(thumb.bottom + 3, client.bottom - 1) : std::max<LONG>(thumb.top - 3, 0);
    else p.x = forward ? std::min<LONG>(thumb.right + 3, client.right - 1) : std::max<LONG>(thumb.left - 3, 0);
    PlvUserClick(trackBar, p);
}

bool PlvUserPickTab(HWND tabControl, int index)
{
    RECT tab{};
    // The control's own refusal serves as the range check, so no tab count is asked for.
    if (!SendMessageW(tabControl, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&tab))) return false;
    PlvUserClick(tabControl, CentreOf(tab));
    return true;
}
