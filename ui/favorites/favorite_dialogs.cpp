#include "ui/favorites/favorite_dialogs.h"

#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/psform/favorite_transfer.h"
#include "ui/favorites/save/favorite_save_setting.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/dialogs/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace Zqpf {

namespace {

// The favourites context of a dialog whose name box is `nameBox`, handed to its controls.
std::unique_ptr<CDspFavoriteInfo> AttachFavoriteInfo(CDspBasic& dialog, IDataMgr* data, const char* nameBox)
{
    if (!data) return nullptr;
    std::u16string libraries;
    UINT box = 0;
    if (!data->GetResource(nameBox, "Resource", libraries, box)) box = 0;
    auto info = std::make_unique<CDspFavoriteInfo>(data, static_cast<INT>(box), data->GetContext());
    dialog.SetControlContext(info.get());
    return info;
}

// The one body of both dialogs' release.
void ReleaseAttached(CDspBasic& dialog, std::unique_ptr<CDspFavoriteInfo>& info)
{
    info.reset();
    dialog.SetControlContext(nullptr);
}

// The one body of the edit and save-setting dialogs' OK: validated, the flag set and the dialog
// ended with IDOK; else it stays open.
void EndValidated(CDspBasic& dialog, HWND window, bool& closedWithOK)
{
    if (!dialog.Validate()) return;
    closedWithOK = true;
    EndDialog(window, IDOK);
}

// The window that owns what a dialog reports as it goes: the sheet's.
HWND ReportOwner(HWND dialog)
{
    const HWND sheet = dialog ? GetParent(dialog) : nullptr;
    return sheet ? sheet : dialog;
}

} // namespace

CDlgSaveSetting::CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                 bool permission)
    : CDspDlg(owner, data, name, permission),
      m_favorites(AttachFavoriteInfo(*this, data, "CMB_D018_SaveSettingName"))
{
}

CDlgSaveSetting::~CDlgSaveSetting()
{
    ReleaseAttached(*this, m_favorites);
}

void CDlgSaveSetting::ReleaseFavoriteInfo()
{
    ReleaseAttached(*this, m_favorites);
}

void CDlgSaveSetting::OnOK(CMsgInfo&)
{
    if (!Validate() || !m_favorites) return;
    bool focusBack = false;
    if (SaveFavoriteThroughTransfer(GetDataMgr(), m_window, *m_favorites->RegInfo(), *m_favorites->UIInfo(), focusBack)) {
        EndDialog(m_window, IDOK);
        return;
    }
    if (focusBack && m_window) SetFocus(GetDlgItem(m_window, m_favorites->UIInfo()->GetControlId()));
}

CDlgLoadSetting::CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                 bool permission)
    : CDspDlg(owner, data, name, permission),
      m_favorites(AttachFavoriteInfo(*this, data, "CMB_D019_LoadSettingName"))
{
}

CDlgLoadSetting::~CDlgLoadSetting()
{
    ReleaseAttached(*this, m_favorites);
}

void CDlgLoadSetting::OnOK(CMsgInfo&)
{
    if (!Validate()) return;
    LoadFavoriteThroughTransfer(GetDataMgr(), m_window);
    EndDialog(m_window, IDOK);
}

void CDlgLoadSetting::ReleaseFavoriteInfo()
{
    ReleaseAttached(*this, m_favorites);
}

CDlgEditSetting::CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* data, const std::string& name,
                                 bool permission)
    : CDspDlg(owner, data, name, permission), m_cache(std::make_unique<CFavoriteDataCache>(data))
{
    SetControlContext(m_cache.get());
}

CDlgEditSetting::~CDlgEditSetting()
{
    m_cache.reset();
    SetControlContext(nullptr);
}

void CDlgEditSetting::OnOK(CMsgInfo&)
{
    EndValidated(*this, m_window, m_committed);
}

LRESULT CDlgEditSetting::OnDestroy(CMsgInfo& message)
{
    if (m_committed && m_cache) {
        m_committed = false;
        CFavoriteNames notKept;
        if (!m_cache->Commit(notKept)) ReportFavoritesNotKept(GetDataMgr(), ReportOwner(m_window), notKept);
    }
    return CDspBasic::OnDestroy(message);
}

void CDlgFavoriteSaveSetting::OnOK(CMsgInfo&)
{
    EndValidated(*this, m_window, m_closedWithOK);
}

LRESULT CDlgFavoriteSaveSetting::OnDestroy(CMsgInfo& message)
{
    if (m_closedWithOK) {
        m_closedWithOK = false;
        (void)SaveSettingsAsFavorite(GetDataMgr(), ReportOwner(m_window));
    }
    return CDspBasic::OnDestroy(message);
}

} // namespace Zqpf
