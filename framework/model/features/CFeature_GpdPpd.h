#pragma once
// CFeature_GpdPpd: a feature that only the core's GPD or PPD defines (model kind 1).
//
// Everything comes from the core model under the feature's own keyword. Installable options
// of a PPD ("OpenGroupType" "InstallableOptions") are printer features; every core feature is
// picked from a list.

#include "framework/model/features/CFeature.h"

namespace Zqpf {

class CFeature_GpdPpd : public CFeature
{
public:
    CFeature_GpdPpd(IDeviceModelMgr* owner, CDeviceModelContainer* container, const char* keyword,
                    bool needOptionUpdate);
    ~CFeature_GpdPpd() override;

    // 2 when "OpenGroupType" is "InstallableOptions", else 1.
    INT GetFeatureType() override;
    // 6 (pick one).
    BYTE GetInputType() override;
};

} // namespace Zqpf
