#include "framework/constraints/constraint_engine.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/ICstHandler.h"
#include "framework/model/constraint_engine.h"
#include "framework/model/constraint_macros.h"

namespace Zqpf {

namespace {

class CEngineMacroEvaluator : public ICstMacroEvaluator
{
public:
    bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                 const char* macro, const char* feature,
                                 std::list<std::string>* options) override
    {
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
        return std::make_shared<CCstMessageCreator>(*facade, libraries, owner);
    }
};

CEngine g_engine;

} // namespace

void InstallConstraintEngine()
{
    SetCstMacroEvaluator(&g_evaluator);
    SetCstEngine(&g_engine);
}

bool EvaluateMacroReference(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                            const std::string& macro, const std::string& feature,
                            std::list<std::string>* options)
{
    if (!description) return false;
    CDXDAccess access(description);
    CCstDMM view(manager);
    return EvaluateMacroReference(&access, &view, macro, feature, options);
}

bool EvaluateMacroReference(CDXDAccess* access, CCstDMM* view, const std::string& macro,
                            const std::string& feature, std::list<std::string>* options)
{
    if (!options) return false;
    const std::unique_ptr<CTarget> target = CTarget::Create(feature, macro, access, view);
    auto* reference = dynamic_cast<CTarget_Macro*>(target.get());
    if (!reference) return false;
    CTarget::COptionList list(options->begin(), options->end());
    if (!reference->EvaluateList(list)) return false;
    options->assign(list.begin(), list.end());
    return true;
}

} // namespace Zqpf
