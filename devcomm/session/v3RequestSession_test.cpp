// The SNMPv3 session against a real agent (Net-SNMP's snmpd with four users) on a loopback port
// of its own, each answer compared with what Net-SNMP's tools print for the same user and
// request, and through a relay that counts, drops and forges datagrams. Skipped where snmpd is
// not installed.

#include "devcomm/session/v3RequestSession.h"

#include "devcomm/pmc_status.h"
#include "devcomm/session/EngineTargetList.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/session/NetSnmpRequestBuilder.h"
#include "devcomm/session/SessionDispatcher.h"
#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/session/testhelpers/snmpv3_agent.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using plvtest::Bytes;
using plvtest::CRelay;
using plvtest::CV3User;

using plvtest::kPrinterName;
using plvtest::kSysLocation;
using plvtest::kSysName;

struct CEndSession
{
    void operator()(v3RequestSession* s) const
    {
        if (s) s->destroy();
    }
};
using CSessionPtr = std::unique_ptr<v3RequestSession, CEndSession>;

// The descriptors the process holds open.
size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class V3RequestSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_agent.Start(plvtest::V3AgentConfig("plvengine01", "plv-v3-agent")))
            GTEST_SKIP() << "snmpd (Debian package snmpd) is not installed or does not start";
        m_session.reset(v3RequestSession::make(nullptr));
        ASSERT_NE(m_session, nullptr);
    }

    std::string Tool(const std::string& tool, const CV3User& user, const std::string& names)
    {
        return plvtest::V3Tool(tool, plvtest::V3Options(user), m_agent.endpoint(), names);
    }

    plvtest::CSnmpAgent m_agent;
    CSessionPtr m_session;
};

TEST_F(V3RequestSessionTest, EveryUserAndLevelMatchesTheTools)
{
    for (const CV3User* user : {&plvtest::kShaAes, &plvtest::kMd5, &plvtest::kMd5Des, &plvtest::kNoAuth}) {
        SCOPED_TRACE(user->name);
        struct Row
        {
            int type;
            const char* tool;
            std::vector<const char*> names;
        };
        const Row rows[] = {
            {NPmsPduType::kGet, "snmpget", {kSysName, kSysLocation, kPrinterName}},
            {NPmsPduType::kGetNext, "snmpgetnext", {"1.3.6.1.2.1.1.5", "1.3.6.1.2.1.43.5.1.1.16"}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.tool);
            plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
            pdu->set_type(row.type);
            std::string names;
            for (const char* n : row.names) {
                ASSERT_EQ(pdu->add(plvtest::Oid(n), nullptr), 0);
                names += std::string(" ") + n;
            }
            auto target = plvtest::V3Target(*user, "127.0.0.1", m_agent.port());
            ASSERT_EQ(m_session->send_sync(pdu.get(), target.get()), 0);
            EXPECT_EQ(pdu->get_type(), NPmsPduType::kResponse);
            EXPECT_EQ(pdu->get_error_status(), 0);
            EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool(row.tool, *user, names));
            // The target now knows the agent's engine and keeps its own address.
            void* part = nullptr;
            target->query_interface(NPmsTargetId::kUsm, &part);
            const CPmcByteString* engine = static_cast<IPmsUsmTarget*>(part)->get_engine_id();
            EXPECT_NE(std::string(reinterpret_cast<const char*>(engine->data()), engine->length())
                          .find("plvengine01"),
                      std::string::npos);
            EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.1");
        }
    }
}

// A SET carries every byte of a byte string, a zero among them, as the tool reads it back.
TEST_F(V3RequestSessionTest, SetCarriesEveryByte)
{
    const unsigned char bytes[] = {'a', 0x00, 'b', 0xFF, 0x00, 'c'};
    for (const CV3User* user : {&plvtest::kShaAes, &plvtest::kMd5Des}) {
        SCOPED_TRACE(user->name);
        plvtest::CPduPtr set(pms_create_pdu(nullptr));
        set->set_type(NPmsPduType::kSet);
        IPmsValue* value = pms_create_value(NPmsTag::kOctetString, nullptr);
        ASSERT_EQ(value->set_bytes(bytes, sizeof bytes), 0);
        ASSERT_EQ(set->add(plvtest::Oid(kPrinterName), value), 0);
        auto target = plvtest::V3Target(*user, "127.0.0.1", m_agent.port());
        ASSERT_EQ(m_session->send_sync(set.get(), target.get()), 0);
        EXPECT_EQ(set->get_error_status(), 0);
        const std::string tool =
            plvtest::V3Tool("snmpget", plvtest::V3Options(*user) + " -Ox", m_agent.endpoint(), kPrinterName);
        EXPECT_EQ(tool, std::string(".") + kPrinterName + " \"61 00 62 FF 00 63 \"\n");
    }
}

