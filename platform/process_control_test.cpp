/*
 * Checks process control against real child processes of the host: a copy of its sleep program is
 * installed below the machine root, started through CreateProcessW, and then listed, waited for,
 * queried and ended. InstallSleep and Start carry the two tests that need a running child, where
 * the length of the sleep decides whether it ends by itself or is still there to be ended. The
 * last test covers programs that cannot start, so it has no child to wait for.
 */
#include "platform/process_control.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

// A program of the machine root: a copy of the host's own sleep under a Windows path.
std::u16string InstallSleep(const std::u16string& windowsPath)
{
    const std::string host = PlvMapPath(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    // Overwriting lets the copy succeed when an earlier run has left the file behind.
    std::filesystem::copy_file("/bin/sleep", host, std::filesystem::copy_options::overwrite_existing);
    return windowsPath;
}

PROCESS_INFORMATION Start(const std::u16string& program, const std::u16string& arguments)
{
    // The quotes keep a path with blanks together as the first argument: the first test passes
    // "C:\Program Files\Tools\nap.EXE" 2, which splits into the path and 2.
    std::u16string line = u"\"" + program + u"\" " + arguments;
    PROCESS_INFORMATION started{};
    EXPECT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &started))
        << GetLastError();
    return started;
}

TEST(PlvProcessControlTest, AStartedProgramIsListedWaitedForAndGivesItsExitCode)
{
    const std::u16string program = InstallSleep(u"C:\\Program Files\\Tools\\nap.EXE");
    // Two seconds leave time to see the child running, yet let it end by itself within the long
    // wait below.
    const PROCESS_INFORMATION started = Start(program, u"2");
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // The snapshot lists it by its file name (once the host has made it that program), and its
    // handle tells its full path.
    EXPECT_TRUE(plvtest::WaitUntil([&] {
        bool listed = false;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        // The size must be set before the first call, which otherwise fails with ERROR_BAD_LENGTH
        // and ends the loop at once.
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            listed = listed ||
                     (entry.th32ProcessID == started.dwProcessId && std::u16string(entry.szExeFile) == u"nap.EXE");
        CloseHandle(snapshot);
        return listed;
    }));
    WCHAR image[MAX_PATH];
    DWORD size = MAX_PATH;
    ASSERT_TRUE(QueryFullProcessImageNameW(started.hProcess, 0, image, &size)) << GetLastError();
    // On success size no longer holds the buffer's size but the length without the NUL, so it
    // bounds the string exactly.
    EXPECT_EQ(std::u16string(image, size), program);

    EXPECT_EQ(WaitForSingleObject(started.hProcess, static_cast<DWORD>(plvtest::kLongWait.count())), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, 0u);
    const std::vector<PlvProcessStart> starts = PlvStartedProcesses();
    // Exactly one start is expected, so a second Start in this test, or a record kept from an
    // earlier one, would break this.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].applicationName, program);
    EXPECT_EQ(starts[0].commandLine, u"\"" + program + u"\" 2");
    CloseHandle(started.hProcess);
}

TEST(PlvProcessControlTest, AProcessOpenedByItsIdIsEndedWithItsCode)
{
    const std::u16string program = InstallSleep(u"C:\\Tools\\long.EXE");
    const PROCESS_INFORMATION started = Start(program, u"30");
    // The watcher holds the query right alone, so the refusal below comes from the handle's rights
    // while the process is still running.
    const HANDLE watcher = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, started.dwProcessId);
    ASSERT_NE(watcher, nullptr);
    EXPECT_FALSE(TerminateProcess(watcher, 1)) << "the handle has no right to end it";
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const HANDLE killer = OpenProcess(PROCESS_TERMINATE, FALSE, started.dwProcessId);
    ASSERT_TRUE(TerminateProcess(killer, 7));
    EXPECT_EQ(WaitForSingleObject(started.hProcess, static_cast<DWORD>(plvtest::kLongWait.count())), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(TerminateProcess(killer, 7)) << "it has ended";
    // The id no longer opens although started.hProcess is still held: an open handle does not make
    // an ended process count as running.
    EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, started.dwProcessId), nullptr);
    for (HANDLE h : {watcher, killer, started.hProcess}) CloseHandle(h);
}

TEST(PlvProcessControlTest, AProgramIsNamedInFullAndMustBeThere)
{
    struct
    {
        const char16_t* application;
        DWORD error;
    } cases[] = {
        {nullptr, ERROR_INVALID_PARAMETER},
        {u"C:\\Missing\\none.exe", ERROR_FILE_NOT_FOUND},
        {u"C:\\Windows", ERROR_ACCESS_DENIED},
    };
    // The folder has to exist, or the third case would meet a missing path instead of the
    // ERROR_ACCESS_DENIED expected for a folder.
    PlvCreateHostFolders(PlvMapPath(u"C:\\Windows"));
    for (const auto& c : cases) {
        std::u16string line = u"x";
        PROCESS_INFORMATION started{};
        EXPECT_FALSE(CreateProcessW(c.application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                                    &started));
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A file that is no program.
    plvtest::WriteHostFile(PlvMapPath(u"C:\\Windows\\text.exe"), "not a program");
    // With the right to execute granted, the start can fail only over the file's content, not over
    // its permissions.
    std::filesystem::permissions(PlvMapPath(u"C:\\Windows\\text.exe"), std::filesystem::perms::owner_all);
    std::u16string line = u"text.exe";
    PROCESS_INFORMATION started{};
    EXPECT_FALSE(CreateProcessW(u"C:\\Windows\\text.exe", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                nullptr, &started));
}

} // namespace
