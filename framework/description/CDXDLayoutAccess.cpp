#include "framework/description/CDXDLayoutAccess.h"

namespace Zqpf {

CDXDLayoutAccess::CDXDLayoutAccess(const CDeviceDescription_PlugIn* description) : CDXDAccess(description) {}

CDXDLayoutAccess::~CDXDLayoutAccess() = default;

} // namespace Zqpf
