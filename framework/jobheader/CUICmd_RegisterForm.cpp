/*
 * Sends a saved form file to the printer as one spooler job and answers whether the whole job went
 * through. Execute opens the file and hands it to PrintForm, which opens a printer handle, checks
 * accounting, fills m_jobInfo and only then starts the document. The Write methods send their
 * bytes through m_job, which points at PrintForm's local CFormPrinter while that method runs. The
 * order matters: CollectJobInfo reads the m_toolUsed flag that CheckAccounting sets, and the PJL
 * maker and the job monitor both work from the filled m_jobInfo.
 */
#include "framework/jobheader/CUICmd_RegisterForm.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/job_monitor.h"
#include "framework/jobheader/CJobMonitorClient.h"
#include "framework/jobheader/CPjlMaker.h"
#include "framework/jobheader/CZqFormFile.h"
#include "framework/jobheader/accounting_checks.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Zqpf {

namespace {

constexpr DWORD kBodyPiece = 512;
constexpr INT kIdOk = 1;
constexpr INT kIdCancel = 2;

// Sets m_job for the length of one PrintForm.
class CJobScope
{
public:
    CJobScope(CFormPrinter*& slot, CFormPrinter* job) : m_slot(slot) { m_slot = job; }
    ~CJobScope() { m_slot = nullptr; }
    CJobScope(const CJobScope&) = delete;
    CJobScope& operator=(const CJobScope&) = delete;

private:
    CFormPrinter*& m_slot;
};

// A short write counts as a failure and is not continued: the spooler must report success and
// exactly `count` bytes. The cast is needed because WritePrinter takes a non-const pointer.
bool WriteAll(HANDLE printer, const void* bytes, DWORD count)
{
    DWORD written = 0;
    return WritePrinter(printer, const_cast<void*>(bytes), count, &written) && written == count;
}

} // namespace

// The abort needs the handle still open, so it comes before the close. A null handle means that
// nothing was opened or that PrintForm has already closed it.
CFormPrinter::~CFormPrinter()
{
    if (!printer) return;
    if (jobOpen) AbortPrinter(printer);
    ClosePrinter(printer);
}

CUICmd_RegisterForm::CUICmd_RegisterForm(IDataMgr* dataMgr, HWND owner, std::u16string path)
    : m_dataMgr(dataMgr), m_owner(owner), m_path(std::move(path))
{
}

CUICmd_RegisterForm::~CUICmd_RegisterForm()
{
    // The tool's password lives no longer than the command.
    std::fill(m_toolPassword.begin(), m_toolPassword.end(), u'\0');
}

bool CUICmd_RegisterForm::Execute()
{
    IDeviceModelMgr* model = m_dataMgr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
    if (!model) return false;
    std::u16string extension;
    // A missing or empty filter name does not refuse the form; the file is then opened with an
    // empty extension.
    if (model->GetFeatureDisplayNameW("FormBrowseFilter", extension) && !extension.empty())
        extension.erase(0, 1);
    else
        extension.clear();
    CZqFormFile file;
    if (!file.Open(m_path.c_str(), CZqFile::kRead, extension.c_str())) return false;
    return PrintForm(model, file) == 0;
}

