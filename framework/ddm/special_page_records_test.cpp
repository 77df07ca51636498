/*
 * Checks the special-page parser on byte lists built by hand. List wraps record bytes in a header
 * and an end byte, and Parse hands the vector over with its exact size. The tests cover the
 * decoding of each record type, the refusal of malformed lists, and the cutting of a good list at
 * every possible size.
 */
#include "framework/ddm/special_page_records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace special_pages_test {
namespace {

using Zqpf::SpecialPageRecord;

// A list of the writer's kind: its header, the records' bytes, the end byte.
std::vector<BYTE> List(std::initializer_list<std::vector<BYTE>> records)
{
    // The header is deliberately not zero: its first byte read as a record type would be refused.
    std::vector<BYTE> bytes{0x78, 0x56, 0x34, 0x12};
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.push_back(0);
    return bytes;
}

// Every field after the length has a different value, so two swapped offsets show up. Words are
// low byte first: 0xD2, 0x07 is 0x07D2, or 2002.
const std::vector<BYTE> kFront = {1, 14, 2, 0x34, 0x12, 3, 4, 5, 6, 7, 0xD2, 0x07, 0x83, 0x0B};
const std::vector<BYTE> kInsert = {3, 17, 1, 9, 0, 2, 3, 4, 1, 5, 0, 6, 0, 0x10, 0x27, 0x20, 0x4E};
const std::vector<BYTE> kException = {4, 16, 0x01, 0x01, 7, 8, 2, 1, 3, 0, 9, 0, 0x34, 0x08, 0x9A, 0x0B};

size_t Parse(Zqpf::SpecialPageRecordList& list, const std::vector<BYTE>& bytes)
{
    return Zqpf::ParseSpecialPageRecords(list, bytes.data(), bytes.size());
}

TEST(SpecialPageRecordsTest, ReadsEveryRecordType)
{
    std::vector<BYTE> back = kFront;
    back[0] = 2;
    Zqpf::SpecialPageRecordList list;
    ASSERT_EQ(Parse(list, List({kFront, kInsert, kException, back})), 4u);
    // One more than the returned count, for the end entry.
    ASSERT_EQ(list.records.size(), 5u);
    EXPECT_EQ(list.cursor, 0u);

    SpecialPageRecord cover;
    cover.type = 1;
    cover.options = 2;
    cover.paperSize = 0x1234;
    cover.paperColor = 3;
    cover.paperType = 4;
    cover.printingOptions = 5;
    cover.inserterTray = 6;
    cover.units = 7;
    cover.customFirst = 2002;
    cover.customSecond = 2947;
    EXPECT_EQ(list.records[0], cover);
    // The back cover has the same bytes as the front one apart from its type, so the same
    // expectation serves again.
    cover.type = 2;
    EXPECT_EQ(list.records[3], cover);

    SpecialPageRecord insert;
    insert.type = 3;
    insert.options = 1;
    insert.paperSize = 9;
    insert.paperColor = 2;
    insert.paperType = 3;
    insert.inserterTray = 4;
    insert.units = 1;
    insert.numberFirst = 5;
    insert.numberSecond = 6;
    insert.customFirst = 10000;
    insert.customSecond = 20000;
    EXPECT_EQ(list.records[1], insert);

    SpecialPageRecord exception;
    exception.type = 4;
    exception.paperSize = 0x0101;
    exception.paperColor = 7;
    exception.paperType = 8;
    exception.duplex = 2;
    exception.units = 1;
    exception.numberFirst = 3;
    exception.numberSecond = 9;
    exception.customFirst = 2100;
    exception.customSecond = 2970;
    // 256 does not fit in a byte, so no tray number read from a cover or insert can equal it.
    exception.inserterTray = 256;
    EXPECT_EQ(list.records[2], exception);
    EXPECT_EQ(list.records[4], SpecialPageRecord{}) << "the end entry";
}

TEST(SpecialPageRecordsTest, RefusesMalformedListsWhole)
{
    std::vector<BYTE> longer = kFront;
    // The insert behind this cover then starts at 4 + 15 = 19. Stepping by the fixed 14 would land
    // on 0xEE at 18, an unknown type.
    longer[1] = 15;
    longer.push_back(0xEE); // the byte the longer record takes
    std::vector<BYTE> shorter = kInsert;
    shorter[1] = 16;
    std::vector<BYTE> unknown = kFront;
    unknown[0] = 5;
    std::vector<BYTE> past = kException;
    past[1] = 200; // the next record would start beyond the buffer
    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        size_t count; // 0: refused
        // Tells an empty list from a refused one: both return 0, but the empty list keeps its end
        // entry (1) and the refused one keeps nothing (0).
        size_t entries;
    };
    // In the last row the 16 bytes of the exception fit and are read, but the next record would
    // start at 4 + 200 = 204 in a buffer of 21 bytes, so the record already read is dropped too.
    const Row rows[] = {
        {"header and end byte", {1, 2, 3, 4, 0}, 0, 1},
        {"a cover whose length says 15", List({longer, kInsert}), 2, 3},
        {"the header alone", {1, 2, 3, 4}, 0, 0},
        {"no header", {0, 0}, 0, 0},
        {"a record of type 5", List({kFront, unknown}), 0, 0},
        {"a length below its type's", List({shorter}), 0, 0},
        {"a length beyond the buffer", List({kException}), 1, 2},
        {"a record that leaves the buffer", {0, 0, 0, 0, 4, 200, 1, 1, 7, 8, 2, 1, 3, 0, 9, 0, 0x34, 0x08, 0x9A, 0x0B, 0},
         0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Zqpf::SpecialPageRecordList list;
        // Starts from stale entries and a moved cursor, to show that the parser resets both even
        // when it refuses.
        list.records.resize(3);
        list.cursor = 2;
        EXPECT_EQ(Parse(list, row.bytes), row.count);
        EXPECT_EQ(list.records.size(), row.entries);
        EXPECT_EQ(list.cursor, 0u);
    }
    // A record's length of exactly what is left before the end byte, and one more.
    std::vector<BYTE> exact = List({kFront});
    Zqpf::SpecialPageRecordList list;
    EXPECT_EQ(Parse(list, exact), 1u);
    // Index 5 is the cover's length byte, after the 4 header bytes and the type. The buffer has 4
    // + 14 + 1 = 19 bytes, and the next record would now start at 19, just past the end.
    exact[5] = 15; // the end byte becomes the cover's last: no end within the buffer
    EXPECT_EQ(Parse(list, exact), 0u);
    EXPECT_TRUE(list.records.empty());
    // The size is not zero, so it is the null check that has to stop the parser before it reads.
    EXPECT_EQ(Zqpf::ParseSpecialPageRecords(list, nullptr, 10), 0u);
}

TEST(SpecialPageRecordsTest, EveryCutOfAListIsRefused)
{
    const std::vector<BYTE> whole = List({kFront, kInsert, kException});
    Zqpf::SpecialPageRecordList list;
    ASSERT_EQ(Parse(list, whole), 3u);
    // The whole list has 4 + 14 + 17 + 16 + 1 = 52 bytes, so the cuts run from 0 to 51. Even the
    // longest, which holds all three records, lacks the end byte. Zero bytes inside a record do
    // not end the list, because types are read only where a record starts.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        // A copy of exactly `size` bytes, so that a read beyond them meets the sanitizer.
        const std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<long>(size));
        EXPECT_EQ(Zqpf::ParseSpecialPageRecords(list, cut.data(), cut.size()), 0u);
        EXPECT_TRUE(list.records.empty());
    }
}

} // namespace
} // namespace special_pages_test
