// The PDU adapter between the object model and Net-SNMP's library: what the builder hands the
// library for every kind of value and target, and what the reader makes of the library's
// answers, each held against the library's own structures.

#include "devcomm/session/NetSnmpRequestBuilder.h"
#include "devcomm/session/NetSnmpResponseReader.h"

#include "devcomm/pmc_status.h"
#include "devcomm/session/NetSnmpLibraryState.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Last: the library's headers define macros (TRUE, FALSE, ...) that the project's would meet.
#include "devcomm/session/netsnmp_api.h"

namespace {

// The builder and the reader end through their own destroy(), so the smart pointers below need a
// deleter that calls it in place of a plain delete.
struct CEnd
{
    template <class T> void operator()(T* p) const
    {
        if (p) p->destroy();
    }
};
using CBuilderPtr = std::unique_ptr<NetSnmpRequestBuilder, CEnd>;
using CReaderPtr = std::unique_ptr<NetSnmpResponseReader, CEnd>;

// A user-based target that names its engine, so that opening a session asks nobody.
plvtest::CTargetPtr UserTarget(const char* host, int level, const char* authPhrase = "an-auth-phrase")
{
    // The setters' answers are dropped: a value the target or the builder refuses shows up later
    // as the status of accept(), which the tests check.
    IPmsUsmTarget* target = pms_create_usm_target(nullptr);
    target->set_version(NPmsVersion::kV3);
    // Milliseconds here; the builder multiplies by 1000 for the library, so 100 becomes 100000
    // microseconds.
    target->set_timeout(100);
    (void)target->set_user_name("plvuser");
    (void)target->set_security_level(level);
    (void)target->set_auth_protocol(2);
    (void)target->set_auth_pass_phrase(authPhrase);
    (void)target->set_priv_protocol(2);
    (void)target->set_priv_pass_phrase("a-priv-phrase");
    (void)target->set_engine_id("\x80\x00\x1f\x88\x04plv", 8);
    // The port set on the address wins over the target's own port in the builder, which is why the
    // peer names expected below end in 161.
    IPmcNetworkAddress* address = pmc_create_network_address_from_text(host, 161, nullptr);
    // Without an address the target is still returned, and the builder then answers kBadArgument,
    // so a host that gives no address fails a status check and not a pointer.
    if (address) {
        (void)target->set_address(address);
        // Gives up this function's own hold; the target still answers get_address() afterwards, as
        // the header test relies on.
        address->release();
    }
    return plvtest::CTargetPtr(target);
}

// gtest makes a new fixture for each test, so the operation begins before the test's body and ends
// after its local objects are gone. Builders therefore close their sessions while the library is
// still held, and whatever they left open is closed by the operation's end.
class NetSnmpAdapterTest : public ::testing::Test
{
protected:
    // The library held for the whole test, as an operation holds it.
    CPmcNetSnmpOperation m_operation;
};

// accept() leads to the builder's visit for the target's kind, so these cases exercise the opening
// of a session alone, with no PDU built.
TEST_F(NetSnmpAdapterTest, TheBuilderOpensASessionForTheTarget)
{
    struct Row
    {
        const char* name;
        const char* host;
        int level;
        const char* authPhrase;
        int status;
        const char* peer;
        // The key length expected in the library's session: 20 is the size of a SHA-1 digest, and
        // 0 stands where the phrase is empty or the level asks for no authentication.
        size_t authKey;
    };
    const Row rows[] = {
        {"IPv4, authPriv", "127.0.0.1", 2, "an-auth-phrase", 0, "127.0.0.1:161", 20},
        {"IPv6", "::1", 2, "an-auth-phrase", 0, "udp6:[::1]:161", 20},
        {"authNoPriv with an empty phrase", "127.0.0.1", 1, "", 0, "127.0.0.1:161", 0},
        {"noAuthNoPriv", "127.0.0.1", 0, "", 0, "127.0.0.1:161", 0},
        {"a level outside the list", "127.0.0.1", 3, "", NPmcStatus::kBadArgument, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new builder for each row, because a builder that already has a session refuses a
        // second target. Its end at the close of the row also closes the session, which the count
        // of open sessions depends on.
        CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
        auto target = UserTarget(row.host, row.level, row.authPhrase);
        ASSERT_EQ(target->accept(builder.get()), row.status);
        if (row.status != 0) {
            EXPECT_EQ(builder->session(), nullptr);
            continue;
        }
        // This is the library's own copy of the session. The structure the builder filled, with
        // its names and keys, was wiped and freed before accept() returned, so these checks show
        // what the library really took over.
        netsnmp_session* session = snmp_sess_session(builder->session());
        ASSERT_NE(session, nullptr);
        EXPECT_STREQ(session->peername, row.peer);
        EXPECT_EQ(session->securityAuthKeyLen, row.authKey); // SHA's key once localised
        EXPECT_EQ(std::string(session->securityName, session->securityNameLen), "plvuser");
        // Exactly one: this row's session is adopted, and those of the rows before were forgotten
        // when their builders ended.
        EXPECT_EQ(NPmcNetSnmpState::open_sessions(), 1u);
    }
    EXPECT_EQ(NPmcNetSnmpState::open_sessions(), 0u); // each builder closed its session

    // One builder serves both refusals below: the community target is turned away before a session
    // is set, so the second answer comes from the privacy protocol and not from a builder already
    // in use.
    CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
    auto community = plvtest::Community("public", NPmsVersion::kV2c);
    EXPECT_EQ(community->accept(builder.get()), NPmcStatus::kNotSupported);
    auto protocol = UserTarget("127.0.0.1", 2);
    void* part = nullptr;
    // The setter belongs to the user-based interface, so the target is asked for that part first.
    // Protocol 3 is neither of the two the builder maps, and it is reached only at level 2, after
    // the authentication key has been made.
    protocol->query_interface(NPmsTargetId::kUsm, &part);
    (void)static_cast<IPmsUsmTarget*>(part)->set_priv_protocol(3);
    EXPECT_EQ(protocol->accept(builder.get()), NPmcStatus::kBadArgument);
}

// Every kind of value as the builder hands it to the library: byte strings by their bytes, the
// others by their text forms, and the kinds the library does not carry refused.
TEST_F(NetSnmpAdapterTest, TheBuilderAddsEveryKindOfValue)
{
    // The zero in the middle tells the two ways of adding a value apart: passed as text it would
    // end after 'a', passed as bytes all three arrive.
    const unsigned char bytes[] = {'a', 0, 'b'};
    struct Row
    {
        const char* name;
        // Owned by the row only until the loop wraps it in a CValuePtr.
        IPmsValue* value;
        int status;
        unsigned char type;
        std::vector<unsigned char> content; // for byte strings and addresses
        long number;                        // for numbers
    };
    IPmsValue* octets = pms_create_value(NPmsTag::kOctetString, nullptr);
    (void)octets->set_bytes(bytes, sizeof bytes);
    IPmsValue* opaque = pms_create_value(NPmsTag::kOpaque, nullptr);
    (void)opaque->set_bytes(bytes, sizeof bytes);
    // The numbers travel as text and come back as the library parsed them: -7 must keep its sign,
    // and 4294967295, the largest 32-bit unsigned number, must not turn into -1. The last two rows
    // reach visit methods that refuse at once, so their type and content are not looked at.
    const Row rows[] = {
        {"octet string with a zero byte", octets, 0, ASN_OCTET_STR, {'a', 0, 'b'}, 0},
        {"opaque", opaque, 0, ASN_OPAQUE, {'a', 0, 'b'}, 0},
        {"integer", pms_create_value_int32(-7, NPmsTag::kInteger, nullptr), 0, ASN_INTEGER, {}, -7},
        {"null", pms_create_value(NPmsTag::kNull, nullptr), 0, ASN_NULL, {}, 0},
        {"counter32",
         pms_create_value_uint32(4294967295u, NPmsTag::kCounter32, nullptr),
         0,
         ASN_COUNTER,
         {},
         4294967295L},
        {"gauge32", pms_create_value_uint32(12, NPmsTag::kGauge32, nullptr), 0, ASN_GAUGE, {}, 12},
        {"time ticks", pms_create_value_uint32(500, NPmsTag::kTimeTicks, nullptr), 0, ASN_TIMETICKS, {}, 500},
        {"ip address",
         pms_create_value_from_text("10.1.2.3", NPmsTag::kIpAddress, nullptr),
         0,
         ASN_IPADDRESS,
         {10, 1, 2, 3},
         0},
        {"ipv6 address",
         pms_create_value(NPmsTag::kIpv6Address, nullptr),
         NPmcStatus::kNotSupported,
         0,
         {},
         0},
        {"exception", pms_create_value(NPmsTag::kNoSuchObject, nullptr), NPmcStatus::kNotSupported, 0, {}, 0},
    };
    // One target serves all the rows, since the builder only reads its settings.
    auto target = UserTarget("127.0.0.1", 2);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CValuePtr value(row.value);
        ASSERT_NE(value, nullptr);
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(NPmsPduType::kSet);
        // The PDU gets a clone to keep, while the original stays with the row's own pointer;
        // handing over the original would give it two owners.
        ASSERT_EQ(pdu->add(plvtest::Oid("1.3.6.1.4.1.99999.1"), value->clone(nullptr)), 0);
        CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
        // The session is opened before the value is visited, so a refused value leaves both a
        // session and a PDU without variables in the builder, whose end disposes of them.
        ASSERT_EQ(builder->build(pdu.get(), target.get()), row.status);
        if (row.status != 0) continue;
        // From here the test owns the library's PDU and the builder has let go of it, so it is
        // freed once.
        NPmcNetSnmp::CPduPtr made(builder->take_pdu());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->command, SNMP_MSG_SET);
        const variable_list* v = made->variables;
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->next_variable, nullptr);
        EXPECT_EQ(v->type, row.type);
        // The comparison runs over whole oid elements, eight of them, which is why the length is
        // asserted first: a shorter name would make memcmp read past it.
        const oid name[] = {1, 3, 6, 1, 4, 1, 99999, 1};
        ASSERT_EQ(v->name_length, 8u);
        EXPECT_EQ(std::memcmp(v->name, name, sizeof name), 0);
        if (!row.content.empty()) {
            EXPECT_EQ(std::vector<unsigned char>(v->val.string, v->val.string + v->val_len), row.content);
        } else if (row.type != ASN_NULL) {
            // The library keeps its 32-bit kinds, the unsigned ones too, in a long, so one
            // comparison serves integer, counter, gauge and ticks.
            EXPECT_EQ(*v->val.integer, row.number);
        }
    }

    // Counter64 and an OBJECT IDENTIFIER value; a name that does not parse.
    plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
    pdu->set_type(NPmsPduType::kSet);
    // High word 7 and low word 9 make 7 * 4294967296 + 9 = 30064771081. The value crosses to the
    // library as text, so the halves checked below show that the number was written and split
    // again without loss.
    ASSERT_EQ(pdu->add(plvtest::Oid("1.3.6.1.4.1.99999.2"), pms_create_counter64(7, 9, nullptr)), 0);
    ASSERT_EQ(pdu->add(plvtest::Oid("1.3.6.1.4.1.99999.3"),
                       pms_create_value_from_text("1.3.6.1.4.1.8", NPmsTag::kOid, nullptr)),
              0);
    CBuilderPtr builder(NetSnmpRequestBuilder::make(NetSnmpRequestBuilder::EMode::kNormal));
    ASSERT_EQ(builder->build(pdu.get(), target.get()), 0);
    NPmcNetSnmp::CPduPtr made(builder->take_pdu());
    const variable_list* wide = made->variables;
    ASSERT_EQ(wide->type, ASN_COUNTER64);
    EXPECT_EQ(wide->val.counter64->high, 7u);
    EXPECT_EQ(wide->val.counter64->low, 9u);
    // Variables hang in the order their bindings were added, so the second one is the object
    // identifier.
    const variable_list* name = wide->next_variable;
    ASSERT_EQ(name->type, ASN_OBJECT_ID);
    const oid expected[] = {1, 3, 6, 1, 4, 1, 8};
    // For an object identifier val_len counts bytes and not sub-identifiers: seven of them times
    // the size of an oid.
    ASSERT_EQ(name->val_len, sizeof expected);
    EXPECT_EQ(std::memcmp(name->val.objid, expected, sizeof expected), 0);
}

