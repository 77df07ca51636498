// The request session and the dispatcher against a real SNMP agent (Net-SNMP's snmpd) on a
// loopback port of its own, with the answers compared to what Net-SNMP's command-line tools
// print for the same requests, and through a relay that counts, drops, holds and forges
// datagrams. Skipped where snmpd is not installed.

#include "devcomm/session/RequestSession.h"

#include "devcomm/pmc_status.h"
#include "devcomm/session/SessionDispatcher.h"
#include "devcomm/session/testhelpers/snmp_agent.h"
#include "devcomm/transport/pmc_socket_api.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

using plvtest::Bytes;
using plvtest::CRelay;

struct CEndDispatcher
{
    void operator()(SessionDispatcher* d) const
    {
        if (d) d->destroy();
    }
};
using CDispatcherPtr = std::unique_ptr<SessionDispatcher, CEndDispatcher>;

using plvtest::kConsoleLocal;
using plvtest::kDeviceDescr;
using plvtest::kPrinterName;
using plvtest::kPrinterStatus;
using plvtest::kSupplyLevel;
using plvtest::kSysLocation;
using plvtest::kSysName;
using plvtest::kSysObjectId;
constexpr const char* kUnknown = "1.3.6.1.2.1.43.5.1.1.16.7";

// The time-out of a try that the agent answers: as long as a loaded machine may take to let
// the agent answer, as an answered request never waits it out.
constexpr int kAnsweredMs = 60000;

class RequestSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_agent.Start())
            GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed or does not start";
        m_dispatcher.reset(pmc_create_session_dispatcher(nullptr));
        ASSERT_NE(m_dispatcher, nullptr);
    }

    // What a Net-SNMP tool prints for the request on its standard output: the answer alone, as
    // its first run on a new machine prints notices of the folders it made on its errors.
    std::string Tool(const std::string& tool, const std::string& options, const std::string& names)
    {
        return plvtest::Output("env MIBS= " + tool + " " + options + " -Onqt -t 60 -r 0 " +
                               m_agent.endpoint() + " " + names + " 2>/dev/null");
    }

    // Everything the tool prints, errors too, for a test that looks for the error it reports.
    std::string ToolWithErrors(const std::string& tool, const std::string& options, const std::string& names)
    {
        return plvtest::Output("env MIBS= " + tool + " " + options + " -Onqt -t 60 -r 0 " +
                               m_agent.endpoint() + " " + names + " 2>&1");
    }

    int Send(IPmsPdu* pdu, USHORT port, const char* community, int version, int timeout = kAnsweredMs,
             int retries = 0, unsigned maxSize = 1400)
    {
        auto target = plvtest::AgentTarget("127.0.0.1", port, community, version, timeout, retries, maxSize);
        return m_dispatcher->send_sync(pdu, target.get());
    }

    plvtest::CSnmpAgent m_agent;
    CDispatcherPtr m_dispatcher;
};

TEST_F(RequestSessionTest, AnswersMatchTheCommandLineTools)
{
    struct Row
    {
        const char* name;
        int version;
        int type;
        std::vector<const char*> names;
        const char* tool;
        const char* options;
    };
    const Row rows[] = {
        {"v2c get",
         NPmsVersion::kV2c,
         NPmsPduType::kGet,
         {kSysName, kSysLocation, kSysObjectId, kPrinterName, kSupplyLevel, kDeviceDescr, kPrinterStatus},
         "snmpget",
         "-v2c -c public"},
        {"v1 get",
         NPmsVersion::kV1,
         NPmsPduType::kGet,
         {kSysName, kPrinterName, kDeviceDescr},
         "snmpget",
         "-v1 -c public"},
        {"v2c unknown object",
         NPmsVersion::kV2c,
         NPmsPduType::kGet,
         {kSysName, kUnknown},
         "snmpget",
         "-v2c -c public"},
        {"v2c getnext",
         NPmsVersion::kV2c,
         NPmsPduType::kGetNext,
         {"1.3.6.1.2.1.43", kPrinterName, "1.3.6.1.2.1.25.3.5"},
         "snmpgetnext",
         "-v2c -c public"},
        {"v1 getnext",
         NPmsVersion::kV1,
         NPmsPduType::kGetNext,
         {"1.3.6.1.2.1.43.11"},
         "snmpgetnext",
         "-v1 -c public"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(row.type);
        std::string names;
        for (const char* n : row.names) {
            ASSERT_EQ(pdu->add(plvtest::Oid(n), nullptr), 0);
            names += std::string(" ") + n;
        }
        ASSERT_EQ(Send(pdu.get(), m_agent.port(), "public", row.version), 0);
        EXPECT_EQ(pdu->get_type(), NPmsPduType::kResponse);
        EXPECT_EQ(pdu->get_error_status(), 0);
        EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool(row.tool, row.options, names));
    }
}

