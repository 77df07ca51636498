// The network tables and the IPv4 source-address selection inside network namespaces that the
// test makes: veth pairs with addresses and routes set with `ip`, read back by the platform's IP
// Helper tables and the MIB-II extension agent, and held against `ip -j route`, `ip -j addr`,
// the kernel's own choice (`ip route get`'s "prefsrc") and snmpd's MIB-II in the same namespace.
// The test's thread joins each namespace for its look-ups. Needs root and iproute2 (and jq and
// snmpd for the comparisons with them); skipped with a message where a namespace cannot be made.

#include "devcomm/transport/CPmcNetworkTableProviders.h"
#include "devcomm/transport/CPmcNetworkTables.h"
#include "devcomm/transport/NPmcNetworkUtility.h"

#include "devcomm/session/testhelpers/shell.h"
#include "devcomm/session/testhelpers/snmp_netns.h"

#include "platform/errors.h"
#include "platform/iphelper.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/snmp_extension.h"
#include "platform/testing/ip_addr.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// A namespace of the test's own that the calling thread joins; the thread goes back to its own
// namespace and the namespace (with everything in it) goes when the object does.
class CTestNamespace
{
public:
    // The random number keeps test processes running side by side apart, and the serial keeps the
    // namespaces of one process apart. A new namespace starts with its loopback down, so it is
    // brought up here; snmpd is later reached over it.
    CTestNamespace()
    {
        static int serial = 0;
        m_name = "plvt" + std::to_string(std::random_device{}() % 100000) + "x" + std::to_string(serial++);
        m_made = plvtest::Sh("ip netns add " + m_name) && Ip("link set lo up");
    }
    // The thread leaves first, so that the test's own process is not among the pids killed next.
    // Processes still inside are ended before the name is deleted, and `xargs -r` runs no kill
    // when there are none.
    ~CTestNamespace()
    {
        (void)m_visit.Leave();
        if (!m_made) return;
        plvtest::Sh("ip netns pids " + m_name + " | xargs -r kill");
        plvtest::Sh("ip netns del " + m_name);
    }
    // Works from outside through `ip -n`, so the links and routes can be set up before the thread
    // joins the namespace.
    bool Ip(const std::string& command) { return plvtest::Sh("ip -n " + m_name + " " + command); }
    bool Enter() { return m_visit.Join(m_name); }
    const std::string& name() const { return m_name; }
    bool made() const { return m_made; }

private:
    plvtest::CNetworkVisit m_visit;
    std::string m_name;
    bool m_made = false;
};

// A veth pair `name` and `name`b, both up, with `address` ("a.b.c.d/len", or empty) on `name`.
std::vector<std::string> Link(const std::string& name, const std::string& address)
{
    std::vector<std::string> out = {"link add " + name + " type veth peer name " + name + "b",
                                    "link set " + name + " up", "link set " + name + "b up"};
    if (!address.empty()) out.push_back("addr add " + address + " dev " + name);
    return out;
}

// Keeps the order of the parts, which matters: a step such as "route add default dev a1" needs the
// link made by an earlier part.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test's body,
// before anything is set up.
#define SKIP_WITHOUT_NAMESPACES()                                                                              \
    if (!plvtest::CNamespaceBridge::Possible())                                                                 \
    GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)"

struct CAddressDeleter
{
    // The address is given back through release() rather than deleted. unique_ptr does not call
    // its deleter for a null pointer, so a failed look-up needs no check here.
    void operator()(IPmcNetworkAddress* a) const { a->release(); }
};
using CAddressPtr = std::unique_ptr<IPmcNetworkAddress, CAddressDeleter>;

// The answer of a look-up as "status text:port".
std::string Lookup(CPmcNetworkTables& tables, const char* destination, IPmcNetworkAddress::EProtocol protocol)
{
    // The port is fixed at 9100, which is why the expected answers end in ":9100".
    CAddressPtr d(pmc_create_network_address_with_protocol(destination, protocol, 9100, nullptr));
    if (!d) return "no destination";
    // Starts as null so that an address handed out together with a failure shows: the text becomes
    // "-2 and an answer" and no longer equals the expected "-2".
    IPmcNetworkAddress* raw = nullptr;
    const int status = tables.get_source_address(d.get(), &raw);
    CAddressPtr answer(raw);
    if (status != 0) return std::to_string(status) + (raw ? " and an answer" : "");
    return "0 " + std::string(answer->get_address_text()) + ":" + std::to_string(answer->get_port());
}

