/*
 * Implements the controls of the favourites edit dialog and registers those of the tabs and of the
 * save, load and edit dialogs by name. RegisterFavoriteControls hands over tables that pair a
 * control name with a maker, and the maker passes the dialog's control context to the constructor.
 * In the edit dialog that context is a CFavoriteDataCache shared by the buttons, edit boxes and
 * list, so a move or delete in one is seen by the others. InitControl binds a control to its
 * feature or entry, and must run before anything reads the attached object. After a change, the
 * buttons post a settings change.
 */
#include "ui/favorites/favorite_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/CFavoriteDataCache.h"
#include "ui/favorites/edit/favorite_edit.h"
#include "ui/favorites/file/favorite_file_buttons.h"
#include "ui/favorites/save/favorite_save_setting.h"
#include "ui/favorites/selection/favorite_apply.h"
#include "ui/favorites/selection/favorite_selection.h"

#include "framework/constraints/CCstMessage_Subject.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <algorithm>

namespace Zqpf {

CComboBox_SelectFavoriteName::CComboBox_SelectFavoriteName(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                           const std::string& name)
    : CComboBox(owner, data, dialog, name), m_command(data)
{
}

CButton_DeleteSetting::CButton_DeleteSetting(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, const std::string& displayName,
                                             CFavoriteRegInfo* regInfo, CFavoriteUIInfo* uiInfo)
    : CButton(owner, data, dialog, name, displayName), m_regInfo(regInfo), m_uiInfo(uiInfo)
{
}

// Only stores the context; the feature and its constraint override are bound later, in
// InitControl.
CButton_FavoriteEdit::CButton_FavoriteEdit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                           const std::string& name, const std::string& displayName,
                                           void* controlContext)
    : CButton(owner, data, dialog, name, displayName), m_context(controlContext)
{
}

CEditComboBox_Favorite_PS::CEditComboBox_Favorite_PS(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                     const std::string& name, CFavoriteRegInfo* regInfo,
                                                     CFavoriteUIInfo* uiInfo)
    : CEditComboBox_Favorite(owner, data, dialog, name), m_regInfo(regInfo), m_uiInfo(uiInfo)
{
}

CEditBox_FavoriteEdit::CEditBox_FavoriteEdit(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, void* controlContext)
    : CEditBoxMBCS(owner, data, dialog, name), m_context(controlContext)
{
}

CListBox_FavoriteList::CListBox_FavoriteList(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                             const std::string& name, void* controlContext)
    : CListBox(owner, data, dialog, name), m_context(controlContext)
{
}

namespace {

// The cast is valid only because the edit dialog hands over its CFavoriteDataCache pointer as the
// control context; a context of another type would be misread here. Null stays null, so callers
// test the result.
CFavoriteDataCache* Cache(void* context)
{
    return static_cast<CFavoriteDataCache*>(context);
}

// Builds the constraint override of the edit dialog's buttons and edit boxes: the data manager's
// own handler, or null without a manager, combined with the shared cache.
std::unique_ptr<CCstHandler_Override> EditHandler(IDataMgr* data, void* context)
{
    return std::make_unique<CCstHandler_EditSetting>(data ? data->GetCstHandler() : nullptr, Cache(context));
}

// Moves the current entry by `step` places when there is room; whether it moved.
bool MoveCurrent(void* context, int step)
{
    CFavoriteDataCache* cache = Cache(context);
    // Covers an edit dialog without a cache as well as a list with no current entry.
    if (!cache || !cache->CurrentEntry()) return false;
    // An import under a name an earlier entry holds stays where it is until it has a free name.
    if (cache->IndexOf(cache->CurrentEntry()->name) != cache->GetCurrentIndex()) return false;
    auto& entries = cache->Entries();
    const long from = cache->GetCurrentIndex();
    // Signed arithmetic, so that the first entry moved up gives 0 - 1 = -1 and is refused below
    // instead of wrapping to a huge index. With three entries, the last one moved down gives 2 + 1
    // = 3, which is refused too.
    const long to = from + step;
    if (to < 0 || to >= static_cast<long>(entries.size())) return false;
    std::swap(entries[static_cast<size_t>(from)], entries[static_cast<size_t>(to)]);
    // The index follows the swapped entry, so the same favourite stays current and repeated
    // presses carry it further.
    cache->SetCurrentIndex(static_cast<UINT>(to));
    return true;
}

} // namespace

