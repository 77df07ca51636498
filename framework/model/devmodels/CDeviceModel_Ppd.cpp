/*
 * Answers attribute queries by passing them to the PostScript core's helper held in m_helper. The
 * exception is the display name of a feature whose keyword starts with '%', or of one of its
 * options: there the keyword itself, converted to wide text, is the answer. Without a helper the
 * attribute queries answer E_FAIL, and a rebind changes the helper that later calls use.
 */
#include "framework/model/devmodels/CDeviceModel_Ppd.h"

#include "framework/foundation/strings.h"

#include <cstring>

namespace Zqpf {

namespace {

// The core's own features, which the PPD gives no display name.
bool IsCoreFeature(const char* feature)
{
    return feature && feature[0] == '%';
}

} // namespace

CDeviceModel_Ppd::CDeviceModel_Ppd(IPrintCoreHelperPS* helper) : CDeviceModel_GpdPpd(helper) {}

CDeviceModel_Ppd::~CDeviceModel_Ppd() = default;

HRESULT CDeviceModel_Ppd::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                              PBYTE* data, DWORD* size)
{
    if (!m_helper) return E_FAIL;
    // For "%Example" and "DisplayName" the answer is the text "%Example". A null feature or
    // attribute fails this test and goes on to the helper unchanged.
    if (IsCoreFeature(feature) && attribute && std::strcmp(attribute, "DisplayName") == 0 && data) {
        std::u16string name = Utf8ToWString(feature);
        // A keyword that converts to nothing falls through, so the helper still gets the query.
        if (!name.empty()) {
            *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(KeepDisplayName(std::move(name))));
            return S_OK;
        }
    }
    return Helper()->GetFeatureAttribute(feature, attribute, type, data, size);
}

HRESULT CDeviceModel_Ppd::GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    return m_helper ? Helper()->GetBaseAttribute(attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModel_Ppd::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                             DWORD* type, PBYTE* data, DWORD* size)
{
    if (!m_helper) return E_FAIL;
    if (IsCoreFeature(feature) && option && attribute && std::strcmp(attribute, "DisplayName") == 0 && data) {
        std::u16string name = Utf8ToWString(option);
        if (!name.empty()) {
            *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(KeepDisplayName(std::move(name))));
            return S_OK;
        }
    }
    return Helper()->GetOptionAttribute(feature, option, attribute, type, data, size);
}

void CDeviceModel_Ppd::RebindPsCoreHelper(IPrintCoreHelperPS* helper)
{
    // A null helper is accepted here and turns the attribute queries into E_FAIL until the next
    // rebind.
    m_helper = helper;
}

} // namespace Zqpf
