#include "platform/threads.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>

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
    EXPECT_EQ(CreateThread(nullptr, 0, &Answer, &value, 4, nullptr), nullptr);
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
