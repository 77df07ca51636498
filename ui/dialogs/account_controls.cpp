// The controls of the accounting dialog, and the text rules that the held-job and user-details
// dialogs share with it.

#include "ui/dialogs/dialog_controls.h"
#include "ui/controls/commands/open_dialog.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/base/bind_through.h"
#include "ui/controls/display/setting_rules.h"

#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/features/CFeature_Special.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/codepage.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <cwctype>
#include <list>

namespace Zqpf {

// The on/off account settings that CButton_DefaultAccounting::ExecuteDefault puts back for a user
// without permission. Each gets the first value of its own "DefaultOption" attribute, so no
// default is written down here.
const char* const kUserAccountDefaults[5] = {"AccountPopup_User", "DisplayPreviousAccountSettings_User",
                                             "HideJobOwnerName_User", "HideAccountID_User",
                                             "SpecifyJobOwnerName_User"};
// The text settings of the same reset. They are emptied and no default is looked up for them, so a
// setting that has a "DefaultOption" to go back to belongs in the list above.
const char* const kUserAccountTexts[6] = {"JobOwnerName_User", "JobOwnerNamePassword_User", "AccountID_User",
                                          "BillingID_User",    "BillingIDPassword_User",    "DomainID_User"};

namespace {

// Handed to CWhyCstInfo::SetAction, while kActionHide goes into an options list and kActionDimmed
// is returned as a constraint level.
constexpr INT kActionSilentChange = 1;
constexpr INT kActionHide = 10;
constexpr INT kActionDimmed = 9;
constexpr UINT kStrLoginNameUnknown = 13076;

// The form of an account setting for the account mode in force: "_Admin" when "AccountMode" is
// exactly "Administrator", "_User" otherwise.
std::string ForMode(IDataMgr* data, const std::string& stem)
{
    // Every answer but an exact match takes the user form: "JobOwnerNamePassword" becomes
    // "JobOwnerNamePassword_Admin" in administrator mode and "JobOwnerNamePassword_User"
    // otherwise.
    return stem + (IsSettingEqual(data, "AccountMode", "Administrator") ? "_Admin" : "_User");
}

// The number of characters of `text`, a surrogate pair counting one.
size_t CountCharacters(const std::u16string& text)
{
    size_t count = 0;
    // The loop header counts one per pass, and the body steps over the second half of a pair. The
    // letter A followed by D83D DE00 has size 3 and counts 2. A surrogate without its partner
    // counts as one character.
    for (size_t i = 0; i < text.size(); ++i, ++count)
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
    return count;
}

// The layout entry of the same dialog as `name` whose name has `to` in place of `from`: the
// password box of a billing ID box, the passcode box of a user ID box.
std::string SiblingEntry(const std::string& name, const std::string& from, const std::string& to)
{
    // The first match is replaced and the rest of the name stays, so the result belongs to the
    // same dialog: "EDT_D030_BillingIDPassword_Popup" with "BillingIDPassword" turned into
    // "BillingID" gives "EDT_D030_BillingID_Popup".
    const size_t at = name.find(from);
    // An empty result means the name has no such part. OnStateChanged of the password box relies
    // on it to try a second pair of names.
    if (at == std::string::npos) return {};
    std::string out = name;
    out.replace(at, from.size(), to);
    return out;
}

bool IsBlankOnly(const std::u16string& text)
{
    // An empty text does not count as blank, so a field may be left empty while one filled with
    // spaces is refused.
    if (text.empty()) return false;
    for (const char16_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c))) return false;
    return true;
}

// Enables the window of `entry`'s "Resource" and "Title" when both are in the dialog.
void EnableEntry(IDataMgr* data, HWND dialog, const std::string& entry, bool enable)
{
    if (!data || !dialog) return;
    std::u16string libraries;
    UINT control = 0, title = 0;
    // Both look-ups and both windows are needed before anything changes, so a box and its title
    // are switched together or not at all.
    if (!data->GetResource(entry, "Resource", libraries, control) || !data->GetResource(entry, "Title", libraries, title))
        return;
    const HWND controlWindow = GetDlgItem(dialog, static_cast<int>(control));
    const HWND titleWindow = GetDlgItem(dialog, static_cast<int>(title));
    if (!controlWindow || !titleWindow) return;
    EnableWindow(controlWindow, enable ? TRUE : FALSE);
    EnableWindow(titleWindow, enable ? TRUE : FALSE);
}

