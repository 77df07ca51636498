/*
 * Runs the same input through two paths, the in-process numeric code (Resolve, NameOf) and the
 * host's own resolver (ResolveThroughHost, NameOfThroughHost), and requires the same return code
 * and the same answer. The two resolver tests draw on the shared tables kHosts and kServices and
 * compare whole result lists as the texts that Describe builds. The reverse test takes its
 * addresses from Numeric, which parses with the host's resolver, so that a fault in the in-process
 * parser cannot spoil its input.
 */
#include "platform/host_net.h"

#include "platform/winsock_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using PlvNet::Address;
using PlvNet::Family;
using PlvNet::ResolvedAddress;
using PlvNet::SocketType;

std::string Describe(const std::vector<ResolvedAddress>& list)
{
    std::string text;
    for (const ResolvedAddress& r : list) {
        text += "{family " + std::to_string(static_cast<int>(r.address.family)) + " bytes";
        // All sixteen bytes are written for IPv4 as well, so anything left behind the first four
        // counts as a difference.
        for (BYTE b : r.address.bytes) text += " " + std::to_string(b);
        text += " port " + std::to_string(r.address.port) + " flow " + std::to_string(r.address.flowInfo) +
                " scope " + std::to_string(r.address.scopeId) + " type " +
                std::to_string(static_cast<int>(r.type)) + " protocol " + std::to_string(r.protocol) +
                " name '" + r.canonicalName + "'}";
    }
    return text;
}

// Host texts of every numeric form the resolver reads (short, octal and hexadecimal IPv4 parts,
// compressed, mapped and compatible IPv6 forms, scopes), texts that are almost numeric, and
// names. Every one is asked with AI_NUMERICHOST, so no name service is ever asked.
const char* const kHosts[] = {
    "127.0.0.1",
    "10.1.2.3",
    "0.0.0.0",
    "255.255.255.255",
    "192.168.001.010",
    "10.1",
    "127.1",
    "0x7f.1",
    "0x7F000001",
    "017.0.0.1",
    "4294967295",
    "08.1.1.1",
    "256.1.1.1",
    "1.2.3.4.5",
    "1.2.3.",
    ".1.2.3",
    "0x",
    "::",
    "::1",
    "FF02::1",
    "fe80::1",
    "::ffff:10.1.2.3",
    "::10.1.2.3",
    "1:2:3:4:5:6:7:8",
    "1:2:3:4:5:6:7:8:9",
    "1::2::3",
    "12345::1",
    "1::",
    "::ffff:1.2.3",
    "fe80::1%1",
    "fe80::1%lo",
    "2001:db8::1%7",
    "dead",
    "abc.def",
    "",
    "1.2.3.4 ",
    " 1.2.3.4",
};
// Null (no service) and the empty text are separate cases. 65535 is the highest port and 65536 the
// first beyond it; the padded and signed forms test how strictly the digits are read.
const char* const kServices[] = {nullptr, "161", "0", "65535", "00161", "65536", "000161", "", "+161"};

TEST(HostNetResolveTest, NumericTextsGiveTheHostResolversAnswer)
{
    const Family families[] = {Family::Unspec, Family::IPv4, Family::IPv6};
    const SocketType types[] = {SocketType::Datagram, SocketType::Stream, SocketType::Any};
    const int flagSets[] = {PlvNet::kAiPassive | PlvNet::kAiNumericHost, PlvNet::kAiNumericHost,
                            PlvNet::kAiNumericHost | PlvNet::kAiNumericServ,
                            PlvNet::kAiNumericHost | PlvNet::kAiV4Mapped | PlvNet::kAiAll};
    // Each host text is asked in 9 * 3 * 3 * 4 * 2 = 648 combinations, so a text added to kHosts
    // adds that many pairs of calls.
    for (const char* host : kHosts) {
        for (const char* service : kServices) {
            for (Family family : families) {
                for (SocketType type : types) {
                    for (int flags : flagSets) {
                        for (int protocol : {0, 17}) {
                            // A null service needs its own branch, because joining a null pointer
                            // to a std::string is undefined.
                            SCOPED_TRACE(std::string("host '") + host + "' service " +
                                         (service ? std::string("'") + service + "'" : "null") + " family " +
                                         std::to_string(static_cast<int>(family)) + " type " +
                                         std::to_string(static_cast<int>(type)) + " flags " +
                                         std::to_string(flags) + " protocol " + std::to_string(protocol));
                            std::vector<ResolvedAddress> fast, host_;
                            const int fastRc =
                                PlvNet::Resolve(host, service, flags, family, type, protocol, &fast);
                            const int hostRc = PlvNet::ResolveThroughHost(host, service, flags, family, type,
                                                                          protocol, &host_);
                            // Refusals are compared too: a text that one path rejects must be
                            // rejected by the other with the same code. ASSERT leaves the test at
                            // the first mismatch, so one fault is not reported again for hundreds
                            // of further combinations.
                            ASSERT_EQ(fastRc, hostRc);
                            ASSERT_EQ(Describe(fast), Describe(host_));
                        }
                    }
                }
            }
        }
    }
}

