// An SNMPv3 broadcast inside network namespaces that the test makes: three agents on a bridge,
// each in its own namespace with its own engine identifier and behind a relay on the SNMP port
// (snmpd answers a broadcast request from the broadcast address, which the system refuses), one
// of them knowing the user with another pass phrase. The client runs in the client namespace.
// Needs root and iproute2; skipped with a message where a namespace cannot be made or snmpd is
// missing.

#include "devcomm/session/testhelpers/snmp_netns.h"
#include "devcomm/session/testhelpers/snmpv3_agent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using plvtest::Sh;

class V3RequestSessionNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        if (!plvtest::CNamespaceBridge::Possible())
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        ASSERT_TRUE(m_net.Make(3)) << "setting up the namespaces failed";
        const std::string names[] = {"agent-a", "agent-b", "agent-c"};
        const std::string peer = plvtest::BuiltProgram("devcomm/devcomm_snmp_peer");
        for (int i = 0; i < 3; ++i) {
            // The third agent knows the SHA user with another pass phrase.
            const std::string config = plvtest::V3AgentConfig("plvnsengine" + std::to_string(i), names[i],
                                                              i == 2 ? "another-auth-phrase" : "");
            ASSERT_TRUE(m_agents[i].Start(config, m_net.peer(i), m_port + 1));
            const std::string command = "ip netns exec " + m_net.peer(i) + " " + peer + " relay " +
                                        std::to_string(m_port) + " " + std::to_string(m_port + 1);
            m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(command));
            ASSERT_TRUE(m_peers.back()->ready()) << "a relay did not start: " << command;
        }
    }

    std::string Broadcast(const std::string& address, int timeoutMs)
    {
        return plvtest::Output(
            "ip netns exec " + m_net.client() + " " + plvtest::BuiltProgram("devcomm/devcomm_snmp_peer") +
            " v3broadcast " + address + " " + std::to_string(m_port) + " " + std::to_string(timeoutMs) + " " +
            plvtest::kShaAes.name + " " + plvtest::kShaAes.authPhrase + " " + plvtest::kShaAes.privPhrase);
    }

    const USHORT m_port = 11161;
    // Destroyed in reverse: the namespaces (and everything running in them) go first.
    std::vector<std::unique_ptr<plvtest::CPeerProgram>> m_peers;
    plvtest::CSnmpAgent m_agents[3];
    plvtest::CNamespaceBridge m_net;
};

// One bridge for both cases, since making the namespaces and agents is most of the time.
TEST_F(V3RequestSessionNamespaceTest, BroadcastAsksEveryEngineThatKnowsTheUser)
{
    const std::string out = Broadcast("10.79.0.255", 500);
    EXPECT_NE(out.find("answer 10.79.0.2 11161 agent-a\n"), std::string::npos) << out;
    EXPECT_NE(out.find("answer 10.79.0.3 11161 agent-b\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("agent-c"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0 count 2\n"), std::string::npos) << out;
    // Each answer is the one the tool gets from that agent as the same user.
    EXPECT_EQ(plvtest::V3Tool("snmpget", plvtest::V3Options(plvtest::kShaAes), "10.79.0.2:11161",
                              "1.3.6.1.2.1.1.5.0", m_net.client()),
              ".1.3.6.1.2.1.1.5.0 \"agent-a\"\n");
    // Nobody at an address of the bridge's network: 0 and an empty list.
    EXPECT_EQ(Broadcast("10.79.0.99", 300).rfind("status 0 count 0\ntook ", 0), 0u);
}

} // namespace
