#pragma once
// The reader of the dialog layouts of the device description.
//
// CDXDLayoutAccess is a CDXDAccess (same description, same operations) to which the layout
// handler adds its two layout queries, EnumLayoutEntries and EnumLayoutNames, which walk the
// layout keywords of its type table; they are declared with that table and are not here yet.

#include "framework/description/CDXDAccess.h"

namespace Zqpf {

class CDXDLayoutAccess : public CDXDAccess
{
public:
    explicit CDXDLayoutAccess(const CDeviceDescription_PlugIn* description);
    ~CDXDLayoutAccess() override;
};

} // namespace Zqpf