TEST(HostNetResolveTest, NumericTextsWithoutTheNumericFlagNeedNoLookUpEither)
{
    // Texts the resolver reads as numbers never reach a name service, so they may be asked
    // without AI_NUMERICHOST; the answers stay the host's.
    for (const char* host : kHosts) {
        // The host's resolver itself decides which texts are numeric. One that it refuses under
        // kAiNumericHost, such as "abc.def", is skipped, since without that flag the calls below
        // could send it to a name service.
        std::vector<ResolvedAddress> probe;
        if (PlvNet::ResolveThroughHost(host, nullptr, PlvNet::kAiNumericHost, Family::Unspec,
                                       SocketType::Datagram, 0, &probe) != 0)
            continue;
        // The cast gives both elements the type const char*; a bare nullptr beside a string would
        // leave the list's type undeducible.
        for (const char* service : {static_cast<const char*>(nullptr), "161"}) {
            SCOPED_TRACE(std::string("host '") + host + "'");
            std::vector<ResolvedAddress> fast, host_;
            const int fastRc = PlvNet::Resolve(host, service, PlvNet::kAiPassive, Family::Unspec,
                                               SocketType::Datagram, 0, &fast);
            const int hostRc = PlvNet::ResolveThroughHost(host, service, PlvNet::kAiPassive, Family::Unspec,
                                                          SocketType::Datagram, 0, &host_);
            ASSERT_EQ(fastRc, hostRc);
            EXPECT_EQ(Describe(fast), Describe(host_));
        }
    }
}

// Port, scope and flow are set after the parse and replace whatever the resolver gave, so a case
// can pair an address with any scope, whether or not such an interface exists. A text that fails
// to parse is reported and yields a default Address; EXPECT is used because ASSERT cannot stand in
// a function that returns a value.
Address Numeric(const char* text, USHORT port, ULONG scope, ULONG flow = 0)
{
    std::vector<ResolvedAddress> found;
    EXPECT_EQ(PlvNet::ResolveThroughHost(text, nullptr, PlvNet::kAiNumericHost, Family::Unspec,
                                         SocketType::Datagram, 0, &found),
              0)
        << text;
    Address a = found.empty() ? Address{} : found.front().address;
    a.port = port;
    a.scopeId = scope;
    a.flowInfo = flow;
    return a;
}

TEST(HostNetNameOfTest, NumericTextsAreTheHostFunctionsTexts)
{
    // The IPv6 cases cover mapped and compatible forms, two zero runs of equal length (only one
    // may be shortened to "::"), and scopes on link-local, multicast and global addresses, up to
    // the largest 32-bit value.
    const Address addresses[] = {
        Numeric("127.0.0.1", 161, 0),
        Numeric("0.0.0.0", 0, 0),
        Numeric("255.255.255.255", 65535, 0),
        Numeric("192.168.100.200", 1024, 0),
        Numeric("::", 161, 0),
        Numeric("::1", 161, 0),
        Numeric("ff02::1", 162, 0),
        Numeric("ff02::1", 162, 1),
        Numeric("::ffff:10.1.2.3", 161, 0),
        Numeric("::10.1.2.3", 161, 0),
        Numeric("2001:db8::1", 161, 0, 0x12345),
        Numeric("2001:db8:0:0:1:0:0:1", 161, 0),
        Numeric("2001:db8::1", 161, 7),
        Numeric("fe80::1", 161, 1),
        Numeric("fe80::1", 161, 999999),
        Numeric("fe80::abcd:ef01:2345:6789", 0, 4294967295u),
    };
    const int flagSets[] = {
        PlvNet::kNiNumericHost | PlvNet::kNiNumericServ,
        PlvNet::kNiNumericHost | PlvNet::kNiNumericServ | PlvNet::kNiDgram | PlvNet::kNiNoFqdn,
        PlvNet::kNiNumericHost,
        PlvNet::kNiNumericServ,
    };
    for (const Address& a : addresses) {
        for (int flags : flagSets) {
            // Only the part whose numeric flag is set is asked for; the other out pointer is null.
            // With kNiNumericHost alone, for example, no service is requested, so neither function
            // has a name to look up.
            const bool wantHost = flags & PlvNet::kNiNumericHost,
                       wantService = flags & PlvNet::kNiNumericServ;
            SCOPED_TRACE("scope " + std::to_string(a.scopeId) + " port " + std::to_string(a.port) +
                         " flags " + std::to_string(flags));
            // A text that was not asked for stays empty on both sides, so the comparisons below
            // hold for it without a special case.
            std::string fastHost, fastService, hostHost, hostService;
            const int fastRc = PlvNet::NameOf(a, wantHost ? &fastHost : nullptr,
                                              wantService ? &fastService : nullptr, flags);
            const int hostRc = PlvNet::NameOfThroughHost(a, wantHost ? &hostHost : nullptr,
                                                         wantService ? &hostService : nullptr, flags);
            // Both codes must be zero, not merely equal: two matching failures would leave all the
            // texts empty and pass unnoticed.
            ASSERT_EQ(fastRc, 0);
            ASSERT_EQ(hostRc, 0);
            EXPECT_EQ(fastHost, hostHost);
            EXPECT_EQ(fastService, hostService);
        }
    }
    // A family without a socket address is refused by both.
    std::string text;
    EXPECT_EQ(PlvNet::NameOf(Address{}, &text, nullptr, PlvNet::kNiNumericHost), WSAEAFNOSUPPORT);
    EXPECT_EQ(PlvNet::NameOfThroughHost(Address{}, &text, nullptr, PlvNet::kNiNumericHost), WSAEAFNOSUPPORT);
}

} // namespace