// The wrapper of the accounting-system choice: "UseTool" is hidden where the tool cannot be used.
class CCstHandler_AccountingSystem final : public CCstHandler_Override
{
public:
    CCstHandler_AccountingSystem(ICstHandler* handler, bool toolAvailable)
        : CCstHandler_Override(handler), m_toolAvailable(toolAvailable)
    {
    }

    bool GetOptionConstraints(PVOID reserved1, INT reserved2, const char* feature, CCstOptionsInfo* options) override
    {
        // The wrapped handler fills the list first. When it fails, nothing is added and its
        // failure is passed on.
        if (!CCstHandler_Override::GetOptionConstraints(reserved1, reserved2, feature, options)) return false;
        if (!m_toolAvailable && options) options->Add("UseTool", kActionHide, "");
        return true;
    }

private:
    // Settled once, when CComboBox_AccountingSystem::InitControl makes the wrapper. A tool
    // installed afterwards does not bring the option back in this wrapper.
    bool m_toolAvailable;
};

// The wrapper of the job-owner way: the change is silent and clears the mode's password.
class CCstHandler_SpecifyJobOwnerName_ComboBox final : public CCstHandler_Override
{
public:
    CCstHandler_SpecifyJobOwnerName_ComboBox(ICstHandler* handler, IDataMgr* data)
        : CCstHandler_Override(handler), m_data(data)
    {
    }

    bool CheckOptionAndReset(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                             CWhyCstInfo* why) override
    {
        // The check goes straight to the wrapped handler. A missing handler or a refusal returns
        // false before `why` is given the silent action, so that action accompanies accepted
        // changes alone.
        ICstHandler* target = GetTargetHandler();
        if (!target || !target->CheckOptionAndReset(reserved1, reserved2, feature, option, why)) return false;
        if (why) why->SetAction(kActionSilentChange);
        return true;
    }

    bool ChangeOption(PVOID reserved1, INT reserved2, const char* feature, const char* option,
                      CFinalSolutionsInfo* solutions) override
    {
        if (!CCstHandler_Override::ChangeOption(reserved1, reserved2, feature, option, solutions)) return false;
        // The password is emptied as part of the solutions of the change, and not by a separate
        // write to the settings. The mode is read at this moment, so the form in force when the
        // option changes is the one cleared.
        if (solutions) solutions->SetSolution(ForMode(m_data, "JobOwnerNamePassword"), "");
        return true;
    }

private:
    // Borrowed: the wrapper does not delete it, and ChangeOption uses it on every successful
    // change that has solutions, so the data must outlive the wrapper.
    IDataMgr* m_data;
};

// Enables the control of `entry`'s "Resource".
void EnableControl(IDataMgr* data, HWND dialog, const std::string& entry, bool enable)
{
    // Unlike EnableEntry this asks for no title, which suits a button such as "BTN_D030_OK".
    std::u16string libraries;
    UINT control = 0;
    if (!data || !dialog || !data->GetResource(entry, "Resource", libraries, control)) return;
    if (const HWND window = GetDlgItem(dialog, static_cast<int>(control))) EnableWindow(window, enable ? TRUE : FALSE);
}

// Masks `edit` when the account mode's form of `switchStem` is "True"; never unmasks it.
void MaskByMode(IDataMgr* data, HWND edit, const std::string& switchStem)
{
    std::string mode, hidden;
    // When the mode cannot be read the box is left as it is, because the name of the switch
    // depends on the mode.
    if (!data || !edit || FAILED(data->GetOptionString("AccountMode", mode))) return;
    const std::string name = switchStem + (mode == "Administrator" ? "_Admin" : "_User");
    // The password character changes how the edit control draws its text and not the text itself,
    // so later reads of the box still give what was typed.
    if (SUCCEEDED(data->GetOptionString(name, hidden)) && hidden == "True")
        SendMessageW(edit, EM_SETPASSWORDCHAR, static_cast<WPARAM>(u'*'), 0);
}

// The wrapper of the pop-up's OK: dimmed while the required field is empty.
class CCstHandler_EnterUserDetailsOk final : public CCstHandler_Override
{
public:
    CCstHandler_EnterUserDetailsOk(ICstHandler* handler, IDataMgr* data) : CCstHandler_Override(handler), m_data(data) {}

