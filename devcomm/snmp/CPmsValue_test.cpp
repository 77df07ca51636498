/*
 * Checks SNMP values through the creation functions and the IPmsValue interface: what each tag
 * creates, which operations a kind refuses, how bytes map to numbers, how buffers grow, and how
 * assign, equals and clone behave. Make and Bytes wrap creation and reading with their own status
 * checks, and CValue destroys each value when its scope ends. Several tests seed the status with a
 * value other than the expected one, so a call that forgets to write it is noticed.
 */
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOctetString.h"
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using plvtest::CDestroy;
using CValue = std::unique_ptr<IPmsValue, CDestroy>;

// The status starts at -1, so creation must write 0 itself. The check is not fatal, and a failed
// creation still returns an empty pointer that callers must not use.
CValue Make(int tag)
{
    int status = -1;
    CValue v(pms_create_value(tag, &status));
    EXPECT_EQ(status, 0) << std::hex << tag;
    return v;
}

// Copies the bytes out, so the result stays usable after the value changes. A null pointer from
// get_bytes becomes an empty vector.
std::vector<unsigned char> Bytes(const IPmsValue& v)
{
    size_t length = 0;
    int status = -1;
    const unsigned char* bytes = v.get_bytes(&length, &status);
    EXPECT_EQ(status, 0);
    return bytes ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>();
}

// A visitor that says which operation it was called through.
class CNamingVisitor final : public IPmsValueVisitor
{
public:
    // Empty until a visit is made, so an accept that calls nothing cannot match an expected name.
    std::string last;
    int visit_oid(IPmsValue*) override { return Set("oid"); }
    int visit_octet_string(IPmsValue*) override { return Set("octet_string"); }
    int visit_integer(IPmsValue*) override { return Set("integer"); }
    int visit_null(IPmsValue*) override { return Set("null"); }
    int visit_counter32(IPmsValue*) override { return Set("counter32"); }
    int visit_gauge32(IPmsValue*) override { return Set("gauge32"); }
    int visit_time_ticks(IPmsValue*) override { return Set("time_ticks"); }
    int visit_counter64(IPmsValue*) override { return Set("counter64"); }
    int visit_ip_address(IPmsValue*) override { return Set("ip_address"); }
    int visit_ipv6_address(IPmsValue*) override { return Set("ipv6_address"); }
    int visit_udp_address(IPmsValue*) override { return Set("udp_address"); }
    int visit_ipx_address(IPmsValue*) override { return Set("ipx_address"); }
    int visit_exception(IPmsValue*) override { return Set("exception"); }

private:
    // 42 is a marker result: seeing it come back from accept proves that the visitor's own return
    // value is passed through.
    int Set(const char* name)
    {
        last = name;
        return 42;
    }
};

// Every kind: its tag, its length when new, its query id and the visit it gets.
TEST(CPmsValueTest, KindsByTag)
{
    struct Row
    {
        int tag;
        size_t length;
        unsigned queryId;
        const char* visit;
    };
    // Tag 0x44 has its own query id but is visited as an octet string. The three exception tags
    // 0x80 to 0x82 share one query id and one visit, so only get_type tells them apart.
    const Row rows[] = {
        {0x02, 1, 0xF0000002, "integer"},       {0x04, 0, 0xF0000004, "octet_string"},
        {0x05, 0, 0xF0000005, "null"},          {0x06, 0, 0xF0000006, "oid"},
        {0x40, 4, 0xF0000040, "ip_address"},    {0x41, 1, 0xF0000041, "counter32"},
        {0x42, 1, 0xF0000042, "gauge32"},       {0x43, 1, 0xF0000043, "time_ticks"},
        {0x44, 0, 0xF0000044, "octet_string"},  {0x46, 1, 0xF0000046, "counter64"},
        {0x48, 16, 0xF0000048, "ipv6_address"}, {0x80, 0, 0xF000FF01, "exception"},
        {0x81, 0, 0xF000FF01, "exception"},     {0x82, 0, 0xF000FF01, "exception"},
        {0xFF02, 6, 0xF000FF02, "udp_address"}, {0xFF03, 12, 0xF000FF03, "ipx_address"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        CValue v = Make(row.tag);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->get_type(), row.tag);
        EXPECT_EQ(v->length(), row.length);
        void* part = nullptr;
        v->query_interface(row.queryId, &part);
        EXPECT_NE(part, nullptr);
        // Id 0xFF00 must give the IPmsValue pointer itself, which is why the addresses are
        // compared and not just tested for null.
        v->query_interface(0xFF00, &part);
        EXPECT_EQ(part, static_cast<void*>(v.get()));
        v->query_interface(0xF000FF00, &part);
        EXPECT_NE(part, nullptr);
        // The pointer still holds the result of the previous query, so a null here shows that an
        // unknown id overwrites it.
        v->query_interface(0x12345, &part);
        EXPECT_EQ(part, nullptr);
        v->query_interface(0xFF00, nullptr); // nothing happens
        CNamingVisitor visitor;
        EXPECT_EQ(v->accept(&visitor), 42);
        EXPECT_EQ(visitor.last, row.visit);
        // Length 1 belongs to the number kinds, whose length does not count bytes, so only longer
        // rows are compared as zero-filled buffers.
        if (row.length > 1) {
            // Fixed-size kinds start as that many zero bytes.
            EXPECT_EQ(Bytes(*v), std::vector<unsigned char>(row.length, 0));
        }
        EXPECT_TRUE(v->is_valid());
        EXPECT_EQ(v->get_oid() != nullptr, row.tag == 0x06);
    }
    // These tags lie in the gaps or just outside the runs of accepted ones, such as 0x45 between
    // 0x44 and 0x46, so a range check in place of exact tags would fail here.
    for (int tag : {0x00, 0x03, 0x45, 0x47, 0x83, 0xFF01, 0xFF04}) {
        SCOPED_TRACE(tag);
        int status = 0;
        EXPECT_EQ(pms_create_value(tag, &status), nullptr);
        EXPECT_EQ(status, NPmcStatus::kBadArgument);
    }
}

