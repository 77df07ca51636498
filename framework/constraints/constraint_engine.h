#pragma once
// The constraint engine's services to the layers below it, and the evaluation of one macro
// reference.
//
// The settings model cannot call the engine (it sits below it), so the engine lends the model
// what it needs once per process: InstallConstraintEngine sets the macro evaluator of
// constraint_macros.h, through which the feature objects and the device model manager (and the
// job header's items) evaluate description macros. A plug-in calls it when it starts, before it
// builds a settings model; every test that wants macros answered calls it after the process
// state was reset.

#include <list>
#include <string>

namespace Zqpf {

class CCstDMM;
class CDXDAccess;
class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

// Lends the model the engine's services: the macro evaluator, the engine of
// framework/model/cstif/constraint_engine.h (ICstEngine), through which the device model manager makes
// its constraint handler, and the source of the options the rules hide
// (framework/model/features/hidden_options.h). Safe to call more than once.
void InstallConstraintEngine();

// Evaluates the macro reference `macro` ("@" and a macro name) for `feature` (may be empty)
// against the settings of `manager`, through the macros of `description`: a description
// accessor and a trial view with an empty overlay are made for the call. True when the text is
// a macro reference and the macro yields a result: its options are merged into *options (as a
// union, in order, each once). False, *options unchanged, when the text is malformed or no macro
// reference, the macro or its result is missing, or the nesting bound is reached.
bool EvaluateMacroReference(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager,
                            const std::string& macro, const std::string& feature,
                            std::list<std::string>* options);
// The same over an accessor and a trial view the caller has (the handler's own).
bool EvaluateMacroReference(CDXDAccess* access, CCstDMM* view, const std::string& macro,
                            const std::string& feature, std::list<std::string>* options);

} // namespace Zqpf
