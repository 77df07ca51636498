// The device-communication library's status read and walk against Net-SNMP's GETBULK walk of the
// same objects, in one run against one snmpd with the sample printer's tables on 127.0.0.2:161
// (in a network namespace of the run's own: the C interface fixes port 161; needs root), over
// community SNMP and SNMPv3 authPriv (SHA and AES). The library speaks SNMPv1 with a community
// (its runs are named "v1"); Net-SNMP's GETBULK needs v2c (named "v2c"):
//   StatusReadPsw: every count call of plvcomm's C interface, jobs included, the library
//     loaded by file name as its callers load it;
//   StatusReadNetSnmp: snmpbulkwalk's walk, in-process, of the same columns (and of the tables
//     the job texts and character sets come from);
//   StatusReadPrograms: the same objects read by Net-SNMP's own programs, as a user reads
//     them: snmpbulkwalk of each column and one snmpget of the objects the status read asks by
//     GET, each a process of its own (its start and engine discovery included);
//   PrinterMibGetData / PrinterMibNetSnmp / PrinterMibProgram: the Printer MIB
//     ("1.3.6.1.2.1.43") walked through the get-data client, by Net-SNMP's GETBULK walk
//     in-process and by the snmpbulkwalk program.
// Each reports the objects it read and the round trips the agent counted (its snmpInPkts,
// 1.3.6.1.2.1.11.1.0, read before and after, the reads themselves taken off).
//   Discovery/N: one search by broadcast through the C interface over N printers' agents (N of
//     2, 8 and 16), each in a network namespace of its own on a bridge of the run's client
//     namespace (made by the benchmark and removed when it ends; needs root), each found in one
//     collection window of (retries + 1) x time-out.

#include "bench/netsnmp_walk.h"

#include "devcomm/api/CPSWLibrary.h"
#include "devcomm/session/testhelpers/snmp_netns.h"
#include "devcomm/snmp/IPmcGetData.h"
#include "devcomm/snmp/pms_create.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kHost = "127.0.0.2";
const CNetSnmpUser kUser = {"plvshaaes", "sha-auth-phrase-1", "aes-priv-phrase-1"};

