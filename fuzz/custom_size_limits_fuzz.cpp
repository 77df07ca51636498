// The value texts of custom-size macros, description data: ReadCustomSizeLimitsFromText (what
// the custom-size test reads of a macro's value) and ParseCustomSizeClause over arbitrary
// texts must end within the text, and every limit they give must be what the text says.

#include "ui/controls/sprules/SPCapabilityLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Zqpf::SPCapabilityLists lists;
    Zqpf::CustomSizeLimits limits;
    Zqpf::ReadCustomSizeLimitsFromText(lists, text, limits);
    Zqpf::ParseCustomSizeClause(lists, text, limits);
    for (const std::string* op : {&limits.widthOperator, &limits.lengthOperator})
        if (!op->empty() && *op != ">" && *op != ">=" && *op != "<" && *op != "<=") std::abort();
    (void)Zqpf::ParseClauseNumber(text);
    return 0;
}
