// The codec's messages against Net-SNMP's encoder and decoder, written apart from it: for each
// message of the table both encoders write the same bytes, Net-SNMP reads ours back as the
// message, and our decoder reads Net-SNMP's.

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"
#include "devcomm/snmp/testhelpers/netsnmp_reference.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plvtest::CRefBinding;
using plvtest::CRefMessage;

// The type decides which of the other arguments count when Build makes the value: `number` for
// 0x02 and 0x41 to 0x43, `high` and `low` for 0x46, `bytes` for the rest. Kinds without content
// leave all of them at their defaults.
CRefBinding Bind(const char* oid, int type, std::string bytes = "", int64_t number = 0, uint32_t high = 0,
                 uint32_t low = 0)
{
    CRefBinding b;
    b.oid = oid;
    b.type = type;
    b.bytes = std::move(bytes);
    b.number = number;
    b.high = high;
    b.low = low;
    return b;
}

// The same message in the object model.
void Build(const CRefMessage& m, plvtest::CPduPtr* pdu, plvtest::CCommunityPtr* target)
{
    *target = plvtest::Community(m.community.c_str(), m.version);
    // The PDU type set next is the tag less 0xA0, so 0xA3 gives 3. The tag 0xA7 is folded onto 4,
    // the type that 0xA4 gives as well.
    pdu->reset(pms_create_pdu(nullptr));
    (*pdu)->set_type(m.pduTag == 0xA7 ? 4 : m.pduTag - 0xA0);
    (*pdu)->set_request_id(m.requestId);
    (*pdu)->set_error_status(m.errorStatus);
    (*pdu)->set_error_index(static_cast<unsigned>(m.errorIndex));
    // The object model names a trap by one identifier instead of separate enterprise, generic and
    // specific fields. For generic 6 it is the enterprise, a 0 and the specific number:
    // 1.3.6.1.4.1.2699.1.2 with 17 becomes 1.3.6.1.4.1.2699.1.2.0.17.
    if (m.pduTag == 0xA4) {
        const std::string identifier = m.generic == 6
                                           ? m.enterprise + ".0." + std::to_string(m.specific)
                                           : "1.3.6.1.6.3.1.1.5.0." + std::to_string(m.generic + 1);
        // A failing ASSERT_EQ leaves the function with a bare return, so Build has to be void and
        // hands its results out through pointers.
        ASSERT_EQ((*pdu)->set_enterprise(pms_create_value_from_text(identifier.c_str(), 0x06, nullptr)), 0);
        ASSERT_EQ((*pdu)->set_time_stamp(pms_create_value_uint32(m.timeStamp, 0x43, nullptr)), 0);
    }
    // Bindings are added in table order, because the encoded bytes compared later depend on that
    // order.
    for (const CRefBinding& b : m.bindings) {
        IPmsValue* value = nullptr;
        switch (b.type) {
        case 0x02:
            value = pms_create_value_int32(static_cast<int>(b.number), 0x02, nullptr);
            break;
        // These three share one 32-bit unsigned content and differ only in the tag passed on.
        // `number` is 64 bits wide, so 4294967295 reaches the cast unchanged.
        case 0x41:
        case 0x42:
        case 0x43:
            value = pms_create_value_uint32(static_cast<unsigned>(b.number), b.type, nullptr);
            break;
        case 0x46:
            value = pms_create_counter64(b.high, b.low, nullptr);
            break;
        case 0x06:
            value = pms_create_value_from_text(b.bytes.c_str(), 0x06, nullptr);
            break;
        // Takes the octet string, opaque and address kinds, whose content is raw bytes, and also
        // null (0x05) and the exceptions 0x80 to 0x82, which leave `bytes` empty and so skip
        // set_bytes.
        default:
            value = pms_create_value(b.type, nullptr);
            if (!b.bytes.empty()) {
                ASSERT_EQ(value->set_bytes(b.bytes.data(), b.bytes.size()), 0);
            }
        }
        ASSERT_NE(value, nullptr);
        ASSERT_EQ((*pdu)->add(plvtest::Oid(b.oid.c_str()), value), 0);
    }
}

