#pragma once
// Constraint macros as the settings model asks for them.
//
// A description may restrict a feature's options, or name a value, by a constraint macro: a
// reference "@" + macro name (for instance "@CM_PaperSize" restricts the options of
// "PaperSize"), evaluated by the constraint engine against the current settings into a list of
// option keywords. The engine sits above the settings model and reads it, so the model cannot
// call it directly: the engine lends the model its evaluator once per process
// (SetCstMacroEvaluator), and the feature objects and the device model manager evaluate
// macros through EvaluateConstraintMacro.
//
// Until an evaluator is lent, no text names a macro: EvaluateConstraintMacro answers false and
// every caller takes the options unrestricted and the texts as they stand, exactly as for a
// description without macros.

#include <list>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// What the constraint engine offers the model: the evaluation of one macro reference.
class ICstMacroEvaluator
{
public:
    virtual ~ICstMacroEvaluator() = default;
    // Evaluates `macro` ("@" and a macro name) against the settings of `manager`, read through
    // the macros of `description`; `feature` is the context of the reference (may be empty).
    // True when the text names a macro of the description: its option keywords are appended to
    // *options. False, with *options unchanged, when it names none. Never throws.
    virtual bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                                         const char* macro, const char* feature,
                                         std::list<std::string>* options) = 0;
};

// Lends the process its evaluator (not owned; it must outlive every model that uses it), or
// withdraws it with null. Meant to be called once when a plug-in starts, before any model is
// built. Cleared by PlvResetProcessState().
void SetCstMacroEvaluator(ICstMacroEvaluator* evaluator);
ICstMacroEvaluator* GetCstMacroEvaluator();

// The lent evaluator's answer for the macro reference; false without an evaluator, or when an
// argument is null.
bool EvaluateConstraintMacro(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                             const char* macro, const char* feature, std::list<std::string>* options);

} // namespace Zqpf
