#pragma once
// The constraint actions: what carrying out a checked option change does, by the action value
// of the strongest rule that fired (see CConstraintAction.h for the interface).
//
//   value     class                               Execute                      ExecuteQuietly
//   0, 5      CConstraintAction_Normal            sets the option directly     the same
//   1         CConstraintAction_SilentChange      the change, no message       the change
//   2         CConstraintAction_Change            the change, then reported    the change
//   3         CConstraintAction_SelectionChange   confirmed first when the     the change
//                                                 warning display is on
//   4         CConstraintAction_Selection         always confirmed first       the change
//   6         CConstraintAction_NotAllow          the refusal shown; false     false
//   7 to 10,  CConstraintAction_NoSolution        false, nothing shown or      false
//   any other                                     written
//
// The change (ExecuteQuietly, and the first steps of Execute for 1 to 4) computes the final
// solutions through the handler's change with the pass over settings the administrator locked
// (CCstHandler::ApplyChange) and writes them. When the change is refused it writes nothing,
// except the fallback that the locked-settings pass chose (a paper size the locks allow), and
// Execute then shows "WARNING_115" (a locked installable option) or "WARNING_113" when the
// pass asked for a warning. The warning display is on when "WarningDisplaying" reads "Show".
//
// A confirmation the user declines, one whose box fails (a failed box answers 0, no consent),
// and one that cannot be asked because no message could be made, refuse the change: nothing is
// written. A report (CHANGE) or a warning that cannot be made is left out.
//
// Controls that derive actions of their own reuse SetDirectly and ComputeChange. An action is
// made for one change, executed once and deleted; it keeps nothing but its type. The model, the
// why-information, the handler and the message creator are borrowed (the creator may be null:
// then nothing is shown). One thread at a time.

#include "framework/model/cstif/CConstraintAction.h"

#include <memory>

namespace Zqpf {

class CFinalSolutionsInfo;

// A new action for the rule action value `action` (the table above), owned by the caller; null
// only when it cannot be allocated.
std::unique_ptr<CConstraintAction> CreateConstraintActionFor(INT action);

class CConstraintAction_Engine : public CConstraintAction
{
public:
    using CConstraintAction::CConstraintAction;

    // Sets `feature` to `option` in the model: true when that succeeded.
    static bool SetDirectly(const char* feature, const char* option, IDeviceModelMgr* model);
    // The final solutions of the change into *solutions (CCstHandler::ApplyChange); when it is
    // refused and the locked-settings pass chose a replacement, that replacement is written.
    // Whether the change may be applied as *solutions says.
    bool ComputeChange(const char* feature, const char* option, IDeviceModelMgr* model, ICstHandler* handler,
                       CFinalSolutionsInfo* solutions);
    // The warning of a refused change, when the locked-settings pass asked for one.
    static void ShowLockedWarning(const CFinalSolutionsInfo& solutions, CCstMessageCreator* messages);
};

class CConstraintAction_Normal : public CConstraintAction_Engine
{
public:
    using CConstraintAction_Engine::CConstraintAction_Engine;
    bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                 ICstHandler* handler, CCstMessageCreator* messages) override;
    bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                        ICstHandler* handler) override;
};

// The base of the four change actions: ExecuteQuietly is the change; Execute the change with
// the message step of the type between the computation and the writes.
class CConstraintAction_ChangeBase : public CConstraintAction_Engine
{
public:
    using CConstraintAction_Engine::CConstraintAction_Engine;
    bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                 ICstHandler* handler, CCstMessageCreator* messages) override;
    bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                        ICstHandler* handler) override;

protected:
    // The message step of the type before the solutions are written: false stops the change.
    virtual bool AskOrReport(const char* feature, const char* option, IDeviceModelMgr* model,
                             CWhyCstInfo* why, const CFinalSolutionsInfo& solutions,
                             CCstMessageCreator* messages) = 0;
};

class CConstraintAction_SilentChange : public CConstraintAction_ChangeBase
{
public:
    CConstraintAction_SilentChange();

protected:
    bool AskOrReport(const char*, const char*, IDeviceModelMgr*, CWhyCstInfo*, const CFinalSolutionsInfo&,
                     CCstMessageCreator*) override;
};

class CConstraintAction_Change : public CConstraintAction_ChangeBase
{
public:
    CConstraintAction_Change();

protected:
    bool AskOrReport(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                     const CFinalSolutionsInfo& solutions, CCstMessageCreator* messages) override;
};

class CConstraintAction_SelectionChange : public CConstraintAction_ChangeBase
{
public:
    CConstraintAction_SelectionChange();

protected:
    // For the actions of controls that derive from it and carry the rules' own action value.
    explicit CConstraintAction_SelectionChange(INT type);
    bool AskOrReport(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                     const CFinalSolutionsInfo& solutions, CCstMessageCreator* messages) override;
};

class CConstraintAction_Selection : public CConstraintAction_ChangeBase
{
public:
    CConstraintAction_Selection();

protected:
    bool AskOrReport(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                     const CFinalSolutionsInfo& solutions, CCstMessageCreator* messages) override;
};

class CConstraintAction_NotAllow : public CConstraintAction_Engine
{
public:
    CConstraintAction_NotAllow();
    bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                 ICstHandler* handler, CCstMessageCreator* messages) override;
    bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                        ICstHandler* handler) override;
};

class CConstraintAction_NoSolution : public CConstraintAction_Engine
{
public:
    using CConstraintAction_Engine::CConstraintAction_Engine;
    bool Execute(const char* feature, const char* option, IDeviceModelMgr* model, CWhyCstInfo* why,
                 ICstHandler* handler, CCstMessageCreator* messages) override;
    bool ExecuteQuietly(const char* feature, const char* option, IDeviceModelMgr* model,
                        ICstHandler* handler) override;
};

} // namespace Zqpf
