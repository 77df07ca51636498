/*
 * Tests the temporary file records, the disk-full text and the clean-up of registered files
 * against real files in the mapped temp folder. A small file system brings about real disk-full
 * conditions, and a message box hook stands in for the user, recording the dialog and choosing the
 * button. Host paths come from PlvMapPath, so that results can be checked past the code under
 * test. Registry entries are looked up directly under their key.
 */
#include "render/engine/files/XLTempFile.h"

#include "render/shell/job/stream/temp_file_registry.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/small_file_system.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Uses EXPECT because the ASSERT macros return without a value and so cannot stand in a function
// that returns one.
std::string TempFolderHost()
{
    WCHAR temp[MAX_PATH + 1] = {};
    EXPECT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    return PlvMapPath(temp);
}

// A backslash separates registry keys, so the path is stored with slashes: C:\Temp\a1.tmp is
// looked up as the single key C:/Temp/a1.tmp.
bool IsRecorded(const WCHAR* path)
{
    std::u16string key = u"Software\\Undefined\\Print Driver Data\\TempFile\\";
    for (const WCHAR* p = path; *p; ++p) key += *p == u'\\' ? u'/' : *p;
    HKEY handle = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Gives each test a freshly reset record and removes its file and the hook afterwards, even when
// an ASSERT ends the test early.
class XLTempFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = TempFolderHost();
        // No clean-up is asked for, so setting up a test leaves other registered files alone.
        ASSERT_EQ(XLTempFileReset(&m_file, false, nullptr), 0);
    }
    void TearDown() override
    {
        (void)XLTempFileDelete(&m_file);
        // The hooks capture locals of the test body by reference, so none may stay installed after
        // it.
        PlvSetMessageBoxHook({});
    }

    std::string m_folder;
    XLTempFile m_file{};
};

// On a file system that is really full, a write that stores half of its bytes asks the user;
// OK, after space was made, writes the other half after the first.
TEST_F(XLTempFileTest, AFullDiskAsksAndOkWritesTheRest)
{
    // Room for exactly the 16384 bytes written below. The 8192 bytes of filler take half of it, so
    // the first try can store only the other half.
    plvtest::CSmallFileSystem disk(m_folder, 16384);
    ASSERT_TRUE(disk.Ok()) << disk.Error();
    ASSERT_EQ(XLTempFileCreate(&m_file), 0);
    const std::string filler = m_folder + "/filler";
    plvtest::WriteHostFile(filler, std::string(8192, 'f'));
    // Makes sure the filler was stored whole; otherwise the disk would not be as full as the test
    // needs.
    ASSERT_EQ(std::filesystem::file_size(filler), 8192u);
    std::vector<std::u16string> texts;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        texts.push_back(box.text);
        EXPECT_EQ(box.type, MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND);
        // Frees the space while the dialog is up, as a user would before pressing OK, so that the
        // second try succeeds.
        std::filesystem::remove(filler);
        return PlvMessageBoxAnswer{IDOK};
    });
    std::string data(16384, '\0');
    // i * 7 alone repeats every 256 bytes; i / 256 shifts each block by one more. Bytes 8192 apart
    // therefore differ by 32, and a first half written twice would not compare equal.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 256);
    EXPECT_EQ(XLTempFileWrite(&m_file, data.data(), static_cast<DWORD>(data.size())), 16384);
    // One box means that the second try stored all the rest.
    ASSERT_EQ(texts.size(), 1u);
    // The letter comes from the file's own name, which lies on drive C.
    EXPECT_NE(texts[0].find(u"disk space on C drive"), std::u16string::npos);
    EXPECT_EQ(XLTempFileSize(&m_file), 16384);
    // What the file holds is the data once, in order.
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(m_file.name)), data);
    ASSERT_EQ(XLTempFileSeek(&m_file, 0), 0);
    std::string back(16384, '\0');
    EXPECT_EQ(XLTempFileRead(&m_file, back.data(), 16384), 16384);
    EXPECT_EQ(back, data);
}

