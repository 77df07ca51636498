// plvcomm as the outside device configuration library uses it: the shared object loaded by
// file name, its 38 PSW functions bound by name, and sessions driven against a printer's agent
// (Net-SNMP's snmpd with the sample printer's tables, see testdata/sample_printer.table). The
// interface fixes the SNMP port at 161, so each agent test gives its process a network
// namespace of its own (root) and runs the agent there on 127.0.0.2:161; it is skipped with a
// message where that cannot be had. The records are compared with what snmpwalk prints for
// the same columns.

#include "devcomm/api/CPSWLibrary.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/testhelpers/printer_agent.h"
#include "devcomm/session/testhelpers/snmp_netns.h"

#include <gtest/gtest.h>


#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {


constexpr const char* kAgentHost = "127.0.0.2";
// The sysObjectID the agent is started with. The same text is asked of an unbound session, where
// the answer is 0 whatever the identifier.
constexpr const char* kModelB = "1.3.6.1.4.1.53303.5.0.1.2";

// Returned by value, so a test can drop or append lines in its copy; nothing changes for the agent
// until the copy is handed to SetTable.
std::string SampleTable()
{
    return plvtest::ReadHostFile(std::string(PLV_SOURCE_DIR) + "/devcomm/api/testdata/sample_printer.table");
}

std::string LibraryPath()
{
    return plvtest::BuiltProgram("devcomm/plvcomm.so");
}

// A session that ends with the test.
struct CSessionHandle
{
    // An ASSERT cannot be used in a constructor, so a failed PSWInit is recorded here and the test
    // goes on; the caller has to check the handle itself before using it.
    explicit CSessionHandle(const CPSWLibrary& psw) : m_psw(psw) { EXPECT_EQ(psw.PSWInit(&handle), 0); }
    // A handle that stayed null is passed on as well, which is allowed: PSWUnInit ignores a null
    // session.
    ~CSessionHandle() { m_psw.PSWUnInit(handle); }
    // A copy would hold the same handle, and both destructors would end the one session.
    CSessionHandle(const CSessionHandle&) = delete;
    CSessionHandle& operator=(const CSessionHandle&) = delete;
    PSWSession handle = nullptr;

private:
    // Held by reference, so the library object must be declared before the session handle and
    // outlive it.
    const CPSWLibrary& m_psw;
};

