/*
 * Adds a poster check to the ordinary handling of a setting change. CreateConstraintAction lets
 * the rules judge the change and wraps their verdict in a poster action; that action's Execute
 * carries out the change and then calls back into CheckPoster. The action keeps a plain pointer to
 * its handler, so the handler must outlive it.
 */
#include "ui/featurectrls/poster/CCstHandler_Poster.h"

#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "framework/constraints/CConstraintActions.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/manager/IDeviceModelMgr.h"

namespace Zqpf {

std::unique_ptr<CConstraintAction>
CCstHandler_Poster::CreateConstraintAction(const char* feature, const char* option, CWhyCstInfo* why)
{
    if (!why) return nullptr;
    // This has to run before the verdict's action value is read below, as that value becomes the
    // type of the poster action.
    CheckOptionAndReset(nullptr, 0, feature, option, why);
    return std::make_unique<CConstraintAction_Poster>(why->GetAction(), this);
}

// A conflict still returns true, since the message only informs; each call uses a fresh checker,
// because reporting narrows what it has recorded.
bool CCstHandler_Poster::CheckPoster(const std::string& feature, const std::string& value)
{
    CCstPosterChecker checker(m_data, m_window);
    if (!checker.CheckChange(feature, value)) return false;
    checker.ReportConflict(feature, value);
    return true;
}

bool CConstraintAction_Poster::Execute(const char* feature, const char* option, IDeviceModelMgr* model,
                                       CWhyCstInfo* why, ICstHandler* handler, CCstMessageCreator* messages)
{
    if (!feature || !option) return false;
    // Only where no rule fired is the option simply written: a rule that refuses the option
    // names no other setting either, and its refusal must stand.
    if (!why || (why->GetAction() == 0 && why->GetCauses().empty() && why->GetSolutions().empty())) {
        if (model) (void)model->SetOptionString(feature, option);
    } else {
        // A missing or failed ordinary action ends here with false, so the poster is not checked
        // for a change that was refused.
        const std::unique_ptr<CConstraintAction> ordinary = CreateConstraintActionFor(GetType());
        if (!ordinary || !ordinary->Execute(feature, option, model, why, handler, messages)) return false;
    }
    return m_poster ? m_poster->CheckPoster(feature, option) : true;
}

bool CConstraintAction_Poster::ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                                              ICstHandler* handler)
{
    const std::unique_ptr<CConstraintAction> ordinary = CreateConstraintActionFor(GetType());
    return ordinary && ordinary->ExecuteQuietly(feature, option, model, handler);
}

} // namespace Zqpf
