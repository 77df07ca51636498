/*
 * Ranks two features by order text and then by entry index, and fetches that order text from the
 * description.
 */
#include "framework/description/dm_order.h"

#include "framework/description/CDeviceDescription_PlugIn.h"

#include "platform/errors.h"

namespace Zqpf {

bool CompareByDMOrder(std::string_view orderA, DWORD featureA, std::string_view orderB, DWORD featureB)
{
    // std::string_view compares its chars through char_traits<char>, which compares as
    // unsigned char.
    const int order = orderA.compare(orderB);
    if (order != 0) return order < 0;
    return featureA < featureB;
}

std::string_view GetDMOrderText(const CDeviceDescription_PlugIn& description, DWORD featureIndex)
{
    const CDxdEntryHandle feature{0, featureIndex};
    const char* value = nullptr;
    // A null value is caught as well as a failed lookup, since building a string_view from a null
    // pointer is undefined.
    if (description.GetNthValue(&feature, &value, nullptr, "*DMOrder:", 0) != S_OK || !value) return {};
    return value;
}

} // namespace Zqpf