// The agent refuses: a wrong pass phrase, a user it does not know, and a level the user does
// not have. Nothing of the request is answered.
TEST_F(V3RequestSessionTest, RefusedSecurityGivesItsStatusAndNoValues)
{
    CV3User wrong = plvtest::kShaAes;
    wrong.authPhrase = "not-the-auth-phrase";
    CV3User unknown = plvtest::kMd5;
    unknown.name = "plvnobody";
    CV3User above = plvtest::kMd5;
    above.level = 2;
    above.priv = 1;
    above.privPhrase = "some-priv-phrase";
    for (const CV3User* user : {&wrong, &unknown, &above}) {
        SCOPED_TRACE(user->name);
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::V3Target(*user, "127.0.0.1", m_agent.port());
        EXPECT_EQ(m_session->send_sync(pdu.get(), target.get()), NPmcStatus::kSecurity);
        EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
        ASSERT_EQ(pdu->get_varbind_list()->count(), 1u);
        EXPECT_EQ(pdu->get_varbind_list()->at(0)->get_value()->get_type(), NPmsTag::kNull);
    }
}

// Nothing of one operation survives into the next: the user and keys of a request that was
// answered do not let a wrong pass phrase through for the same user and engine.
TEST_F(V3RequestSessionTest, NoStateSurvivesAnOperation)
{
    auto target = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", m_agent.port());
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    ASSERT_EQ(m_session->send_sync(pdu.get(), target.get()), 0);
    void* part = nullptr;
    target->query_interface(NPmsTargetId::kUsm, &part);
    auto* usm = static_cast<IPmsUsmTarget*>(part);
    ASSERT_GT(usm->get_engine_id()->length(), 0u); // the second request names the engine
    for (const char* phrase : {"not-the-auth-phrase", ""}) {
        SCOPED_TRACE(phrase);
        ASSERT_EQ(usm->set_auth_pass_phrase(phrase), 0);
        plvtest::CPduPtr again = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        EXPECT_NE(m_session->send_sync(again.get(), target.get()), 0);
        EXPECT_EQ(again->get_type(), NPmsPduType::kGet);
    }
    EXPECT_EQ(NPmcNetSnmpState::use_count(), 0);
    EXPECT_EQ(NPmcNetSnmpState::open_sessions(), 0u);
}

// With every level of the "snmp" log on, the requests of each user, answered and refused, write
// their lines, and no pass phrase reaches one, masked or not.
TEST_F(V3RequestSessionTest, NoSecretReachesTheLog)
{
    plvtest::CRecordingStream stream("secrets");
    IPmcLogSession* log = g_pmcSnmpLog.get();
    ASSERT_EQ(log->attach_stream(&stream), 0);
    log->set_level_mask(0xFFFFFFFFu);
    CV3User wrong = plvtest::kMd5Des;
    wrong.privPhrase = "wrong-priv-phrase-3";
    const std::vector<const CV3User*> users = {&plvtest::kShaAes, &plvtest::kMd5, &wrong};
    for (const CV3User* user : users) {
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::V3Target(*user, "127.0.0.1", m_agent.port(), 200);
        (void)m_session->send_sync(pdu.get(), target.get());
    }
    log->set_level_mask(0);
    (void)log->attach_stream(nullptr);
    const std::vector<std::string> lines = stream.lines();
    EXPECT_GT(lines.size(), 10u);
    for (const std::string& line : lines) {
        for (const CV3User* user : users) {
            EXPECT_EQ(line.find(user->authPhrase), std::string::npos) << line;
            if (*user->privPhrase) {
                EXPECT_EQ(line.find(user->privPhrase), std::string::npos) << line;
            }
        }
        EXPECT_EQ(line.find("****"), std::string::npos) << line;
    }
}

