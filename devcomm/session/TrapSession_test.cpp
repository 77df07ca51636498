// Worker threads, the observer invoker and the trap session, with traps sent by Net-SNMP's
// snmptrap to the session's port on loopback.

#include "devcomm/session/TrapSession.h"

#include "devcomm/session/testhelpers/snmp_agent.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/address_text.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A body that polls the cancel flag.
class CPoller final : public IPmsRunnable
{
public:
    explicit CPoller(WorkerThread** self) : m_self(self) {}
    void run() override
    {
        ran = true;
        while (!(*m_self)->is_canceled()) turns.fetch_add(1);
    }
    void release() override { released = true; }
    std::atomic<bool> ran{false};
    std::atomic<long> turns{0};
    std::atomic<bool> released{false};

private:
    WorkerThread** m_self;
};

bool Stands(const CPoller& p)
{
    const long before = p.turns.load();
    std::this_thread::sleep_for(50ms);
    return p.turns.load() == before;
}

TEST(WorkerThreadTest, StatesAndTheirEdges)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> steps; // start, suspend, resume, cancel
        int state;                      // after the steps
        bool ran;                       // whether the body ran by the destruction
    } cases[] = {
        {"never started, destroyed", {}, WorkerThread::kNotStarted, false},
        {"cancel before start: a later start does nothing", {"cancel", "start"}, WorkerThread::kCancelRequested, false},
        {"started, cancelled", {"start", "cancel"}, WorkerThread::kCancelRequested, true},
        {"cancel of a suspended thread resumes it", {"start", "suspend", "cancel"}, WorkerThread::kCancelRequested, true},
        {"a second cancel changes nothing", {"cancel", "cancel", "start", "resume"}, WorkerThread::kCancelRequested, false},
        {"a cancelled thread ends once", {"start", "cancel", "resume", "cancel"}, WorkerThread::kCancelRequested, true},
        {"suspend and resume", {"start", "suspend", "resume", "cancel"}, WorkerThread::kCancelRequested, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerThread* thread = nullptr;
        auto* body = new CPoller(&thread);
        ASSERT_EQ(WorkerThread::create(body, 0, &thread), 0);
        EXPECT_EQ(thread->get_state(), WorkerThread::kNotStarted);
        EXPECT_EQ(thread->get_runnable(), body);
        for (const std::string step : c.steps) {
            if (step == "start") {
                thread->start();
                while (thread->get_state() == WorkerThread::kRunning && !body->ran) std::this_thread::yield();
            } else if (step == "suspend") {
                thread->suspend();
                EXPECT_EQ(thread->get_state(), WorkerThread::kSuspended);
                EXPECT_TRUE(Stands(*body));
            } else if (step == "resume") {
                thread->resume();
            } else {
                thread->cancel();
                EXPECT_TRUE(thread->is_canceled());
            }
        }
        // A started body may have ended already (state 1) once it saw the cancel; the state is
        // read once, as the body may end between two readings.
        const int state = thread->get_state();
        if (!c.ran || state != WorkerThread::kFinished) {
            EXPECT_EQ(state, c.state);
        }
        thread->join();
        if (c.ran) {
            EXPECT_EQ(thread->get_state(), WorkerThread::kFinished);
        }
        // Destruction returns, also for a thread that never ran.
        thread->destroy();
        EXPECT_EQ(body->ran.load(), c.ran);
        EXPECT_TRUE(body->released);
        delete body;
    }
}

// Records every trap it is given, as text.
class CRecorder final : public IPmsTrapObserver
{
public:
    void on_trap(IPmsSnmpPacket* trap) override
    {
        std::lock_guard guard(m_lock);
        const IPmsPdu* pdu = trap->get_pdu();
        char agent[kPmcIpv4ValueTextSize];
        std::string text = plvtest::OidText(pdu->get_enterprise()) + " agent " +
                           pmc_format_ipv4_value(agent, pdu->get_agent_address()) + " time " +
                           std::to_string(pdu->get_time_stamp()->get_uint32(nullptr)) + " " + plvtest::AnswerText(pdu);
        const IPmcNetworkAddress* from = trap->get_target()->get_address();
        text += " from " + std::string(from ? from->get_address_text() : "?");
        m_traps.push_back(text);
        m_arrived.notify_all();
        if (m_detach_self) m_session->detach(this);
        if (m_detach_other) m_session->detach(m_detach_other);
    }
    std::vector<std::string> WaitFor(size_t n)
    {
        std::unique_lock guard(m_lock);
        m_arrived.wait_for(guard, plvtest::kLongWait, [&] { return m_traps.size() >= n; });
        return m_traps;
    }
    std::vector<std::string> Now()
    {
        std::lock_guard guard(m_lock);
        return m_traps;
    }

