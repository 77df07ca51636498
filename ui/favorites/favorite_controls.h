#pragma once
// The control classes of the favourites: the name lists of the tabs, the save, load and edit
// dialogs' controls, each on its base with what its construction sets and keeps; until the
// dialogs are built out they behave as their bases do. RegisterFavoriteControls adds their rows:
// the save and load dialogs' only when the dialog passes its favourites context.

#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/combos/CEditComboBox.h"
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/lists/CListBox.h"
#include "ui/controls/lists/CTreeView.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/tree/CTreeView_Favorite.h"

#include "framework/constraints/CCstHandler_Override.h"

#include <memory>
#include <string>

namespace Zqpf {

class CFavoriteRegInfo;
class CFavoriteUIInfo;

// A main tab's list of the favourites (CDspInfo_SelectFavoriteName): choosing one applies it
// (ApplyFavorite) and then stores its name in "FavoriteCurrentSelName"; each synchronisation
// reselects the entry of that name and recomputes "IsFavoriteChanged", which the closed field
// shows as the changed mark before the name (ChangedFavoriteText). Each row draws the entry's
// icon; the tool tip is the selected favourite's comment, whatever "pfsst_UseToolTip" says.
// The control and its title move by GetFinisherFeatureSet's offsets when the tab binds them.
class CComboBox_SelectFavoriteName : public CComboBox
{
public:
    CComboBox_SelectFavoriteName(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name);
    CUICmd_Favorite& Command() { return m_command; }

    bool InitControl(CToolTip* toolTip) override;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // No text asked for: the tool holds the comment itself.
    LRESULT OnGetToolTipText(CMsgInfo& message) override;
    bool UseToolTip() override;
    LRESULT OnSelChange(CMsgInfo& message) override;
    void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
    // The entry's icon: a default-list entry's "*Bitmap:", else the list's own.
    void DrawOptionIcon(DRAWITEMSTRUCT& item) override;
    void DrawItemText(DRAWITEMSTRUCT& item) override;
    void SetToolTip(CToolTip* toolTip) override;
    CToolTip* GetToolTip() override;
    void UpdateToolTip() override;
    // Registers the window with `toolTip`, its text the selected favourite's comment.
    virtual void AddCommentToolTip(CToolTip* toolTip);
    // Draws `icon` into the item and destroys it.
    virtual void PaintItemIcon(DRAWITEMSTRUCT& item, HICON icon);

protected:
    // The comment of the favourite of "FavoriteCurrentSelName", kept in m_text.
    const std::u16string& CommentOfSelected();

    std::string m_kind = "*Bitmap:";
    std::u16string m_text;
    CUICmd_Favorite m_command;
    CToolTip* m_commentTip = nullptr;
};

// The "_Orsky" layout's form: its metrics scale with the screen's resolution.
class CComboBox_SelectFavoriteName_Orsky : public CComboBox_SelectFavoriteName
{
public:
    using CComboBox_SelectFavoriteName::CComboBox_SelectFavoriteName;

