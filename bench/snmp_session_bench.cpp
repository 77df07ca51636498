// The request session against Net-SNMP's synchronous session API: 1,000 GETs one after another
// to the same snmpd on loopback through each, in the same run; and the memory one encode and
// decode of a message takes, against the size of the message.

#include "bench/counting_new.h"
#include "bench/netsnmp_sync.h"

#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/session/SessionDispatcher.h"
#include "devcomm/snmp/pms_create.h"
#include "devcomm/transport/DataGramSocket.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr const char* kSysName = "1.3.6.1.2.1.1.5.0";
constexpr const char* kNetSnmpSysName = ".1.3.6.1.2.1.1.5.0";
constexpr int kGets = 1000;

// One snmpd on a free loopback port for the whole run.
class CAgent
{
public:
    CAgent()
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("plvbench." + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_dir);
        std::ofstream(m_dir / "snmpd.conf") << "rocommunity public 127.0.0.1\nsysname plv-bench-agent\n";
        DataGramSocket* socket = nullptr;
        if (pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &socket) != 0) return;
        m_port = socket->get_bound_address()->get_port();
        socket->release();
        const std::string dir = m_dir.string();
        std::system(("timeout 900 env MIBS= snmpd -f -C -c " + dir + "/snmpd.conf -Lf /dev/null -p " + dir +
                     "/pid udp:127.0.0.1:" + std::to_string(m_port) + " >/dev/null 2>&1 &")
                        .c_str());
        for (int i = 0; i < 200; ++i) {
            std::ifstream pid(m_dir / "pid");
            if (pid >> m_pid && std::system(("env MIBS= snmpget -v2c -c public -t 0.1 -r 0 127.0.0.1:" +
                                             std::to_string(m_port) + " " + kSysName + " >/dev/null 2>&1")
                                                .c_str()) == 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_port = 0;
    }
    ~CAgent()
    {
        if (m_pid > 0) std::system(("kill " + std::to_string(m_pid)).c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    unsigned short port() const { return m_port; }

private:
    std::filesystem::path m_dir;
    unsigned short m_port = 0;
    long m_pid = 0;
};

CAgent& Agent()
{
    static CAgent agent;
    return agent;
}

IPmsSnmpTarget* Target(unsigned short port)
{
    IPmsCommunityTarget* target = pms_create_community_target(nullptr);
    (void)target->set_community("public");
    target->set_version(1);
    target->set_timeout(1000);
    target->set_retries(0);
    target->set_max_message_size(1400);
    IPmcNetworkAddress* address = pmc_create_network_address_from_text("127.0.0.1", port, nullptr);
    (void)target->set_address(address);
    address->release();
    return target;
}

void BM_RequestSession_1000Gets(benchmark::State& state)
{
    if (!Agent().port()) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    SessionDispatcher* dispatcher = pmc_create_session_dispatcher(nullptr);
    IPmsSnmpTarget* target = Target(Agent().port());
    IPmsPdu* pdu = pms_create_pdu(nullptr);
    (void)pdu->add(pms_create_oid_from_text(kSysName, nullptr), nullptr);
    IPmsVarBind* binding = pdu->get_varbind_list()->at(0);
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            // Each GET asks afresh, as a client's request does: a NULL value, not the last answer.
            pdu->set_type(0);
            binding->set_value(pms_create_value(0x05, nullptr));
            if (dispatcher->send_sync(pdu, target) != 0) {
                state.SkipWithError("a GET failed");
                break;
            }
        }
    }
    state.counters["gets_per_s"] = benchmark::Counter(kGets, benchmark::Counter::kIsIterationInvariantRate);
    pdu->destroy();
    target->destroy();
    dispatcher->destroy();
}
BENCHMARK(BM_RequestSession_1000Gets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NetSnmpSync_1000Gets(benchmark::State& state)
{
    if (!Agent().port() || !NetSnmpOpen(Agent().port(), "public")) {
        state.SkipWithError("snmpd did not start or the session did not open");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            if (!NetSnmpGet(kNetSnmpSysName)) {
                state.SkipWithError("a GET failed");
                break;
            }
        }
    }
    state.counters["gets_per_s"] = benchmark::Counter(kGets, benchmark::Counter::kIsIterationInvariantRate);
    NetSnmpClose();
}
BENCHMARK(BM_NetSnmpSync_1000Gets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One GET encoded and its answer decoded into the same PDU and target, as the session does.
void BM_EncodeDecode_Allocations(benchmark::State& state)
{
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    IPmsSnmpTarget* target = Target(161);
    IPmsPdu* request = pms_create_pdu(nullptr);
    request->set_type(0);
    (void)request->add(pms_create_oid_from_text(kSysName, nullptr), nullptr);
    // The agent's answer, made once by the encoder.
    IPmsPdu* answer = request->clone(nullptr);
    answer->set_type(2);
    answer->get_varbind_list()->at(0)->set_value(
        pms_create_value_from_text("plv-bench-agent", 0x04, nullptr));
    RawPacket* answerRaw = pmc_create_raw_packet(nullptr);
    (void)registry->encode(answer, target, answerRaw, nullptr);
    const size_t answerSize = answerRaw->remaining_size();
    size_t requestSize = 0;
    size_t bytes = 0;
    size_t blocks = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        request->set_type(0);
        g_counting = true;
        const size_t before = g_bytes.load(), blocksBefore = g_blocks.load();
        RawPacket* raw = pmc_create_raw_packet(nullptr);
        (void)registry->encode(request, target, raw, nullptr);
        requestSize = raw->remaining_size();
        raw->destroy();
        (void)answerRaw->set_read_position(0);
        (void)registry->decode(answerRaw, request, target, -1);
        bytes += g_bytes.load() - before;
        blocks += g_blocks.load() - blocksBefore;
        g_counting = false;
        ++rounds;
    }
    state.counters["message_bytes"] = static_cast<double>(requestSize + answerSize);
    state.counters["allocated_bytes"] = static_cast<double>(bytes) / static_cast<double>(rounds);
    state.counters["allocations"] = static_cast<double>(blocks) / static_cast<double>(rounds);
    state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(rounds) /
                              static_cast<double>(requestSize + answerSize);
    answerRaw->destroy();
    answer->destroy();
    request->destroy();
    target->destroy();
}
BENCHMARK(BM_EncodeDecode_Allocations);

