/*
 * Carries a print job through the events of its device context. DocumentEvent stores the context
 * and helper that the handlers work with, then picks the handler. Settings flow one way:
 * SetDevmode copies a checked DEVMODE and finds the private part, and BindModel gives both to the
 * model, so a refresh is followed by a bind. Job data are gathered by SendRenderData and leave
 * through InjectRenderData. STARTDOCPRE has to come before STARTDOCPOST, because it resets the
 * flags and the job record that the later event fills and sends; m_jobState then decides how the
 * data travel.
 */
#include "ui/docevent/object/CDocEvent.h"

#include "ui/docevent/docprop/CDocPropFile.h"
#include "ui/docevent/faxcover/CFaxCoverSheetJobGenerator.h"
#include "ui/docevent/jobstart/print_time_context.h"
#include "ui/docevent/object/private_escapes.h"
#include "ui/docevent/renderdata/CRenderSendData.h"
#include "ui/docevent/renderdata/capture_job.h"

#include "framework/ddm/escape/CDdmEscapeContext.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/outside/CNqdInfo.h"
#include "framework/settings/private_part.h"

#include "platform/gdi.h"
#include "platform/printcore.h"
#include "platform/printer_dc.h"

#include <climits>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The model's transfer of a document's settings at print time.
constexpr INT kTransferPrintTime = 4;

// Puts the low byte first and reads byte by byte, so the address need not be aligned: 0xDC, 0x00
// gives 220.
WORD LoadWord(const BYTE* at)
{
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

DWORD LoadDword(const BYTE* at)
{
    DWORD v = 0;
    std::memcpy(&v, at, 4);
    return v;
}

// dmSize and dmDriverExtra of a DEVMODE of `size` readable bytes; false when the public part is
// shorter than the fields before dmFields or the whole does not lie within `size`.
bool DevmodeSizes(const BYTE* devmode, DWORD size, DWORD& publicSize, DWORD& extra)
{
    // The fields before dmFields take 72 bytes and include both size words, so those words can be
    // read once this many bytes are there.
    constexpr DWORD kLeastPublic = offsetof(DEVMODEW, dmFields);
    if (!devmode || size < kLeastPublic) return false;
    publicSize = LoadWord(devmode + offsetof(DEVMODEW, dmSize));
    extra = LoadWord(devmode + offsetof(DEVMODEW, dmDriverExtra));
    return publicSize >= kLeastPublic && UINT64(publicSize) + extra <= size;
}

} // namespace

CDocEvent::CDocEvent(HANDLE printer, INT coreKind) : m_printer(printer), m_coreKind(coreKind) {}

// Defaulted here because the header only declares CDdmEscapeContext, and the session's unique_ptr
// needs the complete type to delete it.
CDocEvent::~CDocEvent() = default;

