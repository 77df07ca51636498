#include "ui/entry/CPropSheet.h"

#include "framework/constraints/CCstHandler_OutputBin.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/devcaps/CDevCaps_Handler.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/devmode/CModifyDevmode.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <list>

namespace Zqpf {

namespace {

constexpr char16_t kHeaderTitle[] = u"OEM UI Page";

} // namespace

CPropSheet::CPropSheet(CSystemUIInfo info, IDataMgr* dataMgr, bool postScriptCore, CRefreshCache refresh)
    : m_info(std::move(info)), m_dataMgr(dataMgr), m_postScriptCore(postScriptCore),
      m_refresh(std::move(refresh))
{
}

CPropSheet::~CPropSheet() = default;

bool CPropSheet::AddPages()
{
    m_tabs.clear();
    std::list<std::string> names;
    const char* kind = m_info.sheetKind == CSystemUIInfo::kDeviceSheet ? "DEVPROP" : "DOCPROP";
    if (!m_dataMgr || !m_dataMgr->EnumTabs(kind, names)) return false;
    m_tabs.assign(names.begin(), names.end());
    return !m_tabs.empty();
}

LONG_PTR CPropSheet::OnInit(PROPSHEETUI_INFO*, LPARAM)
{
    (void)AddPages();
    return 1;
}

LONG_PTR CPropSheet::OnSetResult(PROPSHEETUI_INFO*, LPARAM lParam)
{
    const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
    if (!result || result->Result != CPSUI_OK || !m_dataMgr) return 1;
    const INT invocation = m_info.GetInvocationType(nullptr, nullptr);
    if (invocation == 2) (void)m_dataMgr->SetOptionString("PrinterPreference", "True");
    IDeviceModelMgr* model = m_dataMgr->GetDeviceModelMgr();
    // The default output bin follows the installed finisher and the finishing options.
    if (ICstHandler* constraints = m_dataMgr->GetCstHandler()) {
        CCstHandler_OutputBin outputBin(constraints, model);
        CFinalSolutionsInfo solutions;
        (void)outputBin.ChangeOption(nullptr, 0, "", "", &solutions);
        if (!solutions.GetSolutions().empty()) {
            const auto& pair = solutions.GetSolutions().front();
            (void)m_dataMgr->SetOptionString(pair.feature, pair.option);
        }
    }
    (void)CModifyDevmode(model).UpdatePublicDevmode(m_postScriptCore);
    (void)m_dataMgr->TransferSettings(m_info.printer, invocation);
    if ((invocation == 1 || invocation == 2) && m_info.canChange && m_refresh &&
        CheckDevCapsCacheState(m_info.printer, model))
        m_refresh(m_info.printer);
    return 1;
}

LONG_PTR CPropSheet::OnDestroy(PROPSHEETUI_INFO*, LPARAM)
{
    m_tabs.clear();
    return 1;
}

LONG_PTR CDocumentPropSheet::OnInit(PROPSHEETUI_INFO* info, LPARAM lParam)
{
    const bool isProtected = IsProtectedModeProcess();
    if (m_dataMgr) (void)m_dataMgr->SetOptionString("IsIEProtectedProcess", isProtected ? "True" : "False");
    if (isProtected) {
        (void)ClearDontShowAgain(m_info.printer);
        (void)DeleteUserWaterMarks(m_info.printer);
        (void)DeleteUserCustomForms(m_info.printer);
    }
    return CPropSheet::OnInit(info, lParam);
}

LONG_PTR PropSheetUICallback(CPropSheet* sheet, PROPSHEETUI_INFO* info, LPARAM lParam)
{
    if (!sheet || !info || info->Version != PROPSHEETUI_INFO_VERSION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR answer = 0;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        answer = sheet->OnInit(info, lParam);
        break;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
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
    info->Result = ULONG_PTR(answer);
    return answer;
}

} // namespace Zqpf
