// A broadcast GET inside network namespaces that the test makes: the client's namespace holds a
// bridge with three others on it, two running snmpd (behind a relay on the SNMP port, since
// snmpd answers a broadcast request from the broadcast address, which the system refuses) and
// one answering every datagram with bytes that are no SNMP message. Nothing reaches the machine's
// own interfaces. Needs root and iproute2; skipped with a message where a namespace cannot be made
// or snmpd is missing.

#include "devcomm/session/testhelpers/snmp_agent.h"
#include "devcomm/session/testhelpers/snmp_netns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plvtest::Sh;

class RequestSessionNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        if (!plvtest::CNamespaceBridge::Possible())
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        ASSERT_TRUE(m_net.Make(3)) << "setting up the namespaces failed";
        ASSERT_TRUE(m_agentA.Start("sysname agent-a\n", m_net.peer(0), m_port + 1));
        ASSERT_TRUE(m_agentB.Start("sysname agent-b\n", m_net.peer(1), m_port + 1));
        const std::string peer = plvtest::BuiltProgram("devcomm/devcomm_snmp_peer");
        const std::string port = std::to_string(m_port), agentPort = std::to_string(m_port + 1);
        for (const std::string& command :
             {"ip netns exec " + m_net.peer(0) + " " + peer + " relay " + port + " " + agentPort,
              "ip netns exec " + m_net.peer(1) + " " + peer + " relay " + port + " " + agentPort,
              "ip netns exec " + m_net.peer(2) + " " + peer + " garbage " + port}) {
            m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(command));
            ASSERT_TRUE(m_peers.back()->ready()) << "a peer did not start: " << command;
        }
    }

    const USHORT m_port = 11161;
    // Destroyed in reverse: the namespaces (and everything running in them) go first.
    std::vector<std::unique_ptr<plvtest::CPeerProgram>> m_peers;
    plvtest::CSnmpAgent m_agentA;
    plvtest::CSnmpAgent m_agentB;
    plvtest::CNamespaceBridge m_net;
};

TEST_F(RequestSessionNamespaceTest, BroadcastCollectsEveryAgentAndDropsTheBadAnswer)
{
    const std::string out = plvtest::Output("ip netns exec " + m_net.client() + " " +
                                            plvtest::BuiltProgram("devcomm/devcomm_snmp_peer") +
                                            " broadcast 10.79.0.255 " + std::to_string(m_port) + " 500");
    EXPECT_NE(out.find("answer 10.79.0.2 11161 agent-a\n"), std::string::npos) << out;
    EXPECT_NE(out.find("answer 10.79.0.3 11161 agent-b\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0 count 2\n"), std::string::npos) << out;
}

} // namespace
