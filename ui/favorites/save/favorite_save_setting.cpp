/*
 * Keeps the printer's current settings as a favourite under a typed or picked name. The name box
 * lists the user's stored favourites, and what is typed or picked passes through its display
 * information into the feature "FavoriteNameSelect". On OK, Validate checks the shown name,
 * reports a refusal itself and writes an accepted name into that feature. SaveSettingsAsFavorite
 * then reads name and comment from the features, not from the controls, so it has to run after
 * Validate for the shown name to be the saved one.
 */
#include "ui/favorites/save/favorite_save_setting.h"

#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "ui/controls/base/CToolTip.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <vector>

namespace Zqpf {

namespace {

constexpr const char* kNameFeature = "FavoriteNameSelect";
constexpr const char* kCommentFeature = "FavoriteCommentSave";
constexpr const char* kCurrentFeature = "FavoriteCurrentSelName";

// The room for the user's own favourites: the options of "SelectFavoriteName".
INT UserRoom(IDataMgr* data)
{
    // Two options mean room for two favourites of the user's own. Null data or a failed query
    // counts as 0.
    std::vector<std::string> places;
    if (!data || FAILED(data->GetOptionNames("SelectFavoriteName", places, 0))) return 0;
    return static_cast<INT>(places.size());
}

void ShowLengthMessage(IDataMgr& data, const std::u16string& libraries, HWND owner, const std::string& feature)
{
    // The limit counts characters when job texts are UTF-8 and code page bytes otherwise, so the
    // message has to match the unit that was counted.
    if (IsPJLUTF8Model(&data))
        CCstMessage_119(data, libraries, owner, feature).Show();
    else
        CCstMessage_24(data, libraries, owner, feature).Show();
}

} // namespace

// --- the name box's display information --------------------------------------------------------

bool CDspInfo_SaveSettings_EditComboBox::SetFeature(const std::string& name)
{
    // A refused binding returns before the entries and the text are touched here.
    if (!CDspInfo_SelectText::SetFeature(name)) return false;
    ClearOptions();
    FillFromFavorites();
    SetText(u"");
    return true;
}

bool CDspInfo_SaveSettings_EditComboBox::UpdateOptionStates()
{
    CUICmd_Favorite command(m_data);
    CFavoriteNames own;
    command.GetUserFavoriteList(own);
    // The counts are compared first, which also keeps the index inside the entries in the loop.
    // Names are compared place by place, so a changed order counts as a difference too: entries
    // Mine, Second against a store of Second, Mine stop at i = 0 and are refilled.
    bool same = static_cast<INT>(own.size()) == GetOptionCount();
    for (size_t i = 0; same && i < own.size(); ++i) same = GetOptionDisplayName(static_cast<INT>(i)) == own[i];
    if (same) return false;
    ClearOptions();
    FillFromFavorites();
    return true;
}

void CDspInfo_SaveSettings_EditComboBox::FillFromFavorites()
{
    CUICmd_Favorite command(m_data);
    CFavoriteNames own;
    command.GetUserFavoriteList(own);
    for (const std::u16string& name : own) AddOption(WStringToUtf8(name), name, kDisplayNormal);
}

// --- the name box -------------------------------------------------------------------------------

bool CEditComboBox_Favoriate_PCLKVL::InitControl(CToolTip* toolTip)
{
    // The attached object marks that the set-up was done. Later calls skip it but still test the
    // feature, so they can hide the box.
    if (!GetAttachedObject()) {
        m_libraries = MessageLibraries();
        SetAttachedObject(std::make_unique<CDspInfo_SaveSettings_EditComboBox>(m_data, nullptr));
        if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    }
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

bool CEditComboBox_Favoriate_PCLKVL::CheckSaveName(const std::u16string& text, HWND owner)
{
    if (!m_data) return false;
    // Held through the messages below: a message box takes the focus from the edit, and
    // OnEditKillFocus would otherwise report the same name again.
    CEditReportingMark busy(m_editFlags);
    const std::string feature = GetFeatureName().empty() ? kNameFeature : GetFeatureName();
    // The checks run from length to default name to room, and the first refusal returns, so one
    // call shows at most one message.
    if (!IsAcceptableName(text, true)) {
        ShowLengthMessage(*m_data, m_libraries, owner, feature);
        return false;
    }
    CUICmd_Favorite command(m_data);
    if (command.IsDefaultFavorite(text)) {
        CCstMessage_57(*m_data, m_libraries, owner, "Favorites", text).Show();
        return false;
    }
    CFavoriteNames own;
    command.GetUserFavoriteList(own);
    const INT room = UserRoom(m_data);
    // A full list refuses just the names that would add an entry. With two favourites and room for
    // two, "Third" is refused while "Second" passes, because it is saved over.
    if (static_cast<INT>(own.size()) != room || command.IsFavoriteExist(text)) return true;
    CCstMessage_29(*m_data, m_libraries, owner, feature, room).Show();
    return false;
}

bool CEditComboBox_Favoriate_PCLKVL::Validate()
{
    // Returning true lets OK go on unchecked, so the save can still meet an empty or overlong name
    // and has to handle the store's refusal.
    if (!HasPermission() || GetDisplayState() != kDisplayNormal) return true;
    const std::u16string text = GetEditText();
    if (CheckSaveName(text, m_dialog)) {
        // What the box shows is what is saved, whether or not the focus ever left it.
        if (CDspInfo* info = GetAttachedObject()) {
            info->SetText(text);
            (void)info->ApplyValue();
        }
        m_lastName = text;
        return true;
    }
    // A name the length checks refused gives way to the last accepted one.
    if (!IsAcceptableName(text, true)) {
        // The display information and the edit window are set separately, so both get the old
        // name. A default name or a full list does not come here, and the typed text stays for the
        // user to correct.
        if (CDspInfo* info = GetAttachedObject()) info->SetText(m_lastName);
        SetEditText(m_lastName);
    }
    if (const HWND box = GetControlWindow()) SetFocus(box);
    return false;
}

bool CEditComboBox_Favoriate_PCLKVL::Revalidate()
{
    return true;
}

LRESULT CEditComboBox_Favoriate_PCLKVL::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CEditComboBox_Favorite::SyncFromFeature(message);
    CDspInfo* info = GetAttachedObject();
    // The box opens with the current favourite; later refreshes keep what the user typed.
    if (!info || !m_data || m_opened) return result;
    // Set before the lookups, so that a failed read also counts as the opening and no later
    // refresh replaces typed text.
    m_opened = true;
    std::u16string current;
    if (FAILED(m_data->GetOptionW(kCurrentFeature, current))) current.clear();
    CUICmd_Favorite command(m_data);
    // A current favourite that has been deleted meanwhile opens the box empty, just as a default
    // one does.
    if (current.empty() || command.IsDefaultFavorite(current) || !command.IsFavoriteExist(current)) current.clear();
    // Kept in the feature too, so that the refreshes after a change elsewhere show it still.
    info->SetText(current);
    (void)info->ApplyValue();
    SetEditText(current);
    m_lastName = current;
    return result;
}

void CEditComboBox_Favoriate_PCLKVL::OnBindingChanged()
{
    ApplyNameLimits();
}

LRESULT CEditComboBox_Favoriate_PCLKVL::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    // CB_GETCURSEL gives CB_ERR, which is -1, when no row is selected; nothing is changed or
    // posted then.
    const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
    if (row < 0) return 1;
    // The row counts visible entries while GetOptionDisplayName takes an index, hence the
    // conversion. The previous index has to be read before SelectIndex can change it.
    const INT entry = info->VisibleToIndex(static_cast<INT>(row));
    const INT previous = info->GetSelectedIndex();
    CCstMessageCreator messages(*m_data, m_libraries, m_dialog);
    // Picking the selected entry again also goes through, since the user may have typed over its
    // name and expects it back.
    if (info->SelectIndex(&messages, static_cast<INT>(row)) || entry == previous) {
        ExecuteAction(entry);
        info->SetText(info->GetOptionDisplayName(entry));
        (void)info->ApplyValue();
        m_lastName = info->GetText();
    }
    PostSettingsChanged(message);
    return 1;
}

