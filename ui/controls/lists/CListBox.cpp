/*
 * Fills a list box with a feature's visible options, turns a picked row into a selection and
 * paints owner-drawn rows. Update rebuilds the rows and then has OnStateChanged set the selection,
 * while OnSelChange carries a click the other way. Row numbers and option indices part ways once
 * an option is hidden, so CountVisible and VisibleToIndex convert between them. OnDrawItem runs
 * the common drawing steps and leaves icon, text and row height to virtual methods, which the
 * iconic list replaces.
 */
#include "ui/controls/lists/CListBox.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/lists/option_rows.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

CListBox::CListBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 0)
{
}

CListBox::~CListBox() = default;

LRESULT CListBox::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

// Other notifications get 0. The notification code is in the high word of wParam, and a list box
// sends it only when it has the LBS_NOTIFY style.
LRESULT CListBox::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND || HIWORD(message.wParam) != LBN_SELCHANGE) return 0;
    return OnSelChange(message);
}

LRESULT CListBox::OnSelChange(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !GetControlWindow()) return 1;
    const LRESULT row = SendMessageW(GetControlWindow(), LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives LB_ERR, which is -1, when no row is selected.
    if (row < 0) return 1;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    // The row goes in unconverted because SelectIndex counts visible options: with Left hidden
    // among None, Left, Right, Both, row 2 selects Both.
    info->SelectIndex(&messages, static_cast<INT>(row));
    PostSettingsChanged(message);
    return 1;
}

// A new binding or changed option states rebuild the rows; a change of value alone only moves the
// selection.
void CListBox::Update(BYTE flags, bool valueChanged)
{
    CDspInfo* info = GetAttachedObject();
    const HWND list = GetControlWindow();
    if (flags & kFlagRebound) OnBindingChanged();
    if (info && list && (flags & (kFlagRebound | kFlagOptionStatesChanged))) {
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (INT i = 0; i < info->GetOptionCount(); ++i) {
            // Rows are matched to options by position, so they are added in option order and the
            // list must not have the LBS_SORT style.
            if (info->GetOptionState(i) == kDisplayHidden) continue;
            const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(i));
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        if (GetWindowLongPtrW(list, GWL_STYLE) & LBS_OWNERDRAWFIXED) {
            const HDC dc = GetDC(list);
            MeasureItems(dc);
            ReleaseDC(list, dc);
        }
    }
    // This has to follow the rebuild, because LB_RESETCONTENT drops the selection too.
    if (flags || valueChanged) OnStateChanged();
}

// CountVisible gives the number of visible options before the selected one, which is its row: with
// Left hidden, Right at index 2 sits in row 1.
void CListBox::OnStateChanged()
{
    CDspInfo* info = GetAttachedObject();
    if (info && GetControlWindow())
        SendMessageW(GetControlWindow(), LB_SETCURSEL, static_cast<WPARAM>(info->CountVisible(info->GetSelectedIndex())),
                     0);
    UpdateDisplayStateDefault();
}

INT CListBox::OptionAtRow(UINT row)
{
    CDspInfo* info = GetAttachedObject();
    return info ? info->VisibleToIndex(static_cast<INT>(row)) : 0;
}

LRESULT CListBox::OnDrawItem(CMsgInfo& message)
{
    auto* record = reinterpret_cast<DRAWITEMSTRUCT*>(message.lParam);
    if (!record || !GetAttachedObject() || !(record->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 0;
    // An empty list can ask for drawing with item -1, which stands for no option.
    if (static_cast<int>(record->itemID) < 0) return 0;
    const INT option = OptionAtRow(record->itemID);
    // The row steps work on the list's own device context, so its two colours are kept here and
    // put back at the end.
    const COLORREF text = GetTextColor(record->hDC);
    const COLORREF back = GetBkColor(record->hDC);
    SetItemTextColor(*record);
    // The ground is filled before the icon and the text, or it would cover them.
    SetItemBackColor(*record);
    DrawItemIcon(*record, option);
    DrawItemText(*record, option);
    SetTextColor(record->hDC, text);
    SetBkColor(record->hDC, back);
    return 1;
}

COLORREF CListBox::SetItemTextColor(DRAWITEMSTRUCT& item)
{
    return SetRowTextColor(item.hDC, item.itemState);
}

COLORREF CListBox::SetItemBackColor(DRAWITEMSTRUCT& item)
{
    return FillRowBackground(item);
}

// Needs an attached object, which OnDrawItem has checked. An option in neither state gets no icon,
// but its text still starts after the icon's room, so the rows line up.
void CListBox::DrawItemIcon(DRAWITEMSTRUCT& item, INT option)
{
    CDspInfo* info = GetAttachedObject();
    const int width = GetSystemMetrics(SM_CXSMICON);
    const int height = GetSystemMetrics(SM_CYSMICON);
    HICON icon = nullptr;
    switch (info->GetOptionState(option)) {
    case kOptionNotAllowed:
        // Loaded at the first row that needs it and then kept. LR_SHARED leaves the icon with the
        // system, so it must not be destroyed here.
        if (!m_warningIcon)
            m_warningIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_WARNING, IMAGE_ICON, width, height, LR_SHARED));
        icon = m_warningIcon;
        break;
    case kOptionMarked:
        if (!m_markedIcon) m_markedIcon = LoadMarkedIcon(m_data, width, height);
        icon = m_markedIcon;
        break;
    default: return;
    }
    if (icon) DrawIconEx(item.hDC, item.rcItem.left + 1, item.rcItem.top, icon, width, height, 0, nullptr, DI_NORMAL);
}

