/*
 * Builds records field by field and checks the code each one gives, mainly where several rules
 * match or none does. It also covers a record of the wrong size and the format of the status line.
 */
#include "monitor/status/status_record.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace {

struct SField
{
    size_t offset;
    INT32 value; // a byte, or a little-endian int32 at 0 and 120
};

std::array<BYTE, Stm::kStatusRecordBytes> Record(std::initializer_list<SField> fields)
{
    // Bytes not named stay 0, and a state of 0 means sleeping, so each case sets offset 0
    // explicitly.
    std::array<BYTE, Stm::kStatusRecordBytes> record{};
    for (const SField& f : fields) {
        if (f.offset == 0 || f.offset == 120) {
            // Stores the lowest byte first: 5 becomes 05 00 00 00. The unsigned cast lets -1
            // become four FF bytes.
            for (int i = 0; i < 4; ++i)
                record[f.offset + i] = static_cast<BYTE>(static_cast<UINT32>(f.value) >> (8 * i));
        } else {
            record[f.offset] = static_cast<BYTE>(f.value);
        }
    }
    return record;
}

TEST(StatusRecordTest, TheLastRuleThatMatchesGivesTheCode)
{
    struct
    {
        const char* name;
        std::array<BYTE, Stm::kStatusRecordBytes> record;
        std::optional<INT32> code;
    } rows[] = {
        {"sleeping", Record({{0, 0}}), 40000},
        {"ready", Record({{0, 1}}), 10001},
        {"printing", Record({{0, 2}}), 10023},
        {"waiting", Record({{0, 3}}), 10003},
        {"a jam at the output while ready", Record({{0, 1}, {16, 1}}), 44102},
        {"the error detail wins over a flag", Record({{0, 1}, {4, 1}, {120, 5}}), 50007},
        {"the later flag wins", Record({{0, 1}, {4, 1}, {24, 1}}), 60005},
        {"a flag is only the value 1", Record({{0, 1}, {12, 2}}), 10001},
        {"byte 7 is not read", Record({{0, 2}, {7, 1}}), 10023},
        {"an unknown state alone says nothing", Record({{0, 9}}), std::nullopt},
        {"a negative state alone says nothing", Record({{0, -1}}), std::nullopt},
        {"an unknown state with a flag", Record({{0, 9}, {13, 1}}), 41301},
        {"an error detail of its own", Record({{0, 7}, {120, 8}}), 60003},
        {"an error detail without a code", Record({{0, 1}, {120, 2}}), 10001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Stm::StatusCodeOfRecord(row.record), row.code);
    }
    // One byte short and filled with 1, so its flag bytes would give a code if the size were not
    // checked first.
    const std::vector<BYTE> shortRecord(131, 1);
    EXPECT_EQ(Stm::StatusCodeOfRecord(shortRecord), std::nullopt);
    EXPECT_EQ(Stm::StatusLine(44102), "CODE=44102\r\n");
    // A short code is padded with zeros to five digits.
    EXPECT_EQ(Stm::StatusLine(1), "CODE=00001\r\n");
}

} // namespace
