#pragma once
// CFeature_CustomSize: the features "CustomPageWidth" and "CustomPageLength", the custom paper's
// width and length in tenths of a millimetre, which carry the limits of the custom size.
//
// "*MinValue:" and "*MaxValue:" are answered as narrow text without a terminator (the size is
// the text's length). Under the Unidrv core they come from the description. Under the
// PostScript core they come from the description when its "*DXDSpecVersion:" is 1.2 or later
// (1.2 less the version below 0.0005), otherwise from the PPD: the custom page size parameters
// (the attribute "ParamCustomPageSize" of option "CustomPageSize" of "PageSize"; micrometres)
// of the width for "CustomPageWidth" and of the height for "CustomPageLength", divided by 100.
// Each text is filled once, at its first successful request, and kept for the feature's life.
// Other attributes are CFeature_PlugIn's.

#include "framework/model/features/CFeature_PlugIn.h"

#include <string>

namespace Zqpf {

class CFeature_CustomSize : public CFeature_PlugIn
{
public:
    using CFeature_PlugIn::CFeature_PlugIn;
    ~CFeature_CustomSize() override;

    // E_FAIL when the limits cannot be had: under the Unidrv core (or a description of 1.2 or
    // later) when the maximum or the minimum cannot be read from the description; under the
    // PostScript core otherwise without a PPD model, when the PPD gives no parameters, or for
    // another feature keyword.
    HRESULT DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size) override;

private:
    HRESULT LoadLimits();
    HRESULT LoadFromDescription();
    HRESULT LoadFromPpd();
    bool DescriptionGivesLimits();

    std::string m_minValue;
    std::string m_maxValue;
};

} // namespace Zqpf
