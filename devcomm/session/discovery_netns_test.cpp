// Discovery among strangers, inside a network namespace that the test makes (its loopback and one
// network with a broadcast address, 10.80.0.0/24): an agent (Net-SNMP's snmpd) on 127.0.0.1 and
// a flood peer on the SNMP port that passes requests to it and answers a broadcast from
// up to thousands of addresses of the loopback network, each twice, before the printer's own answer
// from 127.0.0.2; the strangers never answer a request of their own. The clients (v1 and v2c
// broadcasts, SNMPv3 engine discovery and requests, the find client, the C interface's search)
// run inside the namespace; nothing reaches the machine's own interfaces. Needs root and
// iproute2; skipped with a message where a namespace cannot be made or snmpd is missing.

#include "devcomm/session/CPmcDestination.h"
#include "devcomm/session/testhelpers/snmp_netns.h"
#include "devcomm/session/testhelpers/snmpv3_agent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plvtest::Sh;

// Each answers twice: two thousand answers and the printer's.
constexpr int kStrangers = 1000;
// For SNMPv3, whose engine answers cost the library more to read: still more than the limit.
constexpr int kV3Strangers = 300;
// The collection windows: long enough for the flood to arrive whole on a loaded machine.
constexpr int kWindowMs = 3000;
// SNMPv3's windows: the probe's, in which hundreds of engine answers and the printer's arrive
// and are read, and the requests' (twice as long), in which the printer's answer passes
// through the flood and the agent with the user's keys; long enough for both on a loaded
// machine, and long enough that one window more stands out from the work around them.
constexpr int kV3WindowMs = 8000;

// The namespace, named for this process and test, with everything that runs in it; it goes with
// the object whatever the test's outcome.
class CStrangersNetwork
{
public:
    CStrangersNetwork() = default;
    CStrangersNetwork(const CStrangersNetwork&) = delete;
    CStrangersNetwork& operator=(const CStrangersNetwork&) = delete;
    ~CStrangersNetwork()
    {
        if (m_name.empty()) return;
        Sh("ip netns pids " + m_name + " | xargs -r kill");
        Sh("ip netns del " + m_name);
    }

    bool Make()
    {
        static std::atomic<int> serial{0};
        static const unsigned run = std::random_device{}() % 100000;
        const std::string name = "plvd" + std::to_string(run) + "x" + std::to_string(serial++);
        if (!Sh("ip netns add " + name)) return false;
        m_name = name;
        const std::string in = "ip -n " + name + " ";
        return Sh(in + "link set lo up") && Sh(in + "link add a0 type veth peer name a1") &&
               Sh(in + "addr add 10.80.0.1/24 broadcast 10.80.0.255 dev a0") && Sh(in + "link set a0 up") &&
               Sh(in + "link set a1 up");
    }
    const std::string& name() const { return m_name; }
    std::string Exec(const std::string& command) const { return "ip netns exec " + m_name + " " + command; }

private:
    std::string m_name;
};

class DiscoveryAmongStrangersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        if (!plvtest::CNamespaceBridge::Possible())
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        ASSERT_TRUE(m_net.Make()) << "setting up the namespace failed";
        ASSERT_TRUE(m_agent.Start(plvtest::V3AgentConfig("plvstrangers", "the-printer") +
                                      "sysobjectid .1.3.6.1.4.1.53303.5.0.1.2\n",
                                  m_net.name(), 1161));
        m_requests = m_agent.dir() + "/stranger_requests";
    }

    // Starts the flood peer with `strangers` silent devices that answer a broadcast.
    void StartFlood(int strangers)
    {
        const std::string command = m_net.Exec(plvtest::BuiltProgram("devcomm/devcomm_snmp_flood") + " 161 1161 " +
                                               std::to_string(strangers) + " " + m_requests);
        m_flood = std::make_unique<plvtest::CPeerProgram>(command);
        ASSERT_TRUE(m_flood->ready()) << "the flood peer did not start: " << command;
    }

    // What a client of the peer program prints, run inside the namespace (under a bound of its
    // own, so that a client that never ends fails the test instead of holding it).
    std::string Client(const std::string& arguments) const
    {
        return plvtest::Output(m_net.Exec("timeout 120 " + plvtest::BuiltProgram("devcomm/devcomm_snmp_peer") + " " +
                                          arguments));
    }

    // The time a client's exchange took, from its "took" line; -1 without one.
    static long Took(const std::string& out)
    {
        const size_t at = out.find("took ");
        return at == std::string::npos ? -1 : std::atol(out.c_str() + at + 5);
    }

    // The lines of `out` that begin with `word`.
    static std::vector<std::string> Lines(const std::string& out, const std::string& word)
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(word + " ", 0) == 0) lines.push_back(line);
        return lines;
    }

    // The requests the strangers were sent.
    long StrangerRequests() const
    {
        bool ok = false;
        const std::string text = plvtest::ReadHostFile(m_requests, &ok);
        long n = 0;
        for (char c : text) n += c == '\n';
        return n;
    }

    // Destroyed in reverse: the namespace (and everything running in it) goes first.
    std::unique_ptr<plvtest::CPeerProgram> m_flood;
    plvtest::CSnmpAgent m_agent;
    CStrangersNetwork m_net;
    std::string m_requests;
};

