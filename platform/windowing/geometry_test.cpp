/*
 * Checks window geometry through the public window calls: frame sizes, coordinate conversion, the
 * messages of a position change, hit testing, system metrics, the topmost style and minimizing.
 * Most tests make windows of a plain class whose procedure is DefWindowProcW, so they see the
 * default handling, and compare rectangles or recorded messages with tables of expected values.
 * The screen's resolution is the ScreenDpi setting, which tests change while they run; it outlasts
 * the statement that sets it, so later expectations in the same test depend on it. Several tables
 * also depend on the order of their rows or of window creation.
 */
#include "platform/window.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/testhelpers/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// CreateWindowExW takes a child's id in its menu parameter. The cast by way of ULONG_PTR widens
// the int to the size of a pointer first.
HMENU Id(int id)
{
    return reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id));
}

// Registers the window class on construction, so a test must create one before it calls Make.
struct CPlain
{
    CPlain()
    {
        WNDCLASSEXW wc{sizeof(wc), 0, &DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Plain", nullptr};
        RegisterClassExW(&wc);
    }
    // The size is that of the whole window, frame included. Without WS_VISIBLE in the style the
    // window starts hidden, which several tests rely on.
    HWND Make(DWORD style, int x, int y, int cx, int cy, HWND parent = nullptr, DWORD exStyle = 0, int id = 0)
    {
        return CreateWindowExW(exStyle, u"Plain", u"", style, x, y, cx, cy, parent, Id(id), nullptr, nullptr);
    }
};

// The client rectangle starts at 0,0, so right and bottom can be read as width and height.
RECT Client(HWND w)
{
    RECT r{};
    GetClientRect(w, &r);
    return r;
}

// In screen coordinates for child windows too.
RECT Screen(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

TEST(PlvGeometryTest, FramesOfFixedMetricsAtTheScreensResolution)
{
    struct Row
    {
        const char* name;
        DWORD style, exStyle;
        int dpi;
        LONG width, height; // of the client area of a 200 x 100 window
    };
    // The sizes are 200 x 100 less the frame. At 96 dpi a dialog frame takes 3 a side and the
    // caption 23: 200 - 6 = 194 and 100 - 6 - 23 = 71. The sizing frame takes 4 a side. Client
    // edge and scroll bar take 200 - 4 - 17 = 179. At 144 dpi the frame is 5 and the caption 35,
    // which gives 190 and 55.
    const Row rows[] = {
        {"no frame", WS_POPUP, 0, 96, 200, 100},
        {"border", WS_POPUP | WS_BORDER, 0, 96, 198, 98},
        {"dialog frame with caption", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, 96, 194, 71},
        {"sizing frame with caption", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 96, 192, 69},
        {"client edge and scroll bar", WS_CHILD | WS_VSCROLL, WS_EX_CLIENTEDGE, 96, 179, 96},
        {"dialog frame with caption at 144 dpi", WS_POPUP | WS_CAPTION, 0, 144, 190, 55},
        {"scroll bar at 144 dpi", WS_CHILD | WS_VSCROLL, 0, 144, 174, 100},
    };
    CPlain plain;
    // Made once, before the resolution changes; having no frame, it has no metrics that could go
    // stale.
    HWND parent = plain.Make(WS_POPUP, 0, 0, 500, 500);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the window is made, as its frame is measured at the resolution then in force.
        PlvSetSetting("ScreenDpi", std::to_string(row.dpi));
        HWND w = plain.Make(row.style, 0, 0, 200, 100, (row.style & WS_CHILD) ? parent : nullptr, row.exStyle);
        ASSERT_TRUE(w);
        EXPECT_EQ(Client(w).right, row.width);
        EXPECT_EQ(Client(w).bottom, row.height);
        // The way back: growing the client size by the frame must give the 200 x 100 again. The
        // scroll bar is counted in as well, 179 + 4 + 17 = 200.
        RECT adjusted{0, 0, row.width, row.height};
        AdjustWindowRectEx(&adjusted, row.style, FALSE, row.exStyle);
        EXPECT_EQ(adjusted.right - adjusted.left, 200);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 100);
        DestroyWindow(w);
    }
}

