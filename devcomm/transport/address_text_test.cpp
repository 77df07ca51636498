/*
 * Checks the address readers and formatters mostly through tables of texts with the expected
 * answer, one test for each address form. Refused texts matter as much as accepted ones, since the
 * readers must take exactly their form. The tests share only a small helper that builds the
 * expected IPv6 bytes, and they need no network or set-up.
 */
#include "devcomm/transport/address_text.h"

#include "devcomm/snmp/CPmcText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Bytes16 = std::array<BYTE, 16>;

// Splits each group high byte first, the network order that the reader produces. At most eight
// groups fit the 16 bytes, and groups not given stay 0.
Bytes16 Ipv6(std::initializer_list<unsigned> groups)
{
    Bytes16 b{};
    size_t i = 0;
    for (unsigned g : groups) {
        b[2 * i] = static_cast<BYTE>(g >> 8);
        b[2 * i + 1] = static_cast<BYTE>(g & 0xFF);
        ++i;
    }
    return b;
}

// The accepted rows place "::" at the start and in the middle, standing for one up to seven
// groups. Among the refused rows, "1::" expands to 1 and six zeros, which is seven groups, and
// "1::2::3" keeps its second "::" and so meets an empty group. In the last row 29 characters
// before the gap, 3 for ":0:" and 15 after it make 47, above the limit of 43.
TEST(AddressTextTest, Ipv6GroupForms)
{
    struct Row
    {
        const char* text;
        int status;
        Bytes16 bytes;
    } rows[] = {
        {"ff02::1", 0, Ipv6({0xff02, 0, 0, 0, 0, 0, 0, 1})},
        {"FF02::1", 0, Ipv6({0xff02, 0, 0, 0, 0, 0, 0, 1})},
        {"::1", 0, Ipv6({0, 0, 0, 0, 0, 0, 0, 1})},
        {"::2:3", 0, Ipv6({0, 0, 0, 0, 0, 0, 2, 3})},
        {"1:2:3::4:5:6:7", 0, Ipv6({1, 2, 3, 0, 4, 5, 6, 7})},
        {"::2:3:4:5:6:7:8", 0, Ipv6({0, 2, 3, 4, 5, 6, 7, 8})},
        {"1:2:3:4:5:6:7:8", 0, Ipv6({1, 2, 3, 4, 5, 6, 7, 8})},
        {"fe80:0000:0000:0000:0000:0000:0000:00ab", 0, Ipv6({0xfe80, 0, 0, 0, 0, 0, 0, 0xab})},
        {"fe80::1%eth0", 0, Ipv6({0xfe80, 0, 0, 0, 0, 0, 0, 1})},
        {"1::", -2, {}},
        {"::", -2, {}},
        {"1::2::3", -2, {}},
        {"1:2:3:4:5:6:7", -2, {}},
        {"1:2:3:4:5:6:7:8:9", -2, {}},
        {"1:2:3:4:5:6:7:8x", -2, {}},
        {"12345::1", -2, {}},
        {"g::1", -2, {}},
        {" ::1", -2, {}},
        {"::ffff:1.2.3.4", -2, {}},
        {"", -2, {}},
        // The expansion of "::" must fit the reader's 43 characters.
        {"0000:0000:0000:0000:0000:0000::0001%eth0000000", -2, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        BYTE out[16];
        // The fill value differs from the zero bytes that a reader could plausibly write, so a
        // write on refusal shows up.
        std::fill(std::begin(out), std::end(out), 0xEE);
        // A wrong status ends the test, because the byte comparison below depends on it.
        ASSERT_EQ(pmc_parse_ipv6_text(row.text, out), row.status);
        if (row.status == 0) {
            EXPECT_EQ(Bytes16(std::to_array(out)), row.bytes);
        } else {
            EXPECT_EQ(out[0], 0xEE) << "a refused text leaves the output alone";
        }
    }
    BYTE out[16];
    EXPECT_EQ(pmc_parse_ipv6_text(nullptr, out), -2);
}

TEST(AddressTextTest, Ipv4ValueForm)
{
    EXPECT_EQ(pmc_parse_ipv4_value("10.1.2.3"), 0x0A010203u);
    char text[kPmcIpv4ValueTextSize];
    EXPECT_STREQ(pmc_format_ipv4_value(text, 0x0A010203u), "10.1.2.3");
    // This is the longest text the formatter can write and uses the buffer to its last byte.
    EXPECT_STREQ(pmc_format_ipv4_value(text, 0xFFFFFFFFu), "255.255.255.255");
    // No range check: each part lands in its place modulo 2^32.
    EXPECT_EQ(pmc_parse_ipv4_value("300.0.0.1"), (300u << 24) + 1u);
    // Missing parts count as 0 in the low bytes; the parts that were read are not moved to the
    // right.
    EXPECT_EQ(pmc_parse_ipv4_value("1.2"), 0x01020000u);
    EXPECT_EQ(pmc_parse_ipv4_value("x"), 0u);
    EXPECT_EQ(pmc_parse_ipv4_value(nullptr), 0u);
    EXPECT_EQ(pmc_swap_uint32(0x0A010203u), 0x0302010Au);
}

// Leading zeros do not switch to octal: "010" must give 10 and not 8. The row with twenty nines
// checks that a number too long for an unsigned is refused and does not wrap into range.
TEST(AddressTextTest, StrictIpv4Form)
{
    struct Row
    {
        const char* text;
        bool ok;
        std::array<BYTE, 4> bytes;
    } rows[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"192.168.001.010", true, {192, 168, 1, 10}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"256.1.1.1", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.", false, {}},
        {"1.2.3.4x", false, {}},
        {" 1.2.3.4", false, {}},
        {"+1.2.3.4", false, {}},
        {"1.-2.3.4", false, {}},
        {"99999999999999999999.1.1.1", false, {}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        BYTE out[4] = {};
        ASSERT_EQ(pmc_parse_ipv4_text(row.text, out), row.ok);
        if (row.ok) {
            EXPECT_EQ(std::to_array(out), row.bytes);
        }
    }
}

// The refused rows each break one rule: one digit short, one too many, a wrong separator at index
// 8, a space in place of a digit, a letter past 'f', and no text.
TEST(AddressTextTest, IpxForm)
{
    struct Row
    {
        const char* text;
        bool ok;
    } rows[] = {
        {"0000000a:00c0deadbeef", true},  {"0000000A:00C0DEADBEEF", true},
        {"0000000a:00c0deadbee", false},  {"0000000a:00c0deadbeef0", false},
        {"0000000a-00c0deadbeef", false}, {" 000000a:00c0deadbeef", false},
        {"0000000a:00c0deadbeeg", false}, {"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        BYTE network[4], node[6];
        EXPECT_EQ(pmc_parse_ipx_text(row.text, network, node), row.ok);
    }
    // Upper-case input comes back in lower case, so reading and then writing normalizes a text and
    // does not always reproduce it.
    BYTE network[4], node[6];
    ASSERT_TRUE(pmc_parse_ipx_text("0000000A:00C0DEADBEEF", network, node));
    char text[kPmcIpxTextLength + 1];
    pmc_format_ipx_text(text, network, node);
    EXPECT_STREQ(text, "0000000a:00c0deadbeef");
}

TEST(AddressTextTest, MacAndLongForms)
{
    // Bytes below 0x10 are included to show that each one keeps its leading zero.
    const BYTE mac[6] = {0x02, 0xfc, 0x00, 0xab, 0x0c, 0xff};
    char text[kPmcMacTextSize];
    pmc_format_mac_text(text, mac);
    EXPECT_STREQ(text, "02-FC-00-AB-0C-FF");

    BYTE a[16] = {0xfe, 0x80};
    a[15] = 1;
    CPmcText out;
    pmc_format_ipv6_long_text(&out, a, 0);
    EXPECT_STREQ(out.c_str(), "fe80:0000:0000:0000:0000:0000:0000:0001");
    // `out` still holds the earlier text here, so the result also proves that the formatter
    // replaces the content and does not append.
    pmc_format_ipv6_long_text(&out, a, 4);
    EXPECT_STREQ(out.c_str(), "fe80:0000:0000:0000:0000:0000:0000:0001%4");
}

} // namespace
