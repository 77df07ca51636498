// The settings a job type cannot do without, checked when a tab is validated and after a tab's
// queued work ran: a mailbox job needs a mailbox (and, retrieved by hand, a document name), a
// sample or secure job a user ID, a secure job a pass code of the printer's fewest digits, a form
// job a form name. The first gap found is told with its message, and the dialog that holds the
// missing value opens with the focus on its box.

#include "ui/controls/display/display_support.h"

#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <memory>
#include <string>

namespace Zqpf {

namespace {

// The text of the document name's message.
constexpr UINT kDocNameText = 12300;

std::string TextOf(IDataMgr* data, const char* feature)
{
    std::string value;
    if (FAILED(data->GetOptionString(feature, value))) value.clear();
    return value;
}

bool IsSecureOrSampleDialog(const std::string& dialog)
{
    return dialog == "DLG_D002_SecurePrint" || dialog == "DLG_D003_SamplePrint";
}

} // namespace

void OpenRequiredSettingDialog(IDataMgr* data, CSystemUIInfo* owner, HWND window,
                               const std::string& dialogName, const std::string& controlName)
{
    if (!data) return;
    const bool permission = !owner || owner->canChange;
    const bool jobTypeCommand = IsSecureOrSampleDialog(dialogName) && TextOf(data, "PDLKind") == "KVL" &&
                                IsSampleOrSecureDefaultJobType(data);
    INT kind = 0;
    const bool focusKnown = FindLayoutKind(data, controlName, kind);
    (void)OpenDialogByName(owner, data, permission, dialogName, window,
                           [&](CDspDlg& dialog) -> std::unique_ptr<CUICmd_OpenDlg> {
                               if (focusKnown) dialog.SetInitialFocusItem(controlName);
                               if (jobTypeCommand)
                                   return std::make_unique<CUICmd_OpenDlg_JobType>(&dialog, data, dialogName);
                               return std::make_unique<CUICmd_OpenDlg>(&dialog, data);
                           });
}

bool CheckJobTypeRequiredSettings(IDataMgr* data, CSystemUIInfo* owner, HWND window)
{
    if (!data) return true;
    std::u16string libraries;
    if (!data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    const std::string jobType = TextOf(data, "JobType");
    if (jobType == "SaveToMailBox") {
        INT mailbox = 0;
        if (FAILED(data->GetOptionInt("MailboxNumber", mailbox))) return false;
        if (mailbox == 0) {
            (void)CCstMessage_42_forNullMailboxNumber(*data, libraries, window)
                .ShowMessage("JobType", jobType);
            OpenRequiredSettingDialog(data, owner, window, "DLG_D005_SaveToMailbox",
                                      "EDT_D005_MailboxNumber");
            return false;
        }
        if (TextOf(data, "RetrieveDocType") == "Manual" && TextOf(data, "RetrieveDocName").empty()) {
            (void)CCstMessage_42_forNullDocName(*data, libraries, window)
                .ShowMessage(kDocNameText, "RetrieveDocType");
            OpenRequiredSettingDialog(data, owner, window, "DLG_D005_SaveToMailbox",
                                      "EDT_D005_RetrieveDocName");
            return false;
        }
        return true;
    }
    if (jobType == "SamplePrint" || jobType == "SecurePrint") {
        const bool secure = jobType == "SecurePrint";
        const char* dialog = secure ? "DLG_D002_SecurePrint" : "DLG_D003_SamplePrint";
        if (TextOf(data, "SecurePrintUserID").empty()) {
            (void)CCstMessage_07_forNullUserID(*data, libraries, window).ShowMessage("JobType", jobType);
            OpenRequiredSettingDialog(data, owner, window, dialog,
                                      secure ? "EDT_D002_SecurePrintUserID" : "EDT_D003_SecurePrintUserID");
            return false;
        }
        if (!secure) return true;
        const int minimum = GetMinPasscodeDigits(data);
        const size_t length = Utf8ToWString(TextOf(data, "SecurePrintPasscode")).size();
        if (length < static_cast<size_t>(minimum < 0 ? 0 : minimum)) {
            (void)CCstMessage_55(*data, libraries, window).ShowMessage("SecurePrintPasscode", minimum);
            OpenRequiredSettingDialog(data, owner, window, dialog, "EDT_D002_SecurePrintPasscode");
            return false;
        }
        return true;
    }
    if (jobType == "Form" && TextOf(data, "FormName").empty()) {
        (void)CCstMessage_41(*data, libraries, window, "FormName").Show();
        OpenRequiredSettingDialog(data, owner, window, "DLG_D047_CreateBackgroundForm", "EDT_D047_FormName");
        return false;
    }
    return true;
}

} // namespace Zqpf