// Argument checks and the calling order, where no printer is needed: each call's answer.
TEST(PswInterface, CallsAndAnswersWithoutPrinter)
{
    // Declared ahead of the session: locals are destroyed in reverse order, so the session ends
    // while the library is still loaded.
    CPSWLibrary psw;
    std::string missing;
    ASSERT_TRUE(psw.Load(LibraryPath(), &missing)) << "cannot bind " << missing;
    EXPECT_EQ(psw.PSWInit(nullptr), -2);
    CSessionHandle session(psw);
    PSWSession s = session.handle;
    ASSERT_NE(s, nullptr);
    // One character over the longest community accepted. The cases pass it whole to be refused,
    // and from its second character on, which leaves 255, to be taken.
    const std::string longCommunity(256, 'c');
    const std::string longAddress(64, '1');
    // A value that no call here would give. The calls in the table that get this variable are all
    // expected to fail, so it must still be 77 after the loop.
    INT32 count = 77;
    INT32 integer = 0;
    INT16 flag = 5;
    PSWTonerInfo toner;
    std::memset(&toner, 0x5A, sizeof toner);
    char a[64], b[64], c[64], d[64];
    // All-zero settings for the search with an IPv6 address: the pointer is valid, so the -2
    // expected there comes from the address not fitting protocol 1 and not from missing settings.
    const PSWSnmpV3Settings none = {};
    // One row of the table. The call is wrapped in a std::function so that functions with
    // different parameters fit one array, and it runs in the loop below, not when the table is
    // built.
    struct CCase
    {
        const char* what;
        std::function<int()> call;
        int expected;
    };
    // The rows share one session and run from top to bottom, so their order matters: the rows
    // named "before binding" must come ahead of the failed bindings, which change what an option
    // call answers from -8 to 0. In these rows -2 goes with a null or refused argument, -5 with an
    // unknown command or the search over protocol 3, and -8 with a session that lacks the needed
    // binding.
    const CCase cases[] = {
        {"command: null session", [&] { return psw.PSWCommandString(nullptr, "CmdSetCommunityFind", "x"); }, -2},
        {"command: null command", [&] { return psw.PSWCommandString(s, nullptr, "x"); }, -2},
        {"command: null value", [&] { return psw.PSWCommandString(s, "CmdSetCommunityFind", nullptr); }, -2},
        {"command: find", [&] { return psw.PSWCommandString(s, "CmdSetCommunityFind", "public"); }, 0},
        {"command: read", [&] { return psw.PSWCommandString(s, "CmdSetCommunityGetOption", "public"); }, 0},
        {"command: write", [&] { return psw.PSWCommandString(s, "CmdSetCommunityWrite", "private"); }, 0},
        {"command: only its beginning",
         [&] { return psw.PSWCommandString(s, "CmdSetCommunityFindX", "public"); }, -5},
        {"command: a shorter one", [&] { return psw.PSWCommandString(s, "CmdSetCommunity", "public"); }, -5},
        {"command: other case", [&] { return psw.PSWCommandString(s, "cmdsetcommunityfind", "public"); }, -5},
        {"command: community of 255", [&] { return psw.PSWCommandString(s, "CmdSetCommunityWrite",
                                                                          longCommunity.substr(1).c_str()); },
         0},
        {"command: community of 256 refused",
         [&] { return psw.PSWCommandString(s, "CmdSetCommunityWrite", longCommunity.c_str()); }, -2},
        {"integer command", [&] { return psw.PSWCommandInteger(s, "CmdSetCommunityFind", &integer); }, -5},
        {"integer command: null value", [&] { return psw.PSWCommandInteger(s, "CmdSetCommunityFind", nullptr); },
         -2},
        {"integer command: null session", [&] { return psw.PSWCommandInteger(nullptr, "x", &integer); }, -2},
        {"supported OID before binding", [&] { return psw.PSWIsSupportedOID(s, kModelB); }, 0},
        {"supported OID without session", [&] { return psw.PSWIsSupportedOID(nullptr, kModelB); }, -2},
        {"refresh before binding", [&] { return psw.PSWRefreshOptions(s); }, -8},
        {"option before binding", [&] { return psw.PSWGetOptionValueInteger(s, "FAXType", 0, &integer); }, -8},
        {"option: null key", [&] { return psw.PSWGetOptionValueBoolean(s, nullptr, 0, &flag); }, -2},
        {"option text: null buffer", [&] { return psw.PSWGetOptionValueString(s, "SysName", 0, nullptr); }, -2},
        {"status count before binding", [&] { return psw.PSWGetNumberOfTonerInfo(s, &count); }, -8},
        {"status count: null count", [&] { return psw.PSWGetNumberOfTonerInfo(s, nullptr); }, -2},
        {"row before binding", [&] { return psw.PSWGetTonerInfo(s, 0, &toner); }, -8},
        {"job kind 3", [&] { return psw.PSWGetNumberOfJobInfo(s, 3, &count); }, -2},
        {"char set 2", [&] { return psw.PSWGetCharSet(s, 2, &integer); }, -2},
        {"cancel before binding", [&] { return psw.PSWCancelJob(s, "AB"); }, -8},
        {"printer before binding", [&] {
             // The record needs storage of its own, hence a lambda with a body; its content is not
             // looked at, since the call is refused.
             PSWPrinterInfo printer;
             return psw.PSWGetPrinterInfo(s, &printer);
         }, -8},
        {"bind: protocol 4", [&] { return psw.PSWInitDevice(s, kAgentHost, 4, 100, 0); }, -2},
        {"bind: null address", [&] { return psw.PSWInitDevice(s, nullptr, 1, 100, 0); }, -2},
        {"bind: null settings", [&] { return psw.PSWInitDeviceEx(s, kAgentHost, 1, 2, nullptr, 100, 0); }, -2},
        {"bind: address of 64 refused", [&] { return psw.PSWInitDevice(s, longAddress.c_str(), 1, 100, 0); }, -2},
        // Protocol type 3 passes the argument check and is refused by the option object.
        {"bind: protocol 3", [&] { return psw.PSWInitDevice(s, kAgentHost, 3, 100, 0); }, -2},
        // The failed binding left an option object but no status object.
        {"option after a failed binding", [&] { return psw.PSWGetOptionValueInteger(s, "FAXType", 0, &integer); },
         0},
        {"status after a failed binding", [&] { return psw.PSWGetNumberOfTonerInfo(s, &count); }, -8},
        {"find: protocol 3", [&] { return psw.PSWFindDeviceSNMP(s, nullptr, 3, 100, 0, &count); }, -5},
        {"find: protocol 0", [&] { return psw.PSWFindDeviceSNMP(s, nullptr, 0, 100, 0, &count); }, -2},
        {"find: null count", [&] { return psw.PSWFindDeviceSNMP(s, nullptr, 1, 100, 0, nullptr); }, -2},
        {"find: null settings", [&] { return psw.PSWFindDeviceSNMPEx(s, nullptr, 1, 2, nullptr, 100, 0, &count); },
         -2},
        {"find: an IPv6 address over IPv4",
         [&] { return psw.PSWFindDeviceSNMPEx(s, "::1", 1, 0, &none, 100, 0, &count); }, -2},
        {"filter: null", [&] { return psw.PSWFindAddFilter(s, nullptr); }, -2},
        {"next before any search", [&] { return psw.PSWGetDeviceNext(s, a, b, c, d); }, 0},
        {"transport 3", [&] { return psw.PSWTransportAvailable(3); }, 0},
        {"transport 7", [&] { return psw.PSWTransportAvailable(7); }, 0},
        {"transport IPv4", [&] { return psw.PSWTransportAvailable(1); }, 1},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's text tells which one it
    // was.
    for (const CCase& test : cases) EXPECT_EQ(test.call(), test.expected) << test.what;
    EXPECT_EQ(count, 77) << "a failing call wrote the count";
    EXPECT_EQ(integer, 0);
    // A null session is ignored where nothing is answered.
    psw.PSWFindClearFilter(nullptr);
    psw.PSWFindResetPosition(nullptr);
    psw.PSWUnInit(nullptr);
}

// A network of the test's own, where port 161 of a loopback address is free to take: the
// test's thread joins a fresh namespace, and goes back to its own when `visit` goes.
bool OwnNetwork(plvtest::CNetworkVisit& visit)
{
    // The order is needed: a fresh namespace starts with lo down, and the second step runs only if
    // the join succeeded, so a failed join never leads to a command on the machine's own loopback
    // interface.
    return visit.JoinFresh() && plvtest::Sh("ip link set lo up");
}

// What snmpwalk prints for a column: the values in row order (texts without their quotes).
std::vector<std::string> Walk(const plvtest::CPrinterAgent& agent, const std::string& column)
{
    std::vector<std::string> values;
    // Read over SNMPv2c with the read community, whatever version the session under test uses, so
    // the expected values come by a path that does not pass through plvcomm.
    const std::string out = agent.Tool("snmpwalk", column, "-v2c -c public");
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        // A last line without a newline runs to the end of the text; the position then lands past
        // the end and the loop stops.
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        // The line is split at its first space, so spaces inside a text survive: an identifier
        // followed by "Main tray" in quotes gives Main tray. A line without a space gives an empty
        // value but still counts as a row, which keeps the positions in step with the record
        // indexes.
        const size_t space = line.find(' ');
        std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        // The size check comes first so that front() and back() are never called on an empty
        // value, and a lone quote is left as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        values.push_back(value);
    }
    return values;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own network, agent
// and loaded library, and table edits or sent requests do not carry over. Members are destroyed in
// reverse order of declaration: the library goes first, then the agent, and the network last.
class PswAgentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!plvtest::Sh("command -v snmpd")) GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed";
        // The join has to come before the agent starts: a child process inherits the network
        // namespace of the thread that starts it, and so port 161 is taken in the fresh one.
        if (!OwnNetwork(m_network))
            GTEST_SKIP() << "cannot take port 161: the test needs a network namespace of its own (root)";
        // The host is set before the start, so that the agent listens on the address Bind uses.
        m_agent.SetHost(kAgentHost);
        ASSERT_TRUE(m_agent.Start(kModelB, SampleTable(), "", 161)) << "the agent did not start on 161";
        std::string missing;
        ASSERT_TRUE(m_psw.Load(LibraryPath(), &missing)) << "cannot bind " << missing;
    }

    // A session bound to the agent over SNMPv1 with the communities of the agent.
    PSWSession Bind(bool write = true)
    {
        // The handle goes into the fixture's member so that TearDown can end it. A second Bind
        // overwrites it, so a test that binds again must end the former session first. The checks
        // are EXPECTs because a function that returns a value cannot use ASSERT.
        EXPECT_EQ(m_psw.PSWInit(&m_session), 0);
        EXPECT_EQ(m_psw.PSWCommandString(m_session, "CmdSetCommunityGetOption", "public"), 0);
        // Without this step the session has no write community, which the cancel test uses to show
        // that nothing is sent then.
        if (write) {
            EXPECT_EQ(m_psw.PSWCommandString(m_session, "CmdSetCommunityWrite", "private"), 0);
        }
        EXPECT_EQ(m_psw.PSWInitDevice(m_session, kAgentHost, 1, 3000, 1), 0);
        return m_session;
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp skipped or failed, when no session was made. A test that
        // ends its session itself must set the member to null, or the session would be ended twice
        // here.
        if (m_session) m_psw.PSWUnInit(m_session);
    }

    size_t Sets(const std::string& name) const
    {
        size_t n = 0;
        // A request counts only if the whole entry equals "set ." and the name, so the name is
        // given without its leading dot; the comparison adds 1 or 0.
        for (const std::string& request : m_agent.Requests()) n += request == "set ." + name;
        return n;
    }

    plvtest::CNetworkVisit m_network; // left after the agent went
    plvtest::CPrinterAgent m_agent;
    CPSWLibrary m_psw;
    PSWSession m_session = nullptr;
};