INT CUICmd_RegisterForm::PrintForm(IDeviceModelMgr* model, CZqFormFile& file)
{
    if (!model) return -1;
    CFormPrinter job;
    {
        // The job gets a handle of its own, opened by name, instead of using the model's. The name
        // is used up inside this block, while `info` still exists.
        CPrinterInfo info(model->GetContext(), 4);
        const PRINTER_INFO_4W* printer = info.Update() ? info.GetInfo4() : nullptr;
        if (!printer || !printer->pPrinterName ||
            !OpenPrinterW(printer->pPrinterName, &job.printer, nullptr)) {
            job.printer = nullptr;
            return -1;
        }
    }
    // Set before any document is started, so that from here on each early return makes the
    // destructor abort as well as close.
    job.jobOpen = true;
    // Declared after `job` and therefore destroyed before it: m_job is null again by the time the
    // handle is aborted or closed.
    const CJobScope scope(m_job, &job);

    // Asked before StartDocPrinterW, so no job waits in the queue while the user answers, and a
    // refusal leaves nothing there.
    if (!CheckAccounting()) return -1;
    std::u16string documentName = file.GetDocumentName();
    // A job whose record could not be filled would not be a form job: it is not sent.
    if (!CollectJobInfo(m_jobInfo, documentName)) return -1;

    // DOC_INFO_1W wants a writable name pointer, which is why documentName is not const. The two
    // nulls name no output file and no data type.
    DOC_INFO_1W doc{documentName.data(), nullptr, nullptr};
    m_jobId = StartDocPrinterW(job.printer, 1, reinterpret_cast<LPBYTE>(&doc));
    if (m_jobId == 0 || !StartPagePrinter(job.printer)) return -1;

    std::unique_ptr<CJobMonitorClient> monitor;
    // Announced only once the document has started, so a job refused earlier never reaches the
    // monitor.
    if (IsJobMonitorUsed(model)) {
        monitor = std::make_unique<CJobMonitorClient>();
        monitor->Init();
        if (monitor->Open(&m_jobInfo, model)) monitor->Send();
    }

    CPjlMaker maker(model, &m_jobInfo, nullptr);
    // The order of the && chain is needed: WriteBody runs the scan, so `kind` may be read only
    // after it. Kind 3 means that the file's own job trailer went out with the body, and a second
    // one from the maker would end the job twice.
    const bool written =
        WriteHeader(maker) && WriteBody(file) && (file.GetScan().kind == 3 || WriteTrailer(maker));
    // The job counts as sent only once its page and document were ended as well.
    if (!written || !EndPagePrinter(job.printer) || !EndDocPrinter(job.printer)) {
        if (monitor) monitor->Close();
        return -1;
    }
    // Clearing the flag and the handle leaves the destructor nothing to do; otherwise it would
    // abort or close a job that is already finished.
    job.jobOpen = false;
    ClosePrinter(job.printer);
    job.printer = nullptr;
    if (monitor) {
        monitor->Exec();
        monitor->Close();
    }
    return 0;
}

bool CUICmd_RegisterForm::CheckAccounting()
{
    std::string system;
    // An option that cannot be read counts as no accounting, and the job goes on.
    if (!m_dataMgr || m_dataMgr->GetOptionString("AccountingSystem", system) != S_OK) return true;
    if (system == "UseTool") {
        if (!IsAccountingToolInstalled()) return true;
        m_toolUsed = QueryAccountingToolCredentials();
        return m_toolUsed;
    }
    if (system == "Standard") {
        // The dialog is opened only when the pop-up is required for the job type "Form"; any
        // answer other than 1 refuses the job.
        if (!IsAccountPopupRequired(m_dataMgr->GetDeviceModelMgr(), "Form")) return true;
        return OpenEnterUserDetailsDialog() == kIdOk;
    }
    return true;
}

bool CUICmd_RegisterForm::CollectJobInfo(CJobInfo& jobInfo, const std::u16string& documentName)
{
    IDeviceModelMgr* model = m_dataMgr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
    jobInfo.SetDeviceModelMgr(model);
    jobInfo.SetUtf8(IsPJLUTF8(model));
    accounting::Record record{};
    if (m_toolUsed) {
        // Without a stored record the flag is set in a zeroed one; otherwise the flags already
        // there are kept and kFromTool is added to them.
        if (!jobInfo.GetBinaryItem(record)) record.fill(0);
        const DWORD flags = accounting::ReadFlags(record) | accounting::kFromTool;
        std::memcpy(record.data() + accounting::kFlagsOffset, &flags, sizeof flags);
        jobInfo.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size());
    }

    if (!model) return false;
    CPrinterInfo info(model->GetContext(), 2);
    const PRINTER_INFO_2W* printer = info.Update() ? info.GetInfo2() : nullptr;
    if (!printer) return false;
    // The spooler's strings may be null, so they are replaced by empty ones.
    jobInfo.SetItemW(CJobInfo::PortName, printer->pPortName ? printer->pPortName : u"");
    jobInfo.SetItemW(CJobInfo::PrinterName, printer->pPrinterName ? printer->pPrinterName : u"");
    jobInfo.SetItemW(CJobInfo::JobDestination, documentName);
    jobInfo.SetItemW(CJobInfo::DocumentName, documentName);

    jobInfo.CollectJobSettings();
    jobInfo.SetJobOwnerFromDll();

    // Set after CollectJobSettings, so these two values stand whatever the collected settings
    // held. The page count is passed as raw bytes, so its WORD type fixes the size of the item.
    jobInfo.SetItemString(CJobInfo::JobType, "Form");
    const WORD onePage = 1;
    jobInfo.SetItemData(CJobInfo::PagesPerSheet, &onePage, sizeof onePage);

    // The record is read again because it may have changed since the flag was stored; the tool's
    // details go into its current state. The billing fields are emptied, since the tool supplies
    // none.
    if (m_toolUsed && jobInfo.GetBinaryItem(record)) {
        accounting::WriteText(record, accounting::kSettingsJobOwnerName, m_toolUserId);
        accounting::WriteText(record, accounting::kSettingsAccountId, m_toolAccountId);
        accounting::WriteText(record, accounting::kSettingsJobOwnerPassword, m_toolPassword);
        accounting::WriteText(record, accounting::kSettingsBillingId, u"");
        accounting::WriteText(record, accounting::kSettingsBillingPassword, u"");
        accounting::WriteText(record, accounting::kSettingsDomainId, m_toolDomain);
        jobInfo.SetItemData(CJobInfo::AccountingRecord, record.data(), record.size());
    }
    return true;
}

