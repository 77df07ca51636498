/*
 * Checks when windows are told that the mouse has rested on them or left them. Each test moves a
 * simulated mouse between two sibling child windows, asks for tracking and advances the message
 * clock by hand, so no real time passes. The window procedure writes the arriving messages as text
 * into a log that the fixture owns and reaches through a global pointer. Take pumps the messages
 * and empties the log, so each check sees only what came since the one before.
 */
#include "platform/window.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Null outside a test, so that messages arriving after TearDown go to DefWindowProcW and not into
// a log that is gone.
std::vector<std::string>* g_tracked = nullptr;

LRESULT TrackedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_tracked && (message == WM_MOUSELEAVE || message == WM_MOUSEHOVER)) {
        std::string entry = message == WM_MOUSELEAVE ? "LEAVE" : "HOVER";
        if (message == WM_MOUSEHOVER) entry += " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
        g_tracked->push_back(entry);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class PlvMouseTrackingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_tracked = &m_log;
        WNDCLASSEXW wc{sizeof(wc), 0, &TrackedProc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Tracked", nullptr};
        RegisterClassExW(&wc);
        m_top = CreateWindowExW(0, u"Tracked", u"Top", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
        m_a = CreateWindowExW(0, u"Tracked", u"A", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, m_top, nullptr, nullptr, nullptr);
        m_b = CreateWindowExW(0, u"Tracked", u"B", WS_CHILD | WS_VISIBLE, 150, 10, 100, 50, m_top, nullptr, nullptr, nullptr);
    }
    void TearDown() override { g_tracked = nullptr; }

    BOOL Track(HWND window, DWORD flags, DWORD hover = HOVER_DEFAULT)
    {
        TRACKMOUSEEVENT t{sizeof(t), flags, window, hover};
        return _TrackMouseEvent(&t);
    }
    std::vector<std::string> Take()
    {
        // Pumping must come first: the log is filled only when the window procedure runs.
        PlvPumpMessages();
        std::vector<std::string> out;
        out.swap(m_log);
        return out;
    }

    std::vector<std::string> m_log;
    HWND m_top = nullptr, m_a = nullptr, m_b = nullptr;
};

TEST_F(PlvMouseTrackingTest, HoverAfterTheRestAndLeaveOnce)
{
    // The mouse has to be over the window before tracking is asked for, or the leave would be
    // reported at once, as the second test shows.
    PlvUserMove(m_a, POINT{5, 5});
    ASSERT_TRUE(Track(m_a, TME_LEAVE | TME_HOVER));
    TRACKMOUSEEVENT query{sizeof(query), TME_QUERY, nullptr, 0};
    ASSERT_TRUE(_TrackMouseEvent(&query));
    EXPECT_EQ(query.dwFlags, TME_LEAVE | TME_HOVER);
    EXPECT_EQ(query.hwndTrack, m_a);
    EXPECT_EQ(query.dwHoverTime, 400u);

    // 399 and then 1 millisecond make the default 400 exactly, which pins the hover to its
    // boundary.
    PlvAdvanceMessageClock(399);
    EXPECT_TRUE(Take().empty()) << "not before the hover time";
    PlvAdvanceMessageClock(1);
    EXPECT_EQ(Take(), std::vector<std::string>{"HOVER 5,5"});
    PlvAdvanceMessageClock(1000);
    EXPECT_TRUE(Take().empty()) << "a hover ends its tracking";

    // The hover used up only its own request; the leave asked for with it is still pending and
    // fires on the move to the sibling.
    PlvUserMove(m_a, POINT{40, 20});
    EXPECT_TRUE(Take().empty()) << "moving within the window";
    PlvUserMove(m_b, POINT{5, 5});
    EXPECT_EQ(Take(), std::vector<std::string>{"LEAVE"});
    PlvUserMove(m_a, POINT{5, 5});
    PlvUserMove(m_b, POINT{5, 5});
    EXPECT_TRUE(Take().empty()) << "a leave ends its tracking";
}

TEST_F(PlvMouseTrackingTest, MovingRestartsTheRestAndCancelEnds)
{
    PlvUserMove(m_a, POINT{5, 5});
    ASSERT_TRUE(Track(m_a, TME_HOVER, 200));
    // 150 + 50 reaches the 200 asked for, so the one-pixel move did not restart the count, though
    // the hover reports the newer position.
    PlvAdvanceMessageClock(150);
    PlvUserMove(m_a, POINT{6, 6});
    PlvAdvanceMessageClock(50);
    EXPECT_EQ(Take(), std::vector<std::string>{"HOVER 6,6"}) << "within the hover rectangle the rest goes on";

    ASSERT_TRUE(Track(m_a, TME_HOVER, 200));
    PlvAdvanceMessageClock(150);
    PlvUserMove(m_a, POINT{30, 30});
    // 300 milliseconds have passed since the request but only 150 since the far move; the 50 below
    // complete the 200.
    PlvAdvanceMessageClock(150);
    EXPECT_TRUE(Take().empty()) << "moved on: the rest starts again";
    PlvAdvanceMessageClock(50);
    EXPECT_EQ(Take(), std::vector<std::string>{"HOVER 30,30"});

    ASSERT_TRUE(Track(m_a, TME_LEAVE));
    ASSERT_TRUE(Track(m_a, TME_LEAVE | TME_CANCEL));
    PlvUserMove(m_b, POINT{5, 5});
    EXPECT_TRUE(Take().empty()) << "cancelled";

    // Not over the window: left at once.
    ASSERT_TRUE(Track(m_a, TME_LEAVE));
    EXPECT_EQ(Take(), std::vector<std::string>{"LEAVE"});

    TRACKMOUSEEVENT bad{16, TME_LEAVE, m_a, 0};
    // Clearing the error first shows that the code read below was set by the refused call.
    SetLastError(0);
    EXPECT_FALSE(_TrackMouseEvent(&bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    const HMODULE comctl = LoadLibraryW(u"Comctl32.dll");
    ASSERT_TRUE(comctl);
    EXPECT_TRUE(GetProcAddress(comctl, "_TrackMouseEvent"));
    FreeLibrary(comctl);
}

} // namespace
