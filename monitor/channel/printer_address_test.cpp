/*
 * Sends one table of texts through parsing and then, where an address came out, through the
 * unicast check against a single local broadcast address. A row therefore tests both steps, and a
 * failure names its text.
 */
#include "monitor/channel/printer_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

TEST(PrinterAddressTest, OnlyAUnicastDottedQuadIsAPrinter)
{
    const std::vector<ULONG> broadcasts = {0x0A5800FFu}; // 10.88.0.255, a network of this computer
    struct
    {
        const char16_t* text;
        std::optional<ULONG> address;
        // Not looked at in rows without an address, since the check needs a parsed value.
        bool unicast;
    } rows[] = {
        {u"192.168.1.20", 0xC0A80114u, true},
        {u"127.0.0.1", 0x7F000001u, true},
        {u"10.88.0.1", 0x0A580001u, true},
        {u"10.88.0.255", 0x0A5800FFu, false},
        {u"255.255.255.255", 0xFFFFFFFFu, false},
        {u"127.255.255.255", 0x7FFFFFFFu, false},
        {u"0.0.0.0", 0u, false},
        {u"0.1.2.3", 0x00010203u, false},
        {u"224.0.0.1", 0xE0000001u, false},
        {u"240.1.1.1", 0xF0010101u, false},
        {u"223.255.255.254", 0xDFFFFFFEu, true},
        {u"", std::nullopt, false},
        {u"10.0.0", std::nullopt, false},
        {u"10.0.0.1.", std::nullopt, false},
        {u"10.0.0.256", std::nullopt, false},
        {u"10.0.0.010", std::nullopt, false},
        {u"10.0.0.1 ", std::nullopt, false},
        {u"0x7f.0.0.1", std::nullopt, false},
        {u"+1.2.3.4", std::nullopt, false},
        {u"1..2.3", std::nullopt, false},
        {u"printer", std::nullopt, false},
    };
    for (const auto& row : rows) {
        // Narrowing each char16_t to char keeps the text readable because the rows are plain
        // ASCII.
        SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
        const std::optional<ULONG> address = Stm::ParseIPv4Text(std::u16string_view(row.text));
        EXPECT_EQ(address, row.address);
        // Refused text has no value to dereference, so the second expectation is skipped.
        if (address) {
            EXPECT_EQ(Stm::IsUnicastIPv4(*address, broadcasts), row.unicast);
        }
    }
}

} // namespace
