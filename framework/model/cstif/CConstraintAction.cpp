/*
 * Writes computed settings into the model pair by pair, in list order.
 */
#include "framework/model/cstif/CConstraintAction.h"

#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

namespace Zqpf {

bool CConstraintAction::ApplySolutions(IDeviceModelMgr* model, const std::list<CSolution>& solutions)
{
    // Without a model nothing is written, yet the answer is still true.
    if (!model) return true;
    for (const CSolution& solution : solutions)
        (void)model->SetOptionString(solution.feature, solution.option);
    return true;
}

} // namespace Zqpf
