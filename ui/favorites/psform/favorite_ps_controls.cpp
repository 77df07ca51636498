// The controls of the PostScript form's save and load dialogs (favorite_controls.h).
#include "ui/favorites/favorite_controls.h"

#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/psform/favorite_transfer.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/keys/CHotKeyEvent.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/constraints/CMessage.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <vector>

namespace Zqpf {

namespace {

// The longest text the name box gives.
constexpr size_t kLongestEditText = 255;

void SetSettingName(IDataMgr* data, const std::u16string& name)
{
    if (data) (void)data->SetOptionW("SettingName", name);
}

std::u16string StoredSettingName(IDataMgr* data)
{
    std::u16string name;
    if (!data || FAILED(data->GetOptionW("SettingName", name))) name.clear();
    return name;
}

} // namespace

// --- the name boxes -----------------------------------------------------------------------------

// The list's rows and the bound feature's options: option 0 is the new-name entry, last in the
// list; the listed names take the options after it in order.
INT CEditComboBox_Favorite_PS::RowToOption(INT row) const
{
    // With three names listed, rows 0, 1 and 2 give options 1, 2 and 3. Row 3, the new-name entry,
    // and -1, no selection, give option 0.
    return row >= 0 && row < m_value ? row + 1 : 0;
}

INT CEditComboBox_Favorite_PS::OptionToRow(INT option) const
{
    // The reverse mapping: option 0 and an option past the listed names both land on row m_value,
    // the new-name entry.
    return option >= 1 && option - 1 < m_value ? option - 1 : m_value;
}

INT CEditComboBox_Favorite_PS::GetMaxLength()
{
    return m_uiInfo ? m_uiInfo->GetMaxLength() : 0;
}

INT CEditComboBox_Favorite_PS::GetMinLength()
{
    return m_uiInfo ? m_uiInfo->GetMinLength() : 0;
}

std::u16string CEditComboBox_Favorite_PS::NewNameText()
{
    CDspInfo* info = GetAttachedObject();
    if (!info || info->GetOptionCount() == 0) return {};
    return GetOptionDisplayName(info->GetOptionDisplayName(0));
}

void CEditComboBox_Favorite_PS::ShowLengthMessage()
{
    CEditReportingMark busy(m_editFlags);
    ShowSettingNameLengthMessage(m_data, m_dialog);
}

void CEditComboBox_Favorite_PS::SetSettingNameFromIndex(INT index)
{
    // A row outside the names, such as the new-name entry at m_value, or a missing name store
    // empties "SettingName".
    SetSettingName(m_data, index >= 0 && index < m_value && m_regInfo ? m_regInfo->GetName(static_cast<UINT>(index))
                                                                     : std::u16string());
}

void CEditComboBox_Favorite_PS::UpdateSaveButton()
{
    // Only the presence of a name is judged here: blanks still enable the button and are left to
    // Validate. A dialog without this button is left alone.
    if (!m_data || !m_dialog) return;
    std::u16string libraries;
    UINT id = 0;
    if (!m_data->GetResource("BTN_D018_SaveSetting", "Resource", libraries, id)) return;
    const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
    if (!button) return;
    const std::u16string text = GetEditText();
    EnableWindow(button, !text.empty() && text != NewNameText() ? TRUE : FALSE);
}

bool CEditComboBox_Favorite_PS::Validate()
{
    // A box that is not in its normal state has no say in the name: "SettingName" is emptied and
    // the check passes, so it does not stop the dialog.
    if (GetDisplayState() != kDisplayNormal) {
        SetSettingName(m_data, u"");
        return true;
    }
    std::u16string text = GetEditText();
    if (text.size() > kLongestEditText) text.resize(kLongestEditText);
    if (text == NewNameText()) text.clear();
    if (IsAcceptableName(text, true)) {
        SetSettingName(m_data, text);
        return true;
    }
    // A refused text never reached "SettingName", so the box can be put back from the name held
    // there. The focus returns last, when the message is closed.
    ShowLengthMessage();
    SetEditText(StoredSettingName(m_data));
    if (const HWND box = GetControlWindow()) SetFocus(box);
    return false;
}

bool CEditComboBox_Favorite_PS::ValidateIfNotEmpty()
{
    // An empty box passes here, so Revalidate raises no length message for it; Validate itself
    // does judge an empty text.
    return GetEditText().empty() ? true : Validate();
}

bool CEditComboBox_Favorite_PS::Revalidate()
{
    return ValidateIfNotEmpty();
}

BYTE CEditComboBox_Favorite_PS::GetStateFlags()
{
    BYTE flags = CEditComboBox_Favorite::GetStateFlags();
    if (flags & kFlagRebound) UpdateText();
    const HWND box = GetControlWindow();
    if (m_uiInfo && m_regInfo && m_uiInfo->IsRefillNeeded()) {
        if (box) SendMessageW(box, CB_RESETCONTENT, 0, 0);
        const UINT limit = m_uiInfo->GetMaxCount();
        // m_value counts the listed names even without a window, since RowToOption and OptionToRow
        // depend on it. Rows go in by store order because row i is later read back as name i.
        m_value = 0;
        for (UINT i = 0; i < m_regInfo->GetCount() && i < limit; ++i) {
            const std::u16string name = m_regInfo->GetName(i);
            if (box) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            ++m_value;
        }
        const std::u16string text = NewNameText();
        if (box) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Cleared so the next call does not rebuild again. The flag raised below makes Update set
        // the selection, which CB_RESETCONTENT dropped.
        m_uiInfo->SetRefillNeeded(false);
        flags |= kFlagOptionStatesChanged;
    }
    return flags;
}

void CEditComboBox_Favorite_PS::OnBindingChanged()
{
    ApplyNameLimits("SettingName");
}

void CEditComboBox_Favorite_PS::Update(BYTE flags, bool valueChanged)
{
    CDspInfo* info = GetAttachedObject();
    const HWND box = GetControlWindow();
    // Zero flags leave the selection and "SettingName" alone. CB_SETCURSEL sends no selection
    // notification, so the name is set here by hand, as OnSelChange would.
    if (flags && info && box) {
        const INT entry = OptionToRow(info->GetSelectedIndex());
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SetSettingNameFromIndex(entry);
    }
    CCtrlBase::Update(flags, valueChanged);
    OnBindingChanged();
}

bool CEditComboBox_Favorite_PS::RefreshList()
{
    // The state comes first because a rebuild changes the rows and raises a flag Update needs; the
    // value is reloaded before Update reads the selected index.
    const BYTE flags = GetStateFlags();
    const bool valueChanged = m_info && m_info->ReloadValue();
    Update(flags, valueChanged);
    SubclassEdit();
    return flags != 0 || valueChanged;
}

// Update may have put the selected row's name into "SettingName"; the save box empties it again.
// When nothing changed, the name is kept, but the button is still judged anew.
LRESULT CEditComboBox_Favorite_PS::SyncFromFeature(CMsgInfo&)
{
    // The entry after the last stored name has no name.
    if (RefreshList()) SetSettingName(m_data, u"");
    UpdateSaveButton();
    return 0;
}

// Here the name leads and the feature follows: the row of the name in "SettingName" is looked up
// and its option selected. With A, B and C listed, B gives row 1 and option 2.
LRESULT CComboBox_Favorite_PS::SyncFromFeature(CMsgInfo&)
{
    if (!RefreshList()) return 0;
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return 0;
    UINT index = 0;
    INT entry = m_value;
    if (m_regInfo && m_regInfo->GetIndex(StoredSettingName(m_data), index) && static_cast<INT>(index) < m_value)
        entry = static_cast<INT>(index);
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    (void)info->SelectIndex(&messages, RowToOption(entry));
    // The row comes from the feature and not from entry, so the box shows the option in force even
    // if SelectIndex did not take the wanted one.
    if (const HWND box = GetControlWindow())
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(OptionToRow(info->GetSelectedIndex())), 0);
    return 0;
}

