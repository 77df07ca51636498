// The get-data client against a real agent (Net-SNMP's snmpd serving a printer's tables from a
// table file), its answers compared with what Net-SNMP's tools print for the same objects, and
// through a relay that counts the requests, looks at them on the wire and rewrites answers.
// Skipped where snmpd is not installed.

#include "devcomm/snmp/CPmcGetData.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/session/testhelpers/printer_agent.h"
#include "devcomm/snmp/CPmcByteString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using plvtest::Bytes;
using plvtest::CRelay;

// Names without an instance: the tests append `.0` to the scalars and `.1` or `.10` to the device
// columns, or walk the columns as they are.
constexpr const char* kSysName = "1.3.6.1.2.1.1.5";
constexpr const char* kMemorySize = "1.3.6.1.2.1.25.2.2";
constexpr const char* kDeviceIndex = "1.3.6.1.2.1.25.3.2.1.1";
constexpr const char* kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3";
constexpr const char* kDeviceStatus = "1.3.6.1.2.1.25.3.2.1.5";
// This name and the next two already end in their instance, so they are added without appending
// another.
constexpr const char* kConsoleLocal = "1.3.6.1.2.1.43.5.1.1.3.1";
constexpr const char* kPrinterName = "1.3.6.1.2.1.43.5.1.1.16.1";
constexpr const char* kTrayCapacity = "1.3.6.1.2.1.43.8.2.1.9.1.1";

// Two devices, the memory size, a tray's capacity as a Gauge32, a writable console setting and
// a read-only text and integer.
constexpr const char* kTable = ".1.3.6.1.2.1.25.2.2.0 integer 262144\n"
                               ".1.3.6.1.2.1.25.3.2.1.1.1 integer 1\n"
                               ".1.3.6.1.2.1.25.3.2.1.1.10 integer 10\n"
                               ".1.3.6.1.2.1.25.3.2.1.3.1 string Sample laser printer\n"
                               ".1.3.6.1.2.1.25.3.2.1.3.10 string Printer Controller v2.10.7 - Processor\n"
                               ".1.3.6.1.2.1.25.3.2.1.5.1 integer 2\n"
                               ".1.3.6.1.2.1.25.3.2.1.5.10 integer 5\n"
                               "rw .1.3.6.1.2.1.43.5.1.1.3.1 integer 3\n"
                               ".1.3.6.1.2.1.43.5.1.1.16.1 string Sample printer\n"
                               ".1.3.6.1.2.1.43.8.2.1.9.1.1 gauge 500\n";

// The time-out of one try, and how long a relay waits for the agent: generous, since every
// request here is answered and a loaded machine may make the agent slow.
constexpr ULONG kTimeoutMs = 3000;

// A community that sees only the device table, so a walk of its last column reaches the end of
// the agent's view.
constexpr const char* kDeviceView = "view devices included .1.3.6.1.2.1.25.3.2\n"
                                    "rocommunity devices 127.0.0.1 -V devices\n";

struct CEnd
{
    void operator()(IPmcGetData* p) const { p->destroy(); }
    void operator()(IPmsPduList* p) const { p->destroy(); }
};
using CClientPtr = std::unique_ptr<IPmcGetData, CEnd>;
using CRowsPtr = std::unique_ptr<IPmsPduList, CEnd>;

