// The look of the combo box, up-down, track bar, tool tip and date-time picker, read back from
// their rendered pixels.

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/testhelpers/control_host.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Paints real controls into a picture and checks single pixels and pixel counts against the system
// colours, so that a change in how a control draws itself fails a test. A test creates its
// controls on the fixture's host, sets their state, calls Render, and then turns client rectangles
// into picture rectangles with At for Count and Dark to measure. The picture and the frame are one
// snapshot that these helpers share: after a change of state the test must render again, and At
// fits only the window rendered last.
class PlvControlDrawingTest : public ::testing::Test
{
protected:
    // Renders the host and keeps the picture with the host's frame for child rectangles.
    void Render(HWND window)
    {
        ASSERT_TRUE(PlvRenderWindow(window, &m_picture));
        GetWindowRect(window, &m_frame);
    }
    // A rectangle of a window's client area in the picture.
    RECT At(HWND window, RECT r) const
    {
        // A null target means screen coordinates, and the RECT is passed as its two corner points.
        // With a client origin at (110, 130) on the screen and a frame at (100, 100), the
        // rectangle 0, 0, 16, 32 becomes 110, 130, 126, 162 and then 10, 30, 26, 62.
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
        OffsetRect(&r, -m_frame.left, -m_frame.top);
        return r;
    }
    // Counts exact matches only, right and bottom excluded, so a blended glyph edge does not count
    // as its text colour.
    int Count(const RECT& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += m_picture.At(x, y) == colour;
        return n;
    }
    // Pixels much darker than the face: text and arrows (the glyphs' edges are blended).
    int Dark(const RECT& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const DWORD p = m_picture.At(x, y);
                // All three channels must lie below 0x60: 0x5F5F5F counts, while a strong colour
                // with a single channel at 0x80 does not.
                n += (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
            }
        return n;
    }
    static RECT Client(HWND window)
    {
        RECT r{};
        GetClientRect(window, &r);
        return r;
    }

    plvtest::CControlHost host;
    PlvWindowPicture m_picture;
    RECT m_frame{};
};

