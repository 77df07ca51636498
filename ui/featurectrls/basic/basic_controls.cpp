/*
 * Lets settings that depend on each other refuse or adjust a change made in one control. The
 * job-type and copies controls look at the model first, then either hand the message to the
 * framework base or answer it themselves and post a settings notice. The zoom box and its check
 * box work the other way round: the base handles the message first and the rule acts on the
 * result. The copies box reports a refused step and a refused "1" through one method, so both are
 * told alike. The job-type button picks the command that runs behind its dialog.
 */
#include "ui/featurectrls/basic/basic_controls.h"

#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <iterator>
#include <list>
#include <memory>

namespace Zqpf {

// --- zoom value -------------------------------------------------------------------------------

bool CEditBox_ApplicationZoom::IsZoomFixedByLayout()
{
    return IsSettingEqual(m_data, "ApplicationZoom", "Off") && IsSettingEqual(m_data, "MultipleUp", "None") &&
           IsSettingEqual(m_data, "PageLayout", "None");
}

bool CEditBox_ApplicationZoom::IsZoomFixedByPoster()
{
    // MultipleUp plays no part here: a poster with "2Up" is fixed too, while "2Up" without a
    // poster is not.
    return IsSettingEqual(m_data, "ApplicationZoom", "Off") && IsSettingEqual(m_data, "PageLayout", "Poster");
}

void CEditBox_ApplicationZoom::Update(BYTE, bool)
{
    const bool fixed = IsZoomFixedByLayout() || IsZoomFixedByPoster();
    if (const HWND box = GetControlWindow()) SendMessageW(box, EM_SETREADONLY, fixed ? 1 : 0, 0);
    OnBindingChanged();
    OnStateChanged();
}

bool CEditBox_ApplicationZoom::IsInvalidValue(const std::u16string& text)
{
    if (IsSettingEqual(m_data, "ApplicationZoom", "Off")) return false;
    return CEditBox_Value::IsInvalidValue(text);
}

LRESULT CEditBox_ApplicationZoom::OnKillFocus(CMsgInfo& message)
{
    // The base commits a text it accepts and answers 0 either way: whether it committed is
    // whether it accepted the text.
    const bool committed = GetAttachedObject() && !IsInvalidValue(GetEditText());
    const LRESULT result = CEditBox_Value::OnKillFocus(message);
    // Goes on only after an accepted text, when errors are to be reported and the focus has really
    // left the box. The value checked below is read back from the model, so it is the one the
    // commit stored.
    if (!committed || !ShouldReportError(&message) || GetFocus() == GetControlWindow()) return result;
    std::string value;
    if (!m_data || FAILED(m_data->GetOptionString("SpecifyZoomValue", value))) value.clear();
    CCstPosterChecker checker(m_data, GetControlWindow());
    (void)checker.CheckChange("SpecifyZoomValue", value);
    // The flag is up only during the report, when a message box can take the focus and bring this
    // box further messages.
    m_validating = true;
    checker.ReportConflict("SpecifyZoomValue", value);
    m_validating = false;
    return result;
}

// --- zoom check box ---------------------------------------------------------------------------

LRESULT CCheckBox_ApplicationZoom::OnCommand(CMsgInfo& message)
{
    const LRESULT result = CCheckBox::OnCommand(message);
    if (!m_data || IsDlgButtonChecked(m_dialog, GetControlId()) != BST_CHECKED) return result;
    std::u16string libraries;
    UINT id = 0;
    // A layout without this entry, or a dialog without the item, loses only the focus move: the
    // zoom still becomes 100.
    if (m_data->GetResource("EDT_T013_SpecifyZoomValue", "Resource", libraries, id))
        if (const HWND value = GetDlgItem(m_dialog, static_cast<int>(id))) SetFocus(value);
    (void)m_data->SetOptionString("SpecifyZoomValue", "100");
    return result;
}

// --- job type ---------------------------------------------------------------------------------

LRESULT CComboBox_JobType::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return CComboBox::OnSelChange(message);
    const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
    if (row < 0) return CComboBox::OnSelChange(message);
    // Rows count only the visible options, so a row must be turned into an option index: with
    // option 0 hidden, row 0 is option 1.
    const INT option = info->VisibleToIndex(static_cast<INT>(row));
    if (info->GetOption(option) != "SamplePrint" || !IsSettingEqual(m_data, "Copies", "1"))
        return CComboBox::OnSelChange(message);
    // Sample printing needs more than one copy: the choice is shown back, the model keeps its
    // job type, and the refresh puts the box back to it.
    info->SetSelectedIndex(option);
    (void)CCstMessage_106(*m_data, MessageLibraries(), m_dialog).Show();
    PostSettingsChanged(message);
    return 1;
}

