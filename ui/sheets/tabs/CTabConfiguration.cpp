/*
 * Notices a change of the two previous-account switches between the opening of the tab and an
 * apply. OnInitDialog keeps both texts, and OnApply reads them again and compares. ReadSwitch
 * serves both sides, so a switch that can't be read is empty text at opening and at apply alike
 * and counts as unchanged.
 */
#include "ui/sheets/tabs/CTabConfiguration.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/dialogs/dialog_displays.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// The store of what the user-details pop-up keeps.
constexpr INT kPopupStore = 4;

std::string ReadSwitch(IDataMgr* data, const char* feature)
{
    std::string value;
    if (!data || FAILED(data->GetOptionString(feature, value))) value.clear();
    return value;
}

} // namespace

LRESULT CTabConfiguration::OnInitDialog(CMsgInfo& message)
{
    m_firstText = ReadSwitch(m_data, "DisplayPreviousAccountSettings_Admin");
    m_secondText = ReadSwitch(m_data, "DisplayPreviousAccountSettings_User");
    return CDspTab::OnInitDialog(message);
}

LRESULT CTabConfiguration::OnApply(CMsgInfo& message)
{
    const std::string admin = ReadSwitch(m_data, "DisplayPreviousAccountSettings_Admin");
    const std::string user = ReadSwitch(m_data, "DisplayPreviousAccountSettings_User");
    if (m_data && (admin != m_firstText || user != m_secondText)) {
        ResetToSingleDefaults(m_data, "DLG_D030_EnterUserDetails");
        (void)m_data->TransferSettings(m_owner ? m_owner->printer : m_data->GetContext(), kPopupStore);
        // The kept texts move on to the applied ones, so a second apply with the same switches
        // skips the reset and the transfer.
        m_firstText = admin;
        m_secondText = user;
    }
    return CDspTab::OnApply(message);
}

} // namespace Zqpf
