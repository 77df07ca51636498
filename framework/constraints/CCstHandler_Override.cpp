/*
 * Wraps another constraint handler and passes each question on to it, so a derived class overrides
 * only the operations it wants to change. The forwarding methods fetch the wrapped handler through
 * GetTargetHandler and tolerate its absence: they then answer false, 0 or null, except
 * IsChangeAllowed, which falls back to the general rule. CheckOptionAndReset and
 * CreateConstraintAction are built on this object's own methods and reach the wrapped handler
 * through them.
 */
#include "framework/constraints/CCstHandler_Override.h"

#include "framework/constraints/CConstraintActions.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

namespace Zqpf {

CCstHandler_Override::CCstHandler_Override(ICstHandler* handler) : m_handler(handler) {}

CCstHandler_Override::~CCstHandler_Override() = default;

ICstHandler* CCstHandler_Override::GetTargetHandler()
{
    return m_handler;
}

bool CCstHandler_Override::GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->GetFeatureConstraints(reserved1, reserved2, features);
}

// Without a target `*features` is not written, so a caller must look at the result before using
// it.
bool CCstHandler_Override::GetHiddenFeatures(CCstFeaturesInfo** features)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->GetHiddenFeatures(features);
}

bool CCstHandler_Override::GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                                                CCstOptionsInfo* options)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->GetOptionConstraints(reserved1, reserved2, feature, options);
}

bool CCstHandler_Override::CheckOption(PVOID reserved1, INT reserved2, const char* feature,
                                       const char* option, CWhyCstInfo* why, bool reset)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->CheckOption(reserved1, reserved2, feature, option, why, reset);
}

bool CCstHandler_Override::CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature,
                                                   const char* option, CWhyCstInfo* why)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->CheckOptionWithSwitches(reserved1, reserved2, feature, option, why);
}

// Goes through this object's CheckOption with `reset` set, not straight to the target, so both
// share one path.
bool CCstHandler_Override::CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature,
                                               const char* option, CWhyCstInfo* why)
{
    return CheckOption(reserved1, reserved2, feature, option, why, true);
}

// Hands the target to CCstHandler::ApplyChange instead of calling the target's ChangeOption; a
// derived class that replaces this method, as the output-bin handler does, skips that step
// entirely.
bool CCstHandler_Override::ChangeOption(PVOID reserved1, INT reserved2, const char* feature,
                                        const char* option, CFinalSolutionsInfo* solutions)
{
    ICstHandler* target = GetTargetHandler();
    return target && CCstHandler::ApplyChange(target, reserved1, reserved2, feature, option, solutions);
}

bool CCstHandler_Override::RefreshFeatureConstraints()
{
    ICstHandler* target = GetTargetHandler();
    return target && target->RefreshFeatureConstraints();
}

// 0 is also the answer when there is no handler to ask.
INT CCstHandler_Override::GetFeatureConstraintLevel(const char* feature)
{
    ICstHandler* target = GetTargetHandler();
    return target ? target->GetFeatureConstraintLevel(feature) : 0;
}

bool CCstHandler_Override::EvaluateMacro(const char* macro, const char* feature,
                                         std::list<std::string>* options)
{
    ICstHandler* target = GetTargetHandler();
    return target && target->EvaluateMacro(macro, feature, options);
}

std::unique_ptr<CConstraintAction>
CCstHandler_Override::CreateConstraintAction(const char* feature, const char* option, CWhyCstInfo* why)
{
    // The action is read from `why` after the check, so without it there is nothing to build from.
    if (!why) return nullptr;
    // The result is ignored on purpose: what counts is the action the check leaves in `why`, which
    // the next line reads. Swapping the two would use the action from before the check.
    CheckOptionAndReset(nullptr, 0, feature, option, why);
    return CreateConstraintActionFor(why->GetAction());
}

CCstDMM* CCstHandler_Override::GetCstDMM()
{
    ICstHandler* target = GetTargetHandler();
    return target ? target->GetCstDMM() : nullptr;
}

bool CCstHandler_Override::IsChangeAllowed(INT action)
{
    ICstHandler* target = GetTargetHandler();
    // The only forwarder with a real answer of its own: without a target the action alone decides,
    // through IsCstChangeAllowed.
    return target ? target->IsChangeAllowed(action) : IsCstChangeAllowed(action);
}

} // namespace Zqpf
