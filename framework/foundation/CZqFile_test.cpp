/*
 * Exercises the file wrapper on files under C:\z. Put and Get reach the same files through their
 * mapped host paths without using CZqFile, so content is prepared and checked independently of the
 * class under test. CCountingFile overrides Close to make visible when Open closes a file already
 * held. The last test covers the two lookups by name, which need no CZqFile object.
 */
#include "framework/foundation/CZqFile.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using Zqpf::CZqFile;

class CZqFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\z"))); }
    static void Put(std::u16string_view win, std::string_view bytes)
    {
        plvtest::WriteHostFile(PlvMapPath(win), bytes);
    }
    static std::string Get(std::u16string_view win, bool* ok = nullptr)
    {
        return plvtest::ReadHostFile(PlvMapPath(win), ok);
    }
};

// Counts the calls that Open makes through the virtual Close.
class CCountingFile : public CZqFile
{
public:
    // Counts and then forwards; without the base call the handle would stay open.
    void Close() override
    {
        ++closes;
        CZqFile::Close();
    }
    int closes = 0;
};

TEST_F(CZqFileTest, OpensByMode)
{
    Put(u"C:\\z\\there.txt", "abc");
    // The rows run in order and share files: there.txt must be read as "abc" before the later row
    // truncates it.
    struct Row
    {
        const char* name;
        std::u16string path;
        int mode;
        bool opens;
        DWORD error;
        const char* contentAfter; // null: no file
    } rows[] = {
        {"read an existing file", u"C:\\z\\there.txt", CZqFile::kRead, true, 0, "abc"},
        {"read a missing file", u"C:\\z\\missing.txt", CZqFile::kRead, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"mode 2 reads", u"C:\\z\\missing2.txt", 2, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"write creates", u"C:\\z\\new.txt", CZqFile::kWrite, true, 0, ""},
        {"write truncates", u"C:\\z\\there.txt", CZqFile::kWrite, true, 0, ""},
        {"a folder is no file", u"C:\\z", CZqFile::kRead, false, ERROR_ACCESS_DENIED, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CZqFile file;
        // Clears any earlier error, so the code checked below must come from this Open.
        SetLastError(0);
        EXPECT_EQ(file.Open(row.path.c_str(), row.mode), row.opens);
        if (!row.opens) {
            EXPECT_EQ(GetLastError(), row.error);
            EXPECT_EQ(file.GetSize(), 0u);
            EXPECT_EQ(file.ReadByte(), -1);
            EXPECT_EQ(file.IsEOF(), 1);
        }
        // Also runs after a failed Open, where it must do nothing. For the write rows it releases
        // the file before its content is read back.
        file.Close();
        // C:\z is a folder and has no content to compare.
        if (row.path == u"C:\\z") continue;
        bool ok = false;
        const std::string content = Get(row.path, &ok);
        EXPECT_EQ(ok, row.contentAfter != nullptr);
        if (row.contentAfter) {
            EXPECT_EQ(content, row.contentAfter);
        }
    }
}

TEST_F(CZqFileTest, ReadsBytesUpToTheEnd)
{
    // The explicit length 4 is needed because the data begins with a NUL, which would otherwise
    // end the string at once.
    Put(u"C:\\z\\bytes.bin", std::string("\x00\x7f\x80\xff", 4));
    CZqFile file;
    ASSERT_TRUE(file.Open(u"C:\\z\\bytes.bin", CZqFile::kRead));
    EXPECT_EQ(file.ReadByte(), 0x00);
    EXPECT_EQ(file.ReadByte(), 0x7f);
    EXPECT_EQ(file.ReadByte(), 0x80);
    // Three of the four bytes are consumed, so one remains. IsEOF must not swallow it, as the next
    // read shows.
    EXPECT_EQ(file.IsEOF(), 0);
    EXPECT_EQ(file.ReadByte(), 255) << "0xFF is a byte, not the end";
    EXPECT_EQ(file.IsEOF(), 1);
    EXPECT_EQ(file.ReadByte(), -1);
    EXPECT_EQ(file.ReadByte(), -1);
}

TEST_F(CZqFileTest, SizeAndEndTestsKeepThePosition)
{
    Put(u"C:\\z\\ten.txt", "0123456789");
    CZqFile file;
    ASSERT_TRUE(file.Open(u"C:\\z\\ten.txt", CZqFile::kRead));
    char buf[4];
    ASSERT_EQ(file.Read(buf, 4), 4u);
    EXPECT_EQ(file.IsEOF(), 0);
    EXPECT_EQ(file.GetSize(), 10u);
    // Both IsEOF and GetSize have moved to the end and back by now. A lost position would give -1
    // here instead of the fifth character.
    EXPECT_EQ(file.ReadByte(), '4') << "the position stayed at 4";
    char rest[16];
    // The position is now 5 of 10, so a request for 16 bytes returns the 5 that are left.
    EXPECT_EQ(file.Read(rest, sizeof rest), 5u);
    EXPECT_EQ(std::string(rest, 5), "56789");
    EXPECT_EQ(file.IsEOF(), 1);
    EXPECT_EQ(file.Read(rest, sizeof rest), 0u);

    Put(u"C:\\z\\empty.txt", "");
    CZqFile empty;
    ASSERT_TRUE(empty.Open(u"C:\\z\\empty.txt", CZqFile::kRead));
    EXPECT_EQ(empty.IsEOF(), 1);
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST_F(CZqFileTest, WritesAndReadsBack)
{
    {
        // The inner scope ends the object's life before the content check, so closing is left to
        // the destructor.
        CZqFile file;
        ASSERT_TRUE(file.Open(u"C:\\z\\out.txt", CZqFile::kWrite));
        EXPECT_EQ(file.Write("hello", 5), 5u);
        EXPECT_EQ(file.GetSize(), 5u);
        // Writing five bytes leaves the position at 5, which is also the size.
        EXPECT_EQ(file.IsEOF(), 1);
        EXPECT_EQ(file.Read(nullptr, 0), 0u);
        char c;
        // kWrite asks for GENERIC_WRITE alone, so ReadFile fails and Read turns that into 0.
        EXPECT_EQ(file.Read(&c, 1), 0u) << "a file opened for writing does not read";
    } // the destructor closes
    EXPECT_EQ(Get(u"C:\\z\\out.txt"), "hello");
    CZqFile none;
    EXPECT_EQ(none.Write("x", 1), 0u);
    EXPECT_EQ(none.Read(nullptr, 1), 0u);
}

TEST_F(CZqFileTest, ReadOnlyFileReadsButDoesNotWrite)
{
    Put(u"C:\\z\\ro.txt", "fixed");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\z\\ro.txt", FILE_ATTRIBUTE_READONLY));
    CZqFile file;
    ASSERT_TRUE(file.Open(u"C:\\z\\ro.txt", CZqFile::kRead));
    EXPECT_EQ(file.GetSize(), 5u);
    // The object still holds the file for reading here. Open closes that first, then fails on the
    // read-only attribute, and the content must survive the attempt.
    EXPECT_FALSE(file.Open(u"C:\\z\\ro.txt", CZqFile::kWrite));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get(u"C:\\z\\ro.txt"), "fixed");
}

TEST_F(CZqFileTest, SecondOpenClosesTheFirstEvenWhenItFails)
{
    Put(u"C:\\z\\first.txt", "first");
    CCountingFile file;
    ASSERT_TRUE(file.Open(u"C:\\z\\first.txt", CZqFile::kRead));
    // Open calls Close only when a handle is held, so a first open on a new object does not count.
    EXPECT_EQ(file.closes, 0) << "nothing to close yet";
    EXPECT_FALSE(file.Open(u"C:\\z\\missing.txt", CZqFile::kRead));
    // One call exactly: the first file is closed before the attempt, and the failure adds no
    // second Close.
    EXPECT_EQ(file.closes, 1);
    EXPECT_EQ(file.ReadByte(), -1) << "no file is held after the failed open";
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.IsEOF(), 1);
    // The first file was really closed: it can be replaced.
    ASSERT_TRUE(DeleteFileW(u"C:\\z\\first.txt"));
}

