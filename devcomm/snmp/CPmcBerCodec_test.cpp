// The BER codec through the translator registry: golden encodings, the decoder's reading of
// well-formed and malformed datagrams, traps, and the encoder's answer to a full buffer.

#include "devcomm/logging/CPmcLogManager.h"
#include "devcomm/logging/testhelpers/CRecordingStream.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plvtest::Bytes;
using plvtest::Hex;

// Records the "snmp" log at every level for the life of the object.
class CSnmpLogRecorder
{
public:
    CSnmpLogRecorder() : m_stream("codec-test")
    {
        m_session = pmc_get_log_manager()->get_session("snmp", nullptr);
        m_session->set_level_mask(NPmcLogLevel::kAll);
        (void)m_session->attach_stream(&m_stream);
    }
    // Runs before m_stream is destroyed, so reset() is called on the session while the stream
    // attached to it still exists. If the session does not offer the control interface, nothing is
    // undone here.
    ~CSnmpLogRecorder()
    {
        void* control = nullptr;
        if (m_session->query_interface(NPmcLogId::kSessionControl, &control) == 0)
            static_cast<IPmcLogSessionControl*>(control)->reset();
    }
    // Matches a fragment anywhere in a line, case-sensitively, and says nothing about level or
    // order. Lines from the recorder's whole life count, so a text logged by an earlier step of
    // the same test also satisfies a later check.
    bool Logged(const std::string& text)
    {
        for (const std::string& line : m_stream.lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    plvtest::CRecordingStream m_stream;
    IPmcLogSession* m_session = nullptr;
};

// Pins the entire message, so a change in field order, tags or length bytes shows up here. The
// lengths nest from the inside out: the name takes 10 bytes and the null 2, giving binding length
// 0C; list 0E; PDU 9 + 16 = 25, or 19 hex; message 3 + 8 + 27 = 38, or 26 hex.
TEST(CPmcBerEncoderTest, GetRequestIsByteExact)
{
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6.1.2.1.1.2.0"});
    Bytes bytes;
    // Starts at a value the encoder cannot mean, so the check below proves that the count was
    // written, and not merely left alone, on success.
    int64_t count = -1;
    ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes, &count), 0);
    EXPECT_TRUE(
        plvtest::BytesEqual(bytes, Hex("30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 "
                                       "00 30 0E 30 0C 06 08 2B 06 01 02 01 01 02 00 05 00")));
    EXPECT_EQ(count, 1);
}

