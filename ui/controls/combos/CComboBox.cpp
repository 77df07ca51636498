/*
 * Fills a combo box from the attached CDspInfo and draws its rows. Update loads the strings,
 * measures them and sets the selection; the widths it works out wait in m_droppedWidth and
 * m_listWider until the list drops or the tool tip is renewed. OnDrawItem runs the drawing hooks
 * in a fixed order, background, icons, text, and subclasses replace single hooks or the Adjust
 * methods that move their rectangles. Two numberings meet here: options are counted with the
 * hidden ones, list rows without them, and VisibleToIndex and CountVisible convert between the
 * two.
 */
#include "ui/controls/combos/CComboBox.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/option_rows.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <algorithm>
#include <list>

namespace Zqpf {

namespace {

// (int)(dpi / 96.0 × n): the scaled lengths of the rows.
int Scaled(HDC dc, int index, int n)
{
    // The cast drops the fraction: n = 26 gives 26 at 96 dpi, 32 at 120 dpi (from 32.5) and 39 at
    // 144 dpi.
    return static_cast<int>(GetDeviceCaps(dc, index) / 96.0 * n);
}

bool IsOwnerDrawn(HWND window)
{
    // Only the fixed-height style counts; a box without it keeps its row height and gets no icon
    // column added to its list width.
    return window && (GetWindowLongPtrW(window, GWL_STYLE) & CBS_OWNERDRAWFIXED) != 0;
}

} // namespace

CComboBox::CComboBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 3)
{
}

CComboBox::~CComboBox()
{
    // The scaled system icons are the control's own; the marked icon is shared.
    if (m_warningIcon) DestroyIcon(m_warningIcon);
    if (m_informationIcon) DestroyIcon(m_informationIcon);
}

bool CComboBox::InitControl(CToolTip* toolTip)
{
    // A second call changes nothing, not even the tool tip.
    if (GetAttachedObject()) return true;
    // The base gets no tool tip; the virtual SetToolTip below registers it, so an override can
    // prepare the tip first.
    if (!CCtrlBase::InitControl(nullptr)) return false;
    SetToolTip(toolTip);
    return true;
}

bool CComboBox::IsControlWindow(HWND window)
{
    // Without this test a null window would equal the handle of a control that has no window.
    if (!window) return false;
    if (window == GetControlWindow()) return true;
    // The drop-down list is a window of its own, so its handle has to be asked from the box.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    return GetControlWindow() && GetComboBoxInfo(GetControlWindow(), &info) && window == info.hwndList;
}

LRESULT CComboBox::RefreshBeforeFocus(CMsgInfo& message)
{
    SetupItemHeight();
    return SyncFromFeature(message);
}

LRESULT CComboBox::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND) return 0;
    switch (HIWORD(message.wParam)) {
    // This notice comes before the list is shown, so the width already holds for this opening.
    case CBN_DROPDOWN: return ApplyDroppedWidth();
    case CBN_CLOSEUP: return SyncFromFeature(message);
    // Sent also when the current row is picked again, which OnSelChange needs to run that option's
    // action once more.
    case CBN_SELENDOK: return OnSelChange(message);
    default: return 0;
    }
}

LRESULT CComboBox::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    const LRESULT row = SendDlgItemMessageW(m_dialog, GetControlId(), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers CB_ERR (-1) when no row is selected.
    if (row < 0) return 1;
    // Both indexes are taken before SelectIndex, because the pick can change the selected option
    // and which options are hidden. With options A, B (hidden) and C, row 1 is option 2.
    const INT option = info->VisibleToIndex(static_cast<INT>(row));
    const INT previous = info->GetSelectedIndex();
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    // SelectIndex takes the list row, not the option index worked out above.
    const bool applied = info->SelectIndex(&messages, static_cast<INT>(row));
    if (applied || option == previous) ExecuteAction(option);
    // Posted for a refused pick as well; only the missing binding or row above ends without it.
    PostSettingsChanged(message);
    UpdateToolTip();
    return 1;
}

