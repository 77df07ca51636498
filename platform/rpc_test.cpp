/*
 * Tests the UUID functions: the fixed bits and distinctness of created values, the exact text and
 * its round trip, and the rejection of malformed text. The helper that formats a UUID also checks
 * that freeing the string resets the pointer, so tests that use it cover the release as well.
 */
#include "platform/rpc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::u16string Text(const UUID& u)
{
    RPC_WSTR s = nullptr;
    EXPECT_EQ(UuidToStringW(&u, &s), RPC_S_OK);
    // The copy is taken before the string is freed; the fallback keeps a failed conversion from
    // constructing a string from null.
    std::u16string out = s ? s : u"";
    EXPECT_EQ(RpcStringFreeW(&s), RPC_S_OK);
    EXPECT_EQ(s, nullptr);
    return out;
}

TEST(PlvRpcTest, CreatesRandomVersionFourUuids)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 200; ++i) {
        UUID u;
        ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
        EXPECT_EQ(u.Data3 >> 12, 4);           // version 4
        EXPECT_EQ(u.Data4[0] & 0xC0, 0x80);    // variant 1
        seen.insert(Text(u));
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(PlvRpcTest, WritesAndReadsTheTextForm)
{
    // Neighbouring bytes differ, so a swapped byte order in any field would show in the text.
    const UUID known{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(Text(known), u"12345678-9abc-def0-0123-456789abcdef");
    std::u16string upper = u"12345678-9ABC-DEF0-0123-456789ABCDEF";
    UUID parsed{};
    ASSERT_EQ(UuidFromStringW(upper.data(), &parsed), RPC_S_OK);
    EXPECT_TRUE(parsed == known);

    UUID made;
    ASSERT_EQ(UuidCreate(&made), RPC_S_OK);
    std::u16string text = Text(made);
    UUID back{};
    ASSERT_EQ(UuidFromStringW(text.data(), &back), RPC_S_OK);
    EXPECT_TRUE(back == made);

    // Starts from a non-nil value, so the comparison proves that the call wrote the result.
    UUID nil = known;
    EXPECT_EQ(UuidFromStringW(nullptr, &nil), RPC_S_OK);
    EXPECT_TRUE(nil == UUID{});
    EXPECT_EQ(UuidToStringW(&known, nullptr), static_cast<RPC_STATUS>(ERROR_INVALID_PARAMETER));
}

TEST(PlvRpcTest, RejectsMalformedText)
{
    // The first three rows have the wrong length (0, 35 and 37). The others have 36 characters and
    // fail later: two at a dash position, two at a character that is no hexadecimal digit.
    const char16_t* rows[] = {
        u"",
        u"12345678-9abc-def0-0123-456789abcde",
        u"12345678-9abc-def0-0123-456789abcdef0",
        u"12345678-9abc-def0-0123+456789abcdef",
        u"123456789abc-def0-0123-456789abcdef-",
        u"1234567g-9abc-def0-0123-456789abcdef",
        u"{2345678-9abc-def0-0123-456789abcde}",
    };
    for (const char16_t* row : rows) {
        SCOPED_TRACE(std::string(row, row + std::char_traits<char16_t>::length(row)));
        std::u16string text = row;
        // A marker value that shows whether a failed parse touched the output.
        UUID u{0xAAAAAAAA, 0, 0, {}};
        EXPECT_EQ(UuidFromStringW(text.data(), &u), RPC_S_INVALID_STRING_UUID);
        EXPECT_EQ(u.Data1, 0xAAAAAAAAu);
    }
}

} // namespace