// Each table is checked the same way: ask for the count, fetch the records by index, and compare
// record i with the value at position i of each walked column. Walk returns text, so numbers are
// turned into text for the comparison. The fixed counts are asserted before the loops because the
// arrays of expected values have exactly that many entries.
TEST_F(PswAgentTest, StatusRecordsHoldWhatTheAgentServes)
{
    PSWSession s = Bind();
    INT32 count = -1;

    ASSERT_EQ(m_psw.PSWGetNumberOfStorageInfo(s, &count), 0);
    const auto units = Walk(m_agent, "1.3.6.1.2.1.25.2.3.1.4");
    const auto sizes = Walk(m_agent, "1.3.6.1.2.1.25.2.3.1.5");
    const auto storageTexts = Walk(m_agent, "1.3.6.1.2.1.25.2.3.1.3");
    ASSERT_EQ(count, 3);
    // Stops the test before the loop could index past the end of a walk that came back short.
    ASSERT_EQ(units.size(), 3u);
    const INT32 storageTypes[] = {2, 0, 4}; // RAM, flash memory (.9 has no code), fixed disk
    for (INT32 i = 0; i < count; ++i) {
        PSWStorageInfo r;
        ASSERT_EQ(m_psw.PSWGetStorageInfo(s, i, &r), 0);
        EXPECT_EQ(r.type, storageTypes[i]);
        EXPECT_EQ(std::to_string(r.allocation_units), units[i]);
        EXPECT_EQ(std::to_string(r.size), sizes[i]);
        EXPECT_EQ(r.description, storageTexts[i]);
    }

    ASSERT_EQ(m_psw.PSWGetNumberOfDeviceInfo(s, &count), 0);
    const auto deviceStatus = Walk(m_agent, "1.3.6.1.2.1.25.3.2.1.5");
    const auto deviceTexts = Walk(m_agent, "1.3.6.1.2.1.25.3.2.1.3");
    ASSERT_EQ(count, 4);
    const INT32 deviceTypes[] = {5, 0, 101, 1}; // printer, vendor .150 (no code), vendor .101, other
    for (INT32 i = 0; i < count; ++i) {
        PSWDeviceInfo r;
        ASSERT_EQ(m_psw.PSWGetDeviceInfo(s, i, &r), 0);
        EXPECT_EQ(r.type, deviceTypes[i]);
        EXPECT_EQ(std::to_string(r.status), deviceStatus[i]);
        EXPECT_EQ(r.description, deviceTexts[i]);
    }

    PSWPrinterInfo printer;
    // The fill makes unwritten bytes visible: the three zero octets expected after 0x04 in the
    // error state must have been put there by the call.
    std::memset(&printer, 0x5A, sizeof printer);
    ASSERT_EQ(m_psw.PSWGetPrinterInfo(s, &printer), 0);
    // With at(0) an empty walk throws and fails the test instead of reading past the end.
    EXPECT_EQ(std::to_string(printer.status), Walk(m_agent, "1.3.6.1.2.1.25.3.5.1.1").at(0));
    const unsigned char errorState[4] = {0x04, 0, 0, 0};
    EXPECT_EQ(std::memcmp(printer.error_state, errorState, 4), 0);

    // Every column of the input tray table, and the vendor's column of two rows for three trays.
    ASSERT_EQ(m_psw.PSWGetNumberOfInputTrayInfo(s, &count), 0);
    ASSERT_EQ(count, 3);
    INT32 countEx = 0;
    ASSERT_EQ(m_psw.PSWGetNumberOfInputTrayInfoEx(s, &countEx), 0);
    ASSERT_EQ(countEx, 3);
    std::vector<std::vector<std::string>> trayColumns;
    // The order of this list is tied to the two arrays in the loop: the first ten columns match
    // the numbers and the last five the texts. Text k is therefore at position 10 + k; for k = 2
    // that is position 12, column 18, the description. A column added here needs its field at the
    // same place in the array.
    for (const char* column : {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "18", "21", "22"})
        trayColumns.push_back(Walk(m_agent, std::string("1.3.6.1.2.1.43.8.2.1.") + column));
    // The extended count follows the tray table, not the vendor's shorter one, so the third tray
    // still has a record; with no vendor row its value is -1.
    const INT32 vendorValues[] = {7, 9, -1};
    for (INT32 i = 0; i < count; ++i) {
        PSWInputTrayInfo r;
        PSWInputTrayInfoEx ex;
        ASSERT_EQ(m_psw.PSWGetInputTrayInfo(s, i, &r), 0);
        ASSERT_EQ(m_psw.PSWGetInputTrayInfoEx(s, i, &ex), 0);
        const INT32 numbers[] = {r.type,          r.dim_unit,       r.dim_feed_declared, r.dim_cross_feed_declared,
                                 r.dim_feed_chosen, r.dim_cross_feed_chosen, r.capacity_unit, r.max_capacity,
                                 r.current_level, r.status};
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(std::to_string(numbers[k]), trayColumns[k][i]) << "column " << k;
        const char* texts[] = {r.media_name, r.name, r.description, r.media_type, r.media_color};
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(texts[k], trayColumns[10 + k][i]);
        // Compares the whole record, including the bytes behind the end of each text, so the plain
        // and the extended call must fill the tray part identically and not just with equal
        // strings.
        EXPECT_EQ(std::memcmp(&ex.tray, &r, sizeof r), 0);
        EXPECT_EQ(ex.vendor_value, vendorValues[i]);
        const unsigned char zeros[8] = {};
        EXPECT_EQ(std::memcmp(ex.reserved, zeros, 8), 0);
    }

    ASSERT_EQ(m_psw.PSWGetNumberOfOutputTrayInfo(s, &count), 0);
    ASSERT_EQ(count, 2);
    const auto outTypes = Walk(m_agent, "1.3.6.1.2.1.43.9.2.1.2");
    const auto outStatus = Walk(m_agent, "1.3.6.1.2.1.43.9.2.1.6");
    const auto outNames = Walk(m_agent, "1.3.6.1.2.1.43.9.2.1.7");
    const auto outTexts = Walk(m_agent, "1.3.6.1.2.1.43.9.2.1.12");
    for (INT32 i = 0; i < count; ++i) {
        PSWOutputTrayInfo r;
        ASSERT_EQ(m_psw.PSWGetOutputTrayInfo(s, i, &r), 0);
        EXPECT_EQ(std::to_string(r.type), outTypes[i]);
        EXPECT_EQ(std::to_string(r.status), outStatus[i]);
        EXPECT_EQ(r.name, outNames[i]);
        EXPECT_EQ(r.description, outTexts[i]);
    }

    // A toner, a waste toner and a drum: one toner record, the first row's.
    ASSERT_EQ(m_psw.PSWGetNumberOfTonerInfo(s, &count), 0);
    ASSERT_EQ(count, 1);
    PSWTonerInfo toner;
    ASSERT_EQ(m_psw.PSWGetTonerInfo(s, 0, &toner), 0);
    EXPECT_EQ(std::to_string(toner.supply_unit), Walk(m_agent, "1.3.6.1.2.1.43.11.1.1.7").at(0));
    EXPECT_EQ(std::to_string(toner.max_capacity), Walk(m_agent, "1.3.6.1.2.1.43.11.1.1.8").at(0));
    EXPECT_EQ(std::to_string(toner.level), Walk(m_agent, "1.3.6.1.2.1.43.11.1.1.9").at(0));
    EXPECT_EQ(toner.description, Walk(m_agent, "1.3.6.1.2.1.43.11.1.1.6").at(0));
    // The index equal to the count is out of range and leaves the record as it was.
    PSWTonerInfo untouched;
    // A known pattern to compare with afterwards; with a count of 1 the only valid index is 0, so
    // 1 and -1 fall just outside on either side.
    std::memset(&untouched, 0x5A, sizeof untouched);
    const PSWTonerInfo before = untouched;
    EXPECT_EQ(m_psw.PSWGetTonerInfo(s, count, &untouched), -11);
    EXPECT_EQ(m_psw.PSWGetTonerInfo(s, -1, &untouched), -11);
    EXPECT_EQ(std::memcmp(&before, &untouched, sizeof before), 0);

    ASSERT_EQ(m_psw.PSWGetNumberOfAlertInfo(s, &count), 0);
    ASSERT_EQ(count, 2);
    std::vector<std::vector<std::string>> alertColumns;
    // Five number columns in the order of the array in the loop, then the description at position
    // 5.
    for (const char* column : {"2", "4", "5", "6", "7", "8"})
        alertColumns.push_back(Walk(m_agent, std::string("1.3.6.1.2.1.43.18.1.1.") + column));
    for (INT32 i = 0; i < count; ++i) {
        PSWAlertInfo r;
        ASSERT_EQ(m_psw.PSWGetAlertInfo(s, i, &r), 0);
        const INT32 numbers[] = {r.severity_level, r.group, r.group_index, r.location, r.code};
        for (size_t k = 0; k < 5; ++k) EXPECT_EQ(std::to_string(numbers[k]), alertColumns[k][i]);
        EXPECT_EQ(r.description, alertColumns[5][i]);
    }
}

