/*
 * Runs the Windows-style file calls against real files under a test root and compares what they
 * return, what GetLastError reports and what is left on disk. Tests act through Windows names,
 * while the fixture's helpers reach the same files through the host path that PlvMapPath gives, so
 * a result is not judged only by the calls that made it. Many tests are tables: a loop names the
 * row with SCOPED_TRACE, makes the call and compares the outcome. The last error is read straight
 * after the call under test, because a later call may replace it.
 */
#include "platform/fileapi.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Every test works in C:\t, which maps to <root>/c/t.
class FileApiTest : public ::testing::Test
{
protected:
    // PlvCreateHostFolders is given a host path here, so the Windows name goes through Host first.
    // When this assertion fails, GoogleTest does not run the test body.
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(Host(u"C:\\t"))); }

    static std::string Host(std::u16string_view win) { return PlvMapPath(win); }

    // Writes through the host, not through CreateFileW and WriteFile, so that preparing a file
    // does not depend on the calls being tested.
    static void Put(std::u16string_view win, std::string_view bytes)
    {
        plvtest::WriteHostFile(Host(win), bytes);
    }

    // An empty file yields an empty string, so a caller that must tell it from a missing file
    // passes ok and looks at that instead of the content.
    static std::string Get(std::u16string_view win, bool* ok = nullptr)
    {
        return plvtest::ReadHostFile(Host(win), ok);
    }

    // Mode 0444 takes the write permission from everyone, the owner included. A failing ASSERT in
    // here leaves only this helper; the calling test goes on.
    static void MakeReadOnly(std::u16string_view win) { ASSERT_EQ(::chmod(Host(win).c_str(), 0444), 0); }

    // stat follows symbolic links, so a link whose target is gone counts as not existing.
    static bool Exists(std::u16string_view win)
    {
        struct stat st;
        return ::stat(Host(win).c_str(), &st) == 0;
    }
};

// Crosses what stands at the path before the call with access, disposition and flags, and checks
// three results for a row: whether a handle came back, the last error, and the file's content
// afterwards.
TEST_F(FileApiTest, CreateFileFollowsTheDispositionRules)
{
    // What the loop prepares at the path before the call. NoParent differs from Nothing in that
    // the folder that should hold the file is missing too, which must give ERROR_PATH_NOT_FOUND
    // instead of ERROR_FILE_NOT_FOUND.
    enum Before
    {
        Nothing,
        File,
        ReadOnlyFile,
        Folder,
        NoParent
    };
    // Opening and the last error are separate columns because success does not imply
    // ERROR_SUCCESS: CREATE_ALWAYS and OPEN_ALWAYS on an existing file open it and still leave
    // ERROR_ALREADY_EXISTS. The content column also proves that a refusal did no harm: the
    // unsupported flag comes with OPEN_ALWAYS on a free name, and no file may be left behind by
    // it.
    struct Row
    {
        const char* name;
        Before before;
        DWORD access;
        DWORD disposition;
        DWORD attributes;
        bool opens;
        DWORD error;              // the last error after the call
        const char* contentAfter; // null: no file afterwards
    } rows[] = {
        {"open existing reads", File, GENERIC_READ, OPEN_EXISTING, 0, true, ERROR_SUCCESS, "old"},
        {"open existing of a missing file", Nothing, GENERIC_READ, OPEN_EXISTING, 0, false,
         ERROR_FILE_NOT_FOUND, nullptr},
        {"missing folder on the way", NoParent, GENERIC_READ, OPEN_EXISTING, 0, false, ERROR_PATH_NOT_FOUND,
         nullptr},
        {"create new", Nothing, GENERIC_WRITE, CREATE_NEW, 0, true, ERROR_SUCCESS, ""},
        {"create new over a file", File, GENERIC_WRITE, CREATE_NEW, 0, false, ERROR_FILE_EXISTS, "old"},
        {"create always truncates", File, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, true,
         ERROR_ALREADY_EXISTS, ""},
        {"create always makes a file", Nothing, GENERIC_WRITE, CREATE_ALWAYS, 0, true, ERROR_SUCCESS, ""},
        {"create always in a missing folder", NoParent, GENERIC_WRITE, CREATE_ALWAYS, 0, false,
         ERROR_PATH_NOT_FOUND, nullptr},
        {"open always keeps the content", File, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0, true,
         ERROR_ALREADY_EXISTS, "old"},
        {"open always creates", Nothing, GENERIC_READ, OPEN_ALWAYS, 0, true, ERROR_SUCCESS, ""},
        {"truncate existing", File, GENERIC_WRITE, TRUNCATE_EXISTING, 0, true, ERROR_SUCCESS, ""},
        {"truncate existing needs write access", File, GENERIC_READ, TRUNCATE_EXISTING, 0, false,
         ERROR_INVALID_PARAMETER, "old"},
        {"unknown disposition", File, GENERIC_READ, 9, 0, false, ERROR_INVALID_PARAMETER, "old"},
        {"read-only file opens for reading", ReadOnlyFile, GENERIC_READ, OPEN_EXISTING,
         FILE_ATTRIBUTE_READONLY | FILE_FLAG_SEQUENTIAL_SCAN, true, ERROR_SUCCESS, "old"},
        {"read-only file refuses writing", ReadOnlyFile, GENERIC_WRITE, OPEN_EXISTING, 0, false,
         ERROR_ACCESS_DENIED, "old"},
        {"read-only file refuses replacing", ReadOnlyFile, GENERIC_WRITE, CREATE_ALWAYS, 0, false,
         ERROR_ACCESS_DENIED, "old"},
        {"a folder is no file", Folder, GENERIC_READ, OPEN_EXISTING, 0, false, ERROR_ACCESS_DENIED, nullptr},
        {"a folder is not replaced", Folder, GENERIC_WRITE, CREATE_ALWAYS, 0, false, ERROR_ACCESS_DENIED,
         nullptr},
        {"unsupported flag", Nothing, GENERIC_READ, OPEN_ALWAYS, 0x40000000u /* overlapped */, false,
         ERROR_NOT_SUPPORTED, nullptr},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row gets its own folder, case0, case1 and so on, so the files one row leaves cannot
        // change what the next row finds.
        const std::u16string folder = u"C:\\t\\case" + PlvUtf8ToUtf16(std::to_string(n++));
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        std::u16string path = folder + u"\\File.dat";
        if (row.before == File || row.before == ReadOnlyFile) Put(path, "old");
        if (row.before == ReadOnlyFile) MakeReadOnly(path);
        if (row.before == Folder) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        }
        // Only the path changes here; the folder "missing" is deliberately never made.
        if (row.before == NoParent) path = folder + u"\\missing\\File.dat";

        // A value that no row expects. Rows that want ERROR_SUCCESS pass only if CreateFileW
        // itself resets the last error, not if it merely leaves the old one alone.
        SetLastError(12345);
        HANDLE h = CreateFileW(path.c_str(), row.access, FILE_SHARE_READ, nullptr, row.disposition,
                               row.attributes, nullptr);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, row.opens);
        // Must stay ahead of CloseHandle and the file checks below, which could change the last
        // error.
        EXPECT_EQ(GetLastError(), row.error);
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        // The path names a folder in these rows, so there is no file content to compare.
        if (row.before == Folder) continue;
        bool ok = false;
        const std::string content = Get(path, &ok);
        // A null contentAfter means that no file may exist, while "" means an empty file must
        // exist. Only ok separates the two.
        EXPECT_EQ(ok, row.contentAfter != nullptr);
        if (row.contentAfter) {
            EXPECT_EQ(content, row.contentAfter);
        }
    }
}

