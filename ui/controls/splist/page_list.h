#pragma once
// The page lists of inserts and exceptions ("1, 3-5, 8-") and the test of several special pages
// edited together, which the paper controls, the page lists and the list's add and update
// operations share.

#include "platform/types.h"

#include <climits>
#include <string_view>
#include <vector>

namespace Zqpf {

// One range of pages, both ends included. An item without a first page starts at INT_MIN (from
// the first page), one without a last page ends at INT_MAX (to the last page).
struct PageRange
{
    INT32 start = 0;
    INT32 end = 0;

    bool operator==(const PageRange& other) const { return start == other.start && end == other.end; }
};

// Appends the ranges of `text` to `ranges`. Items are separated by commas, and within an item
// by blanks; blanks beside a hyphen are dropped ("1 - 5" is one range). True when the text has
// something that is no page list: a range's end followed directly by a further hyphen
// ("1-2-3"), or a character in an item that is neither a digit, a hyphen nor a blank (it is
// skipped, so that the parse always ends). A number too long for 32 bits reads as INT_MAX,
// above every page bound.
bool ParsePageList(std::string_view text, std::vector<PageRange>& ranges);

// Whether the sheet's special-pages list is being edited (mode 4) with several inserts, or
// several exceptions, selected; the paper controls then offer to leave each attribute as it is.
bool IsMultiEditSelection();

} // namespace Zqpf
