// The print-time steps of an application's STARTDOCPRE: the job type against the
// administrator's presets and the installed options, the job-start dialogs (fax destinations,
// secure and sample print, the accounting tool or the user-details pop-up) and the checks of the
// settings, each with its messages. A refusal answers -1, so that StartDoc fails; one on the
// user's decision also leaves ERROR_PRINT_CANCELLED as the thread's last error.

#include "ui/docevent/jobstart/accounting_tool.h"
#include "ui/docevent/jobstart/print_time_context.h"
#include "ui/docevent/jobstart/user_details_dialog.h"
#include "ui/docevent/object/CDocEvent.h"

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/jobheader/accounting_checks.h"
#include "framework/jobheader/job_type.h"
#include "framework/model/features/CFeature_Special.h"
#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/owner_file.h"


#include <cstdlib>
#include <vector>

namespace Zqpf {

namespace {

// The largest one-time destination file: the fax library's buffer less its closing zero.
constexpr DWORD kMaxFaxDestinationFile = static_cast<DWORD>(CDFaxHandlerProxy::kFaxBufferSize) - 1;

std::string OptionOf(IDeviceModelMgr& model, const char* setting)
{
    std::string text;
    return model.GetOptionString(setting, text) == S_OK ? text : std::string();
}

std::u16string WideOf(IDeviceModelMgr& model, const char* setting)
{
    std::u16string text;
    return model.GetOptionW(setting, text) == S_OK ? text : std::u16string();
}

char16_t Folded(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return char16_t(c - u'A' + u'a');
    return c == u'/' ? u'\\' : c;
}

// "FileNameOneTime" is a setting: any program that sets the driver's settings can name a file,
// whose bytes would go to the device and which would then be deleted. Only a name directly in
// the user's temporary folder is taken; the file itself is then opened once as the user's own
// (PlvOpenOwnerFileW: a regular file of one name, not a link, that no one else may write) and
// read and deleted through that one handle.
bool IsOneTimeFaxFileName(const std::u16string& path)
{
    WCHAR temp[MAX_PATH] = {};
    const DWORD tempLength = GetTempPathW(MAX_PATH, temp);
    if (tempLength == 0 || tempLength >= MAX_PATH) return false;
    std::u16string folder(temp, tempLength);
    if (folder.back() != u'\\') folder += u'\\';
    WCHAR full[MAX_PATH] = {};
    const DWORD fullLength = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (fullLength == 0 || fullLength >= MAX_PATH) return false;
    const std::u16string file(full, fullLength);
    if (file.size() <= folder.size()) return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (Folded(file[i]) != Folded(folder[i])) return false;
    for (size_t i = folder.size(); i < file.size(); ++i)
        if (file[i] == u'\\' || file[i] == u'/') return false;
    return true;
}

// The fax library asks the printer's help file and hands the printer to the extended start.
class CFaxHelp : public CDFaxHandlerProxy::IHelpProvider
{
public:
    explicit CFaxHelp(HANDLE printer) : m_info(printer) {}
    bool GetHelpFile(std::u16string& path) override { return m_info.GetHelpFile(path); }
    HANDLE GetPrinterHandle() override { return m_info.printer; }

private:
    CPrintingUIInfo m_info;
};

} // namespace

bool CDocEvent::ResolveJobType()
{
    std::string jobType;
    if (!GetJobType(jobType)) jobType = "NormalPrint";
    (void)m_jobInfo.SetItemString(CJobInfo::JobType, jobType);
    return true;
}

bool CDocEvent::GetJobType(std::string& jobType)
{
    CJobTypeChoice choice;
    const bool read = ChooseJobType(m_model, m_printer, choice);
    m_jobTypeFixed = choice.fixed;
    m_storedJobPrintedNormally = choice.storedPrintedNormally;
    m_faxPrintedNormally = choice.faxPrintedNormally;
    if (read) jobType = choice.jobType;
    return read;
}

void CDocEvent::ReportJobTypeChange()
{
    // The job goes out as printed pages rather than being kept: the user, who asked for it to
    // wait on the printer (a pass code, a proof, a mailbox), learns it before walking there.
    // A fax likewise goes out as printed pages when the printer has no fax unit to send it.
    if (m_jobInfo.GetItemString(CJobInfo::JobType) != "NormalPrint") return;
    CPrintTimeContext context(&m_model, m_description);
    if (m_storedJobPrintedNormally) {
        CCstMessage_StoredJobPrintedNormally message(context.DataManager(), context.StringLibraries(),
                                                     context.Owner());
        (void)message.Show();
    } else if (m_faxPrintedNormally) {
        CCstMessage_FaxPrintedNormally message(context.DataManager(), context.StringLibraries(), context.Owner());
        (void)message.Show();
    }
}

bool CDocEvent::ReadFaxDestinationFile()
{
    std::u16string path;
    if (m_model.GetOptionW("FileNameOneTime", path) != S_OK || path.empty()) return false;
    if (!IsOneTimeFaxFileName(path)) return false;
    ULONGLONG size = 0;
    const HANDLE file = PlvOpenOwnerFileW(path.c_str(), kMaxFaxDestinationFile, &size);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = size >= 1;
    std::vector<char> text;
    if (ok) {
        text.assign(static_cast<size_t>(size) + 1, '\0');
        DWORD read = 0;
        ok = ReadFile(file, text.data(), static_cast<DWORD>(size), &read, nullptr) && read == size;
    }
    // The file read is the one deleted, whatever was put under its name meanwhile.
    if (ok) (void)PlvDeleteOpenedFileW(path.c_str(), file);
    CloseHandle(file);
    if (!ok) return false;
    (void)m_jobInfo.SetItemData(CJobInfo::FaxCommands, text.data(), text.size());
    return true;
}

bool CDocEvent::GetFaxDestinations(CPrintTimeContext& context, bool& cancelled)
{
    cancelled = false;
    CFaxHelp help(m_printer);
    CDFaxHandlerProxy fax(&help, &context.DataManager());
    if (!fax.IsLibraryLoaded()) {
        // Without its library no destination can be asked and nothing can be sent: the user
        // learns which file is missing rather than a bare failure of the document's start.
        std::string file;
        if (FAILED(m_model.GetGlobalAttributeString("*DFaxDLL:", file)) || file.empty()) file = "(none named)";
        CCstMessage_FaxLibraryMissing message(context.DataManager(), context.StringLibraries(), context.Owner());
        (void)message.ShowMessage(Utf8ToWString(file));
        return false;
    }
    std::string text;
    BOOL cancel = FALSE;
    int result = 0;
    if (IsCapSupport(&m_model, "CapSupport_ENABLE_FAX_COVER_SHEET"))
        result = fax.StartDocFaxEx(context.Owner(), text, m_faxCover, &cancel);
    else
        result = fax.StartDocFax(context.Owner(), text, &cancel);
    cancelled = cancel != FALSE;
    if (result != 1) return false;
    if (IsCapSupport(&m_model, "CapSupport_DOCMON")) {
        for (const UINT item : {UINT(CJobInfo::FaxMonitorLine1), UINT(CJobInfo::FaxMonitorLine2)}) {
            const size_t end = text.find('\n');
            (void)m_jobInfo.SetItemString(item, text.substr(0, end));
            text.erase(0, end == std::string::npos ? text.size() : end + 1);
        }
    }
    (void)m_jobInfo.SetItemData(CJobInfo::FaxCommands, text.c_str(), text.size() + 1);
    return true;
}

bool CDocEvent::CheckSecurePrintSettings(CPrintTimeContext& context)
{
    const std::string jobType = m_jobInfo.GetItemString(CJobInfo::JobType);
    if (jobType != "SecurePrint" && jobType != "SamplePrint") return true;
    // Read as text: an empty wide setting does not read as wide text.
    std::string user;
    if (m_model.GetOptionString("SecurePrintUserID", user) != S_OK) return false;
    if (user.empty()) {
        CCstMessage_107 message(context.DataManager(), context.StringLibraries(), context.Owner());
        (void)message.Show();
        return false;
    }
    if (jobType != "SecurePrint") return true;
    std::string passcode;
    if (m_model.GetOptionString("SecurePrintPasscode", passcode) != S_OK) return false;
    if (Utf8ToWString(passcode).size() >= static_cast<size_t>(GetMinPasscodeDigits(&context.DataManager())))
        return true;
    if (m_jobTypeFixed) {
        CCstMessage_79 message(context.DataManager(), context.StringLibraries(), context.Owner());
        (void)message.Show();
        return false;
    }
    CCstMessage_78 message(context.DataManager(), context.StringLibraries(), context.Owner());
    if (message.Show() != IDOK) return false;
    (void)m_jobInfo.SetItemString(CJobInfo::JobType, "NormalPrint");
    return true;
}

INT CDocEvent::RunJobStartDialogs()
{
    INT result = DOCUMENTEVENT_SUCCESS;
    CPrintTimeContext context(&m_model, m_description);
    const std::string jobType = m_jobInfo.GetItemString(CJobInfo::JobType);
    if (jobType == "Fax" && !ReadFaxDestinationFile()) {
        bool cancelled = false;
        if (!GetFaxDestinations(context, cancelled)) {
            result = DOCUMENTEVENT_FAILURE;
            if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
        }
    }
    if (!CheckSecurePrintSettings(context)) result = DOCUMENTEVENT_FAILURE;
    std::string accounting;
    if (result != DOCUMENTEVENT_SUCCESS || m_model.GetOptionString("AccountingSystem", accounting) != S_OK)
        return result;
    if (accounting == "UseTool") {
        if (!CFeature_AccountingSystem::IsAccountingToolInstalled()) return result;
        CAccountingQuery query;
        query.scramble = true;
        query.credentials = &m_credentials;
        bool cancelled = false;
        bool answered = false;
        if (SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            answered = QueryAccountingToolCredentials(query, context.Owner(), cancelled);
        m_toolCredentials = answered;
        if (!answered) {
            result = DOCUMENTEVENT_FAILURE;
            if (cancelled) SetLastError(ERROR_PRINT_CANCELLED);
        }
    } else if (accounting == "Standard") {
        const std::string current = m_jobInfo.GetItemString(CJobInfo::JobType);
        if (IsAccountPopupRequired(m_model, current)) {
            std::unique_ptr<CCstHandler> constraints = CCstHandler::CreateInstance(m_description, &m_model);
            context.DataManager().SetCstHandler(constraints.get());
            const INT_PTR answer =
                OpenEnterUserDetailsDialog(context.DataManager(), context.StringLibraries(), context.Owner());
            context.DataManager().SetCstHandler(nullptr);
            if (answer == IDCANCEL) {
                SetLastError(ERROR_PRINT_CANCELLED);
                result = DOCUMENTEVENT_FAILURE;
            }
        }
    }
    return result;
}

INT CDocEvent::CheckPrintTimeSettings()
{
    CPrintTimeContext context(&m_model, m_description);
    const auto refuse = [&](auto message) {
        (void)message.Show();
        return DOCUMENTEVENT_FAILURE;
    };
    const std::string jobType = m_jobInfo.GetItemString(CJobInfo::JobType);
    CDataMgr& data = context.DataManager();
    const std::u16string& strings = context.StringLibraries();
    const HWND owner = context.Owner();
    if (jobType == "SaveToMailBox") {
        if (WideOf(m_model, "MailboxNumber") == u"0") return refuse(CCstMessage_108(data, strings, owner));
        if (OptionOf(m_model, "RetrieveDocType") == "Manual" && WideOf(m_model, "RetrieveDocName").empty())
            return refuse(CCstMessage_109(data, strings, owner));
    }
    if (jobType == "Form" && m_jobTypeFixed && WideOf(m_model, "FormName").empty())
        return refuse(CCstMessage_110(data, strings, owner));

    const bool administrator = OptionOf(m_model, "AccountMode") == "Administrator";
    std::string popup;
    if (m_model.GetOptionString(administrator ? "AccountPopup_Admin" : "AccountPopup_User", popup) != S_OK ||
        popup != "Off")
        return DOCUMENTEVENT_SUCCESS;

    const char* owner_name = "JobOwnerName_LoginName";
    if (OptionOf(m_model, administrator ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User") ==
        "EnterName")
        owner_name = administrator ? "JobOwnerName_Admin" : "JobOwnerName_User";
    const std::string selection = OptionOf(m_model, "AccountIDSelection");
    const std::string accountingId = OptionOf(m_model, "SelectAccountingID");
    if (WideOf(m_model, owner_name).empty() && selection != "BillingID" && accountingId != "AccountID" &&
        accountingId != "None")
        return refuse(CCstMessage_75(data, strings, owner));

    if (selection == "UserID_AccountID" ||
        WideOf(m_model, administrator ? "BillingID_Admin" : "BillingID_User").empty())
        return DOCUMENTEVENT_SUCCESS;
    const char* passwordSetting = administrator ? "BillingIDPassword_Admin" : "BillingIDPassword_User";
    const INT minimum =
        static_cast<INT>(std::strtol(OptionOf(m_model, "MinDigitPasscode").c_str(), nullptr, 10));
    if (static_cast<INT64>(WideOf(m_model, passwordSetting).size()) < minimum) {
        CCstMessage_55 message(data, strings, owner);
        (void)message.ShowMessage(passwordSetting, minimum);
        return DOCUMENTEVENT_FAILURE;
    }
    return DOCUMENTEVENT_SUCCESS;
}

} // namespace Zqpf
