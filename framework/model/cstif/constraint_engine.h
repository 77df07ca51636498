#pragma once
// What the constraint engine lends the settings model.
//
// The engine sits above the settings model and reads it, so the model cannot make the
// engine's objects itself. Beside its handlers (ICstHandler) and actions (CConstraintAction),
// which the model calls through their interfaces, the model needs the engine to make a handler
// for a description, to make the handler that re-chooses the output bin, to run a change with
// the engine's pass over locked settings, and to make the factory of constraint messages. The
// engine lends these once per process (SetCstEngine), as it lends its macro evaluator
// (constraint_macros.h).
//
// Until an engine is lent there is no constraint handler: the model answers as it does when a
// handler cannot be made (the print preparation fails, every constraint level is below the
// limit, a change through the engine does nothing).

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCstMessageCreator;
class CDeviceDescription_PlugIn;
class CFinalSolutionsInfo;
class ICstHandler;
class IDataMgr;
class IDeviceModelMgr;

class ICstEngine
{
public:
    virtual ~ICstEngine() = default;

    // A new handler over the rules of `description` and the settings of `manager` (both
    // borrowed and outliving it), owned by the caller; null when it cannot be made.
    virtual std::unique_ptr<ICstHandler> CreateHandler(CDeviceDescription_PlugIn* description,
                                                       IDeviceModelMgr* manager) = 0;
    // A handler that wraps `handler` and whose ChangeOption (with an empty feature and option)
    // proposes ("OutputBin", bin) when the current settings call for another output bin than
    // the current one; null when it cannot be made.
    virtual std::unique_ptr<ICstHandler> CreateOutputBinHandler(ICstHandler* handler,
                                                                IDeviceModelMgr* manager) = 0;
    // The handler's ChangeOption followed by the engine's pass over settings the administrator
    // locked; the filled record is what callers rely on.
    virtual bool ApplyChange(ICstHandler* handler, PVOID reserved1, INT reserved2, const char* feature,
                             const char* option, CFinalSolutionsInfo* solutions) = 0;
    // The factory of the constraint messages that actions show: texts from the string
    // libraries `libraries`, message boxes owned by `owner`, settings read through `facade`.
    virtual std::shared_ptr<CCstMessageCreator>
    CreateMessageCreator(IDataMgr* facade, const std::u16string& libraries, HWND owner) = 0;
};

// Lends the process its engine (not owned; it must outlive every model that uses it), or
// withdraws it with null. Cleared by PlvResetProcessState().
void SetCstEngine(ICstEngine* engine);
ICstEngine* GetCstEngine();

} // namespace Zqpf