    INT GetFeatureConstraintLevel(const char* feature) override
    {
        // The wrapped handler's level is the answer on every path that finds no empty required
        // field. Dimming replaces that level and is not combined with it.
        const INT level = CCstHandler_Override::GetFeatureConstraintLevel(feature);
        std::string specify, accounting;
        if (!m_data || FAILED(m_data->GetOptionString("AccountSpecify", specify))) return level;
        const char* required = nullptr;
        if (specify == "JobOwner") {
            // A job owner is not required when accounting goes by "AccountID" or "None".
            // CEditBox_JobOwnerName_Popup::OnTextUpdate applies the same exception while the user
            // types, so the two must change together.
            if (FAILED(m_data->GetOptionString("SelectAccountingID", accounting)) || accounting == "AccountID" ||
                accounting == "None")
                return level;
            required = "JobOwnerName_Popup";
        } else if (specify == "BillingID") {
            required = "BillingID_Popup";
        } else {
            return level;
        }
        // Read as a plain string: the wide read of the settings model fails on an empty text,
        // which would leave OK enabled whenever the required field is empty.
        std::string value;
        // With "AccountSpecify" at "BillingID" and an empty "BillingID_Popup", the result is 9 and
        // OK is dimmed. A failed read does not dim it.
        if (SUCCEEDED(m_data->GetOptionString(required, value)) && value.empty()) return kActionDimmed;
        return level;
    }

private:
    IDataMgr* m_data;
};

} // namespace

// Returns a shortened copy and leaves the argument alone. A negative limit counts as 0: cast
// directly, -1 would become the largest unsigned value and nothing would be cut.
std::u16string CutToAnsiBytes(const std::u16string& text, int codePage, int maxBytes)
{
    std::u16string out = text;
    (void)TruncateToByteLength(out, codePage, maxBytes < 0 ? 0u : static_cast<unsigned>(maxBytes));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Accounting system and job-owner way

bool CComboBox_AccountingSystem::InitControl(CToolTip* toolTip)
{
    // Something already attached means the box was set up before. A second call must not make
    // another wrapper or add the tool tip again.
    if (GetAttachedObject()) return true;
    // The tool is tried only where a "ZQ" feature set could use it.
    const bool available =
        IsSettingEqual(m_data, "pfsst_FeatureSet", "ZQ") && CFeature_AccountingSystem::IsAccountingToolInstalled();
    // A stored "UseTool" is replaced before the display information is created, because the
    // wrapper hides that option and the selection would otherwise stand on a hidden entry.
    if (!available && IsSettingEqual(m_data, "AccountingSystem", "UseTool"))
        (void)m_data->SetOptionString("AccountingSystem", "None");
    std::string feature;
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    if (m_data) {
        // The wrapper stands in front of the settings model's own handler. The display information
        // is given a plain pointer to it while m_override keeps the ownership, so the member must
        // not be replaced while that information is in use.
        m_override = std::make_unique<CCstHandler_AccountingSystem>(m_data->GetCstHandler(), available);
        SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    }
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    // The attached object stays in place even when the feature is unavailable; the box is hidden
    // and false tells the caller so.
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

bool CComboBox_SpecifyJobOwnerName::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    std::unique_ptr<CCstHandler_SpecifyJobOwnerName_ComboBox> handler;
    // The base InitControl is an argument here, so it has finished before BindThroughHandler
    // starts. The local pointer has the concrete wrapper type that call works with.
    const bool bound = BindThroughHandler(*this, m_data, handler, CComboBox::InitControl(toolTip));
    // Ownership moves to the member whether or not the binding succeeded, so the wrapper is not
    // destroyed when this method returns.
    m_override = std::move(handler);
    return bound;
}

// ---------------------------------------------------------------------------------------------
// Names and IDs

LRESULT CEditBox_JobOwnerName::OnTextUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    std::u16string text = GetEditText();
    // The typed text is stored first. The box is written back only when TruncateToLimit reports a
    // cut, so an ordinary keystroke leaves the window's text untouched; after a cut, the setting
    // and the box get the same shortened text.
    info->SetText(text);
    if (TruncateToLimit(text)) {
        info->SetText(text);
        SetEditText(text);
    }
    return 1;
}

