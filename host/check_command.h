#pragma once
// The main job's constraint check: what setting one feature of the sample printer to an option
// does under the description's rules.
//
//   plvhost --check Feature=Option
//
// The settings model is bound as for the user's printing preferences (sample_settings.h), so the
// check starts from the current settings (values set with --set count), and a constraint
// handler is made over it. The command prints:
//   - the action of the check: the strongest action of the rules that fire (the forced rules
//     first; the normal ones unless a forced rule decided), by its word and value, and what it
//     means for the change;
//   - the message of the rule that fired last, as the string library gives it, with its
//     reference;
//   - the reasons: the other settings that made the rules fire, and the values of the switches
//     the description's macros read;
//   - the changes the rules ask for;
//   - the resulting changes: every (feature, option) pair the change brings about once every rule
//     that fires is followed, forced rules included, or that the change is refused.
// Nothing is written: a check and a change only try the settings. The events "AllProp=OPEN" (a
// settings sheet opens) and "Printing=START" (printing starts) can be checked as well.

#include <string>

namespace Zqpf {
class CDeviceModelMgr;
}

namespace plvhost {

// Why the description's rules refuse `feature`=`option` with the settings as the model now
// holds them (a rule that does not allow the option fires): its message as the string library
// gives it. Empty when no rule refuses it.
std::string RuleRefusal(Zqpf::CDeviceModelMgr& manager, const std::string& feature, const std::string& option);

// Checks `feature` taking `option`. 0 when the check ran (whatever it answered); 1 when the
// printer or its settings model cannot be had, or the feature or option is not one of the
// printer's (each reported on standard error).
int RunCheckCommand(const std::string& feature, const std::string& option);

} // namespace plvhost