TEST_F(PswAgentTest, EdgeTablesGiveTheirRecords)
{
    // No printer rows: eight zero bytes; no input trays: the plain count 0, the extended -1;
    // no vendor tray rows: every tray -1; a long description cut to its field.
    std::string table = SampleTable();
    // Removes the lines that begin with the prefix from the local table; the agent does not see it
    // before SetTable. The prefixes end with a dot so that ".25.3.5." does not also take
    // ".25.3.50.".
    auto drop = [&](const std::string& prefix) {
        std::string kept;
        size_t at = 0;
        while (at < table.size()) {
            size_t end = table.find('\n', at);
            if (end == std::string::npos) end = table.size();
            const std::string line = table.substr(at, end - at);
            // A kept line is written back with a newline even if the file's last line had none, so
            // a line appended later starts on its own.
            if (line.rfind(prefix, 0) != 0) kept += line + "\n";
            at = end + 1;
        }
        table = kept;
    };
    drop(".1.3.6.1.2.1.25.3.5.");
    drop(".1.3.6.1.4.1.297.2.9999.43.");
    // Three hundred letters for the description of the first supply row; the check below expects
    // exactly the first 255 of them back.
    table += ".1.3.6.1.2.1.43.11.1.1.6.1.1 string " + std::string(300, 'T') + "\n";
    m_agent.SetTable(table);
    PSWSession s = Bind();
    PSWPrinterInfo printer;
    // Filled first, so that the zeros expected below prove that the call wrote the record even
    // though the agent has no printer row.
    std::memset(&printer, 0x5A, sizeof printer);
    ASSERT_EQ(m_psw.PSWGetPrinterInfo(s, &printer), 0);
    const unsigned char zeros[8] = {};
    EXPECT_EQ(std::memcmp(&printer, zeros, sizeof printer), 0);
    INT32 count = 0;
    ASSERT_EQ(m_psw.PSWGetNumberOfInputTrayInfoEx(s, &count), 0);
    ASSERT_EQ(count, 3);
    for (INT32 i = 0; i < count; ++i) {
        PSWInputTrayInfoEx ex;
        ASSERT_EQ(m_psw.PSWGetInputTrayInfoEx(s, i, &ex), 0);
        EXPECT_EQ(ex.vendor_value, -1);
    }
    PSWTonerInfo toner;
    ASSERT_EQ(m_psw.PSWGetNumberOfTonerInfo(s, &count), 0);
    ASSERT_EQ(m_psw.PSWGetTonerInfo(s, 0, &toner), 0);
    EXPECT_EQ(std::string(toner.description), std::string(255, 'T'));

    drop(".1.3.6.1.2.1.43.8.2.1.");
    // The session stays bound while the table changes under it, so the next counts must come from
    // a new read of the agent and not from the three trays seen before.
    m_agent.SetTable(table);
    // Set to 9 before each of the two calls to tell them apart: the plain count succeeds and
    // writes 0 over it, the extended one fails and must leave it alone.
    count = 9;
    EXPECT_EQ(m_psw.PSWGetNumberOfInputTrayInfo(s, &count), 0);
    EXPECT_EQ(count, 0);
    count = 9;
    EXPECT_EQ(m_psw.PSWGetNumberOfInputTrayInfoEx(s, &count), -1);
    EXPECT_EQ(count, 9);
}