// An answer of the library, made as the library makes one.
class CAnswer
{
public:
    // The fields are filled as for a received SNMPv3 response. The name and engine come from
    // strdup and malloc because snmp_free_pdu gives them back with free().
    CAnswer() : m_pdu(snmp_pdu_create(SNMP_MSG_RESPONSE))
    {
        m_pdu->version = SNMP_VERSION_3;
        m_pdu->securityLevel = SNMP_SEC_LEVEL_AUTHPRIV;
        m_pdu->securityName = strdup("plvuser");
        m_pdu->securityNameLen = 7;
        // Four bytes, against the eight of the engine UserTarget sets, so the length alone tells
        // which engine a target holds after a read.
        m_pdu->securityEngineID = static_cast<u_char*>(malloc(4));
        std::memcpy(m_pdu->securityEngineID, "\x80\x01\x02\x03", 4);
        m_pdu->securityEngineIDLen = 4;
        // Different from the identifiers the tests give their requests (0, 3, 5 and 9), so it
        // shows whether the header was taken over.
        m_pdu->reqid = 77;
    }
    // After release() the pointer is null, which the library's free function accepts, so the PDU
    // is not freed a second time.
    ~CAnswer() { snmp_free_pdu(m_pdu); }
    // A variable 1.3.6.1.4.1.99999.<n> of the type with the value's bytes.
    netsnmp_variable_list* Add(unsigned n, unsigned char type, const void* value, size_t length)
    {
        const oid name[] = {1, 3, 6, 1, 4, 1, 99999, n};
        // The library copies the bytes, so callers may pass local variables. Null comes back when
        // it does not take the type or the length.
        return snmp_pdu_add_variable(m_pdu, name, 8, type, value, length);
    }
    netsnmp_pdu* get() { return m_pdu; }
    // Handed to the reader, which frees it.
    netsnmp_pdu* release()
    {
        netsnmp_pdu* pdu = m_pdu;
        m_pdu = nullptr;
        return pdu;
    }

private:
    netsnmp_pdu* m_pdu;
};

