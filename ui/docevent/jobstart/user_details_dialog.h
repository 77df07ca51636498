#pragma once
// The user-details pop-up of a job's start, and the helpers the print-time checks share.
//
// CDspCreator is the factory of the dialogs that print time opens outside a property sheet.
// Until the sheets' own dialogs come it makes one: "DLG_D030_EnterUserDetails", a display
// object whose Open runs the process's user-details hook, which acts as the user (it sees the
// data manager, may set settings through it, and answers IDOK or IDCANCEL). Without a hook
// nobody could answer the dialog (the main job: nobody sits at this screen), so the factory
// makes none, which the job start takes as a dialog that could not be made.
//
// The hook is per process (tests and the host set it; PlvResetProcessState removes it) and runs
// on the thread that opens the dialog, with no lock held.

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
// Sets the hook (an empty one removes it).
void SetUserDetailsDialogHook(UserDetailsDialogHook hook);

class CDspCreator
{
public:
    CDspCreator() = default;

    // The display object of `layoutName` used as a dialog, or null when this factory makes no
    // dialog of that name (or cannot now: see above). `flag` is the parent's flag.
    std::unique_ptr<CDspDlg> CreateDialog(CSystemUIInfo* info, IDataMgr* data, INT flag,
                                          const std::string& layoutName);
};

// Whether the job's start asks the user's account details ("Form" for the form-registration
// command).
bool IsAccountPopupRequired(IDeviceModelMgr& model, const std::string& jobType);

// Runs the user-details dialog with the settings backed up and, on Cancel, restored; IDOK
// writes the settings back for the printer (not in a protected browser process). Shows message
// 76 when the dialog could not be made or was not confirmed. IDOK, IDCANCEL, or IDCANCEL when
// the dialog could not be made.
INT_PTR OpenEnterUserDetailsDialog(IDataMgr& data, const std::u16string& stringLibraries, HWND owner);

} // namespace Zqpf
