/*
 * Splits a reply into lines in a single pass and collects the codes with their texts in a
 * fixed-size list. While it runs, a pointer to the latest accepted code and a count of its value
 * lines decide where a text goes. The other functions read the finished list: one takes the value
 * out of a stored text, and the checks look at the codes, with a fatal code overruling whatever
 * else is there.
 */
#include "monitor/channel/reply_parser.h"

#include <algorithm>
#include <cstring>

namespace Stm {

namespace {

constexpr std::string_view kCodeTag = "CODE=";
constexpr size_t kCodeDigits = 5;
// "CODE=", the digits and the CR before the LF.
constexpr size_t kCodeLineTail = kCodeTag.size() + kCodeDigits + 1;

constexpr std::string_view kTrayGroups[] = {"112", "113", "114", "115", "410",
                                            "412", "413", "414", "415", "419"};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The line [begin, lf) ends a code line when it holds the tail "CODE=ddddd\r".
bool IsCodeLine(std::string_view line)
{
    // The size test comes first because back() and the subtraction need a long enough line. Six
    // digits fail on the tag: the last 11 characters of "CODE=412031\r" start with "ODE=4".
    return line.size() >= kCodeLineTail && line.back() == '\r' &&
           line.substr(line.size() - kCodeLineTail, kCodeTag.size()) == kCodeTag;
}

void CopyText(std::string_view line, char* out, size_t width)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = line.substr(0, std::min(line.find('\0'), line.size()));
    // Needs a width of at least 1, as width - 1 would wrap at 0; one byte stays free for the NUL.
    const size_t n = std::min(line.size(), width - 1);
    std::memcpy(out, line.data(), n);
    out[n] = '\0';
}

} // namespace

// Slots from *n on stay 0, and `n` must point to a variable.
std::array<INT32, kMaxReplyCodes> SReplyCodes::Codes(size_t* n) const
{
    std::array<INT32, kMaxReplyCodes> codes{};
    *n = std::min(count, kMaxReplyCodes);
    for (size_t i = 0; i < *n; ++i) codes[i] = entries[i].code;
    return codes;
}

int ParseReply(std::span<const BYTE> reply, SReplyCodes& list)
{
    list = SReplyCodes{};
    if (reply.empty()) return 0;
    const std::string_view text(reinterpret_cast<const char*>(reply.data()), reply.size());
    SReplyCode* current = nullptr;
    size_t valueLines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t lf = text.find('\n', start);
        const bool ended = lf != std::string_view::npos;
        const std::string_view line = text.substr(start, (ended ? lf : text.size()) - start);
        start = ended ? lf + 1 : text.size();
        // A last line without LF is not taken as a code, but it can still fill a text of the
        // current code.
        if (ended && IsCodeLine(line)) {
            // Cleared before the digits are checked, so the lines after a refused code line are
            // dropped instead of joining the code before it.
            current = nullptr;
            if (list.count == kMaxReplyCodes) break;
            char digits[kCodeDigits + 1] = {};
            line.substr(line.size() - kCodeDigits - 1, kCodeDigits).copy(digits, kCodeDigits);
            if (!std::all_of(digits, digits + kCodeDigits, IsDigit)) continue;
            const std::string_view group(digits, 3);
            if (std::find(std::begin(kTrayGroups), std::end(kTrayGroups), group) != std::end(kTrayGroups)) {
                digits[3] = '0';
                digits[4] = '1';
            }
            INT32 code = 0;
            for (char d : std::string_view(digits, kCodeDigits)) code = code * 10 + (d - '0');
            current = &list.entries[list.count++];
            current->code = code;
            valueLines = 0;
            continue;
        }
        // An empty line counts as a value line too and uses up one of the two texts.
        if (!current || valueLines == 2) continue;
        if (valueLines++ == 0) {
            CopyText(line, current->first, kFirstTextBytes);
        } else {
            CopyText(line, current->second, kSecondTextBytes);
        }
    }
    return 1;
}

std::string_view ValueText(const char* text, size_t width)
{
    std::string_view t(text, width);
    t = t.substr(0, std::min(t.find('\0'), t.size()));
    // Takes the last sign, so "a=b=c" gives "c". The result points into the caller's buffer and is
    // valid no longer than that buffer.
    const size_t eq = t.rfind('=');
    return eq == std::string_view::npos ? std::string_view() : t.substr(eq + 1);
}

bool HasFatalCode(const SReplyCodes& list)
{
    // The second bound keeps the loop inside the array if a caller sets `count` too high.
    for (size_t i = 0; i < list.count && i < kMaxReplyCodes; ++i) {
        const INT32 c = list.entries[i].code;
        if (c == 3030 || (c >= 3039 && c <= 3064) || (c >= 3071 && c <= 3074) || c == 3171 || c == 3172 ||
            c == 4000)
            return true;
    }
    return false;
}

bool PassesReplyCheck(const SReplyCodes& list, int check)
{
    const size_t n = std::min(list.count, kMaxReplyCodes);
    if (n == 0 || HasFatalCode(list)) return false;
    const auto codes = std::span(list.entries).first(n);
    const auto has = [&codes](std::initializer_list<INT32> wanted) {
        return std::any_of(codes.begin(), codes.end(), [&wanted](const SReplyCode& e) {
            return std::find(wanted.begin(), wanted.end(), e.code) != wanted.end();
        });
    };
    switch (check) {
    case 23:
        return has({20, 21});
    case 46:
    case 48:
        return has({3, 4, 5, 1});
    case 47:
        return has({2});
    case 49:
        // Order decides here: {3, 1001} passes at the 3, while {1001, 3} fails at the 1001.
        for (const SReplyCode& e : codes) {
            if (e.code == 1001) return false;
            if (e.code == 3 || e.code == 4 || e.code == 5 || e.code == 1 || e.code == 19) return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace Stm