void CListBox::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    DrawRowText(item, GetOptionDisplayName(GetAttachedObject()->GetOptionDisplayName(option)));
}

void CListBox::DrawRowText(DRAWITEMSTRUCT& item, const std::u16string& text)
{
    SetBkMode(item.hDC, TRANSPARENT);
    RECT rect = item.rcItem;
    // An icon 16 pixels wide, drawn from 1 in a row that starts at 0, ends at 17, which is where
    // the text begins.
    rect.left = GetSystemMetrics(SM_CXSMICON) + 1;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

void CListBox::MeasureItems(HDC dc)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // MulDiv rounds to the nearest whole number: a text height of 16 at 96 DPI gives 13, and 24 at
    // 144 DPI gives 21 * 144 / 96 = 31.5, so 32.
    const int height = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
    SendMessageW(GetControlWindow(), LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(GetControlWindow(), LB_SETITEMHEIGHT, 0, height);
}

CIconicListBox::CIconicListBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                               DWORD defaultIconId, WORD iconSize, WORD itemHeight, WORD textLeft, WORD iconLeft)
    : CListBox(owner, data, dialog, name), m_defaultIconId(defaultIconId), m_iconSize(iconSize),
      m_itemHeight(itemHeight), m_textLeft(textLeft), m_iconLeft(iconLeft)
{
}

CIconicListBox::~CIconicListBox() = default;

// Falls back to the default when there is no object, option or data manager, when the lookup
// fails, when it yields fewer than two values, or when the second is not a number.
DWORD CIconicListBox::IconIdOf(INT option)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || info->GetOptionCount() == 0 || !m_data) return m_defaultIconId;
    std::list<std::string> values;
    INT32 id = 0;
    if (FAILED(m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(option), "*Icon:", values)) ||
        values.size() < 2 || !StrToInt(std::next(values.begin())->c_str(), &id))
        return m_defaultIconId;
    return static_cast<DWORD>(id);
}

// This replaces the state icons of the base class. When the library, module or icon is not found
// the row just has no icon; its text is still drawn.
void CIconicListBox::DrawItemIcon(DRAWITEMSTRUCT& item, INT option)
{
    std::u16string libraries;
    const DWORD id = IconIdOf(option);
    if (!m_data || !m_data->GetDefaultResourceDLL("Layout", libraries)) return;
    const HMODULE module = m_data->FindResourceModule(libraries, static_cast<WORD>(id), RT_GROUP_ICON);
    // Size 0 without LR_DEFAULTSIZE loads the icon at its own size, and DrawIconEx stretches it.
    // It is not shared, so each draw destroys what it loaded.
    const auto icon =
        module ? static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_ICON, 0, 0, 0))
               : nullptr;
    if (!icon) return;
    const int dpiX = GetDeviceCaps(item.hDC, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(item.hDC, LOGPIXELSY);
    // With left 18 and side 36 the icon spans 18 to 54 at 96 DPI, and 27 to 81 at 144 DPI.
    DrawIconEx(item.hDC, MulDiv(m_iconLeft, dpiX, 96), item.rcItem.top, icon, MulDiv(m_iconSize, dpiX, 96),
               MulDiv(m_iconSize, dpiY, 96), 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void CIconicListBox::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    SetBkMode(item.hDC, TRANSPARENT);
    const std::u16string text = GetOptionDisplayName(GetAttachedObject()->GetOptionDisplayName(option));
    RECT rect = item.rcItem;
    // Independent of the icon's place, so the text's left has to lie beyond the icon's left plus
    // its side: 57 against 54 at 96 DPI, 86 against 81 at 144 DPI.
    rect.left = MulDiv(m_textLeft, GetDeviceCaps(item.hDC, LOGPIXELSX), 96);
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_VCENTER);
}

// The height comes from the constructor and not from the font: 38 stays 38 at 96 DPI and becomes
// 57 at 144 DPI.
void CIconicListBox::MeasureItems(HDC dc)
{
    const int height = MulDiv(m_itemHeight, GetDeviceCaps(dc, LOGPIXELSY), 96);
    SendMessageW(GetControlWindow(), LB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(GetControlWindow(), LB_SETITEMHEIGHT, 0, height);
}

} // namespace Zqpf