// GoogleTest makes a new fixture for each test, so each one starts its own agent from `kTable`.
// Blocks within one test share that agent, and a value set in one block is seen by the later ones.
class CPmcGetDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_agent.Start("1.3.6.1.4.1.53303.5.0.1.1", kTable, kDeviceView))
            GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed or does not start";
    }

    // A client bound to 127.0.0.1 and `port` (the agent's by default) over SNMPv1.
    CClientPtr Client(USHORT port = 0, ULONG maxSize = 0, const char* community = nullptr, int version = 0,
                      const PmcSnmpV3ParameterBlock* settings = nullptr)
    {
        // Starts at a value that is not success, so the check below also shows that the factory
        // wrote the status.
        int status = -1;
        CClientPtr client(pmc_create_get_data(&status));
        EXPECT_EQ(status, 0);
        // Set before `init`, which takes the community over into the target. Without one the
        // client uses its default.
        if (community) {
            EXPECT_EQ(client->set_community(community), 0);
        }
        // No retries, so a request reaches a relay once and the request counts in the tests are
        // exact. A port of 0 stands for the agent's own port.
        EXPECT_EQ(client->init("127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, port ? port : m_agent.port(),
                               version, settings, kTimeoutMs, 0, maxSize),
                  0);
        return client;
    }

    // The rows of a walk as the tools print them, column by column: every row's binding i,
    // then the next column.
    // The client's SNMPv3 settings of a test user.
    static PmcSnmpV3ParameterBlock Settings(const plvtest::CV3User& user)
    {
        PmcSnmpV3ParameterBlock settings;
        settings.user_name = user.name;
        settings.security_level = user.level;
        settings.auth_protocol = user.auth;
        settings.auth_pass_phrase = user.authPhrase;
        settings.priv_protocol = user.priv;
        settings.priv_pass_phrase = user.privPhrase;
        return settings;
    }

    // Turns rows into columns, so that one walk over several columns can be compared with several
    // runs of the tool. Two rows with bindings A and B come out as A1, A2, B1, B2, the order of a
    // walk of A followed by a walk of B.
    static std::string Columns(IPmsPduList* rows, size_t columns)
    {
        std::string out;
        for (size_t column = 0; column < columns; ++column) {
            IPmcListIterator<IPmsPdu>* it = rows->begin(nullptr);
            for (IPmsPdu* row; (row = rows->current(it)) != nullptr; rows->advance(it)) {
                const std::string text = plvtest::AnswerText(row);
                size_t start = 0;
                // Skips one line for each earlier column, since `AnswerText` gives one line per
                // binding. Rows must hold at least `columns` bindings: a missing line break gives
                // `npos`, and `npos + 1` wraps to 0, which would start again at the first line.
                for (size_t i = 0; i < column; ++i) start = text.find('\n', start) + 1;
                out += text.substr(start, text.find('\n', start) + 1 - start);
            }
            // The iterator comes from the list and is handed back to it before the next column
            // starts a new one.
            rows->end_iteration(it);
        }
        return out;
    }

    plvtest::CPrinterAgent m_agent;
};

// The expected texts are first checked against the tool, so the literals in the blocks below stand
// for what the agent really serves. A new client is made for each request, because a get takes the
// bindings out of the PDU and leaves nothing to ask again.
TEST_F(CPmcGetDataTest, GetsMatchTheTools)
{
    // Texts, numbers and a Gauge32 (no INTEGER: -1) as the tool prints them.
    EXPECT_EQ(m_agent.Tool("snmpget", std::string(kSysName) + ".0 " + kMemorySize + ".0 " + kTrayCapacity),
              ".1.3.6.1.2.1.1.5.0 \"plv-printer\"\n.1.3.6.1.2.1.25.2.2.0 262144\n.1.3.6.1.2.1.43.8.2.1.9.1.1 "
              "500\n");
    {
        SCOPED_TRACE("text of a scalar, the instance appended");
        CClientPtr client = Client();
        ASSERT_EQ(client->add_oid_string(kSysName, true), 0);
        char text[64] = "untouched";
        EXPECT_EQ(client->get_data(text, sizeof text), 0);
        EXPECT_STREQ(text, "plv-printer");
    }
    {
        SCOPED_TRACE("a text longer than the buffer is cut with its terminating zero");
        CClientPtr client = Client();
        ASSERT_EQ(client->add_oid_string((std::string(kDeviceDescr) + ".1").c_str(), false), 0);
        // One byte longer than the size passed on, so that a write past the stated size would show
        // in `text[8]`.
        char text[9];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(client->get_data(text, 8), 0);
        // The length of 8 keeps the terminating zero in the comparison: 7 characters and the zero
        // fill the size exactly.
        EXPECT_EQ(std::string(text, 8), std::string("Sample \0", 8));
        EXPECT_EQ(text[8], 'x');
    }
    {
        SCOPED_TRACE("one integer");
        CClientPtr client = Client();
        ASSERT_EQ(client->add_oid_string(kMemorySize, true), 0);
        int value = 0;
        EXPECT_EQ(client->get_data(&value), 0);
        EXPECT_EQ(value, 262144);
    }
    {
        SCOPED_TRACE("several integers in order, a Gauge32 among them read as -1");
        CClientPtr client = Client();
        // The names are not in ascending order, so the result shows that values follow the order
        // of adding and not that of the names. The Gauge32 stands in the middle to show that
        // reading goes on after it.
        for (const std::string& name : {std::string(kDeviceStatus) + ".10", std::string(kTrayCapacity),
                                        std::string(kDeviceIndex) + ".10"})
            ASSERT_EQ(client->add_oid_string(name.c_str(), false), 0);
        int values[3] = {};
        EXPECT_EQ(client->get_data(values, 3), 0);
        EXPECT_EQ(values[0], 5);
        EXPECT_EQ(values[1], -1);
        EXPECT_EQ(values[2], 10);
    }
    {
        SCOPED_TRACE("more values asked than the answer holds");
        CClientPtr client = Client();
        ASSERT_EQ(client->add_oid_string(kMemorySize, true), 0);
        // 77 marks the second entry. The first binding is read and stored, the second is missing,
        // and the call fails without touching the entry.
        int values[2] = {0, 77};
        EXPECT_EQ(client->get_data(values, 2), NPmcStatus::kNotFound);
        EXPECT_EQ(values[0], 262144);
        EXPECT_EQ(values[1], 77);
    }
    {
        SCOPED_TRACE("an answer without bindings");
        CClientPtr client = Client();
        // No name was added, so the request goes out with no bindings and the answer has none to
        // take. Both readers report `kNotFound` and leave the caller's memory as it was.
        int value = 42;
        char text[8] = "same";
        EXPECT_EQ(client->get_data(&value), NPmcStatus::kNotFound);
        EXPECT_EQ(value, 42);
        CClientPtr other = Client();
        EXPECT_EQ(other->get_data(text, sizeof text), NPmcStatus::kNotFound);
        EXPECT_STREQ(text, "same");
    }
}

