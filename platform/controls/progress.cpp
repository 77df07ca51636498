// The progress bar "msctls_progress32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"

#include <algorithm>

namespace {

// The state of one bar, made on WM_NCCREATE and found again by ProgressProc for later messages.
// Position changes pass through MoveTo, which holds them between `minimum` and `maximum`; Paint
// relies on that when it turns the position into a length.
class CProgressData : public CWindowData
{
public:
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int step = 10;
};

// Keeps the position within the range and answers the one before.
LRESULT MoveTo(HWND bar, CProgressData& d, LONGLONG to)
{
    const int previous = d.position;
    // std::clamp needs a low bound no higher than the high one, so a reversed range shrinks to its
    // minimum: with minimum 50 and maximum 10, any target gives 50. The 64-bit target lets sums
    // beyond an int arrive here unwrapped.
    d.position = static_cast<int>(std::clamp<LONGLONG>(to, d.minimum, std::max(d.minimum, d.maximum)));
    if (d.position != previous) InvalidateRect(bar, nullptr, TRUE);
    return previous;
}

LRESULT SetRange(HWND bar, CProgressData& d, int minimum, int maximum)
{
    const LRESULT previous = MAKELONG(static_cast<WORD>(d.minimum), static_cast<WORD>(d.maximum));
    d.minimum = minimum;
    d.maximum = maximum;
    // The old position may lie outside the new range: 80 becomes 50 when the range turns into 0 to
    // 50.
    MoveTo(bar, d, d.position);
    // MoveTo repaints on a changed position, but the same position fills a different share of a
    // new range.
    InvalidateRect(bar, nullptr, TRUE);
    return previous;
}

// A sunken well, filled from the left (the bottom for PBS_VERTICAL) in the highlight colour as
// far as the position has come.
void Paint(HWND bar, HDC dc, const CProgressData& d)
{
    RECT c{};
    GetClientRect(bar, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
    RECT well = c;
    InflateRect(&well, -2, -2);
    // An empty or reversed range has no usable divisor for MulDiv, so the well stays empty.
    if (d.maximum <= d.minimum || IsRectEmpty(&well)) return;
    RECT done = well;
    // In a well 200 pixels wide with range 0 to 100, position 25 gives MulDiv(200, 25, 100) = 50
    // filled pixels.
    if (PlvStyle(bar) & PBS_VERTICAL)
        done.top = well.bottom - MulDiv(well.bottom - well.top, d.position - d.minimum, d.maximum - d.minimum);
    else
        done.right = well.left + MulDiv(well.right - well.left, d.position - d.minimum, d.maximum - d.minimum);
    FillRect(dc, &done, GetSysColorBrush(COLOR_HIGHLIGHT));
}

LRESULT ProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(bar, std::make_shared<CProgressData>());
    // The shared pointer keeps the data alive until this message is finished.
    const std::shared_ptr<CProgressData> data = PlvWindowData<CProgressData>(bar);
    if (!data) return DefWindowProcW(bar, message, wParam, lParam);
    CProgressData& d = *data;
    switch (message) {
    case PBM_SETRANGE:
        return SetRange(bar, d, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
    case PBM_SETRANGE32:
        return SetRange(bar, d, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{d.minimum, d.maximum};
        return wParam ? d.minimum : d.maximum;
    case PBM_SETPOS:
        return MoveTo(bar, d, static_cast<int>(wParam));
    case PBM_DELTAPOS:
        // Added in 64 bits, so a large delta reaches the clamp instead of overflowing an int.
        return MoveTo(bar, d, static_cast<LONGLONG>(d.position) + static_cast<int>(wParam));
    case PBM_GETPOS:
        return d.position;
    case PBM_SETSTEP: {
        const int previous = d.step;
        d.step = static_cast<int>(wParam);
        return previous;
    }
    case PBM_STEPIT: {
        // Past the end the bar starts again from the other end, as the system's does.
        const int previous = d.position;
        LONGLONG to = static_cast<LONGLONG>(d.position) + d.step;
        // With range 0 to 100, position 95 and step 10 give 105, which wraps to 5. Position 5 and
        // step -10 give -5, which wraps to 95. MoveTo clamps what a step longer than the range
        // leaves outside.
        if (to > d.maximum) to = d.minimum + (to - d.maximum);
        if (to < d.minimum) to = d.maximum - (d.minimum - to);
        MoveTo(bar, d, to);
        return previous;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(bar, &ps);
        Paint(bar, ps.hdc, d);
        EndPaint(bar, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so a separate erase would only add flicker.
        return 1;
    default:
        return DefWindowProcW(bar, message, wParam, lParam);
    }
}

// The comma expression exists for its side effect: initialising this constant registers the window
// class before any bar can be created.
const bool kRegistered = (PlvAddSystemClass({u"msctls_progress32", &ProgressProc, CS_HREDRAW | CS_VREDRAW, 0}), true);

} // namespace