// Thousands of answers, each twice: the newest kPmcMaxAnswers senders are kept, each once, and
// the printer's answer, the last, among them; the collection ends with its window.
TEST_F(DiscoveryAmongStrangersTest, ABroadcastKeepsTheNewestAnswersOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartFlood(kStrangers));
    const std::string out = Client("broadcast 10.80.0.255 161 " + std::to_string(kWindowMs));
    const std::vector<std::string> answers = Lines(out, "answer");
    EXPECT_EQ(answers.size(), kPmcMaxAnswers) << out.substr(0, 2000);
    EXPECT_EQ(std::set<std::string>(answers.begin(), answers.end()).size(), answers.size());
    EXPECT_NE(out.find("answer 127.0.0.2 161 the-printer\n"), std::string::npos);
    EXPECT_NE(out.find("status 0 count " + std::to_string(kPmcMaxAnswers) + "\n"), std::string::npos);
    EXPECT_GE(Took(out), kWindowMs);
    // The window is not started again by answers: a collection that kept listening would take
    // a window more, while reading the flood on a loaded machine takes less than that.
    EXPECT_LT(Took(out), 2 * kWindowMs) << out.substr(out.size() > 200 ? out.size() - 200 : 0);
}

// The C interface's search hands the printers out newest first: the printer, then the strangers
// from the last one that answered back, no more than the limit.
TEST_F(DiscoveryAmongStrangersTest, TheSearchHandsOutTheNewestPrintersFirst)
{
    ASSERT_NO_FATAL_FAILURE(StartFlood(kStrangers));
    const std::string out = Client("search 10.80.0.255 " + std::to_string(kWindowMs));
    const std::vector<std::string> printers = Lines(out, "printer");
    ASSERT_EQ(printers.size(), kPmcMaxAnswers) << out.substr(0, 2000);
    EXPECT_EQ(printers[0], "printer 127.0.0.2 RX7300LV");
    // 127.20.<i / 250>.<i % 250 + 1>: each stranger answered after every one handed out after it.
    long before = kStrangers;
    for (size_t i = 1; i < printers.size(); ++i) {
        unsigned a = 0, b = 0;
        ASSERT_EQ(std::sscanf(printers[i].c_str(), "printer 127.20.%u.%u", &a, &b), 2) << printers[i];
        const long index = static_cast<long>(a) * 250 + static_cast<long>(b) - 1;
        EXPECT_LT(index, before) << printers[i];
        before = index;
    }
    EXPECT_LT(Took(out), 2 * kWindowMs);
}

// An SNMPv3 broadcast over hundreds of engines: the newest kPmcMaxAnswers are kept, all asked at
// once; the strangers that never answer hold the discovery no longer than one request window,
// and no more of them than the limit get a request made with the user's keys.
TEST_F(DiscoveryAmongStrangersTest, AnSnmpV3BroadcastAsksTheNewestEnginesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartFlood(kV3Strangers));
    const std::string out = Client("v3broadcast 10.80.0.255 161 " + std::to_string(kV3WindowMs) + " " +
                                   plvtest::kShaAes.name + " " + plvtest::kShaAes.authPhrase + " " +
                                   plvtest::kShaAes.privPhrase);
    EXPECT_NE(out.find("answer 127.0.0.2 161 the-printer\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status 0 count 1\n"), std::string::npos) << out;
    // The probe's window, then the requests' tries and one more for the time window; the
    // making and sending of hundreds of requests around them takes less than two windows more,
    // however loaded the machine, where asking the engines one after another would take a
    // request window each.
    EXPECT_LT(Took(out), kV3WindowMs + 2 * kV3WindowMs + 2 * kV3WindowMs) << out;
    const long asked = StrangerRequests();
    EXPECT_GT(asked, 0);
    EXPECT_LE(asked, static_cast<long>(kPmcMaxAnswers) - 1);
}

// A find aimed at one device's address takes that device's answer only, not a neighbour's, and
// ends at it instead of waiting out its window; with SNMPv1 and with SNMPv3. The window is long,
// so that only a find that waits it out takes that long, however loaded the machine.
TEST_F(DiscoveryAmongStrangersTest, AFindOfOneAddressTakesThatDeviceAndEndsAtItsAnswer)
{
    constexpr long kLongWindowMs = 20000;
    const std::string window = std::to_string(kLongWindowMs);
    ASSERT_NO_FATAL_FAILURE(StartFlood(kStrangers));
    std::string out = Client("find 127.0.0.58 161 " + window);
    EXPECT_EQ(Lines(out, "device"), std::vector<std::string>{"device 127.0.0.58 161 1.3.6.1.4.1.53303.5.0.1.2"})
        << out;
    EXPECT_NE(out.find("status 0 count 1\n"), std::string::npos) << out;
    EXPECT_LT(Took(out), kLongWindowMs) << out;

    out = Client("v3broadcast 127.0.0.58 161 " + window + " " + plvtest::kShaAes.name + " " +
                 plvtest::kShaAes.authPhrase + " " + plvtest::kShaAes.privPhrase);
    EXPECT_EQ(Lines(out, "answer"), std::vector<std::string>{"answer 127.0.0.58 161 the-printer"}) << out;
    EXPECT_LT(Took(out), kLongWindowMs) << out;
}

} // namespace
