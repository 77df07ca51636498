/*
 * Fills a main tab's combo with the printer's favourites, keeps its selection in step with the
 * model and applies the one the user picks. The info object holds the rows and the selected index,
 * while the combo draws them, shows the comment as a tool tip and handles the choice. InitControl
 * attaches the info object, so it comes before the first synchronisation or choice. A choice
 * applies the favourite, stores its name and posts a settings change; a synchronisation reads that
 * name back to find the row and the tool tip text.
 */
#include "ui/favorites/selection/favorite_selection.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/favorites/command/CUICmd_Favorite.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/selection/favorite_apply.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

namespace {

constexpr const char* kCurrentName = "FavoriteCurrentSelName";
constexpr const char* kDefaultList = "FavoriteDefaultList";

// The icon group by which the layout library that holds the favourites' icons is found.
constexpr WORD kFavoriteIconLibraryMark = 20503;

// The number of an icon attribute ("LR.24300", or its last part): 0 when it holds none.
WORD IconNumber(const std::list<std::string>& values)
{
    if (values.empty()) return 0;
    const std::string& value = values.back();
    // The number follows the last dot: "LR.24300" has it at position 2, which leaves "24300",
    // while a value without a dot such as "20642" is taken whole.
    const size_t dot = value.rfind('.');
    const std::string digits = dot == std::string::npos ? value : value.substr(dot + 1);
    INT32 number = 0;
    // Zero stands for no icon, so text that is empty after the dot, not numeric or outside 1 to
    // 65535 ends here. The upper limit keeps the cast to a 16-bit WORD from changing the number.
    if (digits.empty() || !StrToInt(digits.c_str(), &number) || number <= 0 || number > 0xFFFF) return 0;
    return static_cast<WORD>(number);
}

} // namespace

HICON LoadFavoriteIcon(IDataMgr* data, CUICmd_Favorite& command, const std::u16string& name, const std::string& kind)
{
    if (!data) return nullptr;
    std::list<std::string> values;
    std::string option;
    // A default-list entry has its own icon; every favourite of the user has the list's.
    const HRESULT found = command.FindDefaultListOption(name, option)
                              ? data->GetOptionAttributeString(kDefaultList, option, kind, values)
                              : data->GetFeatureAttributeString(kDefaultList, kind, values);
    const WORD number = SUCCEEDED(found) ? IconNumber(values) : 0;
    if (number == 0) return nullptr;
    std::u16string libraries;
    if (!data->GetDefaultResourceDLL("Layout", libraries)) return nullptr;
    const HMODULE module = data->FindResourceModule(libraries, kFavoriteIconLibraryMark, RT_GROUP_ICON);
    return module ? LoadIconW(module, MAKEINTRESOURCEW(number)) : nullptr;
}

CDspInfo_SelectFavoriteName::CDspInfo_SelectFavoriteName(IDataMgr* data, CUICmd_Favorite* command)
    : CDspInfo_Select(data, nullptr), m_command(command)
{
}

bool CDspInfo_SelectFavoriteName::SetFeature(const std::string& name)
{
    // The feature is a text: its options are the favourites, never the description's.
    if (!CDspInfo::SetFeature(name)) return false;
    // FillOptions appends, so whatever the base class listed while binding has to go first.
    ClearOptions();
    FillOptions();
    return true;
}

void CDspInfo_SelectFavoriteName::FillOptions()
{
    if (!m_command) return;
    CFavoriteNames names;
    m_command->GetFavoriteList(names);
    // The keyword is empty for each favourite, so rows can be told apart by display name alone;
    // ReloadValue and the combo therefore work with names.
    for (const std::u16string& name : names) AddOption(std::string(), name, kDisplayNormal);
}

bool CDspInfo_SelectFavoriteName::UpdateOptionStates()
{
    if (!m_command) return false;
    CFavoriteNames names;
    m_command->GetFavoriteList(names);
    // Sizes are compared first, which keeps m_options[i] in range below. Names are then compared
    // by position, so a rename or a changed order refills the list just as an addition does.
    bool same = names.size() == m_options.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = names[i] == m_options[i].displayName;
    if (same) return false;
    ClearOptions();
    FillOptions();
    return true;
}

