#include "framework/model/CCustomizeInfo.h"

#include "framework/model/IDeviceModelMgr.h"
#include "framework/model/ILiteCustomizeAccess.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

HRESULT CCustomizeInfo::GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                            std::string& text)
{
    std::list<std::string> values;
    HRESULT answer = E_FAIL;
    if (m_model) {
        answer = m_model->GetFeatureAttributeString(feature, attribute, values);
    } else if (m_lite) {
        answer = m_lite->GetFeatureValue(feature, attribute == "DefaultOption" ? "*DefaultOption:" : attribute,
                                         values);
    }
    if (answer != S_OK) return FAILED(answer) ? answer : E_FAIL;
    if (values.empty()) return E_FAIL;
    text = values.front();
    return S_OK;
}

bool CCustomizeInfo::GetCustomizeState(const std::string& feature, CCustomizeState& state)
{
    std::string flag;
    if (GetFeatureAttribute(feature, "*CustomizeFlag:", flag) != S_OK) return false;
    CCustomizeState parsed;
    parsed.ParseFlag(flag);
    state = parsed;
    return true;
}

bool CCustomizeInfo::IsNotChange(const std::string& feature)
{
    CCustomizeState state;
    return GetCustomizeState(feature, state) && state.IsNotChange();
}

bool CCustomizeInfo::IsUseDefaultOption(const std::string& feature)
{
    CCustomizeState state;
    return GetCustomizeState(feature, state) && state.IsUseDefaultOption();
}

bool CCustomizeInfo::GetDefaultOption(const std::string& feature, std::string& option)
{
    return GetFeatureAttribute(feature, "DefaultOption", option) == S_OK;
}

bool CCustomizeInfo::IsFixedToOption(const std::string& feature, std::string_view option)
{
    std::string customized;
    return IsNotChange(feature) && GetDefaultOption(feature, customized) && customized == option;
}

bool CCustomizeInfo::IsDefaultSelected(const std::string& feature, std::string_view option)
{
    if (!m_model) return false;
    std::string current;
    std::string customized;
    return m_model->GetOptionString(feature, current) == S_OK && current == option &&
           GetDefaultOption(feature, customized) && customized == option;
}

} // namespace Zqpf