// The agent, in a network of the process's own, for the whole run.
class CAgent
{
public:
    CAgent()
    {
        if (unshare(CLONE_NEWNET) != 0 || std::system("ip link set lo up") != 0) return;
        m_dir = std::filesystem::temp_directory_path() / ("plvcommbench." + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_dir / "persist");
        std::filesystem::create_directories(m_dir / "tools");
        const std::string dir = m_dir.string();
        std::filesystem::copy_file(std::string(PLV_SOURCE_DIR) + "/devcomm/api/testdata/sample_printer.table",
                                   m_dir / "table");
        std::ofstream conf(m_dir / "snmpd.conf");
        conf << "[snmp] persistentDir " << dir << "/persist\nrocommunity public 127.0.0.0/8\n"
             << "sysobjectid .1.3.6.1.4.1.53303.5.0.1.2\nengineID plvcommbench\n"
             << "createUser plvshaaes SHA \"sha-auth-phrase-1\" AES \"aes-priv-phrase-1\"\nrouser plvshaaes priv\n";
        for (const char* s : {".1.3.6.1.2.1.25", ".1.3.6.1.2.1.43", ".1.3.6.1.4.1.253", ".1.3.6.1.4.1.297"})
            conf << "pass_persist " << s << " " << PLV_PASS_TABLE << " " << s << " " << dir << "/table " << dir
                 << "/log\n";
        conf.close();
        std::system(("SNMP_PERSISTENT_DIR=" + dir + "/persist timeout 1800 env MIBS= snmpd -f -C -c " + dir +
                     "/snmpd.conf -Lf /dev/null -p " + dir +
                     "/pid -I -hr_system,hrh_storage,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,"
                     "hr_partition,hrh_filesys udp:127.0.0.2:161 >/dev/null 2>&1 &")
                        .c_str());
        for (int i = 0; i < 200; ++i) {
            std::ifstream pid(m_dir / "pid");
            if (pid >> m_pid &&
                std::system("env MIBS= snmpbulkwalk -v2c -c public -t 1 -r 0 127.0.0.2 .1.3.6.1.2.1.43 "
                            ".1.3.6.1.4.1.253 .1.3.6.1.4.1.297 .1.3.6.1.2.1.25 >/dev/null 2>&1") == 0) {
                m_ready = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~CAgent()
    {
        if (m_pid > 0) std::system(("kill " + std::to_string(m_pid)).c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    bool ready() const { return m_ready; }
    // Where Net-SNMP's programs keep what they store between runs.
    std::string toolDir() const { return (m_dir / "tools").string(); }

    // The agent's snmpInPkts through a v2c tool (never timed).
    long InPackets() const
    {
        std::FILE* pipe = popen("env MIBS= snmpget -v2c -c public -Oqv -t 1 -r 0 127.0.0.2 1.3.6.1.2.1.11.1.0 "
                                "2>/dev/null",
                                "r");
        long value = -1;
        if (pipe) {
            if (std::fscanf(pipe, "%ld", &value) != 1) value = -1;
            pclose(pipe);
        }
        return value;
    }

private:
    std::filesystem::path m_dir;
    long m_pid = 0;
    bool m_ready = false;
};

CAgent& Agent()
{
    static CAgent agent;
    return agent;
}

// Round trips per iteration from the agent's counter (each read of it is one packet).
class CRoundTrips
{
public:
    CRoundTrips() : m_before(Agent().InPackets()) {}
    void Report(benchmark::State& state) const
    {
        const long after = Agent().InPackets();
        if (m_before < 0 || after < 0 || state.iterations() == 0) return;
        state.counters["round_trips"] = static_cast<double>(after - m_before - 1) / static_cast<double>(state.iterations());
    }

private:
    long m_before;
};

// Net-SNMP's program `tool` run as a user runs it (its own process, reading no configuration of
// the machine), over v2c or as the SNMPv3 user, with `arguments` after the agent's address: the
// lines it printed (one an object with -Oqn), or -1 when it failed.
int RunTool(const char* tool, bool v3, const std::string& arguments)
{
    const std::string security = v3 ? "-v3 -l authPriv -u " + kUser.name + " -a SHA -A " + kUser.authPhrase +
                                          " -x AES -X " + kUser.privPhrase
                                    : std::string("-v2c -c public");
    const std::string command = std::string("env MIBS= SNMPCONFPATH=/nonexistent SNMP_PERSISTENT_DIR=") +
                                Agent().toolDir() + " " + tool + " " + security + " -Oqn -t 2 -r 0 " + kHost + " " +
                                arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    int lines = 0;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        if (std::strchr(buffer, '\n')) ++lines;
    return pclose(pipe) == 0 ? lines : -1;
}

// The columns the status readers walk, and the tables of the job texts and character sets.
const char* const kStatusColumns[] = {
    "1.3.6.1.2.1.25.2.3.1.2", "1.3.6.1.2.1.25.2.3.1.4", "1.3.6.1.2.1.25.2.3.1.5", "1.3.6.1.2.1.25.2.3.1.3",
    "1.3.6.1.2.1.25.3.2.1.2", "1.3.6.1.2.1.25.3.2.1.5", "1.3.6.1.2.1.25.3.2.1.3", "1.3.6.1.2.1.43.8.2.1",
    "1.3.6.1.4.1.297.2.9999.43.8.2.1.2", "1.3.6.1.2.1.43.9.2.1.2", "1.3.6.1.2.1.43.9.2.1.6",
    "1.3.6.1.2.1.43.9.2.1.7", "1.3.6.1.2.1.43.9.2.1.12", "1.3.6.1.2.1.43.11.1.1.5", "1.3.6.1.2.1.43.11.1.1.6",
    "1.3.6.1.2.1.43.11.1.1.7", "1.3.6.1.2.1.43.11.1.1.8", "1.3.6.1.2.1.43.11.1.1.9", "1.3.6.1.2.1.43.18.1.1",
    "1.3.6.1.4.1.253.8.59", "1.3.6.1.4.1.253.8.51.3.1.1.1", "1.3.6.1.4.1.253.8.51.4.1.1.7",
    "1.3.6.1.4.1.253.8.51.5.1.1.4",
};

// The objects the status read asks by GET on the sample printer: the vendor character set and
// the texts its jobs name.
const char* const kStatusGets[] = {
    "1.3.6.1.4.1.253.8.51.4.1.1.7.1.2",     "1.3.6.1.4.1.253.8.51.5.1.1.4.3.1.17",
    "1.3.6.1.4.1.253.8.51.5.1.1.4.3.2.17", "1.3.6.1.4.1.253.8.51.5.1.1.4.3.3.17",
    "1.3.6.1.4.1.253.8.51.5.1.1.4.3.4.17",
};

void StatusReadPsw(benchmark::State& state, bool v3)
{
    if (!Agent().ready()) {
        state.SkipWithError("the agent did not start on 127.0.0.2:161 (needs root)");
        return;
    }
    CPSWLibrary psw;
    PSWSession s = nullptr;
    PSWSnmpV3Settings settings = {};
    if (v3) {
        std::strcpy(settings.user_name, kUser.name.c_str());
        settings.security_level = 2;
        settings.auth_protocol = 2;
        settings.priv_protocol = 2;
        std::strcpy(settings.auth_pass_phrase, kUser.authPhrase.c_str());
        std::strcpy(settings.priv_pass_phrase, kUser.privPhrase.c_str());
    }
    if (!psw.Load(std::string(PLV_COMM_MODULE)) || psw.PSWInit(&s) != 0 ||
        psw.PSWCommandString(s, "CmdSetCommunityGetOption", "public") != 0 ||
        psw.PSWInitDeviceEx(s, kHost, 1, v3 ? 2 : 0, &settings, 2000, 0) != 0) {
        state.SkipWithError("the session did not bind");
        return;
    }
    PFN_PSWGetNumberOfTonerInfo counts[] = {psw.PSWGetNumberOfStorageInfo,     psw.PSWGetNumberOfDeviceInfo,
                                            psw.PSWGetNumberOfInputTrayInfo,   psw.PSWGetNumberOfInputTrayInfoEx,
                                            psw.PSWGetNumberOfOutputTrayInfo,  psw.PSWGetNumberOfTonerInfo,
                                            psw.PSWGetNumberOfAlertInfo};
    INT32 records = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        records = 0;
        for (auto count : counts) {
            INT32 n = 0;
            if (count(s, &n) != 0) state.SkipWithError("a count failed");
            records += n;
        }
        INT32 jobs = 0;
        if (psw.PSWGetNumberOfJobInfo(s, 0, &jobs) != 0) state.SkipWithError("the job count failed");
        records += jobs;
    }
    trips.Report(state);
    state.counters["records"] = records;
    psw.PSWUnInit(s);
}

void StatusReadNetSnmp(benchmark::State& state, bool v3)
{
    if (!Agent().ready() || !NetSnmpWalkOpen(kHost, 161, "public", v3 ? &kUser : nullptr)) {
        state.SkipWithError("the agent did not start or the session did not open");
        return;
    }
    int objects = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        objects = 0;
        for (const char* column : kStatusColumns) {
            const int n = NetSnmpBulkWalk(column);
            if (n < 0) state.SkipWithError("a walk failed");
            objects += n;
        }
    }
    trips.Report(state);
    state.counters["objects"] = objects;
    NetSnmpWalkClose();
}

void PrinterMibGetData(benchmark::State& state, bool v3)
{
    if (!Agent().ready()) {
        state.SkipWithError("the agent did not start on 127.0.0.2:161 (needs root)");
        return;
    }
    PmcSnmpV3ParameterBlock user;
    user.user_name = kUser.name.c_str();
    user.security_level = 2;
    user.auth_protocol = 2;
    user.priv_protocol = 2;
    user.auth_pass_phrase = kUser.authPhrase.c_str();
    user.priv_pass_phrase = kUser.privPhrase.c_str();
    int objects = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        IPmcGetData* client = pmc_create_get_data(nullptr);
        IPmsPduList* rows = pms_create_pdu_list(nullptr);
        if (client->init(kHost, IPmcNetworkAddress::kProtocolIPv4, 161, v3 ? kPmcVersionSnmpV3 : 0, &user, 2000, 0,
                         0) != 0 ||
            client->add_oid_string("1.3.6.1.2.1.43", false) != 0 || client->get_data(rows, "1.3.6.1.2.1.43") != 0)
            state.SkipWithError("the walk failed");
        objects = static_cast<int>(rows->count());
        rows->destroy();
        client->destroy();
    }
    trips.Report(state);
    state.counters["objects"] = objects;
}

void PrinterMibNetSnmp(benchmark::State& state, bool v3)
{
    if (!Agent().ready() || !NetSnmpWalkOpen(kHost, 161, "public", v3 ? &kUser : nullptr)) {
        state.SkipWithError("the agent did not start or the session did not open");
        return;
    }
    int objects = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        objects = NetSnmpBulkWalk("1.3.6.1.2.1.43");
        if (objects < 0) state.SkipWithError("the walk failed");
    }
    trips.Report(state);
    state.counters["objects"] = objects;
    NetSnmpWalkClose();
}

// The status read's objects through Net-SNMP's programs: snmpbulkwalk of each column (the
// program walks one subtree a run) and one snmpget of the objects the status read asks by GET.
void StatusReadPrograms(benchmark::State& state, bool v3)
{
    if (!Agent().ready()) {
        state.SkipWithError("the agent did not start on 127.0.0.2:161 (needs root)");
        return;
    }
    std::string gets;
    for (const char* name : kStatusGets) gets += std::string(" ") + name;
    int objects = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        objects = 0;
        for (const char* column : kStatusColumns) {
            const int n = RunTool("snmpbulkwalk", v3, column);
            if (n < 0) state.SkipWithError("a walk failed");
            objects += n;
        }
        const int got = RunTool("snmpget", v3, gets);
        if (got < 0) state.SkipWithError("the GET failed");
        objects += got;
    }
    trips.Report(state);
    state.counters["objects"] = objects;
    state.counters["processes"] = static_cast<double>(std::size(kStatusColumns) + 1);
}