TEST(CPmsValueTest, NumbersAndWhatEachKindRefuses)
{
    int status = 0;
    CValue gauge = Make(0x42);
    // Signed and unsigned access are separate: a gauge refuses get_int32 and an INTEGER refuses
    // get_uint32 and set_uint32. The failure values -1 and 0xFFFFFFFF could also be real numbers,
    // so the status is checked too.
    EXPECT_EQ(gauge->get_int32(&status), -1);
    EXPECT_EQ(status, NPmcStatus::kNotSupported);
    CValue integer = Make(0x02);
    EXPECT_EQ(integer->get_uint32(&status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kNotSupported);
    EXPECT_EQ(integer->set_uint32(1), NPmcStatus::kNotSupported);
    EXPECT_EQ(integer->get_high32(&status), 0xFFFFFFFFu);
    EXPECT_EQ(integer->get_uint16(&status), 0xFFFF);
    EXPECT_EQ(integer->get_bytes(nullptr, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kNotSupported);
    EXPECT_EQ(integer->set_int32(-5), 0);
    EXPECT_EQ(integer->get_int32(&status), -5);
    EXPECT_EQ(status, 0);

    CValue counter64 = Make(0x46);
    // Setting the 32-bit number replaces the whole 64-bit counter: the 9 put in the high half is
    // gone and the value is just 7.
    ASSERT_EQ(counter64->set_high32(9), 0);
    ASSERT_EQ(counter64->set_uint32(7), 0);
    EXPECT_EQ(counter64->get_high32(nullptr), 0u);
    EXPECT_EQ(counter64->get_low32(nullptr), 7u);
    EXPECT_EQ(counter64->get_uint32(nullptr), 7u);
    counter64->clear();
    EXPECT_EQ(counter64->get_low32(nullptr), 0u);

    CValue ipv6 = Make(0x48);
    EXPECT_EQ(ipv6->set_uint32(1), NPmcStatus::kNotSupported);
    CValue null = Make(0x05);
    CPmcByteString text;
    EXPECT_EQ(null->write_text(&text), NPmcStatus::kNotSupported);
    EXPECT_EQ(null->set_text("x"), NPmcStatus::kNotSupported);
    // A null output is reported as a bad argument even by a kind that has no text form, so the
    // argument check comes before the refusal.
    EXPECT_EQ(null->write_text(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(null->write_bytes(&text), NPmcStatus::kNotSupported);
    // Both tags are valid, but their kinds do not take this type of number. The error is therefore
    // kNotSupported, not the kBadArgument that an unknown tag gets.
    EXPECT_EQ(pms_create_value_int32(5, 0x42, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kNotSupported);
    EXPECT_EQ(pms_create_value_uint32(5, 0x04, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kNotSupported);
}

TEST(CPmsValueTest, AddressBytesAndNumbers)
{
    CValue ip = Make(0x40);
    EXPECT_EQ(ip->get_uint32(nullptr), 0u);
    // The number is stored most significant byte first: 258 is 1 * 256 + 2, giving 0, 0, 1, 2.
    ASSERT_EQ(ip->set_uint32(258), 0);
    EXPECT_EQ(Bytes(*ip), (std::vector<unsigned char>{0, 0, 1, 2}));
    EXPECT_EQ(ip->get_uint32(nullptr), 258u);
    // An IP address takes exactly four bytes. Three are refused, and the next line checks that the
    // old 258 is still there.
    EXPECT_EQ(ip->set_bytes("\x0a\x01\x02", 3), NPmcStatus::kBadArgument);
    EXPECT_EQ(ip->get_uint32(nullptr), 258u);
    ASSERT_EQ(ip->set_bytes("\x0a\x01\x02\x03", 4), 0);
    EXPECT_EQ(ip->get_uint32(nullptr), 0x0A010203u);
    // Clearing a fixed-size kind zeroes its bytes but keeps its length of 4.
    ip->clear();
    EXPECT_EQ(ip->length(), 4u);
    EXPECT_EQ(ip->get_uint32(nullptr), 0u);

    CValue udp = Make(0xFF02);
    // The port takes the last two of the six bytes, high byte first: 161 is 0x00A1. Setting the
    // address afterwards changes only the first four bytes.
    ASSERT_EQ(udp->set_uint16(161), 0);
    EXPECT_EQ(Bytes(*udp), (std::vector<unsigned char>{0, 0, 0, 0, 0x00, 0xA1}));
    EXPECT_EQ(udp->get_uint16(nullptr), 161);
    ASSERT_EQ(udp->set_uint32(0x7F000001), 0);
    EXPECT_EQ(Bytes(*udp), (std::vector<unsigned char>{127, 0, 0, 1, 0x00, 0xA1}));

    CValue ipx = Make(0xFF03);
    ASSERT_EQ(ipx->set_uint16(0x4000), 0);
    // The 16-bit number occupies bytes 10 and 11 of the twelve, so 0x40, the high byte of 0x4000,
    // is at index 10.
    EXPECT_EQ(Bytes(*ipx)[10], 0x40);
    EXPECT_EQ(ipx->get_uint16(nullptr), 0x4000);
    // An IPX address has no 32-bit form, and the getter gives its failure value. The null status
    // shows that callers may leave it out.
    EXPECT_EQ(ipx->get_uint32(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(ipx->set_bytes("123456789012", 11), NPmcStatus::kBadArgument);
}

TEST(CPmsValueTest, ByteBuffersGrowInStepsOf128)
{
    CValue s = Make(0x04);
    void* part = nullptr;
    s->query_interface(0xF0000004, &part);
    auto* octets = static_cast<CPmsOctetString*>(part);
    const std::string bytes(300, 'b');
    // Capacity is rounded up to a multiple of 128: 200 bytes need two steps, 256, and 257 bytes
    // further down need three, 384.
    ASSERT_EQ(s->set_bytes(bytes.data(), 200), 0);
    EXPECT_EQ(octets->capacity(), 256u);
    ASSERT_EQ(s->set_bytes(bytes.data(), 100), 0);
    EXPECT_EQ(octets->capacity(), 256u);
    EXPECT_EQ(s->length(), 100u);
    ASSERT_EQ(s->set_bytes(bytes.data(), 256), 0);
    EXPECT_EQ(octets->capacity(), 256u); // fits exactly
    ASSERT_EQ(s->set_bytes(bytes.data(), 257), 0);
    EXPECT_EQ(octets->capacity(), 384u);
    // Null data empties the value whatever length is passed, so the 5 is ignored and no bytes are
    // read.
    ASSERT_EQ(s->set_bytes(nullptr, 5), 0);
    EXPECT_EQ(s->length(), 0u);
    EXPECT_EQ(octets->capacity(), 384u); // shrinking never frees

    int status = 0;
    ASSERT_EQ(s->set_bytes("ab\0c", 4), 0);
    // The third byte is a real zero, and status 0 tells it from a failure. Index 4 is one past the
    // last of the four bytes and is refused.
    EXPECT_EQ(s->element(2, &status), 0u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(s->element(4, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    // A value's own bytes may be set into it again.
    size_t length = 0;
    const unsigned char* own = s->get_bytes(&length, nullptr);
    // The source overlaps the destination by two bytes, so the buffer has to be moved in a way
    // that allows overlap. Taking three bytes from offset 1 of a, b, 0, c leaves b, 0, c.
    ASSERT_EQ(s->set_bytes(own + 1, 3), 0);
    EXPECT_EQ(Bytes(*s), (std::vector<unsigned char>{'b', 0, 'c'}));
    // Without somewhere to put the length the bytes are useless to a caller, so a null length
    // pointer is an error even though the value has content.
    EXPECT_EQ(s->get_bytes(nullptr, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
}

TEST(CPmsValueTest, AssignAndEqualsGoByTag)
{
    // Both hold 5 and differ only in tag, which is enough to make assign fail and equals return
    // false.
    CValue gauge(pms_create_value_uint32(5, 0x42, nullptr));
    CValue counter(pms_create_value_uint32(5, 0x41, nullptr));
    CValue counter2 = Make(0x41);
    EXPECT_EQ(counter->assign(gauge.get()), NPmcStatus::kBadArgument);
    EXPECT_FALSE(counter->equals(gauge.get()));
    ASSERT_EQ(counter2->assign(counter.get()), 0);
    EXPECT_EQ(counter2->get_uint32(nullptr), 5u);
    EXPECT_TRUE(counter2->equals(counter.get()));
    EXPECT_EQ(counter2->assign(nullptr), NPmcStatus::kBadArgument);
    EXPECT_FALSE(counter2->equals(nullptr));

    CValue octets(pms_create_value_from_text("ab", 0x04, nullptr));
    CValue opaque = Make(0x44);
    ASSERT_EQ(opaque->set_bytes("ab", 2), 0);
    // Checked in both directions, because equals runs on the left value and each kind must compare
    // the tag. The same holds for an address and an octet string with the same four bytes.
    EXPECT_FALSE(octets->equals(opaque.get()));
    EXPECT_FALSE(opaque->equals(octets.get()));
    CValue ip = Make(0x40);
    CValue fourBytes = Make(0x04);
    ASSERT_EQ(ip->set_bytes("\1\2\3\4", 4), 0);
    ASSERT_EQ(fourBytes->set_bytes("\1\2\3\4", 4), 0);
    EXPECT_FALSE(ip->equals(fourBytes.get()));
    EXPECT_EQ(ip->assign(fourBytes.get()), NPmcStatus::kBadArgument);

    CValue noSuchObject = Make(0x80);
    CValue noSuchInstance = Make(0x81);
    // Exception values carry no content here, so the tag alone decides equality.
    EXPECT_FALSE(noSuchObject->equals(noSuchInstance.get()));
    EXPECT_TRUE(noSuchObject->equals(Make(0x80).get()));
    EXPECT_TRUE(Make(0x05)->equals(Make(0x05).get()));
}

// A copy of any kind owns its own content and outlives its source.
TEST(CPmsValueTest, ClonesOutliveTheirSource)
{
    struct Row
    {
        int tag;
        const char* text;
    };
    // Some rows sit at the limits of their kind: the smallest 32-bit signed number, 2^32 - 1 and
    // 2^64 - 1. Each text must come back unchanged, so it is already in the form that to_text
    // writes.
    const Row rows[] = {
        {0x02, "-2147483648"},
        {0x04, "public"},
        {0x06, "1.3.6.1.2.1.1.2.0"},
        {0x40, "10.1.2.3"},
        {0x41, "4294967295"},
        {0x42, "17"},
        {0x43, "123456"},
        {0x44, "opaque"},
        {0x46, "18446744073709551615"},
        {0x48, "fe80:0:0:0:0:0:0:1"},
        {0xFF02, "10.1.2.3/161"},
        {0xFF03, "00000001:0080c7123456/4000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int status = -1;
        // Held by a raw pointer because the test ends the source itself, before the copy is read.
        IPmsValue* source = pms_create_value_from_text(row.text, row.tag, &status);
        ASSERT_EQ(status, 0);
        CValue copy(source->clone(&status));
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(copy->equals(source));
        EXPECT_TRUE(source->equals(copy.get()));
        // Clearing before destroying wipes the source's content, so a copy that shared its buffer
        // would show the wrong text and not pass by reading stale memory.
        source->clear();
        source->destroy();
        std::unique_ptr<CPmcByteString, CDestroy> written(copy->to_text(&status));
        ASSERT_EQ(status, 0);
        EXPECT_EQ(std::string(written->data(), written->length()), row.text);
    }
    // Exceptions are left out of the text rows, so only the tag of the copy is compared. The clone
    // is also asked for without a status pointer.
    CValue exception = Make(0x82);
    CValue copy(exception->clone(nullptr));
    EXPECT_EQ(copy->get_type(), 0x82);
}

} // namespace
