/*
 * Tests of read-only file mappings against real files in the mapped C:\m folder. One test follows
 * the good path: write a file, open it, map it, close both handles and still read through the
 * views. The other goes through the refusals of CreateFileMappingW and then of MapViewOfFile,
 * checking the last error after each, and ends with a small mapping that works.
 */
#include "platform/memoryapi.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class FileMappingTest : public ::testing::Test
{
protected:
    // The fatal assertion here keeps a test body from running without its folder.
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\m"))); }

    // Opens an existing file only, so a test has to write it first.
    static HANDLE Open(const WCHAR* path, DWORD access = GENERIC_READ)
    {
        return CreateFileW(path, access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
};

// A view shows the file's bytes and outlives both the file handle and the mapping handle.
TEST_F(FileMappingTest, AViewShowsTheFileAndOutlivesItsHandles)
{
    // 70000 bytes reach past the 65536 offset step, so a second view can start inside the file.
    // The marks at both ends show that each view begins at the right byte.
    std::string bytes(70000, 'x');
    bytes[0] = 'A';
    bytes[69999] = 'Z';
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\data.bin"), bytes);
    const HANDLE file = Open(u"C:\\m\\data.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // Closed before any view exists, so the mapping has to work from a descriptor of its own.
    ASSERT_TRUE(CloseHandle(file));
    const auto* whole = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(whole, nullptr);
    // Zero bytes from offset 65536 means the rest of the file, which is 4464 bytes. The file's
    // last byte is then at index 69999 - 65536 = 4463.
    const auto* tail = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(CloseHandle(mapping));
    EXPECT_EQ(std::string(whole, bytes.size()), bytes);
    EXPECT_EQ(tail[69999 - 65536], 'Z');
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The first unmap removed the address from the table of live views, so a second one must fail
    // and not unmap again.
    EXPECT_FALSE(UnmapViewOfFile(whole));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
}

// What a read-only mapping refuses, each with its error.
TEST_F(FileMappingTest, RefusesWhatItCannotMap)
{
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\empty.bin"), "");
    plvtest::WriteHostFile(PlvMapPath(u"C:\\m\\four.bin"), "four");
    const HANDLE empty = Open(u"C:\\m\\empty.bin");
    const HANDLE writeOnly = Open(u"C:\\m\\four.bin", GENERIC_WRITE);
    const HANDLE four = Open(u"C:\\m\\four.bin");
    ASSERT_NE(empty, INVALID_HANDLE_VALUE);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    ASSERT_NE(four, INVALID_HANDLE_VALUE);

    // Each row breaks one condition, so the expected error can come from one check only. The size
    // goes in as the low half of the maximum size, where 0 asks for the whole file.
    struct Row
    {
        const char* name;
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    } rows[] = {
        {"not a file", nullptr, PAGE_READONLY, 0, ERROR_INVALID_HANDLE},
        {"empty file", empty, PAGE_READONLY, 0, ERROR_FILE_INVALID},
        {"write-only handle", writeOnly, PAGE_READONLY, 0, ERROR_ACCESS_DENIED},
        {"writable mapping", four, 0x04, 0, ERROR_NOT_SUPPORTED},
        {"larger than the file", four, PAGE_READONLY, 5, ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CreateFileMappingW(row.file, nullptr, row.protect, 0, row.size, nullptr), nullptr);
        // Read straight after the call, before anything else can change the last error.
        EXPECT_EQ(GetLastError(), row.error);
    }

    const HANDLE mapping = CreateFileMappingW(four, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // Offset 1 lies inside the four-byte file, so it is the alignment that gets refused, not the
    // range.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    // Five bytes from offset 0 is one more than the mapping holds.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 5), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A live handle of another kind is refused just like a dead one, because the lookup asks for a
    // mapping.
    EXPECT_EQ(MapViewOfFile(four, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, "four", 4), 0);
    EXPECT_TRUE(UnmapViewOfFile(view));
    for (HANDLE h : {mapping, empty, writeOnly, four}) CloseHandle(h);
}

} // namespace
