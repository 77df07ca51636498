#pragma once
// The parser's lookup table of one list of entries (used by CDxdTree and CParseNode only).
//
// Entries of a list are found by keyword, or by keyword and value, near the current entry: the
// nearest one at or before it, else the first one after it. The table holds, for each keyword
// (and for each value of a keyword with many entries), the entries in list order with their
// places, so that a lookup costs a hash and a binary search instead of a walk of the list. Entries are only
// ever appended to a list (a list is destroyed whole), and only a value can change, so keeping the table is
// cheap.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Zqpf {

class CParseNode;

struct CSiblingIndex
{
    using CPlaces = std::vector<std::pair<size_t, CParseNode*>>;

    // The entries of one keyword. Their values are searched one by one while they are few; a
    // keyword with many entries gets a table by value (values change, so they are copied).
    struct CKeywordEntries
    {
        CPlaces places; // by place
        std::unique_ptr<std::unordered_map<std::string, std::map<size_t, CParseNode*>>> byValue;
    };

    // Keyword (a view of the keyword of an entry that has it: keywords never change, and the
    // entries live as long as the table) -> its entries.
    std::unordered_map<std::string_view, CKeywordEntries> byKeyword;
};

} // namespace Zqpf