bool CUICmd_RegisterForm::WriteHeader(CPjlMaker& maker)
{
    std::string text;
    // m_job is null outside PrintForm, so a direct call fails here. An empty header is refused
    // too, since the page data would follow without its PJL.
    if (!m_job || !maker.MakeHeader(text) || text.empty()) return false;
    return WriteAll(m_job->printer, text.data(), static_cast<DWORD>(text.size()));
}

bool CUICmd_RegisterForm::WriteTrailer(CPjlMaker& maker)
{
    std::string text;
    if (!m_job || !maker.MakeTrailer(text) || text.empty()) return false;
    return WriteAll(m_job->printer, text.data(), static_cast<DWORD>(text.size()));
}

bool CUICmd_RegisterForm::WriteBody(CZqFormFile& file)
{
    if (!m_job || !file.Scan()) return false;
    const CFormScan& scan = file.GetScan();
    const size_t length = scan.BodyLength();
    // A scan can succeed with nothing between the language line and the exit, as in "@PL>X\n"
    // followed directly by the exit. Such a form is refused here, and PrintForm aborts the job.
    if (length == 0) return false;
    const std::span<const BYTE> body = file.GetData().subspan(scan.bodyStart, length);
    // The last piece is whatever remains: 1300 bytes go out as 512, 512 and 276. Taking the
    // minimum before the cast keeps the value within a DWORD.
    for (size_t done = 0; done < body.size();) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(kBodyPiece, body.size() - done));
        if (!WriteAll(m_job->printer, body.data() + done, piece)) return false;
        done += piece;
    }
    return true;
}

bool CUICmd_RegisterForm::IsJobMonitorUsed(IDeviceModelMgr* model)
{
    // IsCapSupport answers false for a null model, so the model is used below only when there is
    // one.
    if (!IsCapSupport(model, "CapSupport_DOCMON")) return false;
    std::string use;
    if (model->GetOptionString("UseDocumentMonitor", use) != S_OK || use == "Off") return false;
    // Only a probe that the component can be used: the handle is given back at once.
    HANDLE client = JobMonitorInitialize(0);
    if (!client) return false;
    JobMonitorUninitialize(client);
    return true;
}

// With this answer CheckAccounting lets a "UseTool" job through, and it does not ask for
// credentials until an override answers true.
bool CUICmd_RegisterForm::IsAccountingToolInstalled()
{
    return false;
}

bool CUICmd_RegisterForm::QueryAccountingToolCredentials()
{
    return false;
}

INT CUICmd_RegisterForm::OpenEnterUserDetailsDialog()
{
    return kIdCancel;
}

// Meant for an override of QueryAccountingToolCredentials: CollectJobInfo copies the stored values
// into the accounting record once that method has answered true.
void CUICmd_RegisterForm::SetToolCredentials(std::u16string userId, std::u16string password,
                                             std::u16string accountId, std::u16string domain)
{
    m_toolUserId = std::move(userId);
    m_toolPassword = std::move(password);
    m_toolAccountId = std::move(accountId);
    m_toolDomain = std::move(domain);
}

} // namespace Zqpf
