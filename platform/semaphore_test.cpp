/*
 * Follows one semaphore of maximum 2 through waits, releases, refusals and closing, then tries
 * invalid creations. The steps build on each other: each expected result depends on the count left
 * by the calls before it.
 */
#include "platform/semaphore.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(PlvSemaphoreTest, CountsBetweenZeroAndItsMaximum)
{
    HANDLE s = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    ASSERT_NE(s, nullptr);
    // Takes the single initial unit, so the next wait has to run into its timeout.
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    // Past the maximum: refused, nothing changes.
    EXPECT_FALSE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
    EXPECT_FALSE(ReleaseSemaphore(s, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Exactly two waits succeed, which shows that neither refused release changed the count of 2.
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // A waiter wakes on a release from another thread.
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = WaitForSingleObject(s, INFINITE) == WAIT_OBJECT_0; });
    // Works in either order: if the release comes before the wait, the count keeps the unit until
    // the waiter arrives.
    EXPECT_TRUE(ReleaseSemaphore(s, 1, nullptr));
    // Joining first makes the result final and ends the wait before the handle is closed.
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(CloseHandle(s));
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    struct Bad
    {
        // In turn: a maximum of 0, a negative initial count, and an initial count above the
        // maximum.
        LONG initial, maximum;
    } bad[] = {{0, 0}, {-1, 2}, {3, 2}};
    for (const Bad& b : bad) {
        EXPECT_EQ(CreateSemaphoreW(nullptr, b.initial, b.maximum, nullptr), nullptr) << b.initial << "/" << b.maximum;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(CreateSemaphoreW(nullptr, 0, 1, u"named"), nullptr);
}

} // namespace