bool CEditBox_JobOwnerName::IsAcceptableText(const std::u16string& text)
{
    // Spaces alone are refused, while an empty name goes on to the character check.
    if (IsBlankOnly(text)) return false;
    return CheckCharacters(text);
}

LRESULT CEditBox_JobOwnerName_Init::RefreshBeforeFocus(CMsgInfo& message)
{
    // The login name is made before the base reload shows it.
    ReadLoginName();
    return CEditBox_JobOwnerName::RefreshBeforeFocus(message);
}

void CEditBox_JobOwnerName_Init::ReadLoginName()
{
    // m_text is the one copy of the login name. This method fills it and shows nothing;
    // SyncFromFeature and OnStateChanged write it to the setting and the box.
    m_text.clear();
    std::u16string name;
    // A failed query and an empty name are treated alike: a text from the plug-in's resources
    // takes the place of the name.
    if (!GetCurrentUserName(name) || name.empty()) {
        if (m_data) (void)m_data->GetPlugInString(kStrLoginNameUnknown, m_text);
    } else if (CDspInfo* info = GetAttachedObject(); info && info->GetMaxLength() > 0) {
        // A feature without a length limit takes the name whole.
        if (IsPJLUTF8Model(m_data)) {
            (void)TruncateString(name, info->GetMaxLength(), false);
            m_text = name;
        } else {
            // For the other models the limit is in bytes of the system's ANSI code page. With a
            // limit of 8, a name of five two-byte characters needs 10 bytes and is cut to four
            // characters.
            m_text = CutToAnsiBytes(name, static_cast<int>(GetACP()), info->GetMaxLength());
        }
    } else {
        m_text = name;
    }
}

LRESULT CEditBox_JobOwnerName_Init::SyncFromFeature(CMsgInfo& message)
{
    // The base reload comes first because it shows the stored setting, which the login name then
    // has to overwrite.
    const LRESULT result = CEditBox_JobOwnerName::SyncFromFeature(message);
    // The feature bound at this moment decides, so the same box can show the login name at one
    // time and a typed name at another.
    const bool login = GetFeatureName() == "JobOwnerName_LoginName";
    if (login) ReadLoginName();
    if (login) {
        if (CDspInfo* info = GetAttachedObject()) info->SetText(m_text);
        SetEditText(m_text);
    }
    // Sent with both values, so the box becomes editable again once it is bound to another feature
    // than the login name.
    if (const HWND edit = GetControlWindow()) SendMessageW(edit, EM_SETREADONLY, login ? TRUE : FALSE, 0);
    return result;
}

void CEditBox_JobOwnerName_Init::OnStateChanged()
{
    CEditBox_JobOwnerName::OnStateChanged();
    if (GetFeatureName() != "JobOwnerName_LoginName") return;
    // Writes the remembered name again after the base has handled the state change. The name is
    // not read afresh here, so m_text must have been filled before.
    if (CDspInfo* info = GetAttachedObject()) info->SetText(m_text);
    SetEditText(m_text);
}

bool CEditBox_JobOwnerName_Init::Validate()
{
    // The login box is read-only, so the user could not correct a name that broke the text rules;
    // checking it would block the dialog.
    if (GetFeatureName() == "JobOwnerName_LoginName") return true;
    return CEditBox_JobOwnerName::Validate();
}

bool CEditBox_JobOwnerNamePassword::IsAcceptableText(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return false;
    const INT length = static_cast<INT>(text.size());
    // An empty password passes whatever the minimum is. With limits of 4 and 12, an empty text and
    // one of 4 to 12 units pass the length test, and one of 3 fails. Lengths are UTF-16 units.
    return length <= info->GetMaxLength() && CheckCharacters(text) &&
           (text.empty() || length >= info->GetMinLength());
}

