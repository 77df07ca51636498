/*
 * Turns a binary status record into one status code and formats a code as a reply line. The state
 * sets a first code, then the flag table and the detail table are walked in order, and each match
 * overwrites the code before it.
 */
#include "monitor/status/status_record.h"

#include "platform/byte_reader.h"

#include <cstdio>

namespace Stm {

namespace {

struct SFlagRule
{
    size_t offset;
    INT32 code;
};

constexpr INT32 kStateCodes[] = {40000, 10001, 10023, 10003};
constexpr SFlagRule kFlagRules[] = {
    {4, 40021},  {5, 40121},  {6, 40309},  {8, 60021},  {9, 40409},  {10, 41001}, {11, 40311},
    {12, 41201}, {13, 41301}, {14, 41401}, {15, 41901}, {16, 44102}, {17, 44113}, {18, 44114},
    {19, 44115}, {20, 44116}, {21, 50076}, {22, 60000}, {23, 60003}, {24, 60005},
};
struct SDetailRule
{
    INT32 detail;
    INT32 code;
};
constexpr SDetailRule kDetailRules[] = {{1, 44113}, {3, 44115}, {4, 44116}, {5, 50007},
                                        {6, 50076}, {7, 60000}, {8, 60003}};
constexpr size_t kDetailOffset = 120;

} // namespace

std::optional<INT32> StatusCodeOfRecord(std::span<const BYTE> record)
{
    if (record.size() != kStatusRecordBytes) return std::nullopt;
    CByteReader reader(record);
    std::optional<INT32> code;
    const INT32 state = static_cast<INT32>(reader.U32At(0));
    // The range check guards the array index; a stored 0xFFFFFFFF reads as -1 and is skipped.
    if (state >= 0 && state < 4) code = kStateCodes[state];
    // There is no early exit: state 1 with bytes 4 and 24 set goes from 10001 to 40021 to 60005.
    for (const SFlagRule& rule : kFlagRules)
        if (reader.U8At(rule.offset) == 1) code = rule.code;
    const INT32 detail = static_cast<INT32>(reader.U32At(kDetailOffset));
    for (const SDetailRule& rule : kDetailRules)
        if (detail == rule.detail) code = rule.code;
    if (reader.Failed()) return std::nullopt;
    return code;
}

std::string StatusLine(INT32 code)
{
    // The longest int takes 11 characters, so the line needs at most 19 bytes with its terminator.
    char line[24];
    std::snprintf(line, sizeof line, "CODE=%05d\r\n", static_cast<int>(code));
    return line;
}

} // namespace Stm
