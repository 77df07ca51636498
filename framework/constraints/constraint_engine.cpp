/*
 * Connects the settings model with the constraint engine. InstallConstraintEngine registers three
 * objects: one evaluates macros, one creates handlers and messages and applies changes, and one
 * reports the options that rules hide. They declare no fields of their own and work from the
 * description, manager or handler passed to each call. Macro calls arrive at the first
 * EvaluateMacroReference, which builds an access and a view and passes them to the second, where
 * the macro target is created and run.
 */
#include "framework/constraints/constraint_engine.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_engine.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/features/hidden_options.h"

#include "platform/errors.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

namespace {

class CEngineMacroEvaluator : public ICstMacroEvaluator
{
public:
    bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                 const char* macro, const char* feature,
                                 std::list<std::string>* options) override
    {
        // Both pointers become std::string in the call below, which a null pointer must not reach.
        if (!macro || !feature) return false;
        return EvaluateMacroReference(description, manager, macro, feature, options);
    }
};

CEngineMacroEvaluator g_evaluator;

// What the engine lends the settings model: its handlers (the output-bin re-choice among them),
// its change with the pass over settings the administrator locked, its messages.
class CEngine : public ICstEngine
{
public:
    std::unique_ptr<ICstHandler> CreateHandler(CDeviceDescription_PlugIn* description,
                                               IDeviceModelMgr* manager) override
    {
        if (!description || !manager) return nullptr;
        return CCstHandler::CreateInstance(description, manager);
    }
    std::unique_ptr<ICstHandler> CreateOutputBinHandler(ICstHandler* handler,
                                                        IDeviceModelMgr* manager) override
    {
        if (!handler || !manager) return nullptr;
        return std::make_unique<CCstHandler_OutputBin>(handler, manager);
    }
    bool ApplyChange(ICstHandler* handler, PVOID reserved1, INT reserved2, const char* feature,
                     const char* option, CFinalSolutionsInfo* solutions) override
    {
        return CCstHandler::ApplyChange(handler, reserved1, reserved2, feature, option, solutions);
    }
    std::shared_ptr<CCstMessageCreator>
    CreateMessageCreator(IDataMgr* facade, const std::u16string& libraries, HWND owner) override
    {
        if (!facade) return nullptr;
        // The creator is constructed from a reference to the facade, hence the null check before
        // it.
        return std::make_shared<CCstMessageCreator>(*facade, libraries, owner);
    }
};

CEngine g_engine;

// The options that the rules hide, for the model's lists (the bins an application is offered):
// a handler of its own over the description, evaluated on the current settings.
class CEngineHiddenOptions : public IHiddenOptionSource
{
public:
    bool GetHiddenOptions(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                          const char* feature, std::vector<std::string>* options) override
    {
        if (!description || !manager || !feature || !options) return false;
        // No exception leaves this method: one thrown while rules are evaluated or lists are built
        // becomes a plain false.
        try {
            const std::unique_ptr<CCstHandler> handler = CCstHandler::CreateInstance(description, manager);
            if (!handler) return false;
            CCstOptionsInfo levels;
            if (!handler->GetOptionConstraints(nullptr, 0, feature, &levels)) return false;
            std::vector<std::string> hidden;
            for (const CCstOptionLevel& level : levels.GetList())
                if (level.level == kCstHide) hidden.push_back(level.option);
            // In the feature's option order where the model lists them.
            std::vector<std::string> order;
            // If the names cannot be read or there are none, the hidden options keep the order in
            // which the handler reported them.
            if (manager->GetOptionNames(feature, order, 0) == S_OK && !order.empty()) {
                std::vector<std::string> ordered;
                for (const std::string& option : order)
                    if (std::find(hidden.begin(), hidden.end(), option) != hidden.end())
                        ordered.push_back(option);
                // Hidden options that the model does not list would otherwise be lost. With X, C,
                // A hidden and the order A, B, C, the result is A, C, X.
                for (const std::string& option : hidden)
                    if (std::find(ordered.begin(), ordered.end(), option) == ordered.end())
                        ordered.push_back(option);
                hidden = std::move(ordered);
            }
            // Appends, so entries the caller already had stay in front. The returns of false above
            // come before this and leave options as it was.
            options->insert(options->end(), hidden.begin(), hidden.end());
            return true;
        } catch (...) {
            return false;
        }
    }
};

CEngineHiddenOptions g_hiddenOptions;

} // namespace

// The registered objects have static storage, so their addresses stay valid after this returns. A
// second call sets the same addresses again.
void InstallConstraintEngine()
{
    SetCstMacroEvaluator(&g_evaluator);
    SetCstEngine(&g_engine);
    SetHiddenOptionSource(&g_hiddenOptions);
}

bool EvaluateMacroReference(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                            const std::string& macro, const std::string& feature,
                            std::list<std::string>* options)
{
    if (!description) return false;
    // The access and the view live only for this call. That is enough, because the overload below
    // destroys its target before it returns.
    CDXDAccess access(description);
    CCstDMM view(manager);
    return EvaluateMacroReference(&access, &view, macro, feature, options);
}

bool EvaluateMacroReference(CDXDAccess* access, CCstDMM* view, const std::string& macro,
                            const std::string& feature, std::list<std::string>* options)
{
    if (!options) return false;
    const std::unique_ptr<CTarget> target = CTarget::Create(feature, macro, access, view);
    // Create also accepts texts that are no macro reference, such as ".A"; the cast refuses those.
    // It gives null for a null target too, so a text that could not be parsed ends here as well.
    auto* reference = dynamic_cast<CTarget_Macro*>(target.get());
    if (!reference) return false;
    // The macro starts from the options the caller passed in and works on a copy. They are
    // replaced only after EvaluateList succeeds, so a failure leaves them unchanged.
    CTarget::COptionList list(options->begin(), options->end());
    if (!reference->EvaluateList(list)) return false;
    options->assign(list.begin(), list.end());
    return true;
}

} // namespace Zqpf
