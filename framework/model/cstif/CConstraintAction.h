#pragma once
// CConstraintAction: what carrying out the outcome of a constraint check does.
//
// The constraint handler checks an option change and answers an action object for the
// strongest rule action that fired (ICstHandler::CreateConstraintAction); the caller executes
// it once and deletes it. Executing computes the final settings of the change, asks or informs
// the user through constraint messages where the action calls for it, and writes the settings
// into the model. The concrete actions belong to the constraint engine, the layer above the
// model; the model's data-manager facade executes them through this base.
//
// The model, the why-information, the handler and the message creator are borrowed for the
// call. One thread at a time.

#include "platform/types.h"

#include <list>

namespace Zqpf {

class CCstMessageCreator;
class CWhyCstInfo;
class ICstHandler;
class IDeviceModelMgr;
struct CSolution;

class CConstraintAction
{
public:
    // `type` is the rule action value that chose the action.
    explicit CConstraintAction(INT type) : m_type(type) {}
    virtual ~CConstraintAction() = default;

    // Carries out the change of `feature` to `option`, with messages made by `messages`; true
    // when the option was applied.
    virtual bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                         ICstHandler* handler, CCstMessageCreator* messages) = 0;
    // The same without any message.
    virtual bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                                ICstHandler* handler) = 0;
    // Sets each pair in order in the model (SetOptionString); the single results are not
    // checked. True.
    virtual bool ApplySolutions(IDeviceModelMgr* model, const std::list<CSolution>& solutions);

    INT GetType() const { return m_type; }

private:
    INT m_type;
};

} // namespace Zqpf
