#pragma once
// The save-setting dialog's controls and its save ("DLG_D058_SaveSetting", the form of the sheet
// for the printer page language): the current settings stored as a favourite of the favourites
// command under a typed name, or a picked name of the user's own favourites, with a comment.
//
// CDspInfo_SaveSettings_EditComboBox: the name box's display information, a list whose entries
// are the user's own favourites (in the list's order) with the typed text; the entries follow the
// store whenever they no longer match it.
//
// CEditComboBox_Favoriate_PCLKVL: the name box ("FavoriteNameSelect"). OK checks the name (see
// CheckName): a default favourite's name is refused (message 57), a new name while the user's
// favourites fill "SelectFavoriteName" too (message 29), a name the device's characters or the
// length limits refuse gets the length message (119 with UTF-8 job texts, else 24) and the last
// accepted name back; an existing name of the user's is saved over without asking. A sheet
// without permission does not check. Leaving the box checks the length only and undoes a
// refused edit. While a box is shown the busy mark keeps leaving the box from checking again.
//
// CEditBox_CommentSave: the comment box ("FavoriteCommentSave"), which opens with the current
// favourite's comment.
//
// SaveSettingsAsFavorite: the save after OK, step by step checked: a step the store refuses is
// reported in a warning box over `owner` naming the favourite, a new favourite's half-written key
// goes again and "FavoriteCurrentSelName" stays as it was; saved, it names the favourite.
// UI thread of the sheet.

#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/info/CDspInfo.h"

#include <string>

namespace Zqpf {

class CDspInfo_SaveSettings_EditComboBox : public CDspInfo_SelectText
{
public:
    using CDspInfo_SelectText::CDspInfo_SelectText;

    // The binding with its length limits; bound anew, the entries are the user's favourites
    // and the text is empty.
    bool SetFeature(const std::string& name) override;
    // The entries refilled when the user's favourites differ from them; whether they were.
    bool UpdateOptionStates() override;
    // The user's favourites become the entries.
    virtual void FillFromFavorites();
};

class CEditComboBox_Favoriate_PCLKVL : public CEditComboBox_Favorite
{
public:
    using CEditComboBox_Favorite::CEditComboBox_Favorite;

    // Once: the messages' libraries and the display information; the box hidden when the
    // model lacks its feature.
    bool InitControl(CToolTip* toolTip) override;
    // The check on OK (see above).
    bool Validate() override;
    // The hot keys act without a check.
    bool Revalidate() override;
    // The binding cycle; at the first refresh the current favourite's name when it is the
    // user's, else nothing (later refreshes keep what the user typed). An accepted name on OK is
    // written into the feature, so that what the box shows is saved.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    void OnBindingChanged() override;
    LRESULT OnSelChange(CMsgInfo& message) override;
    LRESULT OnEditUpdate(CMsgInfo& message) override;
    LRESULT OnEditKillFocus(CMsgInfo& message) override;
    INT GetMaxLength() override;
    INT GetMinLength() override;

    // The checks of OK on `text`, their message shown over `owner`; true when it may be saved.
    bool CheckSaveName(const std::u16string& text, HWND owner);
    const std::u16string& LastAcceptedName() const { return m_lastName; }

protected:
    std::u16string m_libraries;
    std::u16string m_lastName;
    bool m_opened = false;
};

class CEditBox_CommentSave : public CEditBoxMBCS
{
public:
    using CEditBoxMBCS::CEditBoxMBCS;
    // At the first refresh the current favourite's comment into "FavoriteCommentSave"; then the
    // box shows the feature's text.
    LRESULT SyncFromFeature(CMsgInfo& message) override;

private:
    bool m_opened = false;
};

// The settings of the favourites feature list stored under "FavoriteNameSelect" with the
// comment of "FavoriteCommentSave" (see above); whether the favourite was kept whole.
bool SaveSettingsAsFavorite(IDataMgr* data, HWND owner);

} // namespace Zqpf