TEST(PlvGeometryTest, ChildrenLiveInTheirParentsClientCoordinates)
{
    CPlain plain;
    HWND top = plain.Make(WS_POPUP | WS_CAPTION, 100, 50, 300, 200);
    HWND child = plain.Make(WS_CHILD, 10, 20, 40, 30, top);
    const RECT topRect = Screen(top);
    EXPECT_EQ(topRect.left, 100);
    // The caption (23) and the fixed frame (3) lie above and left of the client area.
    const RECT childRect = Screen(child);
    EXPECT_EQ(childRect.left, 100 + 3 + 10);
    EXPECT_EQ(childRect.top, 50 + 3 + 23 + 20);
    // The child has no frame, so its client origin is the corner of its window, 113,96 on the
    // screen. Taking off the parent's client origin 103,76 leaves the 10,20 it was created with.
    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, childRect.left);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // Child to parent adds 10,20, so 5,5 becomes 15,25; the same offset comes back in the two
    // halves of the result.
    const int offset = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[1].x, 15);
    EXPECT_EQ(LOWORD(static_cast<DWORD>(offset)), 10);
    EXPECT_EQ(HIWORD(static_cast<DWORD>(offset)), 20);
    // MoveWindow takes parent client coordinates, so x = 1 lands at 103 + 1 on the screen.
    EXPECT_TRUE(MoveWindow(child, 1, 2, 3, 4, TRUE));
    EXPECT_EQ(Screen(child).left, 100 + 3 + 1);
    EXPECT_EQ(Client(child).right, 3);
}

