#pragma once
// ICstHandler: the constraint handler as the settings model and the user interface reach it.
//
// A constraint handler is made over one device description and one device model manager and
// answers four kinds of question about the description's rules between options:
//   - checks: what happens when a feature takes an option (CheckOption, into a CWhyCstInfo);
//   - changes: every (feature, option) pair that setting a feature brings about once each rule
//     that fires is followed, forced rules included (ChangeOption, into a CFinalSolutionsInfo);
//   - display levels: the levels of whole features and of the options of a feature, so that
//     controls can dim, hide or mark them (the levels are the action values of cst_levels.h);
//   - macro lists: the options a constraint macro yields (EvaluateMacro).
// No operation ever writes the settings: a check only fills the handler's trial overlay, which
// the checks with reset and every change clear again.
//
// The handler itself belongs to the constraint engine, a layer above the model; the model
// creates one through the factory the engine lends (CreateCstHandler below). The two leading
// arguments of the check operations are reserved: callers pass null and 0, the handler only
// hands them on. A handler is used on one thread; it takes no lock. The virtual operations keep
// their declaration order.

#include "framework/model/cst_levels.h"

#include "platform/types.h"

#include <list>
#include <string>

namespace Zqpf {

class CCstDMM; // the engine's trial view of the model
class CConstraintAction;
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CDeviceDescription_PlugIn;
class CFinalSolutionsInfo;
class CWhyCstInfo;
class IDeviceModelMgr;

class ICstHandler
{
public:
    virtual ~ICstHandler() = default;

    // 1. The whole-feature levels of the normal and the forced rules whose conditions hold,
    // added to *features; true.
    virtual bool GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) = 0;
    // 2. The features hidden by hide rules (sets of one whole-feature HIDE rule), found at the
    // first call and kept; *features points at the handler's record. True.
    virtual bool GetHiddenFeatures(CCstFeaturesInfo** features) = 0;
    // 3. The levels of the options of `feature` whose rules' conditions hold, added to
    // *options; true.
    virtual bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                                      CCstOptionsInfo* options) = 0;
    // 4. Tests `feature` taking `option`: the forced rules, then, unless they gave an action,
    // the normal rules, into *why. With `reset` the trial overlay is cleared afterwards; without
    // it the tested feature stays in the overlay with its earlier option. True.
    virtual bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why, bool reset) = 0;
    // 5. Like CheckOption with reset, over both lists always, recording the switch values the
    // constraint macros read. True.
    virtual bool CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature,
                                         const char* option, CWhyCstInfo* why) = 0;
    // 6. CheckOption with reset.
    virtual bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                     CWhyCstInfo* why)
    {
        return CheckOption(reserved1, reserved2, feature, option, why, true);
    }
    // 7. The final solutions of setting `feature` to `option` into *solutions (see the
    // handler); true when the requested pair survives in them, false when the change is
    // refused or a forced rule replaced the requested option.
    virtual bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                              CFinalSolutionsInfo* solutions) = 0;
    // 8. Refills the handler's cached feature levels over the current settings.
    virtual bool RefreshFeatureConstraints() = 0;
    // 9. The level of `feature` in that cache; 0 when it is not listed.
    virtual INT GetFeatureConstraintLevel(const char* feature) = 0;
    // 10. The options the macro reference `macro` ("@" and a macro name) yields for `feature`,
    // appended to *options; false when the text is no macro reference or the macro yields no
    // result.
    virtual bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) = 0;
    // 11. Checks `feature` taking `option` into *why and creates the action object of the
    // answer (owned by the caller).
    virtual CConstraintAction* CreateConstraintAction(const char* feature, const char* option,
                                                      CWhyCstInfo* why) = 0;
    // 12. The handler's trial view (owned by the handler).
    virtual CCstDMM* GetCstDMM() = 0;
    // 13. False for the actions that refuse a change (6, 9, 10 and unknown values).
    virtual bool IsChangeAllowed(INT action) = 0;
};

// The engine's factory: a new handler over the description and the manager (the caller owns
// it), or null when none can be made.
using CstHandlerFactory = ICstHandler* (*)(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

// Lends the process the engine's factory, or withdraws it with null. Called once when a plug-in
// starts, before any model asks for a handler. Cleared by PlvResetProcessState().
void SetCstHandlerFactory(CstHandlerFactory factory);
// A new handler from the lent factory; null without a factory or without a description or
// manager.
ICstHandler* CreateCstHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager);

} // namespace Zqpf