    TrapSession* m_session = nullptr;
    bool m_detach_self = false;
    IPmsTrapObserver* m_detach_other = nullptr;

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::string> m_traps;
};

class TrapSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!plvtest::Sh("command -v snmptrap")) GTEST_SKIP() << "snmptrap (Debian package snmp) is not installed";
        m_threads = Threads();
        int status = -1;
        m_session = TrapSession::create(IPmcNetworkAddress::kProtocolIPv4, 0, &status);
        ASSERT_EQ(status, 0);
        ASSERT_NE(m_session, nullptr);
        m_port = m_session->get_bound_address()->get_port();
    }
    void TearDown() override
    {
        if (m_session) m_session->destroy();
        // Nothing of the session is left running.
        EXPECT_TRUE(plvtest::WaitUntil([&] { return Threads() == m_threads; }))
            << Threads() << " threads, " << m_threads << " before";
    }
    static int Threads()
    {
        int n = 0;
        if (DIR* d = opendir("/proc/self/task")) {
            while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
            closedir(d);
        }
        return n;
    }
    // The bytes waiting in the session's socket, from the kernel's table of UDP sockets; -1 when
    // the socket is not listed.
    long QueuedBytes() const
    {
        std::ifstream table("/proc/net/udp");
        std::string line;
        char port[8];
        std::snprintf(port, sizeof port, ":%04X", unsigned(m_port));
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            if (local.size() < 5 || local.compare(local.size() - 5, 5, port) != 0) continue;
            // tx_queue:rx_queue, both hexadecimal.
            const size_t colon = queues.find(':');
            if (colon == std::string::npos) return -1;
            return std::stol(queues.substr(colon + 1), nullptr, 16);
        }
        return -1;
    }
    // snmptrap -v 1 to the session's port; `rest` is generic, specific, uptime and bindings.
    void Send(const std::string& enterprise, const std::string& agent, const std::string& rest)
    {
        ASSERT_TRUE(plvtest::Sh("env MIBS= snmptrap -v 1 -c public 127.0.0.1:" + std::to_string(m_port) + " " +
                                enterprise + " " + agent + " " + rest));
    }

    TrapSession* m_session = nullptr;
    USHORT m_port = 0;
    int m_threads = 0;
};

TEST_F(TrapSessionTest, TrapsReachEveryObserverAsSent)
{
    CRecorder a, b;
    ASSERT_EQ(m_session->attach(&a), 0);
    ASSERT_EQ(m_session->attach(&b), 0);
    ASSERT_EQ(m_session->attach(&b), 0);
    EXPECT_EQ(m_session->attach(nullptr), -2);
    EXPECT_EQ(m_session->detach(nullptr), -2);
    m_session->start();
    // Enterprise-specific (generic 6) and a generic one (3, linkUp), each with its own agent
    // address, which is not where it came from.
    Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 17 12345 1.3.6.1.2.1.1.5.0 s printer-7 1.3.6.1.2.1.2.2.1.1.2 i 2");
    Send("1.3.6.1.4.1.53303.5", "192.0.2.9", "3 0 777");
    const std::vector<std::string> expected = {
        "1.3.6.1.4.1.53303.5.0.17 agent 10.1.2.3 time 12345 .1.3.6.1.2.1.1.5.0 \"printer-7\"\n"
        ".1.3.6.1.2.1.2.2.1.1.2 2\n from 127.0.0.1",
        // A generic trap in the codec's form: snmpTraps.0 and the generic code + 1.
        "1.3.6.1.6.3.1.1.5.0.4 agent 192.0.2.9 time 777  from 127.0.0.1"};
    EXPECT_EQ(a.WaitFor(2), expected);
    // Attached twice: called twice for each.
    const std::vector<std::string> twice = b.WaitFor(4);
    ASSERT_EQ(twice.size(), 4u);
    EXPECT_EQ(twice[0], expected[0]);
    EXPECT_EQ(twice[1], expected[0]);
    // One detach removes both entries.
    ASSERT_EQ(m_session->detach(&b), 0);
    Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 1 1");
    EXPECT_EQ(a.WaitFor(3).size(), 3u);
    EXPECT_EQ(b.Now().size(), 4u);
    // Cancel ends the receive loop within a second.
    const auto begun = std::chrono::steady_clock::now();
    m_session->cancel();
    m_session->join();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 1500ms);
}

