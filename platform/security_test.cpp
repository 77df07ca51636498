/*
 * Reads integrity levels back through the public token calls after steering them with platform
 * settings. The first test walks the setting's values, the second pins the byte layout and the
 * two-call size protocol, and the last two cover refused access, wrong handles and thread tokens.
 * Settings are written before a token is opened, and the level is then read from that token by
 * IntegrityOf.
 */
#include "platform/security.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The integrity RID of a token through the calls a caller makes, or -1.
long long IntegrityOf(HANDLE token)
{
    // The first call has no buffer and must fail with ERROR_INSUFFICIENT_BUFFER while storing the
    // size; a success or a different error here counts as a failure. The second call fills a
    // buffer of exactly that size. Since the result is a long long, -1 can't collide with a RID,
    // whose range starts at 0 (untrusted).
    DWORD needed = 0;
    if (GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed)) return -1;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return -1;
    std::vector<BYTE> buffer(needed);
    if (!GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), needed, &needed)) return -1;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    // The RID is the last sub-authority, so a SID with a count of 0 has none to read, and *count -
    // 1 would wrap around in the index.
    const PUCHAR count = GetSidSubAuthorityCount(label->Label.Sid);
    if (!count || *count == 0) return -1;
    return *GetSidSubAuthority(label->Label.Sid, *count - 1);
}

TEST(PlvTokenTest, ProcessTokenCarriesTheConfiguredIntegrityLevel)
{
    // A null setting clears the value and so tests the default. Numbers are accepted in hex and in
    // decimal: "12288" is 0x3000, the high RID.
    struct Row
    {
        const char* name;
        const char* setting;
        long long rid;
    } rows[] = {
        {"default medium", nullptr, SECURITY_MANDATORY_MEDIUM_RID},
        {"low", "0x1000", SECURITY_MANDATORY_LOW_RID},
        {"high in decimal", "12288", SECURITY_MANDATORY_HIGH_RID},
        {"untrusted", "0", SECURITY_MANDATORY_UNTRUSTED_RID},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.setting)
            PlvSetSetting("IntegrityLevel", row.setting);
        else
            PlvClearSetting("IntegrityLevel");
        // A new token is opened for each row, after the setting has changed.
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
        EXPECT_EQ(IntegrityOf(token), row.rid);
        EXPECT_TRUE(CloseHandle(token));
        // The first close ends the handle's life, so a second close of the same value has to fail.
        EXPECT_FALSE(CloseHandle(token)) << "closed twice";
    }
}

TEST(PlvTokenTest, LabelLayoutAndSizeProtocol)
{
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(needed, sizeof(TOKEN_MANDATORY_LABEL) + sizeof(SID));
    // One byte short, and filled with a marker so that a partial write would show at the front.
    std::vector<BYTE> small(needed - 1, 0xAB);
    EXPECT_FALSE(GetTokenInformation(token, TokenIntegrityLevel, small.data(), needed - 1, &needed));
    EXPECT_EQ(small[0], 0xAB) << "a short buffer stays as it was";

    std::vector<BYTE> buffer(needed);
    // This relies on needed still holding the full size after the failed short call.
    ASSERT_TRUE(GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), needed, &needed));
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    // The SID pointer points into the caller's own buffer, so the label can be used only while
    // that buffer lives.
    EXPECT_EQ(label->Label.Sid, buffer.data() + sizeof(TOKEN_MANDATORY_LABEL)) << "the SID follows the label";
    EXPECT_EQ(label->Label.Attributes & SE_GROUP_INTEGRITY, SE_GROUP_INTEGRITY);
    const auto* sid = static_cast<const SID*>(label->Label.Sid);
    EXPECT_EQ(sid->Revision, 1);
    // The identifier authority is a six-byte big-endian number, so its low byte is at index 5.
    EXPECT_EQ(sid->IdentifierAuthority.Value[5], 16) << "S-1-16-...";
    EXPECT_EQ(GetSidSubAuthority(label->Label.Sid, 1), nullptr) << "past the count";

    // The buffer and size are valid for the earlier query, which leaves the information class as
    // the reason for the refusal.
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(token);
}

TEST(PlvTokenTest, AccessAndHandleChecks)
{
    HANDLE token = nullptr;
    // Opening succeeds without TOKEN_QUERY; the missing right shows up at the query, even when it
    // only asks for the size.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE, &token));
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(token);

    EXPECT_FALSE(GetTokenInformation(nullptr, TokenIntegrityLevel, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A thread handle is of the wrong kind for a process call. token still holds the closed
    // handle's value before this call, so the null check below proves that a failed open clears
    // it.
    EXPECT_FALSE(OpenProcessToken(GetCurrentThread(), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(token, nullptr);

    // With this value the open itself is refused, unlike the case above where only the query was.
    PlvSetSetting("IntegrityLevel", "none");
    EXPECT_FALSE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(PlvTokenTest, ThreadTokenOnlyWhileImpersonating)
{
    // Starts as a non-null dummy so that the null check proves the failed call wrote to it.
    HANDLE token = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    EXPECT_EQ(token, nullptr);

    // Setting a thread level is what makes the thread count as impersonating; the same open then
    // succeeds and reports that level.
    PlvSetSetting("ThreadIntegrityLevel", "0x3000");
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(IntegrityOf(token), SECURITY_MANDATORY_HIGH_RID);
    EXPECT_TRUE(CloseHandle(token));
}

} // namespace
