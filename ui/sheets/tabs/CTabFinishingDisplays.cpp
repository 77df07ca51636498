/*
 * Puts the settings in order before the base display handles an activation, an opening or an
 * apply. The overrides work on the data manager first and then return the base's answer, except
 * that the body finishing page's apply can end earlier with a refusal. The opening and the apply
 * of that page judge the same three paper sizes. The tray-selection flag spans two methods: set at
 * opening, cleared in the destructor.
 */
#include "ui/sheets/tabs/CTabFinishingDisplays.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPCapabilityLists.h"
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/ddm/special_page_records.h"
#include "framework/model/features/option_checks.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

constexpr LONG_PTR kInvalidNoChangePage = 2; // PSNRET_INVALID_NOCHANGEPAGE

const char* const kBindingPapers[] = {"FinishingSize", "BodyPaperSize", "CoverPaperSize"};

void ActivateWatermarkTab(IDataMgr* data, HWND tab)
{
    ReconcileCurrentWatermark(data, tab);
    SetWatermarkPreviewSettings(data);
}

} // namespace

LRESULT CTabLayoutWatermark::OnSetActive(CMsgInfo& message)
{
    ActivateWatermarkTab(GetDataMgr(), message.dialog);
    return CDspTab::OnSetActive(message);
}

LRESULT CTabWatermarkForm::OnSetActive(CMsgInfo& message)
{
    ActivateWatermarkTab(GetDataMgr(), message.dialog);
    return CDspTab::OnSetActive(message);
}

LRESULT CTabPerfectBinding::OnSetActive(CMsgInfo& message)
{
    IDataMgr* data = GetDataMgr();
    if (!m_activated && data) {
        std::string pdl;
        // A PDLKind that can't be read counts as a printer other than KVL, so the rules still run.
        const bool kvl = SUCCEEDED(data->GetOptionString("PDLKind", pdl)) && pdl == "KVL";
        std::vector<BYTE> summary(kSpecialPageListSize, 0);
        DWORD size = static_cast<DWORD>(summary.size());
        if (!kvl && SUCCEEDED(data->GetFeatureData("SpecialPagesSummary", summary.data(), &size)) &&
            size > 0) {
            CSPConstraintMgr::GetInstance()->EvaluateWithDialogsOpen(data);
            // The sheet's list is loaded before the capability lists are evaluated, because that
            // second rule pass judges the pages the list holds.
            GetSheetSPDisplayInfo()->LoadFromSettings(data);
            SPCapabilityLists lists = LoadSPCapabilityLists(data);
            EvaluateSPConstraints(lists);
        }
    }
    // Set even when the rules were skipped, so special pages stored after a first activation
    // without them don't start a pass on a later one.
    m_activated = true;
    return CDspTab::OnSetActive(message);
}

LRESULT CDlgBodyFinishingSettings::OnInitDialog(CMsgInfo& message)
{
    IDataMgr* data = GetDataMgr();
    if (data) {
        std::string body;
        if (SUCCEEDED(data->GetOptionString("BodyPaperSize", body)))
            data->SetOptionString("CenterPaperSize", body);
        // One size that is unlisted or hidden is enough to reset the whole tab, not just that
        // size.
        bool consistent = true;
        for (const char* feature : kBindingPapers)
            consistent = consistent && IsCurrentOptionListed(data, feature);
        for (const char* feature : kBindingPapers)
            consistent = consistent && !IsCurrentOptionHidden(data, feature);
        if (!consistent) {
            std::list<std::string> items;
            data->EnumDescendants("TAB_T018_PerfectBinding", items, false);
            for (const std::string& item : items) ResetGroupToDefault(data, item);
        }
    }
    return CDspTab::OnInitDialog(message);
}

LRESULT CDlgBodyFinishingSettings::OnApply(CMsgInfo& message)
{
    IDataMgr* data = GetDataMgr();
    if (data) {
        for (const char* feature : kBindingPapers) {
            // The first hidden size refuses the apply, and the refusal stands even when no string
            // library is found and the message can't be shown.
            if (!IsCurrentOptionHidden(data, feature)) continue;
            std::u16string libraries;
            if (data->GetDefaultResourceDLL("String", libraries))
                CCstMessage_117(*data, libraries, message.dialog).Show();
            SetWindowLongPtrW(message.dialog, DWLP_MSGRESULT, kInvalidNoChangePage);
            return 1;
        }
        INT length = 0, width = 0;
        if (FAILED(data->GetOptionInt("FinishingSizeLength", length))) length = 0;
        if (FAILED(data->GetOptionInt("FinishingSizeWidth", width))) width = 0;
        // A length of 200 with a width of 300 becomes 300 by 200; equal sides stay as they are.
        if (length < width) {
            data->SetOptionInt("FinishingSizeLength", width);
            data->SetOptionInt("FinishingSizeWidth", length);
        }
    }
    return CDspPropPage::OnApply(message);
}

CDlgAdvancedTraySelection::~CDlgAdvancedTraySelection()
{
    // The description's rules for the open dialog stop applying when it is gone.
    if (IDataMgr* data = GetDataMgr()) data->SetOptionString("IsOpenAdvancedTraySelection", "False");
}

LRESULT CDlgAdvancedTraySelection::OnInitDialog(CMsgInfo& message)
{
    // Set ahead of the base's initialisation, so whatever that evaluates already finds the dialog
    // open.
    if (IDataMgr* data = GetDataMgr()) data->SetOptionString("IsOpenAdvancedTraySelection", "True");
    return CDspDlg::OnInitDialog(message);
}

} // namespace Zqpf
