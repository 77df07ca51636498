/*
 * Stores the outcome of a change as a list searched linearly by feature. SetSolution looks for the
 * feature before it appends, which keeps one pair per feature.
 */
#include "framework/model/cstif/CFinalSolutionsInfo.h"

#include <algorithm>

namespace Zqpf {

bool CFinalSolutionsInfo::Contains(const std::string& feature, const std::string& option) const
{
    return std::any_of(m_solutions.begin(), m_solutions.end(), [&](const CSolution& solution) {
        return solution.feature == feature && solution.option == option;
    });
}

void CFinalSolutionsInfo::SetSolution(const std::string& feature, const std::string& option)
{
    const auto found = std::find_if(m_solutions.begin(), m_solutions.end(),
                                    [&](const CSolution& solution) { return solution.feature == feature; });
    if (found != m_solutions.end()) {
        // Only the option changes, so the feature keeps its place in the order.
        found->option = option;
    } else {
        m_solutions.push_back({feature, option, 0});
    }
}

} // namespace Zqpf
