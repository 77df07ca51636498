/*
 * Checks the lock from both sides: one test probes a static lock from other threads while the main
 * thread holds it, the other lets several threads update a counter under a member lock. Both join
 * their threads before reading the results.
 */
#include "framework/foundation/CCriticalSection2.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using Zqpf::CCriticalSection2;

// Like the plug-ins' process-wide locks: an object with static storage, ready before main.
CCriticalSection2 g_lock;

TEST(CCriticalSection2Test, StaticLockIsRecursiveAndExcludesOtherThreads)
{
    EnterCriticalSection(&g_lock.m_cs);
    EnterCriticalSection(&g_lock.m_cs);
    BOOL otherGot = TRUE;
    // The probe needs another thread, since the section is recursive and would let its owner in
    // again.
    std::thread([&] { otherGot = TryEnterCriticalSection(&g_lock.m_cs); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&g_lock.m_cs);
    std::thread([&] { otherGot = TryEnterCriticalSection(&g_lock.m_cs); }).join();
    EXPECT_FALSE(otherGot) << "still held once";
    LeaveCriticalSection(&g_lock.m_cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&g_lock.m_cs);
        // Only the thread that entered may leave, so the probe releases the section itself.
        if (otherGot) LeaveCriticalSection(&g_lock.m_cs);
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(CCriticalSection2Test, MemberLockGuardsSharedData)
{
    struct CGuarded
    {
        CCriticalSection2 lock;
        int value = 0;
    } guarded;
    constexpr int kThreads = 4, kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EnterCriticalSection(&guarded.lock.m_cs);
                const int seen = guarded.value; // a read-modify-write that races without the lock
                // Yielding between the read and the write invites other threads in, so a lock that
                // failed to exclude them would lose increments.
                std::this_thread::yield();
                guarded.value = seen + 1;
                LeaveCriticalSection(&guarded.lock.m_cs);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(guarded.value, kThreads * kRounds);
}

} // namespace
