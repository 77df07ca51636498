/*
 * Exercises sends, posts, timers, key translation and WM_QUIT against real windows, with threads
 * of its own where a message has to cross from one to another. Most tests create a window whose
 * procedure logs chosen messages with the id of the thread that ran them, then retrieve messages
 * and compare the log. That log is static and shared by the tests, so it is emptied whenever a
 * recorder window is made. Timer tests move the message clock by hand instead of sleeping.
 */
#include "platform/windowing/messages.h"

#include "platform/errors.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/dialogs/user_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Numbers above WM_APP keep clear of the system's own messages, so DefWindowProcW gives them no
// meaning.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kNested = WM_APP + 2;

// A class that records which thread ran each of its messages.
struct CRecorder
{
    // Guards Seen(), because a window procedure runs on whichever thread owns the window. Tests
    // that read the list without it do so once no other thread can still be adding to it.
    static std::mutex& Lock()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::pair<UINT, DWORD>>& Seen()
    {
        static std::vector<std::pair<UINT, DWORD>> s;
        return s;
    }
    // Filled outside the lock, so it suits only windows whose keys are taken on the test's own
    // thread.
    static std::vector<WPARAM>& Chars()
    {
        static std::vector<WPARAM> c;
        return c;
    }
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        // The guard must end with this block: kNested sends to the same window below, which enters
        // Proc again on the same thread, and a std::mutex can't be locked twice by one thread.
        if (m == kPing || m == kNested || m == WM_TIMER || m == WM_CHAR) {
            std::lock_guard guard(Lock());
            Seen().push_back({m, GetCurrentThreadId()});
        }
        if (m == kPing) return static_cast<LRESULT>(wp) * 2;
        // Answers the depth of the nesting: wParam 5 sends 4, 3, 2, 1 and 0 in turn, and the six
        // calls add up to 6.
        if (m == kNested) return wp == 0 ? 1 : 1 + SendMessageW(w, kNested, wp - 1, 0);
        if (m == WM_CHAR) {
            Chars().push_back(wp);
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    // Empties Seen() but not Chars(), which a test of characters has to clear itself. The messages
    // of creation are not among the recorded ones, so the caller starts with an empty log.
    static HWND Make()
    {
        WNDCLASSEXW wc{sizeof(wc), 0, &Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Recorder", nullptr};
        RegisterClassExW(&wc);
        Seen().clear();
        return CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST(PlvMessageTest, SendsRunAtOnceAndNest)
{
    HWND w = CRecorder::Make();
    ASSERT_TRUE(w);
    EXPECT_EQ(SendMessageW(w, kPing, 21, 0), 42);
    EXPECT_EQ(SendMessageW(w, kNested, 5, 0), 6) << "a handler that sends to its own window";
    EXPECT_FALSE(InSendMessage());
    DestroyWindow(w);
    EXPECT_EQ(SendMessageW(w, kPing, 1, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(PlvMessageTest, PostsFromAnotherThreadRunOnTheOwnerWhenItPumps)
{
    HWND w = CRecorder::Make();
    // The join returns although this thread retrieves nothing, since a post does not wait for the
    // window's thread. A send here would leave both threads waiting for each other.
    std::thread([&] { EXPECT_TRUE(PostMessageW(w, kPing, 1, 0)); }).join();
    EXPECT_TRUE(CRecorder::Seen().empty()) << "nothing runs before the owner pumps";
    EXPECT_EQ(PlvPumpMessages(), 1);
    ASSERT_EQ(CRecorder::Seen().size(), 1u);
    EXPECT_EQ(CRecorder::Seen()[0].second, GetCurrentThreadId());
    EXPECT_EQ(PlvPumpMessages(), 0);
}

TEST(PlvMessageTest, SendsFromAnotherThreadWaitForTheOwner)
{
    HWND w = CRecorder::Make();
    std::atomic<bool> returned{false};
    LRESULT answer = 0;
    std::thread sender([&] {
        answer = SendMessageW(w, kPing, 50, 0);
        returned = true;
    });
    // The sender waits until this thread takes its message; GetMessageW runs it (and waits for
    // it when it has not come yet), then returns the posted message after it.
    while (!returned) {
        // Gives GetMessageW something to return: a sent message is run inside it but not returned,
        // so without this post the loop could wait forever. WM_NULL is not recorded, so the number
        // of rounds does not change the log.
        PostMessageW(w, WM_NULL, 0, 0);
        MSG m;
        ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
        DispatchMessageW(&m);
    }
    sender.join();
    EXPECT_EQ(answer, 100);
    std::lock_guard guard(CRecorder::Lock());
    ASSERT_EQ(CRecorder::Seen().size(), 1u);
    EXPECT_EQ(CRecorder::Seen()[0].second, GetCurrentThreadId()) << "run on the window's own thread";
}

// Two threads that send to each other's windows while each waits for the other.
TEST(PlvMessageTest, CrossedSendsDoNotDeadlock)
{
    struct CBounce
    {
        // A local class can't have static data members, hence the static inside a function.
        static HWND& Other()
        {
            static HWND h = nullptr;
            return h;
        }
        static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
        {
            // Runs on the owner thread while the first thread is still waiting in its own send;
            // that wait runs kNested, which answers 1, so the outer send gets 1 + 10 = 11.
            if (m == kPing) return SendMessageW(Other(), kNested, 0, 0) + 10; // back to the first thread
            if (m == kNested) return 1;
            return DefWindowProcW(w, m, wp, lp);
        }
    };
    WNDCLASSEXW wc{sizeof(wc), 0, &CBounce::Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Bounce", nullptr};
    RegisterClassExW(&wc);
    // Set before the owner thread starts, so that thread can read it without the lock.
    CBounce::Other() = CreateWindowExW(0, u"Bounce", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    std::mutex lock;
    std::condition_variable ready;
    HWND theirs = nullptr;
    bool done = false;
    std::thread owner([&] {
        // Created inside the thread because a window belongs to the thread that creates it.
        HWND h = CreateWindowExW(0, u"Bounce", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        {
            std::lock_guard guard(lock);
            theirs = h;
        }
        ready.notify_all();
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        std::lock_guard guard(lock);
        done = true;
    });
    {
        std::unique_lock guard(lock);
        // The predicate covers the case where the owner has notified before this wait begins.
        ready.wait(guard, [&] { return theirs != nullptr; });
    }
    EXPECT_EQ(SendMessageW(theirs, kPing, 0, 0), 11);
    // Ends the owner's GetMessageW loop; without it the join below would never return.
    PostThreadMessageW(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
    owner.join();
    EXPECT_TRUE(done);
    EXPECT_FALSE(IsWindow(theirs)) << "gone with its thread";
}

TEST(PlvMessageTest, PostedMessagesOfAWindowThatIsGoneAreDropped)
{
    HWND a = CRecorder::Make();
    HWND b = CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(PostMessageW(a, kPing, 1, 0));
    EXPECT_TRUE(PostMessageW(b, kPing, 2, 0));
    DestroyWindow(a);
    EXPECT_FALSE(PostMessageW(a, kPing, 3, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(PlvPumpMessages(), 1);
    ASSERT_EQ(CRecorder::Seen().size(), 1u);
    EXPECT_FALSE(PostThreadMessageW(0xFFFFFFF0u, kPing, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(PlvMessageTest, TimersFireOnTheMessageClock)
{
    HWND w = CRecorder::Make();
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    // Counts the WM_TIMER messages run since the previous call, as it clears the log each time.
    const auto timers = [] {
        PlvPumpMessages();
        size_t n = 0;
        for (const auto& [m, t] : CRecorder::Seen()) n += m == WM_TIMER;
        CRecorder::Seen().clear();
        return n;
    };
    EXPECT_EQ(timers(), 0u);
    PlvAdvanceMessageClock(99);
    EXPECT_EQ(timers(), 0u);
    PlvAdvanceMessageClock(1);
    EXPECT_EQ(timers(), 1u);
    // Ten periods of 100 ms pass without a retrieval, yet only one message results.
    PlvAdvanceMessageClock(1000);
    EXPECT_EQ(timers(), 1u) << "one WM_TIMER waits at a time, however long the wait";
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    PlvAdvanceMessageClock(1000);
    EXPECT_EQ(timers(), 0u);

    // A timer procedure runs instead of the window's; a thread timer gets an id of its own.
    static int calls = 0;
    // Static so that the lambda below needs no capture, which lets it convert to a plain
    // TIMERPROC; reset here in case the test runs more than once in a process.
    calls = 0;
    const TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    SetTimer(w, 8, 10, proc);
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, proc);
    EXPECT_NE(threadTimer, 0u);
    PlvAdvanceMessageClock(10);
    MSG m;
    int taken = 0;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&m);
        ++taken;
    }
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(calls, 1) << "a thread timer's WM_TIMER has no window to dispatch to";
    DestroyWindow(w);
    PlvAdvanceMessageClock(10);
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) EXPECT_EQ(m.hwnd, nullptr) << "the window's timer went with it";
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x1234), 1, 10, nullptr), 0u);
}

TEST(PlvMessageTest, KeysBecomeCharacters)
{
    HWND w = CRecorder::Make();
    ShowWindow(w, SW_SHOW);
    // Keyboard messages go to the focus window, so without this the recorder would get no
    // characters.
    SetFocus(w);
    struct Row
    {
        const char* name;
        UINT vk;
        UINT modifiers;
        WPARAM expected;
    };
    const Row rows[] = {
        {"letter", 'A', 0, u'a'},
        {"shifted letter", 'A', kPlvShift, u'A'},
        {"control letter", 'C', kPlvControl, 0x03},
        {"digit", '7', 0, u'7'},
        {"shifted digit", '1', kPlvShift, u'!'},
        {"punctuation", 0xBD, kPlvShift, u'_'},
        {"space", VK_SPACE, 0, u' '},
        {"enter", VK_RETURN, 0, u'\r'},
        {"backspace", VK_BACK, 0, 0x08},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRecorder::Chars().clear();
        PlvUserKey(row.vk, row.modifiers);
        // Comparing the whole list also catches a key that yields an extra character. Control with
        // C gives 3, its place in the alphabet.
        EXPECT_EQ(CRecorder::Chars(), std::vector<WPARAM>{row.expected});
    }
    // A character without a key of the keyboard comes as VK_PACKET; each character comes right
    // after its own key, before the next key.
    CRecorder::Chars().clear();
    PlvUserType(u"aB\u00e9");
    EXPECT_EQ(CRecorder::Chars(), (std::vector<WPARAM>{u'a', u'B', 0xE9}));
}

TEST(PlvMessageTest, QuitEndsGetMessageAndStaysForThePump)
{
    HWND w = CRecorder::Make();
    PostMessageW(w, kPing, 1, 0);
    PostQuitMessage(3);
    EXPECT_EQ(PlvPumpMessages(), 1) << "the posted message, then WM_QUIT stops the run";
    MSG m;
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // -1 is not FALSE, so a loop that tests only for zero would carry on after this error.
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

} // namespace
