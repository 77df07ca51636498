#pragma once
// CDocEvent: the document events of one printer handle, from the creation of its device
// context to its deletion (document_event.h keeps one per handle).
//
// The object keeps its own settings model bound to the printer, its description and a copy of
// the job's DEVMODE, and the job's job-information record. It follows the job through the
// rendering plug-in of the event's device context with the tag escapes of private_escapes.h:
// STARTDOCPRE announces the job (job state 1), STARTDOCPOST asks whether the renderer still holds
// it unstarted (job state 3: the job is spooled and rendered later, elsewhere) or not (state 2),
// runs the job-start actions and hands the renderer the job's render data block: by escape, or
// in the 32-bit application host with the job in state 3 through the job-information file or a
// capture job (capture_job.h). The kinds of core derive from it (CDocEventPCLKVL, CDocEventPS)
// and answer where the plug-in's part lies in a DEVMODE of their core.
//
// In the spooler's process (IsSpoolerHost) the events are those of the DC that renders a job
// spooled as a metafile: the application's process announced the job, ran its job-start actions
// and handed the renderer its render data (which reach the renderer here with the spooled job).
// There STARTDOCPRE and STARTDOCPOST only bind the model to the job's DEVMODE and start the
// object's part of the pages, so that the page events draw what the job's settings ask on the
// pages as they are rendered (the stamps of CDocEventPCLKVL).
//
// Outside input. Every DEVMODE the object takes (the application's at CREATEDCPRE, the
// renderer's image of query 3 or 4) is copied only as far as its dmSize + dmDriverExtra lie
// within the bytes it came with, and its private part is used only when its 16-bit offset lies
// within the driver extra, its signature is there and its own size fits what remains.
//
// The handlers answer 1 (done), 0 (not handled) or -1 (the core fails the call: StartDoc fails
// for STARTDOCPRE and STARTDOCPOST). Events of one handle come one at a time; the object takes
// no lock. The virtual operations keep their order.

#include "framework/jobheader/CJobInfo.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/outside/CDFaxHandlerProxy.h"

#include "platform/compstui.h"
#include "platform/devmode.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct IPrintCoreHelper;

namespace Zqpf {

class CDdmEscapeContext;
class CDeviceDescription_PlugIn;
class CPrintTimeContext;
class CRenderSendData;

// The credentials the accounting tool hands in (empty: none came).
struct CDocEventCredentials
{
    std::u16string userId;    // at most 32 units
    std::u16string password;  // scrambled, at most 178 units
    std::u16string accountId; // at most 32 units
    std::u16string domain;    // at most 64 units
};

class CDocEvent
{
public:
    // Job states.
    static constexpr BYTE kJobNone = 0;
    static constexpr BYTE kJobAnnounced = 1;
    static constexpr BYTE kJobHeldHere = 2;
    static constexpr BYTE kJobRenderedLater = 3;
    // Host states.
    static constexpr BYTE kHostUnknown = 0;
    static constexpr BYTE kHostOrdinary = 1;
    static constexpr BYTE kHostSplwow64 = 2;
    static constexpr BYTE kHostSpooler = 3;

    // For the printer handle (borrowed) and the core kind (1 PostScript, 3 Unidrv).
    CDocEvent(HANDLE printer, INT coreKind);
    CDocEvent(const CDocEvent&) = delete;
    CDocEvent& operator=(const CDocEvent&) = delete;
    virtual ~CDocEvent();