// The value is the last element of a one-binding message, so the message ends with its bytes.
TEST(CPmcBerEncoderTest, ValuesAreEncodedMinimally)
{
    struct Row
    {
        const char* name;
        // A raw pointer that the loop passes on to pdu->add(); the test itself does not release
        // it.
        IPmsValue* value;
        const char* bytes;
    };
    const std::string s127(127, 'a'), s128(128, 'a'), s256(256, 'a');
    auto octets = [](const std::string& s) {
        IPmsValue* v = pms_create_value(NPmsTag::kOctetString, nullptr);
        (void)v->set_bytes(s.data(), s.size());
        return v;
    };
    // Integers are the shortest two's complement form, so a 00 goes in front whenever the top bit
    // of a non-negative number would read as a sign: 128 is 00 80, and the largest gauge needs
    // five bytes. -129 is FF 7F because 7F alone would be 127. Counter64 takes the high word
    // first, so 1:0 is 2^32. Sub-identifiers are split into groups of seven bits with the top bit
    // set on all but the last: 128 becomes 81 00. The first two arcs share one byte, 1 * 40 + 3 =
    // 2B.
    const Row rows[] = {
        {"int 0", pms_create_value_int32(0, 0x02, nullptr), "02 01 00"},
        {"int 127", pms_create_value_int32(127, 0x02, nullptr), "02 01 7F"},
        {"int 128", pms_create_value_int32(128, 0x02, nullptr), "02 02 00 80"},
        {"int -1", pms_create_value_int32(-1, 0x02, nullptr), "02 01 FF"},
        {"int -129", pms_create_value_int32(-129, 0x02, nullptr), "02 02 FF 7F"},
        {"int min", pms_create_value_int32(INT32_MIN, 0x02, nullptr), "02 04 80 00 00 00"},
        {"gauge max", pms_create_value_uint32(0xFFFFFFFFu, 0x42, nullptr), "42 05 00 FF FF FF FF"},
        {"counter32 0", pms_create_value_uint32(0, 0x41, nullptr), "41 01 00"},
        {"ticks 0x80", pms_create_value_uint32(0x80, 0x43, nullptr), "43 02 00 80"},
        {"counter64 1:0", pms_create_counter64(1, 0, nullptr), "46 05 01 00 00 00 00"},
        {"counter64 0:5", pms_create_counter64(0, 5, nullptr), "46 01 05"},
        {"counter64 max", pms_create_counter64(0xFFFFFFFFu, 0xFFFFFFFFu, nullptr),
         "46 09 00 FF FF FF FF FF FF FF FF"},
        {"empty oid", pms_create_value(0x06, nullptr), "06 00"},
        {"sub-id 128", pms_create_value_from_text("1.3.128", 0x06, nullptr), "06 03 2B 81 00"},
        {"sub-id max", pms_create_value_from_text("1.3.4294967295", 0x06, nullptr),
         "06 06 2B 8F FF FF FF 7F"},
        {"ip address", pms_create_value_from_text("192.168.1.160", 0x40, nullptr), "40 04 C0 A8 01 A0"},
        {"ipv6 address", pms_create_value_from_text("2001:db8:0:0:0:0:0:1", 0x48, nullptr),
         "48 10 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"opaque", pms_create_value_from_text("ab", 0x44, nullptr), "44 02 61 62"},
        {"null", pms_create_value(0x05, nullptr), "05 00"},
        {"noSuchObject", pms_create_value(0x80, nullptr), "80 00"},
        {"endOfMibView", pms_create_value(0x82, nullptr), "82 00"},
    };
    auto target = plvtest::Community("public", NPmsVersion::kV2c);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.value, nullptr);
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(NPmsPduType::kSet);
        ASSERT_EQ(pdu->add(plvtest::Oid("1.3"), row.value), 0);
        Bytes bytes;
        ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), 0);
        // The tail comparison makes the row independent of the header in front of it. The size
        // check must come first, since the iterator arithmetic below would otherwise step before
        // the start of a short message.
        const Bytes expected = Hex(row.bytes);
        ASSERT_GE(bytes.size(), expected.size());
        EXPECT_TRUE(plvtest::BytesEqual(Bytes(bytes.end() - expected.size(), bytes.end()), expected));
    }
    // Lengths 127, 128 and 256 take one, two and three length bytes.
    const struct
    {
        const std::string* text;
        const char* header;
    } lengths[] = {{&s127, "04 7F"}, {&s128, "04 81 80"}, {&s256, "04 82 01 00"}};
    // Up to 127 the length is a single byte. From 128 on, the first byte is 80 plus the number of
    // length bytes that follow, so 128 is 81 80 and 256 is 82 01 00.
    for (const auto& row : lengths) {
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(NPmsPduType::kSet);
        ASSERT_EQ(pdu->add(plvtest::Oid("1.3"), octets(*row.text)), 0);
        Bytes bytes;
        ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), 0);
        const Bytes header = Hex(row.header);
        // Counts back from the end, because the text closes the message and its tag and length
        // stand right before it. For the 128-character text the header is 3 bytes, so it starts
        // 131 bytes before the end.
        const size_t at = bytes.size() - row.text->size() - header.size();
        EXPECT_TRUE(
            plvtest::BytesEqual(Bytes(bytes.begin() + at, bytes.begin() + at + header.size()), header))
            << row.header;
    }
}

