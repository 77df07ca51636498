/*
 * Runs dialogs behind a snapshot of the settings. CUICmd_OpenDlg::Execute is the common path:
 * snapshot, BeforeOpen, the dialog itself, then on IDCANCEL the restore followed by
 * RepairAfterCancel, and last the release of the snapshot. The derived commands change only the
 * hooks around that path, and their repairs read the settings as already restored.
 * MakeOpenDialogCommand picks a command by dialog name.
 */
#include "ui/controls/commands/CUICommand.h"

#include "ui/controls/display/CDspTab.h"

#include "framework/foundation/debug_trace.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

// The first item of a feature's attribute; false when the feature has none.
bool FirstItem(IDataMgr* data, const std::string& feature, const std::string& attribute, std::string& item)
{
    std::list<std::string> values;
    // A successful read may still give an empty list, and front() needs at least one item.
    if (FAILED(data->GetFeatureAttributeString(feature, attribute, values)) || values.empty()) return false;
    item = values.front();
    return true;
}

} // namespace

// --- the backup --------------------------------------------------------------------------------

CUICmd_SettingsBackup::~CUICmd_SettingsBackup() = default;

INT64 CUICmd_SettingsBackup::Execute()
{
    DebugTrace(u"UICommand:CUICmd_SettingsBackup::Execute entry.\n");
    // Without settings the snapshot stays null and Restore does nothing; a repeated Execute
    // replaces the earlier snapshot.
    m_snapshot = m_data ? m_data->CreateSettingsSnapshot() : nullptr;
    return 1;
}

INT64 CUICmd_SettingsBackup::Restore()
{
    if (m_data && m_snapshot) m_data->RestoreSettingsSnapshot(*m_snapshot);
    return 1;
}

// --- the dialog commands -----------------------------------------------------------------------

CUICmd_OpenDlg::CUICmd_OpenDlg(CDspDlg* dialog, IDataMgr* data)
    : m_dialog(dialog), m_backup(data), m_data(data)
{
}

CUICmd_OpenDlg::~CUICmd_OpenDlg() = default;

const WCHAR* CUICmd_OpenDlg::EntryTrace() const
{
    return u"UICommand:CUICmd_OpenDialog::Execute entry.\n";
}

INT64 CUICmd_OpenDlg::Execute()
{
    // A null trace silences both messages, the one on entry and the one on the result.
    const WCHAR* trace = EntryTrace();
    if (trace) DebugTrace(trace);
    if (!m_dialog) return 0;
    // The snapshot comes before BeforeOpen and Open, so a restore undoes what either of them
    // changed.
    m_backup.Execute();
    BeforeOpen();
    const INT_PTR result = m_dialog->Open();
    if (trace)
        DebugTrace(result == IDCANCEL ? u"UICommand:m_pDlg->Open() returned IDCANCEL.\n"
                                      : u"UICommand:m_pDlg->Open() returned IDOK.\n");
    if (result == IDCANCEL) {
        m_backup.Restore();
        // Repairs must follow the restore: earlier they would read the dialog's values, and the
        // restore could overwrite what they set.
        RepairAfterCancel();
    }
    m_backup.Free();
    return result;
}

CUICmd_OpenPropSheet::CUICmd_OpenPropSheet(CDspPropSheet* sheet, IDataMgr* data, std::string entry)
    : CUICmd_OpenDlg(sheet, data), m_entry(std::move(entry))
{
}

const WCHAR* CUICmd_OpenPropSheet::EntryTrace() const
{
    return u"UICommand:CUICmd_OpenPropSheet::Execute entry.\n";
}

void CUICmd_OpenPropSheet::BeforeOpen()
{
    // Only exactly three items name a page: "OpenDialog", "SHT_Pages", "PPG_Two" opens at PPG_Two,
    // while two items leave the start page alone.
    std::list<std::string> action;
    if (!m_data || FAILED(m_data->GetFeatureAttributeString(m_entry, "*Action:", action)) ||
        action.size() != 3)
        return;
    static_cast<CDspPropSheet*>(m_dialog)->SetStartPage(action.back());
}

CUICmd_OpenDlg_JobType::CUICmd_OpenDlg_JobType(CDspDlg* dialog, IDataMgr* data, std::string dialogName)
    : CUICmd_OpenDlg(dialog, data), m_dialogName(std::move(dialogName))
{
}