LRESULT CEditComboBox_Favoriate_PCLKVL::OnEditUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    std::u16string text = GetEditText();
    // The edit is rewritten just when the cut changed the text. The feature is not written here;
    // that waits until the focus leaves or OK.
    if (CutName(text)) SetEditText(text);
    if (info) info->SetText(text);
    return 1;
}

LRESULT CEditComboBox_Favoriate_PCLKVL::OnEditKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !ShouldReportError(&message)) return 1;
    const HWND edit = EditWindow();
    const std::u16string text = info->GetText();
    // An empty name may be left standing while the user moves about the dialog; the check on OK
    // judges it.
    if (!text.empty() && !IsAcceptableName(text, false)) {
        {
            CEditReportingMark busy(m_editFlags);
            ShowLengthMessage(*m_data, m_libraries, m_dialog, GetFeatureName());
        }
        if (edit) {
            // The undo has to come before the text is read back, so that the display information
            // follows the restored edit.
            SendMessageW(edit, EM_UNDO, 0, 0);
            info->SetText(GetEditText());
            SetFocus(edit);
        }
    } else if (info->ApplyValue()) {
        PostSettingsChanged(message);
        m_lastName = text;
    }
    // Emptied on both paths, so that a later undo reaches no further back than the next visit to
    // the box.
    if (edit) SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    return 1;
}

