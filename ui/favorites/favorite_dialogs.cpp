#include "ui/favorites/favorite_dialogs.h"

#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/psform/favorite_transfer.h"
#include "ui/favorites/save/favorite_save_setting.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "ui/controls/base/CMsgInfo.h"

#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/dialogs/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <functional>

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

// True, with the entry current, message 57 and the focus in the name box, when an entry
// holds the name of an earlier one.
bool HoldsTakenName(CFavoriteDataCache& cache, IDataMgr* data, HWND dialog)
{
    const auto& entries = cache.Entries();
    for (UINT i = 0; i < entries.size(); ++i) {
        if (cache.IndexOf(entries[i]->name) == i) continue;
        cache.SetCurrentIndex(i);
        if (dialog) PostMessageW(dialog, kMsgSettingsChanged, 0, 0);
        if (!data) return true;
        (void)CCstMessage_57(*data, FavoriteMessageLibraries(data), dialog, "Favorites", entries[i]->name).Show();
        std::u16string modules;
        UINT id = 0;
        if (dialog && data->GetResource("EDT_D048_FavoriteNameEdit", "Resource", modules, id))
            if (const HWND box = GetDlgItem(dialog, static_cast<int>(id))) SetFocus(box);
        return true;
    }
    return false;
}

// The one body of the edit and save-setting dialogs' OK: validated and not refused by the
// dialog's own check, the flag set and the dialog ended with IDOK; else it stays open.
void EndValidated(CDspBasic& dialog, HWND window, bool& closedWithOK,
                  const std::function<bool()>& refused = {})
{
    if (!dialog.Validate()) return;
    if (refused && refused()) return;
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
    // An imported entry under a name an earlier one holds must get a free name first.
    EndValidated(*this, m_window, m_committed,
                 [this] { return m_cache && HoldsTakenName(*m_cache, GetDataMgr(), m_window); });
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