// Cancel gives the write up and leaves the file unusable until it is made again.
TEST_F(XLTempFileTest, CancelMakesTheFileUnusable)
{
    // 20000 bytes can never fit on 8192, so the write is sure to reach the dialog.
    plvtest::CSmallFileSystem disk(m_folder, 8192);
    ASSERT_TRUE(disk.Ok()) << disk.Error();
    ASSERT_EQ(XLTempFileCreate(&m_file), 0);
    int boxes = 0;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord&) {
        ++boxes;
        return PlvMessageBoxAnswer{IDCANCEL};
    });
    const std::string data(20000, 'd');
    EXPECT_EQ(XLTempFileWrite(&m_file, data.data(), static_cast<DWORD>(data.size())), -1);
    EXPECT_EQ(boxes, 1);
    char byte = 0;
    // One byte would be a harmless request by itself; it is refused because the file was given up.
    EXPECT_EQ(XLTempFileWrite(&m_file, "x", 1), -1);
    EXPECT_EQ(XLTempFileRead(&m_file, &byte, 1), -1);
    EXPECT_EQ(XLTempFileSeek(&m_file, 0), -1);
    EXPECT_EQ(XLTempFileSeekEnd(&m_file), -1);
    EXPECT_EQ(XLTempFileSize(&m_file), -1);
    // Still one box: the calls after Cancel fail before they reach the disk and do not ask again.
    EXPECT_EQ(boxes, 1);
}

// Seeks and reads never pass the recorded size; the file is recorded while it exists.
TEST_F(XLTempFileTest, SeeksAndReadsStayWithinTheRecordedSize)
{
    ASSERT_EQ(XLTempFileCreate(&m_file), 0);
    EXPECT_TRUE(IsRecorded(m_file.name));
    EXPECT_EQ(m_file.name[1], u':');
    EXPECT_EQ(XLTempFileWrite(&m_file, "0123456789", 10), 10);
    // The end itself is a valid position, since the next write appends there; one past it is not.
    EXPECT_EQ(XLTempFileSeek(&m_file, 10), 10);
    EXPECT_EQ(XLTempFileSeek(&m_file, 11), -1);
    EXPECT_EQ(XLTempFileSeek(&m_file, 4), 4);
    char buffer[8] = {};
    // Six bytes are left after position 4, so seven are refused as a whole. The next read still
    // starts at 4, which shows that the refusal moved nothing.
    EXPECT_EQ(XLTempFileRead(&m_file, buffer, 7), -1);
    EXPECT_EQ(XLTempFileRead(&m_file, buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(XLTempFileRead(&m_file, buffer, 0), 0);
    EXPECT_EQ(XLTempFileRead(&m_file, nullptr, 1), -1);
    EXPECT_EQ(XLTempFileSeekEnd(&m_file), 10);
    // The seek to the end put the position at 10, so two more bytes make the size 12.
    EXPECT_EQ(XLTempFileWrite(&m_file, "ab", 2), 2);
    EXPECT_EQ(XLTempFileSize(&m_file), 12);
    // Copied first because deleting clears the name in the record.
    const std::u16string name = m_file.name;
    EXPECT_EQ(XLTempFileDelete(&m_file), 0);
    EXPECT_FALSE(IsRecorded(name.c_str()));
    EXPECT_FALSE(std::filesystem::exists(PlvMapPath(name)));
    EXPECT_EQ(m_file.name[0], 0);
    EXPECT_EQ(XLTempFileSize(&m_file), -1);
    EXPECT_EQ(XLTempFileReset(nullptr, false, nullptr), -1);
    EXPECT_EQ(XLTempFileWriteError(nullptr), IDCANCEL);
}

// The disk-full text fills its one "%c" by hand; any other '%' form shows as it stands.
TEST(XLTempFileTextTest, DiskFullTextIsNeverAFormat)
{
    // The second row holds conversions that a printf-style call would try to fill, and a second
    // "%c" that must stay.
    struct Row
    {
        std::u16string_view format;
        WCHAR drive;
        std::u16string_view text;
    } rows[] = {
        {u"Drive %c is full.", u'C', u"Drive C is full."},
        {u"100% full: %s %d %n on %c, then %c", u'D', u"100% full: %s %d %n on D, then %c"},
        {u"No drive here.", u'C', u"No drive here."},
        {u"%", u'C', u"%"},
    };
    for (const Row& row : rows) EXPECT_EQ(XLDiskFullText(row.format, row.drive), row.text);
    // The drive letter: upper-cased from a name with a colon, a space otherwise.
    XLTempFile file{};
    // The record is never opened; the dialog needs only its name. The zero-filled array supplies
    // the terminator that this copy leaves out.
    std::u16string name = u"d:\\spool\\x.tmp";
    std::copy(name.begin(), name.end(), file.name);
    std::vector<std::u16string> texts;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        texts.push_back(box.text);
        return PlvMessageBoxAnswer{IDOK};
    });
    EXPECT_EQ(XLTempFileWriteError(&file), IDOK);
    // Without the colon the name no longer names a drive, so the letter becomes a space: with the
    // spaces around it, the text then has three in a row.
    file.name[1] = u'x';
    EXPECT_EQ(XLTempFileWriteError(&file), IDOK);
    // Removed before the next ASSERT, which could leave the test while the hook still refers to
    // `texts`.
    PlvSetMessageBoxHook({});
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(u"space on D drive"), std::u16string::npos);
    EXPECT_NE(texts[1].find(u"space on   drive"), std::u16string::npos);
    EXPECT_EQ(XLSpoolCompressionMode(0), 1);
    EXPECT_EQ(XLSpoolCompressionMode(2), 4);
    // Any value other than 0 and 2 falls to the last case.
    EXPECT_EQ(XLSpoolCompressionMode(1), 7);
}

