/*
 * Writes the solutions into the model in list order, so a later one for the same feature is set
 * last; a failed write does not stop the rest, and the answer is true even without a model.
 */
#include "framework/model/CConstraintAction.h"

#include "framework/model/CFinalSolutionsInfo.h"
#include "framework/model/IDeviceModelMgr.h"

namespace Zqpf {

bool CConstraintAction::ApplySolutions(IDeviceModelMgr* model, const std::list<CSolution>& solutions)
{
    if (!model) return true;
    for (const CSolution& solution : solutions)
        (void)model->SetOptionString(solution.feature, solution.option);
    return true;
}

} // namespace Zqpf
