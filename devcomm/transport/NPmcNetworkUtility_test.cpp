/*
 * Puts the same questions to the IPv4-only and the protocol-independent service, which the fixture
 * makes directly, and compares texts, protocols, ports and error codes. Small helpers turn each
 * answer into a string, so that one table column can hold either a value or an error. One test
 * takes its expected answers from the system's own name functions at run time instead of a table.
 * The last test leaves the fixture's services aside and checks which implementation the
 * process-wide functions choose.
 */
#include "devcomm/transport/NPmcNetworkUtility.h"

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/CPmcNetworkUtilityV1.h"
#include "devcomm/transport/CPmcNetworkUtilityV2.h"
#include "devcomm/transport/pmc_transport_util.h"

#include "platform/module.h"
#include "platform/testing/testing.h"
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using P = IPmcNetworkAddress;

// A name whose label is longer than the resolver can put in a query: it fails without a
// packet leaving the machine.
const std::string kUnresolvable = std::string(70, 'a') + ".invalid";

// Both are built directly because the process-wide service picks only one of them, and the other
// would go untested.
struct CServices
{
    std::unique_ptr<IPmcNetworkUtility> v1 = std::make_unique<CPmcNetworkUtilityV1>();
    std::unique_ptr<IPmcNetworkUtility> v2 = std::make_unique<CPmcNetworkUtilityV2>();
};

class NetworkUtilityTest : public ::testing::Test
{
protected:
    // The fixture's services are still alive here, so a count of 0 means that each operation gave
    // back its own Winsock startup instead of keeping it for the service's lifetime.
    void TearDown() override { EXPECT_EQ(PlvWinsockStartupCount(), 0); }

    // The numeric text, or "error N".
    static std::string Numeric(IPmcNetworkUtility& service, const char* text)
    {
        CPmcByteString* out = nullptr;
        const int status = service.to_numeric_text(text, &out);
        // Returning before the pointer is wrapped leaks nothing: a failed call hands out no
        // object.
        if (status != 0) return "error " + std::to_string(status);
        const CPmcByteStringPtr owned(out);
        return owned->data() ? owned->data() : "";
    }

    static std::string Protocol(IPmcNetworkUtility& service, const char* text)
    {
        // Starts at 4 so that a failure must overwrite it: a refused text has to read "0 error
        // -7", and an untouched value would show as "4 error -7".
        P::EProtocol protocol = P::kProtocolIPv6;
        const int status = service.protocol_of(text, &protocol);
        return std::to_string(protocol) + (status ? " error " + std::to_string(status) : "");
    }

    // Address texts of a resolved list, with protocol and port.
    static std::set<std::string> Texts(IPmcNetworkAddressList* list)
    {
        std::set<std::string> out;
        IPmcListIterator<IPmcNetworkAddress>* it = list->begin(nullptr);
        for (IPmcNetworkAddress* a; (a = list->current(it)) != nullptr; list->advance(it))
            out.insert(std::string(a->get_address_text()) + " " + std::to_string(a->get_protocol()) + " " +
                       std::to_string(a->get_port()));
        // The iterator came from the list and has to be given back to it; the texts were copied
        // into the set by then.
        list->end_iteration(it);
        return out;
    }

    CServices services;
};

TEST_F(NetworkUtilityTest, AddressTextRoundTrips)
{
    struct Row
    {
        const char* text;
        // Null where the answer is left to the system's parser.
        const char* v2Numeric;
        const char* v2Protocol;
        const char* v1Numeric;
        const char* v1Protocol;
    } rows[] = {
        {"192.168.1.10", "192.168.1.10", "1", "192.168.1.10", "1"},
        {"192.168.001.010", nullptr, "1", "192.168.1.10", "1"},
        {"::1", "::1", "4", "error -7", "0 error -7"},
        {"0:0:0:0:0:0:0:1", "::1", "4", "error -7", "0 error -7"},
        {"0000:0000:0000:0000:0000:0000:0000:0000", "::", "4", "error -7", "0 error -7"},
        {"FF02::1", "ff02::1", "4", "error -7", "0 error -7"},
        {"fe80::1%1", "fe80::1%1", "4", "error -7", "0 error -7"},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1", "4", "error -7", "0 error -7"},
        {"::ffff:10.1.2.3", "::ffff:10.1.2.3", "4", "error -7", "0 error -7"},
        {"0000000a:00c0deadbeef", "0000000a:00c0deadbeef", "2", "0000000a:00c0deadbeef", "2"},
        {"localhost", "error -1", "0 error -1", "error -7", "0 error -7"},
        {"", "error -1", "0 error -1", "error -7", "0 error -7"},
        {"256.1.1.1", "error -1", "0 error -1", "error -7", "0 error -7"},
    };
    // The rows show where the two differ. The IPv4-only service gives -7 for every IPv6 text, and
    // a host name gives -1 from one and -7 from the other. Of the two equal zero runs in
    // 2001:db8:0:0:1:0:0:1 only the first is shortened, which gives 2001:db8::1:0:0:1.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Where the system's numeric parser decides, only its protocol is checked.
        if (row.v2Numeric) {
            EXPECT_EQ(Numeric(*services.v2, row.text), row.v2Numeric);
        }
        EXPECT_EQ(Protocol(*services.v2, row.text), row.v2Protocol);
        EXPECT_EQ(Numeric(*services.v1, row.text), row.v1Numeric);
        EXPECT_EQ(Protocol(*services.v1, row.text), row.v1Protocol);
    }
    bool same = false;
    // The numeric forms are compared, not the given spellings: "0::1" becomes "::1" first.
    ASSERT_EQ(services.v2->equal_texts("::1", "0::1", &same), 0);
    EXPECT_TRUE(same);
    ASSERT_EQ(services.v2->equal_texts("::1", "::2", &same), 0);
    EXPECT_FALSE(same);
    // A name has no numeric form, so the conversion's error comes back instead of an answer of
    // "different".
    EXPECT_EQ(services.v2->equal_texts("::1", "localhost", &same), -1);
    bool numeric = true;
    ASSERT_EQ(services.v1->is_numeric_text("10.0.0.1", &numeric), 0);
    EXPECT_TRUE(numeric);
    EXPECT_EQ(services.v2->protocol_of(nullptr, nullptr), -2);
}

