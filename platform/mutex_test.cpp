/*
 * Checks named and nameless mutexes through the public calls alone: creation, opening, waiting,
 * release and the closing of handles. The tests first stay within one process, covering existence,
 * names, ownership by thread and refused handles, then use holder processes that finish or are
 * killed to see what crosses the process boundary. A mutex lasts as long as some handle to it, so
 * each test controls which handles are open at every check and closes the rest by scope. Most
 * expectations read the last error straight after the call that set it.
 */
#include "platform/mutex.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/testing/testing.h"
#include "platform/threads.h"
#include "platform/testhelpers/mutex_holder_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using plvtest::CHolderProcess;

// A handle closed at the end of the scope.
class CHandle
{
public:
    explicit CHandle(HANDLE h = nullptr) : m_handle(h) {}
    ~CHandle()
    {
        // Creating and opening return null on failure, so a failed result can be stored here and
        // tested with get() without a bad close.
        if (m_handle) CloseHandle(m_handle);
    }
    // A copy would close the same handle a second time when it went out of scope.
    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// Whether a mutex of the name exists now, as another program would ask.
bool Exists(const char16_t* name)
{
    // The probe's own handle would keep the mutex alive, so it is closed before the answer is
    // returned; otherwise a later check that the mutex has gone would fail.
    HANDLE h = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (h) CloseHandle(h);
    return h != nullptr;
}

TEST(MutexTest, ACreationSaysWhetherTheMutexExisted)
{
    CHandle first(CreateMutexW(nullptr, FALSE, u"plvtest.one"));
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    {
        // An unrelated error is planted first, so the ERROR_ALREADY_EXISTS below must come from
        // the creation.
        SetLastError(ERROR_INVALID_DATA);
        CHandle second(CreateMutexW(nullptr, TRUE, u"plvtest.one"));
        ASSERT_NE(second.get(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_NE(second.get(), first.get());
        // The owner flag of a creation that found the mutex is ignored.
        EXPECT_FALSE(ReleaseMutex(second.get()));
        // The first creation passed FALSE, so nobody owns the mutex. Had the TRUE of the second
        // one counted, the release would have succeeded.
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        // The narrow name reaches the mutex that was made with the wide one.
        CHandle opened(OpenMutexA(SYNCHRONIZE, FALSE, "plvtest.one"));
        EXPECT_NE(opened.get(), nullptr);
    }
    // Still held through the first handle.
    EXPECT_TRUE(Exists(u"plvtest.one"));
}

TEST(MutexTest, TheMutexGoesWithItsLastHandle)
{
    HANDLE a = CreateMutexW(nullptr, FALSE, u"plvtest.gone");
    HANDLE b = CreateMutexW(nullptr, FALSE, u"plvtest.gone");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(Exists(u"plvtest.gone"));
    EXPECT_TRUE(CloseHandle(b));
    SetLastError(0);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"plvtest.gone"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The name is free again once the last handle is closed, so this makes a new mutex and reports
    // ERROR_SUCCESS, not ERROR_ALREADY_EXISTS.
    CHandle again(CreateMutexW(nullptr, FALSE, u"plvtest.gone"));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST(MutexTest, NamesAndTheirNamespaces)
{
    const std::u16string longest(MAX_PATH, u'n');
    // Two names that share their first 250 characters (beyond one file name of the host).
    const std::u16string wideA = std::u16string(250, u'\u4E2D') + u"a";
    // In UTF-8 each of these characters takes three bytes, so 250 of them make 750, past the 255
    // bytes common Linux file systems allow for one file name. Only the last character differs, so
    // a name cut to its beginning would merge the two.
    const std::u16string wideB = std::u16string(250, u'\u4E2D') + u"b";
    struct
    {
        const char* name;
        std::u16string first, second;
        bool same;
    } rows[] = {
        {"no prefix is the session's namespace", u"plvtest.ns", u"Local\\plvtest.ns", true},
        {"the machine's namespace is another", u"plvtest.ns", u"Global\\plvtest.ns", false},
        {"names compare with their case", u"plvtest.Case", u"plvtest.case", false},
        {"folders and dots stay inside the namespace", u"../../x", u"..%2F..%2Fx", false},
        {"long names with characters beyond ASCII", wideA, wideB, false},
        {"the longest name", longest, longest, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CHandle first(CreateMutexW(nullptr, FALSE, row.first.c_str()));
        ASSERT_NE(first.get(), nullptr) << GetLastError();
        // The first handle is still open here, so the last error tells whether both names lead to
        // one mutex. The row with "%2F" pairs a name holding slashes with its percent-encoded
        // look-alike, which must stay a different mutex.
        CHandle second(CreateMutexW(nullptr, FALSE, row.second.c_str()));
        ASSERT_NE(second.get(), nullptr);
        EXPECT_EQ(GetLastError(), row.same ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
    // Every object's file lies under the machine root's objects folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(plvtest::Root()))
        if (entry.is_regular_file() &&
            entry.path().parent_path().string().find("/objects/") == std::string::npos)
            ADD_FAILURE() << "a file outside the objects folder: " << entry.path();

    struct
    {
        const char* name;
        std::u16string text;
        DWORD error;
    } refused[] = {
        {"a folder in the name", u"plvtest\\x", ERROR_PATH_NOT_FOUND},
        {"a folder after the namespace", u"Local\\a\\b", ERROR_PATH_NOT_FOUND},
        {"only a namespace", u"Global\\", ERROR_INVALID_NAME},
        {"longer than MAX_PATH", longest + u"n", ERROR_FILENAME_EXCED_RANGE},
    };
    // Creating and opening must refuse a bad name with the same error; an open that looked the
    // name up before checking it would say ERROR_FILE_NOT_FOUND instead.
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CreateMutexW(nullptr, FALSE, row.text.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, row.text.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST(MutexTest, MutexesWithoutANameAreEachTheirOwn)
{
    CHandle a(CreateMutexW(nullptr, TRUE, nullptr));
    CHandle b(CreateMutexW(nullptr, FALSE, u""));
    ASSERT_TRUE(a.get() && b.get());
    // This is the result of creating b: an empty name does not find the nameless mutex a that
    // already exists.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Only a was created with an initial owner, so its release succeeds while b's fails until the
    // wait below takes it.
    EXPECT_TRUE(ReleaseMutex(a.get()));
    EXPECT_FALSE(ReleaseMutex(b.get()));
    EXPECT_EQ(WaitForSingleObject(b.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(b.get()));
}

TEST(MutexTest, OneThreadOwnsItAtATimeAndMayTakeItAgain)
{
    // The initial ownership is the first take and the wait below the second, so two releases are
    // needed before another thread can get in.
    CHandle mutex(CreateMutexW(nullptr, TRUE, u"plvtest.owned"));
    ASSERT_NE(mutex.get(), nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); // a second take

    // A marker that differs from the wait results expected here; it stays until the other thread's
    // long wait returns.
    std::atomic<DWORD> otherResult{0xDEAD};
    std::atomic<bool> otherReleased{false};
    std::atomic<bool> otherTried{false};
    std::thread other([&] {
        // Another thread of the process does not get it, and cannot release it.
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 50), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
        otherTried = true;
        otherResult = WaitForSingleObject(mutex.get(), static_cast<DWORD>(plvtest::kLongWait.count()));
        otherReleased = ReleaseMutex(mutex.get()) != FALSE;
    });
    // The other thread has met the held mutex before the first release.
    ASSERT_TRUE(plvtest::WaitUntil([&] { return otherTried.load(); }));
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    // Gives the other thread time to take the mutex if a single release had wrongly freed it.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(otherResult.load(), 0xDEADu) << "one release of two takes keeps the mutex";
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    other.join();
    EXPECT_EQ(otherResult.load(), WAIT_OBJECT_0);
    EXPECT_TRUE(otherReleased);
    // Both takes were given back and the other thread has released its own, so a third release
    // finds no ownership.
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(MutexTest, HandlesOfOtherKindsAreRefused)
{
    HANDLE closed = CreateMutexW(nullptr, FALSE, u"plvtest.closed");
    ASSERT_TRUE(CloseHandle(closed));
    // The closed handle has a value that was once good, so a check for null or
    // INVALID_HANDLE_VALUE alone would not catch it.
    for (HANDLE h : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, closed}) {
        EXPECT_FALSE(ReleaseMutex(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(PlvIsMutexHandle(GetCurrentProcess()));
}

TEST(MutexTest, AnotherProcessSeesTheMutexWhileItsHolderLives)
{
    CHolderProcess holder("plvtest.machine", false);
    ASSERT_EQ(holder.Created(), "0");
    {
        // This handle lives in its own scope, so afterwards the holder process is again the only
        // one keeping the mutex.
        CHandle mine(CreateMutexA(nullptr, FALSE, "plvtest.machine"));
        ASSERT_NE(mine.get(), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    EXPECT_TRUE(Exists(u"plvtest.machine"));
    EXPECT_FALSE(Exists(u"Global\\plvtest.machine"));
    EXPECT_EQ(holder.Finish(), 0);
    EXPECT_FALSE(Exists(u"plvtest.machine"));

    // A holder that dies takes its mutex with it.
    CHolderProcess killed("plvtest.machine", false);
    ASSERT_EQ(killed.Created(), "0");
    EXPECT_TRUE(Exists(u"plvtest.machine"));
    // The next line looks at once, so the killed process must be gone by the time this returns.
    killed.Kill();
    EXPECT_FALSE(Exists(u"plvtest.machine"));
}

TEST(MutexTest, OwnershipCrossesProcesses)
{
    CHolderProcess holder("plvtest.shared", true);
    ASSERT_EQ(holder.Created(), "0");
    // A handle of this process keeps the mutex in existence after the holder ends, so the later
    // wait still has an object to take.
    CHandle mine(OpenMutexW(SYNCHRONIZE, FALSE, u"plvtest.shared"));
    ASSERT_NE(mine.get(), nullptr);
    EXPECT_EQ(WaitForSingleObject(mine.get(), 100), WAIT_TIMEOUT);
    // The main thread blocks in the wait below, so another thread has to end the holder. The delay
    // lets that wait begin while the mutex is still owned.
    std::thread finisher([&] {
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(holder.Finish(), 0);
    });
    EXPECT_EQ(WaitForSingleObject(mine.get(), static_cast<DWORD>(plvtest::kLongWait.count())), WAIT_OBJECT_0);
    finisher.join();
    EXPECT_TRUE(ReleaseMutex(mine.get()));

    // An owner killed while it owns the mutex leaves it abandoned: the next taker is told once.
    CHolderProcess owner("plvtest.abandoned", true);
    ASSERT_EQ(owner.Created(), "0");
    // Opened before the kill on purpose: without this handle the mutex would vanish with its
    // owner, and there would be nothing left to find abandoned.
    CHandle watched(OpenMutexW(SYNCHRONIZE, FALSE, u"plvtest.abandoned"));
    ASSERT_NE(watched.get(), nullptr);
    owner.Kill();
    EXPECT_EQ(WaitForSingleObject(watched.get(), static_cast<DWORD>(plvtest::kLongWait.count())), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(watched.get()));
    // The abandoned state was cleared by the take and release above, so this take is an ordinary
    // one.
    EXPECT_EQ(WaitForSingleObject(watched.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(watched.get()));
}

} // namespace