TEST(PlvGeometryTest, SetWindowPosSendsWhatItsFlagsSay)
{
    CPlain plain;
    HWND top = plain.Make(WS_POPUP, 0, 0, 300, 300);
    HWND w = plain.Make(WS_CHILD, 10, 10, 50, 50, top);
    // Only the listed messages are compared. Each Take has to return just what came since the last
    // one, as the rows expect nothing of their predecessors.
    plvtest::CMessageLog log({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_SHOWWINDOW});
    log.Watch(w, "w");
    struct Row
    {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        std::vector<std::string> expected;
    };
    // The rows act on one window in turn. "shown again" is silent only because "shown" went before
    // it. A pure move asks for no WM_NCCALCSIZE, and "frame changed" recalculates the client area
    // but brings neither WM_MOVE nor WM_SIZE, since that area comes out the same.
    const std::vector<Row> rows = {
        {"move", 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER,
         {"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE"}},
        {"size", 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER,
         {"w:WM_WINDOWPOSCHANGING", "w:WM_NCCALCSIZE", "w:WM_WINDOWPOSCHANGED", "w:WM_SIZE"}},
        {"nothing to do", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {}},
        {"frame changed", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
         {"w:WM_WINDOWPOSCHANGING", "w:WM_NCCALCSIZE", "w:WM_WINDOWPOSCHANGED"}},
        {"shown", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW,
         {"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED"}},
        {"shown again", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(SetWindowPos(w, nullptr, row.x, row.y, row.cx, row.cy, row.flags));
        EXPECT_EQ(log.Take(), row.expected);
    }
    // The window has its own WS_VISIBLE bit by now, but IsWindowVisible also looks at the
    // ancestors, and the parent was made without the style.
    EXPECT_TRUE(IsWindowVisible(w) == FALSE) << "its parent is hidden";
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE);
    ShowWindow(w, SW_HIDE);
    // Hiding works by the style bit, so it sends its messages although the window could not be
    // seen.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"w:WM_SHOWWINDOW", "w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED"}));

    // WM_WINDOWPOSCHANGING may change where the window goes.
    struct CClamp
    {
        static LRESULT Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
        {
            // Writes into the structure that SetWindowPos goes on to use, before the default
            // handling sees it.
            if (m == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 11;
            return DefWindowProcW(h, m, wp, lp);
        }
    };
    WNDCLASSEXW wc{sizeof(wc), 0, &CClamp::Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Clamp", nullptr};
    RegisterClassExW(&wc);
    HWND clamped = CreateWindowExW(0, u"Clamp", u"", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    // Asks for 100 x 100; only the width is overridden, so 11 x 100 is expected. The window has no
    // frame, so client and window size agree.
    MoveWindow(clamped, 0, 0, 100, 100, FALSE);
    EXPECT_EQ(Client(clamped).right, 11);
    EXPECT_EQ(Client(clamped).bottom, 100);
}

// All four children cover the same square, and the first one made is on top. Each added flag takes
// away the one in front and uncovers the next, so the order of creation is part of the test.
TEST(PlvGeometryTest, ChildWindowFromPointSkipsWhatItIsTold)
{
    CPlain plain;
    HWND parent = plain.Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND hidden = plain.Make(WS_CHILD, 0, 0, 50, 50, parent);
    HWND disabled = plain.Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, 50, 50, parent);
    HWND transparent = plain.Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, WS_EX_TRANSPARENT);
    HWND plainChild = plain.Make(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent);
    struct Row
    {
        const char* name;
        POINT point;
        UINT flags;
        HWND expected;
    };
    const Row rows[] = {
        {"all: the topmost", {10, 10}, CWP_ALL, hidden},
        {"skip invisible", {10, 10}, CWP_SKIPINVISIBLE, disabled},
        {"skip invisible and disabled", {10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED, transparent},
        {"skip all three", {10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT, plainChild},
        {"in no child: the parent", {100, 100}, CWP_ALL, parent},
        {"outside: none", {300, 10}, CWP_ALL, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChildWindowFromPointEx(parent, row.point, row.flags), row.expected);
    }
    // The window under a point of the screen: a static text without SS_NOTIFY lets it through.
    HWND label = CreateWindowExW(0, u"Static", u"label", WS_CHILD | WS_VISIBLE, 100, 100, 50, 20, parent, nullptr, nullptr, nullptr);
    HWND notify = CreateWindowExW(0, u"Static", u"link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 100, 150, 50, 20, parent, nullptr,
                                  nullptr, nullptr);
    // The parent has no frame and sits at 0,0, so screen and client coordinates are the same here.
    // The point is inside the label, which answers the hit test as transparent, and no other child
    // lies under it.
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), parent);
    EXPECT_EQ(WindowFromPoint(POINT{110, 160}), notify);
    // The hidden child is passed over, then the disabled one ends the search, although the enabled
    // plain child lies beneath it.
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), parent) << "a disabled window yields its parent";
    (void)label;
}

TEST(PlvGeometryTest, SystemMetricsFollowTheScreensResolution)
{
    struct Row
    {
        int index;
        int at96, at144;
    };
    // 144 dpi is 1.5 times 96, and halves round up: 17 gives 25.5 and so 26, 23 gives 34.5 and so
    // 35, 3 gives 4.5 and so 5. The border, the edge and the screen's own size do not scale. An
    // unknown index gives 0.
    const Row rows[] = {
        {SM_CXSMICON, 16, 24},     {SM_CYSMICON, 16, 24},     {SM_CXVSCROLL, 17, 26}, {SM_CYCAPTION, 23, 35},
        {SM_CXMENUCHECK, 13, 20},  {SM_CXFIXEDFRAME, 3, 5},   {SM_CXBORDER, 1, 1},    {SM_CXEDGE, 2, 2},
        {SM_CXSCREEN, 1920, 1920}, {SM_CXICON, 32, 48},       {12345, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        // Both resolutions are set within each row, which shows that the metrics follow the
        // setting at once and are not kept from an earlier call.
        PlvSetSetting("ScreenDpi", "96");
        EXPECT_EQ(GetSystemMetrics(row.index), row.at96);
        PlvSetSetting("ScreenDpi", "144");
        EXPECT_EQ(GetSystemMetrics(row.index), row.at144);
    }
    // The loop has left the resolution at 144 dpi, and the values below are for that.
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof(m);
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0));
    EXPECT_EQ(std::u16string(m.lfMenuFont.lfFaceName), u"DejaVu Sans");
    // 9 x 144 / 72 = 18; the minus sign marks a character height and not a cell height.
    EXPECT_EQ(m.lfMenuFont.lfHeight, -18) << "9 points at 144 dpi";
    EXPECT_EQ(m.iScrollWidth, 26);
    // The structure's last int, the padded border, may be left off by the size given. A size that
    // fits neither form is refused.
    m.cbSize = sizeof(m) - sizeof(int);
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0)) << "the size without the padded border";
    m.cbSize = 100;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 100, &m, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The work area ends above the task bar, whose height follows the resolution.
    RECT area{};
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.right, 1920);
    // The task bar takes 40 at 96 dpi and 40 x 1.5 = 60 at 144.
    EXPECT_EQ(area.bottom, 1080 - 60);
    PlvSetSetting("ScreenDpi", "96");
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
    EXPECT_EQ(area.bottom, 1080 - 40);
}

