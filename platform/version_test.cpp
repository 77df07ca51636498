/*
 * Checks the version queries and the version test by changing the two version settings and calling
 * the public functions. The settings outlive a single call, so each test that depends on a version
 * sets it first, and the table test clears both before each row. Two helpers build the record and
 * the condition mask for the usual "at least this version" question. Failing calls are checked
 * together with the last error they leave, which must be read before another call can change it.
 */
#include "platform/version.h"

#include "platform/errors.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

namespace {

// Leaves the fields other than the size and the two numbers at zero; a test that names more types
// must fill those fields itself.
OSVERSIONINFOEXW Wanted(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = major;
    info.dwMinorVersion = minor;
    return info;
}

// The mask is built in two steps, the second starting from the first one's answer; starting again
// from 0 would lose the major version's condition.
BOOL AtLeast(DWORD major, DWORD minor)
{
    OSVERSIONINFOEXW info = Wanted(major, minor);
    ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
    mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&info, VER_MAJORVERSION | VER_MINORVERSION, mask);
}

TEST(PlvVersionTest, ReportsTheConfiguredVersion)
{
    struct Row
    {
        const char* name;
        const char* version;
        const char* reported;
        // Expected numbers of the reported version. In the row with both settings they follow
        // "6.2.9200", not the true version.
        DWORD major, minor, build;
    } rows[] = {
        {"default is a Windows 10 build", nullptr, nullptr, 10, 0, 19045},
        {"true version", "6.1.7601", nullptr, 6, 1, 7601},
        {"version without build", "5.2", nullptr, 5, 2, 0},
        {"plain query of an older-style host", "10.0.22631", "6.2.9200", 6, 2, 9200},
        {"unparsable text means missing", "ten", "x.y", 10, 0, 19045},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this a row with a null setting would see the text left by the row before it.
        PlvClearSetting("OsVersion");
        PlvClearSetting("OsReportedVersion");
        if (row.version) PlvSetSetting("OsVersion", row.version);
        if (row.reported) PlvSetSetting("OsReportedVersion", row.reported);
        OSVERSIONINFOEXW ex{};
        ex.dwOSVersionInfoSize = sizeof ex;
        // A value the query never answers, so the check of the product type below proves that the
        // field was written and not merely left alone.
        ex.wProductType = 0xEE;
        // Ends the test on failure, as the fields would then hold nothing worth comparing.
        ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
        EXPECT_EQ(ex.dwMajorVersion, row.major);
        EXPECT_EQ(ex.dwMinorVersion, row.minor);
        EXPECT_EQ(ex.dwBuildNumber, row.build);
        EXPECT_EQ(ex.dwPlatformId, VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

        OSVERSIONINFOW plain{};
        plain.dwOSVersionInfoSize = sizeof plain;
        ASSERT_TRUE(GetVersionExW(&plain));
        EXPECT_EQ(plain.dwMajorVersion, row.major);

        OSVERSIONINFOA narrow{};
        narrow.dwOSVersionInfoSize = sizeof narrow;
        ASSERT_TRUE(GetVersionExA(&narrow));
        EXPECT_EQ(narrow.dwMajorVersion, row.major);
        EXPECT_EQ(narrow.dwBuildNumber, row.build);
        EXPECT_EQ(narrow.dwPlatformId, VER_PLATFORM_WIN32_NT);
    }
}

TEST(PlvVersionTest, RefusesUnknownRecordSizes)
{
    OSVERSIONINFOEXW ex{};
    // Matches neither 276 nor 284.
    ex.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(GetVersionExW(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    OSVERSIONINFOA narrow{};
    // 276 is right for the wide query but not for the narrow record, whose size is 148; this shows
    // that the narrow query checks its own size.
    narrow.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    EXPECT_FALSE(GetVersionExA(&narrow));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(PlvVersionTest, ConditionMaskHoldsThreeBitsPerType)
{
    EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_GREATER_EQUAL), 3u);
    // The major version's type bit has index 1, so its condition is shifted by 3; the product type
    // has index 7, hence the 21 below.
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 3u << 3);
    EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL), 1ull << 21);
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_LESS), (4u << 3) | 4u);
    // A later condition for the same type replaces the earlier one; a bad condition changes nothing.
    EXPECT_EQ(
        VerSetConditionMask(VerSetConditionMask(0, VER_MINORVERSION, VER_LESS), VER_MINORVERSION, VER_EQUAL),
        1u);
    // 5 is an existing VER_LESS_EQUAL for the minor version, which a condition of 0 must not
    // erase.
    EXPECT_EQ(VerSetConditionMask(5, VER_MINORVERSION, 0), 5u);
}

TEST(PlvVersionTest, ComparesMajorAndMinorAsOneVersion)
{
    PlvSetSetting("OsVersion", "10.0.19045");
    PlvSetSetting("OsReportedVersion", "6.2.9200"); // the test uses the true version
    struct Row
    {
        const char* name;
        DWORD major, minor;
        bool expected;
    } rows[] = {
        {"XP", 5, 1, true},  {"Vista", 6, 0, true},  {"8.1", 6, 3, true},
        {"10", 10, 0, true}, {"10.1", 10, 1, false}, {"11", 11, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(AtLeast(row.major, row.minor) != FALSE, row.expected);
        if (!row.expected) {
            EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);
        }
    }
    // The same rule at the lower end: 5.0 is not at least 5.1, but is at least 5.0.
    PlvSetSetting("OsVersion", "5.0.2195");
    EXPECT_FALSE(AtLeast(5, 1));
    EXPECT_TRUE(AtLeast(5, 0));
}

TEST(PlvVersionTest, OtherConditionsAndFields)
{
    PlvSetSetting("OsVersion", "6.1.7601");
    OSVERSIONINFOEXW info = Wanted(6, 1);
    // One below the system's build, for the VER_GREATER test further down; the tests of major and
    // minor do not name the build and so ignore it.
    info.dwBuildNumber = 7600;
    const DWORD both = VER_MAJORVERSION | VER_MINORVERSION;
    EXPECT_TRUE(VerifyVersionInfoW(&info, both, VerSetConditionMask(0, both, VER_EQUAL)));
    // With both numbers equal the minor version's condition decides, and 1 is not greater than 1.
    EXPECT_FALSE(VerifyVersionInfoW(&info, both, VerSetConditionMask(0, both, VER_GREATER)));
    info.dwMinorVersion = 2;
    // The equal major versions do not fail VER_LESS, as only the first differing field counts: 1
    // is less than 2.
    EXPECT_TRUE(VerifyVersionInfoW(&info, both, VerSetConditionMask(0, both, VER_LESS)));
    EXPECT_TRUE(
        VerifyVersionInfoW(&info, VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER)));
    // The system always answers as a workstation (1), so equality with a server (3) fails.
    info.wProductType = VER_NT_SERVER;
    EXPECT_FALSE(
        VerifyVersionInfoW(&info, VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL)));

    // An empty type mask is an error, not a test that holds because nothing was asked.
    EXPECT_FALSE(VerifyVersionInfoW(&info, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
    EXPECT_FALSE(VerifyVersionInfoW(&info, VER_MAJORVERSION, 0)) << "a field without a condition";
    EXPECT_EQ(GetLastError(), ERROR_BAD_ARGUMENTS);
}

} // namespace
