#pragma once
// CDeviceModel_Gpd: the device model over the Unidrv core's helper (the printer's GPD).
//
// See CDeviceModel_GpdPpd.h for what it passes on to the helper and what it answers itself.

#include "framework/model/devmodels/CDeviceModel_GpdPpd.h"

#include "platform/printcore.h"

namespace Zqpf {

// The model over the Unidrv core's helper: the GPD's features and options, no attributes.
class CDeviceModel_Gpd : public CDeviceModel_GpdPpd
{
public:
    // Over `helper` (not owned; may be null).
    explicit CDeviceModel_Gpd(IPrintCoreHelperUni* helper);
    ~CDeviceModel_Gpd() override;

    // Replaces the helper (the container's rebind); the PostScript core's is ignored.
    /* 31 */ void RebindUniCoreHelper(IPrintCoreHelperUni* helper) override;
};

} // namespace Zqpf
