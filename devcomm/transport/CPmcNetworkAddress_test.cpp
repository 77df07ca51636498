/*
 * Checks the network address through its creation functions and interface: how text is stored,
 * which calls keep or refuse a protocol, how two addresses compare, and how copies and numeric
 * forms are made. Most cases build their objects with Make and then compare texts, protocols,
 * ports and the plain status numbers. Failing calls are followed in several places by a look at
 * the text, to show that it did not change.
 */
#include "devcomm/transport/CPmcNetworkAddress.h"

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using P = IPmcNetworkAddress;

// Takes the protocol as given, so tests can pair a text with a protocol that does not fit it, or
// use a host name.
CPmcAddressPtr Make(const char* text, P::EProtocol protocol, USHORT port)
{
    // Starts at a value that is not success, so the check below fails if the creation function
    // does not write the status.
    int status = -99;
    CPmcAddressPtr a(pmc_create_network_address_with_protocol(text, protocol, port, &status));
    EXPECT_EQ(status, 0);
    return a;
}

TEST(CPmcNetworkAddressTest, StoresTheTextWithHexCapitalsLowered)
{
    struct Row
    {
        const char* given;
        const char* stored;
    } rows[] = {
        {"FF02::1", "ff02::1"},
        {"00000000:00C0DEADBEEF", "00000000:00c0deadbeef"},
        {"PrinterAB.Example.COM", "Printerab.example.cOM"},
        {"192.168.1.10", "192.168.1.10"},
    };
    // The host name row shows that lowering works by letter and not by kind of address: in "COM"
    // only the 'C' lies between 'A' and 'F', so "cOM" is stored.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        const CPmcAddressPtr a = Make(row.given, P::kProtocolNone, 0);
        EXPECT_STREQ(a->get_address_text(), row.stored);
        EXPECT_TRUE(a->get_address()->equals_text(row.stored));
    }
}

// The second set passes no protocol and port 0, and the IPv4 and 161 from creation must survive
// it.
TEST(CPmcNetworkAddressTest, SetKeepsProtocolAndPortGivenAsZero)
{
    const CPmcAddressPtr a = Make("10.0.0.1", P::kProtocolIPv4, 161);
    EXPECT_EQ(a->set("192.168.1.10", P::kProtocolNone, 0), 0);
    EXPECT_STREQ(a->get_address_text(), "192.168.1.10");
    EXPECT_EQ(a->get_protocol(), P::kProtocolIPv4);
    EXPECT_EQ(a->get_port(), 161);
    EXPECT_EQ(a->set(nullptr, P::kProtocolNone, 0), -2);
}

// An empty object learns its protocol from the first text; one that has a protocol takes only
// texts of the same kind.
TEST(CPmcNetworkAddressTest, SetAddressFindsTheProtocolAndRefusesAnother)
{
    int status = 0;
    CPmcAddressPtr a(pmc_create_network_address(&status));
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(a->get_address_text(), "");
    EXPECT_EQ(a->set_address("::1"), 0);
    EXPECT_EQ(a->get_protocol(), P::kProtocolIPv6);

    const CPmcAddressPtr v4 = Make("10.0.0.1", P::kProtocolIPv4, 0);
    EXPECT_EQ(v4->set_address("fe80::1"), -2);
    EXPECT_STREQ(v4->get_address_text(), "10.0.0.1");
    EXPECT_EQ(v4->set_address("10.0.0.2"), 0);
    EXPECT_STREQ(v4->get_address_text(), "10.0.0.2");
    // A name has no protocol: the service's failure comes back and nothing changes.
    EXPECT_EQ(v4->set_address("localhost"), -1);
    EXPECT_STREQ(v4->get_address_text(), "10.0.0.2");
    EXPECT_EQ(v4->set_address(nullptr), -2);
}

TEST(CPmcNetworkAddressTest, EqualsComparesNumericFormsAndTheOthersPort)
{
    const CPmcAddressPtr with161 = Make("10.0.0.1", P::kProtocolIPv4, 161);
    const CPmcAddressPtr any = Make("10.0.0.1", P::kProtocolIPv4, 0);
    EXPECT_TRUE(with161->equals(any.get()));
    // The port rule is one-sided: port 0 is a wildcard only in the argument, so swapping the two
    // objects changes the answer.
    EXPECT_FALSE(any->equals(with161.get()));
    EXPECT_FALSE(with161->equals(nullptr));

    const CPmcAddressPtr longForm = Make("0000:0000:0000:0000:0000:0000:0000:0001", P::kProtocolIPv6, 161);
    const CPmcAddressPtr shortForm = Make("::1", P::kProtocolIPv6, 161);
    EXPECT_TRUE(longForm->equals(shortForm.get()));
    // Same text and port as shortForm, so only the protocol can make the two differ.
    const CPmcAddressPtr otherProtocol = Make("::1", P::kProtocolIPv4, 161);
    EXPECT_FALSE(shortForm->equals(otherProtocol.get()));
    const CPmcAddressPtr name = Make("localhost", P::kProtocolIPv4, 161);
    // A host name has no numeric form, so it does not even equal itself.
    EXPECT_FALSE(name->equals(name.get()));
    const CPmcAddressPtr ipx = Make("0000000A:00C0DEADBEEF", P::kProtocolIPX, 0);
    const CPmcAddressPtr ipxLower = Make("0000000a:00c0deadbeef", P::kProtocolIPX, 0);
    EXPECT_TRUE(ipx->equals(ipxLower.get()));
}