TEST_F(TrapSessionTest, ObserversMayDetachDuringTheirCall)
{
    CRecorder first, second, third;
    first.m_session = second.m_session = m_session;
    first.m_detach_self = true;          // goes after its first trap
    first.m_detach_other = &second;      // and takes the next observer of the round with it
    ASSERT_EQ(m_session->attach(&first), 0);
    ASSERT_EQ(m_session->attach(&second), 0);
    ASSERT_EQ(m_session->attach(&third), 0);
    m_session->start();
    Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 1 1");
    Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 2 2");
    EXPECT_EQ(third.WaitFor(2).size(), 2u);
    EXPECT_EQ(first.Now().size(), 1u);
    EXPECT_EQ(second.Now().size(), 0u) << "an observer detached in the round was still called";
}

TEST_F(TrapSessionTest, WithoutObserversEveryTrapIsTakenAndBadDatagramsAreSkipped)
{
    m_session->start();
    // Not a message, and a message that is no trap: neither ends the loop.
    ASSERT_TRUE(plvtest::Sh("bash -c 'printf garbage > /dev/udp/127.0.0.1/" + std::to_string(m_port) + "'"));
    // The request goes unanswered (snmpget fails with its time-out).
    EXPECT_FALSE(plvtest::Sh("env MIBS= snmpget -v1 -c public -t 0.2 -r 0 127.0.0.1:" + std::to_string(m_port) +
                             " 1.3.6.1.2.1.1.5.0"));
    for (int i = 0; i < 5; ++i) Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 1 1");
    // Once the socket holds none of them, the loop has read them all; the last one read may
    // still be in hand while the observer attaches, so it may see that one, but no queue.
    ASSERT_TRUE(plvtest::WaitUntil([&] { return QueuedBytes() == 0; }));
    CRecorder late;
    ASSERT_EQ(m_session->attach(&late), 0);
    Send("1.3.6.1.4.1.53303.5", "10.1.2.3", "6 9 9");
    std::vector<std::string> got = late.WaitFor(1);
    if (got.size() == 1 && got[0].rfind("1.3.6.1.4.1.53303.5.0.9 ", 0) != 0) got = late.WaitFor(2);
    ASSERT_GE(got.size(), 1u);
    ASSERT_LE(got.size(), 2u) << "traps taken without observers were kept for a later one";
    EXPECT_EQ(got.back().rfind("1.3.6.1.4.1.53303.5.0.9 ", 0), 0u) << got.back();
}

TEST_F(TrapSessionTest, DestroyedWithoutStartOrCancel)
{
    // TearDown destroys the session, which never started: it must return and leave nothing.
}

// The 201st event waits for a free slot until the delivery thread takes one.
TEST(ObserverInvokerTest, TheQueueHoldsTwoHundredEvents)
{
    auto* invoker = new ObserverInvoker;
    ASSERT_EQ(invoker->init(), 0);
    ASSERT_EQ(invoker->create_thread(nullptr, 0), 0);
    std::atomic<int> posted{0};
    std::thread poster([&] {
        for (int i = 0; i < 201; ++i) {
            IPmsSnmpPacket* trap = pms_create_snmp_packet(nullptr);
            ASSERT_EQ(invoker->post(new ObserverEvent(ObserverEvent::kFireTrap, trap)), 0);
            ++posted;
        }
    });
    while (posted.load() < 200) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(posted.load(), 200) << "the queue took a 201st event";
    invoker->start();
    poster.join();
    EXPECT_EQ(posted.load(), 201);
    // An event of another kind is dropped; the loop goes on to the end event.
    ASSERT_EQ(invoker->post(new ObserverEvent(7, pms_create_snmp_packet(nullptr))), 0);
    ASSERT_EQ(invoker->post(new ObserverEvent(ObserverEvent::kDestroy, nullptr)), 0);
    invoker->join();
    EXPECT_EQ(invoker->get_state(), WorkerThread::kFinished);
    invoker->destroy();
}

} // namespace