void CUICmd_OpenDlg_JobType::RepairAfterCancel()
{
    // The job type may have been picked before the dialog opened; the restore then brings it back
    // without the value it needs.
    if (!m_data) return;
    // The value the job type cannot do without.
    const char* needed = m_dialogName == "DLG_D047_CreateBackgroundForm" ? "FormName"
                         : m_dialogName == "DLG_D002_SecurePrint" || m_dialogName == "DLG_D003_SamplePrint"
                             ? "SecurePrintUserID"
                             : nullptr;
    std::u16string value;
    // A failed read counts as an empty value. A dialog name not listed above leaves `needed` null,
    // and the job type becomes NormalPrint as well.
    if (needed && FAILED(m_data->GetOptionW(needed, value))) value.clear();
    if (value.empty()) m_data->SetOptionString("JobType", "NormalPrint");
}

CUICmd_OpenDlg_CustomPaperSize::CUICmd_OpenDlg_CustomPaperSize(CDspDlg* dialog, IDataMgr* data, HWND owner)
    : CUICmd_OpenDlg(dialog, data), m_owner(owner)
{
}

void CUICmd_OpenDlg_CustomPaperSize::RepairAfterCancel()
{
    if (!m_data) return;
    ICstHandler* handler = m_data->GetCstHandler();
    std::string paper;
    if (SUCCEEDED(m_data->GetOptionString("PaperSize", paper))) {
        // A custom paper type is left for the default first, so that the paper is chosen again.
        std::list<std::string> type;
        std::string fallback;
        if (SUCCEEDED(m_data->GetOptionAttributeString("PaperSize", paper, "FormPaperType", type)) &&
            !type.empty()) {
            // Kinds 1 and 2 go to the default first. If PaperSize has no DefaultOption, that step
            // is skipped and the paper is applied from where it stands.
            const DWORD kind = StringToULong(type.front());
            if ((kind == 1 || kind == 2) && FirstItem(m_data, "PaperSize", "DefaultOption", fallback))
                m_data->SetOptionString("PaperSize", fallback);
        }
        // Rules that refuse the paper must not leave the default in place, so the restored paper
        // is then written directly.
        if (!m_data->ApplyOptionChangeWithOwner("PaperSize", paper, handler, m_owner))
            m_data->SetOptionString("PaperSize", paper);
    }
    // The rules of the dialog's closing run once.
    m_data->ApplyOptionChangeWithOwner("IsCustomDlgReadyToClose", "True", handler, m_owner);
    m_data->SetOptionString("IsCustomDlgReadyToClose", "False");
    std::string output;
    if (SUCCEEDED(m_data->GetOptionString("OutputPaperSize", output)))
        m_data->ApplyOptionChangeWithOwner("OutputPaperSize", output, handler, m_owner);
}

namespace {

// When the text `feature` is empty: `sw` to "Off" through the rules, with every change they make.
void SwitchOffWhenEmpty(IDataMgr* data, const char* feature, const char* sw)
{
    if (!data) return;
    std::u16string text;
    // An unreadable text is treated like an empty one.
    if (SUCCEEDED(data->GetOptionW(feature, text)) && !text.empty()) return;
    CFinalSolutionsInfo solutions;
    // The changes are gathered in `solutions` and written afterwards; on a refusal this function
    // writes nothing.
    if (!data->ApplyChange(nullptr, 0, sw, "Off", &solutions)) return;
    for (const CSolution& solution : solutions.GetSolutions()) data->SetOptionString(solution.feature, solution.option);
}

} // namespace

void CUICmd_OpenDlg_EmailJobConfirmation::RepairAfterCancel()
{
    SwitchOffWhenEmpty(m_data, "EMailAddress", "MailNotify");
}

void CUICmd_OpenDlg_SpecifyURL::RepairAfterCancel()
{
    SwitchOffWhenEmpty(m_data, "SpecifyURL", "LaunchWebBrowser");
}

std::unique_ptr<CUICmd_OpenDlg> MakeOpenDialogCommand(CDspDlg* dialog, IDataMgr* data,
                                                      const std::string& name, HWND owner)
{
    if (name == "DLG_D002_SecurePrint" || name == "DLG_D003_SamplePrint" ||
        name == "DLG_D047_CreateBackgroundForm")
        return std::make_unique<CUICmd_OpenDlg_JobType>(dialog, data, name);
    // Only this command uses `owner`. The mail, web and property-sheet commands are not chosen
    // here; their users build them directly.
    if (name == "DLG_D052_CustomForm" || name == "DLG_D007_AdvancedPaperSelection")
        return std::make_unique<CUICmd_OpenDlg_CustomPaperSize>(dialog, data, owner);
    return std::make_unique<CUICmd_OpenDlg>(dialog, data);
}

} // namespace Zqpf