void CComboBox::Update(BYTE flags, bool valueChanged)
{
    CDspInfo* info = GetAttachedObject();
    const HWND box = GetControlWindow();
    if (info && box) {
        // The strings are reloaded only for these two flags; otherwise just the selection moves.
        if (flags & (kFlagRebound | kFlagOptionStatesChanged)) {
            SendMessageW(box, CB_RESETCONTENT, 0, 0);
            int widest = 0;
            for (INT i = 0; i < info->GetOptionCount(); ++i) {
                if (info->GetOptionState(i) == kDisplayHidden) continue;
                const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(i));
                SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
                // Hidden options were skipped above, so a long hidden name does not widen the
                // list.
                widest = std::max(widest, MeasureText(text));
            }
            CalcDroppedWidth(widest);
        }
        // CountVisible counts the visible options before an index, which is that option's row:
        // index 2 with option 1 hidden gives row 1.
        SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(info->CountVisible(info->GetSelectedIndex())), 0);
    }
    CCtrlBase::Update(flags, valueChanged);
    // Comes last because the tip depends on m_listWider, which CalcDroppedWidth may have just
    // changed.
    UpdateToolTip();
}

INT CComboBox::OptionAtRow(UINT row)
{
    CDspInfo* info = GetAttachedObject();
    return info ? info->VisibleToIndex(static_cast<INT>(row)) : 0;
}