TEST_F(PswAgentTest, JobsByKindWithTheirTextsAndTimes)
{
    PSWSession s = Bind();
    // A job kind and the number of jobs expected for it: kind 0 takes in both jobs, kinds 1 and 2
    // one each.
    struct CKind
    {
        UINT32 kind;
        INT32 count;
    };
    // J1 is done (state 17), AB is not.
    for (const CKind& k : {CKind{0, 2}, CKind{1, 1}, CKind{2, 1}}) {
        INT32 count = -1;
        ASSERT_EQ(m_psw.PSWGetNumberOfJobInfo(s, k.kind, &count), 0) << k.kind;
        EXPECT_EQ(count, k.count) << k.kind;
    }
    INT32 count = 0;
    // PSWGetJobInfo takes no kind, and the loop ended on kind 2 with a single job. Kind 0 is
    // counted again so that indexes 0 and 1 reach both jobs.
    ASSERT_EQ(m_psw.PSWGetNumberOfJobInfo(s, 0, &count), 0);
    PSWJobInfo j1, ab;
    ASSERT_EQ(m_psw.PSWGetJobInfo(s, 0, &j1), 0);
    ASSERT_EQ(m_psw.PSWGetJobInfo(s, 1, &ab), 0);
    // The record of AB is passed again on purpose: the checks below still expect AB's values in
    // it, so a call with an index out of range must not touch it.
    EXPECT_EQ(m_psw.PSWGetJobInfo(s, 2, &ab), -11);
    EXPECT_EQ(j1.type, 3);
    EXPECT_EQ(ab.type, 0); // .13 lies outside the job types
    EXPECT_EQ(j1.state, 17);
    EXPECT_EQ(ab.state, 5);
    EXPECT_EQ(j1.value3, 12);
    EXPECT_EQ(ab.value3, -4);
    // Above 2147483647, so the field has to be unsigned; read as a signed 32-bit number it would
    // be -294967296.
    EXPECT_EQ(ab.value4, 4000000000u);
    EXPECT_EQ(ab.value5, 1u);
    // The texts of the vendor's message table for character set 17.
    EXPECT_STREQ(j1.text6, "Print job");
    EXPECT_STREQ(j1.text7, "Completed");
    EXPECT_STREQ(ab.text7, "Printing");
    EXPECT_STREQ(j1.text8, "Owner: guest");
    EXPECT_STREQ(j1.job_id, "J1");
    EXPECT_STREQ(ab.job_id, "AB");
    EXPECT_STREQ(j1.text9, "report.pdf");
    // 07 E4 01 0F 0A 00 1E 00: 2020-01-15 10:00:30.
    EXPECT_EQ(j1.time10.year, 2020);
    // The year takes two octets, high one first: 7 * 256 + 228 = 2020. Month, day, hour, minute
    // and second follow with one octet each, so 0x0F is day 15 and 0x1E second 30.
    EXPECT_EQ(j1.time10.month, 1);
    EXPECT_EQ(j1.time10.day, 15);
    EXPECT_EQ(j1.time10.hour, 10);
    EXPECT_EQ(j1.time10.minute, 0);
    EXPECT_EQ(j1.time10.second, 30);
    EXPECT_EQ(j1.time11.minute, 59);
    // Six octets: the second counts as 0; no octets: all zero.
    EXPECT_EQ(ab.time10.year, 2021);
    EXPECT_EQ(ab.time10.minute, 59);
    EXPECT_EQ(ab.time10.second, 0);
    const PSWDateTime zero = {};
    EXPECT_EQ(std::memcmp(&ab.time12, &zero, sizeof zero), 0);

    INT32 charSet = 0;
    ASSERT_EQ(m_psw.PSWGetCharSet(s, 0, &charSet), 0);
    EXPECT_EQ(charSet, 106);
    // Selector 1 gives the vendor's character set, the same 17 whose message table supplied the
    // job texts above; selector 0 gives a different one.
    ASSERT_EQ(m_psw.PSWGetCharSet(s, 1, &charSet), 0);
    EXPECT_EQ(charSet, 17);

    // The vendor character set, once read, serves every later count: an empty job table
    // costs no further character-set read.
    std::string table = SampleTable();
    std::string kept;
    for (size_t at = 0; at < table.size();) {
        size_t end = table.find('\n', at);
        const std::string line = table.substr(at, end - at);
        // Only the job table's rows are taken out. The character-set rows stay, so the agent could
        // still answer a read of them, and such a read would show in its request log.
        if (line.find(".1.3.6.1.4.1.253.8.59.") == std::string::npos) kept += line + "\n";
        at = end + 1;
    }
    m_agent.SetTable(kept);
    // The calls above have already read the character set; clearing the log after them leaves only
    // what the next count sends.
    m_agent.ClearRequests();
    count = -1;
    ASSERT_EQ(m_psw.PSWGetNumberOfJobInfo(s, 0, &count), 0);
    EXPECT_EQ(count, 0);
    for (const std::string& request : m_agent.Requests())
        EXPECT_EQ(request.find(".1.3.6.1.4.1.253.8.51."), std::string::npos) << request;
}

