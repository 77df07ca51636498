#pragma once
// The printer states the monitor knows: every status code with its severity, the buttons its
// window offers and the key of its texts in the message data file, and the classification that
// picks the state to show from the codes of a reply.

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <span>

namespace Stm {

enum : BYTE
{
    kSeverityNormal = 0,
    kSeverityError = 1,
    kSeverityWarning = 2,
};

// One state. Buttons holds one flag (1 shown) for each of the window's buttons 1424 (continue),
// 1425 (retry), 1426 (cancel printing) and 1427 (close), in that order.
struct SStatusCode
{
    INT32 Code;
    BYTE Severity;
    BYTE Buttons[4];
    INT16 MessageIndex;
};

inline constexpr size_t kStatusRowCount = 96;
// The fallback row, V_NONE.
inline constexpr size_t kFallbackRow = 0;

// The 96 rows, in their fixed order; a row's MessageIndex is its own number.
extern const std::array<SStatusCode, kStatusRowCount> StatusCodeTable;

// The message key of a row ("V_READY" ...): the FW_MSG key of its texts. Null for a row number
// past the table.
const char16_t* StatusMessageKey(size_t row);

// The first row that holds the code, or kFallbackRow when none does.
size_t FindStatusRow(INT32 code);

// What the classification of a code list decided.
struct SStatusChoice
{
    bool matched = false; // the last code is on one of the three lists
    bool error = false;   // it is on the error list (the window goes on top)
    size_t row = kFallbackRow;
};

// Classifies the codes of a reply: their last code is looked up in the error, the warning and
// the normal list, in that order; the first list that holds it picks its row (kFallbackRow for
// a code on a list that no row holds). An empty list, or a last code on no list, keeps
// `previousRow` (matched false).
SStatusChoice ClassifyStatus(std::span<const INT32> codes, size_t previousRow);

} // namespace Stm
