/*
 * Checks the making, registering and sweeping of the files against the registry, the file system
 * and real windows. Each test makes files through CDocPropFile, then sets the stage by hand: it
 * ages files, destroys windows or rewrites values. One call of DeleteStaleFiles follows, and the
 * test looks at which files and values are left. The order matters, since a window must be alive
 * when its file is registered for its instance to be recorded.
 */
#include "ui/docevent/docprop/CDocPropFile.h"

#include "framework/settings/testhelpers/sample_printer.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Zqpf::CDocPropFile;

bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads the registry afresh instead of asking the object. A key that cannot be opened counts as
// not registered, and the null pointers ask only whether the value exists.
bool Registered(const CDocPropFile& files, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, files.KeyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool found = RegQueryValueExW(key, path.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// Moves the file's last write `days` into the past.
void Age(const std::u16string& path, double days)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts units of 100 ns, 864000000000 to the day, so 6 days take off
    // 5184000000000. The two halves are joined first so that the subtraction can borrow from the
    // high one.
    const UINT64 then = ((UINT64(now.dwHighDateTime) << 32) | now.dwLowDateTime) - UINT64(days * 864000000000.0);
    const FILETIME written{DWORD(then), DWORD(then >> 32)};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);
}

class CDocPropFileTest : public ::testing::Test
{
protected:
    void SetUp() override { plvtest::RegisterPlainClass(u"PlvSheet"); }
    HWND Window() { return CreateWindowExW(0, u"PlvSheet", u"sheet", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); }

    plvtest::CSamplePrinter m_printer;
};

TEST_F(CDocPropFileTest, DeletesOnlyOldFilesWhoseSheetHasGone)
{
    CDocPropFile files(m_printer.get());
    ASSERT_FALSE(files.KeyPath().empty());
    HWND open = Window();
    // The file is registered through this child, so it survives only if CreateTempFile records a
    // window that is still alive after climbing to the parent.
    HWND child = CreateWindowExW(0, u"PlvSheet", u"page", WS_CHILD, 0, 0, 5, 5, open, nullptr, nullptr, nullptr);
    HWND closed = Window();
    const std::u16string living = files.CreateTempFile(child);
    const std::u16string old = files.CreateTempFile(closed);
    const std::u16string young = files.CreateTempFile(closed);
    for (const std::u16string& path : {living, old, young}) {
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(Exists(path));
        ASSERT_TRUE(Registered(files, path));
    }
    EXPECT_NE(living.find(u"\\zq"), std::u16string::npos);
    // In high halves of FILETIME 30 days are about 6035, 6 days about 1207 and 1 day about 201.
    // Against the limit of 1000, age would condemn the first two, and only the living window saves
    // the first.
    Age(living, 30);
    Age(old, 6);
    Age(young, 1);
    // Destroyed only now, because CreateTempFile reads the instance from the window while it
    // exists.
    ASSERT_TRUE(DestroyWindow(closed));
    files.DeleteStaleFiles();
    EXPECT_TRUE(Exists(living)) << "its sheet's window still lives, however old";
    EXPECT_TRUE(Registered(files, living));
    EXPECT_FALSE(Exists(old));
    EXPECT_FALSE(Registered(files, old));
    EXPECT_TRUE(Exists(young)) << "younger than the limit";
    EXPECT_TRUE(Registered(files, young));
    DestroyWindow(open);
}

// The values are the user's to write: one that names a file the object did not make goes
// without its file being touched; one whose file is gone goes too.
TEST_F(CDocPropFileTest, RemovesForeignValuesWithoutTouchingTheirFiles)
{
    CDocPropFile files(m_printer.get());
    const std::u16string mine = files.CreateTempFile(nullptr);
    ASSERT_FALSE(mine.empty());
    // Leaves a value without its file. The sweep drops such a value before it looks at owner or
    // age, so this one needs no ageing.
    ASSERT_TRUE(DeleteFileW(mine.c_str()));
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Data")));
    // Has the right prefix but lies in the wrong folder, so the folder check alone must refuse it.
    const std::u16string foreign = u"C:\\Data\\zq1234.tmp";
    plvtest::WriteHostFile(PlvMapPath(foreign), "keep");
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The reverse case: the right folder, which GetTempPathW ends with a backslash, but the wrong
    // prefix.
    const std::u16string otherPrefix = std::u16string(temp) + u"ab12.tmp";
    plvtest::WriteHostFile(PlvMapPath(otherPrefix), "keep");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, files.KeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // A zero record names no window, so the owner counts as gone. With the 30 days set below,
    // owner and age both speak for deletion, and only the name checks keep these two files.
    const BYTE gone[16] = {};
    for (const std::u16string& path : {foreign, otherPrefix})
        ASSERT_EQ(RegSetValueExW(key, path.c_str(), 0, REG_BINARY, gone, sizeof gone), ERROR_SUCCESS);
    RegCloseKey(key);
    Age(foreign, 30);
    Age(otherPrefix, 30);
    files.DeleteStaleFiles();
    for (const std::u16string& path : {mine, foreign, otherPrefix}) EXPECT_FALSE(Registered(files, path));
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(foreign)), "keep");
    EXPECT_EQ(plvtest::ReadHostFile(PlvMapPath(otherPrefix)), "keep");
}

// A window handle that went and came back for another program's window counts as gone.
TEST_F(CDocPropFileTest, TakesAWindowOfAnotherInstanceForGone)
{
    CDocPropFile files(m_printer.get());
    HWND window = Window();
    const std::u16string path = files.CreateTempFile(window);
    ASSERT_FALSE(path.empty());
    // Past the age limit, so the outcome rests on the owner test alone.
    Age(path, 6);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, files.KeyPath().c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    BYTE record[16] = {};
    DWORD size = sizeof record;
    ASSERT_EQ(RegQueryValueExW(key, path.c_str(), nullptr, nullptr, record, &size), ERROR_SUCCESS);
    UINT64 handle = 0;
    std::memcpy(&handle, record, 8);
    EXPECT_EQ(handle, reinterpret_cast<UINT64>(window));
    // Byte 8 is the first of the instance, so the handle in bytes 0 to 7 still names the open
    // window. IsWindow therefore succeeds, and only the comparison of instances can make the file
    // stale.
    record[8] ^= 0x01; // another instance
    ASSERT_EQ(RegSetValueExW(key, path.c_str(), 0, REG_BINARY, record, sizeof record), ERROR_SUCCESS);
    RegCloseKey(key);
    files.DeleteStaleFiles();
    EXPECT_FALSE(Exists(path));
    DestroyWindow(window);
}

} // namespace