void PrinterMibProgram(benchmark::State& state, bool v3)
{
    if (!Agent().ready()) {
        state.SkipWithError("the agent did not start on 127.0.0.2:161 (needs root)");
        return;
    }
    int objects = 0;
    CRoundTrips trips;
    for (auto _ : state) {
        objects = RunTool("snmpbulkwalk", v3, "1.3.6.1.2.1.43");
        if (objects < 0) state.SkipWithError("the walk failed");
    }
    trips.Report(state);
    state.counters["objects"] = objects;
}

// Printers' agents on a bridge, one namespace each: snmpd on 127.0.0.1:1161 of its namespace
// behind a relay on 161 (snmpd answers a broadcast from the broadcast address, which the system
// refuses). Everything goes with the object: the bridge kills what runs in the namespaces and
// removes them, the relays' pipes are closed after that.
class CPrinterNetwork
{
public:
    explicit CPrinterNetwork(int printers)
    {
        if (!plvtest::CNamespaceBridge::Possible() || !m_net.Make(printers)) return;
        m_dir = std::filesystem::temp_directory_path() / ("plvcommfind." + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_dir);
        for (int i = 0; i < printers; ++i) {
            const std::string dir = (m_dir / std::to_string(i)).string();
            std::filesystem::create_directories(dir + "/persist");
            std::ofstream(dir + "/snmpd.conf") << "[snmp] persistentDir " << dir
                                               << "/persist\nrocommunity public\nsysname printer-" << i
                                               << "\nsysobjectid .1.3.6.1.4.1.53303.5.0.1.2\n";
            const std::string exec = "ip netns exec " + m_net.peer(i) + " ";
            std::system((exec + "timeout 1800 env MIBS= SNMP_PERSISTENT_DIR=" + dir + "/persist snmpd -f -C -c " +
                         dir + "/snmpd.conf -Lf /dev/null udp:127.0.0.1:1161 >/dev/null 2>&1 &")
                            .c_str());
            m_relays.push_back(std::make_unique<plvtest::CPeerProgram>(exec + PLV_SNMP_PEER + " relay 161 1161"));
            if (!m_relays.back()->ready()) return;
        }
        for (int i = 0; i < printers; ++i) {
            bool up = false;
            for (int wait = 0; !up && wait < 200; ++wait) {
                up = plvtest::Sh("ip netns exec " + m_net.peer(i) +
                                 " env MIBS= snmpget -v1 -c public -t 1 -r 0 127.0.0.1:1161 1.3.6.1.2.1.1.2.0");
                if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!up) return;
        }
        m_ready = plvtest::Sh("ip -n " + m_net.client() + " route add default dev br0");
    }
    ~CPrinterNetwork()
    {
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }
    bool ready() const { return m_ready; }
    const std::string& client() const { return m_net.client(); }

private:
    std::vector<std::unique_ptr<plvtest::CPeerProgram>> m_relays;
    plvtest::CNamespaceBridge m_net;
    std::filesystem::path m_dir;
    bool m_ready = false;
};

