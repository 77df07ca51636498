#include "ui/sheets/tabs/CTabSepcialPage.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/sprules/SPCapabilityLists.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

namespace {

// The list of the sheet itself among the special-pages lists.
constexpr INT kSheetList = 0;

} // namespace

LRESULT CTabSepcialPage::OnSetActive(CMsgInfo& message)
{
    if (IDataMgr* data = GetDataMgr()) {
        CSPConstraintMgr::GetInstance()->EvaluateWithDialogsOpen(data);
        GetSPDisplayInfo(GetSPDisplayInfoMap(), &kSheetList)->LoadFromSettings(data);
    }
    return CDspTab::OnSetActive(message);
}

LRESULT CTabSepcialPage::OnKillActive(CMsgInfo& message)
{
    {
        // The rules judge the pages as the tab leaves them; the lists last for this pass only.
        SPCapabilityLists lists = LoadSPCapabilityLists(GetDataMgr());
        EvaluateSPConstraints(lists);
    }
    return CDspTab::OnKillActive(message);
}

LRESULT CTabFax::OnSetActive(CMsgInfo& message)
{
    if (IDataMgr* data = GetDataMgr()) (void)data->SetOptionString("IsOpenFaxTab", "True");
    return CDspTab::OnSetActive(message);
}

LRESULT CTabFax::OnKillActive(CMsgInfo& message)
{
    if (const LRESULT stays = CDspTab::OnKillActive(message)) return stays;
    if (IDataMgr* data = GetDataMgr()) (void)data->SetOptionString("IsOpenFaxTab", "False");
    return 0;
}

} // namespace Zqpf
