// The track bar "msctls_trackbar32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>

namespace {

// The state of one track bar. Keys and the mouse change position through Move, which tells the
// parent; the TBM_ setters write the fields directly and send nothing, so a parent may set the
// position while handling a scroll message without causing another.
class CTrackData : public CWindowData
{
public:
    // The range, both ends included. A maximum at or below the minimum can be set, and the
    // geometry and the setters have to allow for it.
    LONG minimum = 0;
    LONG maximum = 100;
    LONG position = 0;
    // The step for Page Up, Page Down and clicks on the channel; line is the step of the arrow
    // keys.
    LONG page = 20;
    LONG line = 1;
    LONG ticFrequency = 1;
    // Set while the thumb is held; paging is set instead while a press on the channel lasts. They
    // decide what the release of the button reports.
    bool dragging = false;
    bool paging = false;
};

bool IsVertical(HWND track)
{
    return (PlvStyle(track) & TBS_VERT) != 0;
}

// The thumb's size along the channel, scaled with the small icon: 11 pixels where that is 16 wide,
// 22 where it is 32.
int ThumbBreadth()
{
    return MulDiv(11, GetSystemMetrics(SM_CXSMICON), 16);
}

// The channel the thumb's centre runs along, in client coordinates.
RECT Channel(HWND track)
{
    RECT c{};
    GetClientRect(track, &c);
    // Half a thumb and 2 pixels, so the thumb stays inside the client area at both ends. With an
    // 11 pixel thumb that is 7, and a control 200 wide has a channel from 7 to 193.
    const int inset = ThumbBreadth() / 2 + 2;
    if (IsVertical(track)) {
        const int x = c.right / 2;
        // The end is not allowed before the start, so a control smaller than two insets gets a
        // channel of length 0 and not a negative one.
        return RECT{x - 2, inset, x + 2, std::max(inset, static_cast<int>(c.bottom) - inset)};
    }
    const int y = c.bottom / 2;
    return RECT{inset, y - 2, std::max(inset, static_cast<int>(c.right) - inset), y + 2};
}

// Maps the position to a pixel on the channel. In a range of 0 to 100 on a channel from 7 to 193,
// position 50 gives 7 + 93 = 100. PositionAt is the way back, so the two must use the same channel
// and scale.
int CentreOf(HWND track, const CTrackData& d)
{
    const RECT ch = Channel(track);
    const int from = IsVertical(track) ? ch.top : ch.left;
    const int length = IsVertical(track) ? ch.bottom - ch.top : ch.right - ch.left;
    // An empty range would divide by zero below; the thumb then rests at the start.
    if (d.maximum <= d.minimum) return from;
    return from + MulDiv(d.position - d.minimum, length, d.maximum - d.minimum);
}

RECT Thumb(HWND track, const CTrackData& d)
{
    RECT c{};
    GetClientRect(track, &c);
    const int centre = CentreOf(track, d);
    const int half = ThumbBreadth() / 2;
    // The ticks of TBS_AUTOTICKS take 5 pixels after the thumb.
    const DWORD style = PlvStyle(track);
    const int ticks = (style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) ? 5 : 0;
    // Across the channel the thumb fills the client area less 2 pixels at each side and the room
    // for ticks. The lower bound of 3 leaves it at least 1 pixel thick in a tiny control.
    if (IsVertical(track)) return RECT{2, centre - half, std::max<LONG>(3, c.right - 2 - ticks), centre - half + ThumbBreadth()};
    return RECT{centre - half, 2, centre - half + ThumbBreadth(), std::max<LONG>(3, c.bottom - 2 - ticks)};
}

// Turns a client point into a position, the inverse of CentreOf. Just the coordinate along the
// channel counts, and points before or after the channel give the ends of the range, so a drag may
// leave the control.
LONG PositionAt(HWND track, const CTrackData& d, POINT p)
{
    const RECT ch = Channel(track);
    const int from = IsVertical(track) ? ch.top : ch.left;
    const int length = IsVertical(track) ? ch.bottom - ch.top : ch.right - ch.left;
    const int at = (IsVertical(track) ? p.y : p.x) - from;
    // Without a channel there is nothing to scale by, and MulDiv must not get a zero divisor.
    if (length <= 0) return d.minimum;
    return std::clamp(d.minimum + MulDiv(at, d.maximum - d.minimum, length), d.minimum, d.maximum);
}

// Reports to the parent as a scroll message, WM_VSCROLL or WM_HSCROLL by orientation, with the
// track's handle in lParam. The parent may destroy the control in its handler, so callers that go
// on afterwards test IsWindow.
void Notify(HWND track, const CTrackData& d, WORD code)
{
    const HWND parent = GetParent(track);
    if (!parent) return;
    // The position travels only with the two thumb codes and only as 16 bits; TBM_GETPOS gives the
    // full value.
    const WORD high = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(d.position) : 0;
    SendMessageW(parent, IsVertical(track) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, high),
                 reinterpret_cast<LPARAM>(track));
}

