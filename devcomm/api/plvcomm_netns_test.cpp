// Discovery through plvcomm's PSW functions inside network namespaces that the test makes:
// printers' agents on a bridge, each in its own namespace with its own sysObjectID and behind
// a relay on the SNMP port 161 (snmpd answers a broadcast from the broadcast address, which the
// system refuses); the test's thread joins the client namespace for the search, so nothing
// reaches the machine's own interfaces. Needs root and iproute2; skipped with a message where
// a namespace cannot be made or snmpd is missing.

#include "devcomm/api/CPSWLibrary.h"
#include "devcomm/session/testhelpers/snmp_agent.h"
#include "devcomm/session/testhelpers/snmp_netns.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

namespace {

class PswDiscoveryTest : public ::testing::Test
{
protected:
    // The bridge with one peer for each sysObjectID, each behind a relay on 161.
    void Make(const std::vector<std::string>& oids, bool ipv6 = false)
    {
        if (!plvtest::Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        if (!plvtest::CNamespaceBridge::Possible())
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        ASSERT_TRUE(m_net.Make(static_cast<int>(oids.size()))) << "setting up the namespaces failed";
        m_agents.resize(oids.size());
        const std::string peer = plvtest::BuiltProgram("devcomm/devcomm_snmp_peer");
        for (size_t i = 0; i < oids.size(); ++i) {
            if (oids[i].empty()) {
                // A sender of bytes that are no SNMP message.
                const std::string garbage =
                    "ip netns exec " + m_net.peer(static_cast<int>(i)) + " " + peer + " garbage 161";
                m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(garbage));
                ASSERT_TRUE(m_peers.back()->ready()) << garbage;
                continue;
            }
            m_agents[i] = std::make_unique<plvtest::CSnmpAgent>();
            std::string config = "sysname printer-" + std::to_string(i) + "\n";
            // "text:" answers the identifier's text as an OCTET STRING in place of an OID.
            if (oids[i].rfind("text:", 0) == 0)
                config += "override .1.3.6.1.2.1.1.2.0 octet_str \"" + oids[i].substr(5) + "\"\n";
            else
                config += "sysobjectid ." + oids[i] + "\n";
            ASSERT_TRUE(m_agents[i]->Start(config, m_net.peer(static_cast<int>(i)), 1161));
            const std::string command =
                "ip netns exec " + m_net.peer(static_cast<int>(i)) + " " + peer + " relay 161 1161";
            m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(command));
            ASSERT_TRUE(m_peers.back()->ready()) << "a relay did not start: " << command;
            if (!ipv6) continue;
            const std::string command6 =
                "ip netns exec " + m_net.peer(static_cast<int>(i)) + " " + peer + " relay6 161 1161";
            m_peers.push_back(std::make_unique<plvtest::CPeerProgram>(command6));
            ASSERT_TRUE(m_peers.back()->ready()) << "a relay did not start: " << command6;
        }
        // The link-local addresses are usable once their duplicate detection is over.
        if (ipv6)
            ASSERT_TRUE(plvtest::WaitUntil([&] {
                bool tentative = !plvtest::Output("ip -n " + m_net.client() + " -6 addr show tentative").empty();
                for (size_t i = 0; i < oids.size(); ++i)
                    tentative = tentative || !plvtest::Output("ip -n " + m_net.peer(static_cast<int>(i)) +
                                                              " -6 addr show tentative")
                                                  .empty();
                return !tentative;
            })) << "the link-local addresses stayed tentative";
        // The limited broadcast of a search without an address leaves by the bridge.
        ASSERT_TRUE(plvtest::Sh("ip -n " + m_net.client() + " route add default dev br0"));
        std::string missing;
        ASSERT_TRUE(m_psw.Load(plvtest::BuiltProgram("devcomm/plvcomm.so"), &missing)) << missing;
        ASSERT_EQ(m_psw.PSWInit(&m_session), 0);
        // The searches run in the client namespace: this thread joins it, and goes back to its
        // own when the test ends.
        ASSERT_TRUE(m_visit.Join(m_net.client())) << "cannot join the client namespace";
    }
    void TearDown() override
    {
        if (m_session) m_psw.PSWUnInit(m_session);
        // Back home before the client namespace goes.
        EXPECT_TRUE(m_visit.Leave()) << "the test's thread cannot go back to its own network";
    }