TEST(CPmcBerEncoderTest, RefusesWhatTheWireCannotCarry)
{
    CSnmpLogRecorder log;
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    Bytes bytes;
    {
        // One sub-identifier cannot be written, as the first byte of an encoded OID combines the
        // first two. An OID with none at all is a different case: the table of the previous test
        // expects it to encode as 06 00.
        auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1"});
        EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), NPmcStatus::kBadArgument);
        EXPECT_TRUE(log.Logged("encode error:oid size is 1."));
    }
    struct Row
    {
        const char* name;
        int tag;
        const char* text;
        int status;
    };
    // Both tags are above FF and so do not fit the single tag byte the codec writes for other
    // values. Creating the value and adding it to the PDU still succeed; the refusal comes when
    // the message is encoded.
    const Row rows[] = {
        {"udp address", 0xFF02, "10.1.2.3/161", NPmcStatus::kNotSupported},
        {"ipx address", 0xFF03, "00000001:0080c7123456/4000", NPmcStatus::kNotSupported},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(NPmsPduType::kSet);
        ASSERT_EQ(pdu->add(plvtest::Oid("1.3.6"), pms_create_value_from_text(row.text, row.tag, nullptr)), 0);
        EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), row.status);
    }
    // From here on one thing is wrong at a time. The type is set back to kGet before the version
    // is changed, so the second refusal can come from the version alone.
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6"});
    pdu->set_type(7);
    EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), NPmcStatus::kBadArgument);
    pdu->set_type(NPmsPduType::kGet);
    target->set_version(NPmsVersion::kV3);
    EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), NPmcStatus::kBadArgument);
    // The status depends on the pairing of target and version. Version 3 on a community target is
    // a contradiction and gives kBadArgument, whereas a USM target with version 3 is consistent
    // but gives kNotSupported.
    plvtest::CTargetPtr user(pms_create_usm_target(nullptr));
    user->set_version(NPmsVersion::kV3);
    user->set_max_message_size(1400);
    EXPECT_EQ(plvtest::Encode(pdu.get(), user.get(), &bytes), NPmcStatus::kNotSupported);
}

TEST(CPmcBerEncoderTest, FullBufferTellsHowManyTrailingBindingsFitted)
{
    // 26 bytes of message frame and 14 bytes a binding. The bindings are written first (last
    // one first), so a buffer of 41 bytes holds two of them before anything else overflows.
    auto pdu = plvtest::Request(NPmsPduType::kGet, 1,
                                {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.3.0",
                                 "1.3.6.1.2.1.1.4.0", "1.3.6.1.2.1.1.5.0"});
    auto full = plvtest::Community("public", NPmsVersion::kV1);
    Bytes bytes;
    ASSERT_EQ(plvtest::Encode(pdu.get(), full.get(), &bytes), 0);
    // Confirms the arithmetic the two smaller buffers rely on: 26 + 70 = 96 bytes. The sum holds
    // while all lengths stay below 128 and take one byte; with more bindings or longer names the
    // frame itself would grow and the sizes below would have to be worked out again.
    ASSERT_EQ(bytes.size(), 26u + 5 * 14);
    // After two bindings 13 bytes are left, one fewer than a third one needs.
    auto small = plvtest::Community("public", NPmsVersion::kV1, 2 * 14 + 13);
    int64_t count = -1;
    EXPECT_EQ(plvtest::Encode(pdu.get(), small.get(), &bytes, &count), NPmcStatus::kMessageTooBig);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pdu->get_varbind_list()->count(), 5u); // the caller's PDU is unchanged
    // A message one byte too big for its buffer.
    auto almost = plvtest::Community("public", NPmsVersion::kV1, 26 + 5 * 14 - 1);
    EXPECT_EQ(plvtest::Encode(pdu.get(), almost.get(), &bytes, &count), NPmcStatus::kMessageTooBig);
    // All five bindings fitted and it was the frame that overflowed. A count equal to the number
    // of bindings therefore does not mean success; the status has to be looked at as well.
    EXPECT_EQ(count, 5);
}

