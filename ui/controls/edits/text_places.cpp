#include "ui/controls/edits/text_places.h"

#include "framework/foundation/strings.h"

#include <string>

namespace Zqpf {

namespace {

// The length of the place at `at` (a "%" there) whose conversion letter is one of `letters`
// (an "l" may stand before it); 0 when none starts there.
size_t PlaceAt(std::u16string_view text, size_t at, std::u16string_view letters)
{
    size_t next = at + 1;
    if (next < text.size() && text[next] == u'l') ++next;
    if (next < text.size() && letters.find(text[next]) != std::u16string_view::npos) return next + 1 - at;
    return 0;
}

std::u16string Fill(std::u16string_view format, std::u16string_view letters,
                    std::initializer_list<std::u16string_view> values)
{
    std::u16string out;
    out.reserve(format.size());
    auto value = values.begin();
    for (size_t i = 0; i < format.size();) {
        const size_t place = format[i] == u'%' && value != values.end() ? PlaceAt(format, i, letters) : 0;
        if (place == 0) {
            out.push_back(format[i++]);
            continue;
        }
        out.append(*value++);
        i += place;
    }
    return out;
}

} // namespace

std::u16string FillTextPlaces(std::u16string_view format, std::initializer_list<std::u16string_view> texts)
{
    return Fill(format, u"s", texts);
}

std::u16string FillNumberPlace(std::u16string_view format, INT64 number)
{
    const std::u16string digits = Utf8ToWString(std::to_string(number));
    return Fill(format, u"diu", {digits});
}

} // namespace Zqpf
