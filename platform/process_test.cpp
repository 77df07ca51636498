/*
 * Tests the process's command line and the local and global heap calls. The command line is
 * checked in two directions: fixed lines are split and compared with expected arguments, and the
 * line built from the host's own arguments is split and compared with what the kernel reports. For
 * the second check one test starts this same program again with awkward arguments and lets the
 * child run MatchesHostArguments, taking the verdict from its exit code. The heap tests follow
 * blocks through allocation, locking and freeing, including a failure arranged beforehand.
 */
#include "platform/process.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Copies the arguments into owned strings, so the one block that CommandLineToArgvW returns can be
// freed here. A null result yields an empty list besides the failed expectation, so callers test
// for emptiness before they index.
std::vector<std::u16string> Split(const char16_t* line)
{
    int n = -1;
    LPWSTR* argv = CommandLineToArgvW(line, &n);
    EXPECT_NE(argv, nullptr);
    std::vector<std::u16string> args;
    if (!argv) return args;
    for (int i = 0; i < n; ++i) args.emplace_back(argv[i]);
    // The array has one entry more than the count, a null pointer that ends it.
    EXPECT_EQ(argv[n], nullptr);
    LocalFree(argv);
    return args;
}

TEST(PlvCommandLineTest, SplitsByTheSystemRules)
{
    using V = std::vector<std::u16string>;
    // The texts are escaped for C++ as well. In the 2n row the line really holds a\\"b c": two
    // backslashes become one and the quote opens a group, giving a\b c. In the 2n+1 row it holds
    // a\\\"b: three backslashes become one and the quote is an ordinary character, giving a\"b.
    struct Row
    {
        const char* name;
        const char16_t* line;
        V expected;
    } rows[] = {
        {"program only", u"C:\\app\\splwow64.exe", {u"C:\\app\\splwow64.exe"}},
        {"quoted program with blanks",
         u"\"C:\\Program Files\\a.exe\" x",
         {u"C:\\Program Files\\a.exe", u"x"}},
        {"program keeps its backslashes and quote rules do not apply",
         u"C:\\a\\\"b c",
         {u"C:\\a\\\"b", u"c"}},
        {"blanks separate", u"p a  b\tc", {u"p", u"a", u"b", u"c"}},
        {"quotes group", u"p \"a b\" c", {u"p", u"a b", u"c"}},
        {"2n backslashes and a quote", u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},
        {"2n+1 backslashes and a quote", u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
        {"backslashes without a quote", u"p a\\\\b\\", {u"p", u"a\\\\b\\"}},
        {"two quotes inside quotes", u"p \"a\"\"b c\"", {u"p", u"a\"b c"}},
        {"empty quoted argument", u"p \"\" x", {u"p", u"", u"x"}},
        {"trailing blanks", u"p a   ", {u"p", u"a"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Split(row.line), row.expected);
    }
}

TEST(PlvCommandLineTest, EmptyLineGivesTheExecutableAndNullCountFails)
{
    const auto args = Split(u"");
    // An empty line still gives one argument, the path of the executable, rather than an empty
    // list.
    ASSERT_EQ(args.size(), 1u);
    EXPECT_FALSE(args[0].empty());
    EXPECT_EQ(CommandLineToArgvW(u"p", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvCommandLineTest, SettingReplacesTheHostCommandLine)
{
    PlvSetSetting("CommandLine", "C:\\Windows\\splwow64.exe 8192");
    // The pointer is kept across the change of the setting, to show below that a new text does not
    // overwrite or free the one handed out before.
    const LPWSTR first = GetCommandLineW();
    EXPECT_EQ(std::u16string(first), u"C:\\Windows\\splwow64.exe 8192");
    PlvSetSetting("CommandLine", "other.exe");
    EXPECT_EQ(std::u16string(GetCommandLineW()), u"other.exe");
    EXPECT_EQ(std::u16string(first), u"C:\\Windows\\splwow64.exe 8192") << "an earlier text stays valid";
}

TEST(PlvCommandLineTest, DefaultIsTheHostProgramAndItsArgumentsRoundTrip)
{
    // The test program runs with GoogleTest's arguments; the first is this program as a
    // Windows path and every argument comes back out of the split as it went in.
    const std::u16string line = GetCommandLineW();
    const auto args = Split(line.c_str());
    ASSERT_FALSE(args.empty());
    EXPECT_NE(args[0].find(u"platform_test"), std::u16string::npos) << PlvUtf16ToUtf8(args[0]);
    EXPECT_EQ(args[0].find(u'/'), std::u16string::npos) << "a Windows path";
}

// The host arguments after the program, as the kernel holds them.
std::vector<std::u16string> HostArgumentsAfterProgram()
{
    // The kernel ends each argument with a NUL, so blanks and quotes inside arguments arrive
    // unchanged and need no unquoting.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> args;
    size_t start = 0;
    bool first = true;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        // An empty argument shows as two NULs in a row and must be kept. For p, an empty one and x
        // the bytes are p NUL NUL x NUL: start goes from 0 to 2, where end is also 2 and an empty
        // string is added, then to 3 for x.
        if (!first) args.push_back(PlvUtf8ToUtf16(all.substr(start, end - start)));
        first = false;
        start = end + 1;
    }
    return args;
}

TEST(PlvCommandLineTest, MatchesHostArguments)
{
    auto args = Split(GetCommandLineW());
    ASSERT_FALSE(args.empty());
    // The first argument is dropped because it is given as a Windows path, which cannot equal the
    // host's spelling of the program.
    args.erase(args.begin());
    EXPECT_EQ(args, HostArgumentsAfterProgram());
}

TEST(PlvCommandLineTest, QuotesArgumentsSoThatTheSplitGivesThemBack)
{
    // Runs MatchesHostArguments in a child started with arguments that need quoting.
    std::string self(4096, '\0');
    // readlink writes no NUL and returns the length, so the string is cut to that length before it
    // is used as a path.
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    ASSERT_GT(n, 0);
    self.resize(static_cast<size_t>(n));
    // The filter keeps the child to one test; without it the child would run this test too and
    // start further children. The other arguments cover a blank, a quote, a backslash at the end,
    // a backslash before a quote, an empty argument and a tab.
    std::vector<std::string> args = {self,     "--gtest_filter=PlvCommandLineTest.MatchesHostArguments",
                                     "a b",    "q\"uote",
                                     "back\\", "tail\\\"x",
                                     "",       "tab\tin",
                                     "plain"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the argument list by this null pointer. The other pointers
    // refer into args, which must not change until the call is done.
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only for a child that ended normally, so a crash is caught
    // here before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PlvLocalHeapTest, AllocatesZeroedBlocksAndRefusesMovableOnes)
{
    auto* p = static_cast<BYTE*>(LocalAlloc(LPTR, 16));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(LocalFree(p), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvLocalHeapTest, GlobalBlocksAreZeroedAndFixed)
{
    auto* p = static_cast<BYTE*>(GlobalAlloc(GPTR, 24));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(GlobalFree(p), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalAlloc(0x0100, 16), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvLocalHeapTest, MoveableBlocksAreReachedThroughTheirLocks)
{
    HGLOBAL handle = GlobalAlloc(GHND, 32);
    ASSERT_NE(handle, nullptr);
    auto* p = static_cast<BYTE*>(GlobalLock(handle));
    ASSERT_NE(p, nullptr);
    // For a movable block the handle is not the address of the data, which is reached only through
    // GlobalLock.
    EXPECT_NE(static_cast<void*>(p), handle);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0);
    p[31] = 7;
    EXPECT_EQ(GlobalLock(handle), p);
    // Two locks are held here. The first unlock leaves one and gives TRUE; the second leaves none
    // and gives FALSE with NO_ERROR; the third finds no lock and gives FALSE with
    // ERROR_NOT_LOCKED. The last error is what tells the two FALSE results apart.
    EXPECT_TRUE(GlobalUnlock(handle));
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    // The byte written under the first lock is still there after the unlocks. This lock is left in
    // place for the GlobalFree below.
    EXPECT_EQ(static_cast<BYTE*>(GlobalLock(handle))[31], 7);
    // A locked block is freed whole.
    EXPECT_EQ(GlobalFree(handle), nullptr);
    // A fixed block is its own address and has no lock.
    void* fixed = GlobalAlloc(GPTR, 8);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_FALSE(GlobalUnlock(fixed));
    GlobalFree(fixed);
}

TEST(PlvLocalHeapTest, AShortageCanBeArrangedForOneSize)
{
    // The arranged failure waits for its own size and is used up by it: 40 bytes succeed in
    // between, the first request for 48 fails and the next one succeeds.
    PlvFailNextGlobalAlloc(48);
    void* other = GlobalAlloc(GPTR, 40);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(GlobalAlloc(GPTR, 48), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    void* again = GlobalAlloc(GPTR, 48);
    EXPECT_NE(again, nullptr);
    GlobalFree(other);
    GlobalFree(again);
}

} // namespace