// --- copies -----------------------------------------------------------------------------------

bool CSpinEditBox_Copies::IsSamplePrintWithOneCopy()
{
    return IsSettingEqual(m_data, "JobType", "SamplePrint") && GetEditText() == u"1";
}

void CSpinEditBox_Copies::ShowOneCopyRefusal()
{
    if (!m_data) return;
    (void)CCstMessage_07(*m_data, MessageLibraries(), m_dialog)
        .ConfirmChange("Copies", "1", {{"JobType", "SamplePrint"}});
}

LRESULT CSpinEditBox_Copies::OnDeltaPos(CMsgInfo& message)
{
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(message.lParam);
    if (!spin || !IsSettingEqual(m_data, "JobType", "SamplePrint")) return CSpinEditBox::OnDeltaPos(message);
    // The step starts where the base's step would: the typed number, else the stored one.
    const INT64 position = CSpinEditBox::IsInvalidValue(GetEditText()) ? StoredAsShown() : m_parsedValue;
    // From 2 a step of -1 would give 1 and is refused; from 1 a step of +1 gives 2 and goes to the
    // base.
    if (position + spin->iDelta >= 2) return CSpinEditBox::OnDeltaPos(message);
    // Only a position under 2 rewrites the box, with the stored value; from 2 upwards the text is
    // left as it stands.
    if (position < 2)
        if (CDspInfo* info = GetAttachedObject())
            ShowValue(static_cast<INT32>(ToShownValue(info->GetValue())));
    ShowOneCopyRefusal();
    PostSettingsChanged(message);
    // A nonzero answer to the up-down's notice refuses the step, so the control keeps its
    // position.
    return 1;
}

bool CSpinEditBox_Copies::IsInvalidValue(const std::u16string& text)
{
    // Asked before the base because 1 can lie inside the number range, where the base would accept
    // it.
    if (IsSamplePrintWithOneCopy()) return true;
    return CSpinEditBox::IsInvalidValue(text);
}

void CSpinEditBox_Copies::ShowInputError()
{
    ShowRangeError();
}

void CSpinEditBox_Copies::ShowRangeError()
{
    if (IsSamplePrintWithOneCopy())
        ShowOneCopyRefusal();
    else
        CSpinEditBox::ShowRangeError();
}

bool CSpinEditBox_Copies_Orsky::InitControl(CToolTip* toolTip)
{
    if (const HWND box = GetControlWindow()) {
        RECT rect{};
        if (GetClientRect(box, &rect)) {
            if (const HDC dc = GetDC(box)) {
                TEXTMETRICW metrics{};
                GetTextMetricsW(dc, &metrics);
                const int height = MulDiv(metrics.tmHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
                // Rounds half the spare height: 30 pixels of box and 16 of text give 7, so the
                // text takes 7 to 23; 31 and 16 give 8, which leaves 15 for the text.
                const int inset = static_cast<int>((rect.bottom - rect.top - height) * 0.5 + 0.5);
                rect.top += inset;
                rect.bottom -= inset;
                ReleaseDC(box, dc);
            }
            SendMessageW(box, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&rect));
        }
    }
    return CSpinEditBox_Copies::InitControl(toolTip);
}

LRESULT CSpinEditBox_Copies_Orsky::OnTextUpdate(CMsgInfo&)
{
    return 1;
}

// --- job-type setup ---------------------------------------------------------------------------

void CButton_JobType::OpenActionDialog(const std::string& dialogName)
{
    if (!m_data) return;
    std::list<std::string> action;
    if (FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Action:", action))) return;
    IDataMgr* const data = m_data;
    // Settled before the dialog opens, so nothing changed inside it can alter which command runs
    // behind it.
    const bool jobType = IsSampleOrSecureDefaultJobType(m_data);
    // With {"OpenDialog", "DLG_D002_SecurePrint"} the second entry is the target; a list without a
    // second entry falls back to the dialog's name.
    const std::string target = action.size() > 1 ? *std::next(action.begin()) : dialogName;
    (void)OpenDialogByName(m_owner, m_data, HasPermission(), dialogName, m_dialog,
                           [&](CDspDlg& dialog) -> std::unique_ptr<CUICmd_OpenDlg> {
                               if (jobType) return std::make_unique<CUICmd_OpenDlg_JobType>(&dialog, data, target);
                               return std::make_unique<CUICmd_OpenDlg>(&dialog, data);
                           });
}

} // namespace Zqpf