// A v1 trap has no single identifier on the wire, so the encoder splits it and the decoder must
// join the parts again. Both directions are checked: the fields against fixed bytes, then the
// decoded identifier against the original text.
TEST(CPmcBerEncoderTest, TrapIdentifiersRoundTrip)
{
    struct Row
    {
        const char* name;
        const char* identifier;
        const char* fields; // enterprise .. time stamp on the wire
    };
    // For a generic trap the last arc minus one is the generic number: ...1.1.5.0.2 gives
    // enterprise ...1.1.5, generic 1 and specific 0. For other identifiers generic is 6 and the
    // last arc becomes the specific number, here 17 (11 hex). The 0 before the last arc is not
    // sent in either row, so the decoder has to put it back. In the second enterprise 2699 is 21 *
    // 128 + 11, hence 95 0B.
    const Row rows[] = {
        {"generic warmStart", "1.3.6.1.6.3.1.1.5.0.2",
         "06 08 2B 06 01 06 03 01 01 05 40 04 00 00 00 00 02 01 01 02 01 00 43 01 07"},
        {"enterprise specific 17", "1.3.6.1.4.1.2699.0.17",
         "06 07 2B 06 01 04 01 95 0B 40 04 00 00 00 00 02 01 06 02 01 11 43 01 07"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
        pdu->set_type(NPmsPduType::kTrap);
        ASSERT_EQ(pdu->set_enterprise(pms_create_value_from_text(row.identifier, 0x06, nullptr)), 0);
        ASSERT_EQ(pdu->set_time_stamp(pms_create_value_uint32(7, 0x43, nullptr)), 0);
        ASSERT_EQ(pdu->add(plvtest::Oid("1.3.6.1.2.1.1.3.0"), pms_create_value_uint32(7, 0x43, nullptr)), 0);
        auto target = plvtest::Community("public", NPmsVersion::kV1);
        Bytes bytes;
        ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), 0);
        // The fixed offset of 15 is 2 + 3 + 8 + 2. It holds as long as the community has six
        // characters and the message and PDU lengths each fit in one byte.
        const Bytes fields = Hex(row.fields);
        // 30 L 02 01 00 04 06 public A4 L: the trap fields follow.
        ASSERT_GT(bytes.size(), 15 + fields.size());
        EXPECT_TRUE(
            plvtest::BytesEqual(Bytes(bytes.begin() + 15, bytes.begin() + 15 + fields.size()), fields));

        int status = -1;
        auto decoded = plvtest::Decode(bytes, &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(decoded->get_pdu()->get_type(), NPmsPduType::kTrap);
        EXPECT_EQ(plvtest::OidText(decoded->get_pdu()->get_enterprise()), row.identifier);
        EXPECT_EQ(decoded->get_pdu()->get_time_stamp()->get_uint32(nullptr), 7u);

        // The same PDU is tried again with nothing but the version changed: the kTrap form belongs
        // to v1, and a v2c target gets it refused.
        target->set_version(NPmsVersion::kV2c);
        EXPECT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), NPmcStatus::kNotSupported);
    }
}

TEST(CPmcBerDecoderTest, ReadsAResponseIntoThePacket)
{
    // Response, id 0x1234, error-status 2 (noSuchName) at index 2 of three bindings.
    const Bytes bytes = Hex("30 3F 02 01 01 04 06 70 75 62 6C 69 63 A2 32 02 02 12 34 02 01 02 02 01 02 30 26"
                            " 30 0A 06 03 2B 06 01 04 03 61 62 63"               // 1.3.6.1 = "abc"
                            " 30 08 06 02 2B 06 02 02 FF 7F"                     // 1.3.6 = -129
                            " 30 0E 06 01 78 46 09 00 80 00 00 00 00 00 00 01"); // 2.40 = 2^63 + 1
    int status = -1;
    auto packet = plvtest::Decode(bytes, &status);
    ASSERT_EQ(status, 0);
    IPmsPdu* pdu = packet->get_pdu();
    EXPECT_EQ(pdu->get_type(), NPmsPduType::kResponse);
    EXPECT_EQ(pdu->get_request_id(), 0x1234);
    EXPECT_EQ(pdu->get_error_status(), 2);
    EXPECT_EQ(pdu->get_error_index(), 2u);
    EXPECT_EQ(packet->get_target()->get_version(), NPmsVersion::kV2c);
    void* part = nullptr;
    packet->get_target()->query_interface(NPmsTargetId::kCommunity, &part);
    EXPECT_STREQ(static_cast<IPmsCommunityTarget*>(part)->get_community(), "public");
    IPmsVarBindList* list = pdu->get_varbind_list();
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(plvtest::OidText(list->at(0)->get_oid()), "1.3.6.1");
    size_t length = 0;
    const unsigned char* abc = list->at(0)->get_value()->get_bytes(&length, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(abc), length), "abc");
    EXPECT_EQ(list->at(1)->get_value()->get_int32(nullptr), -129);
    // The single byte 78 is 120. The first arc is at most 2, so whatever is left after taking off
    // 80 belongs to the second arc, which may then exceed 39: 120 - 80 = 40.
    EXPECT_EQ(plvtest::OidText(list->at(2)->get_oid()), "2.40");
    // The counter arrives as nine content bytes. The leading 00 only keeps the number positive,
    // and the other eight split into 80 00 00 00 and 00 00 00 01.
    EXPECT_EQ(list->at(2)->get_value()->get_high32(nullptr), 0x80000000u);
    EXPECT_EQ(list->at(2)->get_value()->get_low32(nullptr), 1u);
    // The error index counts from 1 while at() counts from 0, so index 2 marks at(1). That binding
    // takes over the PDU's error status, and the other two read 100.
    EXPECT_EQ(list->at(0)->get_status(), 100);
    EXPECT_EQ(list->at(1)->get_status(), 2);
    EXPECT_EQ(list->at(2)->get_status(), 100);
}