TEST_F(CPmcGetDataTest, SnmpV3GetMatchesTheTool)
{
    const plvtest::CV3User& user = plvtest::kShaAes;
    PmcSnmpV3ParameterBlock settings = Settings(user);
    CClientPtr client = Client(0, 0, nullptr, kPmcVersionSnmpV3, &settings);
    ASSERT_EQ(client->add_oid_string((std::string(kDeviceDescr) + ".10").c_str(), false), 0);
    char text[64] = {};
    ASSERT_EQ(client->get_data(text, sizeof text), 0);
    // The tool prints name, blank and quoted text, so the same line is built around the text the
    // client read.
    EXPECT_EQ(".1.3.6.1.2.1.25.3.2.1.3.10 \"" + std::string(text) + "\"\n",
              plvtest::V3Tool("snmpget", plvtest::V3Options(user), m_agent.endpoint(),
                              std::string(kDeviceDescr) + ".10"));

    // Without its pass phrases the agent refuses the user, and no value is read.
    settings.auth_pass_phrase = "not-the-phrase";
    CClientPtr refused = Client(0, 0, nullptr, kPmcVersionSnmpV3, &settings);
    ASSERT_EQ(refused->add_oid_string(kSysName, true), 0);
    char nothing[16] = "untouched";
    // Which error comes back is left open; what counts is that the call fails before anything is
    // written to the buffer.
    EXPECT_NE(refused->get_data(nothing, sizeof nothing), 0);
    EXPECT_STREQ(nothing, "untouched");
    // Selector 2 needs its settings.
    CClientPtr unbound(pmc_create_get_data(nullptr));
    EXPECT_EQ(unbound->init("127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, m_agent.port(), kPmcVersionSnmpV3,
                            nullptr, 500, 0, 0),
              NPmcStatus::kBadArgument);
}