TEST_F(PswAgentTest, AJobIdentifierOutsideItsIndexFormEndsTheWalk)
{
    // A second job whose instance holds a sub-identifier above 255, then one of nine octets:
    // neither is wrapped into another identifier; the walk ends with the rows before it.
    const std::string columns[] = {"6.1.1.3 string x", "6.1.1.4 objectid .1.3.6.1.4.1.253.8.58.2.1",
                                   "6.1.1.5 integer 1", "6.1.1.6 integer 1", "6.1.1.9 integer 5",
                                   "6.1.1.10 integer 0", "10.1.1.7 integer 1", "10.1.1.10 octet 07 E4",
                                   "16.1.1.4 octet 07 E4", "16.1.1.5 gauge 0", "16.1.1.6 gauge 0",
                                   "16.1.1.7 octet 07 E4"};
    // Taken modulo 256, the 300 would turn into 44 and name some other job. The second instance
    // carries the nine octets 65 to 73, the letters A to I.
    for (const char* bad : {"3.5.65.300", "3.5.65.66.67.68.69.70.71.72.73"}) {
        SCOPED_TRACE(bad);
        std::string table = SampleTable();
        for (const std::string& column : columns) {
            const size_t space = column.find(' ');
            table += ".1.3.6.1.4.1.253.8.59." + column.substr(0, space) + "." + bad + column.substr(space) + "\n";
        }
        m_agent.SetTable(table);
        PSWSession s = Bind();
        INT32 count = -1;
        // The count fails and is not written, yet the rows read before the bad one remain: index 1
        // still gives AB, and index 2 is out of range because the bad row was not kept.
        EXPECT_EQ(m_psw.PSWGetNumberOfJobInfo(s, 0, &count), -401);
        EXPECT_EQ(count, -1);
        PSWJobInfo job;
        EXPECT_EQ(m_psw.PSWGetJobInfo(s, 1, &job), 0);
        EXPECT_STREQ(job.job_id, "AB");
        EXPECT_EQ(m_psw.PSWGetJobInfo(s, 2, &job), -11);
        m_psw.PSWUnInit(s);
        // Bind makes a new session in the next round, and TearDown must not end this one again
        // after the last.
        m_session = nullptr;
    }
}