bool CDspInfo_SelectFavoriteName::ReloadValue()
{
    if (!m_data) return false;
    std::u16string name;
    if (FAILED(m_data->GetOptionW(kCurrentName, name))) name.clear();
    if (name.empty()) {
        std::list<std::string> values;
        std::u16string display;
        // DefaultOption holds an option keyword, but the rows are matched by display name, so it
        // is translated first. If any of the three conditions fails, the name stays empty and
        // nothing is stored.
        if (SUCCEEDED(m_data->GetFeatureAttributeString(kDefaultList, "DefaultOption", values)) && !values.empty() &&
            m_data->GetOptionDisplayNameW(kDefaultList, values.front(), display)) {
            name = display;
            (void)m_data->SetOptionW(kCurrentName, name);
        }
    }
    // Starting at 0 makes the first row the fallback. A stored name without a row is left in the
    // model as it is.
    INT index = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].displayName == name) {
            index = static_cast<INT>(i);
            break;
        }
    }
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_SelectFavoriteName::SelectIndex(CCstMessageCreator*, INT visibleIndex)
{
    const INT index = VisibleToIndex(visibleIndex);
    if (!ValidIndex(index) || index == m_selected) return false;
    m_selected = index;
    return true;
}

// The combo of a main tab that lists the favourites.

bool CComboBox_SelectFavoriteName::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // The info object keeps a pointer to m_command, so the command must live as long as it does.
    SetAttachedObject(std::make_unique<CDspInfo_SelectFavoriteName>(m_data, &m_command));
    SetToolTip(toolTip);
    INT32 dx = 0;
    INT32 dy = 0;
    if (GetFinisherFeatureSet(m_data, dx, dy)) {
        MoveByDialogUnits(POINT{dx, dy}, GetControlWindow());
        if (GetTitleWindow()) MoveByDialogUnits(POINT{dx, dy}, GetTitleWindow());
    }
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

LRESULT CComboBox_SelectFavoriteName::SyncFromFeature(CMsgInfo&)
{
    // The flags are read before the reload and the change check, so Update receives the state from
    // before this synchronisation.
    const BYTE flags = GetStateFlags();
    CDspInfo* info = GetAttachedObject();
    const bool moved = info && info->ReloadValue();
    UpdateFavoriteChanged(m_command, m_data);
    // Redrawn even when the selection stays put: DrawItemText puts the change mark in the closed
    // field, and UpdateFavoriteChanged may just have changed it.
    if (const HWND box = GetControlWindow()) RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOFRAME);
    Update(flags, moved);
    UpdateToolTip();
    return 0;
}

LRESULT CComboBox_SelectFavoriteName::OnGetToolTipText(CMsgInfo&)
{
    return 0;
}

bool CComboBox_SelectFavoriteName::UseToolTip()
{
    return true;
}

LRESULT CComboBox_SelectFavoriteName::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
    if (row < 0) return 1;
    // The row is a visible position and is mapped to an entry first; the entry's name, not its
    // empty keyword, identifies the favourite.
    const std::u16string name = info->GetOptionDisplayName(info->VisibleToIndex(static_cast<INT>(row)));
    if (name.empty()) return 1;
    // The favourite is applied before its name is stored: the name is not one of its values.
    (void)ApplyFavorite(m_command, m_data, m_dialog, name);
    (void)m_data->SetOptionW(kCurrentName, name);
    PostSettingsChanged(message);
    return 1;
}

void CComboBox_SelectFavoriteName::DrawItemDecoration(DRAWITEMSTRUCT& item)
{
    DrawOptionIcon(item);
}

void CComboBox_SelectFavoriteName::DrawOptionIcon(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return;
    const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(OptionAtRow(item.itemID)));
    if (const HICON icon = LoadFavoriteIcon(m_data, m_command, text, m_kind)) PaintItemIcon(item, icon);
}