TEST_F(RequestSessionTest, GetBulkMatchesTheTool)
{
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGetBulk, 0, {"1.3.6.1.2.1.1.5", "1.3.6.1.2.1.43"});
    pdu->set_error_status(1); // non-repeaters
    pdu->set_error_index(3);  // max-repetitions
    ASSERT_EQ(Send(pdu.get(), m_agent.port(), "public", NPmsVersion::kV2c), 0);
    EXPECT_EQ(pdu->get_varbind_list()->count(), 4u);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()),
              Tool("snmpbulkget", "-v2c -c public -Cn1 -Cr3", "1.3.6.1.2.1.1.5 1.3.6.1.2.1.43"));
}

TEST_F(RequestSessionTest, UnknownObjectInVersion1IsNoSuchName)
{
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName, kUnknown});
    ASSERT_EQ(Send(pdu.get(), m_agent.port(), "public", NPmsVersion::kV1), 0);
    EXPECT_EQ(pdu->get_error_status(), 2); // noSuchName
    ASSERT_EQ(pdu->get_error_index(), 2u);
    EXPECT_EQ(pdu->get_varbind_list()->at(0)->get_status(), 100);
    EXPECT_EQ(pdu->get_varbind_list()->at(1)->get_status(), 2);
    const std::string tool =
        ToolWithErrors("snmpget", "-v1 -c public", std::string(kSysName) + " " + kUnknown);
    EXPECT_NE(tool.find("(noSuchName)"), std::string::npos) << tool;
    EXPECT_NE(tool.find(std::string("Failed object: .") + kUnknown), std::string::npos) << tool;
}

TEST_F(RequestSessionTest, SetOfAWritableObject)
{
    plvtest::CPduPtr set(pms_create_pdu(nullptr));
    set->set_type(NPmsPduType::kSet);
    ASSERT_EQ(set->add(plvtest::Oid(kConsoleLocal), pms_create_value_int32(4, 0x02, nullptr)), 0);
    ASSERT_EQ(Send(set.get(), m_agent.port(), "private", NPmsVersion::kV2c), 0);
    EXPECT_EQ(set->get_error_status(), 0);
    EXPECT_EQ(plvtest::AnswerText(set.get()), std::string(".") + kConsoleLocal + " 4\n");
    EXPECT_EQ(Tool("snmpget", "-v2c -c public", kConsoleLocal), std::string(".") + kConsoleLocal + " 4\n");
    // The read community may not write: noAccess (v2c) and noSuchName (v1), as the tool sees.
    set->set_type(NPmsPduType::kSet); // the answer made it a Response
    ASSERT_EQ(Send(set.get(), m_agent.port(), "public", NPmsVersion::kV2c), 0);
    EXPECT_EQ(set->get_error_status(), 6);
    set->set_type(NPmsPduType::kSet);
    ASSERT_EQ(Send(set.get(), m_agent.port(), "public", NPmsVersion::kV1), 0);
    EXPECT_EQ(set->get_error_status(), 2);
    EXPECT_NE(plvtest::Output("env MIBS= snmpset -v2c -c public -t 1 -r 0 " + m_agent.endpoint() + " " +
                              kConsoleLocal + " i 4 2>&1")
                  .find("noAccess"),
              std::string::npos);
}

