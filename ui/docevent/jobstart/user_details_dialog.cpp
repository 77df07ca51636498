#include "ui/docevent/jobstart/user_details_dialog.h"

#include "ui/controls/commands/CUICommand.h"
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

const bool kRegistered = (PlvAddResetHook([] {
                              const std::lock_guard<std::mutex> hold(HookLock());
                              Hook() = nullptr;
                          }),
                          true);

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

} // namespace

void SetUserDetailsDialogHook(UserDetailsDialogHook hook)
{
    const std::lock_guard<std::mutex> hold(HookLock());
    Hook() = std::move(hook);
}

std::unique_ptr<CDspDlg> CDspCreator::CreateDialog(CSystemUIInfo* info, IDataMgr* data, INT,
                                                   const std::string& layoutName)
{
    if (layoutName != kUserDetailsDialog || !data) return nullptr;
    UserDetailsDialogHook hook;
    {
        const std::lock_guard<std::mutex> hold(HookLock());
        hook = Hook();
    }
    if (!hook) return nullptr;
    return std::make_unique<CDspDlg_EnterUserDetails>(info, data, std::move(hook));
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
    if (selection == "UserID_AccountID" && accounting == "None") return false;
    if (jobType == "Fax") return selection != "BillingID" && accounting != "None";
    return true;
}

INT_PTR OpenEnterUserDetailsDialog(IDataMgr& data, const std::u16string& stringLibraries, HWND owner)
{
    CPrintingUIInfo info(data.GetContext());
    std::unique_ptr<CDspDlg> dialog = CDspCreator().CreateDialog(&info, &data, 1, kUserDetailsDialog);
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