bool CButton_FavoriteEdit::InitControl(CToolTip* toolTip)
{
    // An object that is already attached is kept, so a second call neither rebinds the button nor
    // replaces m_override. Without a context the button is initialised as a plain CButton.
    if (!GetAttachedObject() && m_context) {
        m_override = EditHandler(m_data, m_context);
        std::string feature;
        // The feature is looked up by the control's name; when the lookup fails, the empty text is
        // used whatever the call left in the variable.
        if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
        // The info receives a raw pointer to the override, while m_override keeps the ownership;
        // resetting m_override alone would leave that pointer dangling.
        SetAttachedObject(CDspInfo::Create(m_data, feature, m_override.get()));
    }
    return CButton::InitControl(toolTip);
}

LRESULT CButton_FavoriteUp::OnCommand(CMsgInfo& message)
{
    // Nothing is posted when the move was refused, since the order is then unchanged.
    if (MoveCurrent(m_context, -1)) PostSettingsChanged(message);
    return 0;
}

LRESULT CButton_FavoriteDown::OnCommand(CMsgInfo& message)
{
    if (MoveCurrent(m_context, 1)) PostSettingsChanged(message);
    return 0;
}

namespace {

// A disabled button keeps no focus: the dialog's next control takes it.
void PassFocusWhenDisabled(CCtrlBase& button)
{
    const HWND window = button.GetControlWindow();
    // The focus moves on before the state is refreshed, because a disabled window that holds the
    // focus leaves the dialog's keyboard handling without a target. The zero parameters of
    // WM_NEXTDLGCTL ask for the next control in tab order.
    if (window && button.GetDisplayState() == kDisplayDisabled && GetFocus() == window && button.GetDialogWindow())
        SendMessageW(button.GetDialogWindow(), WM_NEXTDLGCTL, 0, 0);
    button.UpdateDisplayState(nullptr);
}

} // namespace

void CButton_FavoriteUp::UpdateDisplayStateDefault()
{
    PassFocusWhenDisabled(*this);
}

void CButton_FavoriteDown::UpdateDisplayStateDefault()
{
    PassFocusWhenDisabled(*this);
}

LRESULT CButton_FavoriteDelete::OnCommand(CMsgInfo& message)
{
    CFavoriteDataCache* cache = Cache(m_context);
    const CFavoriteEntry* current = cache ? cache->CurrentEntry() : nullptr;
    if (!current || !m_data) return 0;
    // A copy, because `current` points at an entry that DeleteCurrent removes, and the name is
    // still needed for the report afterwards.
    const std::u16string name = current->name;
    CCstMessage_36 question(*m_data, FavoriteMessageLibraries(m_data), m_dialog, "Favorites");
    // Any answer but OK leaves the cache and the store as they were.
    if (question.ShowMessage(name) != IDOK) return 0;
    if (!cache->DeleteCurrent()) ReportFavoritesNotKept(m_data, m_dialog, CFavoriteNames{name});
    // Posted even when the store refused the deletion, so the dialog's controls synchronise in
    // both cases.
    PostSettingsChanged(message);
    return 0;
}

bool CEditBox_FavoriteEdit::InitControl(CToolTip* toolTip)
{
    if (!GetAttachedObject() && m_context) {
        m_override = EditHandler(m_data, m_context);
        // MakeInfo is pure virtual here, so it is called at initialisation: during the base's
        // construction the derived box's version could not be reached.
        SetAttachedObject(MakeInfo(m_override.get()));
    }
    return CEditBoxMBCS::InitControl(toolTip);
}

std::unique_ptr<CDspInfo> CEditBox_CommentEdit::MakeInfo(ICstHandler* handler)
{
    return std::make_unique<CDspInfo_FavoriteCommentEdit>(m_data, handler, Cache(m_context), m_dialog);
}

std::unique_ptr<CDspInfo> CEditBox_SettingName::MakeInfo(ICstHandler* handler)
{
    return std::make_unique<CDspInfo_FavoriteNameEdit>(m_data, handler, Cache(m_context), m_dialog);
}

bool CListBox_FavoriteList::InitControl(CToolTip* toolTip)
{
    // Unlike the buttons and edit boxes, the list passes no constraint handler and so keeps no
    // override.
    if (!GetAttachedObject() && m_context)
        SetAttachedObject(std::make_unique<CDspInfo_SelectFavoriteList>(m_data, nullptr, Cache(m_context)));
    return CListBox::InitControl(toolTip);
}

