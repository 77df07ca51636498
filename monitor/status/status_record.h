#pragma once
// The status record that the outside status library fills: 132 bytes, little-endian, of which
// the monitor reads the state (int32 at 0), the flag bytes 4 to 6 and 8 to 24 and the error
// detail (int32 at 120). Each gives one status code; the rules apply in the order of the
// offsets, the error detail last, and the last one that matches gives the code.

#include "platform/types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace Stm {

inline constexpr size_t kStatusRecordBytes = 132;

// The status code the record says, or nothing when no rule matches (a state other than 0 to 3,
// no flag set, no known error detail). A record of another size says nothing.
std::optional<INT32> StatusCodeOfRecord(std::span<const BYTE> record);

// The status line of a code: "CODE=" and the code in five digits, then CR LF.
std::string StatusLine(INT32 code);

} // namespace Stm