// A file a user named is opened through a final symbolic link only when the link is the
// process's user's own: another user's link to a file that user may not read lends it nothing.
// Without the flag a link is followed, whoever made it.
TEST_F(FileApiTest, OnlyOwnLinksAreFollowedForAUsersFile)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs the superuser";
    Put(u"C:\\t\\secret.txt", "secret");
    const std::string target = Host(u"C:\\t\\secret.txt");
    ASSERT_EQ(::symlink(target.c_str(), Host(u"C:\\t\\own.lnk").c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), Host(u"C:\\t\\other.lnk").c_str()), 0);
    // lchown changes the owner of the link itself; chown would follow it and give away secret.txt
    // instead. The process runs as user 0 here, so any other id makes the link a stranger's.
    ASSERT_EQ(::lchown(Host(u"C:\\t\\other.lnk").c_str(), 65534, 65534), 0);
    struct Row
    {
        const char16_t* name;
        DWORD flags;
        DWORD error; // ERROR_SUCCESS: it opens
    };
    // other.lnk appears twice and only the flag differs, which ties the refusal to the flag and
    // not to the link or its target. The none.txt row shows that a missing file still reports
    // ERROR_FILE_NOT_FOUND when the flag is set.
    const Row rows[] = {
        {u"C:\\t\\secret.txt", PLV_FILE_FLAG_OWN_LINKS_ONLY, ERROR_SUCCESS},
        {u"C:\\t\\own.lnk", PLV_FILE_FLAG_OWN_LINKS_ONLY, ERROR_SUCCESS},
        {u"C:\\t\\other.lnk", PLV_FILE_FLAG_OWN_LINKS_ONLY, ERROR_CANT_ACCESS_FILE},
        {u"C:\\t\\other.lnk", 0, ERROR_SUCCESS},
        {u"C:\\t\\none.txt", PLV_FILE_FLAG_OWN_LINKS_ONLY, ERROR_FILE_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.name) + (row.flags ? " (own links only)" : ""));
        HANDLE h = CreateFileW(row.name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, row.flags, nullptr);
        // The last error is consulted only on failure, so a row that opens compares equal to
        // ERROR_SUCCESS whatever value the call left behind.
        const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        EXPECT_EQ(error, row.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
}

