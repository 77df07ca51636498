#pragma once
// Test support for the request session: a real SNMP agent (Net-SNMP's snmpd) started on a free
// loopback port with a configuration the test writes, the command-line tools' view of the same
// requests, and a relay between the session and the agent that counts, drops, delays and
// forges datagrams.

#include "devcomm/session/testhelpers/shell.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/testhelpers/codec_support.h"
#include "devcomm/transport/DataGramSocket.h"

#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plvtest {

// The objects every test agent serves besides its own system group: a few of the printer MIB
// (general printer name, the writable console-local setting, a supply level, a long text) and
// of the host resources MIB (device description and printer status), as static overrides.
inline std::string AgentObjects()
{
    return "sysname plv-test-agent\n"
           "syslocation Test bench\n"
           "override .1.3.6.1.2.1.43.5.1.1.16.1 octet_str \"Sample printer\"\n"
           "override -rw .1.3.6.1.2.1.43.5.1.1.3.1 integer 3\n"
           "override .1.3.6.1.2.1.43.11.1.1.9.1.1 integer 4200\n"
           "override .1.3.6.1.2.1.43.11.1.1.9.1.2 integer 3900\n"
           "override .1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"Sample laser printer\"\n"
           "override .1.3.6.1.2.1.25.3.5.1.1.1 integer 3\n";
}

// The identifiers of the objects above, in the dotted form the requests take.
inline constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
inline constexpr const char* kSysLocation = "1.3.6.1.2.1.1.6.0";
inline constexpr const char* kSysObjectId = "1.3.6.1.2.1.1.2.0";
inline constexpr const char* kPrinterName = "1.3.6.1.2.1.43.5.1.1.16.1";
inline constexpr const char* kConsoleLocal = "1.3.6.1.2.1.43.5.1.1.3.1";
inline constexpr const char* kSupplyLevel = "1.3.6.1.2.1.43.11.1.1.9.1.1";
inline constexpr const char* kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
inline constexpr const char* kPrinterStatus = "1.3.6.1.2.1.25.3.5.1.1.1";

// One snmpd on 127.0.0.1 (or, with a namespace, on every address of that namespace). It runs
// in the foreground under `timeout`, so that it ends even when the test process dies, and is
// stopped by its pid in the destructor. `Start` answers false where snmpd is missing.
class CSnmpAgent
{
public:
    CSnmpAgent() = default;
    CSnmpAgent(const CSnmpAgent&) = delete;
    CSnmpAgent& operator=(const CSnmpAgent&) = delete;
    ~CSnmpAgent() { Stop(); }