TEST_F(CZqFileTest, FileSizeByNameTakesTheFirstMatch)
{
    // b_model is created before a_model, so creation order and name order differ. The sizes 3, 5
    // and 7 are distinct, so each result tells which file was matched.
    Put(u"C:\\z\\b_model.dxd", "123");
    Put(u"C:\\z\\a_model.dxd", "12345");
    Put(u"C:\\z\\c_other.txt", "1234567");
    struct Row
    {
        const char* name;
        std::u16string pattern;
        DWORD size;
    } rows[] = {
        {"plain name", u"C:\\z\\b_model.dxd", 3},
        {"other case", u"C:\\Z\\B_MODEL.DXD", 3},
        {"wildcard takes the first in name order", u"C:\\z\\*_model.dxd", 5},
        {"question mark", u"C:\\z\\?_other.*", 7},
        {"nothing matches", u"C:\\z\\*.cfg", 0},
        {"missing folder", u"C:\\none\\*", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Zqpf::GetFileSizeByName(row.pattern.c_str()), row.size);
    }
    WIN32_FIND_DATAW data;
    // Among the three files only c_other.txt ends in .txt, so the entry found does not depend on
    // listing order.
    ASSERT_TRUE(Zqpf::FindFileData(u"C:\\z\\*.txt", &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"c_other.txt");
    EXPECT_FALSE(Zqpf::FindFileData(u"C:\\z\\*.cfg", &data));
}

} // namespace