// Tries are counted at the relay: a stopped agent (everything dropped) is asked (retries + 1)
// times and gives the time-out; a target that allows no try sends nothing.
TEST_F(V3RequestSessionTest, TimeOutsAndRetriesByTheDatagramsSent)
{
    struct Row
    {
        const char* name;
        int retries;
        int status;
        int datagrams;
    };
    const Row rows[] = {
        {"no answer, two retries", 2, NPmcStatus::kTimeout, 3},
        {"no answer, no retry", 0, NPmcStatus::kTimeout, 1},
        {"no try at all", -1, NPmcStatus::kNothingSent, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRelay relay(m_agent.port(), [](int, const Bytes&) { return CRelay::EAction::kDrop; });
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", relay.port(), 150, row.retries);
        EXPECT_EQ(m_session->send_sync(pdu.get(), target.get()), row.status);
        EXPECT_TRUE(plvtest::WaitUntil([&] { return relay.requests() >= row.datagrams; }));
        EXPECT_EQ(relay.requests(), row.datagrams);
        EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
    }
}

TEST_F(V3RequestSessionTest, RequestsTheSessionDoesNotServe)
{
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    auto community = plvtest::AgentTarget("127.0.0.1", m_agent.port(), "public", NPmsVersion::kV2c);
    EXPECT_EQ(m_session->send_sync(pdu.get(), community.get()), NPmcStatus::kNotSupported);
    auto v2 = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", m_agent.port());
    v2->set_version(NPmsVersion::kV2c);
    EXPECT_EQ(m_session->send_sync(pdu.get(), v2.get()), NPmcStatus::kBadArgument);
    auto slow = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", m_agent.port(), -5);
    EXPECT_EQ(m_session->send_sync(pdu.get(), slow.get()), NPmcStatus::kBadArgument);
    slow->set_timeout(NetSnmpRequestBuilder::kMaxTimeoutMs + 1);
    EXPECT_EQ(m_session->send_sync(pdu.get(), slow.get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(m_session->send_sync(nullptr, slow.get()), NPmcStatus::kBadArgument);

    // Without the platform's cryptographic provider nothing is sent.
    NPmcNetSnmpState::set_crypto_module_for_test(u"plv-no-such-provider.dll");
    auto target = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", m_agent.port());
    EXPECT_EQ(m_session->send_sync(pdu.get(), target.get()), NPmcStatus::kOpenFailed);
    NPmcNetSnmpState::set_crypto_module_for_test(nullptr);
    EXPECT_EQ(m_session->send_sync(pdu.get(), target.get()), 0);
}

// The dispatcher's SNMPv3 slot is this session.
TEST_F(V3RequestSessionTest, TheDispatcherServesUserBasedTargets)
{
    SessionDispatcher* dispatcher = pmc_create_session_dispatcher(nullptr);
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    auto target = plvtest::V3Target(plvtest::kMd5Des, "127.0.0.1", m_agent.port());
    EXPECT_EQ(dispatcher->send_sync(pdu.get(), target.get()), 0);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()), Tool("snmpget", plvtest::kMd5Des, kSysName));
    dispatcher->destroy();
}

// Without security a copy of the answer from anyone else is easily forged: a copy that another
// loopback port sends first, with another text, is dropped, and the agent's own answer taken.
TEST_F(V3RequestSessionTest, AnAnswerFromAnotherSenderIsNotTaken)
{
    DataGramSocket* other = nullptr;
    ASSERT_EQ(pmc_create_datagram_socket(IPmcNetworkAddress::kProtocolIPv4, 0, &other), 0);
    std::unique_ptr<DataGramSocket, void (*)(DataGramSocket*)> otherPort(
        other, [](DataGramSocket* s) { s->release(); });
    int forged = 0;
    CRelay relay(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
        std::string text(answer.begin(), answer.end());
        const size_t at = text.find("plv-v3-agent");
        if (at == std::string::npos) return; // the engine's report to the probe
        text.replace(at, 12, "forged-agent");
        (void)other->send(text.data(), text.size(), session);
        ++forged;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    auto target = plvtest::V3Target(plvtest::kNoAuth, "127.0.0.1", relay.port(), 500);
    ASSERT_EQ(m_session->send_sync(pdu.get(), target.get()), 0);
    EXPECT_EQ(forged, 1);
    EXPECT_EQ(plvtest::AnswerText(pdu.get()), std::string(".") + kSysName + " \"plv-v3-agent\"\n");
}

// Two threads, each with its own agent and user, ask at once; every answer is right, and when
// all have returned no library session and no socket of theirs is left open.
TEST_F(V3RequestSessionTest, ThreadsSideBySide)
{
    plvtest::CSnmpAgent second;
    ASSERT_TRUE(second.Start(plvtest::V3AgentConfig("plvengine02", "plv-second-agent")));
    // A first operation, so that what the library keeps for the process (its provider, its
    // once-made tables) is counted before.
    {
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
        auto target = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", m_agent.port());
        ASSERT_EQ(m_session->send_sync(pdu.get(), target.get()), 0);
    }
    const size_t before = OpenDescriptors();
    std::atomic<int> wrong{0};
    auto run = [&wrong](const CV3User& user, USHORT port, const std::string& expected) {
        CSessionPtr session(v3RequestSession::make(nullptr));
        for (int i = 0; i < 15; ++i) {
            plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
            auto target = plvtest::V3Target(user, "127.0.0.1", port);
            if (session->send_sync(pdu.get(), target.get()) != 0 ||
                plvtest::AnswerText(pdu.get()) != expected)
                ++wrong;
        }
    };
    std::thread a(run, plvtest::kShaAes, m_agent.port(), std::string(".") + kSysName + " \"plv-v3-agent\"\n");
    std::thread b(run, plvtest::kMd5Des, second.port(),
                  std::string(".") + kSysName + " \"plv-second-agent\"\n");
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(NPmcNetSnmpState::use_count(), 0);
    EXPECT_EQ(NPmcNetSnmpState::open_sessions(), 0u);
    EXPECT_EQ(OpenDescriptors(), before);
}

// Engine discovery on the loopback: two probe answers of one agent give one engine; a broadcast
// nobody answers gives 0 and an empty list once its window has passed.
TEST_F(V3RequestSessionTest, EngineDiscovery)
{
    CRelay* self = nullptr;
    CRelay twice(m_agent.port(), nullptr, [&](Bytes& answer, const IPmcNetworkAddress* session) {
        (void)self->front()->send(answer.data(), answer.size(), session);
    });
    self = &twice;
    auto target = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", twice.port(), 300);
    {
        CPmcNetSnmpOperation operation;
        std::unique_ptr<EngineTargetList, void (*)(EngineTargetList*)> engines(
            EngineTargetList::make(), [](EngineTargetList* l) { l->destroy(); });
        ASSERT_EQ(m_session->get_engine_id_broad_cast(target.get(), engines.get()), 0);
        ASSERT_EQ(engines->size(), 1u);
        EXPECT_STREQ(engines->front()->get_address()->get_address_text(), "127.0.0.1");
        EXPECT_EQ(engines->front()->get_address()->get_port(), twice.port());
        void* part = nullptr;
        engines->front()->query_interface(NPmsTargetId::kUsm, &part);
        const CPmcByteString* engine = static_cast<IPmsUsmTarget*>(part)->get_engine_id();
        EXPECT_NE(
            std::string(reinterpret_cast<const char*>(engine->data()), engine->length()).find("plvengine01"),
            std::string::npos);
    }
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0, {kSysName});
    IPmsSnmpPacketList* answers = nullptr;
    ASSERT_EQ(m_session->send_broad_cast_sync(pdu.get(), target.get(), &answers), 0);
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->count(), 1u);
    answers->destroy();

    CRelay silent(m_agent.port(), [](int, const Bytes&) { return CRelay::EAction::kDrop; });
    auto quiet = plvtest::V3Target(plvtest::kShaAes, "127.0.0.1", silent.port(), 200, 1);
    answers = nullptr;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(m_session->send_broad_cast_sync(pdu.get(), quiet.get(), &answers), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_NE(answers, nullptr);
    EXPECT_EQ(answers->count(), 0u);
    answers->destroy();
    EXPECT_TRUE(plvtest::WaitUntil([&] { return silent.requests() >= 2; }));
    EXPECT_EQ(silent.requests(), 2); // the probe and its retry
    EXPECT_LT(took, std::chrono::seconds(3));
}

} // namespace
