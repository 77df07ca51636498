// Broadcast and multicast between two network namespaces that the test makes, joined by a
// veth pair; nothing reaches the machine's own interfaces. Needs root (CAP_SYS_ADMIN) and
// iproute2; skipped with a message where a namespace cannot be made.

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

namespace {

// Runs a shell command and returns its standard output. Lines longer than the buffer arrive in
// pieces and are joined again. A command that cannot be started gives an empty text, and the exit
// status is not reported.
std::string Output(const std::string& command)
{
    std::string out;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) out += line;
    pclose(pipe);
    return out;
}

// True only when the command exits with status 0. Its output is thrown away, so failing set-up
// commands leave no trace in the test log.
bool Sh(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class NamespaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        // Unique per run and per test, so that runs side by side never meet.
        static const unsigned run = std::random_device{}() % 1000000;
        const std::string id = std::to_string(run) + "x" + std::to_string(counter++);
        a = "plvdc" + id + "a";
        b = "plvdc" + id + "b";
        lonely = "plvdc" + id + "c";
        if (!Sh("ip netns add " + a))
            GTEST_SKIP() << "cannot make a network namespace here (needs root and iproute2)";
        // Set as soon as the first namespace exists, so that TearDown also clears up after a
        // set-up that fails further on.
        made = true;
        const bool ok = Sh("ip netns add " + b) && Sh("ip netns add " + lonely) &&
                        Sh("ip link add va netns " + a + " type veth peer name vb netns " + b) &&
                        Sh("ip -n " + a + " addr add 10.77.0.1/24 broadcast 10.77.0.255 dev va") &&
                        Sh("ip -n " + b + " addr add 10.77.0.2/24 broadcast 10.77.0.255 dev vb") &&
                        Sh("ip -n " + a + " -6 addr add fd77::1/64 dev va nodad") &&
                        Sh("ip -n " + b + " -6 addr add fd77::2/64 dev vb nodad") &&
                        Sh("ip netns exec " + a + " sysctl -qw net.ipv6.conf.va.accept_dad=0") &&
                        Sh("ip netns exec " + b + " sysctl -qw net.ipv6.conf.vb.accept_dad=0") &&
                        Sh("ip -n " + a + " link set lo up") && Sh("ip -n " + b + " link set lo up") &&
                        Sh("ip -n " + lonely + " link set lo up") && Sh("ip -n " + a + " link set va up") &&
                        Sh("ip -n " + b + " link set vb up") &&
                        Sh("ip -n " + a + " route add 224.0.0.0/4 dev va") &&
                        Sh("ip -n " + b + " route add 224.0.0.0/4 dev vb");
        ASSERT_TRUE(ok) << "setting up the namespaces failed";
        peer = plvtest::BuiltProgram("devcomm/devcomm_net_peer");
        // The link-local addresses come up with the link.
        ASSERT_TRUE(plvtest::WaitUntil([&] {
            return Output("ip -n " + a + " -6 addr show dev va scope link").find("fe80") != std::string::npos;
        })) << "no link-local address came up";
    }
    void TearDown() override
    {
        if (!made) return;
        // Removing a namespace also removes its end of the veth pair. Results are ignored, since
        // some namespaces may never have been made.
        for (const std::string& n : {a, b, lonely}) Sh("ip netns del " + n);
    }

    // Starts a receiver in B, waits until it is ready, sends from A, answers the receiver's line.
    std::string Exchange(const std::string& receiver, const std::string& sender, std::string* sent)
    {
        std::FILE* rx = popen(("ip netns exec " + b + " " + peer + " recv " + receiver).c_str(), "r");
        if (!rx) return "no receiver";
        char line[512] = {};
        // The sender starts only after this line has arrived. A datagram sent before the receiver
        // had its socket would be lost and the test would fail by chance.
        if (!std::fgets(line, sizeof line, rx) || std::string(line) != "ready\n") {
            pclose(rx);
            return std::string("receiver: ") + line;
        }
        *sent = Output("ip netns exec " + a + " " + peer + " send " + sender);
        std::string got;
        while (std::fgets(line, sizeof line, rx)) got += line;
        // The loop above ends when the receiver closes its output; pclose then waits for the
        // process to finish.
        pclose(rx);
        return got;
    }

    std::string a, b, lonely, peer;
    bool made = false;
};

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

TEST_F(NamespaceTest, BroadcastNeedsThePermissionAndReachesThePeer)
{
    std::string sent;
    std::string got = Exchange("4 7161 5000", "4 10.77.0.255 7161 hello broadcast", &sent);
    EXPECT_EQ(sent, "status 0\n");
    EXPECT_TRUE(StartsWith(got, "got 5 10.77.0.1 ")) << got;
    EXPECT_NE(got.find(" hello"), std::string::npos) << got;

    // Without the permission the send itself fails and nothing arrives.
    got = Exchange("4 7162 500", "4 10.77.0.255 7162 hello", &sent);
    // -205 is the refused sendto and -203 the receiver's time-out, so both ends confirm that
    // nothing was sent.
    EXPECT_EQ(sent, "status -205\n");
    EXPECT_EQ(got, "status -203\n");
}

TEST_F(NamespaceTest, MulticastReachesAJoinedGroupOnly)
{
    std::string sent;
    std::string got = Exchange("4 7163 5000 239.77.0.1", "4 239.77.0.1 7163 group", &sent);
    EXPECT_EQ(sent, "status 0\n");
    EXPECT_TRUE(StartsWith(got, "got 5 10.77.0.1 ")) << got;

    // ff02:: groups are valid on one link only, so the destination names its interface with %va.
    // The sender then uses its link-local address, which is why SetUp waits for an fe80 address.
    got = Exchange("6 7164 5000 ff02::4242", "6 ff02::4242%va 7164 group6", &sent);
    EXPECT_EQ(sent, "status 0\n");
    EXPECT_TRUE(StartsWith(got, "got 6 fe80::")) << got;
    EXPECT_NE(got.find('%'), std::string::npos) << "a link-local sender carries its scope: " << got;

    // The same send to a receiver that was given no group: it still succeeds, as a multicast
    // sender does not learn who listens, but the receiver times out with -203.
    got = Exchange("6 7165 700", "6 ff02::4242%va 7165 group6", &sent);
    EXPECT_EQ(sent, "status 0\n");
    EXPECT_EQ(got, "status -203\n");
}

TEST_F(NamespaceTest, AComputerWithOnlyLoopback)
{
    // The whole line is compared, so any change to the peer program's output format must be
    // repeated here.
    EXPECT_EQ(Output("ip netns exec " + lonely + " " + peer + " local"),
              "ipv4 0 count4 -7:0 ipv6 0 count6 0:0\n");
    // With a veth adapter and its addresses both transports are usable.
    EXPECT_EQ(Output("ip netns exec " + a + " " + peer + " local"), "ipv4 1 count4 0:1 ipv6 1 count6 0:1\n");
}

} // namespace