INT CDocEvent::DocumentEvent(INT event, HDC dc, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                             IPrintCoreHelper* helper)
{
    // Stored before the handler runs, since every ExtEscape of this class goes to m_dc.
    m_dc = dc;
    // A new helper has to reach the model before the handler reads any option through it.
    if (helper != m_helper) {
        m_helper = helper;
        (void)BindModel();
    }
    switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
        return OnCreateDCPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_CREATEDCPOST:
        return OnCreateDCPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_RESETDCPRE:
        return OnResetDCPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_RESETDCPOST:
        return OnResetDCPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTDOC:
        return OnStartDocPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTPAGE:
        return OnStartPage(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDPAGE:
        return OnEndPage(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDDOC:
        return OnEndDocPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_ABORTDOC:
        return OnAbortDoc(inSize, in, outSize, out);
    case DOCUMENTEVENT_DELETEDC:
        return OnDeleteDC(inSize, in, outSize, out);
    case DOCUMENTEVENT_ESCAPE:
        return OnEscape(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDDOCPOST:
        return OnEndDocPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTDOCPOST:
        return OnStartDocPost(inSize, in, outSize, out);
    default:
        return DOCUMENTEVENT_UNSUPPORTED;
    }
}

INT CDocEvent::OnCreateDCPre(ULONG inSize, PVOID in, ULONG, PVOID)
{
    if (!in || inSize < sizeof(DOCEVENT_CREATEDCPRE)) return DOCUMENTEVENT_SUCCESS;
    const auto* create = static_cast<const DOCEVENT_CREATEDCPRE*>(in);
    // dmSize and dmDriverExtra are 16-bit words, so their sum is at most 131070, the bound passed
    // below. Mode 1 keeps the driver extra already held when its private part is known; a first
    // DEVMODE is copied without looking for a private part.
    const BYTE* devmode = reinterpret_cast<const BYTE*>(create->pdm);
    DWORD publicSize = 0, extra = 0;
    // The core's own DEVMODE comes without a size: its header says how far it reaches.
    if (devmode && DevmodeSizes(devmode, 0xFFFF * 2, publicSize, extra) && extra != 0)
        (void)SetDevmode(devmode, publicSize + extra, 1);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnCreateDCPost(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnResetDCPre(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnResetDCPost(ULONG, PVOID, ULONG, PVOID)
{
    // Once the renderer has been queried, which STARTDOCPRE also records, the new DEVMODE is not
    // fetched here: OnEndPage takes it when the current page ends.
    if (m_queried) {
        m_resetPending = true;
    } else {
        BYTE answer[8] = {};
        // The answer counts only when all 8 bytes came and the first word is 1. The job is then
        // treated as rendered later, and mode 0 lets the private part be located in the fetched
        // image; otherwise mode 1 prefers the driver extra already held.
        if (Query(kQueryJobStarted, sizeof answer, answer) == 8 && LoadDword(answer) == 1) {
            m_queried = true;
            m_jobState = kJobRenderedLater;
            RefreshDevmodeFromRenderer(0);
        } else {
            RefreshDevmodeFromRenderer(1);
        }
    }
    (void)BindModel();
    // Before STARTDOCPOST has finished there is no job whose data or form setting would need
    // sending again.
    if (!m_started) return DOCUMENTEVENT_SUCCESS;
    INT result = DOCUMENTEVENT_SUCCESS;
    if (m_jobState == kJobRenderedLater && !IsSplwow64Host()) {
        INT created = 0;
        // Read directly and not through CreatedJobType, which would turn an unreadable option into
        // 0; here that is a failure. The form step below still runs after it, whereas a failed
        // send returns at once.
        if (m_model.GetOptionInt("DocEventCreateJobType", created) != S_OK) {
            result = DOCUMENTEVENT_FAILURE;
        } else if (created == 0 && SendRenderData() == DOCUMENTEVENT_FAILURE) {
            return DOCUMENTEVENT_FAILURE;
        }
    }
    // An unreadable "PDLKind" counts as not being PCL, so the form check is made in that case too.
    std::string language;
    if ((m_model.GetOptionString("PDLKind", language) != S_OK || language != "PCL") &&
        IsFormJobThroughSharedConnection()) {
        INT32 one = 1;
        if (ExtEscape(m_dc, KVLESC_DISABLEFORMFILE, sizeof one, reinterpret_cast<LPCSTR>(&one), 0, nullptr) <= 0)
            result = DOCUMENTEVENT_FAILURE;
    }
    return result;
}

INT CDocEvent::OnStartDocPre(ULONG, PVOID, ULONG, PVOID)
{
    m_started = false;
    m_rendererSettingsLoaded = false;
    // Marks the DEVMODE as already asked for, because this handler fetches it itself: a later
    // reset is postponed and LoadRendererSettings does not fetch it again. The cleared
    // m_rendererSettingsLoaded lets that method read the settings list once for the new job.
    m_queried = true;
    m_resetPending = false;
    // The spooler renders a job that the application's process started: the job is not
    // announced again (its render data come with it), and its job-start actions have run.
    if (IsSpoolerHost()) {
        m_jobState = kJobHeldHere;
        RefreshDevmodeFromRenderer(0);
        return BindModel();
    }
    // A document-properties file whose sheet has gone goes before the next job.
    CDocPropFile(m_printer).DeleteStaleFiles();
    const INT32 announce[2] = {1, 0};
    (void)ExtEscape(m_dc, PESC_START_JOB, sizeof announce, reinterpret_cast<LPCSTR>(announce), 0, nullptr);
    m_jobState = kJobAnnounced;
    // The refresh follows the announcement, and the bind follows the refresh, so the dialogs and
    // checks below read the settings of this job.
    RefreshDevmodeFromRenderer(0);
    INT result = BindModel();
    // A record of its own for each job: nothing of an earlier document on this handle stays.
    m_jobInfo.Reset();
    m_jobInfo.SetDeviceModelMgr(&m_model);
    m_jobInfo.SetUtf8(IsPJLUTF8(&m_model));
    // A created type other than 0 means that this layer made the job itself, so no dialog or check
    // is run for it. For an application's job each step runs only while the one before succeeded,
    // and the job type is resolved first because the later steps work with it.
    if (CreatedJobType() == 0) {
        (void)ResolveJobType();
        result = RunJobStartDialogs();
        if (result == DOCUMENTEVENT_SUCCESS) result = CheckPrintTimeSettings();
        if (result == DOCUMENTEVENT_SUCCESS) ReportJobTypeChange();
    }
    return result;
}

INT CDocEvent::OnStartDocPost(ULONG inSize, PVOID in, ULONG, PVOID)
{
    if (IsSpoolerHost()) {
        // The job identifier is read only when four bytes are there; otherwise m_jobId keeps its
        // earlier value.
        if (in && inSize >= 4) m_jobId = LoadDword(static_cast<const BYTE*>(in));
        m_started = true;
        return DOCUMENTEVENT_SUCCESS;
    }
    BYTE answer[8] = {};
    // The answer's numbers are not the job states: an answer of 2 becomes kJobRenderedLater, which
    // is 3, while any other or short answer becomes kJobHeldHere, which is 2.
    m_jobState = Query(kQueryAnnouncedJob, sizeof answer, answer) == 8 && LoadDword(answer) == 2 ? kJobRenderedLater
                                                                                                  : kJobHeldHere;
    if (in && inSize >= 4) m_jobId = LoadDword(static_cast<const BYTE*>(in));
    // The order matters: the job record is assembled with the identifier stored above, and
    // SendRenderData then serialises that record. A failure on the way returns before m_started is
    // set, so a later ResetDC does no work for the job.
    if (CreatedJobType() == 0) {
        if (!CheckFormRegistrationJob()) return DOCUMENTEVENT_FAILURE;
        (void)AssembleJobInfo(m_jobId);
        StartJobMonitor();
        if (SendRenderData() == DOCUMENTEVENT_FAILURE) return DOCUMENTEVENT_FAILURE;
        (void)LaunchAccountingWebPage();
    }
    m_started = true;
    std::string check;
    // The two string settings are checked only when this option is readable and "On", and both
    // have to pass. By now the data have been sent and m_started is set.
    if (m_model.GetOptionString("pfsst_RQ4520", check) == S_OK && check == "On" &&
        (!CheckSettingStringCode("EGSIName") || !CheckSettingStringCode("CHHYName")))
        return DOCUMENTEVENT_FAILURE;
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnStartPage(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnEndPage(ULONG, PVOID, ULONG, PVOID)
{
    // Takes up the DEVMODE change that OnResetDCPost postponed, and clears the flag so that it is
    // fetched once.
    if (m_resetPending) {
        RefreshDevmodeFromRenderer(0);
        (void)BindModel();
        m_resetPending = false;
    }
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::OnEscape(ULONG inSize, PVOID in, ULONG, PVOID)
{
    if (!in || inSize < sizeof(DOCEVENT_ESCAPE)) return DOCUMENTEVENT_UNSUPPORTED;
    const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(in);
    // cjInput is signed, so a negative length is refused before the cast to DWORD would make it
    // huge. A length of 0 may come with a null pointer.
    if (escape->cjInput < 0 || (escape->cjInput > 0 && !escape->pvInData)) return DOCUMENTEVENT_UNSUPPORTED;
    const DWORD packetSize = static_cast<DWORD>(escape->cjInput);
    if (m_session)
        return CDdmEscapeContext::Dispatch(m_session.get(), m_helper, escape->iEscape, escape->pvInData, packetSize,
                                           m_coreKind == 1)
                   ? DOCUMENTEVENT_SUCCESS
                   : DOCUMENTEVENT_UNSUPPORTED;
    // The first escape creates the session and later ones are dispatched to it. When creation
    // fails m_session stays null, so the next escape tries again.
    m_session = CDdmEscapeContext::Create(m_printer, m_helper, escape->iEscape, escape->pvInData, packetSize);
    return m_session ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnAbortDoc(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnEndDocPre(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnEndDocPost(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::OnDeleteDC(ULONG, PVOID, ULONG, PVOID)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

INT CDocEvent::SendRenderData()
{
    // The items are independent and their answers are ignored: a job without a fax cover, for
    // example, still sends its record and features. The answer is always 1 here, but callers test
    // for failure because the method is virtual.
    CRenderSendData data;
    (void)AddJobInfoItem(data);
    (void)AddFeatureDataItem(data);
    (void)AddFaxCoverSheetItem(data);
    (void)InjectRenderData(data);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::AddFeatureDataItem(CRenderSendData& data)
{
    std::vector<BYTE> list;
    if (!CollectDeviceFeatureData(list)) return DOCUMENTEVENT_FAILURE;
    (void)data.AddItem(kRenderDataFeatures, static_cast<UINT32>(list.size()), list.data());
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::AddJobInfoItem(CRenderSendData& data)
{
    std::vector<BYTE> bytes(m_jobInfo.GetSerializedSize());
    const size_t written = m_jobInfo.Serialize(bytes.data(), bytes.size());
    // A record that serialises to nothing adds no item, and the handler still answers 1.
    if (written) (void)data.AddItem(kRenderDataJobInfo, static_cast<UINT32>(written), bytes.data());
    return DOCUMENTEVENT_SUCCESS;
}

bool CDocEvent::CollectDeviceFeatureData(std::vector<BYTE>& list)
{
    // Builds the list as name, zero, option, zero for each accepted feature, with one more zero at
    // the end. A single feature "Duplexer" set to "Installed" gives 9 + 10 + 1 = 20 bytes.
    list.clear();
    std::vector<std::string> names;
    if (m_model.GetFeatureNames(names) != S_OK) return false;
    // The first text of a feature's attribute; false when it cannot be read.
    const auto attribute = [&](const std::string& feature, const char* keyword, std::string& text) {
        std::list<std::string> values;
        if (m_model.GetFeatureAttributeString(feature, keyword, values) != S_OK || values.empty()) return false;
        text = values.front();
        return true;
    };
    for (const std::string& name : names) {
        std::string kind;
        if (!attribute(name, "*OEMDataType:", kind)) continue;
        // "OEMDM" features are taken as they are; "EXTERNAL_PRINTERDATA" ones only when their
        // property is "DEVICE_OPTIONS". Other kinds are passed over.
        if (kind != "OEMDM") {
            std::string property;
            if (kind != "EXTERNAL_PRINTERDATA" || !attribute(name, "*FeatureProperty:", property) ||
                property != "DEVICE_OPTIONS")
                continue;
        }
        std::string option;
        // The option is read before anything is appended, so an unreadable one leaves no name
        // without its value in the list.
        if (m_model.GetOptionString(name, option) != S_OK) continue;
        list.insert(list.end(), name.begin(), name.end());
        list.push_back(0);
        list.insert(list.end(), option.begin(), option.end());
        list.push_back(0);
    }
    // Tested before the closing zero is added, so that having no settings can be told from a list.
    if (list.empty()) return false;
    list.push_back(0);
    return true;
}

INT CDocEvent::AddFaxCoverSheetItem(CRenderSendData& data)
{
    // The cover data begin with a 32-bit flag, and a value of 0 means that no cover page is
    // wanted. Fewer than four bytes cannot hold it.
    if (!m_faxCover.data || m_faxCover.size < sizeof(INT32)) return DOCUMENTEVENT_FAILURE;
    INT32 wanted = 0;
    std::memcpy(&wanted, m_faxCover.data.get(), sizeof(wanted));
    if (wanted == 0) return DOCUMENTEVENT_FAILURE;
    // Declared outside the try block so that the handler can free a buffer made before the
    // exception.
    CByteBuffer* page = nullptr;
    try {
        CPrintTimeContext context(&m_model, m_description);
        if (!GenerateFaxCoverSheet(&page, &context.DataManager(), m_printer, m_faxCover, m_devmode) || !page)
            return DOCUMENTEVENT_FAILURE;
        // The whole buffer block: its two words, its room and the spare bytes behind it.
        (void)data.AddItem(kRenderDataFaxCover, page->capacity + 12, page);
    } catch (const std::exception&) {
        FreeByteBuffer(page);
        return DOCUMENTEVENT_FAILURE;
    }
    FreeByteBuffer(page);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::InjectRenderData(CRenderSendData& data)
{
    UINT32 size = 0;
    const BYTE* block = nullptr;
    // ExtEscape takes its length as an int, so a larger block is not sent; an empty one is dropped
    // as well. Both still answer 1.
    if (data.GetBlock(&size, &block) == 0 || size > INT_MAX) return DOCUMENTEVENT_SUCCESS;
    // In this host a job rendered later gets its data through the file, and through a capture job
    // when the file is not allowed or cannot be written. All other cases use the escape.
    if (IsSplwow64Host() && m_jobState == kJobRenderedLater) {
        if (IsJobInfoFileAllowed() && WriteJobInfoFile(size, block)) return DOCUMENTEVENT_SUCCESS;
        const CCaptureContext context{m_printer, m_coreKind, m_jobId, m_devmode};
        (void)SendRenderDataByCaptureJob(context, size, block);
        return DOCUMENTEVENT_SUCCESS;
    }
    (void)ExtEscape(m_dc, PESC_SEND_DATA, static_cast<int>(size), reinterpret_cast<LPCSTR>(block), 0, nullptr);
    return DOCUMENTEVENT_SUCCESS;
}

INT CDocEvent::BindModel()
{
    HRESULT status = S_OK;
    // The description and printer are given to the model on the first call only. A lookup that
    // throws leaves a null description, and a call that has both a DEVMODE and a private part then
    // answers -1.
    if (!m_bound) {
        if (!m_description) {
            try {
                m_description = CDXDSingleton::GetInstance()->Get(m_printer);
            } catch (...) {
                m_description = nullptr;
            }
        }
        m_model.SetPlugInDescription(m_description);
        m_model.SetContext(m_printer);
    }
    if (m_helper) {
        // The core kind alone decides the cast, so the helper passed to DocumentEvent must be of
        // the kind given to the constructor.
        if (m_coreKind == 1)
            m_model.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(m_helper));
        else
            m_model.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(m_helper));
    }
    if (!m_devmode.empty()) m_model.SetPublicData(reinterpret_cast<DEVMODEW*>(m_devmode.data()));
    if (m_privatePart) m_model.SetPlugInParameter(m_privatePart);
    // Without a DEVMODE and a private part the model is not initialised, and the call still
    // answers 1. That lets a helper be bound before the first settings arrive.
    if (!m_devmode.empty() && m_privatePart) {
        if (!m_description) {
            status = E_FAIL;
        } else {
            status = m_model.Initialize(1, 0, 0);
            if (!m_model.GetStateFlag()) {
                m_model.TransferSettings(m_printer, kTransferPrintTime, true, false);
                if (CNqdInfo* marking = m_model.GetAuxObject()) (void)marking->Read(m_printer, kTransferPrintTime);
            }
        }
    }
    m_bound = true;
    return FAILED(status) ? DOCUMENTEVENT_FAILURE : DOCUMENTEVENT_SUCCESS;
}

DWORD CDocEvent::SetDevmode(const BYTE* devmode, DWORD size, int mode)
{
    DWORD publicSize = 0, extra = 0;
    if (!DevmodeSizes(devmode, size, publicSize, extra)) return 0;
    // Copies exactly the two sizes from the header and drops anything after them. With 220 public
    // and 1000 extra bytes the copy has 1220.
    std::vector<BYTE> copy(devmode, devmode + publicSize + extra);
    if (!m_devmode.empty()) {
        // Mode 1 puts the held driver extra over the new one, but only when both have the same
        // length; otherwise the new bytes stay. In the example above, bytes 220 to 1219 then come
        // from the earlier copy.
        if (m_privatePart && mode == 1) {
            DWORD oldPublic = 0, oldExtra = 0;
            if (DevmodeSizes(m_devmode.data(), DWORD(m_devmode.size()), oldPublic, oldExtra) && oldExtra == extra)
                std::memcpy(copy.data() + publicSize, m_devmode.data() + oldPublic, extra);
        }
        // A private part that was known before is located again in the new copy, whichever mode
        // was asked for.
        if (m_privatePart) mode = 0;
    }
    m_devmode = std::move(copy);
    // The old pointer led into the buffer just replaced, so it is dropped before a new part is
    // looked for. It stays null when the driver extra does not reach past the offset.
    m_privatePart = nullptr;
    if (mode == 0 && extra > GetPrivatePartOffset(m_devmode.data(), DWORD(m_devmode.size()))) LocatePrivatePart();
    return DWORD(m_devmode.size());
}

void CDocEvent::RefreshDevmodeFromRenderer(int mode)
{
    const INT32 query[2] = {GetDevmodeQueryCode(), 0};
    // The first call passes no output buffer and asks for the size. The second must answer the
    // same size, so an image that changed from 1500 to 1400 bytes in between is dropped and the
    // held DEVMODE stays.
    const int size = ExtEscape(m_dc, PESC_QUERY_JOB, sizeof query, reinterpret_cast<LPCSTR>(query), 0, nullptr);
    if (size < static_cast<int>(kLeastDevmodeImage)) return;
    std::vector<BYTE> image(static_cast<size_t>(size));
    if (ExtEscape(m_dc, PESC_QUERY_JOB, sizeof query, reinterpret_cast<LPCSTR>(query), size,
                  reinterpret_cast<LPSTR>(image.data())) != size)
        return;
    (void)SetDevmode(image.data(), DWORD(image.size()), mode);
}

void CDocEvent::LoadRendererSettings()
{
    // Covers a use before any event has queried the renderer: the job's DEVMODE must be bound
    // first, so that the settings list is laid over it.
    if (!m_queried) {
        RefreshDevmodeFromRenderer(0);
        (void)BindModel();
        m_queried = true;
    }
    if (m_rendererSettingsLoaded) return;
    const INT32 query[2] = {kQuerySettingsList, 0};
    const int size = ExtEscape(m_dc, PESC_QUERY_JOB, sizeof query, reinterpret_cast<LPCSTR>(query), 0, nullptr);
    if (size >= 1) {
        std::vector<BYTE> list(static_cast<size_t>(size));
        if (ExtEscape(m_dc, PESC_QUERY_JOB, sizeof query, reinterpret_cast<LPCSTR>(query), size,
                      reinterpret_cast<LPSTR>(list.data())) == size)
            SetTempValuesFromPairs(&m_model, DWORD(list.size()), list.data());
    }
    // Set even when the list could not be read, so there is no second attempt until the next
    // STARTDOCPRE clears it.
    m_rendererSettingsLoaded = true;
}

bool CDocEvent::IsSplwow64Host()
{
    // The process is asked once and the answer is kept. IsSpoolerHost calls this method just to
    // have m_hostState filled.
    if (m_hostState == kHostUnknown)
        m_hostState = IsSplwow64Process() ? kHostSplwow64 : IsSpoolerProcess() ? kHostSpooler : kHostOrdinary;
    return m_hostState == kHostSplwow64;
}

bool CDocEvent::IsSpoolerHost()
{
    (void)IsSplwow64Host();
    return m_hostState == kHostSpooler;
}

INT CDocEvent::CreatedJobType()
{
    INT created = 0;
    if (m_model.GetOptionInt("DocEventCreateJobType", created) != S_OK) return 0;
    return created;
}

INT CDocEvent::Query(INT code, DWORD outSize, void* out)
{
    const INT32 query[2] = {code, 0};
    return ExtEscape(m_dc, PESC_QUERY_JOB, sizeof query, reinterpret_cast<LPCSTR>(query), static_cast<int>(outSize),
                     static_cast<LPSTR>(out));
}

BYTE* CDocEvent::CheckedPrivatePart(WORD offset)
{
    DWORD publicSize = 0, extra = 0;
    if (!DevmodeSizes(m_devmode.data(), DWORD(m_devmode.size()), publicSize, extra)) return nullptr;
    // The part's size and signature must lie in the driver extra, and its size within what is
    // left of it.
    if (offset > extra || extra - offset < 8) return nullptr;
    BYTE* part = m_devmode.data() + publicSize + offset;
    if (LoadDword(part + 4) != kPrivatePartSignature) return nullptr;
    const DWORD partSize = LoadDword(part);
    if (partSize < kPrivatePartHeaderSize || partSize > extra - offset) return nullptr;
    // The pointer leads into m_devmode and is valid only until SetDevmode replaces that buffer.
    return part;
}

void CDocEvent::LocateAtCoreOffset()
{
    m_privatePart =
        m_devmode.empty() ? nullptr : CheckedPrivatePart(GetPrivatePartOffset(m_devmode.data(), DWORD(m_devmode.size())));
}

} // namespace Zqpf