TEST_F(PswAgentTest, CancelSendsOneSetWithTheWriteCommunityOnly)
{
    // The instance at the end spells the job: 2 is the length of "AB", and 65 and 66 are the codes
    // of its letters.
    const std::string name = "1.3.6.1.4.1.253.8.76.3.2.1.1.101.2.65.66";
    // Without a write community nothing goes out.
    PSWSession s = Bind(false);
    // The answer is the one an unbound session gets, although this session is bound; the agent's
    // log then confirms that the refusal came before any set was sent.
    EXPECT_EQ(m_psw.PSWCancelJob(s, "AB"), -8);
    EXPECT_EQ(Sets(name), 0u);
    m_psw.PSWUnInit(s);
    m_session = nullptr;

    s = Bind(true);
    // Empties the log so that the count of one set below belongs to this cancel alone.
    m_agent.ClearRequests();
    EXPECT_EQ(m_psw.PSWCancelJob(s, "AB"), 0);
    EXPECT_EQ(Sets(name), 1u);
    // Reads the value back with a separate tool, which shows that the set not only arrived but was
    // carried out.
    EXPECT_EQ(m_agent.Tool("snmpget", name), "." + name + " 1414\n");
    // A job the printer does not know.
    EXPECT_EQ(m_psw.PSWCancelJob(s, "ZZ"), -7);
    EXPECT_EQ(m_psw.PSWCancelJob(s, nullptr), -2);
}

TEST_F(PswAgentTest, CharSetOfAnEmptyVendorTableIsZero)
{
    std::string table = SampleTable();
    std::string kept;
    for (size_t at = 0; at < table.size();) {
        size_t end = table.find('\n', at);
        const std::string line = table.substr(at, end - at);
        if (line.find(".1.3.6.1.4.1.253.8.51.3.") == std::string::npos) kept += line + "\n";
        at = end + 1;
    }
    m_agent.SetTable(kept);
    PSWSession s = Bind();
    // Starts at a value other than 0, so the 0 checked below must have been written: an empty
    // vendor table is answered as a success with character set 0, not as an error.
    INT32 charSet = 5;
    EXPECT_EQ(m_psw.PSWGetCharSet(s, 1, &charSet), 0);
    EXPECT_EQ(charSet, 0);
}

