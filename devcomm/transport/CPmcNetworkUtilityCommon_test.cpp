/*
 * Checks the adapter questions of the network utility service against what the system's own `ip`
 * tool reports for the same computer. The fixture loads the tool's links, or skips the test when
 * it cannot, and afterwards checks that no Winsock startup is left open. The tests derive expected
 * counts, MAC addresses and source addresses from those links, so they hold on any configuration.
 * Helpers turn the tool's spellings into those of the library.
 */
#include "devcomm/transport/CPmcNetworkUtilityCommon.h"

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/NPmcNetworkUtility.h"
#include "devcomm/transport/pmc_transport_util.h"

#include "platform/testing/ip_addr.h"
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace {

using P = IPmcNetworkAddress;
namespace U = NPmcNetworkUtility;

// The MAC text of the library from the tool's form.
std::string Mac(const std::string& tool)
{
    // A piece such as 0a:1b becomes 0A-1B. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    std::string out = tool;
    for (char& c : out) c = c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Address(const std::string& withPrefix)
{
    // Cuts off a prefix length such as /64. Without a slash find returns npos, and substr then
    // gives the whole text.
    return withPrefix.substr(0, withPrefix.find('/'));
}

// Has to name the link types that the service sees as tunnels, since the expected IPv6 count
// leaves these out just as IsUsableIPv6 does.
bool IsTunnel(const std::string& linkType)
{
    return linkType == "none" || linkType == "sit" || linkType == "ipip" || linkType == "gre" ||
           linkType == "tunnel6" || linkType == "gre6";
}

std::string MacOf(P::EProtocol protocol, const char* text, int* status)
{
    CPmcByteString* out = nullptr;
    *status = U::get_mac_address(protocol, text, &out);
    // After a failure out holds nothing to read or release, so the caller gets an empty text and
    // judges by status.
    if (*status != 0) return {};
    const CPmcByteStringPtr owned(out);
    return owned->data();
}

class LocalAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs.
        if (!plvtest::SystemInterfaces(&links)) GTEST_SKIP() << "`ip -j addr` with jq is not available here";
    }
    // A Winsock scope that was not closed on some path, failures included, shows up here as a
    // count above 0.
    void TearDown() override { EXPECT_EQ(PlvWinsockStartupCount(), 0); }
    std::map<unsigned long, plvtest::CIpLink> links;
};

TEST_F(LocalAdapterTest, CountsAndTransportsAgreeWithTheSystemTool)
{
    int ipv4Adapters = 0, ipv6Adapters = 0;
    bool ipv4Usable = false;
    for (const auto& [index, l] : links) {
        if (l.linkType == "loopback") continue;
        // Counted before looking at addresses, because the IPv4 count includes adapters without
        // one and tunnels; the IPv6 count takes neither.
        ++ipv4Adapters;
        ipv4Usable = ipv4Usable || !l.ipv4.empty();
        if (!IsTunnel(l.linkType) && !l.ipv6.empty()) ++ipv6Adapters;
    }
    int count = -1;
    // Without any IPv4 adapter the service returns a status instead of a count of 0, whereas the
    // IPv6 count below may well be 0 with success.
    if (ipv4Adapters == 0) {
        EXPECT_EQ(U::count_interfaces(P::kProtocolIPv4, &count), -7);
    } else {
        ASSERT_EQ(U::count_interfaces(P::kProtocolIPv4, &count), 0);
        EXPECT_EQ(count, ipv4Adapters);
    }
    ASSERT_EQ(U::count_interfaces(P::kProtocolIPv6, &count), 0);
    EXPECT_EQ(count, ipv6Adapters);
    EXPECT_EQ(U::count_interfaces(P::kProtocolNoTransport, &count), -2);

    // Starts as the opposite of the expected answer, so a call that forgets to write it fails the
    // test.
    bool available = !ipv4Usable;
    ASSERT_EQ(U::is_transport_available(P::kProtocolIPv4, &available), 0);
    EXPECT_EQ(available, ipv4Usable);
    ASSERT_EQ(U::is_transport_available(P::kProtocolIPv6, &available), 0);
    EXPECT_EQ(available, ipv6Adapters > 0);
    for (P::EProtocol none : {P::kProtocolIPX, P::kProtocolNoTransport}) {
        available = true;
        ASSERT_EQ(U::is_transport_available(none, &available), 0);
        EXPECT_FALSE(available);
    }
    EXPECT_EQ(U::is_transport_available(P::kProtocolIPv4, nullptr), -2);
}

