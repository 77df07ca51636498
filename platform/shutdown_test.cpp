/*
 * Tests that a restart is refused and leaves no record until the shutdown privilege is enabled,
 * and that accepted requests are then listed in order. EnableShutdown goes through the token
 * calls, and the "HeldPrivileges" setting decides what the token holds. The steps of the test
 * build on each other: its last part needs the privilege that the final table row leaves enabled.
 */
#include "platform/shutdown.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/security.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Enables the shutdown privilege as a setup program does; the last error after the call.
DWORD EnableShutdown(DWORD access = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &token)) return GetLastError();
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, u"SeShutdownPrivilege", &privileges.Privileges[0].Luid));
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // AdjustTokenPrivileges can return TRUE and still report ERROR_NOT_ALL_ASSIGNED, so the last
    // error is the real answer. Starting from 12345 shows that a full success sets it to 0 and
    // does not just leave it alone.
    SetLastError(12345);
    const BOOL adjusted = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(token);
    // 0xFFFFFFFF marks a call that returned FALSE, apart from the errors that come with TRUE.
    return adjusted ? error : 0xFFFFFFFF;
}

TEST(PlvShutdownTest, ARestartIsRecordedOnlyWithThePrivilegeEnabled)
{
    SetLastError(0);
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_HARDWARE));
    EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD) << "not enabled yet";
    EXPECT_TRUE(PlvShutdownRequests().empty());

    // The held list is separated by semicolons, and the lower-case entry checks that privilege
    // names match in any case.
    const struct
    {
        const char* name;
        const char* held; // null: every privilege
        DWORD access;
        DWORD error;
        bool enabled;
    } rows[] = {
        {"a token that may not adjust", nullptr, TOKEN_QUERY, ERROR_ACCESS_DENIED, false},
        {"a privilege the token lacks", "SeDebugPrivilege", TOKEN_ADJUST_PRIVILEGES, ERROR_NOT_ALL_ASSIGNED, false},
        {"a privilege the token holds", "SeBackupPrivilege;seshutdownprivilege", TOKEN_ADJUST_PRIVILEGES, 0, true},
    };
    // The enabling row must come last, since the earlier ones expect the privilege to be still
    // off.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.held) PlvSetSetting("HeldPrivileges", row.held);
        else PlvClearSetting("HeldPrivileges");
        const DWORD error = EnableShutdown(row.access);
        if (row.access & TOKEN_ADJUST_PRIVILEGES) EXPECT_EQ(error, row.error);
        else EXPECT_EQ(error, 0xFFFFFFFFu);
        EXPECT_EQ(PlvPrivilegeEnabled(u"SeShutdownPrivilege"), row.enabled);
    }
    LUID luid{};
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);

    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, SHTDN_REASON_MAJOR_HARDWARE));
    EXPECT_TRUE(ExitWindowsEx(EWX_LOGOFF, 0));
    const std::vector<PlvShutdownRequest> requests = PlvShutdownRequests();
    // Stops the test here on a wrong count, because the lines below index the vector.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].flags, EWX_REBOOT | EWX_FORCE);
    EXPECT_EQ(requests[0].reason, SHTDN_REASON_MAJOR_HARDWARE);
    EXPECT_EQ(requests[0].processId, static_cast<DWORD>(::getpid()));
    EXPECT_EQ(requests[1].flags, EWX_LOGOFF);
}

} // namespace