TEST(CPmcBerDecoderTest, ReusesTheBindingsItHasAndDropsTheRest)
{
    auto request = plvtest::Request(NPmsPduType::kGet, 5, {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0"});
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    Bytes bytes;
    ASSERT_EQ(plvtest::Encode(request.get(), target.get(), &bytes), 0);

    plvtest::CPduPtr pdu(pms_create_pdu(nullptr));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(pdu->add(plvtest::Oid("1.3.9"), nullptr), 0);
    // Taken before decoding so that identity can be compared afterwards: the decoder has to refill
    // these two objects in place, not replace them by new ones with the same content.
    IPmsVarBind* first = pdu->get_varbind_list()->at(0);
    IPmsVarBind* second = pdu->get_varbind_list()->at(1);
    plvtest::CRawPtr raw = plvtest::RawOf(bytes);
    ASSERT_EQ(pms_get_translator_registry()->decode(raw.get(), pdu.get(), target.get(), -1), 0);
    ASSERT_EQ(pdu->get_varbind_list()->count(), 2u);
    EXPECT_EQ(pdu->get_varbind_list()->at(0), first);
    EXPECT_EQ(pdu->get_varbind_list()->at(1), second);
    // The binding held 1.3.9 before, so this shows that the kept object really received the
    // decoded name.
    EXPECT_EQ(plvtest::OidText(second->get_oid()), "1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(pdu->get_request_id(), 5);
}

TEST(CPmcBerDecoderTest, RefusesTrailingAndMissingBytes)
{
    CSnmpLogRecorder log;
    auto request = plvtest::Request(NPmsPduType::kGet, 1, {"1.3.6.1.2.1.1.2.0"});
    auto target = plvtest::Community("public", NPmsVersion::kV1);
    Bytes bytes;
    ASSERT_EQ(plvtest::Encode(request.get(), target.get(), &bytes), 0);
    int status = -1;
    auto packet = plvtest::Decode(bytes, &status);
    // The untouched message is accepted first, so the refusals that follow can be put down to the
    // changed length alone.
    EXPECT_EQ(status, 0);
    // A whole message followed by anything, one byte or a datagram's worth, is no message.
    for (size_t extra : {size_t{1}, size_t{2}, size_t{65507} - bytes.size()}) {
        // The largest case brings the total to 65507 bytes, the most a UDP datagram can carry over
        // IPv4. The filler 30 is a sequence tag, so the extra bytes even look like the start of
        // another message and must still be refused.
        Bytes longer = bytes;
        longer.resize(bytes.size() + extra, 0x30);
        packet = plvtest::Decode(longer, &status);
        EXPECT_EQ(status, NPmcStatus::kMalformed) << extra;
    }
    EXPECT_TRUE(log.Logged("decode error: the datagram goes on after the message."));
    // The outer length now promises one byte more than the datagram holds.
    Bytes shorter(bytes.begin(), bytes.end() - 1);
    packet = plvtest::Decode(shorter, &status);
    EXPECT_EQ(status, NPmcStatus::kMalformed);
    EXPECT_TRUE(log.Logged("decode error: lack of received packet. can't go on decoding any more."));
}

// Each row breaks one rule of the message's shape; every one is refused with -250 without
// reading past the datagram (ASan watches) or making what the bytes cannot hold.
TEST(CPmcBerDecoderTest, RefusesMalformedDatagrams)
{
    struct Row
    {
        const char* name;
        const char* bytes;
        const char* logged; // the reason logged, when the codec names one
    };
    // Apart from the intended defect, most PDU rows keep their lengths consistent, so a byte added
    // to one needs its enclosing lengths adjusted too. Some values sit just past a limit: request
    // id 00 80 00 00 00 is 2^31, one above the largest int32, and sub-identifier 90 80 80 80 00 is
    // 16 * 2^28 = 2^32. In "pdu length" the message holds 20 bytes but version, community and PDU
    // use 18. In "sub-identifier cut" 81 announces another byte that never comes. Names are often
    // 06 00, which the decoder accepts.
    const Row rows[] = {
        {"empty", "", nullptr},
        {"not a sequence", "31 03 02 01 00", nullptr},
        {"indefinite length", "30 80 02 01 00 00 00", nullptr},
        {"five length bytes", "30 85 00 00 00 00 03 02 01 00", nullptr},
        {"version 3", "30 12 02 01 03 04 00 A2 0B 02 01 01 02 01 00 02 01 00 30 00",
         "decode error: unsupported snmp version."},
        {"version too long", "30 10 02 09 00 00 00 00 00 00 00 00 00 04 00 A2 00", nullptr},
        {"community past the end", "30 07 02 01 00 04 7F 61 62", nullptr},
        {"huge community", "30 0A 02 01 00 04 84 7F FF FF FF 61", nullptr},
        {"unknown pdu", "30 0D 02 01 00 04 00 A9 06 02 01 01 02 01 00", "decode error: unknown pdu type."},
        {"pdu length", "30 14 02 01 00 04 00 A2 0B 02 01 01 02 01 00 02 01 00 30 00 00 00",
         "decode error: pdu length is wrong."},
        {"error status 19", "30 12 02 01 00 04 00 A2 0B 02 01 01 02 01 13 02 01 00 30 00",
         "decode error: error_status's value is wrong."},
        {"request id does not fit", "30 16 02 01 00 04 00 A2 0F 02 05 00 80 00 00 00 02 01 00 02 01 00 30 00",
         nullptr},
        {"list length", "30 16 02 01 00 04 00 A2 0F 02 01 01 02 01 00 02 01 00 30 02 05 00 05 00",
         "decode error: length of var bind list is wrong."},
        {"binding past the list", "30 16 02 01 00 04 00 A2 0F 02 01 01 02 01 00 02 01 00 30 04 30 7F 06 00",
         nullptr},
        {"value past the binding",
         "30 1A 02 01 00 04 00 A2 13 02 01 01 02 01 00 02 01 00 30 08 30 04 06 00 04 02 05 00", nullptr},
        {"binding not filled",
         "30 1A 02 01 00 04 00 A2 13 02 01 01 02 01 00 02 01 00 30 08 30 06 06 00 05 00 05 00",
         "decode error: length of var bind is wrong."},
        {"unknown value tag", "30 18 02 01 00 04 00 A2 11 02 01 01 02 01 00 02 01 00 30 06 30 04 06 00 48 00",
         "decode error: unknown asn type."},
        {"sub-identifier cut",
         "30 19 02 01 00 04 00 A2 12 02 01 01 02 01 00 02 01 00 30 07 30 05 06 01 81 05 00",
         "decode error. oid format is wrong."},
        {"sub-identifier too big",
         "30 1D 02 01 00 04 00 A2 16 02 01 01 02 01 00 02 01 00 30 0B 30 09 06 05 90 80 80 80 00 05 00",
         "decode error. oid format is wrong."},
        {"null with content",
         "30 19 02 01 00 04 00 A2 12 02 01 01 02 01 00 02 01 00 30 07 30 05 06 00 05 01 00", nullptr},
        {"ip address of three bytes",
         "30 1B 02 01 00 04 00 A2 14 02 01 01 02 01 00 02 01 00 30 09 30 07 06 00 40 03 01 02 03", nullptr},
        {"counter64 too long",
         "30 23 02 01 00 04 00 A2 1C 02 01 01 02 01 00 02 01 00 30 11 30 0F 06 00 46 0B 01 02 03 04 05 06 07 "
         "08 09 0A 0B",
         "decode error: counter64 format is wrong."},
        {"gauge too long",
         "30 1E 02 01 00 04 00 A2 17 02 01 01 02 01 00 02 01 00 30 0C 30 0A 06 00 42 06 01 00 00 00 00 00",
         nullptr},
        {"snmpv2 trap", "30 12 02 01 01 04 00 A7 0B 02 01 01 02 01 00 02 01 00 30 00", nullptr},
        {"generic trap 7",
         "30 1C 02 01 00 04 00 A4 15 06 02 2B 06 40 04 00 00 00 00 02 01 07 02 01 00 43 01 00 30 00",
         "decode error: generic trap No. > 6. "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, because Logged() searches all lines collected so far and a
        // reason left by an earlier row would hide a missing one.
        CSnmpLogRecorder log;
        int status = 0;
        auto packet = plvtest::Decode(Hex(row.bytes), &status);
        // The exception is a well-formed v2c message whose PDU kind is recognised but not handled,
        // so it gets a status of its own. The row is picked by its name, which means that renaming
        // it changes the expected status.
        const int expected =
            std::string(row.name) == "snmpv2 trap" ? NPmcStatus::kNotSupported : NPmcStatus::kMalformed;
        EXPECT_EQ(status, expected);
        if (row.logged) {
            EXPECT_TRUE(log.Logged(row.logged));
        }
    }
}

TEST(CPmcBerDecoderTest, AcceptsWhatAgentsSend)
{
    struct Row
    {
        const char* name;
        const char* value; // the value element of one binding 1.3
        int tag;
        unsigned number;
    };
    // The decoder is more lenient than the encoder. FF FF FF FE would be -2 as a signed integer
    // but is taken as 4294967294. Six gauge bytes pass here because the extra ones are zero,
    // whereas the six bytes starting with 01 in the previous test are refused: the value counts,
    // not the length. No content bytes at all read as 0.
    const Row rows[] = {
        {"counter as four bytes with bit 7", "41 04 FF FF FF FE", 0x41, 0xFFFFFFFEu},
        {"gauge with leading zeros", "42 06 00 00 00 00 00 01", 0x42, 1},
        {"ticks of no bytes", "43 00", 0x43, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes value = Hex(row.value);
        Bytes binding = Hex("06 01 2B");
        binding.insert(binding.end(), value.begin(), value.end());
        // The message is built from the inside out, and the size in the braces is evaluated before
        // the insertion, so it covers just the content. For the ticks row the binding holds 5
        // bytes, the list 7, the PDU 9 + 9 = 18 and the message 5 + 20 = 25. One length byte is
        // enough while all of these stay below 128.
        binding.insert(binding.begin(), {0x30, static_cast<unsigned char>(binding.size())});
        // The second wrapping is the list around the one binding; it uses the same sequence tag.
        binding.insert(binding.begin(), {0x30, static_cast<unsigned char>(binding.size())});
        Bytes pdu = Hex("02 01 01 02 01 00 02 01 00");
        pdu.insert(pdu.end(), binding.begin(), binding.end());
        pdu.insert(pdu.begin(), {0xA2, static_cast<unsigned char>(pdu.size())});
        Bytes message = Hex("02 01 00 04 00");
        message.insert(message.end(), pdu.begin(), pdu.end());
        message.insert(message.begin(), {0x30, static_cast<unsigned char>(message.size())});
        int status = -1;
        auto packet = plvtest::Decode(message, &status);
        ASSERT_EQ(status, 0);
        IPmsValue* decoded = packet->get_pdu()->get_varbind_list()->at(0)->get_value();
        EXPECT_EQ(decoded->get_type(), row.tag);
        EXPECT_EQ(decoded->get_uint32(nullptr), row.number);
    }
}

TEST(CPmcBerDecoderTest, HeaderOnlyGivesTheRequestIdAndErrorStatus)
{
    auto pdu = plvtest::Request(NPmsPduType::kResponse, 0x7FFFFFF0, {"1.3.6.1.2.1.1.1.0"});
    pdu->set_error_status(1);
    auto target = plvtest::Community("public", NPmsVersion::kV2c);
    Bytes bytes;
    ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &bytes), 0);
    // The byte is overwritten, not added, so the lengths of the message and the PDU still agree
    // with the datagram and the damage is confined to the last binding.
    bytes.back() = 0x99; // the bindings are not read
    plvtest::CRawPtr raw = plvtest::RawOf(bytes);
    int errorStatus = -1;
    int requestId = -1;
    ASSERT_EQ(pms_get_translator_registry()->peek(raw.get(), &errorStatus, &requestId, 0), 0);
    EXPECT_EQ(errorStatus, 1);
    EXPECT_EQ(requestId, 0x7FFFFFF0);
    // The pointer for the error status is required: peek() refuses a null one even though the
    // datagram was just read successfully.
    EXPECT_EQ(pms_get_translator_registry()->peek(raw.get(), nullptr, &requestId, 0),
              NPmcStatus::kBadArgument);
}

} // namespace
