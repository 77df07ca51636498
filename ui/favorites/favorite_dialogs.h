#pragma once
// The display classes of the favourites dialogs that the sheets' dialog table makes.
//
// CDlgSaveSetting ("DLG_D018_SaveSetting") and CDlgLoadSetting ("DLG_D019_LoadSetting"): each
// owns the favourites context of its name box and list (a CDspFavoriteInfo over the data manager,
// the dialog item of "CMB_D018_SaveSettingName" or "CMB_D019_LoadSettingName" and the printer of
// the data manager), made with the dialog and handed to its controls as their control context;
// ReleaseFavoriteInfo frees it, and so does the dialog when it goes.
//
// CDlgEditSetting ("DLG_D048_EditSetting"): owns the working copy of the favourites
// (CFavoriteDataCache), made with the dialog and handed to its controls as their control
// context, freed when the dialog goes; OK sets its commit flag, and the copy is written to the
// store when the window goes with the flag set.
//
// CDlgFavoriteSaveSetting ("DLG_D058_SaveSetting"): OK, as the edit dialog's, validates the
// controls (the name box's checks), sets the closed-with-OK flag and ends the dialog; when the
// window goes with the flag set the settings are saved as the favourite named in the name box
// (SaveSettingsAsFavorite), and a save the store refused is reported over the sheet's window.
//
// The save dialog's OK validates the name box, checks the name (empty, stored: the overwrite
// question, new beyond the count limit) and stores the settings as the favourite through the
// settings transfer of kind 5; the load dialog's OK loads the favourite through it and resets what
// the administrator fixes, applies the open rules and offers to store their changes back
// (favorite_transfer.h). Either stays open while its name box or its checks refuse.

#include "ui/controls/display/CDspTab.h"

#include <memory>
#include <string>

namespace Zqpf {

class CDspFavoriteInfo;
class CFavoriteDataCache;

class CDlgSaveSetting : public CDspDlg
{
public:
    CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    ~CDlgSaveSetting() override;

    void OnOK(CMsgInfo& message) override;
    // Deletes the favourites context and clears the control context.
    virtual void ReleaseFavoriteInfo();
    CDspFavoriteInfo* FavoriteInfo() const { return m_favorites.get(); }

protected:
    std::unique_ptr<CDspFavoriteInfo> m_favorites;
};

class CDlgLoadSetting : public CDspDlg
{
public:
    CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    ~CDlgLoadSetting() override;

    void OnOK(CMsgInfo& message) override;
    // As the save dialog's.
    virtual void ReleaseFavoriteInfo();
    CDspFavoriteInfo* FavoriteInfo() const { return m_favorites.get(); }

protected:
    std::unique_ptr<CDspFavoriteInfo> m_favorites;
};

class CDlgEditSetting : public CDspDlg
{
public:
    CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission);
    ~CDlgEditSetting() override;

    // Validated, the commit flag set and the dialog ended with IDOK; else it stays open.
    void OnOK(CMsgInfo& message) override;
    // With the flag set, the working copy is written to the store, and what the store refused
    // is reported over the sheet's window, the dialog's going.
    LRESULT OnDestroy(CMsgInfo& message) override;

    CFavoriteDataCache* DataCache() const { return m_cache.get(); }
    bool IsCommitted() const { return m_committed; }

protected:
    bool m_committed = false;
    std::unique_ptr<CFavoriteDataCache> m_cache;
};

class CDlgFavoriteSaveSetting : public CDspDlg
{
public:
    using CDspDlg::CDspDlg;
    void OnOK(CMsgInfo& message) override;
    LRESULT OnDestroy(CMsgInfo& message) override;
    bool IsClosedWithOK() const { return m_closedWithOK; }

protected:
    bool m_closedWithOK = false;
};

} // namespace Zqpf