// A BER element: the tag, the definite length (short form or two bytes) and the content.
std::string Element(unsigned char tag, const std::string& content)
{
    std::string out(1, static_cast<char>(tag));
    const size_t n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else {
        out += static_cast<char>(0x82);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + content;
}

// A v2c Response to community "public" with `count` copies of one binding's content.
std::string Answer(int count, const std::string& binding)
{
    std::string bindings;
    for (int i = 0; i < count; ++i) bindings += Element(0x30, binding);
    const std::string pdu = Element(0x02, std::string(1, '\0')) + Element(0x02, std::string(1, '\0')) +
                            Element(0x02, std::string(1, '\0')) + Element(0x30, bindings);
    return Element(0x30, Element(0x02, "\x01") + Element(0x04, "public") + Element(0xA2, pdu));
}

// An answer decoded into a PDU and a target made for it, as a broadcast's answers are (and as
// every answer is before it reaches the caller's PDU): the blocks and bytes asked of the heap
// against the datagram's size. Case 0 is the densest answer a datagram can hold, 330 bindings
// of an empty name and NULL in 2,012 bytes; case 1 a walk's answer, 100 texts of a table row.
void BM_FreshDecode_Allocations(benchmark::State& state)
{
    const std::string bytes = state.range(0) == 0
                                  ? Answer(330, Element(0x06, "") + Element(0x05, ""))
                                  : Answer(100, Element(0x06, "\x2B\x06\x01\x02\x01\x02\x02\x01\x02\x07") +
                                                    Element(0x04, "Ethernet adapter 7"));
    IPmsTranslatorRegistry* registry = pms_get_translator_registry();
    RawPacket* raw = pmc_create_raw_packet(nullptr);
    if (!raw->allocate(bytes.size())) {
        state.SkipWithError("no memory");
        return;
    }
    std::memcpy(raw->base(), bytes.data(), bytes.size());
    size_t allocated = 0;
    size_t blocks = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        (void)raw->set_read_position(0);
        g_counting = true;
        const size_t before = g_bytes.load(), blocksBefore = g_blocks.load();
        IPmsPdu* pdu = pms_create_pdu(nullptr);
        IPmsSnmpTarget* target = pms_create_snmp_target(0, nullptr);
        if (registry->decode(raw, pdu, target, -1) != 0) state.SkipWithError("the answer did not decode");
        allocated += g_bytes.load() - before;
        blocks += g_blocks.load() - blocksBefore;
        g_counting = false;
        pdu->destroy();
        target->destroy();
        ++rounds;
    }
    state.counters["message_bytes"] = static_cast<double>(bytes.size());
    state.counters["allocated_bytes"] = static_cast<double>(allocated) / static_cast<double>(rounds);
    state.counters["allocations"] = static_cast<double>(blocks) / static_cast<double>(rounds);
    state.counters["ratio"] =
        static_cast<double>(allocated) / static_cast<double>(rounds) / static_cast<double>(bytes.size());
    raw->destroy();
}
BENCHMARK(BM_FreshDecode_Allocations)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