// The clean-up deletes only the renderer's own files that are left, never a link or a file
// elsewhere, and forgets every other record without touching its path.
TEST(XLTempFileRegistryTest, CleanupDeletesOnlyTheRenderersOwnFiles)
{
    const std::string folder = TempFolderHost();
    WCHAR temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::u16string tempFolder = temp;
    // Five records, one for each case: a leftover file to delete, a file already gone, a link with
    // a fitting name, a file with a foreign name, and a fitting name in another folder.
    const std::u16string left = tempFolder + u"ZQP0123456789ABCDEF.TMP";
    const std::u16string gone = tempFolder + u"ZQPFEDCBA9876543210.TMP";
    const std::u16string link = tempFolder + u"ZQP00000000000000AA.TMP";
    const std::u16string stranger = tempFolder + u"important.doc";
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\data")));
    const std::u16string elsewhere = u"C:\\data\\ZQP0123456789ABCDEF.TMP";
    plvtest::WriteHostFile(PlvMapPath(left), "left");
    plvtest::WriteHostFile(PlvMapPath(stranger), "keep");
    plvtest::WriteHostFile(PlvMapPath(elsewhere), "keep");
    // The link points at the stranger, so following it would show up as damage to that file.
    std::filesystem::create_symlink(PlvMapPath(stranger), PlvMapPath(link));
    for (const std::u16string* path : {&left, &gone, &link, &stranger, &elsewhere})
        ASSERT_EQ(XLRegisterTempFile(path->c_str()), 0);
    EXPECT_EQ(XLCleanupStaleTempFiles(), 0);
    // Every record is forgotten, including those whose files were left alone.
    for (const std::u16string* path : {&left, &gone, &link, &stranger, &elsewhere})
        EXPECT_FALSE(IsRecorded(path->c_str())) << PlvUtf16ToUtf8(*path);
    EXPECT_FALSE(std::filesystem::exists(PlvMapPath(left)));
    // is_symlink looks at the link itself, whereas exists would follow it to its target.
    EXPECT_TRUE(std::filesystem::is_symlink(PlvMapPath(link)));
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(stranger)), "keep");
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(elsewhere)), "keep");
    // The clean-up has already removed this record, so there is nothing left to unregister.
    EXPECT_EQ(XLUnregisterTempFile(left.c_str()), -1);
    // A record's default value is its time stamp.
    ASSERT_EQ(XLRegisterTempFile(u"C:\\Temp\\a1.tmp"), 0);
    WCHAR stamp[64] = {};
    // In bytes, not characters, as the registry call expects.
    DWORD size = sizeof stamp;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE,
                          u"Software\\Undefined\\Print Driver Data\\TempFile\\C:/Temp/a1.tmp", &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(stamp), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::u16string text = stamp;
    // Only the length and the punctuation are checked, because the digits change with the time of
    // the run.
    ASSERT_EQ(text.size(), 21u);
    EXPECT_EQ(text[0], u'[');
    EXPECT_EQ(text[5], u',');
    EXPECT_EQ(text[8], u'/');
    EXPECT_EQ(text[14], u':');
    EXPECT_EQ(text[20], u']');
}

} // namespace