TEST_F(RequestSessionTest, ARequestTooBigForItsTargetIsSplit)
{
    std::vector<const char*> names = {kSysName,     kSysLocation, kSysObjectId,   kPrinterName,
                                      kSupplyLevel, kDeviceDescr, kPrinterStatus, kUnknown};
    plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPduType::kGet);
    std::string all;
    for (const char* n : names) {
        ASSERT_EQ(pdu->add(plvtest::Oid(n), nullptr), 0);
        all += std::string(" ") + n;
    }
    CRelay relay(m_agent.port(), nullptr, nullptr, kAnsweredMs);
    ASSERT_EQ(Send(pdu.get(), relay.port(), "public", NPmsVersion::kV2c, kAnsweredMs, 0, 100), 0);
    EXPECT_GT(relay.requests(), 1);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool("snmpget", "-v2c -c public", all));
}

// Error statuses of the fragments are reported at their place in the whole request.
TEST_F(RequestSessionTest, SplitRequestReportsTheErrorAtItsPlace)
{
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0,
                                            {kSysName, kSysLocation, kSysObjectId, kUnknown, kPrinterName});
    CRelay relay(m_agent.port(), nullptr, nullptr, kAnsweredMs);
    // 26 bytes of frame, 15 to 20 bytes a binding: the first fragment holds three.
    ASSERT_EQ(Send(pdu.get(), relay.port(), "public", NPmsVersion::kV1, kAnsweredMs, 0, 80), 0);
    EXPECT_EQ(pdu->get_error_status(), 2);
    EXPECT_EQ(pdu->get_error_index(), 4u);
    EXPECT_EQ(pdu->get_varbind_list()->count(), 5u);
    EXPECT_EQ(plvtest::OidText(pdu->get_varbind_list()->at(4)->get_oid()), kPrinterName);
}

TEST_F(RequestSessionTest, TooBigAnswerSplitsTheRequestInTwo)
{
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName, kSysLocation, kPrinterName});
    // The agent's first answer comes back as tooBig.
    CRelay relay(
        m_agent.port(), nullptr,
        [first = true](Bytes& answer, const IPmcNetworkAddress*) mutable {
            if (!first) return;
            first = false;
            int status = -1;
            plvtest::CPacketPtr packet = plvtest::Decode(answer, &status);
            ASSERT_EQ(status, 0);
            packet->get_pdu()->set_error_status(1);
            packet->get_pdu()->set_varbind_list(nullptr);
            packet->get_target()->set_max_message_size(1400);
            ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &answer), 0);
        },
        kAnsweredMs);
    ASSERT_EQ(Send(pdu.get(), relay.port(), "public", NPmsVersion::kV2c), 0);
    EXPECT_EQ(relay.requests(), 3);
    EXPECT_EQ(
        plvtest::AnswerText(pdu.get()),
        Tool("snmpget", "-v2c -c public", std::string(kSysName) + " " + kSysLocation + " " + kPrinterName));

    // A single binding cannot be split.
    plvtest::CPduPtr one = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    CRelay always(
        m_agent.port(), nullptr,
        [](Bytes& answer, const IPmcNetworkAddress*) {
            int status = -1;
            plvtest::CPacketPtr packet = plvtest::Decode(answer, &status);
            packet->get_pdu()->set_error_status(1);
            packet->get_target()->set_max_message_size(1400);
            ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &answer), 0);
        },
        kAnsweredMs);
    EXPECT_EQ(Send(one.get(), always.port(), "public", NPmsVersion::kV2c), NPmcStatus::kCannotSplit);
    EXPECT_EQ(one->get_varbind_list()->count(), 1u);
}

