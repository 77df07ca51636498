/*
 * Checks the known-folder lookup and the creation of nested folders. Folder turns the buffer the
 * lookup fills into a string and hands the result code back when asked, and IsFolder asks the file
 * system whether a folder really exists. The first test changes machine settings between lookups,
 * so its steps depend on their order. The second one reuses the folders made by its own first
 * call.
 */
#include "platform/shell_folders.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Folder(int csidl, HRESULT* hr = nullptr)
{
    // Starting with "x" makes a failing call that leaves the buffer alone visible: the result
    // would be "x" instead of the empty string expected for an undefined folder.
    WCHAR path[MAX_PATH] = {u'x'};
    const HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    if (hr) *hr = result;
    return path;
}

bool IsFolder(const std::u16string& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(ShellFoldersTest, KnownFoldersAndTheirSettings)
{
    HRESULT hr = E_FAIL;
    EXPECT_EQ(Folder(CSIDL_COMMON_DOCUMENTS, &hr), u"C:\\Users\\Public\\Documents");
    EXPECT_EQ(hr, S_OK);
    const std::u16string personal = Folder(CSIDL_PERSONAL, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(personal.starts_with(u"C:\\Users\\")) << std::string(personal.begin(), personal.end());
    EXPECT_TRUE(personal.ends_with(u"\\Documents"));
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES, &hr), u"C:\\Program Files");
    EXPECT_EQ(hr, S_OK);
    // The same folder was looked up just before, so this also shows that a changed setting takes
    // effect on the next call.
    PlvSetSetting("ProgramFilesFolder", "D:\\Apps");
    EXPECT_EQ(Folder(CSIDL_PROGRAM_FILES), u"D:\\Apps");

    PlvSetSetting("CommonDocumentsFolder", "D:\\Shared");
    EXPECT_EQ(Folder(CSIDL_COMMON_DOCUMENTS), u"D:\\Shared");
    PlvSetSetting("CommonDocumentsFolder", "");
    EXPECT_EQ(Folder(CSIDL_COMMON_DOCUMENTS, &hr), u"") << "not defined";
    EXPECT_EQ(hr, E_FAIL);

    WCHAR path[MAX_PATH] = {};
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7777, nullptr, 0, path), E_INVALIDARG);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(ShellFoldersTest, CreatesAFolderWithItsMissingParents)
{
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\One\\Two\\Three", nullptr),
              static_cast<int>(ERROR_SUCCESS));
    EXPECT_TRUE(IsFolder(u"C:\\One\\Two\\Three"));
    // The trailing backslash still names the folder just made, so the answer is that it exists.
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\One\\Two\\Three\\", nullptr),
              static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\One\\Two\\Four", nullptr), static_cast<int>(ERROR_SUCCESS));

    // C:\One exists only as a parent made by the first call. The plain file put there serves both
    // checks below: as the final name, then as a parent.
    HANDLE file = CreateFileW(u"C:\\One\\file.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\One\\file.txt", nullptr),
              static_cast<int>(ERROR_FILE_EXISTS));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"C:\\One\\file.txt\\Below", nullptr),
              static_cast<int>(ERROR_PATH_NOT_FOUND));

    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\folder", nullptr),
              static_cast<int>(ERROR_BAD_PATHNAME));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"", nullptr), static_cast<int>(ERROR_BAD_PATHNAME));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, nullptr, nullptr), static_cast<int>(ERROR_BAD_PATHNAME));
    // Fully qualified and three characters longer than MAX_PATH, so its length is the reason for
    // the refusal.
    const std::u16string tooLong = u"C:\\" + std::u16string(MAX_PATH, u'a');
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, tooLong.c_str(), nullptr),
              static_cast<int>(ERROR_FILENAME_EXCED_RANGE));
}

} // namespace