TEST(PlvGeometryTest, TopmostIsTakenAndGivenBackBySetWindowPos)
{
    CPlain plain;
    HWND top = plain.Make(WS_POPUP, 0, 0, 50, 50);
    HWND child = plain.Make(WS_CHILD, 0, 0, 5, 5, top);
    const auto topmost = [](HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    // Already first in z order: the topmost change still takes effect.
    EXPECT_TRUE(SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(topmost(top));
    // The window is in front already, so its place does not change and only the style has to go.
    EXPECT_TRUE(SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_FALSE(topmost(top));
    // An only child is already first and cannot change its topmost state, so this succeeds without
    // doing anything.
    EXPECT_TRUE(SetWindowPos(child, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(topmost(child)) << "a child window is never topmost";
    DestroyWindow(top);
}

// What a window hears of being minimized and restored: WM_SIZE with SIZE_MINIMIZED, then with
// SIZE_RESTORED and its client size; its rectangle stays.
std::vector<std::string> g_sizes;
// Records wParam, 1 for minimized and 0 for restored, then width and height from the low and high
// half of lParam, as in "0:80x40". The list is global because a window procedure is a plain
// function.
LRESULT SizeRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE)
        g_sizes.push_back(std::to_string(wParam) + ":" + std::to_string(LOWORD(lParam)) + "x" +
                          std::to_string(HIWORD(lParam)));
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(PlvGeometryTest, AMinimizedWindowHearsItAndIsRestoredByShowingItNormally)
{
    WNDCLASSEXW wc{sizeof(wc), 0, &SizeRecordingProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"PlvSized",
                   nullptr};
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, u"PlvSized", u"", WS_POPUP | WS_VISIBLE, 10, 10, 80, 40, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_TRUE(top);
    // Of the same class as its parent, so any WM_SIZE it heard would show up in the same list.
    HWND child = CreateWindowExW(0, u"PlvSized", u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
    // Drops whatever was recorded while the windows were being created.
    g_sizes.clear();
    RECT before{};
    GetWindowRect(top, &before);
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_TRUE(ShowWindow(top, SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(top));
    // Minimized is not hidden: the window still counts as visible.
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(g_sizes, std::vector<std::string>{"1:0x0"});
    ShowWindow(top, SW_MINIMIZE);
    EXPECT_EQ(g_sizes.size(), 1u) << "a minimized window is not minimized again";
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_FALSE(IsIconic(top));
    // With no frame, the restored client size is the full 80 x 40 of the window.
    EXPECT_EQ(g_sizes, (std::vector<std::string>{"1:0x0", "0:80x40"}));
    RECT after{};
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    // A hidden window is shown minimized; a child window is not minimized.
    ShowWindow(top, SW_HIDE);
    // Starts from hidden, so this one call has to make the window both visible and minimized.
    ShowWindow(top, SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_TRUE(IsIconic(top));
    ShowWindow(child, SW_MINIMIZE);
    EXPECT_FALSE(IsIconic(child));
    DestroyWindow(top);
}

} // namespace