// Tries are counted by the datagrams that reach the relay, never by the clock.
TEST_F(RequestSessionTest, TimeOutsAndRetriesByTheDatagramsSent)
{
    struct Row
    {
        const char* name;
        int retries;
        int forwardFrom; // the first request forwarded (-1: none)
        int status;
        int datagrams;
    };
    const Row rows[] = {
        {"no answer, two retries", 2, -1, NPmcStatus::kTimeout, 3},
        {"no answer, no retry", 0, -1, NPmcStatus::kTimeout, 1},
        {"second try answered", 3, 1, 0, 2},
        {"no try at all", -1, 0, NPmcStatus::kNothingSent, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRelay relay(m_agent.port(), [&row](int index, const Bytes&) {
            return row.forwardFrom >= 0 && index >= row.forwardFrom ? CRelay::EAction::kForward
                                                                    : CRelay::EAction::kDrop;
        });
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        EXPECT_EQ(Send(pdu.get(), relay.port(), "public", NPmsVersion::kV2c, 150, row.retries), row.status);
        // The relay has seen every datagram sent.
        EXPECT_TRUE(plvtest::WaitUntil([&] { return relay.requests() >= row.datagrams; }));
        EXPECT_EQ(relay.requests(), row.datagrams);
        if (row.status != 0) {
            EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet); // nothing was written into the request
        }
    }
    // A wrong community is never answered: time-out after every try.
    CRelay relay(m_agent.port(), nullptr);
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    EXPECT_EQ(Send(pdu.get(), relay.port(), "not-the-community", NPmsVersion::kV2c, 150, 1),
              NPmcStatus::kTimeout);
    EXPECT_TRUE(plvtest::WaitUntil([&] { return relay.requests() >= 2; }));
    EXPECT_EQ(relay.requests(), 2);
}

TEST_F(RequestSessionTest, TheLateAnswerOfAnEarlierTryIsTaken)
{
    // The answer to the first try comes only after the second try: both carry one identifier.
    CRelay relay(m_agent.port(), [](int index, const Bytes&) {
        return index == 0 ? CRelay::EAction::kHold : CRelay::EAction::kDrop;
    });
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    ASSERT_EQ(Send(pdu.get(), relay.port(), "public", NPmsVersion::kV2c, 200, 1), 0);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool("snmpget", "-v2c -c public", kSysName));
}

// Sends `bytes` to `port` of 127.0.0.1 from a socket bound to `address` (another loopback
// address than the agent's).
void SendFrom(const char* address, const Bytes& bytes, USHORT port)
{
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    ASSERT_EQ(scope.status(), 0);
    const PmcSocketApi& api = NPmcSocketAPI::api();
    const SOCKET s = api.socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(s, INVALID_SOCKET);
    SOCKADDR_IN from{};
    from.sin_family = AF_INET;
    from.sin_addr.S_addr = api.inet_addr(address);
    ASSERT_EQ(api.bind(s, reinterpret_cast<const SOCKADDR*>(&from), sizeof from), 0);
    SOCKADDR_IN to{};
    to.sin_family = AF_INET;
    to.sin_port = api.htons(port);
    to.sin_addr.S_addr = api.inet_addr("127.0.0.1");
    EXPECT_EQ(api.sendto(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                         reinterpret_cast<const SOCKADDR*>(&to), sizeof to),
              static_cast<int>(bytes.size()));
    api.closesocket(s);
}

// The real answer with the agent's name replaced by one of the same length.
Bytes Forged(const Bytes& answer)
{
    const std::string real = "plv-test-agent", fake = "forged-answer!";
    std::string text(answer.begin(), answer.end());
    const size_t at = text.find(real);
    if (at != std::string::npos) text.replace(at, fake.size(), fake);
    return Bytes(text.begin(), text.end());
}

