#include "platform/threads.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

DWORD Answer(LPVOID parameter)
{
    auto* value = static_cast<std::atomic<int>*>(parameter);
    *value = 7;
    return 42;
}

TEST(PlvThreadTest, RunsAndReportsItsExitCode)
{
    std::atomic<int> value{0};
    HANDLE thread = CreateThread(nullptr, 0, &Answer, &value, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(value.load(), 7);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(CreateThread(nullptr, 0, &Answer, &value, 8, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

DWORD Blocked(LPVOID parameter)
{
    auto* release = static_cast<std::atomic<bool>*>(parameter);
    while (!release->load()) Sleep(1);
    return 0;
}

TEST(PlvThreadTest, WaitsWithATimeout)
{
    std::atomic<bool> release{false};
    HANDLE thread = CreateThread(nullptr, 0, &Blocked, &release, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
}

// A thread that frees a module and ends in one step; the module here is a built-in one, whose
// reference count is not changed, so the test sees only that the thread ends with its code and
// nothing after the call runs.
std::atomic<bool> g_ranOn{false};
DWORD FreeAndExit(LPVOID)
{
    FreeLibraryAndExitThread(GetModuleHandleW(u"kernel32.dll"), 9);
    g_ranOn = true;
    return 0;
}

TEST(PlvThreadTest, FreesAModuleAndEndsInOneStep)
{
    HANDLE thread = CreateThread(nullptr, 0, &FreeAndExit, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 9u);
    EXPECT_FALSE(g_ranOn.load());
    CloseHandle(thread);
}

} // namespace

namespace {

struct CSpinner
{
    std::atomic<long> turns{0};
    std::atomic<bool> stop{false};
    std::atomic<DWORD> id{0};
};

DWORD Spin(LPVOID parameter)
{
    auto* s = static_cast<CSpinner*>(parameter);
    s->id = GetCurrentThreadId();
    while (!s->stop.load()) s->turns.fetch_add(1);
    return 3;
}

// Whether the spinner's count stays put over a short while. (A suspended thread stands however
// long one looks; a while only gives a running one the chance to show that it runs.)
bool Stands(const CSpinner& s)
{
    const long before = s.turns.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return s.turns.load() == before;
}

// Whether the spinner counts on: its count moves, waited for as long as a loaded machine may
// take to give it a turn.
bool Moves(const CSpinner& s)
{
    const long before = s.turns.load();
    return plvtest::WaitUntil([&] { return s.turns.load() != before; });
}

TEST(PlvThreadTest, SuspendedStartAndSuspensionCounts)
{
    CSpinner s;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &Spin, &s, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    // Created suspended: the routine has not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(s.id.load(), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(ResumeThread(thread), 1u);
    while (s.turns.load() == 0) std::this_thread::yield();
    EXPECT_EQ(s.id.load(), id) << "the id handed out is the thread's own";
    EXPECT_TRUE(Moves(s));
    // A running thread stops where it is, and runs on at count 0 only.
    EXPECT_EQ(SuspendThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 1u);
    EXPECT_TRUE(Stands(s));
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_TRUE(Stands(s));
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_TRUE(Moves(s));
    EXPECT_EQ(ResumeThread(thread), 0u) << "a count of 0 stays 0";
    s.stop = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(SuspendThread(thread), static_cast<DWORD>(-1));
    EXPECT_EQ(ResumeThread(thread), static_cast<DWORD>(-1));
}

unsigned Half(void* parameter)
{
    *static_cast<int*>(parameter) /= 2;
    return 5;
}

TEST(PlvThreadTest, RunTimeThreadStart)
{
    int value = 84;
    unsigned id = 0;
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, &Half, &value, CREATE_SUSPENDED, &id);
    ASSERT_NE(handle, 0u);
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    EXPECT_EQ(WaitForSingleObject(thread, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(value, 84);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_EQ(_beginthreadex(nullptr, 0, nullptr, nullptr, 0, nullptr), 0u);
}

} // namespace
