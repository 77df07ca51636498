/*
 * Checks the base layer in independent groups: text conversion, settings, last error and message
 * texts, locks and interlocked calls, and time conversion. The table tests name the failing row
 * through SCOPED_TRACE. The settings test changes the process's environment and its overrides, and
 * removes both before its last checks. The message test resets the thread's last error before each
 * call, so the value it reads belongs to that row.
 */
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A cut-off but valid beginning counts as one error: E2 82 before "a" gives one U+FFFD. Bytes that
// cannot form such a beginning count one by one, so ED A0 80 gives three. Literals such as "\x80"
// "b" are split because a hex escape would otherwise take the "b" as a digit.
TEST(PlvUtfTest, ConvertsWithReplacementForBadInput)
{
    struct Row
    {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } rows[] = {
        {"ascii", "abc", u"abc"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone continuation", "a\x80" "b", u"a\uFFFDb"},
        {"truncated sequence is one replacement", "\xE2\x82" "a", u"\uFFFDa"},
        {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlvUtf8ToUtf16(row.utf8), row.utf16);
    }
    EXPECT_EQ(PlvUtf16ToUtf8(u"\U0001F600\u00E9"), "\xF0\x9F\x98\x80\xC3\xA9");
    // A high surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(PlvUtf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_TRUE(PlvEqualsNoCase(u"PrinterDriverData", u"PRINTERdriverdata"));
    // The two letters differ in case but lie outside ASCII, so they stay unequal.
    EXPECT_FALSE(PlvEqualsNoCase(u"\u00E9", u"\u00C9"));
}

TEST(PlvSettingsTest, OverridesComeBeforeTheEnvironment)
{
    ::setenv("PLV_TESTSETTING", "0x10", 1);
    // The name is looked up in the environment as PLV_TESTSETTING, and the 0x prefix makes the
    // value hexadecimal: 0x10 is 16.
    EXPECT_EQ(PlvGetSettingDword("TestSetting", 7), 16u);
    PlvSetSetting("TestSetting", "42");
    EXPECT_EQ(PlvGetSettingDword("TestSetting", 7), 42u);
    PlvSetSetting("TestSetting", "junk");
    // An override that is no number yields the default 7 and not the environment's 16: it hides
    // the variable even when it cannot be read.
    EXPECT_EQ(PlvGetSettingDword("TestSetting", 7), 7u);
    PlvClearSetting("TestSetting");
    ::unsetenv("PLV_TESTSETTING");
    EXPECT_FALSE(PlvGetSetting("TestSetting").has_value());
    EXPECT_EQ(PlvGetSettingOr("TestSetting", "dflt"), "dflt");
}

TEST(PlvErrorsTest, LastErrorIsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    // Starts at a value other than ERROR_SUCCESS, so the check proves that the thread wrote it.
    DWORD other = 1;
    std::thread([&] { other = GetLastError(); }).join();
    EXPECT_EQ(other, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    // Zero has to stay S_OK and must not get the failure bit that other codes receive.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
}

TEST(PlvErrorsTest, FormatMessageGivesTheSystemsTexts)
{
    constexpr DWORD kSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    struct Row
    {
        const char* name;
        DWORD flags;
        DWORD code;
        DWORD size;
        std::u16string text; // empty: the call fails
        DWORD error;
    } rows[] = {
        {"access denied", kSystem, ERROR_ACCESS_DENIED, 64, u"Access is denied.\r\n", ERROR_SUCCESS},
        {"a missing file", kSystem, ERROR_FILE_NOT_FOUND, 64,
         u"The system cannot find the file specified.\r\n", ERROR_SUCCESS},
        {"without the line end", kSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, ERROR_BUSY, 64,
         u"The requested resource is in use.", ERROR_SUCCESS},
        {"an insert kept as it is", kSystem, ERROR_BAD_EXE_FORMAT, 64,
         u"%1 is not a valid Win32 application.\r\n", ERROR_SUCCESS},
        {"an insert without arguments", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_BAD_EXE_FORMAT, 64, u"",
         ERROR_INVALID_PARAMETER},
        {"exactly the room needed", kSystem, ERROR_ACCESS_DENIED, 20, u"Access is denied.\r\n",
         ERROR_SUCCESS},
        {"no room for the NUL", kSystem, ERROR_ACCESS_DENIED, 19, u"", ERROR_INSUFFICIENT_BUFFER},
        {"a code without a text", kSystem, 0xDEAD, 64, u"", ERROR_MR_MID_NOT_FOUND},
        {"not from the system", FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_ACCESS_DENIED, 64, u"",
         ERROR_INVALID_PARAMETER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The filler shows that the NUL checked at buffer[n] was written by the call. "Access is
        // denied." with its line end has 19 characters, so a size of 20 succeeds and 19 fails.
        std::u16string buffer(row.size, u'#');
        SetLastError(ERROR_SUCCESS);
        const DWORD n = FormatMessageW(row.flags, nullptr, row.code, 0, buffer.data(), row.size, nullptr);
        EXPECT_EQ(n, row.text.size());
        EXPECT_EQ(GetLastError(), row.error);
        if (n > 0) {
            EXPECT_EQ(buffer.substr(0, n), row.text);
            EXPECT_EQ(buffer[n], u'\0');
        }
    }
}

TEST(PlvSyncTest, CriticalSectionIsRecursiveAndExcludesOthers)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    BOOL otherGot = TRUE;
    // The attempt needs another thread, because the owner would simply enter once more.
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        // The thread that entered has to leave, and before the section is deleted below.
        if (otherGot) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot);
    DeleteCriticalSection(&cs);

    LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedCompareExchange(&v, 9, 6), 6);
    EXPECT_EQ(v, 9);
    // The comparand 6 does not match 9, so nothing is stored and the current 9 is returned.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 6), 9);
}

TEST(PlvSyncTest, FileTimeAndSystemTimeAgree)
{
    // The third field, the day of the week, is passed as 0 and comes back as 2: it is worked out
    // from the date, not taken from the input.
    SYSTEMTIME st{2026, 12, 0, 15, 5, 27, 21, 250};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2026);
    EXPECT_EQ(back.wMonth, 12);
    EXPECT_EQ(back.wDay, 15);
    EXPECT_EQ(back.wDayOfWeek, 2); // a Tuesday
    EXPECT_EQ(back.wHour, 5);
    EXPECT_EQ(back.wSecond, 21);
    EXPECT_EQ(back.wMilliseconds, 250);
    const FILETIME epoch = PlvFileTimeFromUnix(0, 0);
    // The Unix epoch counted in units of 100 ns since 1601: 11644473600 seconds times 10,000,000.
    EXPECT_EQ((static_cast<UINT64>(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime, 116444736000000000ull);
    SYSTEMTIME bad{2026, 13, 0, 1};
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

} // namespace