TEST_F(RequestSessionTest, AnswersFromAnyoneButTheAgentAreIgnored)
{
    DataGramSocket* other = nullptr;
    ASSERT_EQ(pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &other), 0);
    std::unique_ptr<DataGramSocket, void (*)(DataGramSocket*)> otherPort(
        other, [](DataGramSocket* s) { s->release(); });
    CRelay* self = nullptr;
    // Before the agent's answer the session gets: the forged answer from another loopback
    // address, from another port of its own address, and from the agent's own address and port
    // with another request id, then a datagram that is no SNMP message at all.
    CRelay relay(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
        const Bytes forged = Forged(answer);
        SendFrom("127.0.0.2", forged, session->get_port());
        (void)other->send(forged.data(), forged.size(), session);
        int status = -1;
        plvtest::CPacketPtr packet = plvtest::Decode(forged, &status);
        ASSERT_EQ(status, 0);
        packet->get_pdu()->set_request_id(packet->get_pdu()->get_request_id() ^ 0x55);
        packet->get_target()->set_max_message_size(1400);
        Bytes otherId;
        ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &otherId), 0);
        (void)self->front()->send(otherId.data(), otherId.size(), session);
        const Bytes junk = plvtest::Hex("30 03 02 01");
        (void)self->front()->send(junk.data(), junk.size(), session);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    self = &relay;
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    auto target = plvtest::AgentTarget("127.0.0.1", relay.port(), "public", NPmsVersion::kV2c, 500, 0);
    ASSERT_EQ(m_dispatcher->send_sync(pdu.get(), target.get()), 0);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()), std::string(".") + kSysName + " \"plv-test-agent\"\n");
    EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.1");
    EXPECT_EQ(target->get_address()->get_port(), relay.port());
}

// An answer with the request's id from the agent's address and port that does not decode whole,
// or that speaks another version with another community, neither ends the wait nor leaves a
// trace in the caller's PDU or target: the agent's own answer is taken, or none.
TEST_F(RequestSessionTest, AnAnswerThatIsNoAnswerChangesNeitherThePduNorTheTarget)
{
    struct Row
    {
        const char* name;
        bool realAnswer; // the agent's answer follows the forged ones
        int status;
    };
    const Row rows[] = {
        {"forged answers, then the agent's", true, 0},
        {"forged answers only", false, NPmcStatus::kTimeout},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRelay* self = nullptr;
        CRelay relay(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
            int status = -1;
            plvtest::CPacketPtr packet = plvtest::Decode(answer, &status);
            ASSERT_EQ(status, 0);
            packet->get_target()->set_version(NPmsVersion::kV1);
            void* part = nullptr;
            packet->get_target()->query_interface(NPmsTargetId::kCommunity, &part);
            ASSERT_NE(part, nullptr);
            ASSERT_EQ(static_cast<IPmsCommunityTarget*>(part)->set_community("intruder"), 0);
            packet->get_target()->set_max_message_size(1400);
            Bytes other;
            ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), &other), 0);
            // The right id and a header that reads, but a binding of a type no SNMP value has.
            Bytes broken = other;
            const std::string text(broken.begin(), broken.end());
            const size_t value = text.find("plv-test-agent");
            ASSERT_NE(value, std::string::npos);
            ASSERT_EQ(broken[value - 2], NPmsTag::kOctetString);
            broken[value - 2] = 0x7F;
            (void)self->front()->send(broken.data(), broken.size(), session);
            (void)self->front()->send(other.data(), other.size(), session);
            if (!row.realAnswer) answer.clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
        self = &relay;
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::AgentTarget("127.0.0.1", relay.port(), "public", NPmsVersion::kV2c, 300, 0);
        EXPECT_EQ(m_dispatcher->send_sync(pdu.get(), target.get()), row.status);
        if (row.realAnswer) {
            EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool("snmpget", "-v2c -c public", kSysName));
        } else {
            EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
            ASSERT_EQ(pdu->get_varbind_list()->count(), 1u);
            EXPECT_EQ(pdu->get_varbind_list()->at(0)->get_value()->get_type(), NPmsTag::kNull);
            EXPECT_EQ(pdu->get_error_status(), 0);
        }
        EXPECT_EQ(target->get_version(), NPmsVersion::kV2c);
        EXPECT_STREQ(target->get_community(), "public");
        EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.1");
        EXPECT_EQ(target->get_address()->get_port(), relay.port());
    }
}

