/*
 * Decides whether a job's start has to ask for account details, and runs the dialog that asks.
 * OpenEnterUserDetailsDialog gets the dialog from the display factory, opens it through a command
 * and turns every ending but IDOK into IDCANCEL with a message. While a hook is set, registered
 * tables make the factory build a small dialog whose Open calls it. The process shares one hook,
 * guarded by a mutex held just to store or copy it.
 */
#include "ui/docevent/jobstart/user_details_dialog.h"

#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/CDspCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/CPaperInfo.h"

#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/reset.h"
#include "platform/window.h"

#include <mutex>
#include <stdexcept>

namespace Zqpf {

namespace {

// The kind of settings transfer that stores what a dialog confirmed for the printer.
constexpr INT kTransferConfirmed = 4;

std::mutex& HookLock()
{
    static std::mutex lock;
    return lock;
}

UserDetailsDialogHook& Hook()
{
    static UserDetailsDialogHook hook;
    return hook;
}

// The user-details dialog as the hook plays it.
class CDspDlg_EnterUserDetails : public CDspDlg
{
public:
    // The display object is made without the layout's entry, which the sheets' dialog brings:
    // the hook gets the data manager itself.
    CDspDlg_EnterUserDetails(CSystemUIInfo* info, IDataMgr* data, UserDetailsDialogHook hook)
        : CDspDlg(info, nullptr, kUserDetailsDialog, true), m_hookData(data), m_hook(std::move(hook))
    {
    }

    INT_PTR Open() override { return m_hookData ? m_hook(*m_hookData) : -1; }

private:
    IDataMgr* m_hookData;
    UserDetailsDialogHook m_hook;
};

std::unique_ptr<CDspDlg> MakeHookedDialog(const CDisplayRequest& request)
{
    // The dialog runs its own copy of the hook, taken under the lock, so the hook may itself set
    // or remove the hook without a deadlock.
    UserDetailsDialogHook hook;
    {
        const std::lock_guard<std::mutex> hold(HookLock());
        hook = Hook();
    }
    // SetUserDetailsDialogHook empties the hook before it unregisters the tables, so a lookup in
    // between can arrive here without one.
    if (!hook || !request.data) return nullptr;
    return std::make_unique<CDspDlg_EnterUserDetails>(request.owner, request.data, std::move(hook));
}

constexpr CDialogRow kHookedDialog[] = {{kUserDetailsDialog, &MakeHookedDialog}};
const CDisplayTables kHookedTables{{}, kHookedDialog, {}};

// The constant exists for the call in its initialiser, which adds the reset action during static
// initialisation.
const bool kRegistered = (PlvAddResetHook([] { SetUserDetailsDialogHook(nullptr); }), true);

// The dialog of the factory; null (and nothing left of it) when it cannot be made.
std::unique_ptr<CDspDlg> MakeUserDetailsDialog(CSystemUIInfo& info, IDataMgr& data)
{
    try {
        return CDspCreator().CreateDialog(&info, &data, true, kUserDetailsDialog);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}

} // namespace

void SetUserDetailsDialogHook(UserDetailsDialogHook hook)
{
    // Tested before the move below, which leaves the parameter in an unspecified state.
    const bool set = static_cast<bool>(hook);
    {
        const std::lock_guard<std::mutex> hold(HookLock());
        Hook() = std::move(hook);
    }
    if (set)
        RegisterDisplayTables(&kHookedTables);
    else
        UnregisterDisplayTables(&kHookedTables);
}

bool IsAccountPopupRequired(IDeviceModelMgr& model, const std::string& jobType)
{
    std::string mode;
    if (model.GetOptionString("AccountMode", mode) != S_OK) return false;
    if (!IsOptionSelected(&model, mode == "Administrator" ? "AccountPopup_Admin" : "AccountPopup_User", "On"))
        return false;
    std::string selection, accounting;
    (void)model.GetOptionString("AccountIDSelection", selection);
    (void)model.GetOptionString("SelectAccountingID", accounting);
    // With "UserID_AccountID" and accounting "None" no job type asks. A fax is also spared by
    // "BillingID" or by accounting "None" alone: "BillingID" gives false for "Fax" but true for
    // another type.
    if (selection == "UserID_AccountID" && accounting == "None") return false;
    if (jobType == "Fax") return selection != "BillingID" && accounting != "None";
    return true;
}

INT_PTR OpenEnterUserDetailsDialog(IDataMgr& data, const std::u16string& stringLibraries, HWND owner)
{
    // Declared before the dialog, which is given its address, so that it is destroyed after the
    // dialog.
    CPrintingUIInfo info(data.GetContext());
    const std::unique_ptr<CDspDlg> dialog = MakeUserDetailsDialog(info, data);
    INT_PTR result = IDCANCEL;
    if (dialog) {
        dialog->SetContextObject(owner);
        result = static_cast<INT_PTR>(CUICmd_OpenDlg(dialog.get(), &data).Execute());
        if (result == IDOK && !IsProtectedModeProcess())
            (void)data.TransferSettings(data.GetContext(), kTransferConfirmed);
    }
    if (result != IDOK) {
        // Whatever else ended it, the details were not confirmed.
        result = IDCANCEL;
        CCstMessage_76 message(data, stringLibraries, owner);
        (void)message.Show();
    }
    return result;
}

} // namespace Zqpf
