// The accounting dialog, the held-job dialogs and the user-details pop-up.

#include "ui/dialogs/dialog_displays.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

std::u16string Libraries(IDataMgr* data)
{
    std::u16string libraries;
    // A failed look-up leaves no partly filled name behind; callers then get an empty string.
    if (data && !data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

// The text of a control's window, at most 256 characters.
std::u16string WindowText(CCtrlBase* control)
{
    // A missing control, a missing window and an empty box all give an empty text. Callers that
    // must tell them apart ask IsEnabledControl first.
    const HWND window = control ? control->GetControlWindow() : nullptr;
    if (!window) return {};
    // One place more than the 256 characters, for the terminating null; a text of 300 characters
    // comes back as its first 256.
    WCHAR text[257] = {};
    GetWindowTextW(window, text, 257);
    return text;
}

// False for a null control as well, so a caller that got true may use the pointer without another
// test.
bool IsEnabledControl(CCtrlBase* control)
{
    const HWND window = control ? control->GetControlWindow() : nullptr;
    return window && IsWindowEnabled(window);
}

// Refuses an enabled passcode box whose text is shorter than the passcode minimum: message 55
// for `feature`, the focus on the box. True when it refused.
bool RefuseShortPasscode(CDspBasic& dialog, IDataMgr* data, const std::string& control,
                         const std::string& feature)
{
    CCtrlBase* box = FindNamedControl(dialog, control);
    // A disabled or absent passcode box is not refused, as the user has no way to fill it.
    if (!data || !IsEnabledControl(box)) return false;
    const int minimum = GetMinPasscodeDigits(data);
    // Measures the text in the window, not the stored setting. With a minimum of 4, "123" is
    // refused and "1234" passes.
    if (WindowText(box).size() >= static_cast<size_t>(minimum)) return false;
    CCstMessage_55(*data, Libraries(data), dialog.GetHwnd()).ShowMessage(feature, minimum);
    SetFocus(box->GetControlWindow());
    return true;
}

} // namespace

CCtrlBase* FindNamedControl(CDspBasic& dialog, const std::string& name)
{
    // The dialog keeps the ownership of the control returned. The first match wins, and null is
    // the answer for a name the dialog does not have, so callers must test it.
    for (const std::unique_ptr<CCtrlBase>& control : dialog.Controls())
        if (control && control->GetName() == name) return control.get();
    return nullptr;
}

void ResetToSingleDefaults(IDataMgr* data, const std::string& name)
{
    std::list<std::string> entries;
    if (!data || !data->EnumLayout(name, entries, false)) return;
    for (const std::string& entry : entries) {
        std::vector<std::string> features;
        if (!data->GetFeatures(entry, features)) continue;
        for (const std::string& feature : features) {
            std::list<std::string> values;
            // A feature with no default or with several keeps its value, since there is no single
            // one to go back to. A failure skips that feature and the rest are still handled.
            if (feature.empty() || FAILED(data->GetFeatureAttributeString(feature, "DefaultOption", values)) ||
                values.size() != 1)
                continue;
            (void)data->SetOptionString(feature, values.front());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Accounting

LRESULT CDlgAccounting::UpdateControls(CMsgInfo& message)
{
    return CDspDlg::UpdateControls(message);
}

void CDlgAccounting::OnOK(CMsgInfo&)
{
    CCtrlBase* name = FindNamedControl(*this, "EDT_D001_JobOwnerName");
    // A disabled name box may stay empty. The test comes before Validate so that an empty name
    // gets its own message and the focus.
    if (m_data && IsEnabledControl(name) && WindowText(name).empty()) {
        CCstMessage_75(*m_data, Libraries(m_data), m_window).Show();
        SetFocus(name->GetControlWindow());
        return;
    }
    if (!Validate()) return;
    // The box is the same in both modes; the mode decides which feature message 55 is shown for.
    const std::string feature =
        IsSettingEqual(m_data, "AccountMode", "Administrator") ? "BillingIDPassword_Admin" : "BillingIDPassword_User";
    if (RefuseShortPasscode(*this, m_data, "EDT_D001_BillingIDPassword", feature)) return;
    // Reached after all three checks have passed; each refusal above returns and leaves the dialog
    // open.
    EndDialog(m_window, IDOK);
}

// ---------------------------------------------------------------------------------------------
// Held jobs

CDlgHeldJob::CDlgHeldJob(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission,
                         const char* userIdControl, const char* jobType)
    : CDspDlg(owner, data, name, permission), m_userIdControl(userIdControl), m_jobType(jobType)
{
}

// m_text records the user ID as it was on opening, and OnCancel decides by it. It is read before
// the base sets up the controls, which can change the setting later.
LRESULT CDlgHeldJob::OnInitDialog(CMsgInfo& message)
{
    // A user ID that cannot be read is remembered as empty; the dialog is set up all the same.
    if (!m_data || FAILED(m_data->GetOptionW("SecurePrintUserID", m_text))) m_text.clear();
    return CDspDlg::OnInitDialog(message);
}

void CDlgHeldJob::OnOK(CMsgInfo&)
{
    if (!m_data || !Validate()) return;
    const size_t length = WindowText(FindNamedControl(*this, m_userIdControl)).size();
    // An empty user ID matters for the "KVL" kind alone; with another kind the dialog closes
    // without one. An absent box counts as empty.
    if (length != 0 || !IsSettingEqual(m_data, "PDLKind", "KVL")) {
        EndDialog(m_window, IDOK);
        return;
    }
    // No EndDialog follows, so after the message the user is still in the dialog and can enter an
    // ID or cancel.
    CCstMessage_07_forNullUserID(*m_data, Libraries(m_data), m_window).ShowMessage("JobType", m_jobType);
}

void CDlgHeldJob::OnCancel(CMsgInfo&)
{
    // Tests the ID from the opening, not what is in the box now: a "KVL" job that came in without
    // an ID gets the message about "JobType" and "NormalPrint", unless that setting is fixed.
    if (m_data && m_text.empty() && IsSettingEqual(m_data, "PDLKind", "KVL") &&
        !CCustomizeInfo(m_data->GetDeviceModelMgr()).IsNotChange("JobType")) {
        CCstMessage_16 message(*m_data, Libraries(m_data), m_window,
                               CFeatureOptionPairs{CFeatureOptionPair{"JobType", "NormalPrint"}});
        (void)message.Show();
    }
    // No box checks its text while the dialog closes.
    NotifyControlsLeave();
    // The answer to the message does not hold the dialog back; cancelling closes it in every case.
    EndDialog(m_window, IDCANCEL);
}

// ---------------------------------------------------------------------------------------------
// User details

LRESULT CDlgEnterUserDetails::OnInitDialog(CMsgInfo& message)
{
    std::string mode, shown, selection, accounting;
    // The settings are prepared before the base builds the controls, which then show the prepared
    // values. The reset needs a clear "False"; when a read fails, the earlier entries are kept.
    if (m_data && SUCCEEDED(m_data->GetOptionString("AccountMode", mode)) &&
        SUCCEEDED(m_data->GetOptionString(mode == "Administrator" ? "DisplayPreviousAccountSettings_Admin"
                                                                  : "DisplayPreviousAccountSettings_User",
                                          shown)) &&
        shown == "False")
        ResetToSingleDefaults(m_data, m_name);
    // Comes after the reset, which could otherwise overwrite "AccountSpecify" again.
    if (m_data && SUCCEEDED(m_data->GetOptionString("AccountIDSelection", selection))) {
        if (selection == "UserID_AccountID")
            (void)m_data->SetOptionString("AccountSpecify", "JobOwner");
        else if (selection == "BillingID")
            (void)m_data->SetOptionString("AccountSpecify", "BillingID");
        // With "UseAll" the user's earlier choice stands, except when "SelectAccountingID" is
        // "None": then the billing ID is chosen.
        if (selection == "UseAll" && SUCCEEDED(m_data->GetOptionString("SelectAccountingID", accounting)) &&
            accounting == "None")
            (void)m_data->SetOptionString("AccountSpecify", "BillingID");
    }
    return CDspDlg::OnInitDialog(message);
}

void CDlgEnterUserDetails::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    // The general checks run first; the passcode length is tested last, on the text in the window,
    // and a refusal keeps the pop-up open.
    if (RefuseShortPasscode(*this, m_data, "EDT_D030_BillingIDPassword_Popup", "BillingIDPassword_Popup")) return;
    EndDialog(m_window, IDOK);
}

} // namespace Zqpf