// From the agent's own address and port, with the request's id and version, these are still no
// answer: the answer followed by junk that fills the largest datagram, the answer carrying
// another community, the answer naming another object or one object more or less. Each is
// dropped and the wait goes on; the agent's own answer is taken, or none.
TEST_F(RequestSessionTest, AnAnswerIsTakenOnlyWholeWithTheRequestsCommunityAndObjects)
{
    // The forged answers: the agent's answer with its name replaced, then changed as the row says.
    using CChange = std::function<void(IPmsSnmpPacket* packet, Bytes* bytes)>;
    auto reencode = [](IPmsSnmpPacket* packet, Bytes* bytes) {
        packet->get_target()->set_max_message_size(65507);
        ASSERT_EQ(plvtest::Encode(packet->get_pdu(), packet->get_target(), bytes), 0);
    };
    struct Row
    {
        const char* name;
        CChange change;
    };
    const Row rows[] = {
        {"followed by junk", [](IPmsSnmpPacket*, Bytes* bytes) { bytes->resize(65507, 0x30); }},
        {"another community",
         [&](IPmsSnmpPacket* packet, Bytes* bytes) {
             void* part = nullptr;
             packet->get_target()->query_interface(NPmsTargetId::kCommunity, &part);
             ASSERT_EQ(static_cast<IPmsCommunityTarget*>(part)->set_community("intruder"), 0);
             reencode(packet, bytes);
         }},
        {"another object",
         [&](IPmsSnmpPacket* packet, Bytes* bytes) {
             packet->get_pdu()->get_varbind_list()->at(0)->set_oid(plvtest::Oid(kSysLocation));
             reencode(packet, bytes);
         }},
        {"one object more",
         [&](IPmsSnmpPacket* packet, Bytes* bytes) {
             ASSERT_EQ(packet->get_pdu()->add(plvtest::Oid(kSysLocation), nullptr), 0);
             reencode(packet, bytes);
         }},
        {"no object",
         [&](IPmsSnmpPacket* packet, Bytes* bytes) {
             while (packet->get_pdu()->get_varbind_list()->count() > 0) {
                 IPmsVarBind* gone = packet->get_pdu()->get_varbind_list()->pop_front();
                 gone->destroy();
             }
             reencode(packet, bytes);
         }},
    };
    for (const Row& row : rows) {
        for (const bool realAnswer : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (realAnswer ? ", then the agent's answer" : " only"));
            CRelay* self = nullptr;
            CRelay relay(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
                Bytes forged = Forged(answer);
                int status = -1;
                plvtest::CPacketPtr packet = plvtest::Decode(forged, &status);
                ASSERT_EQ(status, 0);
                row.change(packet.get(), &forged);
                // Datagrams of the loopback keep their order: the forged one is read first.
                (void)self->front()->send(forged.data(), forged.size(), session);
                if (!realAnswer) answer.clear();
            });
            self = &relay;
            plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
            auto target = plvtest::AgentTarget("127.0.0.1", relay.port(), "public", NPmsVersion::kV2c, 400, 0);
            EXPECT_EQ(m_dispatcher->send_sync(pdu.get(), target.get()), realAnswer ? 0 : NPmcStatus::kTimeout);
            if (realAnswer) {
                EXPECT_EQ(plvtest::AnswerText(pdu.get()), std::string(".") + kSysName + " \"plv-test-agent\"\n");
            } else {
                EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
                ASSERT_EQ(pdu->get_varbind_list()->count(), 1u);
                EXPECT_EQ(plvtest::OidText(pdu->get_varbind_list()->at(0)->get_oid()), kSysName);
            }
        }
    }
}