// The calling thread inside a namespace for the object's life, and back in its own after.
class CInNamespace
{
public:
    explicit CInNamespace(const std::string& name) : m_own(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC))
    {
        const int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        m_inside = m_own >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) close(fd);
    }
    ~CInNamespace()
    {
        if (m_inside) (void)setns(m_own, CLONE_NEWNET);
        if (m_own >= 0) close(m_own);
    }
    bool inside() const { return m_inside; }

private:
    int m_own;
    bool m_inside = false;
};

void Discovery(benchmark::State& state)
{
    const int printers = static_cast<int>(state.range(0));
    CPrinterNetwork network(printers);
    if (!network.ready()) {
        state.SkipWithError("the printers' namespaces could not be made (needs root, iproute2 and snmpd)");
        return;
    }
    CPSWLibrary psw;
    PSWSession s = nullptr;
    if (!psw.Load(std::string(PLV_COMM_MODULE)) || psw.PSWInit(&s) != 0) {
        state.SkipWithError("plvcomm did not load");
        return;
    }
    {
        CInNamespace inside(network.client());
        if (!inside.inside()) state.SkipWithError("cannot join the client namespace");
        // One collection window: no retry, one second.
        constexpr UINT32 kTimeout = 1000;
        for (auto _ : state) {
            INT32 found = 0;
            if (psw.PSWFindDeviceSNMP(s, "10.79.0.255", 1, kTimeout, 0, &found) != 0 || found != printers) {
                state.SkipWithError(("found " + std::to_string(found) + " of the printers").c_str());
                break;
            }
        }
        state.counters["window_ms"] = kTimeout;
    }
    state.counters["printers"] = printers;
    psw.PSWUnInit(s);
}

// Net-SNMP's own sessions first: the library's per-operation state set-up of the SNMPv3
// requests would otherwise meet a session opened around it.
BENCHMARK_CAPTURE(StatusReadNetSnmp, v2c, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(StatusReadNetSnmp, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibNetSnmp, v2c, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibNetSnmp, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(StatusReadPrograms, v2c, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(StatusReadPrograms, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibProgram, v2c, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibProgram, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(StatusReadPsw, v1, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(StatusReadPsw, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibGetData, v1, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PrinterMibGetData, v3_authPriv, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Discovery)->Arg(2)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