INT CEditComboBox_Favoriate_PCLKVL::GetMaxLength()
{
    return m_info ? m_info->GetMaxLength() : 0;
}

INT CEditComboBox_Favoriate_PCLKVL::GetMinLength()
{
    return m_info ? m_info->GetMinLength() : 0;
}

// --- the comment box ----------------------------------------------------------------------------

LRESULT CEditBox_CommentSave::SyncFromFeature(CMsgInfo& message)
{
    std::u16string current;
    // The box opens with the current favourite's comment; later refreshes keep what was typed.
    if (!m_opened && m_data && SUCCEEDED(m_data->GetOptionW(kCurrentFeature, current)) && !current.empty()) {
        // The comment goes into the feature before the base class refreshes the box from it, so
        // the base call comes last. A comment that cannot be read is written as empty.
        CUICmd_Favorite command(m_data);
        std::u16string comment;
        if (!command.ReadComment(current, comment)) comment.clear();
        (void)m_data->SetOptionW(kCommentFeature, comment);
    }
    m_opened = true;
    return CEditBoxMBCS::SyncFromFeature(message);
}

// --- the save -----------------------------------------------------------------------------------

bool SaveSettingsAsFavorite(IDataMgr* data, HWND owner)
{
    if (!data) return false;
    CUICmd_Favorite command(data);
    std::u16string name, comment;
    if (FAILED(data->GetOptionW(kNameFeature, name))) name.clear();
    if (FAILED(data->GetOptionW(kCommentFeature, comment))) comment.clear();
    // Taken before anything is written, because it decides twice: whether to clear or add, and
    // whether a failure may delete the favourite.
    const bool existed = command.IsFavoriteExist(name);
    bool kept = existed ? command.ClearFavoriteSettings(name) : command.AddFavorite(name);
    kept = kept && command.WriteComment(name, comment);
    // A copy: the list is the printer description's, kept for the process.
    const CFeatureList features = command.GetFeatureList();
    for (const std::string& feature : features) {
        // The first refused step ends the save; a setting that cannot be read does not, and is
        // handed on as an empty value.
        if (!kept) break;
        std::u16string value;
        if (FAILED(data->GetOptionW(feature, value))) value.clear();
        kept = command.WriteFavoriteValue(name, feature, value);
    }
    if (!kept) {
        // A new favourite that is not whole does not stay behind as a favourite.
        if (!existed && command.IsFavoriteExist(name)) (void)command.DeleteFavorite(name);
        ReportFavoritesNotKept(data, owner, {name});
        return false;
    }
    (void)data->SetOptionW(kCurrentFeature, name);
    return true;
}

} // namespace Zqpf
