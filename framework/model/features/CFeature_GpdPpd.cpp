/*
 * Sorts a core-only feature into printer or document feature through the inherited attribute
 * lookup and reports one fixed input kind; reading, writing and customising are left to the base
 * class.
 */
#include "framework/model/features/CFeature_GpdPpd.h"

#include "framework/model/features/feature_text.h"

#include "platform/errors.h"

namespace Zqpf {

CFeature_GpdPpd::CFeature_GpdPpd(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                 const char* keyword, bool needOptionUpdate)
    : CFeature(owner, container, keyword, kCore, needOptionUpdate)
{
}

CFeature_GpdPpd::~CFeature_GpdPpd() = default;

INT CFeature_GpdPpd::GetFeatureType()
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // A failed lookup counts as a document feature.
    if (GetFeatureAttribute("OpenGroupType", &type, &data, &size) == S_OK &&
        AttributeText(data, size) == "InstallableOptions")
        return 2;
    return 1;
}

BYTE CFeature_GpdPpd::GetInputType()
{
    return kInputPickOne;
}

} // namespace Zqpf
