// The text forms and table-index forms of the value kinds.

#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using plvtest::CDestroy;
using CValue = std::unique_ptr<IPmsValue, CDestroy>;
using COid = std::unique_ptr<IPmsOid, CDestroy>;

// Copies the text with its length, so zero bytes inside it survive. The status starts at -1, so a
// to_text that writes no status fails here; a missing text or null data gives an empty string.
std::string TextOf(const IPmsValue& v)
{
    int status = -1;
    std::unique_ptr<CPmcByteString, CDestroy> text(v.to_text(&status));
    EXPECT_EQ(status, 0);
    return text && text->data() ? std::string(text->data(), text->length()) : std::string();
}

// Copies the bytes into a vector, so tests can compare by content and the result does not depend
// on the value staying alive. A null pointer becomes an empty vector.
std::vector<unsigned char> Bytes(const IPmsValue& v)
{
    size_t length = 0;
    const unsigned char* bytes = v.get_bytes(&length, nullptr);
    return bytes ? std::vector<unsigned char>(bytes, bytes + length) : std::vector<unsigned char>();
}

// Same pattern as Bytes, but the bytes of an OID are its dotted text, so they are returned as a
// string.
std::string OidText(const IPmsOid& oid)
{
    size_t length = 0;
    const unsigned char* bytes = oid.get_bytes(&length, nullptr);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

// The extreme values of each kind go to text and back unchanged.
TEST(PmsTextFormsTest, ExtremeValuesRoundTrip)
{
    struct Row
    {
        int tag;
        // A std::string with an explicit length, because some rows hold zero bytes: the 11 of the
        // "with" row counts both of its zeros, where a plain C string would end after four
        // characters.
        std::string text;
    };
    // The rows sit on the edges of each kind: 4294967296 is the first Counter64 value that needs
    // the high word, and 65535 and ffff are the largest 16-bit port and socket. The UDP port is
    // written in decimal, the IPX socket in hexadecimal.
    const Row rows[] = {
        {0x02, "-2147483648"},
        {0x02, "2147483647"},
        {0x02, "0"},
        {0x41, "0"},
        {0x41, "4294967295"},
        {0x42, "4294967295"},
        {0x43, "4294967295"},
        {0x46, "0"},
        {0x46, "4294967296"},
        {0x46, "18446744073709551615"},
        {0x40, "0.0.0.0"},
        {0x40, "255.255.255.255"},
        {0x48, "0:0:0:0:0:0:0:0"},
        {0x48, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
        {0x48, "2001:db8:0:0:0:0:0:1"},
        {0xFF02, "0.0.0.0/0"},
        {0xFF02, "255.255.255.255/65535"},
        {0xFF03, "00000000:000000000000/0"},
        {0xFF03, "ffffffff:ffffffffffff/ffff"},
        {0xFF03, "00000001:0080c7123456/4000"},
        {0x04, std::string("with\0zeros\0", 11)},
        {0x04, ""},
        {0x44, std::string("\xff\0\x01", 3)},
        {0x06, "1.3.6.1.4294967295"},
        {0x06, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tag) + " " + row.text);
        int status = -1;
        CValue v(pms_create_value(row.tag, &status));
        ASSERT_TRUE(v);
        CPmcByteString in;
        ASSERT_EQ(in.set(row.text.data(), row.text.size()), 0);
        // Byte kinds take raw bytes; the others parse their text.
        const bool raw = row.tag == 0x04 || row.tag == 0x44;
        // The setter has to follow the kind: a row with raw bytes must be stored as it stands,
        // while the other kinds must go through their parser to be tested at all.
        ASSERT_EQ(raw ? v->set_bytes_string(&in) : v->set_text_string(&in), 0);
        EXPECT_EQ(TextOf(*v), row.text);
        // The second value is built from the first one's own output, not from the row, so the text
        // form must carry everything that equals compares.
        CValue again(pms_create_value(row.tag, nullptr));
        std::unique_ptr<CPmcByteString, CDestroy> out(v->to_text(nullptr));
        ASSERT_EQ(raw ? again->set_bytes_string(out.get()) : again->set_text_string(out.get()), 0);
        EXPECT_TRUE(again->equals(v.get()));
    }
    // The v2 exceptions and NULL have no text form.
    for (int tag : {0x05, 0x80, 0x81, 0x82}) {
        SCOPED_TRACE(tag);
        CValue v(pms_create_value(tag, nullptr));
        // Starts at 0, so the expected kNotSupported must really be written by to_text. The
        // returned text object is not null even with this status, and the caller still has to
        // destroy it.
        int status = 0;
        std::unique_ptr<CPmcByteString, CDestroy> text(v->to_text(&status));
        EXPECT_NE(text, nullptr);
        EXPECT_EQ(status, NPmcStatus::kNotSupported);
        EXPECT_EQ(v->set_text("0"), NPmcStatus::kNotSupported);
    }
}

// What the text readers accept and refuse, with what a refused text leaves behind.
TEST(PmsTextFormsTest, ReadingTexts)
{
    struct Row
    {
        const char* name;
        int tag;
        const char* text;
        int status;
        std::string stored; // the text form afterwards
    };
    const Row rows[] = {
        {"leading blank and words after", 0x40, " 10.0.0.1 is the printer", 0, "10.0.0.1"},
        {"blanks before each field", 0x40, "10. 0. 0. 1", 0, "10.0.0.1"},
        {"byte above 255", 0x40, "10.0.0.256", -2, "0.0.0.0"},
        {"three fields", 0x40, "10.0.0", -2, "0.0.0.0"},
        {"negative byte", 0x40, "10.0.-1.0", -2, "0.0.0.0"},
        {"huge byte", 0x40, "10.0.0.99999999999999999999999", -2, "0.0.0.0"},
        {"ipv6 :: shortening", 0x48, "2001:db8::1", -2, "0:0:0:0:0:0:0:0"},
        {"ipv6 upper case and 0x", 0x48, "2001:0DB8:0:0:0:0:0:0x1", 0, "2001:db8:0:0:0:0:0:1"},
        {"ipv6 group above ffff", 0x48, "12345:0:0:0:0:0:0:1", -2, "0:0:0:0:0:0:0:0"},
        {"udp port refused keeps the address", 0xFF02, "10.1.2.3/70000", -2, "10.1.2.3/0"},
        {"udp without port", 0xFF02, "10.1.2.3", -2, "10.1.2.3/0"},
        {"ipx", 0xFF03, "00000001:0080C7123456/4000", 0, "00000001:0080c7123456/4000"},
        {"ipx socket above ffff", 0xFF03, "00000001:0080c7123456/10000", -2, "00000000:000000000000/0"},
        {"ipx short node", 0xFF03, "00000001:0080c71234/4000", -2, "00000000:000000000000/0"},
        {"integer letters", 0x02, "abc", -2, "7"},
        {"integer above range", 0x02, "2147483648", -2, "7"},
        {"integer below range", 0x02, "-2147483649", -2, "7"},
        {"integer with words after", 0x02, "  -12 units", 0, "-12"},
        {"gauge of -1 is refused, not wrapped", 0x42, "-1", -2, "7"},
        {"gauge above 32 bits", 0x42, "4294967296", -2, "7"},
        {"gauge with plus", 0x42, "+4294967295", 0, "4294967295"},
        {"counter64 above 64 bits", 0x46, "18446744073709551616", -2, "7"},
        {"counter64 negative", 0x46, "-1", -2, "7"},
        {"octet string takes any bytes", 0x04, "any text", 0, "any text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CValue v(pms_create_value(row.tag, nullptr));
        // The number kinds start at 7, to show what a refused text leaves.
        if (row.tag == 0x02) {
            // INTEGER takes its start value through set_int32, while the gauge and the counter
            // need set_uint32; each setter refuses the other's kinds.
            ASSERT_EQ(v->set_int32(7), 0);
        } else if (row.tag == 0x42 || row.tag == 0x46) {
            ASSERT_EQ(v->set_uint32(7), 0);
        }
        EXPECT_EQ(v->set_text(row.text), row.status);
        EXPECT_EQ(TextOf(*v), row.stored);
    }
    // The kinds that parse their text refuse null in all three text calls, as there is nothing to
    // read from or write to.
    for (int tag : {0x02, 0x42, 0x40, 0x48, 0xFF02, 0xFF03, 0x46}) {
        SCOPED_TRACE(tag);
        CValue v(pms_create_value(tag, nullptr));
        EXPECT_EQ(v->set_text(nullptr), NPmcStatus::kBadArgument);
        EXPECT_EQ(v->set_text_string(nullptr), NPmcStatus::kBadArgument);
        EXPECT_EQ(v->write_text(nullptr), NPmcStatus::kBadArgument);
    }
    // An octet string differs from the parsed kinds: a null text is accepted and means empty. It
    // starts as "x", so a length of 0 proves that the old content was dropped.
    CValue octets(pms_create_value_from_text("x", 0x04, nullptr));
    ASSERT_EQ(octets->set_text(nullptr), 0);
    EXPECT_EQ(octets->length(), 0u);
}

// Pins the byte order and number base behind each text form, which a round trip alone would not
// show: a reader and a writer with the same mistake would still agree.
TEST(PmsTextFormsTest, AddressBytesOfTheTextForms)
{
    CValue ipv6(pms_create_value_from_text("2001:db8:0:0:0:0:0:1", 0x48, nullptr));
    std::vector<unsigned char> expected(16, 0);
    expected[0] = 0x20;
    expected[1] = 0x01;
    expected[2] = 0x0d;
    expected[3] = 0xb8;
    expected[15] = 0x01;
    EXPECT_EQ(Bytes(*ipv6), expected);
    CValue udp(pms_create_value_from_text("10.1.2.3/161", 0xFF02, nullptr));
    // The port follows the address with its high byte first: 161 is below 256, so it becomes 0,
    // 161.
    EXPECT_EQ(Bytes(*udp), (std::vector<unsigned char>{10, 1, 2, 3, 0, 161}));
    CValue ipx(pms_create_value_from_text("00000001:0080c7123456/4000", 0xFF03, nullptr));
    // All IPX fields are hexadecimal, so socket 4000 becomes 0x40, 0x00 and not the bytes of
    // decimal 4000.
    EXPECT_EQ(Bytes(*ipx),
              (std::vector<unsigned char>{0, 0, 0, 1, 0x00, 0x80, 0xc7, 0x12, 0x34, 0x56, 0x40, 0x00}));
    CValue ip(pms_create_value_from_text("192.168.1.160", 0x40, nullptr));
    // The first byte of the address is the most significant one: 192, 168, 1, 160 are C0, A8, 01,
    // A0.
    EXPECT_EQ(ip->get_uint32(nullptr), 0xC0A801A0u);
}

// Index forms: what each kind appends, and how reading one back fails.
TEST(PmsTextFormsTest, IndexForms)
{
    struct Row
    {
        const char* name;
        int tag;
        std::string text;
        bool implied;
        // Counted in sub-identifiers, not characters: "2.97.98" has length 3.
        size_t length;
        const char* index;
    };
    // Implied drops the length in front of the bytes and nothing else. For UDP, 1.6 and six bytes
    // make 8 sub-identifiers; implied leaves out the 6 but keeps the leading 1, which makes 7.
    // Sub-identifiers are unsigned 32-bit numbers, so INTEGER -1 is appended as 4294967295 and
    // must come back as -1.
    const Row rows[] = {
        {"octet string", 0x04, "ab", false, 3, "2.97.98"},
        {"octet string implied", 0x04, "ab", true, 2, "97.98"},
        {"empty string", 0x04, "", false, 1, "0"},
        {"ip address", 0x40, "10.1.2.3", false, 5, "4.10.1.2.3"},
        {"ip address implied", 0x40, "10.1.2.3", true, 4, "10.1.2.3"},
        {"udp address implied", 0xFF02, "10.1.2.3/161", true, 7, "1.10.1.2.3.0.161"},
        {"udp address", 0xFF02, "10.1.2.3/161", false, 8, "1.6.10.1.2.3.0.161"},
        {"ipx address", 0xFF03, "00000001:0080c7123456/4000", false, 14,
         "5.12.0.0.0.1.0.128.199.18.52.86.64.0"},
        {"integer as unsigned", 0x02, "-1", false, 1, "4294967295"},
        {"integer ignores implied", 0x02, "5", true, 1, "5"},
        {"time ticks", 0x43, "4294967295", false, 1, "4294967295"},
        {"ipv6", 0x48, "0:0:0:0:0:0:0:1", true, 16, "0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CValue v(pms_create_value_from_text(row.text.c_str(), row.tag, nullptr));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->index_length(row.implied), row.length);
        // Starting from 1.3 separates the two calls: append_index must keep this prefix,
        // set_oid_to_index must replace it.
        COid index(pms_create_oid_from_text("1.3", nullptr));
        ASSERT_EQ(v->append_index(index.get(), row.implied), 0);
        EXPECT_EQ(OidText(*index), std::string("1.3.") + row.index);
        ASSERT_EQ(v->set_oid_to_index(index.get(), row.implied), 0);
        EXPECT_EQ(OidText(*index), row.index);
        CValue back(pms_create_value(row.tag, nullptr));
        // The reader needs the same implied flag as the writer, because the index does not tell
        // the forms apart: read as not implied, the 97 of "97.98" would be a length.
        ASSERT_EQ(back->read_from_index(index.get(), row.implied, kPmsAll), 0);
        EXPECT_TRUE(back->equals(v.get()));
    }

    struct Bad
    {
        const char* name;
        int tag;
        const char* index;
        bool implied;
        int status;
    };
    // Both 3.97 and 2.97 hold a single byte after the length, yet their statuses differ: 3 exceeds
    // even the whole index of two sub-identifiers, 2 does not. The length 4294967295 is the
    // largest a sub-identifier can hold, so adding one to it in 32 bits would wrap to 0. Domain
    // and length are each checked, so a UDP index must begin with 1 and, when not implied, go on
    // with 6.
    const Bad bads[] = {
        {"string announces more than it holds", 0x04, "3.97", false, NPmcStatus::kBadIndex},
        {"string ends early", 0x04, "2.97", false, NPmcStatus::kNotFound},
        {"string byte above 255", 0x04, "2.97.300", false, NPmcStatus::kBadIndex},
        {"string length beyond 32 bits", 0x04, "4294967295.1", false, NPmcStatus::kBadIndex},
        {"ip address of three bytes", 0x40, "3.10.1.2", false, NPmcStatus::kBadIndex},
        {"ip address too short", 0x40, "4.10.1.2", false, NPmcStatus::kBadIndex},
        {"ip address byte above 255", 0x40, "10.1.2.256", true, NPmcStatus::kBadIndex},
        {"udp of another domain", 0xFF02, "2.6.10.1.2.3.0.161", false, NPmcStatus::kBadIndex},
        {"udp of another length", 0xFF02, "1.4.10.1.2.3", false, NPmcStatus::kBadIndex},
        {"ipx of another domain", 0xFF03, "1.0.0.0.1.0.128.199.18.52.86.64.0", true, NPmcStatus::kBadIndex},
        {"number from the empty index", 0x42, "", false, NPmcStatus::kNotBound},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.name);
        COid index(pms_create_oid_from_text(bad.index, nullptr));
        // Without this stop, a refused index text would reach read_from_index as null and be
        // answered with kBadArgument, hiding the status under test.
        ASSERT_TRUE(index);
        CValue v(pms_create_value(bad.tag, nullptr));
        EXPECT_EQ(v->read_from_index(index.get(), bad.implied, kPmsAll), bad.status);
    }
    // These kinds have no index form. The OID must still read 1.2 after both calls, so
    // set_oid_to_index has to refuse before it clears its target.
    for (int tag : {0x46, 0x05, 0x80}) {
        SCOPED_TRACE(tag);
        CValue v(pms_create_value(tag, nullptr));
        COid index(pms_create_oid_from_text("1.2", nullptr));
        EXPECT_EQ(v->append_index(index.get(), false), NPmcStatus::kNotSupported);
        EXPECT_EQ(v->set_oid_to_index(index.get(), false), NPmcStatus::kNotSupported);
        EXPECT_EQ(OidText(*index), "1.2");
        EXPECT_EQ(v->read_from_index(index.get(), false, kPmsAll), NPmcStatus::kNotSupported);
    }
    CValue number(pms_create_value(0x42, nullptr));
    EXPECT_EQ(number->append_index(nullptr, false), NPmcStatus::kBadArgument);
    EXPECT_EQ(number->read_from_index(nullptr, false, kPmsAll), NPmcStatus::kBadArgument);
    CValue implied(pms_create_value(0x04, nullptr));
    COid bytes(pms_create_oid_from_text("97.98.99", nullptr));
    // The last argument limits how many sub-identifiers are read: 2 takes 97.98 and leaves 99. An
    // implied string carries no length, so only this limit can end it before the index does.
    ASSERT_EQ(implied->read_from_index(bytes.get(), true, 2), 0);
    EXPECT_EQ(TextOf(*implied), "ab");
}

// An index form that would make a name longer than SNMP carries is refused, and nothing is
// appended.
TEST(PmsTextFormsTest, IndexFormsTooLongForANameAreRefused)
{
    // With the length in front, 127 bytes make exactly 128 sub-identifiers, the most a name may
    // have.
    const std::string long127(127, 'x');
    CValue string(pms_create_value(0x04, nullptr));
    ASSERT_EQ(string->set_bytes(long127.data(), long127.size()), 0);
    COid name(pms_create_oid_from_text("", nullptr));
    ASSERT_EQ(string->append_index(name.get(), false), 0); // 128 sub-identifiers: the limit
    EXPECT_EQ(name->length(), 128u);
    COid prefixed(pms_create_oid_from_text("1", nullptr));
    // One sub-identifier already present brings the total to 129. The refusal must come before
    // anything is written, so the name is still "1" afterwards.
    EXPECT_EQ(string->append_index(prefixed.get(), false), NPmcStatus::kBadArgument);
    EXPECT_EQ(OidText(*prefixed), "1");
    CValue counter(pms_create_value_uint32(1, 0x41, nullptr));
    // The name is full by now, so even a counter's single sub-identifier is too much.
    EXPECT_EQ(counter->append_index(name.get(), false), NPmcStatus::kBadArgument);
    EXPECT_EQ(name->length(), 128u);
    COid oidValue(pms_create_oid_from_text("1.2", nullptr));
    // The limit also holds for an OID used as an index, and with the implied form, which saves the
    // length sub-identifier.
    EXPECT_EQ(oidValue->append_index(name.get(), true), NPmcStatus::kBadArgument);
}

} // namespace
