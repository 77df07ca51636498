/*
 * Answers questions about one feature's customisation by reading attributes from the settings
 * model on each call. GetFeatureAttribute and GetCustomizeState do the reading; the yes/no
 * questions combine their results. A missing model, a failed read or an empty value list all end
 * in false, so callers can't tell these cases apart.
 */
#include "framework/model/CCustomizeInfo.h"

#include "framework/model/CCustomizeState.h"
#include "framework/model/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

bool CCustomizeInfo::GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                         std::string& value) const
{
    if (!m_model) return false;
    std::list<std::string> values;
    // A successful read may still leave the list empty; the second test keeps front() from being
    // called then.
    if (FAILED(m_model->GetFeatureAttributeString(feature, attribute, values)) || values.empty())
        return false;
    value = values.front();
    return true;
}

bool CCustomizeInfo::GetCustomizeState(const std::string& feature, CCustomizeState& state) const
{
    if (!m_model) return false;
    std::list<std::string> words;
    if (FAILED(m_model->GetFeatureAttributeString(feature, "*CustomizeFlag:", words)) || words.empty())
        return false;
    // The caller's state is not reset before the words are parsed into it; the two questions below
    // pass a fresh one.
    for (const std::string& word : words) state.ParseFlag(word);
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
    return GetFeatureAttribute(feature, "DefaultOption", option);
}

bool CCustomizeInfo::IsFixedToOption(const std::string& feature, const std::string& option) const
{
    std::string customized;
    // The flag is read first, so a feature that is not fixed costs no second read. A fixed feature
    // without a readable default is fixed to no option.
    return IsNotChange(feature) && GetDefaultOption(feature, customized) && customized == option;
}

bool CCustomizeInfo::IsDefaultSelected(const std::string& feature, const std::string& option) const
{
    if (!m_model) return false;
    std::string current, customized;
    // The customise flag plays no part here, so a feature that is not fixed can also answer true.
    return SUCCEEDED(m_model->GetOptionString(feature, current)) && current == option &&
           GetDefaultOption(feature, customized) && customized == option;
}

} // namespace Zqpf