// The host file system would accept characters such as * or ? in a name, so the refusal has to
// come from the calls themselves.
TEST_F(FileApiTest, NamesThatNoFileCanHaveAreRefused)
{
    // CREATE_ALWAYS in an existing folder would otherwise succeed, so the name is the only reason
    // left for failing. The colon is tested after the drive part, where it no longer belongs to
    // "C:".
    for (const char16_t* name : {u"C:\\t\\a*b", u"C:\\t\\a?b", u"C:\\t\\a<b", u"C:\\t\\a|b", u"C:\\t\\a:b"}) {
        SCOPED_TRACE(PlvUtf16ToUtf8(name));
        EXPECT_EQ(CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    }
    // An empty name is not treated as a malformed one: it has its own error, ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(CreateFileW(u"", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// One handle is used from start to end and its position carries over from step to step, so
// inserting or reordering reads and seeks changes the numbers expected further down.
TEST_F(FileApiTest, ReadsWritesAndSeeks)
{
    HANDLE h = CreateFileW(u"C:\\t\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_TRUE(FlushFileBuffers(h));

    // Starts at a nonzero value to prove that the call writes the high half even when it is 0.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 11u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 11);

    // "hello world" has 11 bytes, so from position 6 there are 5 left. The read asks for 16,
    // succeeds with "world" and reports 5, which leaves the position at the end for the next read.
    EXPECT_EQ(SetFilePointer(h, 6, nullptr, FILE_BEGIN), 6u);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    // At the end a read succeeds with nothing read.
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);

    // From the end, 11 - 5 = 6, and from there 6 - 2 = 4. Going back 10 more would land at -6,
    // which is refused with ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 4u);
    EXPECT_EQ(SetFilePointer(h, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 4u) << "a failed seek keeps the position";
    // FILE_BEGIN, FILE_CURRENT and FILE_END are 0, 1 and 2, so 3 is the first value that names no
    // starting point.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // 64-bit positions: a 32-bit call refuses them, the two-part and Ex forms take them.
    LONG hi = 1;
    // The distance is split in two halves: hi = 1 and low = 16 make (1 << 32) + 16. The return
    // value carries only the low half and hi receives the high one.
    EXPECT_EQ(SetFilePointer(h, 16, &hi, FILE_BEGIN), 16u);
    EXPECT_EQ(hi, 1);
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, so callers tell the
    // cases apart by the last error. The failed call before left ERROR_INVALID_PARAMETER, so a
    // successful call has to clear it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    LARGE_INTEGER pos{};
    LARGE_INTEGER zero{};
    // Moving by zero from the current position is how the position is queried.
    EXPECT_TRUE(SetFilePointerEx(h, zero, &pos, FILE_CURRENT));
    EXPECT_EQ(pos.QuadPart, (1LL << 32) + 16);
    // The position is now above 32 bits and, with no place for the high half, the call fails
    // instead of returning a cut-off value.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(CloseHandle(h));
    // Seeking past the end without writing must not lengthen the file.
    EXPECT_EQ(Get(u"C:\\t\\data.bin"), "hello world");
}

// The rights belong to the handle, not to the file: two handles to the same file allow different
// operations.
TEST_F(FileApiTest, AccessIsCheckedPerHandle)
{
    Put(u"C:\\t\\a.txt", "abc");
    HANDLE reader = CreateFileW(u"C:\\t\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Both opens pass a share mode of 0 and the second is still expected to succeed while the
    // first handle is open.
    HANDLE writer = CreateFileW(u"C:\\t\\a.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    // Starts at a value that is not 0, so the check below shows that a refused write still sets
    // the count to 0.
    DWORD n = 99;
    char c = 0;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(writer, &c, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Flushing counts as a write operation and so fails on a handle opened only for reading.
    EXPECT_FALSE(FlushFileBuffers(reader));
    // This handle may read, so the refusal is due to the overlapped argument alone. The address of
    // c merely serves as some pointer that is not null.
    EXPECT_FALSE(ReadFile(reader, &c, 1, &n, reinterpret_cast<LPOVERLAPPED>(&c)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(CloseHandle(reader));
    EXPECT_TRUE(CloseHandle(writer));
}

// File and find handles share the HANDLE type but have separate close calls. Giving a handle to
// the wrong one must fail with ERROR_INVALID_HANDLE and must leave that handle open.
TEST_F(FileApiTest, CloseHandleChecksWhatItIsGiven)
{
    Put(u"C:\\t\\a.txt", "abc");
    HANDLE file = CreateFileW(u"C:\\t\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(u"C:\\t\\*", &fd);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Its address is a plausible pointer that no file call ever handed out, so a handle has to be
    // recognised as known and not just checked for null.
    int local = 0;
    struct Row
    {
        const char* name;
        HANDLE handle;
    } bad[] = {
        {"null", nullptr},
        {"invalid handle value", INVALID_HANDLE_VALUE},
        {"not a handle", &local},
        {"a find handle", find},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(CloseHandle(row.handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_FALSE(FindClose(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD n = 0;
    EXPECT_FALSE(ReadFile(find, &local, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // Both handles were offered to the wrong close call above; that these closes succeed proves
    // that the refusals released nothing.
    EXPECT_TRUE(CloseHandle(file));
    // The value of a closed handle is stale, and using it again must give an error instead of
    // reaching freed state.
    EXPECT_FALSE(CloseHandle(file)) << "a second close";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(FindClose(find));
    EXPECT_FALSE(FindClose(find));
}

TEST_F(FileApiTest, FindFilesMatchesWildcardsWithoutCase)
{
    // The mixed case matters twice: patterns must match whatever the case, and the names must come
    // back as they are spelled on disk.
    Put(u"C:\\t\\Alpha.dxd", "12345");
    Put(u"C:\\t\\beta.DXD", "1");
    Put(u"C:\\t\\gamma.txt", "");
    Put(u"C:\\t\\noext", "");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\Sub", nullptr));
    // The list is compared in order, not as a set. "." and ".." lead, then names follow
    // alphabetically without regard to case: Sub stands after noext, although in byte order its
    // capital S would put it before beta.DXD.
    struct Row
    {
        const char* name;
        std::u16string pattern;
        // Also selects the branch in the loop: with an empty list the search itself must fail, and
        // only then is the error column looked at.
        std::vector<std::u16string> found; // empty: nothing found
        DWORD error;
    } rows[] = {
        {"extension", u"C:\\t\\*.dxd", {u"Alpha.dxd", u"beta.DXD"}, 0},
        {"question mark", u"C:\\t\\?ETA.*", {u"beta.DXD"}, 0},
        {"star", u"c:\\T\\*", {u".", u"..", u"Alpha.dxd", u"beta.DXD", u"gamma.txt", u"noext", u"Sub"}, 0},
        {"star dot star matches names without a dot",
         u"C:\\t\\*.*",
         {u".", u"..", u"Alpha.dxd", u"beta.DXD", u"gamma.txt", u"noext", u"Sub"},
         0},
        {"prefix", u"C:\\t\\G*", {u"gamma.txt"}, 0},
        {"a plain name in another case", u"C:\\t\\ALPHA.DXD", {u"Alpha.dxd"}, 0},
        {"forward slashes", u"C:/t/s*", {u"Sub"}, 0},
        {"nothing matches", u"C:\\t\\zeta*", {}, ERROR_FILE_NOT_FOUND},
        {"one character for ?", u"C:\\t\\?.txt", {}, ERROR_FILE_NOT_FOUND},
        {"missing folder", u"C:\\t\\missing\\*", {}, ERROR_PATH_NOT_FOUND},
        {"folder part without a name", u"C:\\t\\", {}, ERROR_FILE_NOT_FOUND},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(row.pattern.c_str(), &data);
        if (row.found.empty()) {
            EXPECT_EQ(find, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), row.error);
            continue;
        }
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        // FindFirstFileW already delivers the first entry, so it is stored before FindNextFileW is
        // asked for more.
        std::vector<std::u16string> names{data.cFileName};
        while (FindNextFileW(find, &data)) names.push_back(data.cFileName);
        // FindNextFileW returns FALSE both at the end and on failure; only this error says that
        // the listing was complete.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        EXPECT_EQ(names, row.found);
    }
}

TEST_F(FileApiTest, FindDataDescribesTheEntry)
{
    Put(u"C:\\t\\Alpha.dxd", "12345");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\Sub", nullptr));
    WIN32_FIND_DATAW data;
    // The search uses lower case on purpose, so the data has to come from Alpha.dxd, found without
    // regard to case.
    HANDLE find = FindFirstFileW(u"C:\\t\\alpha.dxd", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // FILE_ATTRIBUTE_NORMAL stands alone, for a file with no other attribute to report.
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    // The short name field stays empty; no 8.3 alias is supplied.
    EXPECT_EQ(data.cAlternateFileName[0], u'\0');
    FindClose(find);
    find = FindFirstFileW(u"C:\\t\\sub", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    // A drive's root lists no "." and "..".
    ASSERT_TRUE(PlvCreateHostFolders(Host(u"D:\\only")));
    // Drive D holds just the folder made above, so a first entry other than "only", or a second
    // entry, would reveal dot entries.
    find = FindFirstFileW(u"D:\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u"only");
    EXPECT_FALSE(FindNextFileW(find, &data));
    FindClose(find);
}

// Tries four ways to change or lose a read-only file: opening it for writing, deleting it, copying
// over it and moving over it. On the host, deleting and renaming depend on the folder's
// permissions and not on the file's, so the calls must check the attribute themselves.
TEST_F(FileApiTest, ReadOnlyAttributeGuardsTheFile)
{
    Put(u"C:\\t\\ro.txt", "keep");
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(SetFileAttributesW(u"C:\\t\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\RO.TXT"), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(CreateFileW(u"C:\\t\\ro.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(DeleteFileW(u"C:\\t\\ro.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    Put(u"C:\\t\\other.txt", "other");
    EXPECT_FALSE(CopyFileW(u"C:\\t\\other.txt", u"C:\\t\\ro.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExW(u"C:\\t\\other.txt", u"C:\\t\\ro.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Refusal alone is not enough: none of the four attempts may have truncated or replaced the
    // file before it failed.
    EXPECT_EQ(Get(u"C:\\t\\ro.txt"), "keep");

    // The attribute has to be cleared first, after which the same delete that was refused above
    // succeeds.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\t\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\ro.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(u"C:\\t\\ro.txt"));
    EXPECT_FALSE(Exists(u"C:\\t\\ro.txt"));

    // A file created read-only can still be written through the creating handle.
    HANDLE h = CreateFileW(u"C:\\t\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_READONLY,
                           nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "ab", 2, &n, nullptr));
    CloseHandle(h);
    // The attribute asked for at creation is in force once the file exists, although the creating
    // handle could still write.
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\new.txt"), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Get(u"C:\\t\\new.txt"), "ab");
}

TEST_F(FileApiTest, AttributeQueriesTellMissingFilesFromMissingFolders)
{
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\dir", nullptr));
    Put(u"C:\\t\\f.txt", "xyz");
    // A FIFO is neither a plain file nor a folder and reports as a device. Opening one for reading
    // normally waits for a writer, so a query that worked by opening the path could hang here.
    ASSERT_EQ(::mkfifo(PlvMapPath(u"C:\\t\\fifo").c_str(), 0600), 0);
    // The error tells which part of the path failed: the last name missing gives
    // ERROR_FILE_NOT_FOUND; a folder on the way that is missing, or is really a file as in
    // f.txt\x, gives ERROR_PATH_NOT_FOUND.
    struct Row
    {
        const char* name;
        std::u16string path;
        DWORD attributes;
        DWORD error;
    } rows[] = {
        {"file", u"C:\\t\\f.txt", FILE_ATTRIBUTE_NORMAL, 0},
        {"folder", u"C:\\t\\dir", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"FIFO", u"C:\\t\\fifo", FILE_ATTRIBUTE_DEVICE, 0},
        {"missing file", u"C:\\t\\none.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"missing folder", u"C:\\t\\none\\f.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"file used as folder", u"C:\\t\\f.txt\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"wildcard", u"C:\\t\\*.txt", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetFileAttributesW(row.path.c_str()), row.attributes);
        // Rows that succeed make no promise about the last error, so it is compared only where an
        // error is expected.
        if (row.error) {
            EXPECT_EQ(GetLastError(), row.error);
        }
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(u"C:\\t\\f.txt", GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    // GetFileExInfoStandard is 0; any other level, such as 1, is refused even though the file
    // exists.
    EXPECT_FALSE(GetFileAttributesExW(u"C:\\t\\f.txt", static_cast<GET_FILEEX_INFO_LEVELS>(1), &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileApiTest, FolderAndFileOperationsReportTheSystemErrors)
{
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\full", nullptr));
    Put(u"C:\\t\\full\\x.txt", "x");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\empty", nullptr));
    Put(u"C:\\t\\f.txt", "f");
    // Rows share the same files and run in order. The one row that succeeds removes "empty"; a new
    // row that changes f.txt or full\x.txt would upset the rows after it and the checks below the
    // loop.
    struct Row
    {
        const char* name;
        // The lambdas capture nothing, which is what lets them convert to a plain function
        // pointer; a row cannot use local variables of the test.
        BOOL (*call)();
        bool succeeds;
        DWORD error;
    } rows[] = {
        {"create an existing folder", [] { return CreateDirectoryW(u"C:\\t\\full", nullptr); }, false,
         ERROR_ALREADY_EXISTS},
        {"create a folder in a missing one", [] { return CreateDirectoryW(u"C:\\t\\no\\sub", nullptr); },
         false, ERROR_PATH_NOT_FOUND},
        {"remove a full folder", [] { return RemoveDirectoryW(u"C:\\t\\full"); }, false, ERROR_DIR_NOT_EMPTY},
        {"remove a file as folder", [] { return RemoveDirectoryW(u"C:\\t\\f.txt"); }, false, ERROR_DIRECTORY},
        {"remove a missing folder", [] { return RemoveDirectoryW(u"C:\\t\\nothing"); }, false,
         ERROR_FILE_NOT_FOUND},
        {"remove an empty folder", [] { return RemoveDirectoryW(u"C:\\T\\EMPTY"); }, true, 0},
        {"delete a folder as file", [] { return DeleteFileW(u"C:\\t\\full"); }, false, ERROR_ACCESS_DENIED},
        {"delete a missing file", [] { return DeleteFileW(u"C:\\t\\none.txt"); }, false,
         ERROR_FILE_NOT_FOUND},
        {"delete in a missing folder", [] { return DeleteFileW(u"C:\\t\\no\\none.txt"); }, false,
         ERROR_PATH_NOT_FOUND},
        {"copy a missing file", [] { return CopyFileW(u"C:\\t\\none", u"C:\\t\\y", FALSE); }, false,
         ERROR_FILE_NOT_FOUND},
        {"copy a folder", [] { return CopyFileW(u"C:\\t\\full", u"C:\\t\\y", FALSE); }, false,
         ERROR_ACCESS_DENIED},
        {"copy onto an existing file when told not to",
         [] { return CopyFileW(u"C:\\t\\f.txt", u"C:\\t\\full\\x.txt", TRUE); }, false, ERROR_FILE_EXISTS},
        {"copy a file onto itself", [] { return CopyFileW(u"C:\\t\\f.txt", u"c:\\t\\F.TXT", FALSE); }, false,
         ERROR_SHARING_VIOLATION},
        {"move onto an existing file", [] { return MoveFileExW(u"C:\\t\\f.txt", u"C:\\t\\full\\x.txt", 0); },
         false, ERROR_ALREADY_EXISTS},
        {"move onto a folder",
         [] { return MoveFileExW(u"C:\\t\\f.txt", u"C:\\t\\full", MOVEFILE_REPLACE_EXISTING); }, false,
         ERROR_ACCESS_DENIED},
        {"move a missing file", [] { return MoveFileExW(u"C:\\t\\none", u"C:\\t\\y", 0); }, false,
         ERROR_FILE_NOT_FOUND},
        {"move to be deleted at reboot", [] { return MoveFileExW(u"C:\\t\\f.txt", nullptr, 0); }, false,
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left, since neighbouring rows may expect the same error and
        // a call that forgot to set it would pass unnoticed.
        SetLastError(0);
        EXPECT_EQ(row.call() != FALSE, row.succeeds);
        if (!row.succeeds) {
            EXPECT_EQ(GetLastError(), row.error);
        }
    }
    // The copy names the file as F.TXT, so it must be recognised as the same file despite the
    // case; opening the target for replacement first would empty the source.
    EXPECT_EQ(Get(u"C:\\t\\f.txt"), "f") << "a failed copy onto itself keeps the source";
    // Neither the copy that was told not to overwrite nor the move without
    // MOVEFILE_REPLACE_EXISTING may have touched the target.
    EXPECT_EQ(Get(u"C:\\t\\full\\x.txt"), "x");
    EXPECT_FALSE(Exists(u"C:\\t\\empty"));
}

TEST_F(FileApiTest, CopyKeepsContentTimeAndReadOnlyState)
{
    // Long enough that a copy which stopped after one short block would be noticed.
    Put(u"C:\\t\\src.txt", std::string(200000, 'q'));
    HANDLE h = CreateFileW(u"C:\\t\\src.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The two halves form one count of 100-nanosecond units. This value does not fall on a whole
    // second, so a copy that kept only seconds would fail the comparison of the low half.
    const FILETIME when{0x12345600u, 0x01D00000u};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    CloseHandle(h);
    // Comes after the time is set, because setting it needs a handle with write access, which a
    // read-only file refuses.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\t\\src.txt", FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(CopyFileW(u"C:\\t\\src.txt", u"C:\\t\\dst.txt", TRUE));
    EXPECT_EQ(Get(u"C:\\t\\dst.txt"), std::string(200000, 'q'));
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\dst.txt"), FILE_ATTRIBUTE_READONLY);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(u"C:\\t\\dst.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    // The data lies in the test's own buffer, so it remains valid after FindClose.
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, when.dwHighDateTime);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);
}

// Host times beyond what a FILETIME holds read as its limits, and a FILETIME beyond the signed
// 64-bit range (which the system keeps for special meanings) is refused, never wrapped into
// another time.
TEST_F(FileApiTest, FileTimesOutsideTheirRangeAreClampedOrRefused)
{
    HANDLE h = CreateFileW(u"C:\\t\\w.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const FILETIME good{0x00000000u, 0x01D9C000u};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &good));
    // Both values have the top bit of the high half set, which makes the 64-bit number negative
    // when read as signed: 0x80000000 in the high half is the first one past the limit.
    for (const FILETIME bad : {FILETIME{0u, 0x80000000u}, FILETIME{0x12345678u, 0x80001234u}}) {
        SetLastError(0);
        EXPECT_FALSE(SetFileTime(h, nullptr, &bad, &bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    FILETIME write{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
    EXPECT_EQ(write.dwHighDateTime, good.dwHighDateTime) << "a refused time changes nothing";
    EXPECT_EQ(write.dwLowDateTime, good.dwLowDateTime);
    CloseHandle(h);

    // The machine root's file system may limit times; a memory file system keeps any.
    std::string folder = "/dev/shm/plv-times-XXXXXX";
    // mkdtemp replaces the X characters in place, hence the writable data(). The refusal checks
    // above have already run when the test is skipped here.
    if (!::mkdtemp(folder.data())) GTEST_SKIP() << "no memory file system";
    const std::string host = folder + "/f.txt";
    const int fd = ::open(host.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The largest count, 0x7FFFFFFFFFFFFFFF units of 100 nanoseconds, is about 9.2e11 seconds
    // after 1601. The host time 1 << 40 is about 1.1e12 seconds, so it already lies beyond and
    // reads as the limit; its negative lies before 1601 and reads as 0. The two extreme rows would
    // overflow 64 bits if seconds were multiplied before the range is checked.
    struct Row
    {
        const char* name;
        time_t seconds;
        UINT64 filetime;
    } rows[] = {
        {"far in the future", static_cast<time_t>(1) << 40, 0x7FFFFFFFFFFFFFFFull},
        {"at the end of time", static_cast<time_t>(0x7FFFFFFFFFFFFFFF), 0x7FFFFFFFFFFFFFFFull},
        {"before 1601", -(static_cast<time_t>(1) << 40), 0},
        {"at the start of time", static_cast<time_t>(-0x7FFFFFFFFFFFFFFF - 1), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const struct timespec times[2] = {{row.seconds, 0}, {row.seconds, 0}};
        struct stat st;
        // A host may refuse such a time or store a nearer one. The row then proves nothing about
        // the conversion and is passed over.
        if (::futimens(fd, times) != 0 || ::fstat(fd, &st) != 0 || st.st_mtim.tv_sec != row.seconds) continue;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        // The file lies outside the test root, so its host path is turned into a Windows name by
        // PlvWindowsPath, the opposite direction to Host.
        ASSERT_TRUE(GetFileAttributesExW(PlvWindowsPath(host).c_str(), GetFileExInfoStandard, &data));
        const UINT64 got = (static_cast<UINT64>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
        EXPECT_EQ(got, row.filetime);
    }
    ::close(fd);
    ::unlink(host.c_str());
    ::rmdir(folder.c_str());
}

TEST_F(FileApiTest, MoveRenamesAndReplaces)
{
    Put(u"C:\\t\\a.txt", "a");
    Put(u"C:\\t\\b.txt", "b");
    // Without flags a move needs a free target name; c.txt does not exist yet.
    ASSERT_TRUE(MoveFileExW(u"C:\\t\\a.txt", u"C:\\t\\c.txt", 0));
    EXPECT_FALSE(Exists(u"C:\\t\\a.txt"));
    EXPECT_EQ(Get(u"C:\\t\\c.txt"), "a");
    // b.txt exists, so this move depends on MOVEFILE_REPLACE_EXISTING. The write-through flag must
    // be accepted beside it.
    ASSERT_TRUE(
        MoveFileExW(u"C:\\t\\c.txt", u"C:\\t\\b.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get(u"C:\\t\\b.txt"), "a");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\t\\d1", nullptr));
    ASSERT_TRUE(MoveFileExW(u"C:\\t\\d1", u"C:\\t\\d2", 0));
    EXPECT_EQ(GetFileAttributesW(u"C:\\t\\d2"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileApiTest, FileTimesRoundTrip)
{
    HANDLE h = CreateFileW(u"C:\\t\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME creation{}, access{}, write{};
    ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
    EXPECT_NE(write.dwHighDateTime, 0u);
    const FILETIME when{0x00000000u, 0x01D9C000u};
    // A null pointer leaves that time out: creation is not set here and not asked for in the next
    // call.
    ASSERT_TRUE(SetFileTime(h, nullptr, &when, &when));
    ASSERT_TRUE(GetFileTime(h, nullptr, &access, &write));
    EXPECT_EQ(write.dwHighDateTime, when.dwHighDateTime);
    EXPECT_EQ(write.dwLowDateTime, when.dwLowDateTime);
    EXPECT_EQ(access.dwHighDateTime, when.dwHighDateTime);
    CloseHandle(h);
    h = CreateFileW(u"C:\\t\\t.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The file itself is writable, so the refusal comes from the handle, which was opened only for
    // reading.
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &when));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

// The return value has two meanings: the length without the terminator when the path fits, and the
// size needed with the terminator when it does not. The expected path has 35 characters, so the
// test wants 35 in the first case and 36 in the second.
TEST_F(FileApiTest, TempPathIsThePerUserFolderUnderTheRoot)
{
    PlvSetSetting("UserName", "tester");
    const std::u16string expected = u"C:\\Users\\tester\\AppData\\Local\\Temp\\";
    EXPECT_EQ(GetTempPathW(0, nullptr), expected.size() + 1);
    WCHAR small[4] = {u'x', 0, 0, 0};
    EXPECT_EQ(GetTempPathW(4, small), expected.size() + 1);
    EXPECT_EQ(small[0], u'x') << "too small a buffer is left alone";
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);
    // The test never creates this folder, so finding it here means that asking for the path also
    // makes it.
    EXPECT_EQ(GetFileAttributesW(buffer), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(PlvMapPath(buffer), plvtest::Root() + "/c/Users/tester/AppData/Local/Temp");

    // The separator in the user name becomes an underscore, giving ".._evil". The name thus stays
    // a single folder below Users and cannot climb out of it.
    PlvSetSetting("UserName", "..\\evil");
    ASSERT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\.._evil\\AppData\\Local\\Temp\\");
}

// The number argument decides the behaviour: a nonzero one is only formatted into a name, while
// zero makes the call choose a number and create the file, which reserves the name.
TEST_F(FileApiTest, TempFileNamesAreUniqueAndMadeWhenAsked)
{
    WCHAR name[MAX_PATH];
    // The prefix is cut to three characters, "plvx" to "plv", and the number is written in
    // upper-case hexadecimal, 0x1a2b as 1A2B.
    EXPECT_EQ(GetTempFileNameW(u"C:\\t", u"plvx", 0x1a2b, name), 0x1a2bu);
    EXPECT_EQ(std::u16string(name), u"C:\\t\\plv1A2B.TMP");
    EXPECT_FALSE(Exists(name)) << "a given number makes no file";

    const UINT first = GetTempFileNameW(u"C:\\t\\", u"zq", 0, name);
    ASSERT_NE(first, 0u);
    // A copy is needed because the next call writes into the same buffer.
    const std::u16string firstName = name;
    EXPECT_TRUE(Exists(firstName));
    // The folder was given with its trailing separator, which must not be doubled: "C:\t\" is 5
    // characters and "zq" makes 7.
    EXPECT_EQ(firstName.substr(0, 7), u"C:\\t\\zq");
    EXPECT_EQ(firstName.substr(firstName.size() - 4), u".TMP");
    const UINT second = GetTempFileNameW(u"C:\\t\\", u"zq", 0, name);
    ASSERT_NE(second, 0u);
    EXPECT_NE(std::u16string(name), firstName);
    EXPECT_TRUE(Exists(name));

    EXPECT_EQ(GetTempFileNameW(u"C:\\t\\missing", u"zq", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(FileApiTest, TempFilesAreMadeExclusivelyUnderUnguessableNames)
{
    WCHAR name[MAX_PATH];
    // The name and the open handle come from one call, so there is no moment between choosing the
    // name and creating the file. The fourth letter of the prefix is dropped.
    HANDLE file = PlvCreateTempFileW(u"C:\\t", u"DXDX", name);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    const std::u16string made = name;
    // "C:\t\" + "DXD" + 16 hexadecimal digits + ".TMP"
    ASSERT_EQ(made.size(), 5u + 3u + 16u + 4u);
    EXPECT_EQ(made.substr(0, 8), u"C:\\t\\DXD");
    EXPECT_EQ(made.substr(made.size() - 4), u".TMP");
    for (char16_t c : made.substr(8, 16))
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')) << PlvUtf16ToUtf8(made);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(Get(made), "abc") << "the handle writes the file that was made";
    struct stat st;
    ASSERT_EQ(::stat(Host(made).c_str(), &st), 0);
    // The mask keeps the permission bits and removes the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "no one but its owner may read or replace it";

    // Names differ from call to call, and never repeat a name in the folder.
    HANDLE second = PlvCreateTempFileW(u"C:\\t\\", u"DXD", name);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_NE(std::u16string(name), made);
    CloseHandle(second);

    // A missing folder, and missing arguments, make nothing.
    EXPECT_EQ(PlvCreateTempFileW(u"C:\\t\\missing", u"DXD", name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_EQ(PlvCreateTempFileW(nullptr, u"DXD", name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The folder name is 5 + 240 = 245 characters. A separator and 3 + 16 + 4 characters of file
    // name bring it to 269, more than the MAX_PATH of 260 that the name buffer holds, so the call
    // must fail instead of writing past it.
    const std::u16string deep = u"C:\\t\\" + std::u16string(240, u'd');
    ASSERT_TRUE(PlvCreateHostFolders(Host(deep)));
    EXPECT_EQ(PlvCreateTempFileW(deep.c_str(), u"DXD", name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

TEST_F(FileApiTest, FullPathNamesAreNormalised)
{
    WCHAR cwd[MAX_PATH * 4];
    // Resolves the current folder so that the relative row can expect a full path. That row
    // appends "\f.txt", so it needs a current folder whose name does not end in a separator, that
    // is, not a drive's root.
    ASSERT_GT(GetFullPathNameW(u".", MAX_PATH * 4, cwd, nullptr), 0u);
    const std::u16string here = cwd;
    // ".." stops at the root: C:\..\..\a stays C:\a, and on a network path server and share
    // together form the root, so \\srv\share\..\a keeps the share. Paths starting with a forward
    // slash are host paths and appear on drive Z, while one starting with a single backslash
    // belongs to drive C.
    struct Row
    {
        const char* name;
        std::u16string in;
        std::u16string out;
        std::u16string filePart; // empty: none
    } rows[] = {
        {"dots", u"C:\\a\\..\\b\\.\\c.txt", u"C:\\b\\c.txt", u"c.txt"},
        {"forward slashes and a trailing separator", u"c:/x//y/", u"C:\\x\\y\\", u""},
        {"dot dot above the root", u"C:\\..\\..\\a", u"C:\\a", u"a"},
        {"drive root", u"D:", u"D:\\", u""},
        {"rooted on drive C", u"\\Windows\\x.dll", u"C:\\Windows\\x.dll", u"x.dll"},
        {"network path", u"\\\\srv\\share\\..\\a", u"\\\\srv\\share\\a", u"a"},
        {"network share alone", u"\\\\srv\\share", u"\\\\srv\\share", u"share"},
        {"host path", u"/tmp/../work/x", u"Z:\\work\\x", u"x"},
        {"relative", u"sub\\..\\f.txt", here + u"\\f.txt", u"f.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WCHAR buffer[MAX_PATH * 4];
        // An invalid but non-null pointer, so that a path without a file part passes only if the
        // call really stores null.
        LPWSTR part = reinterpret_cast<LPWSTR>(1);
        EXPECT_EQ(GetFullPathNameW(row.in.c_str(), MAX_PATH * 4, buffer, &part), row.out.size());
        EXPECT_EQ(std::u16string(buffer), row.out);
        if (row.filePart.empty()) {
            EXPECT_EQ(part, nullptr);
        } else {
            EXPECT_EQ(std::u16string(part), row.filePart);
        }
        // With no buffer the call returns the size to allocate, one more than the length it
        // returns on success, for the terminator.
        EXPECT_EQ(GetFullPathNameW(row.in.c_str(), 0, nullptr, nullptr), row.out.size() + 1);
    }
}

} // namespace

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT opens the name itself: a plain file of one name opens, a link or
// a second hard link in its place is refused and nothing behind it is touched.
TEST_F(FileApiTest, OpenWithoutFollowingALinkRefusesLinksAndSecondNames)
{
    Put(u"C:\\t\\plain.tmp", "plain");
    Put(u"C:\\t\\victim", "victim");
    ASSERT_EQ(::symlink(Host(u"C:\\t\\victim").c_str(), Host(u"C:\\t\\link.tmp").c_str()), 0);
    // Both names of a hard link are equal and neither is marked as the second; what gives the case
    // away is the file's link count, which is 2 here.
    ASSERT_EQ(::link(Host(u"C:\\t\\victim").c_str(), Host(u"C:\\t\\second.tmp").c_str()), 0);
    struct Row
    {
        const char* name;
        const WCHAR* path;
        DWORD disposition;
        bool opens;
    } rows[] = {
        {"plain file", u"C:\\t\\plain.tmp", OPEN_EXISTING, true},
        {"symbolic link", u"C:\\t\\link.tmp", OPEN_EXISTING, false},
        {"symbolic link replaced", u"C:\\t\\link.tmp", CREATE_ALWAYS, false},
        {"second hard link", u"C:\\t\\second.tmp", OPEN_EXISTING, false},
    };
    // Plain open and refused open are told apart by the handle, and the refusals must give
    // ERROR_ACCESS_DENIED, whether the cause is a symbolic or a hard link.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HANDLE file = CreateFileW(row.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, row.disposition,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, row.opens);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
    // The CREATE_ALWAYS row would have emptied this file had the link been followed, and an open
    // that truncated before checking would have done so too.
    EXPECT_EQ(Get(u"C:\\t\\victim"), "victim");
    // Without the flag the link is followed, as ever.
    const HANDLE followed = CreateFileW(u"C:\\t\\link.tmp", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(followed, INVALID_HANDLE_VALUE);
    CloseHandle(followed);
}

} // namespace