LRESULT CEditBox_BillingID::OnTextUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    // `typed` keeps what the box holds while `text` is cut. Comparing the two later tells whether
    // the box must be rewritten.
    const std::u16string typed = GetEditText();
    std::u16string text = typed;
    if (!text.empty()) {
        info->SetText(text);
        (void)TruncateToLimit(text);
    }
    // The password box follows the ID at each keystroke: clearing the ID disables the password and
    // its title, and the first character enables them again.
    EnableEntry(m_data, m_dialog, SiblingEntry(m_name, "BillingID", "BillingIDPassword"), !typed.empty());
    // An emptied box skips the block above, so this is where the empty ID reaches the setting.
    // With ten characters typed and room for eight, both the setting and the box get the eight;
    // when nothing was cut, the box is not rewritten.
    if (info->GetText() != text || text != typed) {
        info->SetText(text);
        if (text != typed) SetEditText(text);
    }
    return 1;
}

bool CEditBox_BillingID::IsAcceptableText(const std::u16string& text)
{
    // Same rule as for the job owner's name: empty may pass, spaces alone may not.
    if (IsBlankOnly(text)) return false;
    return CheckCharacters(text);
}

// ---------------------------------------------------------------------------------------------
// Passcodes

bool CEditBox_BillingIDPassword::Validate()
{
    const HWND edit = GetControlWindow();
    // A box the user cannot edit passes unchecked, since the error below would put the focus on a
    // box that takes no input. This covers a password disabled because its ID is empty.
    if (GetDisplayState() != kDisplayNormal || (edit && !IsWindowEnabled(edit))) return true;
    const std::u16string text = GetEditText();
    // Empty gets no exception here, unlike the job owner's password: with a minimum of 4, an empty
    // text and "123" are both refused in an enabled box.
    if (IsAcceptableText(text) && text.size() >= static_cast<size_t>(GetMinPasscodeDigits(m_data))) return true;
    // The flag covers the message, the focus change and the rewriting of the text, since these
    // steps themselves cause window messages to reach the controls. It must be cleared before
    // returning.
    m_validating = true;
    ShowInputError();
    if (GetControlWindow()) SetFocus(GetControlWindow());
    // The last committed text goes back into both the box and the setting, so the refused text
    // remains in neither.
    SetEditText(m_committedText);
    if (CDspInfo* info = GetAttachedObject()) info->SetText(m_committedText);
    m_validating = false;
    return false;
}

void CEditBox_BillingIDPassword::OnStateChanged()
{
    CEditBoxSBCS::OnStateChanged();
    if (!m_data || GetDisplayState() != kDisplayNormal) return;
    // The box of the ID this password belongs to, in the same dialog.
    std::string owner = SiblingEntry(m_name, "BillingIDPassword", "BillingID");
    // The class serves the held-job passcode too, whose owner is a user ID and not a billing ID;
    // the second pair of names is tried when the first is not in this box's name.
    if (owner.empty()) owner = SiblingEntry(m_name, "SecurePrintPasscode", "SecurePrintUserID");
    std::string feature;
    std::u16string value;
    if (owner.empty() || !m_data->GetFeature(owner, feature) || feature.empty() ||
        FAILED(m_data->GetOptionW(feature, value)) || !value.empty())
        return;
    for (const HWND window : {GetControlWindow(), GetTitleWindow()})
        if (window) EnableWindow(window, FALSE);
}

void CEditBox_BillingIDPassword::ShowInputError()
{
    if (!m_data) return;
    // The message gets the same minimum that Validate tests, so the number shown to the user
    // matches the rule applied.
    CCstMessage_55(*m_data, MessageLibraries(), m_dialog).ShowMessage(GetFeatureName(), GetMinPasscodeDigits(m_data));
}

// ---------------------------------------------------------------------------------------------
// Defaults

bool CButton_DefaultAccounting::IsUserModeWithoutPermission()
{
    // Shared by the display state and the action of the button, so that both take the special
    // route under the same condition.
    return !HasPermission() && IsSettingEqual(m_data, "AccountMode", "User");
}

INT CButton_DefaultAccounting::GetExternalDisplayState(INT state)
{
    // The incoming state stands and the base is not asked, because in this case the button has its
    // own action in ExecuteDefault.
    if (IsUserModeWithoutPermission()) return state;
    return CButton::GetExternalDisplayState(state);
}

