/*
 * Answers how a feature is customised by reading its attributes and comparing the text exactly.
 * The attribute reads go through ReadFeatureValues, which picks the settings model or the light
 * accessor; the flag questions then parse the words into a CCustomizeState. Only the current
 * option is asked of the model directly.
 */
#include "framework/model/manager/CCustomizeInfo.h"

#include "framework/model/manager/CCustomizeState.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/manager/ILiteCustomizeAccess.h"

#include "platform/errors.h"

#include <list>

namespace Zqpf {

bool CCustomizeInfo::ReadFeatureValues(const std::string& feature, const std::string& attribute,
                                       std::list<std::string>& values) const
{
    if (m_model) return SUCCEEDED(m_model->GetFeatureAttributeString(feature, attribute, values));
    if (m_lite)
        return SUCCEEDED(m_lite->GetFeatureValue(
            feature, attribute == "DefaultOption" ? "*DefaultOption:" : attribute, values));
    return false;
}

bool CCustomizeInfo::GetFeatureAttribute(const std::string& feature, const std::string& attribute,
                                         std::string& value) const
{
    std::list<std::string> values;
    // A read can succeed and still give no values, and front() on an empty list is undefined, so
    // both are tested before `value` is written.
    if (!ReadFeatureValues(feature, attribute, values) || values.empty()) return false;
    value = values.front();
    return true;
}

bool CCustomizeInfo::GetCustomizeState(const std::string& feature, CCustomizeState& state) const
{
    std::list<std::string> words;
    if (!ReadFeatureValues(feature, "*CustomizeFlag:", words) || words.empty()) return false;
    // `state` is not reset here; IsNotChange and IsUseDefaultOption each pass a new one.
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
    // A fixed feature whose default cannot be read is fixed to no option.
    return IsNotChange(feature) && GetDefaultOption(feature, customized) && customized == option;
}

bool CCustomizeInfo::IsDefaultSelected(const std::string& feature, const std::string& option) const
{
    if (!m_model) return false;
    std::string current, customized;
    // Both must match: with "Hide" current and "Show" as customised default, neither option counts
    // as selected.
    return SUCCEEDED(m_model->GetOptionString(feature, current)) && current == option &&
           GetDefaultOption(feature, customized) && customized == option;
}

} // namespace Zqpf
