#include "framework/constraints/constraint_engine.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/description/CDXDAccess.h"
#include "framework/model/ICstHandler.h"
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

ICstHandler* CreateHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager)
{
    return CCstHandler::CreateInstance(description, manager).release();
}

} // namespace

void InstallConstraintEngine()
{
    SetCstMacroEvaluator(&g_evaluator);
    SetCstHandlerFactory(&CreateHandler);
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
