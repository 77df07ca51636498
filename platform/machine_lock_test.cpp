/*
 * Tests the named machine lock between processes and between threads of one process. A forked
 * child plays the other process: it reports over one pipe that it has the lock and ends when a
 * second pipe closes or when it is killed. A test therefore knows who holds the lock before it
 * asks for it itself. The last case puts a plain file in the way to see the failure reported.
 */
#include "platform/machine_lock.h"

#include "platform/errors.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A child process takes the lock, says so through a pipe and then holds it until it is told to
// end (or is killed); the parent waits for the lock meanwhile.
class CHolder
{
public:
    explicit CHolder(const char* name)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const CPlvMachineLock lock(name);
            if (!lock.Held()) ::_exit(1);
            if (::write(ready[1], "x", 1) != 1) ::_exit(2);
            char c;
            (void)::read(release[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        char c = 0;
        // Blocks until the child writes its byte. If the child ended without the lock, no write
        // end is left open, so the read answers 0 and m_held stays false.
        m_held = ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        m_release = release[1];
    }
    ~CHolder() { Release(); }
    bool Held() const { return m_held; }
    void Release()
    {
        // Closing the last write end gives the child's read its end of file. The child leaves
        // through _exit, which runs no destructor, so the end of the process gives up the lock.
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        Wait();
    }
    void Kill()
    {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        Wait();
    }

private:
    void Wait()
    {
        // Once the child is reaped it holds nothing more. Resetting m_pid lets the destructor call
        // this again after Release or Kill without waiting twice.
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

TEST(CPlvMachineLockTest, ProcessesTakeTurns)
{
    CHolder holder("setup");
    ASSERT_TRUE(holder.Held());
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        const CPlvMachineLock lock("setup");
        got = lock.Held();
    });
    Sleep(150);
    EXPECT_FALSE(got) << "the lock was taken while another process held it";
    {
        // Another name is another lock.
        const CPlvMachineLock other("other");
        EXPECT_TRUE(other.Held());
    }
    holder.Release();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(CPlvMachineLockTest, AHolderThatDiesReleasesIt)
{
    CHolder holder("setup");
    ASSERT_TRUE(holder.Held());
    holder.Kill();
    const CPlvMachineLock lock("setup");
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(lock.Error(), ERROR_SUCCESS);
}

TEST(CPlvMachineLockTest, ThreadsOfOneProcessExcludeEachOther)
{
    // Plain ints are enough, since the lock under test guards them. Two threads inside together
    // would raise `now` to 2; the sleep widens the window for that.
    int inside = 0, most = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                const CPlvMachineLock lock("threads");
                const int now = ++inside;
                most = std::max(most, now);
                Sleep(1);
                --inside;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(most, 1);
}

TEST(CPlvMachineLockTest, AMachineRootThatCannotHoldTheLockFileReportsIt)
{
    plvtest::WriteHostFile(plvtest::Root() + "/locks", "a file where the folder would be");
    const CPlvMachineLock lock("setup");
    EXPECT_FALSE(lock.Held());
    EXPECT_NE(lock.Error(), ERROR_SUCCESS);
}

} // namespace