void CComboBox_SelectFavoriteName::PaintItemIcon(DRAWITEMSTRUCT& item, HICON icon)
{
    // At the small size, fitted to the row: the icon stays in its column, left of the text.
    int width = GetSystemMetrics(SM_CXSMICON);
    int height = GetSystemMetrics(SM_CYSMICON);
    FitIconSize(width, height);
    DrawIconEx(item.hDC, item.rcItem.left + 1, item.rcItem.top, icon, width, height, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CComboBox_SelectFavoriteName::DrawItemText(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    SetBkMode(item.hDC, TRANSPARENT);
    std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(OptionAtRow(item.itemID)));
    std::string changed;
    // Only the closed field carries the mark: ODS_COMBOBOXEDIT is absent when a row of the dropped
    // list is drawn, so names there stay plain.
    if ((item.itemState & ODS_COMBOBOXEDIT) && m_data &&
        SUCCEEDED(m_data->GetOptionString("IsFavoriteChanged", changed)) && changed == "True")
        text = ChangedFavoriteText(m_data, text);
    RECT rect = item.rcItem;
    AdjustTextRect(item.hDC, rect);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CComboBox_SelectFavoriteName::SetToolTip(CToolTip* toolTip)
{
    CComboBox::SetToolTip(nullptr);
    if (toolTip) AddCommentToolTip(toolTip);
}

CToolTip* CComboBox_SelectFavoriteName::GetToolTip()
{
    return m_commentTip;
}

void CComboBox_SelectFavoriteName::UpdateToolTip()
{
    if (!m_commentTip || !GetControlWindow()) return;
    m_commentTip->UpdateToolText(GetControlWindow(), CommentOfSelected());
}

void CComboBox_SelectFavoriteName::AddCommentToolTip(CToolTip* toolTip)
{
    m_commentTip = toolTip;
    if (m_commentTip && GetControlWindow()) m_commentTip->AddToolText(GetControlWindow(), CommentOfSelected());
}

// Reads the comment by the stored name, not by the selected row. The text lives in m_text, so the
// returned reference shows new content after the next call.
const std::u16string& CComboBox_SelectFavoriteName::CommentOfSelected()
{
    std::u16string name;
    // Clearing on failure keeps the comment of an earlier favourite from staying in the tool tip.
    if (!m_data || FAILED(m_data->GetOptionW(kCurrentName, name)) || !m_command.ReadComment(name, m_text))
        m_text.clear();
    return m_text;
}

// The "_Orsky" layout's rows: a taller row with a larger icon column, both scaled to the screen.

void CComboBox_SelectFavoriteName_Orsky::AdjustOptionIconRect(DRAWITEMSTRUCT& item)
{
    const int dpi = GetDeviceCaps(item.hDC, LOGPIXELSY);
    // Left is set outright while top is moved: 4 and 1 at 96 dpi, 6 and 1 at 144 dpi, where 1.5 is
    // cut to 1.
    item.rcItem.left = static_cast<int>(dpi / 96.0 * 4.0);
    item.rcItem.top += static_cast<int>(dpi / 96.0);
}

void CComboBox_SelectFavoriteName_Orsky::AdjustTextRect(HDC dc, RECT& rect)
{
    // Must match GetIconColumnWidth, which scales the same 31, or the text would no longer start
    // at the edge of the icon column.
    rect.left = ScaleForDpi(dc, 31, LOGPIXELSX);
}

int CComboBox_SelectFavoriteName_Orsky::GetItemHeight(HDC dc)
{
    return dc ? static_cast<int>(GetDeviceCaps(dc, LOGPIXELSY) / 96.0 * 26.0) : 0;
}

int CComboBox_SelectFavoriteName_Orsky::GetIconColumnWidth()
{
    const HWND box = GetControlWindow();
    const HDC dc = GetDC(box);
    const int width = ScaleForDpi(dc, 31, LOGPIXELSX);
    if (dc) ReleaseDC(box, dc);
    return width;
}

void CComboBox_SelectFavoriteName_Orsky::PaintItemIcon(DRAWITEMSTRUCT& item, HICON icon)
{
    // The item is a reference, so the caller's rectangle keeps the shifted left and top
    // afterwards.
    AdjustOptionIconRect(item);
    DrawIcon(item.hDC, item.rcItem.left, item.rcItem.top, icon);
    DestroyIcon(icon);
}

} // namespace Zqpf
