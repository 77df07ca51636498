#include "platform/owner_file.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

class OwnerFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(Host(u"C:\\t"))); }
    static std::string Host(std::u16string_view win) { return PlvMapPath(win); }
};

// A new file is its owner's alone from its making, also under a lax umask, and only a name that
// nothing holds yet is taken: an existing file or a link (even one pointing nowhere) stays as
// it was, and no file is made where the link points.
TEST_F(OwnerFileTest, MakesOnlyNewFilesForTheOwner)
{
    const mode_t previous = ::umask(0);
    HANDLE made = PlvCreateOwnerFileW(u"C:\\t\\new.bin");
    ::umask(previous);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(made, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    CloseHandle(made);
    struct stat st;
    ASSERT_EQ(::stat(Host(u"C:\\t\\new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(plvtest::ReadHostFile(Host(u"C:\\t\\new.bin")), "abc");

    ASSERT_EQ(::symlink(Host(u"C:\\t\\elsewhere.bin").c_str(), Host(u"C:\\t\\link.bin").c_str()), 0);
    struct Row
    {
        const char* name;
        const char16_t* path;
        DWORD error;
    } rows[] = {
        {"a file of that name", u"C:\\t\\new.bin", ERROR_FILE_EXISTS},
        {"a link pointing nowhere", u"C:\\t\\link.bin", ERROR_FILE_EXISTS},
        {"a missing folder", u"C:\\t\\none\\x.bin", ERROR_PATH_NOT_FOUND},
        {"no name", u"", ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(PlvCreateOwnerFileW(row.path), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(plvtest::ReadHostFile(Host(u"C:\\t\\new.bin")), "abc");
    EXPECT_NE(::access(Host(u"C:\\t\\elsewhere.bin").c_str(), F_OK), 0);
}

// Only the owner's own regular file of one name, that no one else may write and that fits the
// size, is opened; anything planted in its place is refused without being read.
TEST_F(OwnerFileTest, OpensOnlyTheOwnersOwnFile)
{
    const std::string good = Host(u"C:\\t\\good.bin");
    auto plant = [&](const char16_t* win, mode_t mode) {
        plvtest::WriteHostFile(Host(win), "0123456789");
        ASSERT_EQ(::chmod(Host(win).c_str(), mode), 0);
    };
    plant(u"C:\\t\\good.bin", 0600);
    plant(u"C:\\t\\group.bin", 0620);
    plant(u"C:\\t\\others.bin", 0602);
    plant(u"C:\\t\\readable.bin", 0644);
    plant(u"C:\\t\\twice.bin", 0600);
    ASSERT_EQ(::link(Host(u"C:\\t\\twice.bin").c_str(), Host(u"C:\\t\\twice2.bin").c_str()), 0);
    ASSERT_EQ(::symlink(good.c_str(), Host(u"C:\\t\\link.bin").c_str()), 0);
    ASSERT_EQ(::mkfifo(Host(u"C:\\t\\fifo.bin").c_str(), 0600), 0);
    ASSERT_TRUE(PlvCreateHostFolders(Host(u"C:\\t\\folder.bin")));
    // A file of another user can only be planted by the superuser.
    plant(u"C:\\t\\foreign.bin", 0600);
    const bool foreign = ::chown(Host(u"C:\\t\\foreign.bin").c_str(), 65534, 65534) == 0;
    struct Row
    {
        const char* name;
        const char16_t* path;
        ULONGLONG largest;
        DWORD error; // ERROR_SUCCESS: opened
    } rows[] = {
        {"the owner's file", u"C:\\t\\good.bin", 10, ERROR_SUCCESS},
        {"readable by others but written by none", u"C:\\t\\readable.bin", 10, ERROR_SUCCESS},
        {"one byte too large", u"C:\\t\\good.bin", 9, ERROR_FILE_TOO_LARGE},
        {"missing", u"C:\\t\\missing.bin", 10, ERROR_FILE_NOT_FOUND},
        {"writable by the group", u"C:\\t\\group.bin", 10, ERROR_ACCESS_DENIED},
        {"writable by others", u"C:\\t\\others.bin", 10, ERROR_ACCESS_DENIED},
        {"a second name", u"C:\\t\\twice.bin", 10, ERROR_ACCESS_DENIED},
        {"a link to the owner's file", u"C:\\t\\link.bin", 10, ERROR_ACCESS_DENIED},
        {"a FIFO", u"C:\\t\\fifo.bin", 10, ERROR_ACCESS_DENIED},
        {"a folder", u"C:\\t\\folder.bin", 10, ERROR_ACCESS_DENIED},
        {"another user's", foreign ? u"C:\\t\\foreign.bin" : u"C:\\t\\group.bin", 10, ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ULONGLONG size = 99;
        SetLastError(0);
        HANDLE file = PlvOpenOwnerFileW(row.path, row.largest, &size);
        EXPECT_EQ(GetLastError(), row.error);
        if (row.error != ERROR_SUCCESS) {
            EXPECT_EQ(file, INVALID_HANDLE_VALUE);
            EXPECT_EQ(size, 0u);
            continue;
        }
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(size, 10u);
        char bytes[16] = {};
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, bytes, sizeof bytes, &read, nullptr));
        EXPECT_EQ(std::string(bytes, read), "0123456789");
        CloseHandle(file);
    }
}

// The deletion after reading takes the file that was read, never one put in its place.
TEST_F(OwnerFileTest, DeletesOnlyTheFileThatIsOpen)
{
    const std::string path = Host(u"C:\\t\\read.bin");
    plvtest::WriteHostFile(path, "first");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    HANDLE file = PlvOpenOwnerFileW(u"C:\\t\\read.bin", 100, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Another file takes the name while the first is open.
    plvtest::WriteHostFile(Host(u"C:\\t\\other.bin"), "second");
    ASSERT_EQ(::rename(Host(u"C:\\t\\other.bin").c_str(), path.c_str()), 0);
    SetLastError(0);
    EXPECT_FALSE(PlvDeleteOpenedFileW(u"C:\\t\\read.bin", file));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(plvtest::ReadHostFile(path), "second");
    CloseHandle(file);

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    file = PlvOpenOwnerFileW(u"C:\\t\\read.bin", 100, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PlvDeleteOpenedFileW(u"C:\\t\\read.bin", file));
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    CloseHandle(file);
    SetLastError(0);
    EXPECT_FALSE(PlvDeleteOpenedFileW(u"C:\\t\\read.bin", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

} // namespace