    // Starts the agent with communities "public" (read) and "private" (write) and the given
    // configuration lines, on 127.0.0.1 (of the namespace, when one is named) and `port` (0: a
    // free one); `options` are further options of snmpd's command line.
    bool Start(const std::string& config = AgentObjects(), const std::string& netns = "", USHORT port = 0,
               const std::string& options = "")
    {
        if (!Sh("command -v snmpd")) return false;
        static std::atomic<int> counter{0};
        m_dir = Root() + "/agent" + std::to_string(counter++);
        std::filesystem::create_directories(m_dir);
        // An agent on another loopback address is asked from 127.0.0.1 or its own address.
        const std::string source = !netns.empty() ? "" : m_host == "127.0.0.1" ? " 127.0.0.1" : " 127.0.0.0/8";
        // Its persistent files (the users it made, its engine's boots) stay in its own folder.
        std::filesystem::create_directories(m_dir + "/persist");
        WriteHostFile(m_dir + "/snmpd.conf", "[snmp] persistentDir " + m_dir +
                                                 "/persist\nrocommunity public" + source +
                                                 "\nrwcommunity private" + source + "\n" + config);
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = port ? port : FreePort();
            const std::string prefix = netns.empty() ? "" : "ip netns exec " + netns + " ";
            const std::string listen = "udp:" + m_host + ":";
            std::filesystem::remove(m_dir + "/pid");
            std::system((prefix + "timeout 120 env MIBS= SNMP_PERSISTENT_DIR=" + m_dir +
                         "/persist snmpd -f -C " + options + " -c " + m_dir + "/snmpd.conf -Lf " + m_dir +
                         "/log -p " + m_dir + "/pid " + listen + std::to_string(m_port) +
                         " >/dev/null 2>&1 &")
                            .c_str());
            m_netns = netns;
            if (WaitReady()) return true;
            Stop();
        }
        return false;
    }

    void Stop()
    {
        if (m_pid.empty()) return;
        Sh("kill " + m_pid);
        for (int i = 0; i < 100 && Sh("kill -0 " + m_pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_pid.clear();
    }

    // The loopback address a later Start listens on (at first 127.0.0.1).
    void SetHost(const std::string& host) { m_host = host; }
    USHORT port() const { return m_port; }
    const std::string& dir() const { return m_dir; }
    const std::string& host() const { return m_host; }
    std::string endpoint() const { return m_host + ":" + std::to_string(m_port); }

    // A free UDP port of the loopback, as the system hands one out.
    static USHORT FreePort()
    {
        DataGramSocket* socket = nullptr;
        if (pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &socket) != 0) return 0;
        const USHORT port = socket->get_bound_address()->get_port();
        socket->release();
        return port;
    }

private:
    bool WaitReady()
    {
        const std::string prefix = m_netns.empty() ? "" : "ip netns exec " + m_netns + " ";
        const std::string host = m_host + ":";
        for (int i = 0; i < 100; ++i) {
            bool ok = false;
            const std::string pid = ReadHostFile(m_dir + "/pid", &ok);
            if (ok && !pid.empty()) m_pid = std::to_string(std::atoi(pid.c_str()));
            if (!m_pid.empty() && Sh(prefix + "env MIBS= snmpget -v2c -c public -t 0.1 -r 0 " + host +
                                     std::to_string(m_port) + " 1.3.6.1.2.1.1.5.0"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string m_dir;
    std::string m_pid;
    std::string m_netns;
    std::string m_host = "127.0.0.1";
    USHORT m_port = 0;
};

// A PDU's bindings as Net-SNMP's tools print them with -Onqt: ".<name> <value>", one a line.
inline std::string AnswerText(const IPmsPdu* pdu)
{
    std::string out;
    const IPmsVarBindList* list = pdu->get_varbind_list();
    for (size_t i = 0; list && i < list->count(); ++i) {
        const IPmsVarBind* b = list->at(i);
        out += "." + OidText(b->get_oid()) + " ";
        IPmsValue* v = b->get_value();
        switch (v->get_type()) {
        case NPmsTag::kOctetString: {
            size_t length = 0;
            const unsigned char* bytes = v->get_bytes(&length, nullptr);
            out += "\"" + std::string(reinterpret_cast<const char*>(bytes), length) + "\"";
            break;
        }
        case NPmsTag::kOid:
            out += "." + OidText(v->get_oid());
            break;
        case NPmsTag::kNoSuchObject:
            out += "No Such Object available on this agent at this OID";
            break;
        case NPmsTag::kNoSuchInstance:
            out += "No Such Instance currently exists at this OID";
            break;
        case NPmsTag::kEndOfMibView:
            out += "No more variables left in this MIB View (It is past the end of the MIB tree)";
            break;
        default: {
            CPmcByteString* text = v->to_text(nullptr);
            out += text && text->data() ? text->data() : "";
            if (text) text->destroy();
        }
        }
        out += "\n";
    }
    return out;
}

// A community target for `endpoint` ("address" and port).
inline CCommunityPtr AgentTarget(const char* host, USHORT port, const char* community, int version,
                                 int timeoutMs = 300, int retries = 0, unsigned maxSize = 1400)
{
    CCommunityPtr target = Community(community, version, maxSize);
    target->set_timeout(timeoutMs);
    target->set_retries(retries);
    IPmcNetworkAddress* address = pmc_create_network_address_from_text(host, port, nullptr);
    EXPECT_NE(address, nullptr);
    if (address) {
        EXPECT_EQ(target->set_address(address), 0);
        address->release();
    }
    return target;
}

// Sits between a session and the agent on a loopback port of its own. Each datagram from the
// session is counted and handed to the policy, which says what to do with it; the agent's
// answer to a forwarded request goes back to the session from the relay's port.
class CRelay
{
public:
    enum class EAction
    {
        kForward, // to the agent, and its answer back
        kDrop,
        kHold, // forward, but keep the answer until the next request arrives, then send both
    };
    // Called on the relay's thread with the request's index (from 0) and bytes.
    using CPolicy = std::function<EAction(int index, const Bytes& request)>;
    // Called on the relay's thread with the agent's answer before it goes back; may send
    // datagrams of its own to the session first.
    using CAnswerHook = std::function<void(Bytes& answer, const IPmcNetworkAddress* session)>;

    // `agentWaitMs`: how long the relay waits for the agent's answer to a forwarded request
    // before it takes the next request (an agent that never answers holds the relay that long).
    CRelay(USHORT agentPort, CPolicy policy, CAnswerHook hook = nullptr, int agentWaitMs = 100)
        : m_policy(std::move(policy)), m_hook(std::move(hook)), m_agentWaitMs(agentWaitMs)
    {
        EXPECT_EQ(pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &m_front), 0);
        EXPECT_EQ(pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &m_back), 0);
        m_agent = pmc_create_network_address_from_text("127.0.0.1", agentPort, nullptr);
        m_thread = std::thread([this] { Run(); });
    }
    ~CRelay()
    {
        m_stop = true;
        m_thread.join();
        if (m_held) m_held->release();
        m_agent->release();
        m_front->release();
        m_back->release();
    }
    USHORT port() const { return m_front->get_bound_address()->get_port(); }
    int requests() const { return m_count.load(); }
    DataGramSocket* front() { return m_front; }

private:
    void Run()
    {
        unsigned char buffer[4096];
        while (!m_stop) {
            int received = 0;
            IPmcNetworkAddress* from = nullptr;
            if (m_front->receive(buffer, sizeof buffer, 50, &received, &from) != 0) continue;
            const Bytes request(buffer, buffer + received);
            const int index = m_count++;
            const EAction action = m_policy ? m_policy(index, request) : EAction::kForward;
            Bytes answer;
            if (action != EAction::kDrop && (m_back->send(request.data(), request.size(), m_agent) == 0)) {
                IPmcNetworkAddress* agent = nullptr;
                if (m_back->receive(buffer, sizeof buffer, m_agentWaitMs, &received, &agent) == 0) {
                    answer.assign(buffer, buffer + received);
                    agent->release();
                }
            }
            if (m_held) {
                (void)m_front->send(m_heldAnswer.data(), m_heldAnswer.size(), m_held);
                m_held->release();
                m_held = nullptr;
            }
            if (action == EAction::kHold && !answer.empty()) {
                m_held = from;
                m_heldAnswer = answer;
                continue;
            }
            if (!answer.empty()) {
                if (m_hook) m_hook(answer, from);
                (void)m_front->send(answer.data(), answer.size(), from);
            }
            from->release();
        }
    }

    CPolicy m_policy;
    CAnswerHook m_hook;
    int m_agentWaitMs;
    DataGramSocket* m_front = nullptr;
    DataGramSocket* m_back = nullptr;
    IPmcNetworkAddress* m_agent = nullptr;
    IPmcNetworkAddress* m_held = nullptr;
    Bytes m_heldAnswer;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_count{0};
    std::thread m_thread;
};

} // namespace plvtest