void CListBox_FavoriteList::Update(BYTE flags, bool valueChanged)
{
    CListBox::Update(flags, valueChanged);
    const HWND list = GetControlWindow();
    if (!list) return;
    InvalidateRect(list, nullptr, TRUE);
    // A plain refresh only repaints; the scroll bar is worked out again only when a flag is set or
    // the value changed.
    if (!flags && !valueChanged) return;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    // Also catches LB_ERR, which is negative.
    if (count <= 0) return;
    if (m_rowHeight == 0) {
        // Measured in the list's own font, which its rows are drawn in.
        const HDC dc = GetDC(list);
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
        // The font selected before is remembered, so that the device context goes back to the
        // system with its original font.
        const HGDIOBJ previous = dc && font ? SelectObject(dc, font) : nullptr;
        TEXTMETRICW metrics{};
        if (dc && GetTextMetricsW(dc, &metrics))
            m_rowHeight = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
        if (previous) SelectObject(dc, previous);
        if (dc) ReleaseDC(list, dc);
        // A font of three pixels or less would give no height at all.
        m_rowHeight = std::max(m_rowHeight, 1);
    }
    RECT client{};
    GetClientRect(list, &client);
    // Whole rows only: a client area 100 pixels high with rows of 13 holds 100 / 13 = 7, so seven
    // entries show no bar and an eighth brings it up. The minimum height of 1 set above keeps this
    // division valid even when measuring failed.
    const bool overflow = count > (client.bottom - client.top) / m_rowHeight;
    // Showing or hiding the bar changes the width left for the rows, hence the second redraw.
    if (ShowScrollBar(list, SB_VERT, overflow ? TRUE : FALSE)) InvalidateRect(list, nullptr, TRUE);
}

void CListBox_FavoriteList::DrawItemIcon(DRAWITEMSTRUCT& item, INT option)
{
    CFavoriteDataCache* cache = Cache(m_context);
    CDspInfo* info = GetAttachedObject();
    if (!cache || !info) return;
    // The icon is looked up by the favourite's displayed name, the same text that DrawItemText
    // writes.
    const HICON icon = LoadFavoriteIcon(m_data, cache->Command(), GetOptionDisplayName(info->GetOptionDisplayName(option)));
    if (!icon) return;
    // At the small size, fitted to the row: the icon stays left of the text.
    const int rowHeight = item.rcItem.bottom - item.rcItem.top;
    // A small icon of 16 pixels in a row of 13 is drawn at 13. The lower bound matters because
    // DrawIconEx takes a size of 0 as the icon's own full size.
    const int size = std::max(1, std::min(GetSystemMetrics(SM_CXSMICON), rowHeight));
    DrawIconEx(item.hDC, item.rcItem.left, item.rcItem.top, icon, size, size, 0, nullptr, DI_NORMAL);
    // The icon is loaded anew for each row drawn, so without this every repaint would leak
    // handles.
    DestroyIcon(icon);
}

void CListBox_FavoriteList::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(option));
    // Keeps the row's background, such as the selection colour, visible behind the letters.
    SetBkMode(item.hDC, TRANSPARENT);
    RECT rect = item.rcItem;
    // The text starts at a fixed column, 17 with small icons of 16 pixels, even when DrawItemIcon
    // shrank the icon, so the names line up.
    rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
    // DT_NOPREFIX shows a name such as "A&B" as typed instead of underlining the B; DT_VCENTER
    // takes effect only together with DT_SINGLELINE.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

namespace {

using CRequest = CNamedControlRequest;

using namespace NamedMakers;

// The controls of the favourites edit dialog keep the control context the dialog passes.
template <typename T> std::unique_ptr<CCtrlBase> MakeKeeping(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, r.controlContext);
}
template <typename T> std::unique_ptr<CCtrlBase> MakeKeepingButton(const CRequest& r)
{
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, r.displayName,
                               r.controlContext);
}
// The save and load dialogs' controls keep the two objects of the dialog's favourites context.
template <typename T> std::unique_ptr<CCtrlBase> MakeFavorite(const CRequest& r)
{
    // Here the context is a CDspFavoriteInfo, not the edit dialog's cache, so these makers fit
    // only the save and load dialogs' tables. It is used without a null test, which is why their
    // groups carry HasControlContext.
    auto* info = static_cast<CDspFavoriteInfo*>(r.controlContext);
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, info->RegInfo(),
                               info->UIInfo());
}
template <typename T> std::unique_ptr<CCtrlBase> MakeFavoriteButton(const CRequest& r)
{
    auto* info = static_cast<CDspFavoriteInfo*>(r.controlContext);
    return std::make_unique<T>(r.owner, r.data, r.dialogWindow, r.controlName, r.displayName, info->RegInfo(),
                               info->UIInfo());
}
// Made only for a dialog that passes its favourites context.
bool HasControlContext(const CRequest& r)
{
    return r.controlContext != nullptr;
}