template <typename T> T Bound(HMODULE module, const char* name)
{
    // The step through void (*)() is the usual way to change a function pointer's type without a
    // compiler warning about mismatched signatures.
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

TEST_F(NetworkUtilityTest, TextsTheServiceReadsItselfAreWhatTheNameFunctionsGive)
{
    // The protocol-independent service answers canonical IPv4 texts without the resolver; for
    // every form its answers stay those of getaddrinfo (AI_PASSIVE | AI_NUMERICHOST) and
    // getnameinfo (NI_NUMERICHOST) asked directly.
    HMODULE ws = LoadLibraryA("ws2_32.dll");
    auto startup = Bound<LPFN_WSASTARTUP>(ws, "WSAStartup");
    auto cleanup = Bound<LPFN_WSACLEANUP>(ws, "WSACleanup");
    auto getaddrinfo = Bound<LPFN_GETADDRINFO>(ws, "getaddrinfo");
    auto getnameinfo = Bound<LPFN_GETNAMEINFO>(ws, "getnameinfo");
    auto freeaddrinfo = Bound<LPFN_FREEADDRINFO>(ws, "freeaddrinfo");
    WSADATA data;
    // Asks for Winsock 2.2 and must come before the direct calls below. The cleanup at the end
    // balances it, or the fixture's count would not return to 0.
    ASSERT_EQ(startup(0x0202, &data), 0);
    // Mostly near misses of a plain dotted address: leading zeros, too few or too many parts, a
    // trailing blank, a scope or port suffix. They probe the border between texts the service
    // reads itself and those it leaves to the system.
    const char* texts[] = {
        "0.0.0.0",      "127.0.0.1", "10.1.2.3",       "192.168.100.200", "255.255.255.255",
        "9.99.199.249", "1.2.3.04",  "01.2.3.4",       "00.0.0.0",        "1.2.3",
        "1.2.3.4.5",    "256.0.0.1", "1.2.3.4 ",       "1..2.3",          "1.2.3.1000",
        "0x1.2.3.4",    "::1",       "::ffff:1.2.3.4", "FE80::1%1",       "1.2.3.4%1",
        "10.0.0.1:161", ""};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("'") + text + "'");
        ADDRINFOA hints{};
        hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
        // Without a socket type the system may list the same address once for each type; only the
        // first entry is used.
        hints.ai_socktype = SOCK_DGRAM;
        ADDRINFOA* found = nullptr;
        // These are the strings the helpers build for status -1, so they stay as the expectation
        // when the system refuses the text.
        std::string protocol = "0 error -1", numeric = "error -1";
        if (getaddrinfo(text, nullptr, &hints, &found) == 0) {
            protocol = std::to_string(pmc_protocol_of_family(found->ai_family));
            char host[NI_MAXHOST];
            // A failure here keeps "error -1" for the text while the protocol found above still
            // counts.
            if (getnameinfo(found->ai_addr, static_cast<int>(found->ai_addrlen), host, sizeof host, nullptr,
                            0, NI_NUMERICHOST) == 0)
                numeric = host;
            freeaddrinfo(found);
        }
        EXPECT_EQ(Protocol(*services.v2, text), protocol);
        EXPECT_EQ(Numeric(*services.v2, text), numeric);
    }
    cleanup();
}

