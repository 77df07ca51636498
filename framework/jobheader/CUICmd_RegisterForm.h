#pragma once
// CUICmd_RegisterForm: the job that registers a saved form file on the printer.
//
// The command reads the form file (CZqFormFile), takes the page data between its language line
// and its closing universal exit language, and sends it to the printer through the spooler as a
// job of its own, of the job type "Form": a fresh PJL job header of the job header maker
// (CPjlMaker), the page data, and the maker's trailer (unless the file carries its own job
// trailer, which is then sent with the data). Before the job starts the accounting system may
// ask for the user's account details; the job is announced to the job monitor when the model and
// the user have it switched on.
//
// The job is ended only when every byte was written and the page and the document were ended;
// any failure aborts it (AbortPrinter), so that no half-written form reaches the device, and is
// reported as a failure. The printer is always closed. Nothing is shown or logged here (the
// caller reports the result); the account details are kept for the job only.
//
// The accounting tool and the enter-user-details dialog belong to the user interface above this
// layer: the command asks them through its virtual operations, which answer here as when the
// tool is not installed and the dialog cannot be shown (the job is then refused when the
// settings require account details).
//
// One Execute is one job, on the caller's thread; the form file, printer handle, maker and
// job-monitor record live for that call only.

#include "framework/jobheader/CJobInfo.h"

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CPjlMaker;
class CZqFormFile;
class IDataMgr;
class IDeviceModelMgr;

// The printer handle of one form job. The destructor, when a handle is still held, aborts the
// job when one is open and closes the printer.
class CFormPrinter
{
public:
    CFormPrinter() = default;
    CFormPrinter(const CFormPrinter&) = delete;
    CFormPrinter& operator=(const CFormPrinter&) = delete;
    virtual ~CFormPrinter();

    HANDLE printer = nullptr;
    bool jobOpen = false;
};

class CUICmd_RegisterForm
{
public:
    // `dataMgr` (borrowed) reaches the printer's settings model; `owner` is the window the
    // accounting questions are asked over (may be null); `path` the form file.
    CUICmd_RegisterForm(IDataMgr* dataMgr, HWND owner, std::u16string path);
    virtual ~CUICmd_RegisterForm();
    CUICmd_RegisterForm(const CUICmd_RegisterForm&) = delete;
    CUICmd_RegisterForm& operator=(const CUICmd_RegisterForm&) = delete;

    // The expected extension is the display name of "FormBrowseFilter" without its first
    // character ("*.prn" gives ".prn"). True when the job was sent. A file that cannot be
    // opened or read, or is larger than the device takes, starts no job.
    virtual bool Execute();

    // 0 when the job was sent, -1 when it was refused or aborted.
    INT PrintForm(IDeviceModelMgr* model, CZqFormFile& file);
    // False stops the job: "AccountingSystem" "UseTool" with an installed tool that gives no
    // credentials, or "Standard" when the account pop-up is required for forms and the user
    // cancels it. Any other value, or none: true.
    bool CheckAccounting();
    // Fills the job information of the form job; false when the printer cannot be read (the
    // job is then refused).
    bool CollectJobInfo(CJobInfo& jobInfo, const std::u16string& documentName);
    bool WriteHeader(CPjlMaker& maker);
    bool WriteBody(CZqFormFile& file);
    bool WriteTrailer(CPjlMaker& maker);
    // The model has the document monitor ("*CapSupport_DOCMON:" "True"), "UseDocumentMonitor"
    // is readable and not "Off", and the job-monitor component loads.
    bool IsJobMonitorUsed(IDeviceModelMgr* model);

    // The spooler's id of the last job started (0 before one).
    DWORD GetJobId() const { return m_jobId; }
    const CJobInfo& GetJobInfo() const { return m_jobInfo; }

protected:
    // The accounting tool of the user interface. Here: not installed.
    virtual bool IsAccountingToolInstalled();
    // Asks the tool for the user's credentials and stores them with SetToolCredentials; false
    // when the tool gives none. Here: none.
    virtual bool QueryAccountingToolCredentials();
    // Shows the enter-user-details dialog over the owner; IDOK (1) or IDCANCEL (2). Here the
    // dialog cannot be shown: IDCANCEL.
    virtual INT OpenEnterUserDetailsDialog();
    void SetToolCredentials(std::u16string userId, std::u16string password, std::u16string accountId,
                            std::u16string domain);

    IDataMgr* m_dataMgr;
    HWND m_owner;

private:
    std::u16string m_path;
    CJobInfo m_jobInfo;
    bool m_toolUsed = false;
    std::u16string m_toolUserId, m_toolPassword, m_toolAccountId, m_toolDomain;
    CFormPrinter* m_job = nullptr; // during PrintForm
    DWORD m_jobId = 0;
};

} // namespace Zqpf
