#pragma once
// The mapping tables of the job header's items: a setting's option keyword and the word the
// device takes for it, kept as rows of data that the items look up, never as chains of
// conditions. An option that no row names has no word: the item then writes nothing for it,
// never the word of another row.

#include <span>
#include <string_view>

namespace Zqpf {

// One row: an option keyword and its word.
struct OptionWord
{
    std::string_view option;
    std::string_view word;
};

// The word of `option` in `table` (compared exactly); false, `word` untouched, when no row
// names it.
inline bool FindOptionWord(std::span<const OptionWord> table, std::string_view option, std::string_view& word)
{
    for (const OptionWord& row : table) {
        if (row.option == option) {
            word = row.word;
            return true;
        }
    }
    return false;
}

// True when `option` is one of `options` (compared exactly).
inline bool IsOneOf(std::span<const std::string_view> options, std::string_view option)
{
    for (const std::string_view candidate : options)
        if (candidate == option) return true;
    return false;
}

} // namespace Zqpf