// The kernel's source address for the destination, "" when it has none.
std::string KernelChoice(const std::string& ns, const std::string& destination)
{
    // jq's `// empty` prints nothing where the kernel names no source, and a failed `route get`
    // leaves jq without input; both come out as "". The loop below cuts the line end off so that
    // the text compares equal to a bare address.
    std::string out = plvtest::Output("ip -n " + ns + " -j route get " + destination + " | jq -r '.[0].prefsrc // empty'");
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

TEST(NetworkTablesTest, SourceAddressesAsTheTablesGiveThem)
{
    // Every case gets a namespace of its own and is answered three times: through IP Helper,
    // through the extension agent and through NPmcNetworkUtility. Where the kernel is expected to
    // agree, its choice is checked as well.
    SKIP_WITHOUT_NAMESPACES();
    if (!plvtest::Sh("command -v jq")) GTEST_SKIP() << "jq is not installed";
    struct Case
    {
        const char* name;
        std::vector<std::string> setup;
        const char* destination;
        const char* answer; // "status text:port"
        bool kernel_agrees; // the kernel picks the same source (or none, for no route)
    } cases[] = {
        {"the longest matching mask", Join({Link("a1", "10.0.0.1/8"), Link("c1", "10.1.0.1/16")}), "10.1.2.3",
         "0 10.1.0.1:9100", true},
        {"the shorter mask where only it matches", Join({Link("a1", "10.0.0.1/8"), Link("c1", "10.1.0.1/16")}),
         "10.200.0.1", "0 10.0.0.1:9100", true},
        {"a host route wins over matching network routes",
         Join({Link("a1", "10.0.0.1/8"), Link("c1", "192.168.5.1/24"), {"route add 10.2.3.4/32 dev c1"}}),
         "10.2.3.4", "0 192.168.5.1:9100", true},
        {"only a default route",
         Join({Link("a1", "10.0.0.1/8"), {"route del 10.0.0.0/8 dev a1", "route add default dev a1"}}),
         "172.16.1.1", "0 10.0.0.1:9100", true},
        {"a host route whose interface has no address, with a default route",
         Join({Link("a1", "10.0.0.1/8"), Link("c1", ""), {"route add default dev a1", "route add 10.5.5.5/32 dev c1"}}),
         "10.5.5.5", "-2", false},
        {"a network route whose interface has no address, with a default route",
         Join({Link("a1", "10.0.0.1/8"), Link("c1", ""),
               {"route add default dev a1", "route add 172.20.0.0/16 dev c1"}}),
         "172.20.1.1", "-2", false},
        {"no route", Link("a1", "10.0.0.1/8"), "192.0.2.1", "-1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestNamespace ns;
        ASSERT_TRUE(ns.made());
        for (const std::string& step : c.setup) ASSERT_TRUE(ns.Ip(step)) << step;
        // The kernel is asked by namespace name, before the thread enters.
        if (c.kernel_agrees) {
            const std::string answer = c.answer;
            const std::string expected = answer[0] == '0' ? answer.substr(2, answer.find(':') - 2) : "";
            EXPECT_EQ(KernelChoice(ns.name(), c.destination), expected);
        }
        // The tables are those of the namespace the calling thread is in, so the look-ups have to
        // come after this.
        ASSERT_TRUE(ns.Enter());
        CPmcNetworkTables tables;
        EXPECT_EQ(Lookup(tables, c.destination, IPmcNetworkAddress::kProtocolIPv4), c.answer);
        // Shows that the answer came from IP Helper and not from the fallback, which would have
        // given the same text.
        EXPECT_FALSE(tables.uses_mib2());
        // Without a usable IP Helper the extension agent gives the same answer.
        CPmcNetworkTables agent("plvtest-no-such-iphlpapi.dll");
        // The unusable name makes IP Helper's load fail, so choose_provider goes on to the agent;
        // uses_mib2 below proves that it did.
        EXPECT_EQ(Lookup(agent, c.destination, IPmcNetworkAddress::kProtocolIPv4), c.answer);
        EXPECT_TRUE(agent.uses_mib2());
        // The network utility service answers with the same tables.
        CAddressPtr d(pmc_create_network_address_with_protocol(c.destination, IPmcNetworkAddress::kProtocolIPv4,
                                                               161, nullptr));
        IPmcNetworkAddress* raw = nullptr;
        const int status = NPmcNetworkUtility::get_source_address(d.get(), &raw);
        CAddressPtr answer(raw);
        EXPECT_EQ(std::to_string(status), std::string(c.answer).substr(0, std::string(c.answer).find(' ')));
        if (status == 0) {
            // This destination was made with port 161, so ":9100" is put after the bare address to
            // match the expected text, and the port is checked apart to show that it comes from
            // the destination.
            EXPECT_EQ(std::string(answer->get_address_text()) + ":9100", std::string(c.answer).substr(2));
            EXPECT_EQ(answer->get_port(), 161);
        }
    }
}

TEST(NetworkTablesTest, DestinationsThatAreNotNumericIPv4)
{
    SKIP_WITHOUT_NAMESPACES();
    CTestNamespace ns;
    ASSERT_TRUE(ns.made());
    for (const std::string& step : Link("a1", "10.0.0.1/8")) ASSERT_TRUE(ns.Ip(step));
    // With a default route any IPv4 destination would get an answer, so the failures below come
    // from the destination itself and not from a lack of routes.
    ASSERT_TRUE(ns.Ip("route add default dev a1"));
    ASSERT_TRUE(ns.Enter());
    CPmcNetworkTables tables;
    // A host name fails the is_numeric check, which comes before the protocol check. The IPv6
    // address below is numeric, passes the first check and is turned away by the second with -5.
    EXPECT_EQ(Lookup(tables, "printer.example", IPmcNetworkAddress::kProtocolIPv4), "-2");
    EXPECT_EQ(Lookup(tables, "fe80::1", IPmcNetworkAddress::kProtocolIPv6), "-5");
    IPmcNetworkAddress* out = nullptr;
    EXPECT_EQ(tables.get_source_address(nullptr, &out), -2);
    // Without a provider the tables answer -8; the choice of a kind that does not exist, -2.
    CPmcNetworkTables none("plvtest-no-such-iphlpapi.dll", "plvtest-no-such-inetmib1.dll");
    // Both libraries are unusable. get_source_address folds whatever choose_provider reports into
    // -8, while the direct call at the end of this test shows the loading status -10.
    EXPECT_EQ(Lookup(none, "10.0.0.9", IPmcNetworkAddress::kProtocolIPv4), "-8");
    int status = 0;
    // The failed look-up left no provider behind, so the table method has nothing to forward to.
    EXPECT_EQ(none.get_route_table(&status), nullptr);
    EXPECT_EQ(status, -8);
    // The kind is judged only while there is no provider; with one in place choose_provider
    // returns 0 before it looks at the number.
    EXPECT_EQ(none.choose_provider(3), -2);
    EXPECT_EQ(none.choose_provider(CPmcNetworkTables::kIpHelperProvider), -10);
}

// ---- the tables themselves ----

std::string Dotted(UINT32 hostOrder)
{
    return std::to_string(hostOrder >> 24) + "." + std::to_string((hostOrder >> 16) & 255) + "." +
           std::to_string((hostOrder >> 8) & 255) + "." + std::to_string(hostOrder & 255);
}

// Counts the leading one bits: 0xFFFF0000 gives 16 and 0 gives 0. A full mask ends at 32, when the
// shifts have emptied it. Counting stops at the first zero bit, so the mask must be one run of
// ones from the top.
int PrefixOf(UINT32 mask)
{
    int n = 0;
    while (mask & 0x80000000u) {
        ++n;
        mask <<= 1;
    }
    return n;
}

// A set, because the tables and the tools may list the same rows in a different order. Empty lines
// are dropped and a last line without a line end still counts: "a\n\nb" gives {a, b}.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) out.insert(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// What the extension agent answers for a column, walked with GetNext, in the form of snmpwalk's
// "-On -Oq" lines.
std::set<std::string> AgentColumn(const std::vector<UINT>& column)
{
    HMODULE agent = LoadLibraryA("inetmib1.dll");
    auto query = reinterpret_cast<PFNSNMPEXTENSIONQUERY>(reinterpret_cast<void (*)()>(GetProcAddress(agent, "SnmpExtensionQuery")));
    std::set<std::string> out;
    if (!query) return out;
    SnmpVarBind binding = {};
    // The name goes in a GlobalAlloc block because the agent may free it and put a longer one in
    // its place, as StuckQuery below does. Whichever block is there at the end is freed with
    // GlobalFree.
    binding.name.idLength = static_cast<UINT>(column.size());
    binding.name.ids = static_cast<UINT*>(GlobalAlloc(GMEM_ZEROINIT, column.size() * sizeof(UINT)));
    std::copy(column.begin(), column.end(), binding.name.ids);
    binding.value.asnType = ASN_NULL;
    SnmpVarBindList list = {&binding, 1};
    // The binding is reused: each answer's name is the starting point of the next GetNext. The
    // bound of 1000 ends the loop even if the agent's answers never leave the column.
    for (int guard = 0; guard < 1000; ++guard) {
        AsnInteger32 status = 0, index = 0;
        if (!query(SNMP_PDU_GETNEXT, &list, &status, &index) || status != 0) break;
        const std::vector<UINT> name(binding.name.ids, binding.name.ids + binding.name.idLength);
        // GetNext runs on into whatever follows the column, so the first name that does not begin
        // with the column's ids ends the walk: after the last row of 1.3.6.1.2.1.2.2.1.1 may come
        // 1.3.6.1.2.1.2.2.1.2.1. The size is tested first so that std::equal does not read past a
        // shorter name.
        if (name.size() < column.size() || !std::equal(column.begin(), column.end(), name.begin())) break;
        std::string line;
        for (UINT id : name) line += "." + std::to_string(id);
        const AsnAny& v = binding.value;
        if (v.asnType == ASN_IPADDRESS) {
            const BYTE* b = v.asnValue.address.stream;
            // The four bytes come in network order and are put together into the host-order value
            // that Dotted takes.
            line += " " + Dotted((UINT32{b[0]} << 24) | (UINT32{b[1]} << 16) | (UINT32{b[2]} << 8) | b[3]);
        } else if (v.asnType == ASN_OCTETSTRING) {
            // Taken by length, since an octet string need not end in a zero, and set in quotes as
            // snmpwalk prints it.
            line += " \"" + std::string(reinterpret_cast<const char*>(v.asnValue.string.stream), v.asnValue.string.length) + "\"";
        } else {
            line += " " + std::to_string(v.asnValue.number);
        }
        out.insert(line);
    }
    GlobalFree(binding.name.ids);
    // Both types keep their bytes in the same kind of structure within the union, so the string
    // member serves to free an address too.
    if (binding.value.asnType == ASN_OCTETSTRING || binding.value.asnType == ASN_IPADDRESS)
        GlobalFree(binding.value.asnValue.string.stream);
    FreeLibrary(agent);
    return out;
}

TEST(NetworkTablesTest, PlatformTablesAgainstTheSystemToolsAndSnmpd)
{
    SKIP_WITHOUT_NAMESPACES();
    if (!plvtest::Sh("command -v jq")) GTEST_SKIP() << "jq is not installed";
    if (!plvtest::Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
    CTestNamespace ns;
    ASSERT_TRUE(ns.made());
    // The setup gives each table something to get wrong: two addresses on one interface, an
    // interface without any, a host route, a route through a gateway and a default route without
    // one.
    for (const std::string& step : Join({Link("a1", "10.0.0.1/8"), Link("c1", "192.168.5.1/24"), Link("e1", ""),
                                         {"addr add 10.0.0.7/8 brd + dev a1", "route add 10.2.3.4/32 dev c1",
                                          "route add 198.51.100.0/24 via 10.0.0.254", "route add default dev a1"}}))
        ASSERT_TRUE(ns.Ip(step)) << step;
    // snmpd of the namespace, for its view of the same tables.
    const std::string dir = std::filesystem::temp_directory_path() / ("plvmib2." + ns.name());
    // However the test ends: the namespace's snmpd is stopped (it writes its persistent state as
    // it exits), then its folder goes.
    struct CSnmpdFolder
    {
        // The cleanup object is declared after the namespace and so is destroyed before it, while
        // `ip netns pids` can still find the namespace by its name.
        std::string ns, dir;
        ~CSnmpdFolder()
        {
            // Only the snmpd: the test itself and its shells may stand in the namespace too.
            const std::string daemons = "ip netns pids " + ns +
                                        " | xargs -r ps -o pid=,comm= -p | awk '$2 == \"snmpd\" {print $1}'";
            // Sends the signal again every 20 ms until no snmpd is left, at most 100 times.
            // Waiting for the exit matters because a daemon still writing its state could put
            // files back into a folder that is being removed.
            for (int i = 0; i < 100 && !plvtest::Output(daemons).empty(); ++i) {
                (void)plvtest::Sh(daemons + " | xargs -r kill");
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::error_code ec;
            // The form with an error code is used because an exception must not leave a
            // destructor.
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{ns.name(), dir};
    // Creates the parent folder as well, which must exist before snmpd.conf can be opened in it.
    std::filesystem::create_directories(dir + "/persist");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before snmpd is started.
    std::ofstream(dir + "/snmpd.conf") << "[snmp] persistentDir " << dir << "/persist\nrocommunity public 127.0.0.1\n";
    // The trailing & lets the shell return at once with the daemon in the background. -f keeps
    // snmpd from detaching, so `timeout 60` can end it even if the test dies before its cleanup.
    // -C with -c makes it read this configuration only. The port is on the namespace's own
    // loopback, so daemons of other test runs do not collide with it.
    std::system(("ip netns exec " + ns.name() + " timeout 60 env MIBS= SNMP_PERSISTENT_DIR=" + dir +
                 "/persist snmpd -f -C -c " + dir + "/snmpd.conf -Lf /dev/null udp:127.0.0.1:1161 >/dev/null 2>&1 &")
                    .c_str());
    // With -On and -Oq each line is a numeric name, a blank and the bare value, the form that
    // AgentColumn builds.
    const std::string walk = "ip netns exec " + ns.name() + " env MIBS= snmpwalk -v2c -c public -On -Oq -t 1 127.0.0.1:1161 ";
    bool up = false;
    // The daemon needs a moment before it answers, so it is asked up to 100 times with 30 ms
    // between failed tries.
    for (int i = 0; i < 100 && !up; ++i) {
        up = plvtest::Sh(walk + "1.3.6.1.2.1.1.5");
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(up) << "snmpd did not start in the namespace";
    const std::string routes = plvtest::Output(
        "ip -n " + ns.name() + " -j route | jq -r '.[] | \"\\(.dst) \\(.dev) \\(.gateway // \"-\")\"'");
    ASSERT_TRUE(ns.Enter());

    std::map<unsigned long, plvtest::CIpLink> links;
    ASSERT_TRUE(plvtest::SystemInterfaces(&links));
    // The routes, against `ip -j route`.
    HMODULE ip = LoadLibraryA("iphlpapi.dll");
    CPmcIpHelperTableProvider helper;
    ASSERT_EQ(helper.load(), 0);
    // Starts at -1 so that the check for 0 also proves that the call wrote the status.
    int status = -1;
    std::unique_ptr<CPmcRouteRowList, void (*)(CPmcRouteRowList*)> route(helper.get_route_table(&status),
                                                                         [](CPmcRouteRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    std::set<std::string> ours;
    for (size_t i = 0; i < route->count(); ++i) {
        const PmcRouteRow* r = route->at(i);
        // `ip` writes "default" for the route with destination and mask 0, so the row is worded
        // the same way.
        std::string dst = r->destination == 0 && r->mask == 0 ? "default"
                                                              : Dotted(r->destination) + "/" + std::to_string(PrefixOf(r->mask));
        if (dst.size() > 3 && dst.compare(dst.size() - 3, 3, "/32") == 0) dst.resize(dst.size() - 3);
        const std::string dev = links[static_cast<unsigned long>(r->interface_index)].name;
        // Type 4 is MIB-II's indirect route, with a gateway, and 3 a direct one; "-" is what the
        // jq filter writes for a missing gateway. The check below ties the type to the next hop,
        // so a gateway on a row of type 3 is caught too.
        ours.insert(dst + " " + dev + " " + (r->type == 4 ? Dotted(r->next_hop) : "-"));
        EXPECT_EQ(r->type, r->next_hop ? 4 : 3);
    }
    EXPECT_EQ(ours, Lines(routes));

    // The addresses, against `ip -j addr`.
    std::set<std::string> theirs, mine;
    for (const auto& [index, link] : links)
        for (const std::string& a : link.ipv4) theirs.insert(std::to_string(index) + " " + a);
    std::unique_ptr<CPmcAddressRowList, void (*)(CPmcAddressRowList*)> addr(helper.get_address_table(&status),
                                                                            [](CPmcAddressRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    for (size_t i = 0; i < addr->count(); ++i) {
        const PmcAddressRow* a = addr->at(i);
        mine.insert(std::to_string(a->interface_index) + " " + Dotted(a->address) + "/" + std::to_string(PrefixOf(a->mask)));
    }
    EXPECT_EQ(mine, theirs);
    // The interfaces: every link, loopback included, by the count and by the table.
    EXPECT_EQ(helper.get_number_of_interfaces(&status), static_cast<INT32>(links.size()));
    std::unique_ptr<CPmcInterfaceRowList, void (*)(CPmcInterfaceRowList*)> ifs(helper.get_interface_table(&status),
                                                                               [](CPmcInterfaceRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    // Must hold before the rows are looked at: the map's operator[] would add an empty entry for
    // an unknown index and so change the size compared.
    ASSERT_EQ(ifs->count(), links.size());
    for (size_t i = 0; i < ifs->count(); ++i) {
        const PmcInterfaceRow* row = ifs->at(i);
        EXPECT_EQ(row->description, links[static_cast<unsigned long>(row->interface_index)].name);
        // 24 is the standard interface type for a software loopback and 6 the one for Ethernet,
        // which a veth counts as.
        EXPECT_EQ(row->interface_type, links[static_cast<unsigned long>(row->interface_index)].linkType == "loopback" ? 24 : 6);
    }

    // The extension agent's MIB-II against snmpd's, column by column.
    const std::vector<std::vector<UINT>> columns = {
        {1, 3, 6, 1, 2, 1, 2, 2, 1, 1},   {1, 3, 6, 1, 2, 1, 2, 2, 1, 2},   {1, 3, 6, 1, 2, 1, 2, 2, 1, 3},
        {1, 3, 6, 1, 2, 1, 4, 20, 1, 1},  {1, 3, 6, 1, 2, 1, 4, 20, 1, 2},  {1, 3, 6, 1, 2, 1, 4, 20, 1, 3},
        {1, 3, 6, 1, 2, 1, 4, 20, 1, 4},  {1, 3, 6, 1, 2, 1, 4, 21, 1, 1},  {1, 3, 6, 1, 2, 1, 4, 21, 1, 2},
        {1, 3, 6, 1, 2, 1, 4, 21, 1, 7},  {1, 3, 6, 1, 2, 1, 4, 21, 1, 8},  {1, 3, 6, 1, 2, 1, 4, 21, 1, 11},
    };
    // The columns are taken from MIB-II's interface table (2.2.1), address table (4.20.1) and
    // route table (4.21.1). The dotted text names the column both in a failure message and in the
    // snmpwalk command.
    for (const auto& column : columns) {
        std::string text;
        for (UINT id : column) text += "." + std::to_string(id);
        SCOPED_TRACE(text);
        const std::set<std::string> agent = AgentColumn(column);
        // Without this check two empty sets, from an agent and a walk that both failed, would pass
        // as equal.
        EXPECT_FALSE(agent.empty());
        EXPECT_EQ(agent, Lines(plvtest::Output(walk + text)));
    }
    // And the extension agent's provider gives the IP Helper's rows.
    CPmcMib2TableProvider mib2;
    ASSERT_EQ(mib2.load(), 0);
    std::unique_ptr<CPmcRouteRowList, void (*)(CPmcRouteRowList*)> route2(mib2.get_route_table(&status),
                                                                          [](CPmcRouteRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    // The counts must match first, since the loop reads both lists at the same position. Comparing
    // by position also asks both providers for the same row order.
    ASSERT_EQ(route2->count(), route->count());
    for (size_t i = 0; i < route->count(); ++i) {
        const PmcRouteRow *a = route->at(i), *b = route2->at(i);
        // Compared as a tuple so that a mismatch prints the whole row and not one field of it.
        EXPECT_EQ(std::make_tuple(a->destination, a->mask, a->next_hop, a->type, a->interface_index),
                  std::make_tuple(b->destination, b->mask, b->next_hop, b->type, b->interface_index));
    }
    std::unique_ptr<CPmcAddressRowList, void (*)(CPmcAddressRowList*)> addr2(mib2.get_address_table(&status),
                                                                             [](CPmcAddressRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(addr2->count(), addr->count());
    for (size_t i = 0; i < addr->count(); ++i) {
        const PmcAddressRow *a = addr->at(i), *b = addr2->at(i);
        EXPECT_EQ(std::make_tuple(a->address, a->mask, a->broadcast, a->interface_index),
                  std::make_tuple(b->address, b->mask, b->broadcast, b->interface_index));
    }
    std::unique_ptr<CPmcInterfaceRowList, void (*)(CPmcInterfaceRowList*)> ifs2(mib2.get_interface_table(&status),
                                                                                [](CPmcInterfaceRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(ifs2->count(), ifs->count());
    for (size_t i = 0; i < ifs->count(); ++i)
        EXPECT_EQ(std::string(ifs2->at(i)->description) + std::to_string(ifs2->at(i)->interface_type),
                  std::string(ifs->at(i)->description) + std::to_string(ifs->at(i)->interface_type));
    EXPECT_EQ(mib2.get_number_of_interfaces(&status), static_cast<INT32>(links.size()));
    FreeLibrary(ip);
}

} // namespace

namespace {

// Stand-ins of the two providers' libraries that misbehave: an extension agent whose GetNext
// answers do not advance, and IP Helper rows whose description length passes the field.
BOOL StuckInit(DWORD, HANDLE* event, AsnObjectIdentifier* region)
{
    *event = nullptr;
    region->idLength = 0;
    region->ids = nullptr;
    return TRUE;
}
// FALSE tells the caller that there are no further regions to ask for.
BOOL StuckInitEx(AsnObjectIdentifier*) { return FALSE; }
BOOL StuckTrap(AsnObjectIdentifier*, AsnInteger32*, AsnInteger32*, AsnTimeticks*, SnmpVarBindList*) { return FALSE; }
// Counts the calls of StuckQuery, so the test can tell how soon the walk gave up.
std::atomic<int> g_stuck_queries{0};
// Answers every binding with the first instance of its own column, again and again.
BOOL StuckQuery(BYTE, SnmpVarBindList* list, AsnInteger32* status, AsnInteger32* index)
{
    ++g_stuck_queries;
    *status = *index = 0;
    for (UINT i = 0; i < list->len; ++i) {
        SnmpVarBind& b = list->list[i];
        // A bare column has 10 ids and gets the instance 1 added: 1.3.6.1.2.1.2.2.1.1 is answered
        // with the same name plus .1, a real step forward. A name that already has 11 ids is left
        // as it is, so the second answer equals the name asked and does not advance.
        if (b.name.idLength == 10) {
            UINT* ids = static_cast<UINT*>(GlobalAlloc(GMEM_ZEROINIT, 11 * sizeof(UINT)));
            std::copy(b.name.ids, b.name.ids + 10, ids);
            ids[10] = 1;
            // The old name is freed and replaced by a block of the same allocator, because the
            // caller owns whatever name it finds in the binding afterwards.
            GlobalFree(b.name.ids);
            b.name.ids = ids;
            b.name.idLength = 11;
        }
        static BYTE text[] = "stuck";
        // The tenth id is the column. Column 2 of the interface table, the description, is
        // answered with text and the others with the number 1, so the values have plausible types
        // and only the names are wrong. The text is static, and FALSE in its last field marks it
        // as not to be freed.
        if (b.name.ids[9] == 2) {
            b.value.asnType = ASN_OCTETSTRING;
            b.value.asnValue.string = {text, 5, FALSE};
        } else {
            b.value.asnType = ASN_INTEGER;
            b.value.asnValue.number = 1;
        }
    }
    return TRUE;
}

DWORD WideIfTable(PMIB_IFTABLE table, ULONG* size, BOOL)
{
    // Follows IP Helper's two-step call: a missing or short buffer is answered with the size
    // needed, and the caller comes back with one that is large enough.
    if (!table || *size < sizeof(MIB_IFTABLE)) {
        *size = sizeof(MIB_IFTABLE);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memset(table, 0, sizeof *table);
    table->dwNumEntries = 1;
    table->table[0].dwIndex = 7;
    table->table[0].dwType = 6;
    // Claims far more than the 256 bytes of bDescr. The field is also filled to its end without a
    // closing zero, so neither the claimed length nor a search for a terminator would stop a
    // reader inside it.
    table->table[0].dwDescrLen = 5000;
    std::memset(table->table[0].bDescr, 'x', sizeof table->table[0].bDescr);
    return 0;
}
// Of each table's own type: the provider calls through a pointer of exactly that type.
template <class Table> DWORD NoTable(Table*, ULONG*, BOOL) { return ERROR_NOT_SUPPORTED; }
DWORD NoCount(DWORD*) { return ERROR_NOT_SUPPORTED; }

template <typename F> FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

TEST(NetworkTableProvidersTest, MisbehavingSourcesEndWithAFailure)
{
    // The static's initializer runs once in a process, so repeating the test does not register the
    // entry points a second time. The "half" library gets just one of the four that the IP Helper
    // provider binds.
    static const bool registered = [] {
        PlvRegisterBuiltinProc(u"plvtest_stuck_mib.dll", "SnmpExtensionInit", Proc(&StuckInit));
        PlvRegisterBuiltinProc(u"plvtest_stuck_mib.dll", "SnmpExtensionInitEx", Proc(&StuckInitEx));
        PlvRegisterBuiltinProc(u"plvtest_stuck_mib.dll", "SnmpExtensionQuery", Proc(&StuckQuery));
        PlvRegisterBuiltinProc(u"plvtest_stuck_mib.dll", "SnmpExtensionTrap", Proc(&StuckTrap));
        PlvRegisterBuiltinProc(u"plvtest_wide_iphlp.dll", "GetIpForwardTable", Proc(&NoTable<MIB_IPFORWARDTABLE>));
        PlvRegisterBuiltinProc(u"plvtest_wide_iphlp.dll", "GetNumberOfInterfaces", Proc(&NoCount));
        PlvRegisterBuiltinProc(u"plvtest_wide_iphlp.dll", "GetIfTable", Proc(&WideIfTable));
        PlvRegisterBuiltinProc(u"plvtest_wide_iphlp.dll", "GetIpAddrTable", Proc(&NoTable<MIB_IPADDRTABLE>));
        PlvRegisterBuiltinProc(u"plvtest_half_iphlp.dll", "GetIpForwardTable", Proc(&NoTable<MIB_IPFORWARDTABLE>));
        return true;
    }();
    (void)registered;
    // A walk that does not advance fails at its second answer instead of running for ever.
    CPmcMib2TableProvider stuck("plvtest_stuck_mib.dll");
    // Loading succeeds, since all the entry points are there; the trouble shows only in the walk.
    ASSERT_EQ(stuck.load(), 0);
    int status = 0;
    // Reset after the load so that only the queries of the walk are counted.
    g_stuck_queries = 0;
    EXPECT_EQ(stuck.get_interface_table(&status), nullptr);
    EXPECT_EQ(status, -10);
    // The first query turns each bare column into its instance 1. The second gets the same names
    // back, which do not come after the names asked, and that ends the walk.
    EXPECT_EQ(g_stuck_queries.load(), 2);
    // The description is cut to the row's own field, whatever length the row claims.
    CPmcIpHelperTableProvider wide("plvtest_wide_iphlp.dll");
    ASSERT_EQ(wide.load(), 0);
    std::unique_ptr<CPmcInterfaceRowList, void (*)(CPmcInterfaceRowList*)> rows(wide.get_interface_table(&status),
                                                                                [](CPmcInterfaceRowList* l) { l->release(); });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(rows->count(), 1u);
    // The row claims 5000 characters, and exactly the 256 of the field come through.
    EXPECT_EQ(std::string(rows->front()->description), std::string(256, 'x'));
    EXPECT_EQ(wide.get_route_table(&status), nullptr);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(wide.get_number_of_interfaces(&status), 0);
    EXPECT_EQ(status, -10);
    // A library without every entry point does not bind; nor does a missing one.
    CPmcIpHelperTableProvider half("plvtest_half_iphlp.dll");
    EXPECT_EQ(half.load(), -10);
    CPmcMib2TableProvider missing("plvtest-no-such-inetmib1.dll");
    EXPECT_EQ(missing.load(), -10);
}

} // namespace
