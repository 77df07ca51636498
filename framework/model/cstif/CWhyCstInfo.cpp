/*
 * Gathers the answer of a constraint check in three lists. Causes are filtered by feature on
 * entry, while solutions and switch values are appended as they come, so repeated names remain in
 * them.
 */
#include "framework/model/cstif/CWhyCstInfo.h"

#include <algorithm>

namespace Zqpf {

void CWhyCstInfo::Clear()
{
    m_causes.clear();
    m_solutions.clear();
    m_switchValues.clear();
    m_action = 0;
    m_text.clear();
}

void CWhyCstInfo::AddCause(const std::string& feature, const std::string& option, INT action)
{
    // Only the feature is compared: a second cause with another option or a higher action is
    // dropped.
    const bool listed = std::any_of(m_causes.begin(), m_causes.end(),
                                    [&](const CCstEntry& cause) { return cause.feature == feature; });
    if (!listed) m_causes.push_back({feature, option, action});
}

void CWhyCstInfo::AddSwitchValue(const std::string& name, const std::string& value, INT action)
{
    m_switchValues.push_back({name, value, action});
}

void CWhyCstInfo::AddSolution(const std::string& feature, const std::string& option, INT action)
{
    m_solutions.push_back({feature, option, action});
}

} // namespace Zqpf
