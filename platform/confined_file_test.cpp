/*
 * Runs the confined-path functions against a real folder tree, from the bare path check to
 * opening, truncating and moving files aside. The functions get paths relative to the machine
 * root, while the checks plant and read files by their full host path, so a result is judged by
 * what is on disk as well as by the answer. A failed open is told by null and the last error, a
 * failed move by its return value.
 */
#include "platform/confined_file.h"

#include "platform/errors.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(PlvConfinedFileTest, AcceptsOnlyPlainRelativePaths)
{
    struct Row
    {
        const char* name;
        const char* path;
        bool confined;
    };
    const Row rows[] = {
        {"file", "plvcomm.log", true},
        {"folders", "log/plvcomm/a.log", true},
        {"backslashes", "log\\plvcomm\\a.log", true},
        {"empty", "", false},
        {"absolute", "/etc/passwd", false},
        {"leading backslash", "\\log\\a", false},
        {"parent", "../a.log", false},
        {"parent inside", "log/../../a.log", false},
        {"dot", "./a.log", false},
        {"doubled separator", "log//a.log", false},
        {"trailing separator", "log/", false},
        {"drive", "C:\\log\\a.log", false},
    };
    for (const Row& row : rows) {
        // Puts the row's name into a failure message, as the rows share one expectation line.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlvIsConfinedPath(row.path), row.confined);
    }
}

TEST(PlvConfinedFileTest, CreatesPrivateFoldersAndFilesBelowTheRoot)
{
    // Starts at 99 so that the 0 expected below must have been stored by the call.
    ULONGLONG length = 99;
    FILE* f = PlvOpenConfinedFile("log/plvcomm/a.log", EPlvConfinedOpen::kAppend, &length);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(length, 0u);
    std::fputs("one\r\n", f);
    std::fclose(f);

    // Both separators split into the same components, so this appends to the file made above; its
    // length of 5 is "one" plus the two line-end bytes.
    f = PlvOpenConfinedFile("log\\plvcomm\\a.log", EPlvConfinedOpen::kAppend, &length);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(length, 5u);
    std::fputs("two\r\n", f);
    std::fclose(f);
    const std::string path = plvtest::Root() + "/log/plvcomm/a.log";
    EXPECT_EQ(plvtest::ReadHostFile(path), "one\r\ntwo\r\n");

    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((plvtest::Root() + "/log/plvcomm").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The length is the one after emptying: 0, not the 10 bytes written above.
    f = PlvOpenConfinedFile("log/plvcomm/a.log", EPlvConfinedOpen::kTruncate, &length);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(length, 0u);
    std::fclose(f);
    EXPECT_EQ(plvtest::ReadHostFile(path), "");
}

TEST(PlvConfinedFileTest, RefusesLinksAndOddFilesOnTheWay)
{
    const fs::path root = plvtest::Root();
    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    plvtest::WriteHostFile((outside / "victim").string(), "keep");
    fs::create_directories(root / "log");
    fs::create_directory_symlink(outside, root / "log" / "plvcomm");
    fs::create_directories(root / "files");
    fs::create_symlink(outside / "victim", root / "files" / "link.log");
    // Opens like a plain file; only its link count of 2 gives it away.
    fs::create_hard_link(outside / "victim", root / "files" / "hard.log");
    // With no reader, the non-blocking open for writing fails at once instead of hanging the test.
    ASSERT_EQ(::mkfifo((root / "files" / "pipe.log").c_str(), 0600), 0);
    fs::create_directories(root / "files" / "folder.log");

    const char* refused[] = {"log/plvcomm/victim", "log/plvcomm/new.log", "files/link.log",
                             "files/hard.log",     "files/pipe.log",      "files/folder.log"};
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        // Cleared so that the code left by the previous path cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(PlvOpenConfinedFile(path, EPlvConfinedOpen::kTruncate, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // Truncation was asked for, so the intact text shows that each refusal came before the
    // emptying.
    EXPECT_EQ(plvtest::ReadHostFile((outside / "victim").string()), "keep");
    EXPECT_FALSE(fs::exists(outside / "new.log"));

    SetLastError(0);
    EXPECT_EQ(PlvOpenConfinedFile("../escape.log", EPlvConfinedOpen::kAppend, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST(PlvConfinedFileTest, RefusesARelativeRoot)
{
    // Kept to be put back, since the environment is shared by the whole process.
    const std::string root = plvtest::Root();
    ::setenv("PLV_ROOT", "relative-root", 1);
    SetLastError(0);
    EXPECT_EQ(PlvOpenConfinedFile("a.log", EPlvConfinedOpen::kAppend, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ::setenv("PLV_ROOT", root.c_str(), 1);
    // The folder is not expected to exist; with an error code, remove_all does not throw.
    std::error_code ec;
    fs::remove_all("relative-root", ec);
}

TEST(PlvConfinedFileTest, MovesOnlyTheFileStillOpenAside)
{
    const std::string folder = plvtest::Root() + "/log/";
    EXPECT_EQ(PlvMoveConfinedFileAside("log/a.log", ".bak", nullptr), ERROR_FILE_NOT_FOUND);

    FILE* first = PlvOpenConfinedFile("log/a.log", EPlvConfinedOpen::kAppend, nullptr);
    ASSERT_NE(first, nullptr);
    std::fputs("first", first);
    // The text must leave the stream's buffer before the file is read by its path.
    std::fflush(first);
    // An older file under the target name shows that the move replaces it.
    plvtest::WriteHostFile(folder + "a.log.bak", "older");
    EXPECT_EQ(PlvMoveConfinedFileAside("log/a.log", ".bak", first), ERROR_SUCCESS);
    EXPECT_EQ(plvtest::ReadHostFile(folder + "a.log.bak"), "first");
    EXPECT_FALSE(fs::exists(folder + "a.log"));

    // Another writer started a new file meanwhile: the stale stream does not move it.
    FILE* second = PlvOpenConfinedFile("log/a.log", EPlvConfinedOpen::kAppend, nullptr);
    ASSERT_NE(second, nullptr);
    std::fputs("second", second);
    std::fflush(second);
    // The first stream still has the renamed file open, so its inode differs from the one now at
    // the path.
    EXPECT_EQ(PlvMoveConfinedFileAside("log/a.log", ".bak", first), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(plvtest::ReadHostFile(folder + "a.log"), "second");
    EXPECT_EQ(plvtest::ReadHostFile(folder + "a.log.bak"), "first");
    std::fclose(first);
    std::fclose(second);

    EXPECT_EQ(PlvMoveConfinedFileAside("log/a.log", "/x", nullptr), ERROR_INVALID_NAME);
    EXPECT_EQ(PlvMoveConfinedFileAside("log/a.log", "", nullptr), ERROR_INVALID_NAME);
}

} // namespace
