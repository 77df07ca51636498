#pragma once
// Test support for broadcasts inside network namespaces: a client namespace whose bridge joins
// peer namespaces of their own, each reached over a veth pair, with the names unique to the test
// process (other test processes of the machine make theirs at the same time). Nothing reaches
// the machine's own interfaces. Every namespace, and with it every veth, the bridge and each
// process still running in one, goes when the object does, whatever the test's outcome.

#include "devcomm/session/testhelpers/shell.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace plvtest {

class CNamespaceBridge
{
public:
    CNamespaceBridge() = default;
    CNamespaceBridge(const CNamespaceBridge&) = delete;
    CNamespaceBridge& operator=(const CNamespaceBridge&) = delete;
    ~CNamespaceBridge()
    {
        for (size_t i = 1; i < m_made.size(); ++i) Sh("ip netns pids " + m_made[i] + " | xargs -r kill");
        for (const std::string& n : m_made) Sh("ip netns del " + n);
    }

    // The client namespace with its bridge on 10.79.0.1/24, and `peers` namespaces on
    // 10.79.0.2, 10.79.0.3, ...; false where namespaces cannot be made (no root, no iproute2)
    // or a step fails.
    bool Make(int peers)
    {
        static std::atomic<int> serial{0};
        static const unsigned run = std::random_device{}() % 100000;
        const std::string id = "plvn" + std::to_string(run) + "x" + std::to_string(serial++);
        m_client = id + "c";
        if (!Sh("ip netns add " + m_client)) return false;
        m_made.push_back(m_client);
        bool ok = Sh("ip -n " + m_client + " link add br0 type bridge") &&
                  Sh("ip -n " + m_client + " addr add 10.79.0.1/24 broadcast 10.79.0.255 dev br0") &&
                  Sh("ip -n " + m_client + " link set br0 up") && Sh("ip -n " + m_client + " link set lo up");
        for (int i = 0; ok && i < peers; ++i) {
            const std::string peer = id + "p" + std::to_string(i);
            const std::string port = "p" + std::to_string(i);
            ok = Sh("ip netns add " + peer);
            if (ok) m_made.push_back(peer);
            ok = ok &&
                 Sh("ip link add " + port + " netns " + m_client + " type veth peer name v0 netns " + peer) &&
                 Sh("ip -n " + m_client + " link set " + port + " master br0") &&
                 Sh("ip -n " + m_client + " link set " + port + " up") &&
                 Sh("ip -n " + peer + " addr add " + Address(i) + "/24 broadcast 10.79.0.255 dev v0") &&
                 Sh("ip -n " + peer + " link set v0 up") && Sh("ip -n " + peer + " link set lo up");
        }
        return ok;
    }

    const std::string& client() const { return m_client; }
    // The namespace of peer i and its address.
    const std::string& peer(int i) const { return m_made[static_cast<size_t>(i) + 1]; }
    static std::string Address(int i) { return "10.79.0." + std::to_string(i + 2); }

    // Where namespaces cannot be made at all.
    static bool Possible()
    {
        const std::string probe = "plvnprobe" + std::to_string(std::random_device{}() % 1000000);
        if (!Sh("ip netns add " + probe)) return false;
        Sh("ip netns del " + probe);
        return true;
    }

private:
    std::string m_client;
    std::vector<std::string> m_made;
};

// A program run in the background that prints one line once it is ready ("ready"); closed
// (and so waited for) when the object goes, after the namespace's processes were killed.
class CPeerProgram
{
public:
    explicit CPeerProgram(const std::string& command) : m_pipe(popen(command.c_str(), "r"))
    {
        char line[64] = {};
        m_ready = m_pipe && std::fgets(line, sizeof line, m_pipe);
    }
    ~CPeerProgram()
    {
        if (m_pipe) pclose(m_pipe);
    }
    CPeerProgram(const CPeerProgram&) = delete;
    CPeerProgram& operator=(const CPeerProgram&) = delete;
    bool ready() const { return m_ready; }

private:
    std::FILE* m_pipe;
    bool m_ready = false;
};

// The calling thread's stay in another network namespace: a named one (`Join`) or a fresh one
// of its own (`JoinFresh`). The thread goes back to the namespace it came from with `Leave` or
// when the object goes, so that later tests of the program meet the machine's network again.
class CNetworkVisit
{
public:
    CNetworkVisit() = default;
    CNetworkVisit(const CNetworkVisit&) = delete;
    CNetworkVisit& operator=(const CNetworkVisit&) = delete;
    ~CNetworkVisit() { Leave(); }

    bool Join(const std::string& name)
    {
        if (!KeepOwn()) return false;
        const int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool joined = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
        if (!joined) Leave();
        return joined;
    }
    bool JoinFresh()
    {
        if (!KeepOwn()) return false;
        if (unshare(CLONE_NEWNET) == 0) return true;
        Leave();
        return false;
    }
    // Back to the namespace the thread came from; false when it cannot go back.
    bool Leave()
    {
        if (m_own < 0) return true;
        const bool back = setns(m_own, CLONE_NEWNET) == 0;
        close(m_own);
        m_own = -1;
        return back;
    }

private:
    bool KeepOwn()
    {
        if (m_own < 0) m_own = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        return m_own >= 0;
    }

    int m_own = -1;
};

} // namespace plvtest