TEST(CPmcNetworkAddressTest, CloneGetNormalizeAndNumeric)
{
    const CPmcAddressPtr a = Make("0:0:0:0:0:0:0:1", P::kProtocolIPv6, 162);
    IPmcNetworkAddress* raw = nullptr;
    ASSERT_EQ(a->clone(&raw), 0);
    const CPmcAddressPtr copy(raw);
    EXPECT_STREQ(copy->get_address_text(), "0:0:0:0:0:0:0:1");
    EXPECT_EQ(copy->get_protocol(), P::kProtocolIPv6);
    EXPECT_EQ(copy->get_port(), 162);
    EXPECT_EQ(a->clone(nullptr), -2);

    CPmcByteString* text = nullptr;
    P::EProtocol protocol = P::kProtocolNone;
    USHORT port = 0;
    ASSERT_EQ(a->get(&text, &protocol, &port), 0);
    const CPmcByteStringPtr owned(text);
    EXPECT_TRUE(owned->equals_text("0:0:0:0:0:0:0:1"));
    // The string handed out must be another object than the one held inside, since the caller
    // frees it.
    EXPECT_NE(owned.get(), a->get_address());
    EXPECT_EQ(protocol, P::kProtocolIPv6);
    EXPECT_EQ(port, 162);
    EXPECT_EQ(a->get(nullptr, nullptr, nullptr), -2);

    EXPECT_TRUE(a->is_numeric());
    ASSERT_EQ(a->normalize(), 0);
    // Normalizing shortens the text in place; the clone above was taken from the long form.
    EXPECT_STREQ(a->get_address_text(), "::1");

    const CPmcAddressPtr name = Make("localhost", P::kProtocolIPv4, 0);
    EXPECT_FALSE(name->is_numeric());
    // The failed conversion must leave the name as it was.
    EXPECT_EQ(name->normalize(), -1);
    EXPECT_STREQ(name->get_address_text(), "localhost");
}

TEST(CPmcNetworkAddressTest, CreationFromText)
{
    int status = -99;
    // The zone suffix "%1" must pass the protocol detection and stay in the stored text.
    const CPmcAddressPtr v6(pmc_create_network_address_from_text("FE80::1%1", 161, &status));
    ASSERT_EQ(status, 0);
    EXPECT_STREQ(v6->get_address_text(), "fe80::1%1");
    EXPECT_EQ(v6->get_protocol(), P::kProtocolIPv6);
    EXPECT_EQ(v6->get_port(), 161);
    const CPmcAddressPtr ipx(pmc_create_network_address_from_text("0000000a:00c0deadbeef", 0, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ipx->get_protocol(), P::kProtocolIPX);
    // Unlike creation with a given protocol, creation from text alone cannot accept a host name.
    EXPECT_EQ(pmc_create_network_address_from_text("localhost", 161, &status), nullptr);
    EXPECT_EQ(status, -1);
    // Neither a missing text nor a missing status pointer may crash the call.
    EXPECT_EQ(pmc_create_network_address_from_text(nullptr, 161, nullptr), nullptr);
}

// Uses the Winsock numbers themselves, so that a change of the platform constants shows up here.
TEST(CPmcNetworkAddressTest, FamiliesOfProtocols)
{
    EXPECT_EQ(pmc_family_of_protocol(P::kProtocolNone), 0);
    EXPECT_EQ(pmc_family_of_protocol(P::kProtocolIPv4), 2);
    EXPECT_EQ(pmc_family_of_protocol(P::kProtocolIPX), 6);
    EXPECT_EQ(pmc_family_of_protocol(P::kProtocolIPv6), 23);
    EXPECT_EQ(pmc_protocol_of_family(2), P::kProtocolIPv4);
    EXPECT_EQ(pmc_protocol_of_family(6), P::kProtocolIPX);
    EXPECT_EQ(pmc_protocol_of_family(23), P::kProtocolIPv6);
    // A number outside the three known families; 10 is IPv6 on Linux but not in Winsock.
    EXPECT_EQ(pmc_protocol_of_family(10), P::kProtocolNone);
}

} // namespace