// Answers far above any fixed buffer arrive whole: GETBULK with many repetitions over a table of
// 250 texts (answers of 7 to 17 kilobytes), each answer as Net-SNMP's own tool prints it.
TEST_F(RequestSessionTest, LargeGetBulkAnswersArriveWhole)
{
    // snmpd gives at most 100 repetitions unless told otherwise.
    std::string rows = "maxGetbulkRepeats 300\nmaxGetbulkResponses 300\n";
    for (int i = 1; i <= 250; ++i)
        rows += "override .1.3.6.1.4.1.99999.1." + std::to_string(i) + " octet_str \"row " +
                std::to_string(i) + " of a table that fills many datagrams\"\n";
    plvtest::CSnmpAgent agent;
    ASSERT_TRUE(agent.Start(rows));
    for (const int repetitions : {80, 100, 200}) {
        SCOPED_TRACE(repetitions);
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGetBulk, 0, {"1.3.6.1.4.1.99999"});
        pdu->set_error_status(0);          // non-repeaters
        pdu->set_error_index(repetitions); // max-repetitions
        ASSERT_EQ(Send(pdu.get(), agent.port(), "public", NPmsVersion::kV2c, 1000), 0);
        const std::string tool = plvtest::Output(
            "env MIBS= snmpbulkget -v2c -c public -Onqt -t 1 -r 0 -Cn0 -Cr" + std::to_string(repetitions) +
            " " + agent.endpoint() + " 1.3.6.1.4.1.99999 2>/dev/null");
        EXPECT_EQ(pdu->get_varbind_list()->count(), static_cast<size_t>(repetitions));
        EXPECT_EQ(std::count(tool.begin(), tool.end(), '\n'), repetitions);
        EXPECT_EQ(plvtest::AnswerText(pdu.get()), tool);
    }
}

TEST_F(RequestSessionTest, RequestIdentifiersStartAtRandomPerSession)
{
    CRelay relay(m_agent.port(), nullptr);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        CDispatcherPtr dispatcher(pmc_create_session_dispatcher(nullptr));
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::AgentTarget("127.0.0.1", relay.port(), "public", NPmsVersion::kV1);
        ASSERT_EQ(dispatcher->send_sync(pdu.get(), target.get()), 0);
        ids.push_back(pdu->get_request_id());
        // The next request of the same session takes the next number.
        pdu->set_type(NPmsPduType::kGet);
        ASSERT_EQ(dispatcher->send_sync(pdu.get(), target.get()), 0);
        EXPECT_EQ(pdu->get_request_id(), (ids.back() + 1) & 0x7FFFFFFF);
    }
    EXPECT_FALSE(ids[0] == ids[1] && ids[1] == ids[2]);
}

// A broadcast on the loopback collects the agent's answer once, however often it comes, and a
// malformed datagram in between ends nothing.
TEST_F(RequestSessionTest, BroadcastCollectionOnTheLoopback)
{
    CRelay* self = nullptr;
    CRelay relay(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
        const Bytes junk = plvtest::Hex("30 05 02 01 00 04 7F");
        (void)self->front()->send(junk.data(), junk.size(), session);
        (void)self->front()->send(answer.data(), answer.size(), session); // and once more after this
    });
    self = &relay;
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName, kPrinterName});
    auto target = plvtest::AgentTarget("127.0.0.1", relay.port(), "public", NPmsVersion::kV1, 200, 0);
    IPmsSnmpPacketList* answers = nullptr;
    ASSERT_EQ(m_dispatcher->send_broad_cast_sync(pdu.get(), target.get(), &answers), 0);
    ASSERT_NE(answers, nullptr);
    std::unique_ptr<IPmsSnmpPacketList, void (*)(IPmsSnmpPacketList*)> list(
        answers, [](IPmsSnmpPacketList* l) { l->destroy(); });
    ASSERT_EQ(list->count(), 1u);
    IPmcListIterator<IPmsSnmpPacket>* it = list->begin(nullptr);
    IPmsSnmpPacket* packet = list->current(it);
    list->end_iteration(it);
    EXPECT_EQ(plvtest::AnswerText(packet->get_pdu()),
              Tool("snmpget", "-v1 -c public", std::string(kSysName) + " " + kPrinterName));
    EXPECT_STREQ(packet->get_target()->get_address()->get_address_text(), "127.0.0.1");

    // Nobody answers: an empty list and success. No try allowed: nothing sent, no list.
    CRelay silent(m_agent.port(), [](int, const Bytes&) { return CRelay::EAction::kDrop; });
    auto quiet = plvtest::AgentTarget("127.0.0.1", silent.port(), "public", NPmsVersion::kV1, 100, 0);
    ASSERT_EQ(m_dispatcher->send_broad_cast_sync(pdu.get(), quiet.get(), &answers), 0);
    EXPECT_EQ(answers->count(), 0u);
    answers->destroy();
    quiet->set_retries(-1);
    answers = nullptr;
    EXPECT_EQ(m_dispatcher->send_broad_cast_sync(pdu.get(), quiet.get(), &answers), NPmcStatus::kNothingSent);
    EXPECT_EQ(answers, nullptr);
    EXPECT_TRUE(plvtest::WaitUntil([&] { return silent.requests() >= 1; }));
    EXPECT_EQ(silent.requests(), 1);
}