void CButton_DefaultAccounting::ExecuteDefault()
{
    if (!IsUserModeWithoutPermission()) {
        CButton::ExecuteDefault();
        return;
    }
    // Just the user forms are touched; the administrator's settings keep their values. A setting
    // without a default is passed over and the loop goes on.
    for (const char* feature : kUserAccountDefaults) {
        std::list<std::string> values;
        if (FAILED(m_data->GetFeatureAttributeString(feature, "DefaultOption", values)) || values.empty()) continue;
        std::string current;
        // Written when the value differs or cannot be read, which spares the settings model a
        // write that changes nothing.
        if (FAILED(m_data->GetOptionString(feature, current)) || current != values.front())
            (void)m_data->SetOptionString(feature, values.front());
    }
    // The wide setter refuses an empty text; the narrow one empties it.
    for (const char* feature : kUserAccountTexts) (void)m_data->SetOptionString(feature, "");
    // The settings were changed behind the controls, so the dialog must be told. Posting lets this
    // method finish before the dialog handles the message.
    if (m_dialog) PostMessageW(m_dialog, kMsgSettingsChanged, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Held jobs

LRESULT CEditBox_SecurePrintUserID::OnTextUpdate(CMsgInfo& message)
{
    CEditBoxMBCS_UserID::OnTextUpdate(message);
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return 1;
    // The text is taken from the setting after the base has handled the update, and not from the
    // window, so the cut works on what the base stored.
    std::u16string text = info->GetText();
    if (TruncateToLimit(text)) {
        info->SetText(text);
        SetEditText(text);
    }
    // The sample-print dialog has no passcode box: its sibling entry is not in the layout, whose
    // look-ups refuse a name it does not hold.
    const std::string passcodeEntry = SiblingEntry(m_name, "SecurePrintUserID", "SecurePrintPasscode");
    INT kind = 0;
    const bool listed = FindLayoutKind(m_data, passcodeEntry, kind);
    std::u16string libraries;
    UINT passcode = 0;
    const bool hasPasscode = listed && m_dialog && m_data->GetResource(passcodeEntry, "Resource", libraries, passcode);
    // An emptied ID clears the passcode in the setting even when the dialog has no box for it; the
    // box is emptied as well when there is one.
    if (text.empty()) {
        // The passcode goes the moment its user ID does.
        (void)m_data->SetOptionString("SecurePrintPasscode", "");
        if (hasPasscode) SetDlgItemTextW(m_dialog, static_cast<int>(passcode), u"");
    }
    // Uses the text after the cut, so the passcode box and its title are open exactly while an ID
    // is stored.
    if (listed) EnableEntry(m_data, m_dialog, passcodeEntry, !text.empty());
    return 1;
}

bool CEditBox_SecurePrintUserID::IsAcceptableText(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return false;
    // `units` is what the upper limit is measured in: characters for a UTF-8 model, otherwise
    // bytes in the device's code page. The lower limit counts characters in both cases.
    size_t units = text.size();
    if (IsPJLUTF8Model(m_data)) {
        units = CountCharacters(text);
    } else {
        const int codePage = GetDeviceCodePage(m_data->GetDeviceModelMgr());
        // Without an output buffer the call returns the number of bytes needed. For an empty text
        // it returns 0, which the test below accepts without looking at the minimum.
        units = static_cast<size_t>(WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.c_str(),
                                                        static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr));
    }
    // With a maximum of 8 and a two-byte code page, four characters make 8 bytes and fit, while
    // five make 10 and are refused. Negative limits count as 0, since a cast would turn them into
    // huge values.
    return units <= static_cast<size_t>(info->GetMaxLength() < 0 ? 0 : info->GetMaxLength()) &&
           (units == 0 || CountCharacters(text) >= static_cast<size_t>(info->GetMinLength() < 0 ? 0 : info->GetMinLength())) &&
           CheckCharacters(text) && !IsBlankOnly(text);
}

LRESULT CEditBox_SecurePrintPasscode::OnTextUpdate(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (info && m_data) {
        std::u16string text = GetEditText();
        const INT limit = info->GetMaxLength();
        // The box is cut before the shared password handler runs, and rewritten only if something
        // was removed.
        if (TruncateToByteLength(text, GetDeviceCodePage(m_data->GetDeviceModelMgr()),
                                 limit < 0 ? 0u : static_cast<unsigned>(limit)))
            SetEditText(text);
    }
    return CEditBox_BillingIDPassword::OnTextUpdate(message);
}

void CEditBoxMBCS_DocName::ShowInputError()
{
    if (!m_data) return;
    const bool utf8 = IsPJLUTF8Model(m_data);
    // Two questions choose the message: an "MF" device gets the variants made for retrieving a
    // document name, which also take this control's name, and a UTF-8 model gets 119 in place of
    // 24 or 05.
    if (IsSettingEqual(m_data, "pfsst_DeviceType", "MF")) {
        if (utf8)
            CCstMessage_119_forRetrieveDocName(*m_data, MessageLibraries(), m_dialog, GetFeatureName(), m_name).Show();
        else
            CCstMessage_24_forRetrieveDocName(*m_data, MessageLibraries(), m_dialog, GetFeatureName(), m_name).Show();
    } else if (utf8) {
        CCstMessage_119(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
    } else {
        // Message 05 names the field in its text, so the label is looked up and stripped of its
        // keyboard mnemonic first.
        const std::u16string label = RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName()));
        CCstMessage_05(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).ShowMessage(label);
    }
}

