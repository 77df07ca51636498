/*
 * Tests the environment calls through their public functions: expansion of built-in names,
 * settings that replace or remove variables, and what each call answers when a buffer is too
 * small. Expected values are fixed texts, except the temporary folder, which is taken from
 * GetTempPathW so that both sources must agree.
 */
#include "platform/environment.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/security.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks for the size with a null buffer, then fills one of exactly that size; the check makes sure
// both calls give the same count.
std::u16string Expand(const char16_t* text)
{
    const DWORD needed = ExpandEnvironmentStringsW(text, nullptr, 0);
    std::vector<WCHAR> buffer(needed);
    EXPECT_EQ(ExpandEnvironmentStringsW(text, buffer.data(), needed), needed);
    return buffer.data();
}

TEST(PlvEnvironmentTest, BuiltInVariablesAreWindowsPathsOfThisMachine)
{
    // Fixes the user name, so the expected profile paths do not depend on who runs the test.
    PlvSetSetting("UserName", "alice");
    WCHAR temp[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    // The path ends with a backslash that TEMP and TMP do not have, hence n - 1.
    const std::u16string tempNoSlash(temp, n - 1);

    struct Row
    {
        const char* name;
        const char16_t* text;
        std::u16string expected;
    } rows[] = {
        {"windir", u"%windir%\\", u"C:\\Windows\\"},
        {"names ignore case", u"%WinDir%|%SYSTEMROOT%", u"C:\\Windows|C:\\Windows"},
        {"temporary folders agree with GetTempPathW", u"%TMP%;%TEMP%", tempNoSlash + u";" + tempNoSlash},
        {"user folders", u"%USERPROFILE%|%LOCALAPPDATA%",
         u"C:\\Users\\alice|C:\\Users\\alice\\AppData\\Local"},
        {"user name", u"%USERNAME%", u"alice"},
        {"unknown name stays", u"a%NOPE%b", u"a%NOPE%b"},
        {"lone percent stays", u"100% %windir", u"100% %windir"},
        {"empty name stays", u"%%", u"%%"},
        {"plain text", u"abc", u"abc"},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, since all rows share one check.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Expand(row.text), row.expected);
    }
}

TEST(PlvEnvironmentTest, SettingsSetAndRemoveVariables)
{
    // Three cases: a built-in variable replaced, one removed, and a name that is not built in. TMP
    // and TEMP are set apart to show that they are independent.
    PlvSetSetting("Env_TMP", "D:\\scratch");
    PlvSetSetting("Env_TEMP", "");
    PlvSetSetting("Env_MYVAR", "x");
    EXPECT_EQ(Expand(u"%tmp%|%TEMP%|%MyVar%"), u"D:\\scratch|%TEMP%|x");

    WCHAR buffer[64];
    EXPECT_EQ(GetEnvironmentVariableW(u"TEMP", buffer, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    // "D:\scratch" has 10 characters, so a buffer of 10 below lacks room for the NUL and the
    // answer becomes 11.
    EXPECT_EQ(GetEnvironmentVariableW(u"tmp", buffer, 64), 10u);
    EXPECT_EQ(std::u16string(buffer), u"D:\\scratch");
    EXPECT_EQ(GetEnvironmentVariableW(u"TMP", buffer, 10), 11u) << "needed, with the NUL";
    EXPECT_EQ(GetEnvironmentVariableW(u"TMP", nullptr, 0), 11u);
}

TEST(PlvEnvironmentTest, SizeProtocols)
{
    // The filler makes a stray write visible.
    WCHAR small[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%windir%", small, 4), 11u);
    EXPECT_EQ(small[0], u'x') << "nothing written when it does not fit";
    EXPECT_EQ(ExpandEnvironmentStringsW(nullptr, small, 4), 0u);

    // The same shortage is reported here by FALSE and the last error, not by a count.
    EXPECT_FALSE(ExpandEnvironmentStringsForUserW(nullptr, u"%windir%", small, 4));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    WCHAR buffer[MAX_PATH];
    ASSERT_TRUE(ExpandEnvironmentStringsForUserW(nullptr, u"%windir%\\", buffer, MAX_PATH));
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\");

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_TRUE(ExpandEnvironmentStringsForUserW(token, u"%windir%", buffer, MAX_PATH));
    CloseHandle(token);
    // The same handle value worked before CloseHandle, so this shows that the handle is looked up
    // and not merely compared with null.
    EXPECT_FALSE(ExpandEnvironmentStringsForUserW(token, u"%windir%", buffer, MAX_PATH)) << "a closed token";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(PlvEnvironmentTest, WindowsAndSystemDirectories)
{
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 10u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32");
    // The path has 19 characters, so a size of 19 is one short and the answer is 20 with the NUL.
    EXPECT_EQ(GetSystemDirectoryW(buffer, 19), 20u);
    EXPECT_EQ(GetWindowsDirectoryW(nullptr, 0), 11u);
}

} // namespace
