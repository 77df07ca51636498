/*
 * Fills the centre-margin text from the model and guards the sheets-per-subset box when it loses
 * focus. The guard remembers the old number, lets the base handler finish the edit, and only then
 * tests the limit on the model, so a refusal has to undo the edit in both the model and the
 * control.
 */
#include "ui/featurectrls/displays/poster_booklet_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CMessage.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

namespace Zqpf {

LRESULT CStaticText_CenterMarginInfo::SyncFromFeature(CMsgInfo&)
{
    (void)GetStateFlags();
    std::u16string text;
    std::string maximum;
    if (m_data && SUCCEEDED(m_data->GetOptionString("MaxBookletNumber", maximum))) {
        std::u16string format, name;
        if (!m_data->GetFeatureDisplayNameW("CenterMarginInfo", format)) format.clear();
        if (!m_data->GetOptionDisplayNameW("MaxBookletNumber", maximum, name)) name.clear();
        text = format;
        // "Up to %s sheets a subset" with the name "15" becomes "Up to 15 sheets a subset". The 2
        // is the length of "%s"; a format without it is shown unchanged.
        if (const size_t place = text.find(u"%s"); place != std::u16string::npos)
            text.replace(place, 2, name);
    }
    // The text is set even when empty, which clears one left from an earlier refresh.
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CSpinEditBox_SheetsPerSubsets::OnKillFocus(CMsgInfo& message)
{
    // Read before the base handler, since afterwards the model may already hold the new number.
    std::u16string former;
    if (!m_data || FAILED(m_data->GetOptionW("SheetsPerSubsets", former))) former.clear();
    const LRESULT result = CSpinEditBox::OnKillFocus(message);
    if (!m_data || !IsBookletSubsetOverLimit(m_data)) return result;
    std::string current;
    if (FAILED(m_data->GetOptionString("SheetsPerSubsets", current))) current.clear();
    CCstMessage_08 question(*m_data, MessageLibraries(), m_dialog, CMessage::kYesNo);
    const bool accepted = question.ShowMessage("SheetsPerSubsets", current,
                                               {{"SheetsPerSubsets", current},
                                                {"PageLayout", "Booklet"},
                                                {"Divide", "CustomSubsets"},
                                                {"BookletFinishing", "FoldAndStaple"}},
                                               {{"BookletFinishing", "Off"}, {"FoldingType", "Off"}});
    if (accepted) {
        (void)m_data->SetOptionString("BookletFinishing", "Off");
        (void)m_data->SetOptionString("FoldingType", "Off");
        // Posted, not sent, so the refresh is handled after this focus change has returned.
        if (m_dialog) PostMessageW(m_dialog, kMsgSettingsChanged, 0, 0);
    } else {
        // With 10 stored and 16 refused, both the box and the model go back to 10.
        if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), former.c_str());
        (void)m_data->SetOptionW("SheetsPerSubsets", former);
    }
    return result;
}

std::u16string CSpinEditBox_SheetsPerSubsets::GetDisplayText()
{
    // The tag is reset before the caption is built, and CCtrlBase is called by name, so an
    // override in a class between is bypassed.
    SetTag(0);
    return CCtrlBase::GetDisplayText();
}

} // namespace Zqpf
