/*
 * Keeps the lent macro evaluator in an atomic pointer and forwards macro requests to it. With none
 * lent, a request ends in false and the option list is untouched.
 */
#include "framework/model/cstif/constraint_macros.h"

#include "platform/reset.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<ICstMacroEvaluator*> g_evaluator{nullptr};

const bool kRegistered = (PlvAddResetHook([] { g_evaluator = nullptr; }), true);

} // namespace

void SetCstMacroEvaluator(ICstMacroEvaluator* evaluator)
{
    // Release pairs with the acquire in the getter, so a thread that sees the pointer also sees
    // the evaluator's prior setup.
    g_evaluator.store(evaluator, std::memory_order_release);
}

ICstMacroEvaluator* GetCstMacroEvaluator()
{
    return g_evaluator.load(std::memory_order_acquire);
}

bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const char* macro, const char* feature, std::list<std::string>* options)
{
    // Read once, so the null check and the call use the same pointer.
    ICstMacroEvaluator* evaluator = GetCstMacroEvaluator();
    if (!evaluator || !macro || !feature || !options) return false;
    return evaluator->EvaluateConstraintMacro(description, manager, macro, feature, options);
}

} // namespace Zqpf
