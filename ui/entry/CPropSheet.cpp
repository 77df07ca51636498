/*
 * Runs a property sheet of the driver's user interface: a callback turns each sheet event into a
 * call on the sheet object, which builds its tabs at the start, stores the settings when the user
 * confirms, and frees the tabs at the end. Confirming first completes the options in the data
 * manager and the model, then transfers them for the printer, writes the document-marking block
 * and refreshes cached capabilities. The document sheet adds a per-printer reference count, held
 * from its start to its destroy event or its destructor, whichever comes first.
 */
#include "ui/entry/CPropSheet.h"

#include "ui/controls/display/CDspCreator.h"
#include "ui/docevent/docprop/CDocPropFile.h"

#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/devcaps/CDevCaps_HandlerForDevice.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/outside/CNqdInfo.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/fileapi.h"

#include <iterator>
#include <list>
#include <stdexcept>

namespace Zqpf {

namespace {

constexpr char16_t kHeaderTitle[] = u"OEM UI Page";

// The invocation types (CSystemUIInfo::GetInvocationType).
constexpr INT kPrinterProperties = 0;
constexpr INT kPrintingDefaults = 1;
constexpr INT kPrintingPreferences = 2;
constexpr INT kApplicationDocument = 3;

// The capabilities a confirmed sheet refreshes, in this order.
constexpr WORD kRefreshed[] = {2 /*DC_PAPERS*/, 6 /*DC_BINS*/, 5 /*DC_MAXEXTENT*/,
                               22 /*DC_COLLATE*/, 7 /*DC_DUPLEX*/, 30 /*DC_STAPLE*/};

void RefreshCapabilities(CDevCaps_Handler& handler, INT32 target)
{
    handler.Refresh(kRefreshed, DWORD(std::size(kRefreshed)), target, false);
}

void TraceFailure(const char* what, HRESULT hr)
{
    // The cast prints the code as an unsigned 32-bit number, so E_FAIL reads 0x80004005. The
    // stream is set back to decimal because std::hex would otherwise stay in force.
    CLog log;
    log << "CPropSheet::OnSetResult: " << what << " failed (0x" << std::hex << DWORD(hr) << std::dec << ")\n"
        << std::flush;
}

} // namespace

// A null data manager is allowed: the sheet then gets no tabs and a confirmed result stores
// nothing.
CPropSheet::CPropSheet(CSystemUIInfo info, IDataMgr* dataMgr, bool postScriptCore)
    : m_info(std::move(info)), m_dataMgr(dataMgr), m_postScriptCore(postScriptCore)
{
}

CPropSheet::~CPropSheet()
{
    DestroyTabs();
}

void CPropSheet::DestroyTabs()
{
    // Resetting the tabs one by one fixes the order of destruction from first to last, which
    // clear() alone does not promise. A repeated call, as from the destructor after OnDestroy,
    // finds an empty list.
    for (std::unique_ptr<CDspBase>& tab : m_tabs) tab.reset();
    m_tabs.clear();
}

// Tabs are made in the order in which the data manager lists their names. A name the creator has
// no tab for is skipped, and a tab stays in the list whatever its Create answers. The answer is 0
// in every case, so a sheet without tabs is not reported as a failure.
LONG_PTR CPropSheet::CreateTabs()
{
    std::list<std::string> names;
    const char* kind = m_info.sheetKind == CSystemUIInfo::kDeviceSheet ? "DEVPROP" : "DOCPROP";
    if (!m_dataMgr || !m_dataMgr->EnumTabs(kind, names)) return 0;
    CDspCreator creator;
    for (const std::string& name : names) {
        std::unique_ptr<CDspBase> tab = creator.CreateTab(&m_info, m_dataMgr, m_info.canChange, name);
        if (!tab) continue;
        (void)tab->Create();
        m_tabs.push_back(std::move(tab));
    }
    return 0;
}

LONG_PTR CPropSheet::OnInit(PROPSHEETUI_INFO* info, LPARAM)
{
    // The pages join the sheet of this showing.
    if (info) {
        // These must be set before CreateTabs, which hands the address of m_info to each tab it
        // makes.
        m_info.sheetHandle = info->hComPropSheet;
        m_info.sheetFunction = info->pfnComPropSheet;
    }
    (void)CoInitialize(nullptr);
    return CreateTabs();
}

// The order matters: each step up to UpdatePublicDevmode changes what TransferSettings then passes
// on, so a change made after the transfer would miss it.
LONG_PTR CPropSheet::OnSetResult(PROPSHEETUI_INFO*, LPARAM lParam)
{
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    // A cancelled sheet keeps every store as it was.
    if (!result || result->Result != CPSUI_OK || !m_dataMgr) return 0;
    const INT invocation = m_info.invocationType;
    IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();

    if (invocation == kApplicationDocument) {
        std::string current;
        const bool named = SUCCEEDED(m_dataMgr->GetOptionString("DocPropFileName", current)) && !current.empty();
        // A recorded name is kept only while its file still exists. An unset or empty name, or one
        // whose file is gone, gets a new temporary file, and the new path replaces the old option.
        if (!named || GetFileAttributesW(Utf8ToWString(current).c_str()) == INVALID_FILE_ATTRIBUTES) {
            const std::u16string path = CDocPropFile(m_info.printer).CreateTempFile(m_info.sheetWindow);
            (void)m_dataMgr->SetOptionString("DocPropFileName", WStringToUtf8(path));
        }
    }
    if (invocation == kPrintingPreferences) (void)m_dataMgr->SetOptionString("PrinterPreference", "True");

    // The output bin follows the installed finisher and the finishing options.
    if (ICstHandler* constraints = m_dataMgr->GetCstHandler()) {
        CCstHandler_OutputBin outputBin(constraints, model);
        CFinalSolutionsInfo solutions;
        (void)outputBin.ChangeOption(nullptr, 0, "", "", &solutions);
        // Only the first solution is applied; an empty list leaves the options as they are.
        if (!solutions.GetSolutions().empty()) {
            const auto& pair = solutions.GetSolutions().front();
            (void)m_dataMgr->SetOptionString(pair.feature, pair.option);
        }
    }
    (void)CModifyDevmode(model).UpdatePublicDevmode(m_postScriptCore);

    LONG_PTR answer = 0;
    if (const HRESULT hr = m_dataMgr->TransferSettings(m_info.printer, invocation); FAILED(hr)) {
        TraceFailure("the settings transfer", hr);
        answer = hr;
    }
    // Without a model there is no marking block, and the step is passed over without counting as a
    // failure.
    if (CNqdInfo* marking = model ? model->GetAuxObject() : nullptr; marking && !marking->Write(m_info.printer, invocation)) {
        TraceFailure("the document-marking block", E_FAIL);
        // The first failure wins: if the transfer failed with E_ACCESSDENIED and this write fails
        // too, the caller still gets E_ACCESSDENIED, and both are in the log.
        if (answer == 0) answer = E_FAIL;
    }

    // The refresh does not depend on `answer`. Printer properties and printing defaults refresh
    // the printer's target, preferences the user's, and an application document refreshes nothing.
    if (model) {
        if (invocation == kPrinterProperties) {
            // The cache state is checked only for a user who may change the printer, since &&
            // stops at the first false operand.
            if (m_info.canChange && CheckDevCapsCacheState(m_info.printer, model)) {
                CDevCaps_HandlerForDevice handler(model, m_postScriptCore, m_info.printer);
                RefreshCapabilities(handler, CDevCaps::kPrinterTarget);
            }
        } else if (invocation == kPrintingDefaults) {
            CDevCaps_Handler handler(model, m_postScriptCore, m_info.printer, 0);
            RefreshCapabilities(handler, CDevCaps::kPrinterTarget);
        } else if (invocation == kPrintingPreferences) {
            CDevCaps_Handler handler(model, m_postScriptCore, m_info.printer, 1);
            RefreshCapabilities(handler, CDevCaps::kUserTarget);
        }
    }
    return answer;
}

LONG_PTR CPropSheet::OnDestroy(PROPSHEETUI_INFO*, LPARAM)
{
    // The tabs go before CoUninitialize, so that any COM object they hold is released while COM is
    // still running on this thread.
    DestroyTabs();
    CoUninitialize();
    return 0;
}

CDocumentPropSheet::~CDocumentPropSheet()
{
    // DESTROY never came: the sheet leaves the count all the same.
    ReleaseCount();
}

void CDocumentPropSheet::ReleaseCount()
{
    // A set m_bidi means that this sheet is counted. Clearing it makes the next call do nothing,
    // so a destroy event followed by the destructor lowers the count once, not twice.
    if (!m_bidi) return;
    (void)DecrementBidiReferenceCounter(*m_bidi);
    m_bidi.reset();
}

LONG_PTR CDocumentPropSheet::OnInit(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    // In a protected browser process the status program and the "Previous" favourite stay out;
    // the user's watermarks, forms and answers stay as they are.
    if (m_dataMgr)
        (void)m_dataMgr->SetOptionString("IsIEProtectedProcess", IsProtectedModeProcess() ? "True" : "False");
    // A repeated INIT does not count the sheet again. The key is stored so that the decrement
    // later goes to the same place as this increment.
    if (!m_bidi) {
        m_bidi = PrinterUserSubKey{m_dataMgr ? m_dataMgr->GetContext() : m_info.printer, kPrinterBidiSubKey};
        (void)IncrementBidiReferenceCounter(*m_bidi);
    }
    // The base call comes last because it creates the tabs, and the option above must be set by
    // then.
    return CPropSheet::OnInit(info, lParam);
}

LONG_PTR CDocumentPropSheet::OnDestroy(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    ReleaseCount();
    return CPropSheet::OnDestroy(info, lParam);
}

LONG_PTR PropSheetUICallback(CPropSheet* sheet, PROPSHEETUI_INFO* info, LPARAM lParam)
{
    // A refused call leaves info->Result untouched; the last error tells this 0 apart from an
    // ordinary one.
    if (!sheet || !info || info->Version != PROPSHEETUI_INFO_VERSION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR answer = 0;
    try {
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT:
            answer = sheet->OnInit(info, lParam);
            break;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            // The system keeps only the pointer to the title, so the text has to be static.
            if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)) header->pTitle = kHeaderTitle;
            answer = 0;
            break;
        case PROPSHEETUI_REASON_DESTROY:
            answer = sheet->OnDestroy(info, lParam);
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            answer = sheet->OnSetResult(info, lParam);
            break;
        default:
            answer = 0;
            break;
        }
    } catch (const std::invalid_argument&) {
        // A layout name the description does not hold.
        answer = E_FAIL;
    }
    // This comes after the try block, so the E_FAIL from a caught exception reaches the sheet's
    // result as well as the return value.
    info->Result = ULONG_PTR(answer);
    return answer;
}

} // namespace Zqpf
