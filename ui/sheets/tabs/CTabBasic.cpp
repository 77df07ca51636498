#include "ui/sheets/tabs/CTabBasic.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/favorites/command/CUICmd_Favorite.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// The initialisation both tabs share after the tab's own (`initialised`): the status link.
LRESULT WithStatusLink(LRESULT initialised, IDataMgr* data, CBidiADCInitializer& bidi)
{
    if (!initialised) return 0;
    if (!IsBidiCommunicationEnabled(data)) return 1;
    if (IsSettingEqual(data, "pfsst_FeatureSet", "MN")) bidi.StartStatusMonitor();
    return 1;
}

// The validation both tabs share: the controls, then the job type's settings.
bool ValidateWithJobType(CDspBasic& tab, IDataMgr* data, CSystemUIInfo* owner, HWND window)
{
    if (!tab.ValidateControls()) return false;
    if (CheckJobTypeRequiredSettings(data, owner, window)) return true;
    CMsgInfo record(0, 0, 0, window);
    PostSettingsChanged(record);
    return false;
}

// The apply both tabs share. The favourite follows the base apply, and only when that went
// through (0): a refused apply leaves the sheet open, and a Cancel then must not leave
// "Previous" holding settings that were never applied.
LRESULT ApplyKeepingPrevious(CDspTab& tab, CMsgInfo& message, IDataMgr* data)
{
    const LRESULT applied = tab.CDspTab::OnApply(message);
    if (applied == 0) SavePreviousFavorite(data);
    return applied;
}

} // namespace

void SavePreviousFavorite(IDataMgr* data)
{
    if (!data) return;
    if (IsSettingEqual(data, "PDLKind", "PS") || IsSettingEqual(data, "IsIEProtectedProcess", "True")) return;
    CUICmd_Favorite command(data);
    const std::u16string previous = command.GetPreviousName();
    if (previous.empty() || !command.ClearFavoriteSettings(previous)) return;
    for (const std::string& feature : command.GetFeatureList()) {
        std::u16string value;
        if (FAILED(data->GetOptionW(feature, value))) continue;
        (void)command.WriteFavoriteValue(previous, feature, value);
    }
}

CTabBasic::CTabBasic(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : CDspTab(owner, data, name, permission), m_bidi(data)
{
}

LRESULT CTabBasic::OnInitDialog(CMsgInfo& message)
{
    return WithStatusLink(CDspTab::OnInitDialog(message), m_data, m_bidi);
}

bool CTabBasic::Validate()
{
    return ValidateWithJobType(*this, m_data, m_owner, m_window);
}

LRESULT CTabBasic::OnApply(CMsgInfo& message)
{
    return ApplyKeepingPrevious(*this, message, m_data);
}

CTabPaperOutput::CTabPaperOutput(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                 bool permission)
    : CDspTab(owner, data, name, permission), m_bidi(data)
{
}

LRESULT CTabPaperOutput::OnInitDialog(CMsgInfo& message)
{
    return WithStatusLink(CDspTab::OnInitDialog(message), m_data, m_bidi);
}

bool CTabPaperOutput::Validate()
{
    return ValidateWithJobType(*this, m_data, m_owner, m_window);
}

LRESULT CTabPaperOutput::OnApply(CMsgInfo& message)
{
    return ApplyKeepingPrevious(*this, message, m_data);
}

} // namespace Zqpf
