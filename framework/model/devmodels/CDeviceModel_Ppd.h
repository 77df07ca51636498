#pragma once
// CDeviceModel_Ppd: the device model over the PostScript core's helper (the printer's PPD).
//
// See CDeviceModel_GpdPpd.h for what it passes on to the helper and what it answers itself.

#include "framework/model/devmodels/CDeviceModel_GpdPpd.h"

#include "platform/printcore.h"

namespace Zqpf {

// The model over the PostScript core's helper: the PPD's features, options and attributes.
class CDeviceModel_Ppd : public CDeviceModel_GpdPpd
{
public:
    // Over `helper` (not owned; may be null).
    explicit CDeviceModel_Ppd(IPrintCoreHelperPS* helper);
    ~CDeviceModel_Ppd() override;

    /* 16 */ HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, PBYTE* data,
                                         DWORD* size) override;
    // The helper's GetBaseAttribute.
    /* 17 */ HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data,
                                        DWORD* size) override;
    /* 19 */ HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                        DWORD* type, PBYTE* data, DWORD* size) override;
    // Replaces the helper (the container's rebind); the Unidrv core's is ignored.
    /* 30 */ void RebindPsCoreHelper(IPrintCoreHelperPS* helper) override;

private:
    // The helper as the PostScript core's (the only kind this model is given).
    IPrintCoreHelperPS* Helper() const { return static_cast<IPrintCoreHelperPS*>(m_helper); }
};

} // namespace Zqpf
