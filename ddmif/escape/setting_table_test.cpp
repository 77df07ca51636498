// The check of a setting table before the session uses it, and the lookups and stores of one
// value, on small tables built byte by byte.
#include "ddmif/escape/setting_table.h"

#include "ddmif/plvddm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Laid out as an entry lies in the table, 2 + 2 + 4 + 4 bytes without padding, so that Table can
// copy it whole.
struct CEntry
{
    WORD id;
    WORD type;
    DWORD size;
    DWORD offset;
};

// Builds the block without judging it: `dataSize` is written as given, the data is padded or cut
// to that size, and the entries' offsets are not checked. That lets the cases below describe
// values outside the data area.
std::vector<BYTE> Table(const std::vector<CEntry>& entries, DWORD dataSize, std::vector<BYTE> data = {})
{
    std::vector<BYTE> table(8 + 12 * entries.size(), 0);
    const WORD count = WORD(entries.size());
    std::memcpy(table.data(), &count, 2);
    std::memcpy(table.data() + 4, &dataSize, 4);
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(table.data() + 8 + 12 * i, &entries[i], 12);
    data.resize(dataSize, 0);
    table.insert(table.end(), data.begin(), data.end());
    return table;
}

// An integer 271 = 7, a text 19 = "A4" in 8 bytes, a LOGFONT 300, an entry of an unknown type.
std::vector<BYTE> Sample()
{
    // The values lie end to end, at offsets 0, 4 and 12, in 72 bytes of data. With the header and
    // four entries the whole table has 8 + 48 + 72 = 128 bytes.
    std::vector<BYTE> data(4 + 8 + 60, 0);
    const DWORD seven = 7;
    std::memcpy(data.data(), &seven, 4);
    std::memcpy(data.data() + 4, "A4", 2);
    return Table({{271, 1, 4, 0}, {19, 2, 8, 4}, {300, 3, 60, 12}, {19, 9, 1, 0}}, DWORD(data.size()), data);
}

// Tries each bound from both sides. In a data area of 8, a 4-byte value at offset 4 ends exactly
// at 8 and passes, while at offset 5 it ends at 9 and fails. An empty value at offset 9 fails too,
// although nothing would be read there.
TEST(SettingTable, IsUsedOnlyWhenEveryValueLiesInsideIt)
{
    struct CCase
    {
        const char* name;
        std::vector<BYTE> table;
        bool sound;
    };
    std::vector<BYTE> longer = Sample();
    longer.push_back(0);
    std::vector<BYTE> shorter = Sample();
    shorter.pop_back();
    const std::vector<CCase> cases = {
        {"the sample", Sample(), true},
        {"no entries, no data", Table({}, 0), true},
        {"shorter than its header", std::vector<BYTE>(7, 0), false},
        {"one byte more than it says", longer, false},
        {"one byte less than it says", shorter, false},
        {"a value that ends at the data's end", Table({{1, 1, 4, 4}}, 8), true},
        {"a value one byte past the data's end", Table({{1, 1, 4, 5}}, 8), false},
        {"an offset past the data", Table({{1, 1, 0, 9}}, 8), false},
        {"an offset and size whose sum overflows 32 bits", Table({{1, 1, 0x10, 0xFFFFFFF8}}, 8), false},
        {"a size that alone is the whole area", Table({{1, 2, 8, 0}}, 8), true},
        {"a count whose entries are not there", [] {
             // Table writes a Count of 0 into 8 bytes; raising its low byte to 1 asks for an entry
             // that the block has no room for.
             std::vector<BYTE> t = Table({}, 0);
             t[0] = 1;
             return t;
         }(), false},
    };
    for (const CCase& c : cases) EXPECT_EQ(plvddm::IsSoundSettingTable(c.table), c.sound) << c.name;
}