    // Keeps the device context, rebinds the model when the helper changed, then the handler of
    // the event (0 for codes outside 1 to 13).
    virtual INT DocumentEvent(INT event, HDC dc, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                              IPrintCoreHelper* helper);
    virtual INT OnCreateDCPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnCreateDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnResetDCPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnResetDCPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnStartDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnStartDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnStartPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnEndPage(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnEscape(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnAbortDoc(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnEndDocPre(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnEndDocPost(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    virtual INT OnDeleteDC(ULONG inSize, PVOID in, ULONG outSize, PVOID out);
    // Sets the private-part pointer from the DEVMODE copy (none when it fails the checks).
    virtual void LocatePrivatePart() = 0;
    // The 16-bit offset of the plug-in's part in the driver extra of `devmode` (`size` bytes
    // readable), 0 when the driver extra is too short for the core's size word.
    virtual WORD GetPrivatePartOffset(const BYTE* devmode, DWORD size) = 0;
    // Builds the render data block of the job and hands it on; 1, or -1 when a part failed.
    virtual INT SendRenderData();
    virtual INT GetDevmodeQueryCode() = 0;
    // Item 0x2001: 1, or -1 when the model has no device-option setting.
    virtual INT AddFeatureDataItem(CRenderSendData& data);
    // Item 0x1002, the serialised job-information record; 1.
    virtual INT AddJobInfoItem(CRenderSendData& data);
    // The device-option settings as pairs of zero-ended texts and one more zero; false when
    // there are none (`list` empty).
    virtual bool CollectDeviceFeatureData(std::vector<BYTE>& list);
    // The fax cover page of a fax job whose cover data asks for one, drawn in the page language
    // (item 0x2003): 1, or -1 with no item when none is wanted or none can be made.
    virtual INT AddFaxCoverSheetItem(CRenderSendData& data);
    // Hands the finished block to the renderer (see above); 1.
    virtual INT InjectRenderData(CRenderSendData& data);
    // The job-start dialogs (print_time_steps.cpp): 1 goes on, -1 refuses the job.
    virtual INT RunJobStartDialogs();

    // The model bound to the description, printer, helper and DEVMODE copy: 1, or -1 when its
    // initialisation failed.
    INT BindModel();
    // Copies the DEVMODE (`size` bytes readable at it): mode 1 keeps a known private part's
    // driver extra; the size of the copy, 0 when the DEVMODE fails its checks (nothing kept).
    DWORD SetDevmode(const BYTE* devmode, DWORD size, int mode);
    // Takes the renderer's DEVMODE image (query 3 or 4) with SetDevmode(mode).
    void RefreshDevmodeFromRenderer(int mode);
    // Takes the renderer's settings into the model once a job.
    void LoadRendererSettings();
    bool IsSplwow64Host();
    // True in the spooler's process, which renders the jobs spooled as metafiles.
    bool IsSpoolerHost();

    // The job-information file (jobinfo_file.cpp).
    bool WriteJobInfoFile(UINT32 size, const BYTE* block);
    bool IsJobInfoFileAllowed();

    // The job-start actions (job_start_actions.cpp).
    bool CheckFormRegistrationJob();
    bool IsFormJobThroughSharedConnection();
    bool AssembleJobInfo(DWORD jobId);
    bool SetOutputDestinationItem();
    bool SetMailboxTrayItem();
    void StartJobMonitor();
    bool IsMonitoredJob();
    bool LaunchAccountingWebPage();
    bool CheckSettingStringCode(const std::string& setting);

    // The print-time steps of STARTDOCPRE (print_time_steps.cpp). The job type into item 17:
    // the administrator's enforced option, the option of a feature customised as fixed (both
    // fix the job type), else the option unless the installed options lack what it needs.
    bool ResolveJobType();
    bool GetJobType(std::string& jobType);
    // Once the job passed its checks: when the job type asked to keep the job on the printer
    // and the printer has no disk for it, the user is told that it prints as a normal print.
    void ReportJobTypeChange();
    // 1 or -1; after RunJobStartDialogs answered 1.
    INT CheckPrintTimeSettings();
    // The fax destinations of the one-time file "FileNameOneTime" into item 22, the file then
    // deleted: only a regular file of 1 to 25711 bytes directly in the user's temporary folder.
    bool ReadFaxDestinationFile();
    // The fax destinations from the fax library; `cancelled` when the user cancelled there.
    bool GetFaxDestinations(CPrintTimeContext& context, bool& cancelled);
    // The user ID and pass code of a secure or sample print, with messages 107, 78 and 79.
    bool CheckSecurePrintSettings(CPrintTimeContext& context);
    bool JobTypeFixed() const { return m_jobTypeFixed; }
    const CFaxAddressBlock& FaxCover() const { return m_faxCover; }
    const CDocEventCredentials& Credentials() const { return m_credentials; }
    bool ToolCredentials() const { return m_toolCredentials; }

    // What the object holds, for the kinds and for tests.
    HANDLE Printer() const { return m_printer; }
    HDC Dc() const { return m_dc; }
    INT CoreKind() const { return m_coreKind; }
    BYTE JobState() const { return m_jobState; }
    DWORD JobId() const { return m_jobId; }
    bool Started() const { return m_started; }
    bool Queried() const { return m_queried; }
    bool ResetPending() const { return m_resetPending; }
    const std::vector<BYTE>& DevmodeCopy() const { return m_devmode; }
    const BYTE* PrivatePart() const { return m_privatePart; }
    CDeviceModelMgr& Model() { return m_model; }
    CJobInfo& JobInfo() { return m_jobInfo; }
    // The settings-interface session of the device context (made by its first escape).
    CDdmEscapeContext* Session() const { return m_session.get(); }
    // The credentials the accounting tool supplied for the job.
    void SetCredentials(const CDocEventCredentials& credentials)
    {
        m_credentials = credentials;
        m_toolCredentials = true;
    }
    // The test seam of the 32-bit host question.
    void SetHostStateForTest(BYTE state) { m_hostState = state; }

protected:
    // Reads "DocEventCreateJobType": 0 for an application's job (also when unreadable), 1 for a
    // job this layer made itself.
    INT CreatedJobType();
    // Sends a query with no output; its answer.
    INT Query(INT code, DWORD outSize, void* out);
    // The private part at `offset` of the copy when it passes the checks, else null.
    BYTE* CheckedPrivatePart(WORD offset);
    // The kinds' LocatePrivatePart: the part after the core's, as GetPrivatePartOffset gives it.
    void LocateAtCoreOffset();

    BYTE* m_privatePart = nullptr;
    std::vector<BYTE> m_devmode;
    HANDLE m_printer;
    HDC m_dc = nullptr;
    CDeviceDescription_PlugIn* m_description = nullptr;
    CDeviceModelMgr m_model;
    IPrintCoreHelper* m_helper = nullptr;
    bool m_started = false;
    bool m_queried = false;
    bool m_resetPending = false;
    bool m_jobTypeFixed = false;
    // GetJobType made a job kept on the printer a normal print for want of its disk.
    bool m_storedJobPrintedNormally = false;
    // GetJobType made a fax a normal print for want of a fax unit or kit.
    bool m_faxPrintedNormally = false;
    BYTE m_jobState = kJobNone;
    BYTE m_hostState = kHostUnknown;
    INT m_coreKind;
    CJobInfo m_jobInfo;
    CDocEventCredentials m_credentials;
    bool m_toolCredentials = false;
    CFaxAddressBlock m_faxCover;
    DWORD m_jobId = 0;
    bool m_bound = false;
    bool m_rendererSettingsLoaded = false;
    std::unique_ptr<CDdmEscapeContext> m_session;
};

// True for an absolute "http://" or "https://" address with a host and without blanks or
// control characters: the only kind the accounting web page opens.
bool IsWebPageAddress(std::u16string_view url);

} // namespace Zqpf