// Moves the thumb by a step and tells the parent when it moved.
void Move(HWND track, CTrackData& d, LONG to, WORD code)
{
    to = std::clamp(to, d.minimum, d.maximum);
    // A step at the end of the range sends nothing, as the position does not change.
    if (to == d.position) return;
    // Stored before the parent is told, so that TBM_GETPOS in its handler gives the new value.
    d.position = to;
    Notify(track, d, code);
}

// A sunken channel, the ticks of TBS_AUTOTICKS at every frequency step below (right of) it, and
// the raised thumb, with the focus drawn inside the control's edge.
void Paint(HWND track, HDC dc, const CTrackData& d)
{
    RECT c{};
    GetClientRect(track, &c);
    FillRect(dc, &c, PlvControlColors(track, dc, WM_CTLCOLORSTATIC));
    RECT channel = Channel(track);
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    const DWORD style = PlvStyle(track);
    const bool vertical = IsVertical(track);
    if ((style & TBS_AUTOTICKS) && !(style & TBS_NOTICKS) && d.maximum > d.minimum) {
        const RECT thumb = Thumb(track, d);
        // A step below 1 would keep the loop from reaching the maximum.
        const LONG step = std::max<LONG>(1, d.ticFrequency);
        // The last step is cut short so that the maximum gets a tick too: 0 to 10 in steps of 4
        // gives 0, 4, 8 and 10. TBM_GETNUMTICS counts by the same rule.
        for (LONG v = d.minimum;; v = v + step > d.maximum && v < d.maximum ? d.maximum : v + step) {
            // A copy with another position lets CentreOf place the tick exactly where the thumb's
            // centre would be for that value.
            CTrackData at = d;
            at.position = v;
            const int p = CentreOf(track, at);
            // One pixel of gap and three of tick, which fit in the 5 pixels Thumb leaves free.
            const RECT tick = vertical ? RECT{thumb.right + 1, p, thumb.right + 4, p + 1}
                                       : RECT{p, thumb.bottom + 1, p + 1, thumb.bottom + 4};
            FillRect(dc, &tick, GetSysColorBrush(COLOR_BTNTEXT));
            if (v >= d.maximum) break;
        }
    }
    const RECT thumb = Thumb(track, d);
    PlvDrawButtonFace(dc, thumb, d.dragging);
    if (GetFocus() == track) {
        RECT focus = c;
        DrawFocusRect(dc, &focus);
    }
}

