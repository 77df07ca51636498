// The find-device client's broadcast inside network namespaces that the test makes: three
// printers' agents on a bridge, each in its own namespace with its own sysObjectID and engine
// and behind a relay on the SNMP port (snmpd answers a broadcast request from the broadcast
// address, which the system refuses); the client runs in the client namespace. Needs root and
// iproute2; skipped with a message where a namespace cannot be made or snmpd is missing.

#include "devcomm/session/testhelpers/snmp_netns.h"
#include "devcomm/session/testhelpers/snmpv3_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plvtest::Sh;

const char* const kSysObjectIds[] = {"1.3.6.1.4.1.53303.5.0.1.1", "1.3.6.1.4.1.53303.5.0.1.2",
                                     "1.3.6.1.4.1.8072.3.2.10"};

class CPmcFindDeviceSnmpNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        if (!plvtest::CNamespaceBridge::Possible())
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        ASSERT_TRUE(m_net.Make(3)) << "setting up the namespaces failed";
        const std::string peer = plvtest::BuiltProgram("devcomm/devcomm_snmp_peer");
        for (int i = 0; i < 3; ++i) {
            const std::string config = std::string("sysobjectid .") + kSysObjectIds[i] +
                                       "\nsysname printer-" + std::to_string(i) + "\n" +
                                       plvtest::V3UserLines("plvfindengine" + std::to_string(i));
            ASSERT_TRUE(m_agents[i].Start(config, m_net.peer(i), m_port + 1));
            const std::string command = "ip netns exec " + m_net.peer(i) + " " + peer + " relay " +
                                        std::to_string(m_port) + " " + std::to_string(m_port + 1);
            m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(command));
            ASSERT_TRUE(m_peers.back()->ready()) << "a relay did not start: " << command;
        }
    }

    // What the find-device client found at the address, SNMPv1 or as the MD5 and DES user.
    std::string Find(const std::string& address, USHORT port, int timeoutMs, bool v3 = false)
    {
        const plvtest::CV3User& user = plvtest::kMd5Des;
        return plvtest::Output(
            "ip netns exec " + m_net.client() + " " + plvtest::BuiltProgram("devcomm/devcomm_snmp_peer") +
            " find " + address + " " + std::to_string(port) + " " + std::to_string(timeoutMs) +
            (v3 ? std::string(" ") + user.name + " " + user.authPhrase + " " + user.privPhrase
                : std::string()));
    }

    static size_t Count(const std::string& text, const std::string& part)
    {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    const USHORT m_port = 11161;
    // Destroyed in reverse: the namespaces (and everything running in them) go first.
    std::vector<std::unique_ptr<plvtest::CPeerProgram>> m_peers;
    plvtest::CSnmpAgent m_agents[3];
    plvtest::CNamespaceBridge m_net;
};

// One bridge for every case, since making the namespaces and agents is most of the time.
TEST_F(CPmcFindDeviceSnmpNamespaceTest, EveryDeviceAnswersOnce)
{
    for (const bool v3 : {false, true}) {
        SCOPED_TRACE(v3 ? "SNMPv3" : "SNMPv1");
        const std::string out = Find("10.79.0.255", m_port, 500, v3);
        for (int i = 0; i < 3; ++i) {
            const std::string device =
                "device " + plvtest::CNamespaceBridge::Address(i) + " 11161 " + kSysObjectIds[i] + "\n";
            EXPECT_EQ(Count(out, device), 1u) << out;
            EXPECT_EQ(Count(out, "device " + plvtest::CNamespaceBridge::Address(i) + " "), 1u) << out;
        }
        EXPECT_NE(out.find("status 0 count 3\n"), std::string::npos) << out;
    }
    // Each answer is what the tool reads from that printer.
    EXPECT_EQ(plvtest::Output("ip netns exec " + m_net.client() +
                              " env MIBS= snmpget -v1 -c public -Onqt -t 1 -r 0 10.79.0.3:11161 "
                              "1.3.6.1.2.1.1.2.0 2>/dev/null"),
              std::string(".1.3.6.1.2.1.1.2.0 .") + kSysObjectIds[1] + "\n");
    // A window in which nobody answers: 0 and an empty list.
    EXPECT_EQ(Find("10.79.0.99", m_port, 300).rfind("status 0 count 0\ntook ", 0), 0u);
    EXPECT_EQ(Find("10.79.0.255", m_port + 7, 300).rfind("status 0 count 0\ntook ", 0), 0u);
}

} // namespace
