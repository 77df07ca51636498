// A broadcast GET inside network namespaces that the test makes: the client's namespace holds a
// bridge with three others on it, two running snmpd (behind a relay on the SNMP port, since
// snmpd answers a broadcast request from the broadcast address, which the system refuses) and
// one answering every datagram with bytes that are no SNMP message. Nothing reaches the machine's own
// interfaces. Needs root and iproute2; skipped with a message where a namespace cannot be made or snmpd is
// missing.

#include "devcomm/session/testhelpers/snmp_agent.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using plvtest::Sh;

class RequestSessionNamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        static const unsigned run = std::random_device{}() % 1000000;
        const std::string id = "plvsn" + std::to_string(run);
        m_client = id + "c";
        if (!Sh("ip netns add " + m_client))
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        m_made.push_back(m_client);
        bool ok = Sh("ip -n " + m_client + " link add br0 type bridge") &&
                  Sh("ip -n " + m_client + " addr add 10.79.0.1/24 broadcast 10.79.0.255 dev br0") &&
                  Sh("ip -n " + m_client + " link set br0 up") && Sh("ip -n " + m_client + " link set lo up");
        for (int i = 0; ok && i < 3; ++i) {
            const std::string peer = id + std::to_string(i);
            const std::string address = "10.79.0." + std::to_string(i + 2);
            ok = Sh("ip netns add " + peer);
            if (ok) m_made.push_back(peer);
            ok = ok &&
                 Sh("ip link add p" + std::to_string(i) + " netns " + m_client +
                    " type veth peer name v0 netns " + peer) &&
                 Sh("ip -n " + m_client + " link set p" + std::to_string(i) + " master br0") &&
                 Sh("ip -n " + m_client + " link set p" + std::to_string(i) + " up") &&
                 Sh("ip -n " + peer + " addr add " + address + "/24 broadcast 10.79.0.255 dev v0") &&
                 Sh("ip -n " + peer + " link set v0 up") && Sh("ip -n " + peer + " link set lo up");
        }
        ASSERT_TRUE(ok) << "setting up the namespaces failed";
        m_port = 11161;
        ASSERT_TRUE(m_agentA.Start("sysname agent-a\n", m_made[1], m_port + 1));
        ASSERT_TRUE(m_agentB.Start("sysname agent-b\n", m_made[2], m_port + 1));
        const std::string peer = plvtest::BuiltProgram("devcomm/devcomm_snmp_peer");
        const std::string port = std::to_string(m_port), agentPort = std::to_string(m_port + 1);
        for (const std::string& command :
             {"ip netns exec " + m_made[1] + " " + peer + " relay " + port + " " + agentPort,
              "ip netns exec " + m_made[2] + " " + peer + " relay " + port + " " + agentPort,
              "ip netns exec " + m_made[3] + " " + peer + " garbage " + port}) {
            std::FILE* p = popen(command.c_str(), "r");
            char line[64] = {};
            ASSERT_TRUE(p && std::fgets(line, sizeof line, p)) << "a peer did not start: " << command;
            m_peers.push_back(p);
        }
    }
    void TearDown() override
    {
        m_agentA.Stop();
        m_agentB.Stop();
        for (size_t i = 1; i < m_made.size(); ++i) Sh("ip netns pids " + m_made[i] + " | xargs -r kill");
        for (std::FILE* p : m_peers) pclose(p);
        for (const std::string& n : m_made) Sh("ip netns del " + n);
    }

    std::vector<std::string> m_made;
    std::string m_client;
    USHORT m_port = 0;
    plvtest::CSnmpAgent m_agentA;
    plvtest::CSnmpAgent m_agentB;
    std::vector<std::FILE*> m_peers;
};

TEST_F(RequestSessionNamespaceTest, BroadcastCollectsEveryAgentAndDropsTheBadAnswer)
{
    const std::string out = plvtest::Output("ip netns exec " + m_client + " " +
                                            plvtest::BuiltProgram("devcomm/devcomm_snmp_peer") +
                                            " broadcast 10.79.0.255 " + std::to_string(m_port) + " 500");
    EXPECT_NE(out.find("answer 10.79.0.2 11161 agent-a\n"), std::string::npos) << out;
    EXPECT_NE(out.find("answer 10.79.0.3 11161 agent-b\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0 count 2\n"), std::string::npos) << out;
}

} // namespace