constexpr CNamedControlRow kT003[] = {
    {"CMB_T003_SelectFavoriteName", &Make<CComboBox_SelectFavoriteName>},
};
constexpr CNamedControlRow kT013[] = {
    {"CMB_T013_SelectFavoriteName", &Make<CComboBox_SelectFavoriteName>},
    {"CMB_T013_SelectFavoriteName_Orsky", &Make<CComboBox_SelectFavoriteName_Orsky>},
};
constexpr CNamedControlRow kT016[] = {
    {"CMB_T016_SelectFavoriteName_Orsky", &Make<CComboBox_SelectFavoriteName_Orsky>},
};
// The save button takes the plain maker, as its class has only CButton's constructor and keeps no
// favourites objects.
constexpr CNamedControlRow kD018[] = {
    {"BTN_D018_DeleteSetting", &MakeFavoriteButton<CButton_DeleteSetting>},
    {"BTN_D018_SaveSetting", &MakeButton<CButton_FavoriteOk_PS>},
    {"CMB_D018_SaveSettingName", &MakeFavorite<CEditComboBox_Favorite_PS>},
};
constexpr CNamedControlRow kD019[] = {
    {"BTN_D019_DeleteSetting", &MakeFavoriteButton<CButton_DeleteSetting>},
    {"CMB_D019_LoadSettingName", &MakeFavorite<CComboBox_Favorite_PS>},
};
// No context condition is needed for the move and delete buttons, the edit boxes and the list:
// they store the pointer as it is and test it for null before use.
constexpr CNamedControlRow kD048[] = {
    {"BTN_D048_FavoriteDelete", &MakeKeepingButton<CButton_FavoriteDelete>},
    {"BTN_D048_FavoriteDown", &MakeKeepingButton<CButton_FavoriteDown>},
    {"BTN_D048_FavoriteFileRead", &MakeKeepingButton<CButton_FavoriteFileRead>},
    {"BTN_D048_FavoriteFileSave", &MakeKeepingButton<CButton_OpenFavoriteFileSave>},
    {"BTN_D048_FavoriteUp", &MakeKeepingButton<CButton_FavoriteUp>},
    {"EDT_D048_FavoriteCommentEdit", &MakeKeeping<CEditBox_CommentEdit>},
    {"EDT_D048_FavoriteNameEdit", &MakeKeeping<CEditBox_SettingName>},
    {"LST_D048_FavoriteList", &MakeKeeping<CListBox_FavoriteList>},
    {"TV_D048_FavoriteTreeView", &MakeKeeping<CTreeView_Favorite>},
};

// The save-setting dialog's name and comment boxes.
constexpr CNamedControlRow kD058[] = {
    {"CMB_D058_SaveSettingName", &Make<CEditComboBox_Favoriate_PCLKVL>},
    {"EDT_D058_FavoriteCommentSave", &Make<CEditBox_CommentSave>},
};
const CNamedControlGroup kGroupD058{NamedGroupOfDialog(58), kD058};

const CNamedControlGroup kGroupT003{NamedGroupOfTab(3), kT003};
const CNamedControlGroup kGroupT013{NamedGroupOfTab(13), kT013};
const CNamedControlGroup kGroupT016{NamedGroupOfTab(16), kT016};
// The condition keeps the makers from running without a context, which MakeFavorite and
// MakeFavoriteButton would dereference.
const CNamedControlGroup kGroupD018{NamedGroupOfDialog(18), kD018, &HasControlContext};
const CNamedControlGroup kGroupD019{NamedGroupOfDialog(19), kD019, &HasControlContext};
const CNamedControlGroup kGroupD048{NamedGroupOfDialog(48), kD048};

// A new group must be listed here as well, or its controls are not registered. The groups are
// namespace-level constants, so the addresses handed on stay valid while the program runs.
constexpr const CNamedControlGroup* kGroups[] = {
    &kGroupT003, &kGroupT013, &kGroupT016, &kGroupD018, &kGroupD019, &kGroupD048,
    &kGroupD058,
};

} // namespace

void RegisterFavoriteControls()
{
    for (const CNamedControlGroup* group : kGroups) RegisterNamedControls(group);
}

} // namespace Zqpf
