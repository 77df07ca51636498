#pragma once
// The user-details pop-up of a job's start, and the helpers the print-time checks share.
//
// The pop-up "DLG_D030_EnterUserDetails" is made by the one display factory (CDspCreator) and
// opened behind a settings backup. Its test seam: while a user-details hook is set, the
// factory's tables give that name a dialog whose Open runs the hook, which acts as the user (it
// sees the data manager, may set settings through it, and answers IDOK or IDCANCEL), in place of
// the dialog the sheets' table gives it. The hook is per process (tests set it;
// PlvResetProcessState removes it) and runs on the thread that opens the dialog, with no lock
// held.

#include "ui/controls/display/CDspTab.h"

#include "platform/types.h"

#include <functional>
#include <memory>
#include <string>

namespace Zqpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

inline constexpr const char* kUserDetailsDialog = "DLG_D030_EnterUserDetails";

using UserDetailsDialogHook = std::function<INT_PTR(IDataMgr& data)>;
// Sets the hook (an empty one removes it and gives the name back to the sheets' table).
void SetUserDetailsDialogHook(UserDetailsDialogHook hook);

// Whether the job's start asks the user's account details ("Form" for the form-registration
// command).
bool IsAccountPopupRequired(IDeviceModelMgr& model, const std::string& jobType);

// Runs the user-details dialog with the settings backed up and, on Cancel, restored; IDOK
// writes the settings back for the printer (not in a protected browser process). Shows message
// 76 when the dialog could not be made (the layout has none of that name, for instance) or was
// not confirmed. IDOK, or IDCANCEL.
INT_PTR OpenEnterUserDetailsDialog(IDataMgr& data, const std::u16string& stringLibraries, HWND owner);

} // namespace Zqpf
