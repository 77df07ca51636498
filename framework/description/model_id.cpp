/*
 * Reads a description's model number and reduces it to a value shared by sixteen neighbouring
 * numbers.
 */
#include "framework/description/model_id.h"

#include "framework/description/CDXDAccess.h"
#include "framework/foundation/strings.h"

#include <string>

namespace Zqpf {

WORD GetModelID(const CDeviceDescription_PlugIn* description)
{
    std::string value;
    UINT32 id = 0;
    if (!description || !CDXDAccess(description).GetValue(nullptr, "*ModelID:", 0, value) ||
        !ParseUInt(value.c_str(), &id))
        return 0;
    // One mask does both cuts: 0x12345 becomes 0x2340.
    return static_cast<WORD>(id & 0xFFF0u);
}

} // namespace Zqpf
