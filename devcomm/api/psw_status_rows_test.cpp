// The type codes and the DateAndTime form of the status records, on their own: which texts
// give a code and which give 0.

#include "devcomm/api/psw_status_rows.h"

#include "devcomm/snmp/pms_create.h"

#include <gtest/gtest.h>

namespace {

// Checks both sides of range edges, such as 8 and 9 for storage or 21 and 22 for devices, and
// malformed tails: a leading zero, an extra sub-identifier, a bare prefix and a missing dot.
TEST(PswStatusRows, TypeCodesAreTheListedLastSubIdentifiers)
{
    struct CCase
    {
        // A function pointer in each case lets one table and one loop cover all three lookups.
        INT32 (*code)(std::string_view);
        const char* oid;
        INT32 expected;
    };
    // Device codes 110 and 150 fall into gaps between ranges. Code 101 under the first device
    // prefix and 1 under the second show that each prefix has its own ranges.
    const CCase cases[] = {
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.1", 1},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.8", 8},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.9", 0},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.0", 0},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.04", 0},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1.4.1", 0},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.1", 0},
        {NPswStatusRows::storage_type_code, "1.3.6.1.2.1.25.2.14", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.6", 6},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.7", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.10", 10},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.21", 21},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.22", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.2.1.25.3.1.101", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.101", 101},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.110", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.150", 0},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.154", 154},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.207", 207},
        {NPswStatusRows::device_type_code, "1.3.6.1.4.1.253.8.52.2.1", 0},
        {NPswStatusRows::job_type_code, "1.3.6.1.4.1.253.8.58.2.12", 12},
        {NPswStatusRows::job_type_code, "1.3.6.1.4.1.253.8.58.2.13", 0},
        {NPswStatusRows::job_type_code, "", 0},
    };
    // The text is added to the failure message because the loop gives every case the same source
    // line.
    for (const CCase& c : cases) EXPECT_EQ(c.code(c.oid), c.expected) << c.oid;
}

// Covers a full value, a short one, one longer than seven octets and an empty one.
TEST(PswStatusRows, DateAndTimeTakesSevenOctetsSigned)
{
    struct CCase
    {
        std::vector<unsigned char> octets;
        PSWDateTime expected;
    };
    // In the third case the year stays unsigned at 65535 while the later octets are signed, so
    // 0x80 gives -128; its octets from the eighth on must have no effect.
    const CCase cases[] = {
        {{0x07, 0xE4, 0x01, 0x0F, 0x0A, 0x00, 0x1E, 0x00}, {2020, 1, 15, 10, 0, 30}},
        {{0x07, 0xE5, 0x0C}, {2021, 12, 0, 0, 0, 0}},
        {{0xFF, 0xFF, 0x80, 0xFF, 0x7F, 0x01, 0xFE, 0x09, 0x2B, 0x05, 0x00}, {65535, -128, -1, 127, 1, -2}},
        {{}, {0, 0, 0, 0, 0, 0}},
    };
    for (const CCase& c : cases) {
        IPmsValue* value = pms_create_value(0x04, nullptr);
        ASSERT_NE(value, nullptr);
        ASSERT_EQ(value->set_bytes(c.octets.data(), c.octets.size()), 0);
        const PSWDateTime t = NPswStatusRows::date_time(value);
        // The record is returned by value, so the source can be destroyed before the checks, and a
        // failed EXPECT leaks nothing.
        value->destroy();
        EXPECT_EQ(t.year, c.expected.year);
        EXPECT_EQ(t.month, c.expected.month);
        EXPECT_EQ(t.day, c.expected.day);
        EXPECT_EQ(t.hour, c.expected.hour);
        EXPECT_EQ(t.minute, c.expected.minute);
        EXPECT_EQ(t.second, c.expected.second);
    }
    // A value without octets (an INTEGER) gives zeros.
    IPmsValue* integer = pms_create_value_int32(5, 0x02, nullptr);
    const PSWDateTime none = NPswStatusRows::date_time(integer);
    integer->destroy();
    // The first and last fields stand for the whole record here.
    EXPECT_EQ(none.year, 0);
    EXPECT_EQ(none.second, 0);
}

} // namespace
