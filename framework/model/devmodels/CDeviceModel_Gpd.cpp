/*
 * Defines the Unidrv model, which differs from its base by accepting a new IPrintCoreHelperUni.
 */
#include "framework/model/devmodels/CDeviceModel_Gpd.h"

namespace Zqpf {

CDeviceModel_Gpd::CDeviceModel_Gpd(IPrintCoreHelperUni* helper) : CDeviceModel_GpdPpd(helper) {}

CDeviceModel_Gpd::~CDeviceModel_Gpd() = default;

void CDeviceModel_Gpd::RebindUniCoreHelper(IPrintCoreHelperUni* helper)
{
    // Null is accepted too; forwarded calls then answer E_FAIL.
    m_helper = helper;
}

} // namespace Zqpf