// An SNMPv3 walk finds the agent's engine, its boots and time and the user's keys once: one
// probe, then one request for each row and one past the last; nothing of it is kept after.
TEST_F(CPmcGetDataTest, AnSnmpV3WalkFindsTheEngineOnce)
{
    const plvtest::CV3User& user = plvtest::kShaAes;
    PmcSnmpV3ParameterBlock settings = Settings(user);
    CRelay relay(m_agent.port(), nullptr, nullptr, kTimeoutMs);
    CClientPtr client = Client(relay.port(), 0, nullptr, kPmcVersionSnmpV3, &settings);
    const char* const table = "1.3.6.1.2.1.25.3.2";
    // The name is the whole device table and not one of its columns, so a single binding passes
    // through three columns of two devices.
    ASSERT_EQ(client->add_oid_string(table, false), 0);
    CRowsPtr rows(pms_create_pdu_list(nullptr));
    ASSERT_EQ(client->get_data(rows.get(), table), 0);
    EXPECT_EQ(rows->count(), 6u);
    // Six rows make eight requests: one probe for the engine, six that bring a row and one whose
    // answer lies outside the table. A probe for each step would raise the count.
    EXPECT_EQ(relay.requests(), static_cast<int>(rows->count()) + 2);
    EXPECT_EQ(Columns(rows.get(), 1),
              plvtest::V3Tool("snmpwalk", plvtest::V3Options(user), m_agent.endpoint(), table));
    // The walk holds the library state while it runs. Both counts must be back at 0 once it has
    // returned, although the client itself still exists.
    EXPECT_EQ(NPmcNetSnmpState::use_count(), 0);
    EXPECT_EQ(NPmcNetSnmpState::open_sessions(), 0u);
}