// ---------------------------------------------------------------------------------------------
// The user-details pop-up

LRESULT CEditBox_JobOwnerName_Popup::SyncFromFeature(CMsgInfo& message)
{
    // The mask is set before the base puts the text into the box, so a name to be hidden does not
    // appear in plain form first.
    MaskByMode(m_data, GetControlWindow(), "HideJobOwnerName");
    return CEditBox_JobOwnerName::SyncFromFeature(message);
}

LRESULT CEditBox_JobOwnerName_Popup::OnTextUpdate(CMsgInfo& message)
{
    const LRESULT result = CEditBox_JobOwnerName::OnTextUpdate(message);
    // OK depends on this box only while the job owner is the chosen way; otherwise its state is
    // left to the other rules.
    if (!IsSettingEqual(m_data, "AccountSpecify", "JobOwner")) return result;
    std::string accounting;
    const bool byAccount = m_data && SUCCEEDED(m_data->GetOptionString("SelectAccountingID", accounting)) &&
                           (accounting == "AccountID" || accounting == "None");
    // Switches the button directly at each keystroke, with the text read after the base has cut
    // it.
    EnableControl(m_data, m_dialog, "BTN_D030_OK", byAccount || !GetEditText().empty());
    return result;
}

LRESULT CEditBox_DomainID_Popup::SyncFromFeature(CMsgInfo& message)
{
    // The domain has no switch of its own here: it is masked together with the job owner's name.
    MaskByMode(m_data, GetControlWindow(), "HideJobOwnerName");
    return CEditBoxSBCS::SyncFromFeature(message);
}

LRESULT CEditBox_AccountID_Popup::SyncFromFeature(CMsgInfo& message)
{
    // The account ID follows its own switch, so it can be masked while the names stay readable, or
    // the reverse.
    MaskByMode(m_data, GetControlWindow(), "HideAccountID");
    return CEditBoxSBCS::SyncFromFeature(message);
}

LRESULT CEditBox_BillingID_Popup::SyncFromFeature(CMsgInfo& message)
{
    // The billing ID too is masked by the job owner's switch and not by the one for account IDs.
    MaskByMode(m_data, GetControlWindow(), "HideJobOwnerName");
    return CEditBox_BillingID::SyncFromFeature(message);
}

LRESULT CEditBox_BillingID_Popup::OnTextUpdate(CMsgInfo& message)
{
    const LRESULT result = CEditBox_BillingID::OnTextUpdate(message);
    // Read after the base handler, which may have shortened the text. No accounting choice lifts
    // the need for a billing ID here, unlike for the job owner.
    const bool filled = !GetEditText().empty();
    if (IsSettingEqual(m_data, "AccountSpecify", "BillingID")) EnableControl(m_data, m_dialog, "BTN_D030_OK", filled);
    return result;
}

bool CButton_EnterUserDetailsOk::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    std::string feature;
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    if (m_data) {
        // The wrapper lets the button's feature report itself dimmed whenever its state is worked
        // out, which complements the direct switching done by the text boxes while the user types.
        m_override = std::make_unique<CCstHandler_EnterUserDetailsOk>(m_data->GetCstHandler(), m_data);
        SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    }
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    if (!IsFeatureAvailable()) {
        // A feature that is not available hides the button and reports false, as in the
        // accounting-system box.
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

} // namespace Zqpf