TEST_F(NetworkUtilityTest, ResolvesLocalhostAndFailsOnANameThatDoesNotResolve)
{
    for (IPmcNetworkUtility* service : {services.v1.get(), services.v2.get()}) {
        IPmcNetworkAddressList* raw = nullptr;
        ASSERT_EQ(service->resolve("localhost", &raw), 0);
        const CPmcAddressListPtr list(raw);
        const std::set<std::string> texts = Texts(list.get());
        // Tests for membership, not equality, because localhost may also stand for other addresses
        // such as ::1.
        EXPECT_TRUE(texts.count("127.0.0.1 1 0")) << ::testing::PrintToString(texts);
        IPmcNetworkAddressList* none = nullptr;
        EXPECT_EQ(service->resolve(kUnresolvable.c_str(), &none), -1);
        EXPECT_EQ(none, nullptr);
    }
    IPmcNetworkAddressList* raw = nullptr;
    // An address text resolves to itself as a single entry. Only the protocol-independent service
    // is asked, as the other does not know IPv6 texts.
    ASSERT_EQ(services.v2->resolve("::1", &raw), 0);
    const CPmcAddressListPtr list(raw);
    EXPECT_EQ(Texts(list.get()), std::set<std::string>{"::1 4 0"});
}

TEST_F(NetworkUtilityTest, ReverseLookupServicePortsAndLocalAddresses)
{
    for (IPmcNetworkUtility* service : {services.v1.get(), services.v2.get()}) {
        CPmcByteString* name = nullptr;
        ASSERT_EQ(service->reverse_lookup("127.0.0.1", &name), 0);
        const CPmcByteStringPtr owned(name);
        EXPECT_TRUE(owned->equals_text("localhost"));
        // `name` still points to the string that `owned` will free. The failed call must leave it
        // alone, and it is not wrapped a second time.
        EXPECT_EQ(service->reverse_lookup("not an address", &name), -1);

        USHORT port = 0;
        ASSERT_EQ(service->get_service_port("snmp", P::kProtocolIPv4, &port), 0);
        // The port is in host byte order: left in network order on a little-endian machine, 161
        // (0x00A1) would read as 41216 (0xA100).
        EXPECT_EQ(port, 161);
        ASSERT_EQ(service->get_service_port("snmp-trap", P::kProtocolNone, &port), 0);
        EXPECT_EQ(port, 162);
        EXPECT_EQ(service->get_service_port("no-such-service-here", P::kProtocolIPv4, &port), -1);

        IPmcNetworkAddress* local = nullptr;
        EXPECT_EQ(service->get_local_address(P::kProtocolIPX, &local), -5);
    }

    // The computer's own address, where its name resolves from the hosts file (so that no
    // query leaves the machine).
    char name[256] = {};
    std::ifstream hosts("/etc/hosts");
    std::stringstream content;
    content << hosts.rdbuf();
    HMODULE ws = LoadLibraryA("ws2_32.dll");
    auto startup =
        reinterpret_cast<LPFN_WSASTARTUP>(reinterpret_cast<void (*)()>(GetProcAddress(ws, "WSAStartup")));
    auto cleanup =
        reinterpret_cast<LPFN_WSACLEANUP>(reinterpret_cast<void (*)()>(GetProcAddress(ws, "WSACleanup")));
    auto hostname =
        reinterpret_cast<LPFN_GETHOSTNAME>(reinterpret_cast<void (*)()>(GetProcAddress(ws, "gethostname")));
    WSADATA data;
    ASSERT_EQ(startup(0x0202, &data), 0);
    ASSERT_EQ(hostname(name, sizeof name), 0);
    // Done before the possible skip below, which leaves the test at once and would otherwise keep
    // the startup open.
    cleanup();
    std::istringstream lines(content.str());
    bool listed = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string address, word;
        words >> address;
        while (words >> word) listed = listed || (word == name && address.find('.') != std::string::npos);
    }
    if (!listed) GTEST_SKIP() << "the host name " << name << " is not in /etc/hosts";
    for (IPmcNetworkUtility* service : {services.v1.get(), services.v2.get()}) {
        IPmcNetworkAddress* raw = nullptr;
        ASSERT_EQ(service->get_local_address(P::kProtocolIPv4, &raw), 0);
        const CPmcAddressPtr local(raw);
        EXPECT_EQ(local->get_protocol(), P::kProtocolIPv4);
        EXPECT_TRUE(local->is_numeric());
    }
}

TEST_F(NetworkUtilityTest, TheProcessServiceIsTheProtocolIndependentOne)
{
    // Starts at -1 so that the 0 below shows that `instance` wrote the status.
    int status = -1;
    IPmcNetworkUtility* service = NPmcNetworkUtility::instance(&status);
    ASSERT_EQ(status, 0);
    // Expects the socket table here to have the extended name functions, since that is what
    // selects this class.
    EXPECT_NE(dynamic_cast<CPmcNetworkUtilityV2*>(service), nullptr);
    // A second call, this time without a status, must return the same object and not make another.
    EXPECT_EQ(NPmcNetworkUtility::instance(nullptr), service);
    P::EProtocol protocol = P::kProtocolNone;
    EXPECT_EQ(NPmcNetworkUtility::protocol_of("::1", &protocol), 0);
    EXPECT_EQ(protocol, P::kProtocolIPv6);
}

} // namespace
