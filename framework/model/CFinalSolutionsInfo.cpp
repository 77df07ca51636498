/*
 * Holds the option each feature ends up with after a change, plus warning flags that live
 * independently of the pairs. SetSolution searches by feature alone, so a feature never has two
 * pairs, while Contains needs both feature and option to match.
 */
#include "framework/model/CFinalSolutionsInfo.h"

#include <algorithm>

namespace Zqpf {

CFinalSolutionsInfo::CFinalSolutionsInfo() = default;

CFinalSolutionsInfo::~CFinalSolutionsInfo() = default;

const std::vector<CFinalSolutionsInfo::CSolution>& CFinalSolutionsInfo::GetSolutions() const
{
    return m_solutions;
}

bool CFinalSolutionsInfo::Contains(const std::string& feature, const std::string& option) const
{
    return std::any_of(m_solutions.begin(), m_solutions.end(),
                       [&](const CSolution& s) { return s.feature == feature && s.option == option; });
}

void CFinalSolutionsInfo::SetSolution(const std::string& feature, const std::string& option)
{
    for (CSolution& solution : m_solutions) {
        if (solution.feature == feature) {
            // Overwriting in place keeps the order: A=x, B=y, then A=z gives A=z, B=y.
            solution.option = option;
            return;
        }
    }
    m_solutions.push_back({feature, option, 0});
}

void CFinalSolutionsInfo::Clear()
{
    // A record used again therefore carries its old warnings and `replacement` until they are set
    // anew.
    m_solutions.clear();
}

void CFinalSolutionsInfo::SetWarning(bool warning)
{
    m_warning = warning;
}

bool CFinalSolutionsInfo::GetWarning() const
{
    return m_warning;
}

bool CFinalSolutionsInfo::GetInstallableWarning() const
{
    return m_installableWarning;
}

void CFinalSolutionsInfo::SetInstallableWarning(bool warning)
{
    m_installableWarning = warning;
}

} // namespace Zqpf