    void AdjustOptionIconRect(DRAWITEMSTRUCT& item) override;
    void AdjustTextRect(HDC dc, RECT& rect) override;
    int GetItemHeight(HDC dc) override;
    int GetIconColumnWidth() override;
    void PaintItemIcon(DRAWITEMSTRUCT& item, HICON icon) override;
};

// The save and load dialogs' delete button: dimmed unless the name box names a stored
// favourite (CCstHandler_DeleteSetting); a press deletes it once the user confirms (message 36),
// at once in the store, and the name box lists the names anew.
class CButton_DeleteSetting : public CButton
{
public:
    CButton_DeleteSetting(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          const std::string& displayName, CFavoriteRegInfo* regInfo, CFavoriteUIInfo* uiInfo);
    bool InitControl(CToolTip* toolTip) override;
    LRESULT OnCommand(CMsgInfo& message) override;
    // The favourites dialog's information; not owned.
    CFavoriteRegInfo* RegInfo() const { return m_regInfo; }
    CFavoriteUIInfo* UIInfo() const { return m_uiInfo; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    CFavoriteRegInfo* m_regInfo;
    CFavoriteUIInfo* m_uiInfo;
    std::unique_ptr<CCstHandler_Override> m_override;
};

// The save dialog's save button: disabled at each synchronisation; the name box enables it
// while a usable name is typed.
class CButton_FavoriteOk_PS : public CButton
{
public:
    using CButton::CButton;
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

// The buttons of the favourites edit dialog: each keeps the control context the dialog passes.
class CButton_FavoriteEdit : public CButton
{
public:
    CButton_FavoriteEdit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                         const std::string& displayName, void* controlContext);
    // Binds the feature with the dialog's states (CCstHandler_EditSetting) over the context.
    bool InitControl(CToolTip* toolTip) override;
    // The display's control context; not owned.
    void* ControlContext() const { return m_context; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    void* m_context;
    std::unique_ptr<CCstHandler_Override> m_override;
};

// Up and Down move the current entry one place, which stays current. A button that becomes
// disabled while it holds the focus (the first entry moved up, the last one down) hands the
// focus on to the dialog's next control.
class CButton_FavoriteUp : public CButton_FavoriteEdit
{
public:
    using CButton_FavoriteEdit::CButton_FavoriteEdit;
    LRESULT OnCommand(CMsgInfo& message) override;
    void UpdateDisplayStateDefault() override;
};

class CButton_FavoriteDown : public CButton_FavoriteEdit
{
public:
    using CButton_FavoriteEdit::CButton_FavoriteEdit;
    LRESULT OnCommand(CMsgInfo& message) override;
    void UpdateDisplayStateDefault() override;
};

// Deletes the current entry once the user confirms (message 36): a stored favourite leaves the
// store at once, whatever closes the dialog; a refusal of the store is reported.
class CButton_FavoriteDelete : public CButton_FavoriteEdit
{
public:
    using CButton_FavoriteEdit::CButton_FavoriteEdit;
    LRESULT OnCommand(CMsgInfo& message) override;
};

// Import and Export: CButton_FavoriteFileRead and CButton_OpenFavoriteFileSave
// (file/favorite_file_buttons.h).

// The name boxes of the save and load dialogs: the stored favourites' names (at most the count
// limit of them, in the store's enumeration order) and last the new-name entry, the display text
// of option 0 of the bound feature; owner-drawn. The chosen or typed name is kept in
// "SettingName", which the settings transfer of kind 5 stores and loads under. A typed name is
// cut to the limit of "SettingName" while it is typed (characters with UTF-8 job texts, else
// bytes of the device code page); leaving the box or OK checks it (the length message, the stored
// name back); Alt+D with a name that fails keeps the focus in the box. The save box enables the
// save button while a usable name is typed.
class CEditComboBox_Favorite_PS : public CEditComboBox_Favorite
{
public:
    CEditComboBox_Favorite_PS(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                              CFavoriteRegInfo* regInfo, CFavoriteUIInfo* uiInfo);
    bool Validate() override;
    virtual bool ValidateIfNotEmpty();
    bool Revalidate() override;
    // Refilled and resynchronised; when either changed "SettingName" is emptied.
    LRESULT SyncFromFeature(CMsgInfo& message) override;
    // The list refilled when the UI information asks for it; whether anything changed.
    BYTE GetStateFlags() override;
    void OnBindingChanged() override;
    void Update(BYTE flags, bool valueChanged) override;
    LRESULT OnSelChange(CMsgInfo& message) override;
    LRESULT OnDrawItem(CMsgInfo& message) override;
    LRESULT OnEditUpdate(CMsgInfo& message) override;
    LRESULT OnEditKillFocus(CMsgInfo& message) override;
    LRESULT HandleKeyMessage(CMsgInfo& message) override;
    // The limits of the favourites UI information; 0 without one.
    INT GetMaxLength() override;
    INT GetMinLength() override;
    // The favourites dialog's information; not owned.
    CFavoriteRegInfo* RegInfo() const { return m_regInfo; }
    CFavoriteUIInfo* UIInfo() const { return m_uiInfo; }
    // The number of stored names listed before the new-name entry.
    INT ListedCount() const { return m_value; }

protected:
    // A row of the list as an option of the bound feature, and back (see the .cpp).
    INT RowToOption(INT row) const;
    INT OptionToRow(INT option) const;
    // "SettingName" from the listed name at `index`; the empty text for the new-name entry.
    void SetSettingNameFromIndex(INT index);
    void UpdateSaveButton();
    std::u16string NewNameText();
    void ShowLengthMessage();
    // Refill and resynchronisation; whether either changed.
    bool RefreshList();

    CFavoriteRegInfo* m_regInfo;
    CFavoriteUIInfo* m_uiInfo;
    INT32 m_value = 0;
};

class CComboBox_Favorite_PS : public CEditComboBox_Favorite_PS
{
public:
    using CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS;
    // Refilled and resynchronised; when either changed the entry of "SettingName" is chosen
    // (the new-name entry when it names no listed favourite).
    LRESULT SyncFromFeature(CMsgInfo& message) override;
};

// The edit boxes of the favourites edit dialog: each keeps the control context the dialog passes.
class CEditBox_FavoriteEdit : public CEditBoxMBCS
{
public:
    CEditBox_FavoriteEdit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          void* controlContext);
    // Binds the box to the context's current entry (MakeInfo) with the dialog's states.
    bool InitControl(CToolTip* toolTip) override;
    // The display's control context; not owned.
    void* ControlContext() const { return m_context; }
    // The constraint override its initialisation fills; null until then.
    CCstHandler_Override* ConstraintOverride() const { return m_override.get(); }

protected:
    virtual std::unique_ptr<CDspInfo> MakeInfo(ICstHandler* handler) = 0;

    void* m_context;
    std::unique_ptr<CCstHandler_Override> m_override;
};

class CEditBox_CommentEdit : public CEditBox_FavoriteEdit
{
public:
    using CEditBox_FavoriteEdit::CEditBox_FavoriteEdit;

protected:
    std::unique_ptr<CDspInfo> MakeInfo(ICstHandler* handler) override;
};

class CEditBox_SettingName : public CEditBox_FavoriteEdit
{
public:
    using CEditBox_FavoriteEdit::CEditBox_FavoriteEdit;

protected:
    std::unique_ptr<CDspInfo> MakeInfo(ICstHandler* handler) override;
};

class CListBox_FavoriteList : public CListBox
{
public:
    CListBox_FavoriteList(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                          void* controlContext);
    // Lists the context's entries (CDspInfo_SelectFavoriteList).
    bool InitControl(CToolTip* toolTip) override;
    // The base's update, the list redrawn, and the vertical scroll bar shown exactly when the
    // entries do not fit (the row height measured once from the list's font, at least 1).
    void Update(BYTE flags, bool valueChanged) override;
    // Each row: the favourite's icon (LoadFavoriteIcon) at the small size, then its name as
    // typed (no mnemonic).
    void DrawItemIcon(DRAWITEMSTRUCT& item, INT option) override;
    void DrawItemText(DRAWITEMSTRUCT& item, INT option) override;
    // The display's control context; not owned.
    void* ControlContext() const { return m_context; }

protected:
    void* m_context;
    void* m_pending = nullptr;
    int m_rowHeight = 0;
};

// Adds the rows of these classes to the named-control table.
void RegisterFavoriteControls();

} // namespace Zqpf
