#pragma once
// The printer's replies over the UDP text protocol, as a pure function over the datagram's bytes.
//
// A reply is lines that end with LF. A code line ends with "CODE=", five digits, CR and LF
// (text before "CODE=" on the line does not count). The lines after a code line, up to the next
// one, are that code's value lines: the first fills the code's first text (at most 15 bytes), the
// second its second text (at most 31 bytes); a longer line is cut, a CR before its LF and
// anything from a NUL on are not part of it, and further lines are ignored. A fact travels as a
// value line "name=value" (the value is what follows its last '='). Lines before the first code
// line, code lines whose five characters are not all digits, and everything after the 30th code
// are ignored.
//
// Codes of the tray and paper groups (those that begin with 112, 113, 114, 115, 410, 412, 413,
// 414, 415 or 419) arrive with their last two digits replaced by "01", so that every tray of a
// group reports as its first (41203 becomes 41201).

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace Stm {

inline constexpr size_t kMaxReplyCodes = 30;
inline constexpr size_t kFirstTextBytes = 16;  // with its NUL
inline constexpr size_t kSecondTextBytes = 32; // with its NUL

struct SReplyCode
{
    INT32 code = 0;
    char first[kFirstTextBytes] = {};
    char second[kSecondTextBytes] = {};
};

struct SReplyCodes
{
    std::array<SReplyCode, kMaxReplyCodes> entries{};
    size_t count = 0;

    // The codes in reply order.
    std::array<INT32, kMaxReplyCodes> Codes(size_t* count) const;
};

// Rebuilds `list` from a reply (every entry cleared first). Answers 0 for an empty reply, else 1
// (also when it held no code).
int ParseReply(std::span<const BYTE> reply, SReplyCodes& list);
inline int ParseReply(std::string_view reply, SReplyCodes& list)
{
    return ParseReply(std::span(reinterpret_cast<const BYTE*>(reply.data()), reply.size()), list);
}

// What follows the last '=' of an entry's text (at most its width, up to its NUL); empty when
// the text has no '='.
std::string_view ValueText(const char* text, size_t width);

// True when a code of the list says the printer cannot go on with the job: 3030, 3039 to 3064,
// 3071 to 3074, 3171, 3172 or 4000.
bool HasFatalCode(const SReplyCodes& list);

// The reply checks after a command (23, 46, 47, 48, 49); false for an empty list, a fatal code or
// an unknown check.
//   23      a code 20 or 21 is in the list
//   46, 48  scanning in order, a code 3, 4, 5 or 1 is met
//   47      a code 2 is in the list
//   49      scanning in order, a code 3, 4, 5, 1 or 19 is met before a code 1001
bool PassesReplyCheck(const SReplyCodes& list, int check);

} // namespace Stm
