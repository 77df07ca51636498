#pragma once
// ICstHandler: the constraint handler as the settings model calls it.
//
// The constraint handler applies the rules of the device description between options: it
// checks what happens if a feature takes an option (a why-information record), computes the
// settings a change results in (a final-solutions record), reports the constraint levels of
// features and options (so that controls can dim, hide or mark them) and evaluates constraint
// macros. The engine lives in the layer above the settings model and implements this
// interface; the model, the layout checks and the data-manager facade reach it only through
// it. Handlers that wrap another one (to replace single operations for one control or task)
// implement it too.
//
// The two leading arguments of the check operations (a pointer and an integer) are reserved:
// callers pass null and 0 and the handler only hands them on. A check never changes the
// model. The virtual operations keep their declaration order; the engine's further
// operations follow them. Not synchronised: one thread at a time.

#include "platform/types.h"

#include <list>
#include <memory>
#include <string>

namespace Zqpf {

class CConstraintAction;
class CCstDMM; // the engine's trial view of the settings
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CFinalSolutionsInfo;
class CWhyCstInfo;

class ICstHandler
{
public:
    virtual ~ICstHandler() = default;

    // 1. The whole-feature levels of the normal and forced rules into *features; true.
    virtual bool GetFeatureConstraints(PVOID reserved1, INT reserved2, CCstFeaturesInfo* features) = 0;
    // 2. The features that hide rules hide; *features points at information the handler owns.
    virtual bool GetHiddenFeatures(CCstFeaturesInfo** features) = 0;
    // 3. The levels of the options of `feature` into *options (level 5 on an option: hidden).
    virtual bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature,
                                      CCstOptionsInfo* options) = 0;
    // 4. What setting `feature` to `option` would do, into *why: the forced rules, then (when
    // they give no action) the normal rules. With `reset` the trial options are cleared after.
    virtual bool CheckOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why, bool reset) = 0;
    // 5. CheckOption over both lists, with the values of the description's switches recorded.
    virtual bool CheckOptionWithSwitches(PVOID reserved1, INT reserved2, const char* feature,
                                         const char* option, CWhyCstInfo* why) = 0;
    // 6. CheckOption with the reset flag set.
    virtual bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                                     CWhyCstInfo* why)
    {
        return CheckOption(reserved1, reserved2, feature, option, why, true);
    }
    // 7. The settings that result from setting `feature` to `option` when every rule that
    // fires is followed, into *solutions; whether the requested option survives. The
    // pseudo-change ("Printing", "START") asks for the settings a job needs.
    virtual bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                              CFinalSolutionsInfo* solutions) = 0;
    // 8. Evaluates every rule afresh into the handler's own results (the levels of
    // GetFeatureConstraintLevel).
    virtual bool RefreshFeatureConstraints() = 0;
    // 9. The level the last refresh recorded for `feature`; 0 when it recorded none.
    virtual INT GetFeatureConstraintLevel(const char* feature) = 0;
    // 10. Appends the option keywords that the constraint macro `macro` ("@" and its name)
    // yields in the context of `feature` (may be empty); false when the text names no macro.
    virtual bool EvaluateMacro(const char* macro, const char* feature, std::list<std::string>* options) = 0;
    // 11. Checks the option into *why and answers the action that carries out its outcome,
    // owned by the caller (null only when none can be made).
    virtual std::unique_ptr<CConstraintAction> CreateConstraintAction(const char* feature, const char* option,
                                                                      CWhyCstInfo* why) = 0;
    // 12. The handler's trial view of the settings (owned by the handler; null for a handler
    // without one).
    virtual CCstDMM* GetCstDMM() = 0;
    // 13. Whether an action lets a change through: false for the refusing actions 6, 9 and 10
    // and for any value outside the action table (an unknown action refuses).
    virtual bool IsChangeAllowed(INT action) = 0;
};

} // namespace Zqpf