TEST(SettingTable, ComparesShapesWithoutTheValues)
{
    std::vector<BYTE> other = Sample();
    // The last byte belongs to the LOGFONT's value, so only the data area differs.
    other[other.size() - 1] = 0x42;
    EXPECT_TRUE(plvddm::HaveSameShape(Sample(), other));
    std::vector<BYTE> moved = Sample();
    // Byte 28: the header's 8, the first entry's 12, then 8 more to the second entry's offset,
    // whose low byte goes from 4 to 5.
    moved[8 + 12 + 8] = 5; // the text's offset
    EXPECT_FALSE(plvddm::HaveSameShape(Sample(), moved));
    EXPECT_FALSE(plvddm::HaveSameShape(Sample(), Table({{271, 1, 4, 0}}, 4)));
}

// The steps share one table and depend on their order: the "A" stored after the lookups is what
// the last read has to find again once the oversized store was refused.
TEST(SettingTable, LooksUpAndStoresByIdAndType)
{
    std::vector<BYTE> table = Sample();
    struct CLookUp
    {
        const char* name;
        WORD id;
        WORD type;
        bool buffer;
        DWORD size;
        INT32 result;
        DWORD sizeAfter;
    };
    // The results are written as numbers, so a changed value of a code in plvddm.h fails here.
    // Only the size query changes the size, from 0 to 8. The LOGFONT row offers 64 bytes, enough
    // for its 60, and still gets the mismatch, since the type is settled before the size.
    const CLookUp lookUps[] = {
        {"an integer", 271, 1, true, 4, 1, 4},
        {"an integer asked as a text", 271, 2, true, 4, -3, 4},
        {"a text asked as an integer", 19, 1, true, 4, -2, 4},
        {"a LOGFONT asked as a text", 300, 2, true, 64, -7, 64},
        {"an id not there", 999, 1, true, 4, -1, 4},
        {"the text's size", 19, 2, false, 0, -5, 8},
        {"a null buffer with a size", 19, 2, false, 5, -10, 5},
        {"a buffer one byte short", 19, 2, true, 7, -5, 7},
        {"the text", 19, 2, true, 8, 1, 8},
    };
    for (const CLookUp& c : lookUps) {
        BYTE buffer[64] = {};
        DWORD size = c.size;
        EXPECT_EQ(plvddm::LookUpSetting(table, c.id, c.type, &size, c.buffer ? buffer : nullptr), c.result) << c.name;
        EXPECT_EQ(size, c.sizeAfter) << c.name;
    }
    DWORD room = 4;
    EXPECT_EQ(plvddm::LookUpSetting(table, 271, 1, nullptr, &room), -10);

    // A store zeroes the room first; one over the room changes nothing.
    EXPECT_EQ(plvddm::StoreSetting(table, 19, 2, "A", 1), 1);
    char text[8] = {};
    DWORD size = 8;
    ASSERT_EQ(plvddm::LookUpSetting(table, 19, 2, &size, text), 1);
    // All eight bytes are compared, because a comparison as C strings would stop at the first zero
    // and miss leftovers behind it.
    EXPECT_EQ(std::string(text, 8), std::string("A\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(plvddm::StoreSetting(table, 19, 2, "ABCDEFGHI", 9), -6);
    ASSERT_EQ(plvddm::LookUpSetting(table, 19, 2, &size, text), 1);
    EXPECT_STREQ(text, "A");
    EXPECT_EQ(plvddm::StoreSetting(table, 19, 2, nullptr, 1), -10);
    EXPECT_EQ(plvddm::StoreSetting(table, 271, 3, "x", 1), -3);
    EXPECT_EQ(plvddm::StoreSetting(table, 999, 1, "x", 1), -1);

    WORD ids[4] = {};
    ASSERT_EQ(plvddm::SettingCount(table), 4);
    plvddm::SettingIds(table, ids);
    // Id 19 is expected twice, since the entry of the unknown type is listed although lookups pass
    // over it.
    EXPECT_EQ(std::vector<WORD>(ids, ids + 4), (std::vector<WORD>{271, 19, 300, 19}));
}

} // namespace
