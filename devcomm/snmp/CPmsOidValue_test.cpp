/*
 * Checks OID values through the public creators and interfaces, from storing and validating a text
 * to reading typed values off a row index. Most cases build an OID with the unchecked `Oid`
 * helper, run one operation, then compare the dotted text from `Text` and often the count from
 * `length`, so that a changed text with a stale cached count shows up. Objects are held in unique
 * pointers that end them through `destroy`. The last test compares the dotted text with the output
 * of Net-SNMP's command line tool and is skipped where that tool is not installed.
 */
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/testhelpers/codec_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using plvtest::CDestroy;
using COid = std::unique_ptr<IPmsOid, CDestroy>;
using CValue = std::unique_ptr<IPmsValue, CDestroy>;

// Stores through `set_text`, which does not check the text, so a test can hold malformed OIDs such
// as "1..3" that `pms_create_oid_from_text` refuses.
COid Oid(const char* text)
{
    int status = -1;
    COid oid(pms_create_oid(&status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(oid->set_text(text), 0);
    return oid;
}

// Builds the string from the returned length rather than from a terminator. Null bytes also come
// back as an empty string, so a test that must tell null from empty cannot rely on this helper.
std::string Text(const IPmsValue& v)
{
    size_t length = 0;
    const unsigned char* bytes = v.get_bytes(&length, nullptr);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
}

TEST(CPmsOidTest, Validity)
{
    struct Row
    {
        const char* text;
        bool valid;
    };
    // The limits sit side by side: 4294967295 is the largest component and 4294967296 is refused.
    // A lone "0" is valid while "00" and "1.03" are not, and the empty text counts as a valid OID.
    const Row rows[] = {
        {"", true},
        {"0", true},
        {"1.3.6.1", true},
        {"1.3.6.1.4294967295", true},
        {"1.03", false},
        {"1..3", false},
        {"1.3.", false},
        {".1.3", false},
        {"1.3a", false},
        {"00", false},
        {"1.3.6.1.4294967296", false},
        {"1.99999999999999999999", false},
        {"1.-3", false},
        {"1. 3", false},
    };
    // Each text goes two ways that must agree: stored unchecked and then asked `is_valid`, and
    // given to the checking creator, which returns null with kBadArgument for a bad one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Oid(row.text)->is_valid(), row.valid);
        int status = -1;
        COid created(pms_create_oid_from_text(row.text, &status));
        EXPECT_EQ(created != nullptr, row.valid);
        EXPECT_EQ(status, row.valid ? 0 : NPmcStatus::kBadArgument);
    }
    // A null text makes an empty OID instead of failing. The general value creator applies the
    // same check as the OID creator when it is given tag 0x06.
    int status = -1;
    COid empty(pms_create_oid_from_text(nullptr, &status));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_EQ(pms_create_value_from_text("1..3", 0x06, &status), nullptr);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
}

// The result is a code, not a sign: 0 same, 1 the OID is a proper prefix of the text, 2 the text
// is a proper prefix of the OID, 3 the OID comes first, 4 it comes after.
TEST(CPmsOidTest, CompareByCharactersWithComponentBoundaries)
{
    struct Row
    {
        const char* oid;
        const char* text;
        unsigned expected;
    };
    // "1.10" against "1.9" gives 3 because the character '1' is below '9', although 10 is the
    // larger number. "1.3" against "1.30" is no prefix match, since the match ends inside a
    // component. The empty OID against "1" gives 3, not 1.
    const Row rows[] = {
        {"1.3.6", "1.3.6", 0}, {"1.3", "1.3.6", 1}, {"1.3.6.1", "1.3.6", 2},
        {"1.3", "1.30", 3},    {"1.30", "1.3", 4},  {"1.10", "1.9", 3},
        {"", "", 0},           {"", "1", 3},        {"1.3.6.1.2.1.43", "1.3.6.1.2.1.430", 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.oid) + " vs " + row.text);
        int status = -1;
        EXPECT_EQ(Oid(row.oid)->compare_text(row.text, &status), row.expected);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Oid(row.oid)->compare(Oid(row.text).get(), nullptr), row.expected);
        // equals and the order agree.
        EXPECT_EQ(Oid(row.oid)->equals(Oid(row.text).get()), row.expected == 0);
    }
    // A null argument answers 0xFFFFFFFF, which lies outside the codes 0 to 4 and so cannot be
    // taken for an order.
    int status = 0;
    EXPECT_EQ(Oid("1")->compare_text(nullptr, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    EXPECT_EQ(Oid("1")->compare(nullptr, &status), 0xFFFFFFFFu);
}

TEST(CPmsOidTest, AppendsAndCounts)
{
    // Appending to an empty OID must not write a leading dot: the result is "5", not ".5".
    COid oid = Oid("");
    ASSERT_EQ(oid->append_sub_id(5), 0);
    EXPECT_EQ(Text(*oid), "5");
    COid two = Oid("1.3");
    ASSERT_EQ(two->append_sub_id(5), 0);
    EXPECT_EQ(Text(*two), "1.3.5");
    EXPECT_EQ(two->length(), 3u);
    ASSERT_EQ(two->append_sub_id(4294967295u), 0);
    EXPECT_EQ(Text(*two), "1.3.5.4294967295");
    ASSERT_EQ(two->append_text("6.1"), 0);
    EXPECT_EQ(two->length(), 6u);
    // Null and empty texts append nothing and succeed, whereas a null OID is refused. The count
    // checked below therefore grows only by "7.8", from 6 to 8.
    ASSERT_EQ(two->append_text(nullptr), 0);
    ASSERT_EQ(two->append_text(""), 0);
    ASSERT_EQ(two->append_oid(Oid("7.8").get()), 0);
    ASSERT_EQ(two->append_oid(Oid("").get()), 0);
    EXPECT_EQ(two->append_oid(nullptr), NPmcStatus::kBadArgument);
    EXPECT_EQ(Text(*two), "1.3.5.4294967295.6.1.7.8");
    EXPECT_EQ(two->length(), 8u);
    // Source and target are the same text here, so the append must not read from a buffer it is
    // already changing; 8 sub-identifiers become 16.
    ASSERT_EQ(two->append_oid(two.get()), 0); // an OID appended to itself
    EXPECT_EQ(two->length(), 16u);

    int status = -1;
    // 4294967295 is a legal sub-identifier and also the failure result 0xFFFFFFFF, so the status
    // is what tells them apart. Index 16 is one past the end and gives kNotFound, while an empty
    // OID gives kNotBound.
    EXPECT_EQ(two->element(3, &status), 4294967295u);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(two->element(16, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kNotFound);
    EXPECT_EQ(Oid("")->element(0, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kNotBound);
    // A text stored unchecked never reads as a wrapped sub-identifier.
    EXPECT_EQ(Oid("1.4294967296")->element(1, &status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    EXPECT_EQ(Oid("7.8")->get_uint32(&status), 7u);
    EXPECT_EQ(Oid("")->get_uint32(&status), 0u);
    EXPECT_EQ(status, 0);

    COid single = Oid("1.2.3");
    // The number replaces the whole OID, taking the count from 3 to 1. 4000000000 is above the
    // signed 32-bit range, so a signed conversion would show as a negative text.
    ASSERT_EQ(single->set_uint32(4000000000u), 0);
    EXPECT_EQ(Text(*single), "4000000000");
    EXPECT_EQ(single->length(), 1u);
    single->clear();
    EXPECT_EQ(single->length(), 0u);
}

TEST(CPmsOidTest, PrefixesEraseAndSplits)
{
    COid name = Oid("1.3.6.1.2.1.43.11.1.1.6.1.1");
    // The dot after the prefix goes with it, otherwise the rest would begin ".11" and be invalid.
    ASSERT_EQ(name->remove_prefix_text("1.3.6.1.2.1.43"), 0);
    EXPECT_EQ(Text(*name), "11.1.1.6.1.1");
    EXPECT_EQ(name->length(), 6u);
    COid other = Oid("1.3.6.1.2.1.43.11");
    // A prefix has to end on a component boundary. "1.3.6.1.2.1.4" matches the leading characters
    // of "1.3.6.1.2.1.43.11" but stops inside 43, so it is refused and the name stays unchanged.
    EXPECT_EQ(other->remove_prefix_text("1.3.6.1.2.1.430"), NPmcStatus::kBadArgument);
    EXPECT_EQ(other->remove_prefix(Oid("1.3.6.1.2.1.4").get()), NPmcStatus::kBadArgument);
    EXPECT_EQ(Text(*other), "1.3.6.1.2.1.43.11");
    ASSERT_EQ(other->remove_prefix(Oid("1.3.6.1.2.1.43.11").get()), 0);
    EXPECT_EQ(Text(*other), "");
    EXPECT_EQ(other->remove_prefix_text(nullptr), NPmcStatus::kBadArgument);

    struct Row
    {
        const char* name;
        size_t start;
        size_t count;
        const char* expected;
        int status;
    };
    // A count that runs past the end is cut to what is there, but a start equal to the length, 4
    // here, is refused and leaves the text alone.
    const Row rows[] = {
        {"middle", 1, 2, "1.4", 0},
        {"front", 0, 2, "3.4", 0},
        {"to the end", 2, kPmsAll, "1.2", 0},
        {"past the end", 1, 10, "1", 0},
        {"whole", 0, 4, "", 0},
        {"start past the end", 4, 1, "1.2.3.4", -2},
        {"last one", 3, 1, "1.2.3", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        COid oid = Oid("1.2.3.4");
        EXPECT_EQ(oid->erase(row.start, row.count), row.status);
        EXPECT_EQ(Text(*oid), row.expected);
        // Compares with a freshly built OID, so a cached count not updated by `erase` would fail
        // here even when the text is right.
        EXPECT_EQ(oid->length(), Oid(row.expected)->length());
    }
    EXPECT_EQ(Oid("")->erase(0, 1), NPmcStatus::kBadArgument);

    int status = -1;
    COid popped = Oid("7.8");
    EXPECT_EQ(popped->pop_front(&status), 7u);
    EXPECT_EQ(Text(*popped), "8");
    EXPECT_EQ(Oid("")->pop_front(&status), 0xFFFFFFFFu);
    EXPECT_EQ(status, NPmcStatus::kNotBound);

    COid source = Oid("1.2.3");
    // Splitting moves sub-identifiers out of the source. A count above the length takes what is
    // left, and a count of 0 yields an empty OID object, not null.
    COid front(source->split_front(2, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Text(*front), "1.2");
    EXPECT_EQ(Text(*source), "3");
    COid all(source->split_front(5, &status));
    EXPECT_EQ(Text(*all), "3");
    EXPECT_EQ(Text(*source), "");
    COid none(Oid("4.5")->split_front(0, &status));
    EXPECT_EQ(Text(*none), "");

    COid texts = Oid("10.20.30");
    std::unique_ptr<CPmcByteString, CDestroy> head(texts->split_front_text(2, &status));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::string(head->data(), head->length()), "10.20");
    EXPECT_EQ(Text(*texts), "30");
    EXPECT_EQ(texts->move_front_text_to(nullptr, 1), NPmcStatus::kBadArgument);
    EXPECT_EQ(texts->move_front_to(nullptr, 1), NPmcStatus::kBadArgument);
}

TEST(CPmsOidTest, IndexFormOfAnOid)
{
    COid value = Oid("7.9");
    EXPECT_EQ(value->index_length(false), 3u);
    EXPECT_EQ(value->index_length(true), 2u);
    COid index = Oid("1.3");
    // The explicit form puts the count first, so 7.9 is appended as 2.7.9. `set_oid_to_index`
    // below replaces the target instead of adding to it, and the implied form leaves the count
    // out.
    ASSERT_EQ(value->append_index(index.get(), false), 0);
    EXPECT_EQ(Text(*index), "1.3.2.7.9");
    ASSERT_EQ(value->set_oid_to_index(index.get(), true), 0);
    EXPECT_EQ(Text(*index), "7.9");

    COid read = Oid("99");
    // The leading 2 says how many sub-identifiers belong to the value, so 7.9 is read and the
    // trailing 4 is ignored. The old content 99 is replaced.
    ASSERT_EQ(read->read_from_index(Oid("2.7.9.4").get(), false, kPmsAll), 0);
    EXPECT_EQ(Text(*read), "7.9");
    // Both counts claim more than the two sub-identifiers that follow, yet the statuses differ: 5
    // gives kBadIndex and 3 gives kNotFound. A caller has to expect either.
    EXPECT_EQ(read->read_from_index(Oid("5.1.2").get(), false, kPmsAll), NPmcStatus::kBadIndex);
    EXPECT_EQ(read->read_from_index(Oid("3.1.2").get(), false, kPmsAll), NPmcStatus::kNotFound);
    ASSERT_EQ(read->read_from_index(Oid("4.5.6").get(), true, 2), 0);
    EXPECT_EQ(Text(*read), "4.5");
    ASSERT_EQ(read->read_from_index(Oid("4.5.6").get(), true, kPmsAll), 0);
    EXPECT_EQ(Text(*read), "4.5.6");

    // Reading values off the front of a row index.
    int status = -1;
    // Three values stand in a row: 2 then 7.9 as an OID, 3 then 97.98.99 as the octets "abc", and
    // a plain 12. Popping must take the count along with the value, or the next read would start
    // in the wrong place. Peeking leaves the row as it was.
    COid row = Oid("2.7.9.3.97.98.99.12");
    CValue first(row->pop_front_value(0x06, &status, false, kPmsAll));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Text(*first), "7.9");
    CValue peeked(row->peek_front_value(0x04, &status, false));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Text(*peeked), "abc");
    EXPECT_EQ(Text(*row), "3.97.98.99.12");
    CValue second(row->pop_front_value(0x04, &status, false, kPmsAll));
    EXPECT_EQ(Text(*second), "abc");
    CValue third(row->pop_front_value(0x42, &status, true, 5)); // a number takes one sub-identifier
    EXPECT_EQ(third->get_uint32(nullptr), 12u);
    EXPECT_EQ(Text(*row), "");
    EXPECT_EQ(row->pop_front_value(0x45, &status, false, kPmsAll), nullptr);
    EXPECT_EQ(status, NPmcStatus::kBadArgument);
    EXPECT_EQ(Oid("3.1")->pop_front_value(0x04, &status, false, kPmsAll), nullptr);
    EXPECT_EQ(status, NPmcStatus::kBadIndex);

    COid withText = Oid("1.3.6.1.4.1");
    // The address is written as its count 4 and then its four octets. A text that does not parse
    // for the tag, such as "10.1.2", is refused.
    ASSERT_EQ(withText->append_index_text("10.1.2.3", 0x40, false), 0);
    EXPECT_EQ(Text(*withText), "1.3.6.1.4.1.4.10.1.2.3");
    EXPECT_EQ(withText->append_index_text("10.1.2", 0x40, false), NPmcStatus::kBadArgument);
    EXPECT_EQ(withText->append_index_text(nullptr, 0x40, false), NPmcStatus::kBadArgument);
    EXPECT_EQ(withText->append_index_text("1", 0x45, false), NPmcStatus::kBadArgument);
    COid target = Oid("");
    // Port 161 takes two sub-identifiers, high byte first, which gives the final 0.161 since 0 *
    // 256 + 161 = 161.
    CValue udp(pms_create_value_from_text("10.1.2.3/161", 0xFF02, nullptr));
    ASSERT_EQ(target->set_to_index_of(udp.get(), true), 0);
    EXPECT_EQ(Text(*target), "1.10.1.2.3.0.161");
}

TEST(CPmsOidTest, ValueOperationsOfAnOid)
{
    CValue value(pms_create_value(0x06, nullptr));
    ASSERT_EQ(value->set_text("1.3.6"), 0);
    CValue copy(value->clone(nullptr));
    // Changing the original after cloning shows that the copy holds its own text.
    ASSERT_EQ(value->set_bytes("1.4", 3), 0);
    EXPECT_EQ(Text(*copy), "1.3.6");
    EXPECT_EQ(value->set_bytes(nullptr, 3), NPmcStatus::kBadArgument);
    ASSERT_EQ(copy->assign(value.get()), 0);
    EXPECT_TRUE(copy->equals(value.get()));
    CValue octets(pms_create_value_from_text("1.4", 0x04, nullptr));
    EXPECT_FALSE(copy->equals(octets.get()));
    EXPECT_EQ(copy->assign(octets.get()), NPmcStatus::kBadArgument);
    void* oid = nullptr;
    value->query_interface(6, &oid);
    // Compared as `void*` because the IPmsOid part may lie at another address than the IPmsValue
    // part. The pointer handed out must be the one `get_oid` returns, or a cast back to IPmsOid
    // would be wrong.
    EXPECT_EQ(oid, static_cast<void*>(value->get_oid()));
    std::unique_ptr<CPmcByteString, CDestroy> bytes(value->to_bytes(nullptr));
    EXPECT_EQ(std::string(bytes->data(), bytes->length()), "1.4");
    // The OID ends through its value, whichever interface the owner holds.
    IPmsOid* asOid = value.release()->get_oid();
    // `release` has ended the unique pointer's ownership, so this call is the one that ends the
    // object; keeping the owner would end it twice.
    asOid->destroy();
}

// Where both define a text form, the dotted text of an OID is the one Net-SNMP prints.
TEST(CPmsOidTest, TextMatchesNetSnmp)
{
    // A missing tool skips the test instead of failing it, so the suite still passes on machines
    // without it.
    if (std::system("command -v snmptranslate >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "snmptranslate (Debian package snmp) is not installed";
    }
    // The tool's standard output alone is compared (its first run on a new machine prints
    // notices on its errors); a refusal is looked for among its errors too.
    auto translate = [](const std::string& text, bool errors = false) {
        // `-On` makes the tool print the name as numbers, which is what can be compared with the
        // dotted text.
        const std::string command = "snmptranslate -m '' -On '" + text + "'" + (errors ? " 2>&1" : " 2>/dev/null");
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
            ::pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    };
    // Valid texts: Net-SNMP prints the same arcs with its leading dot.
    for (const char* text : {"0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.4.1.2699.1.2.1.2.1.1.3", "2.999.1",
                             "1.3.6.1.4294967295", "1.3.6.1.2.1.43.11.1.1.6.1.1"}) {
        SCOPED_TRACE(text);
        int status = -1;
        COid oid(pms_create_oid_from_text(text, &status));
        ASSERT_EQ(status, 0);
        std::unique_ptr<CPmcByteString, CDestroy> written(oid->to_text(&status));
        // The tool writes a leading dot that this code's text form does not have, so it is added
        // before comparing.
        EXPECT_EQ("." + std::string(written->data(), written->length()), translate(text));
    }
    // Texts that do not parse: Net-SNMP refuses them too.
    for (const char* text : {"1..3", "1.3.", "1.3a"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(pms_create_oid_from_text(text, nullptr), nullptr);
        EXPECT_NE(translate(text, true).find("Unknown Object Identifier"), std::string::npos)
            << translate(text, true);
    }
}

} // namespace
