#pragma once
// Test support for the device readers: a printer's SNMP agent. Net-SNMP's snmpd answers with the
// printer's sysObjectID (its `sysobjectid` line), its system group and the SNMPv3 users of the
// SNMPv3 tests, and hands every object under the printer's subtrees (the host resources MIB, the
// Printer MIB and the two vendor subtrees) to the test's pass program, which serves them from a
// table file the test writes (see devcomm_pass_table). snmpd's own host-resources modules
// are switched off, so the table file decides every row of those tables. The table file is read
// afresh for every request, so a test changes the printer by rewriting it, and every request
// the agent passes on is appended to a request log the test can count.

#include "devcomm/session/testhelpers/snmpv3_agent.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace plvtest {

// The subtrees the pass program serves.
inline const char* const kPrinterSubtrees[] = {".1.3.6.1.2.1.25", ".1.3.6.1.2.1.43", ".1.3.6.1.4.1.253",
                                               ".1.3.6.1.4.1.297"};

// snmpd's modules that serve the host resources MIB, switched off.
inline constexpr const char kNoHostResources[] =
    "-I "
    "-hr_system,hrh_storage,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,hr_partition,hrh_filesys,"
    "hrSWRunTable,hrSWInstalledTable,hrSWRunPerfTable";

class CPrinterAgent
{
public:
    // Starts the agent with the sysObjectID (dotted, no leading dot), the table file's lines
    // and further configuration lines. False where snmpd is missing or does not start.
    bool Start(const std::string& sysObjectId, const std::string& table, const std::string& config = "")
    {
        static std::atomic<int> counter{0};
        m_dir = Root() + "/printer" + std::to_string(counter++);
        std::filesystem::create_directories(m_dir);
        SetTable(table);
        const std::string program = BuiltProgram("devcomm/devcomm_pass_table");
        std::string lines = "sysobjectid ." + sysObjectId + "\nsysname plv-printer\n" +
                            V3UserLines("plvprinterengine") + config;
        for (const char* subtree : kPrinterSubtrees)
            lines += std::string("pass_persist ") + subtree + " " + program + " " + subtree + " " +
                     tablePath() + " " + logPath() + "\n";
        if (!m_agent.Start(lines, "", 0, kNoHostResources)) return false;
        // snmpd starts a pass program at the first request for its subtree: one request for
        // each now, so that no test's first request waits for it.
        std::string names;
        for (const char* subtree : kPrinterSubtrees) names += std::string(" ") + subtree;
        (void)Output("env MIBS= snmpgetnext -v1 -c public -t 5 -r 0 " + m_agent.endpoint() + names +
                     " >/dev/null 2>&1");
        ClearRequests();
        return true;
    }

    // Replaces the table file whole (the pass program never sees half of it).
    void SetTable(const std::string& table)
    {
        WriteHostFile(tablePath() + ".new", table);
        std::filesystem::rename(tablePath() + ".new", tablePath());
    }

    // The requests passed on since the last ClearRequests, "<command> .<oid>" each.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> out;
        std::istringstream lines(ReadHostFile(logPath()));
        for (std::string line; std::getline(lines, line);) out.push_back(line);
        return out;
    }
    void ClearRequests() { WriteHostFile(logPath(), ""); }

    // What a Net-SNMP tool prints for the request on its standard output (SNMPv1 with the
    // community "public" unless other options are given).
    std::string Tool(const std::string& tool, const std::string& names,
                     const std::string& options = "-v1 -c public") const
    {
        return Output("env MIBS= " + tool + " " + options + " -Onqt -t 1 -r 0 " + m_agent.endpoint() + " " +
                      names + " 2>/dev/null");
    }

    USHORT port() const { return m_agent.port(); }
    std::string endpoint() const { return m_agent.endpoint(); }
    std::string tablePath() const { return m_dir + "/table"; }
    std::string logPath() const { return m_dir + "/requests"; }

private:
    CSnmpAgent m_agent;
    std::string m_dir;
};

} // namespace plvtest