LRESULT CEditComboBox_Favorite_PS::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    const HWND box = GetControlWindow();
    if (!info || !m_data || !box) return 1;
    const LRESULT row = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (row < 0) return 1;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    (void)info->SelectIndex(&messages, RowToOption(static_cast<INT>(row)));
    SetSettingNameFromIndex(static_cast<INT>(row));
    PostSettingsChanged(message);
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnDrawItem(CMsgInfo& message)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(message.lParam);
    if (!item || !item->hDC) return 0;
    // itemID is -1 when an empty box is drawn; as a signed index it falls outside the names, so
    // the new-name text is drawn.
    const INT index = static_cast<INT>(item->itemID);
    const std::u16string text = index >= 0 && index < m_value && m_regInfo ? m_regInfo->GetName(static_cast<UINT>(index))
                                                                           : NewNameText();
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int mode = SetBkMode(item->hDC, TRANSPARENT);
    RECT rect = item->rcItem;
    DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(item->hDC, mode);
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditUpdate(CMsgInfo&)
{
    std::u16string text = GetEditText();
    // The text is put back only when CutName reports a cut, so plain typing does not disturb the
    // caret.
    if (CutName(text)) SetEditText(text);
    UpdateSaveButton();
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::OnEditKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !ShouldReportError(&message)) return 1;
    std::u16string text = GetEditText();
    if (text.empty()) return 1;
    if (text == NewNameText()) text.clear();
    if (text.empty() || IsAcceptableName(text, true)) {
        SetSettingName(m_data, text);
    } else {
        ShowLengthMessage();
        SetEditText(StoredSettingName(m_data));
        // The restored name replaces the refused one, so the lookup below selects the option for
        // what the box now shows.
        text = StoredSettingName(m_data);
        if (const HWND box = GetControlWindow()) SetFocus(box);
    }
    UINT index = 0;
    INT entry = m_value;
    // A typed name that is not stored, say Room, keeps entry at m_value and selects option 0; the
    // second stored name gives row 1 and option 2.
    if (!text.empty() && m_regInfo && m_regInfo->GetIndex(text, index) && static_cast<INT>(index) < m_value)
        entry = static_cast<INT>(index);
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    (void)info->SelectIndex(&messages, RowToOption(entry));
    PostSettingsChanged(message);
    return 1;
}