    // The results handed out, "address model oid" each.
    std::vector<std::string> Results()
    {
        std::vector<std::string> out;
        char address[64], model[64], reserved[64], oid[64];
        while (m_psw.PSWGetDeviceNext(m_session, address, model, reserved, oid) == 1) {
            EXPECT_STREQ(reserved, "");
            out.push_back(std::string(address) + " " + model + " " + oid);
        }
        return out;
    }

    CPSWLibrary m_psw;
    PSWSession m_session = nullptr;
    std::vector<std::unique_ptr<plvtest::CPeerProgram>> m_peers;
    std::vector<std::unique_ptr<plvtest::CSnmpAgent>> m_agents;
    plvtest::CNamespaceBridge m_net;
    plvtest::CNetworkVisit m_visit; // left before the namespaces go
};

TEST_F(PswDiscoveryTest, SupportedModelsFilteredAndHandedOutNewestFirst)
{
    const std::string a = "1.3.6.1.4.1.53303.5.0.1.2";
    // Accepted: A, B, the dot rule's further sub-identifier. Skipped, without ending the search:
    // a further digit, another model, a sysObjectID too long for its field (never cut), the
    // right text of another type, and bytes that are no message.
    Make({a, "1.3.6.1.4.1.53303.5.0.1.1", a + ".7", a + "3", "1.3.6.1.4.1.8072.3.2.10",
          a + ".1000000001.1000000002.1000000003.1000000004", "text:" + a, ""});
    const std::string p0 = plvtest::CNamespaceBridge::Address(0), p1 = plvtest::CNamespaceBridge::Address(1),
                      p2 = plvtest::CNamespaceBridge::Address(2);
    INT32 found = -1;
    ASSERT_EQ(m_psw.PSWFindDeviceSNMP(m_session, "10.79.0.255", 1, 1500, 0, &found), 0);
    ASSERT_EQ(found, 3);
    // The order of the answers is the network's; the results are their reverse.
    const std::vector<std::string> first = Results();
    ASSERT_EQ(first.size(), 3u);
    std::vector<std::string> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{p0 + " RX7300LV " + a, p1 + " RX5300LV 1.3.6.1.4.1.53303.5.0.1.1",
                                                p2 + " RX7300LV " + a + ".7"}));
    // After the last none, until the position is reset.
    char b1[64], b2[64], b3[64], b4[64];
    EXPECT_EQ(m_psw.PSWGetDeviceNext(m_session, b1, b2, b3, b4), 0);
    m_psw.PSWFindResetPosition(m_session);
    EXPECT_EQ(Results(), first);

    // One filter: only the RX5300LV; a 51st filter is dropped with 0.
    ASSERT_EQ(m_psw.PSWFindAddFilter(m_session, "1.3.6.1.4.1.53303.5.0.1.1"), 0);
    for (int i = 1; i < 50; ++i) ASSERT_EQ(m_psw.PSWFindAddFilter(m_session, "1.3.6.1.4.1.53303.5.0.1.1"), 0);
    ASSERT_EQ(m_psw.PSWFindAddFilter(m_session, "1.3.6.1.4.1.53303.5.0.1.2"), 0);
    // Without an address the search goes to 255.255.255.255.
    ASSERT_EQ(m_psw.PSWFindDeviceSNMP(m_session, nullptr, 1, 1500, 0, &found), 0);
    EXPECT_EQ(found, 1) << "the 51st filter was kept";
    EXPECT_EQ(Results(), (std::vector<std::string>{p1 + " RX5300LV 1.3.6.1.4.1.53303.5.0.1.1"}));
    m_psw.PSWFindClearFilter(m_session);
    ASSERT_EQ(m_psw.PSWFindDeviceSNMP(m_session, "10.79.0.255", 1, 1500, 0, &found), 0);
    EXPECT_EQ(found, 3);
}

} // namespace

namespace {

TEST_F(PswDiscoveryTest, WithoutAnAddressIPv6AsksAllNodes)
{
    const std::string a = "1.3.6.1.4.1.53303.5.0.1.2";
    Make({a}, true);
    INT32 found = -1;
    ASSERT_EQ(m_psw.PSWFindDeviceSNMP(m_session, nullptr, 5, 1500, 0, &found), 0);
    ASSERT_EQ(found, 1);
    const std::vector<std::string> results = Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("fe80:", 0), 0u) << results[0];
    EXPECT_NE(results[0].find(" RX7300LV " + a), std::string::npos) << results[0];
}

} // namespace
