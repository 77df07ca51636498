// The page lists that a user types for inserts and exceptions: the parser that the list's add
// operations share, and the check of the page-list box, over arbitrary texts. Both must end,
// and a list that the check accepts must parse without refusal into ranges within the bounds.

#include "ui/controls/splist/page_list.h"
#include "ui/specialpages/sp_dialog_controls.h"
#include "ui/specialpages/sp_page_list.h"

#include "framework/foundation/strings.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<Zqpf::PageRange> ranges;
    (void)Zqpf::ParsePageList(text, ranges);
    if (ranges.size() > size) std::abort();

    // A box without a model: every character passes the character test, pages 0 to 65535.
    Zqpf::CEditBox_Pages box(nullptr, nullptr, nullptr, "EDT_D036_InsertPages");
    const std::u16string wide = Zqpf::Utf8ToWString(text);
    const INT code = box.CheckPageList(wide);
    if (code < 0 || code > 5) std::abort();
    if (code == 0) {
        ranges.clear();
        if (Zqpf::ParsePageList(Zqpf::WStringToUtf8(wide), ranges)) std::abort();
        for (const Zqpf::PageRange& range : ranges) {
            if (range.start != INT_MIN && (range.start < 0 || range.start > Zqpf::kSPHighestPage)) std::abort();
            if (range.end != INT_MAX && (range.end < 0 || range.end > Zqpf::kSPHighestPage)) std::abort();
            if (range.start > range.end) std::abort();
        }
    }
    return 0;
}
