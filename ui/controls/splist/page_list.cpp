#include "ui/controls/splist/page_list.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include <string>

namespace Zqpf {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at `p` of `word`; `p` moves past its digits. A number beyond 32 bits
// stays at INT_MAX instead of wrapping into the range of pages.
INT32 ReadNumber(std::string_view word, size_t& p)
{
    INT64 value = 0;
    for (; p < word.size() && IsDigit(word[p]); ++p) {
        value = value * 10 + (word[p] - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    return static_cast<INT32>(value);
}

// The piece without the blanks that follow or precede a hyphen.
std::string JoinHyphens(std::string_view piece)
{
    std::string forward;
    bool afterHyphen = false;
    for (const char c : piece) {
        if (afterHyphen && IsBlank(c)) continue;
        afterHyphen = c == '-';
        forward += c;
    }
    std::string joined;
    bool beforeHyphen = false;
    for (size_t i = forward.size(); i-- > 0;) {
        const char c = forward[i];
        if (beforeHyphen && IsBlank(c)) continue;
        beforeHyphen = c == '-';
        joined.insert(joined.begin(), c);
    }
    return joined;
}

// The ranges of one word (no blanks); true on a misplaced hyphen or another character.
bool ParseWord(std::string_view word, std::vector<PageRange>& ranges)
{
    bool refused = false;
    size_t p = 0;
    while (p < word.size()) {
        PageRange range;
        if (word[p] == '-') {
            range = {INT_MIN, INT_MAX};
            ++p;
            if (p < word.size() && word[p] != '-' && IsDigit(word[p])) range.end = ReadNumber(word, p);
        } else if (IsDigit(word[p])) {
            range.start = range.end = ReadNumber(word, p);
            if (p < word.size() && word[p] == '-') {
                ++p;
                range.end = INT_MAX;
                if (p < word.size() && IsDigit(word[p])) {
                    range.end = ReadNumber(word, p);
                    if (p < word.size() && word[p] == '-') refused = true;
                }
            }
        } else {
            // Neither a page nor a hyphen: refused, and passed over so that the parse ends.
            refused = true;
            ++p;
            continue;
        }
        ranges.push_back(range);
    }
    return refused;
}

} // namespace

bool ParsePageList(std::string_view text, std::vector<PageRange>& ranges)
{
    bool refused = false;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (IsBlank(text[i]) || text[i] == ',')) ++i;
        if (i >= text.size()) break;
        size_t comma = text.find(',', i);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string piece = JoinHyphens(text.substr(i, comma - i));
        i = comma;
        size_t w = 0;
        while (w < piece.size()) {
            while (w < piece.size() && IsBlank(piece[w])) ++w;
            size_t stop = w;
            while (stop < piece.size() && !IsBlank(piece[stop])) ++stop;
            if (stop > w && ParseWord(std::string_view(piece).substr(w, stop - w), ranges)) refused = true;
            w = stop;
        }
    }
    return refused;
}

bool IsMultiEditSelection()
{
    return IsMultipleEdit(GetSheetSPDisplayInfo());
}

} // namespace Zqpf