LRESULT CComboBox::OnDrawItem(CMsgInfo& message)
{
    auto* record = reinterpret_cast<DRAWITEMSTRUCT*>(message.lParam);
    CDspInfo* info = GetAttachedObject();
    // A pure focus change is left undrawn, so no focus rectangle appears.
    if (!record || !info || !(record->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    // An empty box is drawn with itemID -1, which has no option behind it.
    if (static_cast<int>(record->itemID) < 0) return 0;
    // The list itself knows no disabled rows, so the state is added to the record here, before the
    // colour hooks read it.
    if (info->GetOptionState(OptionAtRow(record->itemID)) == kDisplayDisabled) record->itemState |= ODS_DISABLED;
    // The colours returned by the two hooks are put back into the device context at the end. The
    // background is filled before icon and text, which would otherwise be painted over.
    const COLORREF text = SetItemTextColor(*record);
    const COLORREF back = SetItemBackColor(*record);
    DrawItemDecoration(*record);
    DrawItemText(*record);
    SetTextColor(record->hDC, text);
    SetBkColor(record->hDC, back);
    return 1;
}

COLORREF CComboBox::SetItemTextColor(DRAWITEMSTRUCT& item)
{
    return SetRowTextColor(item.hDC, item.itemState);
}

COLORREF CComboBox::SetItemBackColor(DRAWITEMSTRUCT& item)
{
    return FillRowBackground(item);
}

void CComboBox::DrawItemDecoration(DRAWITEMSTRUCT& item)
{
    DrawStateIcon(item);
}

void CComboBox::DrawStateIcon(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    int width = GetSystemMetrics(SM_CXSMICON);
    int height = GetSystemMetrics(SM_CYSMICON);
    // The size has to be settled before loading, because each icon is loaded at this size once and
    // then reused for every row.
    FitIconSize(width, height);
    HICON icon = nullptr;
    switch (info->GetOptionState(OptionAtRow(item.itemID))) {
    case kOptionWarnedChange:
    case kOptionSelection:
        if (!m_informationIcon) m_informationIcon = LoadSystemIcon(IDI_INFORMATION, width, height);
        icon = m_informationIcon;
        break;
    case kOptionMarked:
        if (!m_markedIcon) m_markedIcon = LoadMarkedIcon(m_data, width, height);
        icon = m_markedIcon;
        break;
    case kOptionNotAllowed:
        if (!m_warningIcon) m_warningIcon = LoadSystemIcon(IDI_WARNING, width, height);
        icon = m_warningIcon;
        break;
    default: return;
    }
    if (!icon) return;
    // The adjustment works on a copy, so the row's rectangle stays as it was for the text.
    DRAWITEMSTRUCT at = item;
    AdjustStateIconRect(at);
    DrawIconEx(at.hDC, at.rcItem.left + 1, at.rcItem.top, icon, width, height, 0, nullptr, DI_NORMAL);
}

// A plain box has no icon per option; the hook is there for subclasses.
void CComboBox::DrawOptionIcon(DRAWITEMSTRUCT&) {}

void CComboBox::DrawItemText(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    // Keeps the row background, already filled, visible behind the letters.
    SetBkMode(item.hDC, TRANSPARENT);
    const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(OptionAtRow(item.itemID)));
    RECT rect = item.rcItem;
    AdjustTextRect(item.hDC, rect);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

void CComboBox::SetupItemHeight()
{
    const HWND box = GetControlWindow();
    if (!IsOwnerDrawn(box)) return;
    const HDC dc = GetDC(box);
    const int height = GetItemHeight(dc);
    ReleaseDC(box, dc);
    // Index -1 sets the closed field; index 0 sets the list rows, which share one height in a
    // fixed owner-drawn box.
    SendMessageW(box, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(box, CB_SETITEMHEIGHT, 0, height);
    // Lets the list show at least 10 rows before it needs a scroll bar.
    SendMessageW(box, CB_SETMINVISIBLE, 10, 0);
}

void CComboBox::AdjustStateIconRect(DRAWITEMSTRUCT&) {}

void CComboBox::AdjustOptionIconRect(DRAWITEMSTRUCT&) {}

void CComboBox::AdjustTextRect(HDC, RECT& rect)
{
    // Sets an x position outright instead of adding to the row's left edge; overrides do the same.
    rect.left = GetIconColumnWidth();
}

int CComboBox::GetItemHeight(HDC dc)
{
    return GetTextHeight(dc);
}

int CComboBox::GetIconColumnWidth()
{
    // A 16-pixel small icon gives a 20-pixel column. Both the text start and the list width use
    // this value.
    return GetSystemMetrics(SM_CXSMICON) + 4;
}

int CComboBox::GetTextHeight(HDC dc)
{
    if (!dc) return 0;
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Scales the font height less 2 by the dpi: a height of 18 at 144 dpi gives 16 * 144 / 96 =
    // 24.
    return MulDiv(metrics.tmHeight - 2, GetDeviceCaps(dc, LOGPIXELSY), 96);
}

void CComboBox::SetToolTip(CToolTip* toolTip)
{
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    m_toolTip = toolTip;
}

CToolTip* CComboBox::GetToolTip()
{
    return m_toolTip;
}

bool CComboBox::IsOn(const char* variable)
{
    std::string value;
    // Only the exact value "On" switches on; a failed read counts as off.
    return m_data && SUCCEEDED(m_data->GetOptionString(variable, value)) && value == "On";
}

bool CComboBox::UseToolTip()
{
    return IsOn("pfsst_UseComboBoxExtension") || IsOn("pfsst_UseToolTip");
}

void CComboBox::UpdateToolTip()
{
    if (!m_toolTip || !GetControlWindow()) return;
    std::u16string text;
    if (m_listWider && IsOn("pfsst_UseComboBoxExtension"))
        GetCurrentItemText(text);
    else if (!m_listWider && IsOn("pfsst_UseToolTip"))
        text = RemoveMnemonic(GetOptionDisplayName(GetDisplayText()));
    // When neither case applies the text is empty, and sending it still replaces the previous tip.
    m_toolTip->UpdateToolText(GetControlWindow(), text);
}

void CComboBox::GetCurrentItemText(std::u16string& text)
{
    std::string option;
    text.clear();
    if (m_data && SUCCEEDED(m_data->GetOptionString(GetFeatureName(), option)))
        m_data->GetOptionDisplayNameW(GetFeatureName(), option, text);
}

HICON CComboBox::LoadSystemIcon(LPCWSTR id, int width, int height)
{
    return LoadScaledSystemIcon(id, width, height);
}

void CComboBox::FitIconSize(int& width, int& height)
{
    const HWND box = GetControlWindow();
    if (!box) return;
    const HDC dc = GetDC(box);
    int limit = GetTextHeight(dc);
    ReleaseDC(box, dc);
    // Icons stay one pixel below the text height: 14 limits a 16 x 16 icon to 13 x 13. A limit of
    // 0 means nothing could be measured, and the system size stays.
    if (limit != 0) --limit;
    if (limit == 0) return;
    width = std::min(width, limit);
    height = std::min(height, limit);
}

LRESULT CComboBox::ApplyDroppedWidth()
{
    // Before any width was worked out this sends 0, which leaves the list as wide as the box.
    if (GetControlWindow()) SendMessageW(GetControlWindow(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(m_droppedWidth), 0);
    return 1;
}

void CComboBox::CalcDroppedWidth(int widest)
{
    if (!IsOn("pfsst_UseComboBoxExtension") || !GetControlWindow()) return;
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    GetComboBoxInfo(GetControlWindow(), &info);
    const int box = info.rcItem.right - info.rcItem.left;
    const int extra = IsOwnerDrawn(GetControlWindow()) ? GetIconColumnWidth() : 0;
    // Example: a 100-pixel field, a widest text of 90 and a 20-pixel icon column need 110, so the
    // list is wider. With a 17-pixel scroll bar it drops to 90 + 17 + 20 + 4 = 131.
    m_listWider = box < widest + extra;
    m_droppedWidth = m_listWider ? widest + GetSystemMetrics(SM_CXVSCROLL) + extra + 4 : box;
}

int CComboBox::MeasureText(const std::u16string& text)
{
    const HWND box = GetControlWindow();
    if (!box || !m_dialog) return 0;
    const HDC dc = GetDC(box);
    // The dialog's font is measured, since a fresh device context does not carry it.
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(m_dialog, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE);
    // The font belongs to the dialog, so it is taken out of the device context before that is
    // released.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(box, dc);
    return rect.right - rect.left;
}

void CIconicComboBox::Update(BYTE flags, bool valueChanged)
{
    CComboBox::Update(flags, valueChanged);
    if (const HWND box = GetControlWindow()) {
        RECT client{};
        GetClientRect(box, &client);
        RedrawWindow(box, &client, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
}

int CIconicComboBox::GetItemHeight(HDC dc)
{
    return dc ? Scaled(dc, LOGPIXELSY, 26) : 0;
}

void CIconicComboBox::DrawItemDecoration(DRAWITEMSTRUCT& item)
{
    DRAWITEMSTRUCT copy = item;
    DrawStateIcon(copy);
    // This may move the caller's own rectangle, which DrawItemText reads next. AdjustTextRect sets
    // the left edge anew; the small shift of the top remains.
    DrawOptionIcon(item);
}

void CIconicComboBox::AdjustStateIconRect(DRAWITEMSTRUCT& item)
{
    item.rcItem.top += Scaled(item.hDC, LOGPIXELSY, 6);
}

void CIconicComboBox::DrawOptionIcon(DRAWITEMSTRUCT& item)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || info->GetOptionCount() == 0 || !m_data) return;
    std::list<std::string> values;
    // The icon id is the second value of the attribute; with fewer than two values, or one that is
    // not a number, the row goes without an icon.
    if (FAILED(m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(OptionAtRow(item.itemID)), "*Icon:",
                                                values)) ||
        values.size() < 2)
        return;
    INT32 id = 0;
    if (!StrToInt(std::next(values.begin())->c_str(), &id)) return;
    std::u16string libraries;
    if (!m_data->GetDefaultResourceDLL("Layout", libraries)) return;
    const HMODULE module = m_data->FindResourceModule(libraries, static_cast<WORD>(id), RT_GROUP_ICON);
    // Loaded without LR_SHARED, so this copy is owned here and destroyed after drawing.
    const auto icon = module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)),
                                                             IMAGE_ICON, 0, 0, 0))
                             : nullptr;
    if (!icon) return;
    AdjustOptionIconRect(item);
    DrawIcon(item.hDC, item.rcItem.left, item.rcItem.top, icon);
    DestroyIcon(icon);
}

void CIconicComboBox::AdjustOptionIconRect(DRAWITEMSTRUCT& item)
{
    item.rcItem.left += Scaled(item.hDC, LOGPIXELSX, 16);
    // Whole-number division: 1 pixel at 96 and 144 dpi, 2 at 192.
    item.rcItem.top += GetDeviceCaps(item.hDC, LOGPIXELSY) / 96;
}

void CIconicComboBox::AdjustTextRect(HDC dc, RECT& rect)
{
    // Leaves room for both icons: 47 pixels at 96 dpi, 25 + 33 = 58 at 120 dpi.
    rect.left = Scaled(dc, LOGPIXELSX, 20) + Scaled(dc, LOGPIXELSX, 27);
}

} // namespace Zqpf
