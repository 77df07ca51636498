#include "ui/sheets/tabs/CTabBasic.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/display_support.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/model/paper/tray_paper_text.h"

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

} // namespace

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

} // namespace Zqpf