TEST_F(LocalAdapterTest, MacAddressesOfLocalAddresses)
{
    bool sawIpv6 = false;
    std::string firstIpv6Mac;
    for (const auto& [index, l] : links) {
        if (l.linkType == "loopback" || l.mac.empty()) continue;
        SCOPED_TRACE(l.name);
        int status = 0;
        if (!l.ipv4.empty()) {
            // Only the adapter's first address is compared, and its text exactly.
            const std::string first = Address(*l.ipv4.begin());
            const std::string mac = MacOf(P::kProtocolIPv4, first.c_str(), &status);
            // The tool's first address need not be the adapter's first in the service's list, so
            // the match is demanded only where there is no choice.
            if (l.ipv4.size() == 1) {
                EXPECT_EQ(status, 0);
                EXPECT_EQ(mac, Mac(l.mac));
            }
            std::string padded = first;
            // Puts a zero before the last part, making 5 into 05: the same value, but another
            // text, which must not be found.
            padded.insert(padded.rfind('.') + 1, "0");
            MacOf(P::kProtocolIPv4, padded.c_str(), &status);
            EXPECT_EQ(status, -7) << padded;
        }
        bool local = false;
        // Lower case on purpose, to show that the MAC comparison ignores case. It comes before the
        // tunnel check because the IPv4 adapter list includes tunnels.
        std::string lower = Mac(l.mac);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ASSERT_EQ(U::is_local_mac_address(lower.c_str(), &local), 0);
        EXPECT_TRUE(local) << lower;
        if (IsTunnel(l.linkType)) continue;
        for (const std::string& v6 : l.ipv6) {
            const std::string text = Address(v6);
            const bool linkLocal = text.rfind("fe80", 0) == 0;
            // A link-local address gets the interface index as its scope, the form with "%" that
            // get_mac_address also accepts.
            const std::string given = linkLocal ? text + "%" + std::to_string(index) : text;
            EXPECT_EQ(MacOf(P::kProtocolIPv6, given.c_str(), &status), Mac(l.mac)) << given;
            // links is ordered by index, so this keeps the MAC address of the lowest-numbered
            // adapter with an IPv6 address.
            if (!sawIpv6) firstIpv6Mac = Mac(l.mac);
            sawIpv6 = true;
        }
    }
    int status = 0;
    if (sawIpv6) {
        // The first adapter that has a usable address answers an empty text.
        EXPECT_EQ(MacOf(P::kProtocolIPv6, "", &status), firstIpv6Mac);
    }
    MacOf(P::kProtocolIPv4, "203.0.113.77", &status);
    EXPECT_EQ(status, -7);
    MacOf(P::kProtocolIPX, "", &status);
    EXPECT_EQ(status, -2);
    bool local = true;
    ASSERT_EQ(U::is_local_mac_address("00-00-5E-00-53-FF", &local), 0);
    EXPECT_FALSE(local);
}

// The loopback destination is its own source, and its port 161 must come back unchanged. The rows
// then cover failures, after which raw must still be null.
TEST_F(LocalAdapterTest, SourceAddressOfADestination)
{
    const CPmcAddressPtr v6(pmc_create_network_address_with_protocol("::1", P::kProtocolIPv6, 161, nullptr));
    IPmcNetworkAddress* raw = nullptr;
    ASSERT_EQ(U::get_source_address(v6.get(), &raw), 0);
    const CPmcAddressPtr source(raw);
    EXPECT_STREQ(source->get_address_text(), "::1");
    EXPECT_EQ(source->get_protocol(), P::kProtocolIPv6);
    EXPECT_EQ(source->get_port(), 161);

    struct Row
    {
        const char* text;
        P::EProtocol protocol;
        int status;
    } rows[] = {
        {"localhost", P::kProtocolIPv4, -2},
        {"0000000a:00c0deadbeef", P::kProtocolIPX, -5},
        {"::1", P::kProtocolNoTransport, -2},
        {"localhost", P::kProtocolIPv6, -1},
    };
    // The last row fails because the IPv6 path accepts numeric text only; the row without a
    // transport is refused before any system call.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const CPmcAddressPtr d(pmc_create_network_address_with_protocol(row.text, row.protocol, 0, nullptr));
        raw = nullptr;
        EXPECT_EQ(U::get_source_address(d.get(), &raw), row.status);
        EXPECT_EQ(raw, nullptr);
    }
}

} // namespace
