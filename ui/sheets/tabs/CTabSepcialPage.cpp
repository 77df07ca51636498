#include "ui/sheets/tabs/CTabSepcialPage.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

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
    CSPCapabilityLists lists;
    LoadSPCapabilityLists(lists, GetDataMgr());
    EvaluateSPConstraints(lists);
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