TEST(SessionDispatcherTest, PicksTheSessionByKindAndVersion)
{
    CDispatcherPtr dispatcher(pmc_create_session_dispatcher(nullptr));
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    auto target = plvtest::AgentTarget("127.0.0.1", 9, "public", NPmsVersion::kV3);
    EXPECT_EQ(dispatcher->send_sync(pdu.get(), target.get()), NPmcStatus::kBadArgument);
    target->set_version(NPmsVersion::kNotSet);
    EXPECT_EQ(dispatcher->send_sync(pdu.get(), target.get()), NPmcStatus::kBadArgument);
    plvtest::CTargetPtr user(pms_create_usm_target(nullptr));
    user->set_version(NPmsVersion::kV3);
    // The SNMPv3 session's answer for a target without address.
    EXPECT_EQ(dispatcher->send_sync(pdu.get(), user.get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(dispatcher->send_sync(nullptr, target.get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(dispatcher->send_sync(static_cast<IPmsSnmpPacket*>(nullptr)), NPmcStatus::kBadArgument);
    // A community target without address.
    auto bare = plvtest::Community("public", NPmsVersion::kV1);
    EXPECT_EQ(dispatcher->send_sync(pdu.get(), bare.get()), NPmcStatus::kBadArgument);
}

TEST(RequestSessionSplitTest, FiveBindingsGoOutAsThreeAndTwo)
{
    RequestSession* session = RequestSession::make(nullptr);
    plvtest::CPduPtr pdu =
        plvtest::Request(NPmsPduType::kGet, 9, {"1.3.6.1", "1.3.6.2", "1.3.6.3", "1.3.6.4", "1.3.6.5"});
    IPmsPduList* fragments = nullptr;
    ASSERT_EQ(session->fragment_pdu(pdu.get(), 2, &fragments), 0);
    ASSERT_EQ(fragments->count(), 2u);
    IPmcListIterator<IPmsPdu>* it = fragments->begin(nullptr);
    EXPECT_EQ(fragments->current(it)->get_varbind_list()->count(), 3u);
    EXPECT_EQ(fragments->current(it)->get_request_id(), 9);
    fragments->advance(it);
    EXPECT_EQ(fragments->current(it)->get_varbind_list()->count(), 2u);
    EXPECT_EQ(plvtest::OidText(fragments->current(it)->get_varbind_list()->at(0)->get_oid()), "1.3.6.4");
    fragments->end_iteration(it);
    fragments->destroy();
    EXPECT_EQ(pdu->get_varbind_list()->count(), 5u);
    EXPECT_EQ(session->fragment_pdu(pdu.get(), 6, &fragments), NPmcStatus::kCannotSplit);
    session->destroy();
}

} // namespace
