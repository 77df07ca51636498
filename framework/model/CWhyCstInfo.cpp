/*
 * Stores the findings of one constraint check: causes, solutions, switch values, an action and a
 * text. The lists grow through the Add methods, while SetAction and SetText simply overwrite. Only
 * AddCause filters what it is given, so Clear must run before a record serves a second check.
 */
#include "framework/model/CWhyCstInfo.h"

#include <algorithm>

namespace Zqpf {

CWhyCstInfo::CWhyCstInfo() = default;

CWhyCstInfo::~CWhyCstInfo() = default;

void CWhyCstInfo::Clear()
{
    m_causes.clear();
    m_switchValues.clear();
    m_solutions.clear();
    m_action = 0;
    m_text.clear();
}

const std::vector<CWhyCstInfo::CEntry>& CWhyCstInfo::GetCauses() const
{
    return m_causes;
}

const std::vector<CWhyCstInfo::CSwitchValue>& CWhyCstInfo::GetSwitchValues() const
{
    return m_switchValues;
}

const std::vector<CWhyCstInfo::CEntry>& CWhyCstInfo::GetSolutions() const
{
    return m_solutions;
}

INT CWhyCstInfo::GetAction() const
{
    return m_action;
}

const std::string& CWhyCstInfo::GetText() const
{
    return m_text;
}

void CWhyCstInfo::SetAction(INT action)
{
    // No comparison with the earlier action is made; keeping the strongest is up to the caller.
    m_action = action;
}

void CWhyCstInfo::SetText(const std::string& text)
{
    m_text = text;
}

void CWhyCstInfo::AddCause(const std::string& feature, const std::string& option, INT action)
{
    // Only the feature is compared, so a later cause is dropped even with another option or a
    // higher action.
    if (std::any_of(m_causes.begin(), m_causes.end(), [&](const CEntry& e) { return e.feature == feature; }))
        return;
    m_causes.push_back({feature, option, action});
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