LRESULT CEditComboBox_Favorite_PS::HandleKeyMessage(CMsgInfo& message)
{
    if (CHotKeyEvent_DeleteAction(message, m_data, this, EditWindow(), GetDialogWindow()).OnKey()) return 0;
    return CallPreviousEditProc(message);
}

// --- the buttons --------------------------------------------------------------------------------

bool CButton_DeleteSetting::InitControl(CToolTip* toolTip)
{
    if (!GetAttachedObject()) {
        // The button owns the handler and hands on a bare pointer, so m_override must outlive the
        // attached object.
        m_override = std::make_unique<CCstHandler_DeleteSetting>(m_data ? m_data->GetCstHandler() : nullptr,
                                                                 m_regInfo, m_data);
        std::string feature;
        if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
        SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
        if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    }
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

LRESULT CButton_DeleteSetting::OnCommand(CMsgInfo& message)
{
    if (!m_data || !m_regInfo || HIWORD(message.wParam) != BN_CLICKED) return 0;
    const std::u16string name = StoredSettingName(m_data);
    CCstMessage_36 question(*m_data, FavoriteMessageLibraries(m_data), m_dialog, "SettingName");
    if (!CMessage::IsConsent(question.ShowMessage(name))) return 0;
    (void)m_regInfo->Delete(name);
    // Marked before the message is posted, so the name box rebuilds its rows when it handles it.
    // "SettingName" keeps the deleted name until then, which CCstHandler_DeleteSetting no longer
    // finds.
    if (m_uiInfo) m_uiInfo->SetRefillNeeded(true);
    const INT box = m_uiInfo ? m_uiInfo->GetControlId() : 0;
    if (m_dialog) {
        PostMessageW(m_dialog, kMsgSettingsChanged, static_cast<WPARAM>(box), 0);
        if (box) SetFocus(GetDlgItem(m_dialog, box));
    }
    PostSettingsChanged(message);
    return 0;
}

LRESULT CButton_FavoriteOk_PS::SyncFromFeature(CMsgInfo& message)
{
    // The base runs first, as its update could enable the button again. It then stays disabled
    // until the name box finds a usable text in UpdateSaveButton.
    const LRESULT result = CButton::SyncFromFeature(message);
    if (const HWND button = GetControlWindow()) EnableWindow(button, FALSE);
    return result;
}

} // namespace Zqpf
