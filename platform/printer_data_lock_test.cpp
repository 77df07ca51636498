#include "platform/printer_data_lock.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/printer_setup.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char16_t* kFirst = u"Plv Lock One";
constexpr const char16_t* kSecond = u"Plv Lock Two";

class CPrinter
{
public:
    explicit CPrinter(const char16_t* name)
    {
        EXPECT_TRUE(OpenPrinterW(name, &m_h, nullptr)) << GetLastError();
    }
    ~CPrinter()
    {
        if (m_h) ClosePrinter(m_h);
    }
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
};

// A thread that takes the lock of `printer` and holds it until told to let go.
class CTaker
{
public:
    explicit CTaker(HANDLE printer)
        : m_thread([this, printer] {
              CPlvPrinterDataLock lock(printer);
              m_held = lock.IsHeld();
              while (!m_release) std::this_thread::sleep_for(1ms);
          })
    {
    }
    ~CTaker()
    {
        m_release = true;
        m_thread.join();
    }
    CTaker(const CTaker&) = delete;
    CTaker& operator=(const CTaker&) = delete;

    // Waits up to `limit` for the lock to be taken.
    bool HeldWithin(std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!m_held && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        return m_held;
    }

private:
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::thread m_thread;
};

// The locker program holding the lock of a printer until its input ends or it is killed.
class CLockerProcess
{
public:
    explicit CLockerProcess(const std::string& printer)
    {
        m_flag = plvtest::Root() + "/locked.txt";
        std::remove(m_flag.c_str());
        const std::string command = "PLV_ROOT='" + plvtest::Root() + "' exec '" +
                                    plvtest::BuiltProgram("platform/printer_data_locker") + "' '" + printer +
                                    "' '" + m_flag + "'";
        m_pipe = popen(command.c_str(), "w");
        EXPECT_NE(m_pipe, nullptr);
    }
    ~CLockerProcess() { Release(); }
    CLockerProcess(const CLockerProcess&) = delete;
    CLockerProcess& operator=(const CLockerProcess&) = delete;

    bool LockedWithin(std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (plvtest::ReadHostFile(m_flag) == "locked") return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    // Ends its input: it releases the lock and exits; its exit status.
    int Release()
    {
        if (!m_pipe) return -1;
        const int status = pclose(m_pipe);
        m_pipe = nullptr;
        return status;
    }

private:
    std::string m_flag;
    FILE* m_pipe = nullptr;
};

class CPlvPrinterDataLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string source = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(source));
        for (const char* f : {"drv.dll", "model.gpd", "ui.dll"}) plvtest::WriteHostFile(source + "/" + f, f);
        for (const char16_t* name : {kFirst, kSecond}) {
            PlvPrinterSetup s;
            s.sourceFolder = source;
            s.driverName = u"Plv Lock Driver";
            s.driverFile = u"drv.dll";
            s.dataFile = u"model.gpd";
            s.configFile = u"ui.dll";
            s.port = PlvPortSetup{u"FILE:"};
            s.printerName = name;
            ASSERT_EQ(PlvInstallPrinter(s), ERROR_SUCCESS);
        }
    }
};

// One thread may take the lock again; every other thread of the process waits until the last
// take is released, whichever handle of the printer it uses.
TEST_F(CPlvPrinterDataLockTest, TheHoldingThreadTakesItAgainWhileOtherThreadsWait)
{
    CPrinter mine(kFirst), other(kFirst);
    auto outer = std::make_unique<CPlvPrinterDataLock>(mine.get());
    ASSERT_TRUE(outer->IsHeld()) << outer->Error();
    auto inner = std::make_unique<CPlvPrinterDataLock>(other.get());
    ASSERT_TRUE(inner->IsHeld()) << "the same thread does not wait for itself";

    CTaker taker(other.get());
    EXPECT_FALSE(taker.HeldWithin(100ms)) << "another thread waits while the lock is held";
    inner.reset();
    EXPECT_FALSE(taker.HeldWithin(50ms)) << "one release of two";
    outer.reset();
    EXPECT_TRUE(taker.HeldWithin(plvtest::kLongWait));
}

// The locks of two printers do not meet; a handle that is no printer's takes none.
TEST_F(CPlvPrinterDataLockTest, EachPrinterHasItsOwnLock)
{
    CPrinter first(kFirst), second(kSecond);
    CPlvPrinterDataLock held(first.get());
    ASSERT_TRUE(held.IsHeld());
    CTaker taker(second.get());
    EXPECT_TRUE(taker.HeldWithin(plvtest::kLongWait));

    CPlvPrinterDataLock none(reinterpret_cast<HANDLE>(UINT_PTR(0x5678)));
    EXPECT_FALSE(none.IsHeld());
    EXPECT_EQ(none.Error(), ERROR_INVALID_HANDLE);
}

// Another process waits for the lock as threads do, and a process that dies holding it leaves it
// free.
TEST_F(CPlvPrinterDataLockTest, ProcessesWaitForEachOtherAndADeadHolderFreesIt)
{
    CPrinter printer(kFirst);
    {
        CLockerProcess locker("Plv Lock One");
        ASSERT_TRUE(locker.LockedWithin(plvtest::kLongWait));
        CTaker taker(printer.get());
        EXPECT_FALSE(taker.HeldWithin(100ms)) << "the other process holds it";
        EXPECT_EQ(locker.Release(), 0);
        EXPECT_TRUE(taker.HeldWithin(plvtest::kLongWait));
    }
    {
        auto held = std::make_unique<CPlvPrinterDataLock>(printer.get());
        CLockerProcess locker("Plv Lock One");
        EXPECT_FALSE(locker.LockedWithin(100ms)) << "this process holds it";
        held.reset();
        EXPECT_TRUE(locker.LockedWithin(plvtest::kLongWait));
        EXPECT_EQ(locker.Release(), 0);
    }

    // A holder killed while it holds the lock.
    const std::string flag = plvtest::Root() + "/killed.txt";
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Its input stays open: it would hold the lock for ever.
        ::dup2(input[0], 0);
        ::close(input[0]);
        ::close(input[1]);
        const std::string program = plvtest::BuiltProgram("platform/printer_data_locker");
        ::execl(program.c_str(), program.c_str(), "Plv Lock One", flag.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + plvtest::kLongWait;
    while (plvtest::ReadHostFile(flag) != "locked" && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(plvtest::ReadHostFile(flag), "locked");
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(input[0]);
    ::close(input[1]);
    CTaker taker(printer.get());
    EXPECT_TRUE(taker.HeldWithin(plvtest::kLongWait));
}

} // namespace