TEST_F(CPmcGetDataTest, MaximumMessageSizeFollowsTheProtocol)
{
    struct Row
    {
        const char* name;
        const char* address;
        IPmcNetworkAddress::EProtocol protocol;
        ULONG maxSize;
        unsigned expected;
        // 0 leaves out the wire check, since the relay is reached over IPv4.
        int requests; // GETs on the wire for a request of about 900 bytes (IPv4 only)
    };
    const Row rows[] = {
        {"IPv4, none asked", "127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, 0, 1400, 1},
        {"IPv4, more than the limit", "127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, 2000, 1400, 1},
        {"IPv4, less than the limit", "127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, 600, 600, 2},
        {"IPv6, none asked", "::1", IPmcNetworkAddress::kProtocolIPv6, 0, 1400, 0},
        {"IPX, none asked", "0000000a:00c0deadbeef", IPmcNetworkAddress::kProtocolIPX, 0, 546, 0},
        {"IPX, more than the limit", "0000000a:00c0deadbeef", IPmcNetworkAddress::kProtocolIPX, 1000, 546, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A size of 0 asks for the protocol's limit, a larger size is lowered to it and a smaller
        // one is kept: over IPv4, 0 and 2000 both give 1400 and 600 stays 600.
        EXPECT_EQ(pmc_client_max_message_size(row.protocol, row.maxSize), row.expected);
        CClientPtr client(pmc_create_get_data(nullptr));
        ASSERT_EQ(client->init(row.address, row.protocol, 161, 0, nullptr, 500, 0, row.maxSize), 0);
        // The same number must reach the target that `init` makes, not just come out of the helper
        // function. No packet is sent for this, so the addresses need not answer.
        EXPECT_EQ(static_cast<CPmcGetData*>(client.get())->target()->get_max_message_size(), row.expected);
        if (row.requests == 0) continue;
        // The session splits a request that exceeds the size; the answers come back merged.
        CRelay relay(m_agent.port(), nullptr, nullptr, kTimeoutMs);
        CClientPtr sized = Client(relay.port(), row.maxSize);
        const std::string name = std::string(kDeviceDescr) + ".1";
        // The same name 40 times makes a request of about 900 bytes, which fits into 1400 but
        // needs two messages at 600.
        for (int i = 0; i < 40; ++i) ASSERT_EQ(sized->add_oid_string(name.c_str(), false), 0);
        int values[40] = {};
        // Success already needs 40 bindings in the merged answer, because a missing one would give
        // `kNotFound`. The array starts at 0, so the -1 in the last entry shows that it was
        // written.
        EXPECT_EQ(sized->get_data(values, 40), 0);
        EXPECT_EQ(values[39], -1); // a text, no INTEGER
        EXPECT_EQ(relay.requests(), row.requests);
    }
}

TEST_F(CPmcGetDataTest, EveryCommunitySelectorAsksOverSnmpV1)
{
    // 2 is left out because it selects SNMPv3. The other selectors, among them the unknown 3 and
    // -1, have to fall back to SNMPv1.
    for (int selector : {0, 1, 3, -1}) {
        SCOPED_TRACE(selector);
        // -2 means that no request was seen and -3 that one could not be decoded, so a failure
        // tells the two apart. It is atomic because the relay's callback runs while this thread
        // waits in `get_data`.
        std::atomic<int> version{-2};
        CRelay relay(
            m_agent.port(),
            [&](int, const Bytes& request) {
                int status = 0;
                plvtest::CPacketPtr packet = plvtest::Decode(request, &status);
                version = status == 0 ? packet->get_target()->get_version() : -3;
                return CRelay::EAction::kForward;
            },
            nullptr, kTimeoutMs);
        CClientPtr client = Client(relay.port(), 0, nullptr, selector);
        ASSERT_EQ(client->add_oid_string(kMemorySize, true), 0);
        int value = 0;
        EXPECT_EQ(client->get_data(&value), 0);
        EXPECT_EQ(value, 262144);
        EXPECT_EQ(version.load(), NPmsVersion::kV1);
    }
}

TEST_F(CPmcGetDataTest, WalksMatchTheTool)
{
    {
        SCOPED_TRACE("one column of two rows, ended by the first name of the next column");
        CClientPtr client = Client();
        ASSERT_EQ(client->add_oid_string(kDeviceDescr, false), 0);
        CRowsPtr rows(pms_create_pdu_list(nullptr));
        // After ...3.10 the agent's next name is ...5.1, which lies outside the column. It ends
        // the walk and does not appear among the rows.
        EXPECT_EQ(client->get_data(rows.get(), kDeviceDescr), 0);
        EXPECT_EQ(rows->count(), 2u);
        EXPECT_EQ(Columns(rows.get(), 1), m_agent.Tool("snmpwalk", kDeviceDescr));
    }
    {
        SCOPED_TRACE("three columns walked together");
        CClientPtr client = Client();
        for (const char* column : {kDeviceIndex, kDeviceDescr, kDeviceStatus})
            ASSERT_EQ(client->add_oid_string(column, false), 0);
        CRowsPtr rows(pms_create_pdu_list(nullptr));
        // Three names travel in one request, but the column given here is that of the first
        // binding, which alone decides the end. Each row then holds index, description and status
        // of one device, so two devices make two rows.
        EXPECT_EQ(client->get_data(rows.get(), kDeviceIndex), 0);
        EXPECT_EQ(rows->count(), 2u);
        EXPECT_EQ(Columns(rows.get(), 3), m_agent.Tool("snmpwalk", kDeviceIndex) +
                                              m_agent.Tool("snmpwalk", kDeviceDescr) +
                                              m_agent.Tool("snmpwalk", kDeviceStatus));
    }
    {
        SCOPED_TRACE("the last column of the agent's view: its end ends the walk");
        // This community sees nothing behind the last status, so the agent has no further name to
        // give. The walk must take that as its normal end and return 0 with both rows.
        CClientPtr client = Client(0, 0, "devices");
        ASSERT_EQ(client->add_oid_string(kDeviceStatus, false), 0);
        CRowsPtr rows(pms_create_pdu_list(nullptr));
        EXPECT_EQ(client->get_data(rows.get(), kDeviceStatus), 0);
        // The tool says where its walk ended.
        EXPECT_EQ(Columns(rows.get(), 1) + "End of MIB\n",
                  m_agent.Tool("snmpwalk", kDeviceStatus, "-v1 -c devices"));
        EXPECT_EQ(rows->count(), 2u);
    }
}

TEST_F(CPmcGetDataTest, WalkEndsWhenThePeerDoesNotMoveOn)
{
    // The walk reports a peer that does not move on in the log, so the test records the log as
    // well as the status.
    plvtest::CRecordingStream stream("walk");
    IPmcLogSession* log = g_pmcSnmpLog.get();
    ASSERT_EQ(log->attach_stream(&stream), 0);
    log->set_level_mask(NPmcLogLevel::kError);
    struct Row
    {
        const char* name;
        int from;        // the first answer (from 0) that is rewritten
        const char* how; // "echo": the name asked; else the name it gets
        size_t rows;
    };
    // `from` is also the number of good answers before the first rewritten one, and so the number
    // of rows expected to remain. The last case gives a name that is both outside the column and
    // before the name asked: the order test comes first, so it is an error and not the end of the
    // column.
    const Row rows[] = {
        {"the name asked, from the first answer on", 0, "echo", 0},
        {"the name asked, from the second answer on", 1, "echo", 1},
        {"an earlier name", 2, "1.3.6.1.2.1.25.3.2.1.3.1", 2},
        {"a name before the column", 1, "1.3.6.1.2.1.25.3.2.1.2.7", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::atomic<int> index{0};
        std::string asked;
        CRelay relay(
            m_agent.port(),
            [&](int i, const Bytes& request) {
                int status = 0;
                plvtest::CPacketPtr packet = plvtest::Decode(request, &status);
                // Kept from the request, because an "echo" answer has to repeat the name that was
                // asked in this very step.
                asked = plvtest::OidText(packet->get_pdu()->get_varbind_list()->at(0)->get_oid());
                index = i;
                return CRelay::EAction::kForward;
            },
            [&](Bytes& answer, const IPmcNetworkAddress*) {
                // Earlier answers pass unchanged, so the walk gathers real rows before the peer
                // stops moving on.
                if (index < row.from) return;
                int status = 0;
                plvtest::CPacketPtr packet = plvtest::Decode(answer, &status);
                ASSERT_EQ(status, 0);
                const std::string name = std::string(row.how) == "echo" ? asked : row.how;
                packet->get_pdu()->get_varbind_list()->at(0)->set_oid(plvtest::Oid(name.c_str()));
                packet->get_target()->set_max_message_size(1400);
                packet->get_target()->set_max_message_size(1400);
                ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &answer), 0);
            },
            kTimeoutMs);
        CClientPtr client = Client(relay.port());
        ASSERT_EQ(client->add_oid_string(kDeviceDescr, false), 0);
        CRowsPtr walked(pms_create_pdu_list(nullptr));
        // In the third case the requests ask for the column, ...3.1 and ...3.10. The agent's third
        // answer would be ...5.1 but is rewritten to ...3.1, which comes before ...3.10, so the
        // walk fails with two rows in the list.
        EXPECT_EQ(client->get_data(walked.get(), kDeviceDescr), NPmcStatus::kMalformed);
        EXPECT_EQ(walked->count(), row.rows);
        // The walk must stop at the first rewritten answer: with `from` at 2, that is the third
        // request at the latest. A client that asked again would go beyond this limit.
        EXPECT_LE(relay.requests(), row.from + 1);
    }
    log->set_level_mask(0);
    std::vector<std::string> lines;
    for (const std::string& line : stream.lines())
        if (line.find("[CPmcGetData::get_data]") != std::string::npos) lines.push_back(line);
    // One line for each walk, in the order of `rows`, which makes index 2 below the case of the
    // earlier name.
    ASSERT_EQ(lines.size(), std::size(rows));
    EXPECT_NE(
        lines[2].find("the answer to 1.3.6.1.2.1.25.3.2.1.3.10 names 1.3.6.1.2.1.25.3.2.1.3.1, which does "
                      "not come after it; the walk ends after 2 rows."),
        std::string::npos)
        << lines[2];
}

TEST_F(CPmcGetDataTest, SetIsReportedAsTheAgentAnswered)
{
    {
        SCOPED_TRACE("a writable object, read back with the tool");
        CClientPtr client = Client(0, 0, "private");
        // The table starts this setting at 3, so reading back 4 shows that the SET took effect.
        ASSERT_EQ(client->add_oid_string("1.3.6.1.2.1.43.5.1.1.3", "1", 4), 0);
        EXPECT_EQ(client->set_data(), 0);
        EXPECT_EQ(m_agent.Tool("snmpget", kConsoleLocal), ".1.3.6.1.2.1.43.5.1.1.3.1 4\n");
    }
    {
        SCOPED_TRACE("read-only objects");
        for (const char* name : {kPrinterName, kTrayCapacity}) {
            CClientPtr client = Client(0, 0, "private");
            // The names already contain their instance, so the instance is given as an empty text.
            ASSERT_EQ(client->add_oid_string(name, "", 1), 0);
            EXPECT_EQ(client->set_data(), NPmcStatus::kNotFound);
        }
        EXPECT_EQ(m_agent.Tool("snmpget", kPrinterName), ".1.3.6.1.2.1.43.5.1.1.16.1 \"Sample printer\"\n");
    }
    {
        SCOPED_TRACE("the read community");
        CClientPtr client = Client();
        // Relies on the first block having stored 4. The refused value 9 differs from it, so the
        // value read back would show a SET that got through.
        ASSERT_EQ(client->add_oid_string("1.3.6.1.2.1.43.5.1.1.3", "1", 9), 0);
        EXPECT_NE(client->set_data(), 0);
        EXPECT_EQ(m_agent.Tool("snmpget", kConsoleLocal), ".1.3.6.1.2.1.43.5.1.1.3.1 4\n");
    }
    // Error statuses a printer of another version may answer, forged into the agent's answer.
    struct Row
    {
        int errorStatus;
        int expected;
    };
    // One status from each kind of result: success, a variable that is missing or does not take
    // the value, and a failure inside the agent.
    const Row rows[] = {
        {0, 0},
        {2, NPmcStatus::kNotFound},    // noSuchName
        {6, NPmcStatus::kNotFound},    // noAccess
        {17, NPmcStatus::kNotFound},   // notWritable
        {11, NPmcStatus::kNotFound},   // noCreation
        {10, NPmcStatus::kNotFound},   // wrongValue
        {5, NPmcStatus::kAgentError},  // genErr
        {14, NPmcStatus::kAgentError}, // commitFailed
        {15, NPmcStatus::kAgentError}, // undoFailed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errorStatus);
        CRelay relay(
            m_agent.port(), nullptr,
            [&](Bytes& answer, const IPmcNetworkAddress*) {
                int status = 0;
                plvtest::CPacketPtr packet = plvtest::Decode(answer, &status);
                ASSERT_EQ(status, 0);
                // The request itself goes to the agent unchanged, and just the answer is
                // rewritten. The client therefore sees a well-formed answer whose status the agent
                // did not choose.
                packet->get_pdu()->set_error_status(row.errorStatus);
                // Error indexes count from 1 and the request has a single binding, so 1 names that
                // binding; 0 goes with a status of no error.
                packet->get_pdu()->set_error_index(row.errorStatus ? 1 : 0);
                packet->get_target()->set_max_message_size(1400);
                ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &answer), 0);
            },
            kTimeoutMs);
        CClientPtr client = Client(relay.port(), 0, "private");
        ASSERT_EQ(client->add_oid_string("1.3.6.1.2.1.43.5.1.1.3", "1", 3), 0);
        EXPECT_EQ(client->set_data(), row.expected);
    }
}

TEST_F(CPmcGetDataTest, CommunityIsNeverCut)
{
    // 255 characters is the longest community accepted. One more must be refused as a whole, not
    // shortened to fit.
    const std::string longest(255, 'c');
    CClientPtr fits(pmc_create_get_data(nullptr));
    EXPECT_EQ(fits->set_community(longest.c_str()), 0);
    EXPECT_EQ(
        fits->init("127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, m_agent.port(), 0, nullptr, 300, 0, 0), 0);
    // The cast to a community target holds because selector 0 asks for SNMPv1. Reading the
    // community back from the target shows that its full length arrived there.
    EXPECT_STREQ(static_cast<const IPmsCommunityTarget*>(static_cast<CPmcGetData*>(fits.get())->target())
                     ->get_community(),
                 longest.c_str());

    CClientPtr refused(pmc_create_get_data(nullptr));
    // After the refusal `init` fails too, so the client cannot go on with a community the caller
    // did not choose.
    EXPECT_EQ(refused->set_community((longest + "c").c_str()), NPmcStatus::kBadArgument);
    EXPECT_EQ(
        refused->init("127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, m_agent.port(), 0, nullptr, 300, 0, 0),
        NPmcStatus::kBadArgument);
    int value = 0;
    // The failed `init` left no PDU, so the get ends before anything is sent.
    EXPECT_EQ(refused->get_data(&value), NPmcStatus::kNotBound);
    // A community that fits makes the client usable again.
    EXPECT_EQ(refused->set_community("public"), 0);
    EXPECT_EQ(
        refused->init("127.0.0.1", IPmcNetworkAddress::kProtocolIPv4, m_agent.port(), 0, nullptr, 300, 0, 0),
        0);
    // Names are added after the successful `init`, as in the other tests, and the same object now
    // completes a real request.
    ASSERT_EQ(refused->add_oid_string(kMemorySize, true), 0);
    EXPECT_EQ(refused->get_data(&value), 0);
    EXPECT_EQ(value, 262144);
}

} // namespace