// The loop reads one variable per answer, at and just past the edges of its range; the second part
// reads the remaining kinds together in a single answer.
TEST_F(NetSnmpAdapterTest, TheReaderTakesEveryTypeWithinItsRange)
{
    struct Row
    {
        const char* name;
        unsigned char type;
        long number; // of the integer kinds; stored as the library stores it
        int status;
        int tag;
        std::string text; // the value's text form when read
    };
    // The refused numbers lie one past the largest allowed: 2147483648 is 2 to the 31st, too big
    // for a signed 32-bit integer, and 4294967296 is 2 to the 32nd, too big for an unsigned one.
    // Both fit the library's long, so it is the reader that must notice them.
    const Row rows[] = {
        {"integer", ASN_INTEGER, -5, 0, NPmsTag::kInteger, "-5"},
        {"integer past 32 bits", ASN_INTEGER, 2147483648L, NPmcStatus::kMalformed, 0, ""},
        {"counter32 at its top", ASN_COUNTER, 4294967295L, 0, NPmsTag::kCounter32, "4294967295"},
        {"counter32 past 32 bits", ASN_COUNTER, 4294967296L, NPmcStatus::kMalformed, 0, ""},
        {"gauge32", ASN_GAUGE, 3, 0, NPmsTag::kGauge32, "3"},
        {"unsigned32 reads as gauge32", ASN_UINTEGER, 4, 0, NPmsTag::kGauge32, "4"},
        {"time ticks", ASN_TIMETICKS, 100, 0, NPmsTag::kTimeTicks, "100"},
        {"a type no value has", 0x99, 0, NPmcStatus::kOpenFailed, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAnswer answer;
        const long zero = 0;
        // A type the library would not add is given to an integer afterwards.
        const bool known = row.type != 0x99;
        // Added as zero first; the type and the number are then written straight into the
        // variable, so that the rows past 32 bits and the unknown type reach the reader whole,
        // whatever the library does to values while adding them.
        netsnmp_variable_list* v = answer.Add(1, known ? row.type : ASN_INTEGER, &zero, sizeof zero);
        ASSERT_NE(v, nullptr);
        v->type = row.type;
        if (v->val.integer) *v->val.integer = row.number;
        // The type GET and the identifier 5 both differ from the answer's, so a request touched by
        // a failed read is noticed.
        plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 5, {"1.3.6.1.4.1.99999.1"});
        auto target = UserTarget("127.0.0.1", 2);
        CReaderPtr reader(NetSnmpResponseReader::make());
        ASSERT_EQ(reader->read(answer.release(), pdu.get(), target.get()), row.status);
        if (row.status != 0) {
            // A failed read leaves the request as it was.
            EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
            EXPECT_EQ(pdu->get_request_id(), 5);
            EXPECT_EQ(plvtest::OidText(pdu->get_varbind_list()->at(0)->get_oid()), "1.3.6.1.4.1.99999.1");
            continue;
        }
        ASSERT_EQ(pdu->get_varbind_list()->count(), 1u);
        IPmsValue* value = pdu->get_varbind_list()->at(0)->get_value();
        EXPECT_EQ(value->get_type(), row.tag);
        plvtest::CDestroy end;
        // to_text() hands its string to the caller, who must end it; the deleter is called by hand
        // here once the text has been compared.
        CPmcByteString* text = value->to_text(nullptr);
        EXPECT_EQ(std::string(text->data(), text->length()), row.text);
        end(text);
    }

    // The other kinds, in one answer: bytes, names, the wide counter, addresses, exceptions.
    CAnswer answer;
    const unsigned char bytes[] = {'x', 0, 'y'};
    // The last sub-identifier is the largest there is, 2 to the 32nd less one; a signed 32-bit
    // step on the way would turn it into -1.
    const oid name[] = {1, 3, 6, 1, 4, 1, 4294967295ul};
    // The structure holds the high half first, so this is 4294967296 + 2.
    const counter64 wide = {1, 2};
    const unsigned char ip[] = {192, 0, 2, 1};
    answer.Add(1, ASN_OCTET_STR, bytes, sizeof bytes);
    // The library wants the length of an object identifier in bytes, so sizeof is right here,
    // while the length of a variable's own name is counted in sub-identifiers.
    answer.Add(2, ASN_OBJECT_ID, name, sizeof name);
    answer.Add(3, ASN_COUNTER64, &wide, sizeof wide);
    answer.Add(4, ASN_IPADDRESS, ip, sizeof ip);
    answer.Add(5, ASN_OPAQUE, bytes, sizeof bytes);
    // A null and the exceptions have no content: their whole meaning lies in the type, so no bytes
    // are passed.
    answer.Add(6, ASN_NULL, nullptr, 0);
    answer.Add(7, SNMP_NOSUCHINSTANCE, nullptr, 0);
    answer.Add(8, SNMP_ENDOFMIBVIEW, nullptr, 0);
    // The request has to name the same eight objects in the same order, since the answer to a GET
    // is refused otherwise.
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 0,
                                            {"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.2", "1.3.6.1.4.1.99999.3",
                                             "1.3.6.1.4.1.99999.4", "1.3.6.1.4.1.99999.5", "1.3.6.1.4.1.99999.6",
                                             "1.3.6.1.4.1.99999.7", "1.3.6.1.4.1.99999.8"});
    auto target = UserTarget("127.0.0.1", 2);
    CReaderPtr reader(NetSnmpResponseReader::make());
    ASSERT_EQ(reader->read(answer.release(), pdu.get(), target.get()), 0);
    const IPmsVarBindList* list = pdu->get_varbind_list();
    ASSERT_EQ(list->count(), 8u);
    size_t length = 0;
    const unsigned char* got = list->at(0)->get_value()->get_bytes(&length, nullptr);
    // Both sides are built with an explicit length; taken as plain C strings they would end at the
    // zero byte and compare only "x".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), length), std::string("x\0y", 3));
    EXPECT_EQ(plvtest::OidText(list->at(1)->get_value()->get_oid()), "1.3.6.1.4.1.4294967295");
    EXPECT_EQ(list->at(2)->get_value()->get_high32(nullptr), 1u);
    EXPECT_EQ(list->at(2)->get_value()->get_low32(nullptr), 2u);
    got = list->at(3)->get_value()->get_bytes(&length, nullptr);
    EXPECT_EQ(std::vector<unsigned char>(got, got + length), std::vector<unsigned char>(ip, ip + 4));
    EXPECT_EQ(list->at(4)->get_value()->get_type(), NPmsTag::kOpaque);
    EXPECT_EQ(list->at(5)->get_value()->get_type(), NPmsTag::kNull);
    EXPECT_EQ(list->at(6)->get_value()->get_type(), NPmsTag::kNoSuchInstance);
    EXPECT_EQ(list->at(7)->get_value()->get_type(), NPmsTag::kEndOfMibView);
    EXPECT_EQ(plvtest::OidText(list->at(7)->get_oid()), "1.3.6.1.4.1.99999.8");
}

