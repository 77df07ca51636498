// The up-down control "msctls_updown32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/utf.h"

#include <algorithm>

namespace {

// State of one up-down window. Code that changes the position or the range keeps the position
// between the two limits, whichever of them is larger.
class CUpDownData : public CWindowData
{
public:
    // Not owned: the buddy can be destroyed independently, so its text is read or written only
    // after an IsWindow check.
    HWND buddy = nullptr;
    // The limits may be reversed, as they are by default. Stepping up moves towards upper, so with
    // 100 and 0 it lowers the position.
    int lower = 100;
    int upper = 0;
    int position = 0;
    int base = 10;
    // Set from button down until button up or loss of capture; a button up without it is ignored.
    bool pressed = false;
};

bool IsEdit(HWND window)
{
    return window && PlvEqualsNoCase(PlvClassName(window), u"Edit");
}

// Hexadecimal shows the 32-bit pattern without a sign, so -1 becomes 0xFFFFFFFF, and ignores the
// thousands flag. The do-while gives zero its one digit.
std::u16string Format(int value, int base, bool thousands)
{
    if (base == 16) {
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        std::u16string out;
        unsigned v = static_cast<unsigned>(value);
        do {
            out.insert(out.begin(), kDigits[v % 16]);
            v /= 16;
        } while (v);
        return u"0x" + out;
    }
    // Widened before negating, because the smallest int has no positive counterpart in int.
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    // Commas go in from the right, so places still to come don't shift: 1234567 becomes 1234,567
    // and then 1,234,567. Stopping at 0 avoids a leading comma for 123.
    if (thousands)
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
    return PlvUtf8ToUtf16((value < 0 ? "-" : "") + digits);
}

// The number a buddy shows; false when its text is none.
bool Parse(std::u16string_view text, int base, int* value)
{
    while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    // The sign is taken before the prefix, so "-0x10" in base 16 reads as -16.
    bool negative = false;
    if (!text.empty() && text.front() == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (base == 16 && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) text.remove_prefix(2);
    // Blank text or a lone minus sign is no number.
    if (text.empty()) return false;
    long long v = 0;
    for (char16_t c : text) {
        // Lets the grouping written by Format be read back: "1,234" gives 1234.
        if (c == u',' && base == 10) continue;
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) return false;
        v = v * base + digit;
        // Checked after each digit, so the wide accumulator cannot overflow however long the text
        // is.
        if (v > 0x7FFFFFFFll) return false;
    }
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

// std::clamp needs its low bound first, hence the ordering of the limits: with lower 100 and upper
// 0, 150 becomes 100.
int Clamp(const CUpDownData& d, int value)
{
    return std::clamp(value, std::min(d.lower, d.upper), std::max(d.lower, d.upper));
}

void ShowInBuddy(HWND updown, const CUpDownData& d)
{
    if (!(PlvStyle(updown) & UDS_SETBUDDYINT) || !d.buddy || !IsWindow(d.buddy)) return;
    const std::u16string text = Format(d.position, d.base, !(PlvStyle(updown) & UDS_NOTHOUSANDS));
    SetWindowTextW(d.buddy, text.c_str());
}

// Takes over a number typed into the buddy. Unreadable text leaves the position alone, and a
// number out of range is pulled in: 250 becomes 100 in a range of 0 to 100.
void ReadBuddy(HWND updown, CUpDownData& d)
{
    if (!(PlvStyle(updown) & UDS_SETBUDDYINT) || !d.buddy || !IsWindow(d.buddy)) return;
    WCHAR text[64];
    const int n = GetWindowTextW(d.buddy, text, 64);
    int value = 0;
    if (Parse(std::u16string_view(text, static_cast<size_t>(n)), d.base, &value)) d.position = Clamp(d, value);
}

// Attaches a new buddy, or detaches the old one when the handle is null or no window. The old
// relay goes first, while the old handle is still known; otherwise that window's keys would keep
// arriving here.
void SetBuddy(HWND updown, CUpDownData& d, HWND buddy)
{
    if (d.buddy) PlvRemoveRelay(d.buddy, updown);
    d.buddy = buddy && IsWindow(buddy) ? buddy : nullptr;
    if (!d.buddy) return;
    const DWORD style = PlvStyle(updown);
    if (style & UDS_ARROWKEYS) PlvAddRelay(d.buddy, updown);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
    // Against the buddy's edge, the buddy narrowed by the up-down's width (both in the parent's
    // client coordinates).
    RECT b{}, u{};
    PlvWindowRects(d.buddy, &b, nullptr);
    PlvWindowRects(updown, &u, nullptr);
    // Both rectangles were read before any move, so the original edges stay usable. With a buddy
    // from 10 to 110 and a width of 16, right alignment leaves the buddy at 10 to 94 and puts the
    // up-down at 94; left alignment puts the up-down at 10 and the buddy at 26 to 110.
    const int width = u.right - u.left;
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(d.buddy, b.left, b.top, std::max(0, static_cast<int>(b.right - b.left) - width), b.bottom - b.top, FALSE);
        MoveWindow(updown, b.right - width, b.top, width, b.bottom - b.top, FALSE);
    } else {
        MoveWindow(d.buddy, b.left + width, b.top, std::max(0, static_cast<int>(b.right - b.left) - width), b.bottom - b.top,
                   FALSE);
        MoveWindow(updown, b.left, b.top, width, b.bottom - b.top, FALSE);
    }
}

// One step up (towards the maximum) or down.
void Step(HWND updown, const std::shared_ptr<CUpDownData>& dp, bool up)
{
    // The notifications below can run code that destroys the window. The caller's shared pointer
    // keeps this state alive meanwhile, and IsWindow is asked again before the window is used
    // further.
    CUpDownData& d = *dp;
    // Typed text counts as the starting point, so the step must not begin from the stored
    // position.
    ReadBuddy(updown, d);
    NMUPDOWN nm{};
    nm.iPos = d.position;
    nm.iDelta = up ? 1 : -1;
    if (d.lower > d.upper) nm.iDelta = -nm.iDelta;
    const HWND parent = GetParent(updown);
    // A nonzero answer cancels the step. The parent can also rewrite iDelta in the structure,
    // which is why it is read again afterwards.
    const bool cancelled = PlvNotify(parent, updown, nm.hdr, UDN_DELTAPOS) != 0;
    if (!IsWindow(updown)) return;
    if (!cancelled) {
        // From the position the parent may have set meanwhile, by the step it may have changed.
        const int low = std::min(d.lower, d.upper), high = std::max(d.lower, d.upper);
        // Computed wide because the parent's delta can be any int.
        long long next = static_cast<long long>(d.position) + nm.iDelta;
        // In a range of 0 to 10, a step up from 10 gives 11, which wraps to 0; without UDS_WRAP
        // the clamp below holds it at 10.
        if (PlvStyle(updown) & UDS_WRAP) {
            if (next > high) next = low;
            else if (next < low) next = high;
        }
        const int clamped = static_cast<int>(std::clamp<long long>(next, low, high));
        if (clamped != d.position) {
            d.position = clamped;
            ShowInBuddy(updown, d);
            if (!IsWindow(updown)) return;
        }
    }
    // The position is told whether or not the step was taken.
    const UINT scroll = (PlvStyle(updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The parent may have gone during the notification or the buddy's update. The message has room
    // for only 16 bits of the position.
    if (IsWindow(parent))
        SendMessageW(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(d.position)),
                     reinterpret_cast<LPARAM>(updown));
}

// Tells the parent that a run of steps is over, after the mouse button or arrow key is released.
void EndScroll(HWND updown, const CUpDownData& d)
{
    const HWND parent = GetParent(updown);
    const UINT scroll = (PlvStyle(updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (parent)
        SendMessageW(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(d.position)),
                     reinterpret_cast<LPARAM>(updown));
}

// Two raised halves with their arrows: up above down, or (UDS_HORZ) left beside right.
void Paint(HWND updown, HDC dc)
{
    RECT c{};
    GetClientRect(updown, &c);
    const bool enabled = IsWindowEnabled(updown) != FALSE;
    // With an odd size the second half gets the spare pixel: a height of 21 splits into 10 and 11.
    // The button handler divides at the same point, so clicks match the picture.
    RECT first = c, second = c;
    const bool horizontal = (PlvStyle(updown) & UDS_HORZ) != 0;
    if (horizontal) first.right = second.left = c.right / 2;
    else first.bottom = second.top = c.bottom / 2;
    PlvDrawButtonFace(dc, first, false);
    PlvDrawButtonFace(dc, second, false);
    PlvDrawArrow(dc, first, horizontal ? EPlvArrow::Left : EPlvArrow::Up, enabled);
    PlvDrawArrow(dc, second, horizontal ? EPlvArrow::Right : EPlvArrow::Down, enabled);
}

LRESULT UpDownProc(HWND updown, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is attached at WM_NCCREATE, before WM_CREATE needs it. Messages that arrive
    // earlier find none and get default handling.
    if (message == WM_NCCREATE) PlvSetWindowData(updown, std::make_shared<CUpDownData>());
    // A local owner, so the state outlives a destruction of the window during the handlers below.
    const std::shared_ptr<CUpDownData> data = PlvWindowData<CUpDownData>(updown);
    if (!data) return DefWindowProcW(updown, message, wParam, lParam);
    CUpDownData& d = *data;
    switch (message) {
    case WM_CREATE:
        // The automatic buddy is the sibling just before this window in Z order.
        if (PlvStyle(updown) & UDS_AUTOBUDDY) SetBuddy(updown, d, GetWindow(updown, GW_HWNDPREV));
        return 0;
    case WM_DESTROY:
        if (d.buddy) PlvRemoveRelay(d.buddy, updown);
        return 0;
    case WM_LBUTTONDOWN: {
        if (!IsWindowEnabled(updown)) return 0;
        RECT client{};
        GetClientRect(updown, &client);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // In a horizontal control the right half steps up, in a vertical one the upper half.
        const bool up = (PlvStyle(updown) & UDS_HORZ) ? p.x >= client.right / 2 : p.y < client.bottom / 2;
        if (IsEdit(d.buddy)) SetFocus(d.buddy);
        // Moving the focus runs other windows' handlers, which may have destroyed this one.
        if (!IsWindow(updown)) return 0;
        d.pressed = true;
        SetCapture(updown);
        Step(updown, data, up);
        return 0;
    }
    case WM_LBUTTONUP:
        if (d.pressed) {
            // Cleared before the release, which itself sends WM_CAPTURECHANGED back to this
            // procedure.
            d.pressed = false;
            if (GetCapture() == updown) ReleaseCapture();
            if (IsWindow(updown)) EndScroll(updown, d);
        }
        return 0;
    case WM_CAPTURECHANGED:
        d.pressed = false;
        return 0;
    case kPlvRelayEvent: {
        // The buddy's arrow keys (UDS_ARROWKEYS).
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        // Only the present buddy's up and down keys are taken. Key down steps, so holding the key
        // repeats; the other key messages end the scroll.
        if (!m || m->hwnd != d.buddy || (m->wParam != VK_UP && m->wParam != VK_DOWN)) return 0;
        if (m->message == WM_KEYDOWN) Step(updown, data, m->wParam == VK_UP);
        else if (IsWindow(updown)) EndScroll(updown, d);
        return 1;
    }
    case UDM_SETRANGE:
        // The upper limit is in the low word, the lower in the high word. Going through SHORT
        // keeps signs: 0xFFFB becomes -5.
        d.upper = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        d.lower = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
        d.position = Clamp(d, d.position);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG(static_cast<WORD>(d.upper), static_cast<WORD>(d.lower));
    case UDM_SETRANGE32:
        d.lower = static_cast<int>(static_cast<INT_PTR>(wParam));
        d.upper = static_cast<int>(lParam);
        d.position = Clamp(d, d.position);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = d.lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = d.upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int previous = d.position;
        // The 16-bit message uses just the signed low word, the 32-bit one the whole value. Both
        // return the position from before the change.
        d.position = Clamp(d, message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)))
                                                    : static_cast<int>(lParam));
        ShowInBuddy(updown, d);
        return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32: {
        // Unlike ReadBuddy, text out of range is not clamped here: it counts as an error and the
        // stored position is returned. With a range of 0 to 100, "250" sets the error flag.
        bool error = false;
        if ((PlvStyle(updown) & UDS_SETBUDDYINT) && d.buddy && IsWindow(d.buddy)) {
            WCHAR text[64];
            const int n = GetWindowTextW(d.buddy, text, 64);
            int value = 0;
            if (Parse(std::u16string_view(text, static_cast<size_t>(n)), d.base, &value) && Clamp(d, value) == value)
                d.position = value;
            else
                error = true;
        }
        if (message == UDM_GETPOS32) {
            if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
            return d.position;
        }
        return MAKELONG(static_cast<WORD>(d.position), error ? 1 : 0);
    }
    case UDM_SETBUDDY: {
        // Taken before SetBuddy overwrites it, since the caller gets the former buddy back.
        const HWND previous = d.buddy;
        SetBuddy(updown, d, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d.buddy);
    case UDM_SETBASE: {
        // Other bases are refused with 0. An accepted one affects the buddy's text from the next
        // time it is written or read.
        if (wParam != 10 && wParam != 16) return 0;
        const int previous = d.base;
        d.base = static_cast<int>(wParam);
        return previous;
    }
    case UDM_GETBASE:
        return d.base;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(updown, &ps);
        Paint(updown, ps.hdc);
        EndPaint(updown, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(updown, message, wParam, lParam);
    }
}

// The comma expression exists to run the registration during static initialization. The redraw
// styles repaint the whole control on resizing, as both halves then move.
const bool kRegistered = (PlvAddSystemClass({u"msctls_updown32", &UpDownProc, CS_HREDRAW | CS_VREDRAW, 0}), true);

} // namespace