// Flattens a message into one text, so that a single EXPECT_EQ compares every field and a mismatch
// prints both messages in full. Tags and types appear in decimal: 0xA2 reads as 162.
std::string Describe(const CRefMessage& m)
{
    std::string out =
        "v" + std::to_string(m.version) + " " + m.community + " tag " + std::to_string(m.pduTag);
    // An SNMPv1 trap has no request id or error fields on the wire, and other PDUs have no trap
    // fields. Printing only the set that travels keeps the unused one out of the comparison.
    if (m.pduTag != 0xA4)
        out += " id " + std::to_string(m.requestId) + " err " + std::to_string(m.errorStatus) + "/" +
               std::to_string(m.errorIndex);
    else
        out += " trap " + m.enterprise + " " + std::to_string(m.generic) + "/" + std::to_string(m.specific) +
               " @" + std::to_string(m.timeStamp);
    for (const CRefBinding& b : m.bindings)
        out += "\n  " + b.oid + " type " + std::to_string(b.type) + " [" + b.bytes + "] " +
               std::to_string(b.number) + " " + std::to_string(b.high) + ":" + std::to_string(b.low);
    return out;
}

TEST(CPmcBerNetSnmpTest, BothEncodersWriteTheSameBytes)
{
    // Longer than 255 bytes, so its length needs the long form with two length bytes: 300 is
    // written as 82 01 2C.
    const std::string text300(300, 'p');
    struct Row
    {
        const char* name;
        CRefMessage message;
    };
    std::vector<Row> rows;
    // The pointer returned refers into `rows` and may dangle after the next push_back. Set a row's
    // remaining fields before adding another row.
    auto add = [&rows](const char* name, int version, int tag, int32_t id,
                       std::vector<CRefBinding> bindings) {
        CRefMessage m;
        m.version = version;
        m.community = "public";
        m.pduTag = tag;
        m.requestId = id;
        m.bindings = std::move(bindings);
        rows.push_back({name, m});
        return &rows.back().message;
    };
    add("v1 get", 0, 0xA0, 1, {Bind("1.3.6.1.2.1.1.2.0", 0x05)});
    // The request id is the largest signed 32-bit number, which fills four content bytes without a
    // leading zero.
    add("v2c getnext of two", 1, 0xA1, 0x7FFFFFFF,
        {Bind("1.3.6.1.2.1.43.5.1.1.16", 0x05), Bind("1.3.6.1.2.1.25.3.2.1.3", 0x05)});
    CRefMessage* bulk =
        add("v2c getbulk", 1, 0xA5, 4660, {Bind("1.3.6.1.2.1.1.5", 0x05), Bind("1.3.6.1.2.1.43", 0x05)});
    // In a GetBulk the two error fields carry non-repeaters and max-repetitions: the first binding
    // is fetched once, the second up to 10 times.
    bulk->errorStatus = 1;
    bulk->errorIndex = 10;
    // The numbers sit where the encoded size changes. -129 needs two bytes (FF 7F), 128 as a gauge
    // needs a leading zero (00 80), and the all-ones Counter64 takes nine bytes. In the last OID,
    // 128 becomes 81 00, 16383 becomes FF 7F and 16384 becomes 81 80 00.
    add("v2c set of every kind", 1, 0xA3, 99,
        {Bind("1.3.6.1.4.1.1.1", 0x02, "", -129), Bind("1.3.6.1.4.1.1.2", 0x02, "", 2147483647),
         Bind("1.3.6.1.4.1.1.3", 0x04, "Sample printer"), Bind("1.3.6.1.4.1.1.4", 0x04, text300),
         Bind("1.3.6.1.4.1.1.5", 0x06, "1.3.6.1.4.1.2699.1.2"),
         Bind("1.3.6.1.4.1.1.6", 0x40, std::string("\xC0\xA8\x01\xA0", 4)),
         Bind("1.3.6.1.4.1.1.7", 0x41, "", 4294967295LL), Bind("1.3.6.1.4.1.1.8", 0x42, "", 128),
         Bind("1.3.6.1.4.1.1.9", 0x43, "", 0), Bind("1.3.6.1.4.1.1.10", 0x44, "opaque"),
         Bind("1.3.6.1.4.1.1.11", 0x46, "", 0, 1, 0),
         Bind("1.3.6.1.4.1.1.12", 0x46, "", 0, 0xFFFFFFFFu, 0xFFFFFFFFu),
         Bind("1.3.6.1.4.1.4294967295.128.16383.16384", 0x05)});
    // The values 0x80, 0x81 and 0x82 are the SNMPv2 exceptions, which have a tag but no content,
    // so this row cannot be sent as version 0.
    CRefMessage* response =
        add("v2c response with exceptions", 1, 0xA2, 7,
            {Bind("1.3.6.1.2.1.1.5.0", 0x04, "plv-test-agent"), Bind("1.3.6.1.2.1.43.9", 0x80),
             Bind("1.3.6.1.2.1.43.10.0", 0x81), Bind("1.3.6.1.9", 0x82)});
    response->errorStatus = 0;
    CRefMessage* failed = add("v1 response noSuchName", 0, 0xA2, 8,
                              {Bind("1.3.6.1.2.1.1.5.0", 0x05), Bind("1.3.6.1.2.1.43.5.1.1.16.7", 0x05)});
    failed->errorStatus = 2;
    // Error indexes count from 1, so this one points at the second binding.
    failed->errorIndex = 2;
    CRefMessage* trap = add("v1 enterprise trap", 0, 0xA4, 0, {Bind("1.3.6.1.2.1.1.3.0", 0x43, "", 4711)});
    trap->enterprise = "1.3.6.1.4.1.2699.1.2";
    trap->generic = 6;
    trap->specific = 17;
    trap->timeStamp = 4711;
    // An empty binding list must still be written as a sequence of length 0.
    CRefMessage* cold = add("v1 coldStart trap", 0, 0xA4, 0, {});
    cold->enterprise = "1.3.6.1.6.3.1.1.5";
    cold->generic = 0;
    cold->timeStamp = 1;

    // Each row is checked in three steps: both encoders give the same bytes, Net-SNMP reads ours,
    // and our decoder reads theirs. Two codecs of one origin could agree on a shared mistake; the
    // crossing rules that out.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> theirs;
        ASSERT_TRUE(plvtest::NetSnmpBuild(row.message, &theirs));
        plvtest::CPduPtr pdu;
        plvtest::CCommunityPtr target;
        Build(row.message, &pdu, &target);
        plvtest::Bytes ours;
        ASSERT_EQ(plvtest::Encode(pdu.get(), target.get(), &ours), 0);
        EXPECT_TRUE(plvtest::BytesEqual(ours, theirs));

        CRefMessage read;
        ASSERT_TRUE(plvtest::NetSnmpParse(ours, &read));
        CRefMessage expected = row.message;
        // Build leaves the enterprise of a generic trap out of the identifier, so a row's own
        // enterprise could not come back; the expected one is the fixed prefix.
        if (expected.pduTag == 0xA4 && expected.generic != 6) expected.enterprise = "1.3.6.1.6.3.1.1.5";
        EXPECT_EQ(Describe(read), Describe(expected));

        // Starts as a failure, so a decode that never sets the status cannot pass.
        int status = -1;
        plvtest::CPacketPtr decoded = plvtest::Decode(theirs, &status);
        ASSERT_EQ(status, 0);
        // The decoder gives every binding its status from the error fields.
        if (pdu->get_type() != NPmsPduType::kTrap && pdu->get_error_status() != 0)
            pdu->get_varbind_list()->mark_error(pdu->get_error_status(), pdu->get_error_index());
        // The built PDU was marked only after it had been encoded, so the marking cannot affect
        // the bytes compared above. The GetBulk row is marked too, since its 1 sits in the error
        // status field.
        EXPECT_TRUE(decoded->get_pdu()->equals(pdu.get()));
    }
}

} // namespace