TEST_F(PswAgentTest, WholeRunsOverSnmpV1AndV3)
{
    // One way to reach the agent. A null user stands for SNMPv1 with communities; otherwise the
    // user's names, protocols and phrases are copied into the settings.
    struct CRun
    {
        const char* what;
        INT32 version;
        const plvtest::CV3User* user;
    };
    for (const CRun& run : {CRun{"SNMPv1", 0, nullptr}, CRun{"SNMPv3 MD5 and DES", 2, &plvtest::kMd5Des},
                            CRun{"SNMPv3 SHA and AES", 2, &plvtest::kShaAes}}) {
        SCOPED_TRACE(run.what);
        // Serves the sample table anew for each run, since the run before ended with a cancel that
        // wrote to the agent.
        m_agent.SetTable(SampleTable());
        // Kept in a local variable and not in the fixture's member, so TearDown does not end it;
        // the run does so in its last step.
        PSWSession s = nullptr;
        ASSERT_EQ(m_psw.PSWInit(&s), 0);
        PSWSnmpV3Settings settings = {};
        if (run.user) {
            std::strcpy(settings.user_name, run.user->name);
            settings.security_level = run.user->level;
            settings.auth_protocol = run.user->auth;
            settings.priv_protocol = run.user->priv;
            std::strcpy(settings.auth_pass_phrase, run.user->authPhrase);
            std::strcpy(settings.priv_pass_phrase, run.user->privPhrase);
        } else {
            ASSERT_EQ(m_psw.PSWCommandString(s, "CmdSetCommunityGetOption", "public"), 0);
            ASSERT_EQ(m_psw.PSWCommandString(s, "CmdSetCommunityWrite", "private"), 0);
        }
        ASSERT_EQ(m_psw.PSWInitDeviceEx(s, kAgentHost, 1, run.version, &settings, 3000, 1), 0);
        // The question is answered by comparing with the agent's own identifier,
        // 1.3.6.1.4.1.53303.5.0.1.2: a leading part of it counts as supported, the sibling model
        // ending in .1 does not.
        EXPECT_EQ(m_psw.PSWIsSupportedOID(s, "1.3.6.1.4.1.53303.5"), 1);
        EXPECT_EQ(m_psw.PSWIsSupportedOID(s, "1.3.6.1.4.1.53303.5.0.1.1"), 0);
        EXPECT_EQ(m_psw.PSWIsSupportedOID(s, ""), 1);
        // Option values are read from the printer here, after the binding; the checks that follow
        // depend on it, so a failure ends the test at once.
        ASSERT_EQ(m_psw.PSWRefreshOptions(s), 0);
        INT32 memory = 0;
        EXPECT_EQ(m_psw.PSWGetOptionValueInteger(s, "MemorySizeInKByte", 0, &memory), 0);
        // 256 MB in units of 1024 bytes: 256 * 1024 = 262144.
        EXPECT_EQ(memory, 262144);
        // Starts at 7 so that the 0 expected for the finisher must have been written by the call.
        INT16 flag = 7;
        EXPECT_EQ(m_psw.PSWGetOptionValueBoolean(s, "Finisher", 0, &flag), 0);
        EXPECT_EQ(flag, 0);
        UINT32 unsignedValue = 0;
        // The key exists, as the integer call above shows, but asking for it as another type gives
        // the same -5 as a key that does not exist.
        EXPECT_EQ(m_psw.PSWGetOptionValueUInteger(s, "MemorySizeInKByte", 0, &unsignedValue), -5);
        char text[256];
        EXPECT_EQ(m_psw.PSWGetOptionValueString(s, "NoSuchKey", 0, text), -5);
        // The count functions listed below share one signature, so a single function pointer type
        // serves them all. The job count takes a kind as well and is therefore checked on its own
        // after the loop.
        struct CCount
        {
            PFN_PSWGetNumberOfTonerInfo count;
            INT32 expected;
        };
        for (const CCount& c : {CCount{m_psw.PSWGetNumberOfStorageInfo, 3}, CCount{m_psw.PSWGetNumberOfDeviceInfo, 4},
                                CCount{m_psw.PSWGetNumberOfInputTrayInfo, 3},
                                CCount{m_psw.PSWGetNumberOfInputTrayInfoEx, 3},
                                CCount{m_psw.PSWGetNumberOfOutputTrayInfo, 2}, CCount{m_psw.PSWGetNumberOfTonerInfo, 1},
                                CCount{m_psw.PSWGetNumberOfAlertInfo, 2}}) {
            INT32 count = -1;
            EXPECT_EQ(c.count(s, &count), 0);
            EXPECT_EQ(count, c.expected);
        }
        INT32 count = -1;
        EXPECT_EQ(m_psw.PSWGetNumberOfJobInfo(s, 0, &count), 0);
        EXPECT_EQ(count, 2);
        PSWJobInfo job;
        // Index 1 is the job AB; its identifier is taken from this record for the cancel below, so
        // the text handed out must be accepted back unchanged.
        ASSERT_EQ(m_psw.PSWGetJobInfo(s, 1, &job), 0);
        EXPECT_STREQ(job.text7, "Printing");
        PSWPrinterInfo printer;
        EXPECT_EQ(m_psw.PSWGetPrinterInfo(s, &printer), 0);
        EXPECT_EQ(printer.status, 5);
        // SNMPv3 needs no write community; the MD5 and DES user may write.
        EXPECT_EQ(m_psw.PSWCancelJob(s, job.job_id), 0);
        m_psw.PSWUnInit(s);
    }
}

} // namespace