// The window procedure. The data is attached at WM_NCCREATE, and the local shared pointer keeps it
// alive through calls to the parent that may destroy the window.
LRESULT TrackProc(HWND track, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(track, std::make_shared<CTrackData>());
    const std::shared_ptr<CTrackData> data = PlvWindowData<CTrackData>(track);
    if (!data) return DefWindowProcW(track, message, wParam, lParam);
    CTrackData& d = *data;
    switch (message) {
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return d.position;
    case TBM_GETRANGEMIN:
        return d.minimum;
    case TBM_GETRANGEMAX:
        return d.maximum;
    case TBM_SETPOS:
        // The upper bound is raised to the minimum where the range is reversed, since std::clamp
        // needs ordered bounds.
        d.position = std::clamp(static_cast<LONG>(lParam), d.minimum, std::max(d.minimum, d.maximum));
        return 0;
    case TBM_SETRANGE:
        // Both ends come packed in one value as signed 16-bit halves, so a negative minimum is
        // kept. Larger ranges need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        d.minimum = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
        d.maximum = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
        d.position = std::clamp(d.position, d.minimum, std::max(d.minimum, d.maximum));
        return 0;
    case TBM_SETRANGEMIN:
        d.minimum = static_cast<LONG>(lParam);
        if (d.position < d.minimum) d.position = d.minimum;
        return 0;
    case TBM_SETRANGEMAX:
        d.maximum = static_cast<LONG>(lParam);
        if (d.position > d.maximum) d.position = d.maximum;
        return 0;
    case TBM_SETPAGESIZE: {
        const LONG previous = d.page;
        d.page = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETPAGESIZE:
        return d.page;
    case TBM_SETLINESIZE: {
        const LONG previous = d.line;
        d.line = static_cast<LONG>(lParam);
        return previous;
    }
    case TBM_GETLINESIZE:
        return d.line;
    case TBM_SETTICFREQ:
        // Kept at 1 or more, because TBM_GETNUMTICS divides by it.
        d.ticFrequency = std::max<LONG>(1, static_cast<LONG>(wParam));
        return 0;
    case TBM_GETNUMTICS:
        if (PlvStyle(track) & TBS_NOTICKS) return 0;
        // The ticks at each full step, one for the minimum, and one more for the maximum when the
        // steps do not land on it. For 0 to 100 in steps of 30 that is 3 + 1 + 1 = 5.
        return (d.maximum - d.minimum) / d.ticFrequency + 1 + ((d.maximum - d.minimum) % d.ticFrequency ? 1 : 0);
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = Thumb(track, d);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = Channel(track);
        return 0;
    case WM_KEYDOWN:
        // Left and Up both lower the position and Right and Down both raise it, whatever the
        // orientation.
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            Move(track, d, d.position - d.line, TB_LINEUP);
            return 0;
        case VK_RIGHT:
        case VK_DOWN:
            Move(track, d, d.position + d.line, TB_LINEDOWN);
            return 0;
        case VK_PRIOR:
            Move(track, d, d.position - d.page, TB_PAGEUP);
            return 0;
        case VK_NEXT:
            Move(track, d, d.position + d.page, TB_PAGEDOWN);
            return 0;
        case VK_HOME:
            Move(track, d, d.minimum, TB_TOP);
            return 0;
        case VK_END:
            Move(track, d, d.maximum, TB_BOTTOM);
            return 0;
        default:
            return DefWindowProcW(track, message, wParam, lParam);
        }
    case WM_KEYUP:
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            // Sent when the key is released, even if pressing it did not move the thumb.
            Notify(track, d, TB_ENDTRACK);
            return 0;
        default:
            return DefWindowProcW(track, message, wParam, lParam);
        }
    case WM_LBUTTONDOWN: {
        SetFocus(track);
        // Changing the focus sends messages, and a handler may have destroyed the control.
        if (!IsWindow(track)) return 0;
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const RECT thumb = Thumb(track, d);
        // With the capture, moves and the release arrive here even when the pointer is outside the
        // control.
        SetCapture(track);
        if (PtInRect(&thumb, p)) {
            // Taking hold of the thumb does not move it or tell the parent; the first move that
            // changes the position does.
            d.dragging = true;
            return 0;
        }
        // A click on the channel pages towards it.
        d.paging = true;
        const int at = IsVertical(track) ? p.y : p.x;
        if (at < CentreOf(track, d)) Move(track, d, d.position - d.page, TB_PAGEUP);
        else Move(track, d, d.position + d.page, TB_PAGEDOWN);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.dragging && GetCapture() == track)
            Move(track, d, PositionAt(track, d, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), TB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP:
        if (d.dragging) {
            // Both flags are cleared before the parent is told, and the capture is released last:
            // releasing it sends WM_CAPTURECHANGED, which clears the flags, so doing that first
            // would lose the final notifications.
            d.dragging = false;
            Notify(track, d, TB_THUMBPOSITION);
            if (IsWindow(track)) Notify(track, d, TB_ENDTRACK);
        } else if (d.paging) {
            d.paging = false;
            Notify(track, d, TB_ENDTRACK);
        }
        if (IsWindow(track) && GetCapture() == track) ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        // Whoever took the capture ended the drag. The position stays where it is, and no end is
        // reported to the parent.
        d.dragging = false;
        d.paging = false;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(track, &ps);
        Paint(track, ps.hdc, d);
        EndPaint(track, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(track, message, wParam, lParam);
    }
}

// Registered during static initialisation. The redraw styles repaint the whole control on a change
// of size, as the channel and thumb depend on it.
const bool kRegistered = (PlvAddSystemClass({u"msctls_trackbar32", &TrackProc, CS_HREDRAW | CS_VREDRAW, 0}), true);

} // namespace