// The header: the answer's type and identifier, error statuses kept up to 18 and others read as
// 100, the binding at the error index marked; the target takes the answer's user, level, context
// and engine.
TEST_F(NetSnmpAdapterTest, TheReaderTakesTheHeaderAndTheTargetsParts)
{
    // status is the error status expected in the PDU afterwards, not what read() returns: an
    // answer that reports an error is still read with success.
    struct Row
    {
        const char* name;
        long errorStatus;
        long errorIndex;
        int status;
        // The status expected on each binding: 0 throughout when there is no error, else the error
        // on the binding it belongs to and 100 on the others.
        std::vector<int> marks;
    };
    // The index counts from one: status 2 at index 3 marks the third binding with 2 and the rest
    // with 100. 18 is the last status kept as it is; 25 lies beyond it and becomes 100, so the
    // marked binding then looks like its neighbours.
    const Row rows[] = {
        {"no error", 0, 0, 0, {0, 0, 0, 0}},
        {"noSuchName at index 3", 2, 3, 2, {100, 100, 2, 100}},
        {"inconsistentName", 18, 1, 18, {18, 100, 100, 100}},
        {"a status past the list", 25, 2, 100, {100, 100, 100, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAnswer answer;
        answer.get()->errstat = row.errorStatus;
        answer.get()->errindex = row.errorIndex;
        // Lower than the target's own level 2, so the level 1 found below can only come from the
        // answer.
        answer.get()->securityLevel = SNMP_SEC_LEVEL_AUTHNOPRIV;
        for (unsigned i = 1; i <= 4; ++i) answer.Add(i, ASN_NULL, nullptr, 0);
        plvtest::CPduPtr pdu = plvtest::Request(
            NPmsPduType::kGet, 0,
            {"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.2", "1.3.6.1.4.1.99999.3", "1.3.6.1.4.1.99999.4"});
        auto target = UserTarget("127.0.0.1", 2);
        CReaderPtr reader(NetSnmpResponseReader::make());
        ASSERT_EQ(reader->read(answer.release(), pdu.get(), target.get()), 0);
        EXPECT_EQ(pdu->get_type(), NPmsPduType::kResponse);
        EXPECT_EQ(pdu->get_request_id(), 77);
        EXPECT_EQ(pdu->get_error_status(), row.status);
        ASSERT_EQ(pdu->get_varbind_list()->count(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(pdu->get_varbind_list()->at(i)->get_status(), row.marks[i]) << i;
        void* part = nullptr;
        target->query_interface(NPmsTargetId::kUsm, &part);
        auto* usm = static_cast<IPmsUsmTarget*>(part);
        EXPECT_EQ(usm->get_security_level(), 1);
        EXPECT_STREQ(usm->get_user_name(), "plvuser");
        // The target had an eight-byte engine before the read; now it holds the answer's four
        // bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(usm->get_engine_id()->data()),
                              usm->get_engine_id()->length()),
                  "\x80\x01\x02\x03");
        // The address is not taken from the answer: the target keeps the one it was sent to.
        EXPECT_STREQ(target->get_address()->get_address_text(), "127.0.0.1");
    }

    // An answer of another version is not read, and changes nothing.
    CAnswer other;
    other.get()->version = SNMP_VERSION_2c;
    other.Add(1, ASN_NULL, nullptr, 0);
    plvtest::CPduPtr pdu = plvtest::Request(NPmsPduType::kGet, 3, {"1.3.6.1.4.1.99999.1"});
    auto target = UserTarget("127.0.0.1", 2);
    CReaderPtr reader(NetSnmpResponseReader::make());
    EXPECT_EQ(reader->read(other.release(), pdu.get(), target.get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(pdu->get_type(), NPmsPduType::kGet);
    EXPECT_EQ(pdu->get_request_id(), 3);
    EXPECT_EQ(plvtest::OidText(pdu->get_varbind_list()->at(0)->get_oid()), "1.3.6.1.4.1.99999.1");
}

// An answer is read only when it names the objects the request asked: for a GET and a SET the
// same names in the same order and number, for a GETNEXT as many (the walk judges their order).
// Any other changes neither the PDU nor the target.
TEST_F(NetSnmpAdapterTest, TheReaderTakesOnlyAnAnswerToTheRequestsObjects)
{
    struct Row
    {
        const char* name;
        int type;
        std::vector<const char*> asked;
        // Only the last sub-identifier is given, so {2, 1} stands for the two names in reverse
        // order.
        std::vector<unsigned> answered; // 1.3.6.1.4.1.99999.<n>
        int status;
    };
    // The GET and SET rows break one condition at a time: number, name or order. For GETNEXT only
    // the number counts, so even an answer that goes backwards, from .2 to .1, is read, while one
    // name for two asked is not.
    const Row rows[] = {
        {"GET of the same names", NPmsPduType::kGet, {"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.2"}, {1, 2}, 0},
        {"GET answered with fewer", NPmsPduType::kGet, {"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.2"}, {1},
         NPmcStatus::kMalformed},
        {"GET answered with more", NPmsPduType::kGet, {"1.3.6.1.4.1.99999.1"}, {1, 2}, NPmcStatus::kMalformed},
        {"GET answered with another name", NPmsPduType::kGet, {"1.3.6.1.4.1.99999.1"}, {3},
         NPmcStatus::kMalformed},
        {"GET answered out of order", NPmsPduType::kGet, {"1.3.6.1.4.1.99999.1", "1.3.6.1.4.1.99999.2"}, {2, 1},
         NPmcStatus::kMalformed},
        {"SET of another name", NPmsPduType::kSet, {"1.3.6.1.4.1.99999.2"}, {1}, NPmcStatus::kMalformed},
        {"GETNEXT of the names after", NPmsPduType::kGetNext, {"1.3.6.1.4.1.99999", "1.3.6.1.4.1.99999.1"},
         {1, 2}, 0},
        {"GETNEXT answered before the name asked", NPmsPduType::kGetNext, {"1.3.6.1.4.1.99999.2"}, {1}, 0},
        {"GETNEXT answered with fewer", NPmsPduType::kGetNext, {"1.3.6.1.4.1.99999", "1.3.6.1.4.1.99999.1"}, {1},
         NPmcStatus::kMalformed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAnswer answer;
        for (unsigned n : row.answered) answer.Add(n, ASN_NULL, nullptr, 0);
        plvtest::CPduPtr pdu = plvtest::Request(row.type, 9, {});
        // The bindings get no value, as in a request that only asks; the names are all that is
        // compared.
        for (const char* name : row.asked) ASSERT_EQ(pdu->add(plvtest::Oid(name), nullptr), 0);
        auto target = UserTarget("127.0.0.1", 2);
        CReaderPtr reader(NetSnmpResponseReader::make());
        ASSERT_EQ(reader->read(answer.release(), pdu.get(), target.get()), row.status);
        if (row.status == 0) {
            EXPECT_EQ(pdu->get_type(), NPmsPduType::kResponse);
            continue;
        }
        // The type, the identifier 9 and the names must all be those of the request, which shows
        // that the answer is judged before any of it is written into the PDU.
        EXPECT_EQ(pdu->get_type(), row.type);
        EXPECT_EQ(pdu->get_request_id(), 9);
        // Asserted, not merely expected, because the loop below indexes the list by the number of
        // names asked.
        ASSERT_EQ(pdu->get_varbind_list()->count(), row.asked.size());
        for (size_t i = 0; i < row.asked.size(); ++i)
            EXPECT_EQ(plvtest::OidText(pdu->get_varbind_list()->at(i)->get_oid()), row.asked[i]);
        // The target keeps its own engine.
        void* part = nullptr;
        target->query_interface(NPmsTargetId::kUsm, &part);
        // Eight bytes is the engine UserTarget gave; four would mean that the refused answer had
        // changed the target.
        EXPECT_EQ(static_cast<IPmsUsmTarget*>(part)->get_engine_id()->length(), 8u);
    }
}

} // namespace
