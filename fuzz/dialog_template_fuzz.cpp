// Feeds bytes to the reader of dialog templates, as a resource library's RT_DIALOG resources
// reach it. Whatever the bytes say, nothing may be read outside them, and what it accepts keeps
// within its limits.

#include "fuzz/fuzz_support.h"

#include "platform/dialogs/dialog_template.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDialogTemplate t;
    size_t length = 0;
    if (!PlvParseDialogTemplate(std::span<const BYTE>(data, size), t, nullptr, &length)) return 0;
    // The span a template reports is within the bytes and holds the whole template.
    plvfuzz::Check(length <= size);
    CDialogTemplate again;
    size_t againLength = 0;
    plvfuzz::Check(PlvParseDialogTemplate(std::span<const BYTE>(data, length), again, nullptr, &againLength));
    plvfuzz::Check(againLength == length && again.items.size() == t.items.size());
    plvfuzz::Check(t.items.size() <= kMaxDialogTemplateItems);
    plvfuzz::Check(t.title.size() <= kMaxDialogTemplateText && t.typeface.size() <= kMaxDialogTemplateText);
    size_t bytes = 26;
    for (const CDialogTemplateItem& item : t.items) {
        plvfuzz::Check(item.windowClass.name.size() <= kMaxDialogTemplateText);
        plvfuzz::Check(item.title.name.size() <= kMaxDialogTemplateText);
        plvfuzz::Check(item.creationData.empty() || item.creationData.size() >= 2);
        bytes += 24 + 2 * (item.windowClass.name.size() + item.title.name.size()) + item.creationData.size();
        (void)PlvDialogClassOfOrdinal(item.windowClass.ordinal);
    }
    // What was read came from the bytes: the items cannot hold more than there was.
    plvfuzz::Check(bytes <= size);
    return 0;
}
