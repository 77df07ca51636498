#pragma once
// The model identifier of a description, which tags what the driver keeps per printer model
// (stored DEVMODE defaults, user settings, capability groups).

#include "platform/types.h"

namespace Zqpf {

class CDeviceDescription_PlugIn;

// The model identifier of the description: the value of its first top-level "*ModelID:"
// ("0x" or "0X" and hexadecimal digits, else an unsigned decimal), cut to 16 bits, with its low
// four bits cleared. 0 when the entry is missing, its value is not such a number, or the
// description is null. So "0x0C4F" gives 0x0C40 and "1975" gives 1968.
WORD GetModelID(const CDeviceDescription_PlugIn* description);

} // namespace Zqpf
