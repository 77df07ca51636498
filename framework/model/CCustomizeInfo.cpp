#include "framework/model/CCustomizeInfo.h"

#include "framework/model/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

HRESULT CCustomizeInfo::GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                            std::string& out) const
{
    if (!m_model) return E_FAIL;
    std::list<std::string> values;
    const HRESULT answer = m_model->GetFeatureAttributeString(feature, attribute, values);
    if (answer != S_OK) return answer;
    if (values.empty()) return E_FAIL;
    out = values.front();
    return S_OK;
}

bool CCustomizeInfo::GetCustomizeState(const std::string& feature, CCustomizeState& state) const
{
    std::string flag;
    if (GetFeatureAttribute(feature, "*CustomizeFlag:", flag) != S_OK) return false;
    state.ParseFlag(flag);
    return true;
}

bool CCustomizeInfo::IsNotChange(const std::string& feature) const
{
    CCustomizeState state;
    return GetCustomizeState(feature, state) && state.IsNotChange();
}

bool CCustomizeInfo::IsUseDefaultOption(const std::string& feature) const
{
    CCustomizeState state;
    return GetCustomizeState(feature, state) && state.IsUseDefaultOption();
}

bool CCustomizeInfo::GetDefaultOption(const std::string& feature, std::string& option) const
{
    return GetFeatureAttribute(feature, "DefaultOption", option) == S_OK;
}

bool CCustomizeInfo::IsFixedToOption(const std::string& feature, const std::string& option) const
{
    std::string fixed;
    return IsNotChange(feature) && GetDefaultOption(feature, fixed) && fixed == option;
}

bool CCustomizeInfo::IsDefaultSelected(const std::string& feature, const std::string& option) const
{
    if (!m_model) return false;
    std::string current;
    std::string fixed;
    return m_model->GetOptionString(feature, current) == S_OK && current == option &&
           GetDefaultOption(feature, fixed) && fixed == option;
}

} // namespace Zqpf