TEST_F(PlvControlDrawingTest, ComboBoxShowsItsSelectionAndArrow)
{
    const HWND combo = host.Child(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_TABSTOP, 10, 10, 150, 200, 30);
    // Adding strings selects none of them, so the first picture has to show an empty field.
    for (LPCWSTR text : {u"Letter", u"A4 and more"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    Render(host.window);
    EXPECT_EQ(Dark(At(combo, info.rcItem)), 0) << "nothing selected: an empty field";
    EXPECT_GT(Dark(At(combo, info.rcButton)), 3) << "the arrow";
    EXPECT_GT(Count(At(combo, info.rcItem), GetSysColor(COLOR_WINDOW)), 100);

    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    Render(host.window);
    const int unfocused = Dark(At(combo, info.rcItem));
    EXPECT_GT(unfocused, 20) << "the selected text";
    SetFocus(combo);
    Render(host.window);
    EXPECT_GT(Count(At(combo, info.rcItem), GetSysColor(COLOR_HIGHLIGHT)), 100) << "focused: the highlight";

    // The focus leaves first, so that no highlight from the step before can mix with the disabled
    // look.
    SetFocus(host.window);
    EnableWindow(combo, FALSE);
    Render(host.window);
    const RECT item = At(combo, info.rcItem);
    EXPECT_EQ(m_picture.At(item.left + 1, item.top + 1), GetSysColor(COLOR_3DFACE)) << "disabled: on the face";
    EXPECT_EQ(m_picture.At(item.right - 2, item.bottom - 2), GetSysColor(COLOR_3DFACE));
    RECT arrow = info.rcButton;
    InflateRect(&arrow, -2, -2); // inside the button's edges
    EXPECT_EQ(Count(At(combo, arrow), GetSysColor(COLOR_BTNTEXT)), 0) << "disabled: a grey arrow";
    EXPECT_GT(Count(At(combo, arrow), GetSysColor(COLOR_GRAYTEXT)), 3);
}

TEST_F(PlvControlDrawingTest, AComboBoxKeepsNoScrollBarBesideItsButton)
{
    // A template's drop-down list style carries WS_VSCROLL for the list that drops.
    const HWND combo = host.Child(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 150, 200, 30);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    RECT window{};
    GetWindowRect(combo, &window);
    Render(host.window);
    // The button ends at the frame: the host's own ground lies right beside the box.
    const RECT button = At(combo, info.rcButton);
    EXPECT_LE(window.right - m_frame.left - button.right, 2) << "only the frame right of the button";
    // The compared column lies two pixels past the box and the reference pixel another 20 to the
    // right, so something drawn beside the button would show as a difference.
    const int x = static_cast<int>(window.right - m_frame.left) + 2;
    const DWORD ground = m_picture.At(x + 20, button.top);
    for (int y = button.top; y < button.bottom; ++y) EXPECT_EQ(m_picture.At(x, y), ground) << y;
    EXPECT_EQ(GetWindowLongPtrW(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
}

TEST_F(PlvControlDrawingTest, AGroupBoxShowsWhatLiesBelowItsInside)
{
    // A panel of the face colour holds a label above a group box (a template lists the box
    // after the controls it frames) and a label below a second box.
    const HWND panel = host.Child(u"Static", u"", 0, 0, 0, 400, 300, 40);
    const auto child = [&](LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, int id) {
        const HWND h = CreateWindowExW(0, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, panel,
                                       reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return h;
    };
    // Each label lies within its box: the first box spans x 10 to 190 and y 10 to 90, its label x
    // 20 to 140 and y 30 to 46. What differs is the order of creation, one label before its box
    // and the other after.
    const HWND above = child(u"Static", u"Over the box", 0, 20, 30, 120, 16, 41);
    const HWND first = child(u"Button", u"Paper", BS_GROUPBOX, 10, 10, 180, 80, 42);
    const HWND second = child(u"Button", u"Orientation", BS_GROUPBOX, 200, 10, 180, 80, 43);
    const HWND below = child(u"Static", u"Under the box", 0, 210, 30, 120, 16, 44);
    Render(host.window);
    const DWORD face = GetSysColor(COLOR_3DFACE);
    // A fatal check, as all that follows compares with this colour; the point near the panel's
    // bottom right corner lies outside both boxes.
    ASSERT_EQ(m_picture.At(At(panel, Client(panel)).right - 5, At(panel, Client(panel)).bottom - 5), face);
    for (HWND box : {first, second}) {
        const RECT r = At(box, Client(box));
        // Inside the frame, away from the labels: the panel's face, not a ground of the box's own.
        const RECT inside{r.left + 5, r.top + 40, r.right - 5, r.bottom - 5};
        // The inside starts 40 rows down because the label ends 36 rows below the box's top. For a
        // box of 180 by 80 it is 170 by 35, and all 5950 pixels must match.
        EXPECT_EQ(Count(inside, face), (inside.right - inside.left) * (inside.bottom - inside.top));
        EXPECT_GT(Dark(RECT{r.left, r.top, r.right, r.top + 14}), 20) << "the title";
    }
    for (HWND label : {above, below}) {
        EXPECT_GT(Dark(At(label, Client(label))), 20) << "a label in the box shows";
        EXPECT_EQ(m_picture.At(At(label, Client(label)).right - 2, At(label, Client(label)).bottom - 2), face)
            << "on the one face colour";
    }
}

TEST_F(PlvControlDrawingTest, UpDownDrawsBothArrows)
{
    for (DWORD style : {DWORD{0}, UDS_HORZ}) {
        SCOPED_TRACE(style);
        const HWND updown = host.Child(UPDOWN_CLASSW, u"", style, 10, 10, style ? 32 : 16, style ? 16 : 32, 31);
        Render(host.window);
        const RECT c = Client(updown);
        RECT first = c, second = c;
        // A client area of 16 by 32 splits at y 16 and one of 32 by 16 at x 16, leaving two halves
        // of 16 by 16.
        if (style) first.right = second.left = c.right / 2;
        else first.bottom = second.top = c.bottom / 2;
        // The arrow's point: up (left) at the top (left) of the first half's ink.
        const RECT a = At(updown, first), b = At(updown, second);
        EXPECT_GT(Dark(a), 3);
        EXPECT_GT(Dark(b), 3);
        // Answers the number of dark pixels in the first row (or column) that has any, scanning
        // from the top (or left), and 0 for a rectangle without ink.
        const auto firstInk = [&](const RECT& r, bool byRow) {
            for (int i = 0; i < (byRow ? r.bottom - r.top : r.right - r.left); ++i) {
                RECT line = r;
                if (byRow) line.top = r.top + i, line.bottom = line.top + 1;
                else line.left = r.left + i, line.right = line.left + 1;
                // Trims two pixels off both ends of the scanned line, so that the button's side
                // edges are not taken for the arrow.
                InflateRect(&line, byRow ? -2 : 0, byRow ? 0 : -2);
                if (Dark(line)) return Dark(line);
            }
            return 0;
        };
        // An arrow of n rows is one pixel wide at its point and 2n - 1 at its base, so a count of
        // 1 means the point came first.
        EXPECT_EQ(firstInk(a, style == 0), 1) << "the first half's arrow points away from the second";
        EXPECT_GT(firstInk(b, style == 0), 1) << "the second's starts with its base";
        DestroyWindow(updown);
    }
}

TEST_F(PlvControlDrawingTest, TrackBarDrawsItsTicksAndThumbWherePositioned)
{
    const HWND track = host.Child(TRACKBAR_CLASSW, u"", TBS_AUTOTICKS, 10, 10, 200, 30, 32);
    SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageW(track, TBM_SETTICFREQ, 2, 0);
    // Position 0 is the start of the range and 7 falls between two ticks; the ticks must come out
    // the same for both.
    for (LPARAM position : {LPARAM{0}, LPARAM{7}}) {
        SCOPED_TRACE(position);
        SendMessageW(track, TBM_SETPOS, TRUE, position);
        Render(host.window);
        RECT thumb{};
        SendMessageW(track, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        // The raised thumb: light on its left edge, dark on its right.
        const RECT at = At(track, thumb);
        const int middle = (at.top + at.bottom) / 2;
        EXPECT_EQ(m_picture.At(at.left, middle), GetSysColor(COLOR_3DLIGHT));
        EXPECT_EQ(m_picture.At(at.right - 1, middle), GetSysColor(COLOR_3DDKSHADOW));
        // One tick for every second step and the end: 0, 2, 4, 6, 8, 10.
        const int y = at.bottom + 2;
        int ticks = 0;
        // Counts pixels along one row just below the thumb, which equals the number of ticks only
        // while a tick is one pixel wide.
        for (int x = At(track, Client(track)).left; x < At(track, Client(track)).right; ++x)
            ticks += m_picture.At(x, y) == GetSysColor(COLOR_BTNTEXT);
        EXPECT_EQ(ticks, 6);
    }
}

TEST_F(PlvControlDrawingTest, ToolTipAndDatePicker)
{
    const HWND button = host.Child(u"Button", u"Go", 0, 20, 20, 80, 24, 20);
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, host.window, nullptr, nullptr, nullptr);
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // With these flags uId holds the button's handle and the tip watches the button's mouse
    // messages itself, so the test relays none.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = host.window;
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = const_cast<LPWSTR>(u"Prints the job now");
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    PlvUserHover(button, POINT{5, 5});
    ASSERT_TRUE(IsWindowVisible(tip));
    Render(tip);
    // Render(tip) made the tip's own frame the origin, so with a client area starting at that
    // corner, right and bottom are its width and height.
    const RECT whole = At(tip, Client(tip));
    EXPECT_EQ(m_picture.At(0, 0), GetSysColor(COLOR_WINDOWFRAME)) << "the frame";
    EXPECT_GT(Count(whole, GetSysColor(COLOR_INFOBK)), (whole.right * whole.bottom) / 2);
    EXPECT_GT(Dark(whole), 30) << "the text";

    const HWND picker = host.Child(DATETIMEPICK_CLASSW, u"", 0, 20, 60, 160, 22, 33);
    // Quoted parts of the format are literal text, so the date set below reads 16.12.2026.
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"dd'.'MM'.'yyyy"));
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 16;
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    // Rendering the host also replaces the frame, which is still the tip's; the picker's rectangle
    // can only be mapped after this.
    Render(host.window);
    const RECT field = At(picker, Client(picker));
    EXPECT_GT(Dark(field), 40) << "the date";
    EXPECT_EQ(Count(field, GetSysColor(COLOR_HIGHLIGHT)), 0);
    SetFocus(picker);
    Render(host.window);
    // The day (the first field) in the highlight colours: left of the first dot.
    const int highlighted = Count(field, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_GT(highlighted, 50);
    PlvUserKey(VK_RIGHT);
    Render(host.window);
    EXPECT_GT(Count(field, GetSysColor(COLOR_HIGHLIGHT)), 50) << "the month now";
    int dayColumns = 0;
    // Looks at the middle row of the first 20 columns, where the day stands; the count over the
    // whole field cannot tell the day from the month.
    for (int x = field.left; x < field.left + 20; ++x) dayColumns += m_picture.At(x, (field.top + field.bottom) / 2) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(dayColumns, 0) << "the day no longer";
    DestroyWindow(tip);
}

} // namespace
