/*
 * Handles the controls of the installable-options and device-configuration dialogs. They share the
 * options held by m_data: one control writes an option there and another picks it up when it next
 * refreshes or redraws. A change by hand empties "NetworkAddress", before the base class acts in
 * the combo box and the Defaults button, but after a successful selection in the list. The two
 * controls that read the printer go through one helper and then pass the command on to their base.
 * What the reading found is taken from the options, since its return value is dropped.
 */
#include "ui/featurectrls/options/options_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/ddm/deviceconfig/CADCInfomationControl.h"
#include "framework/foundation/strings.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/spooler.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <list>
#include <memory>
#include <vector>

namespace Zqpf {

namespace {

void ReadPrinter(HWND dialog, IDataMgr* data)
{
    // The result is dropped on purpose: the reading leaves its outcome in the options, where the
    // callers' controls find it.
    if (data) (void)CADCInfomationControl(dialog, data).ExecuteAndReport(nullptr);
}

} // namespace

// --- the option list ---

LRESULT CListBox_OptionList::OnCommand(CMsgInfo& message)
{
    if (HIWORD(message.wParam) == LBN_DBLCLK) return ToggleOption(message);
    return CListBox::OnCommand(message);
}

void CListBox_OptionList::Update(BYTE flags, bool valueChanged)
{
    // The base refresh comes first, so the count and the client area below are those of the
    // refreshed list.
    CListBox::Update(flags, valueChanged);
    const HWND list = GetControlWindow();
    if (!list) return;
    InvalidateRect(list, nullptr, TRUE);
    // An update without flags or a changed value still repaints the rows, whose right halves show
    // settings of other features, but leaves the scroll bar alone.
    if (!flags && !valueChanged) return;
    const DWORD count = GetListBoxInfo(list);
    if (count == 0) return;
    // Measured once from the list's own font and kept. If the DC or the metrics can't be had, the
    // height stays 0 and the next update tries again.
    if (m_rowHeight == 0) {
        if (const HDC dc = GetDC(list)) {
            const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
            const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            TEXTMETRICW metrics{};
            if (GetTextMetricsW(dc, &metrics))
                m_rowHeight = MulDiv(metrics.tmHeight - 3, GetDeviceCaps(dc, LOGPIXELSY), 96);
            // The DC must not be released with the list's font still selected, so the earlier font
            // goes back first.
            if (old) SelectObject(dc, old);
            ReleaseDC(list, dc);
        }
    }
    // Without a row height nothing is known of the rows: the scroll bar stays as it is.
    if (m_rowHeight <= 0) return;
    RECT client{};
    GetClientRect(list, &client);
    // Integer division counts whole rows: a client area of 60 with rows of 16 holds 3, so 3 items
    // need no bar and 4 do.
    const bool needed = (client.bottom - client.top) / m_rowHeight < static_cast<LONG>(count);
    // The bar changes the width left for the rows, and the two halves are cut from that width, so
    // the rows are drawn again.
    if (ShowScrollBar(list, SB_VERT, needed ? TRUE : FALSE)) InvalidateRect(list, nullptr, TRUE);
}

void CListBox_OptionList::DrawItemText(DRAWITEMSTRUCT& item, INT option)
{
    const CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || option < 0 || option >= info->GetOptionCount()) return;
    const std::string& keyword = info->GetOption(option);
    std::u16string name, setting;
    // The keyword is looked up twice in different roles: here as an option of the list's feature,
    // below as a feature with a setting of its own.
    if (m_data->GetOptionDisplayNameW(info->GetFeatureName(), keyword, name)) name = RemoveMnemonic(name);
    std::string current;
    // A setting that can't be read, or has no display name, leaves the right half empty; the name
    // is still drawn.
    if (SUCCEEDED(m_data->GetOptionString(keyword, current)))
        if (!m_data->GetOptionDisplayNameW(keyword, current, setting)) setting.clear();
    // The split takes the row's left edge as 0: with a right edge of 120 the name gets 1 to 60 and
    // the setting 61 to 120.
    const LONG middle = item.rcItem.right / 2;
    RECT left{1, item.rcItem.top, middle, item.rcItem.bottom};
    RECT right{middle + 1, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    // Transparent text keeps the row's background, selection colour included. The old mode is put
    // back because the DC belongs to the caller.
    const int mode = SetBkMode(item.hDC, TRANSPARENT);
    constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    DrawTextW(item.hDC, name.c_str(), -1, &left, kFormat);
    DrawTextW(item.hDC, setting.c_str(), -1, &right, kFormat);
    SetBkMode(item.hDC, mode);
}

LRESULT CListBox_OptionList::ToggleOption(CMsgInfo& message)
{
    // Without permission the double click counts as handled, so 1 is returned although nothing
    // changed.
    if (!HasPermission()) return 1;
    const CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 0;
    const INT selected = info->GetSelectedIndex();
    if (selected < 0 || selected >= info->GetOptionCount()) return 0;
    const std::string feature = info->GetOption(selected);
    // The row's feature has no control of its own here, so a temporary info is built for it,
    // loaded with the current value and dropped on return.
    std::unique_ptr<CDspInfo> row = CDspInfo::Create(m_data, feature, nullptr);
    if (!row) return 0;
    row->SetAndUpdate(feature);
    row->ReloadValue();
    bool applied = false;
    if (row->GetDisplayState() == kDisplayNormal) {
        // NextSelectable gives an option index, which CountVisible turns into the position that
        // SelectIndex takes. A negative index means there is nothing to move to.
        const INT next = row->NextSelectable();
        if (next >= 0) {
            CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
            applied = row->SelectIndex(&messages, row->CountVisible(next));
        }
        if (applied) {
            PostSettingsChanged(message);
            if (const HWND list = GetControlWindow()) InvalidateRect(list, nullptr, TRUE);
            // Reached only after an applied change: a dimmed or refused row keeps the address.
            m_data->SetOptionString("NetworkAddress", "");
        }
    }
    return applied ? 1 : 0;
}

// --- the product name, the settings combo box and the buttons ---

LRESULT CStaticText_ProductName::SyncFromFeature(CMsgInfo&)
{
    if (GetStateFlags() && m_owner && m_owner->printer && m_dialog) {
        DWORD needed = 0;
        // The first call has no buffer and merely reports the size needed; the second fills a
        // buffer of that size.
        GetPrinterW(m_owner->printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed ? needed : 1);
        if (needed && GetPrinterW(m_owner->printer, 2, buffer.data(), needed, &needed)) {
            // pDriverName points into the same buffer, so it must be used while the vector lives.
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            if (info->pDriverName) SetDlgItemTextW(m_dialog, GetControlId(), info->pDriverName);
            SetBoldFont();
        }
    }
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CComboBox_SettingsToChange::OnCommand(CMsgInfo& message)
{
    // Other notifications, such as opening the box, leave the address as it is.
    if (HIWORD(message.wParam) == CBN_SELCHANGE && m_data) m_data->SetOptionString("NetworkAddress", "");
    return CComboBox::OnCommand(message);
}

void CComboBox_SettingsToChange::Update(BYTE flags, bool valueChanged)
{
    CComboBox::Update(flags, valueChanged);
    OnBindingChanged();
}

void CButton_DefaultOptions::ExecuteDefault()
{
    if (!m_data) return;
    // The order counts: the base restores the defaults, the creep sizes are set after it, and the
    // opening rules come last so that they judge the finished state.
    m_data->SetOptionString("NetworkAddress", "");
    CButton::ExecuteDefault();
    for (const char* size : {"NormalPaperCreepSize", "ThickPaperCreepSize"}) {
        std::list<std::string> defaults;
        // The first default listed is taken. When the attribute is missing or empty, the size
        // keeps its value.
        if (SUCCEEDED(m_data->GetFeatureAttributeString(size, "DefaultOption", defaults)) &&
            !defaults.empty())
            m_data->SetOptionString(size, defaults.front());
    }
    // The rules of an opening sheet, over what the defaults left.
    CFinalSolutionsInfo solutions;
    (void)m_data->ApplyChange(nullptr, 0, "AllProp", "OPEN", &solutions);
    // The solutions are written one by one in the order given, so a later one for the same feature
    // wins.
    for (const CSolution& solution : solutions.GetSolutions())
        m_data->SetOptionString(solution.feature, solution.option);
}

LRESULT CButton_GetprinterInfomation::OnCommand(CMsgInfo& message)
{
    ReadPrinter(m_dialog, m_data);
    return CButton::OnCommand(message);
}

// --- bidirectional communication ---

bool CRadioButtons_BiDirectionalCommunication::IsButtonChecked(const std::string& item)
{
    std::u16string libraries;
    UINT id = 0;
    if (!m_data || !m_dialog) return false;
    try {
        // The item's name is turned into a control id through its "Resource" entry. A failed or
        // throwing lookup counts as not checked.
        if (!m_data->GetResource(item, "Resource", libraries, id)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return IsDlgButtonChecked(m_dialog, static_cast<int>(id)) == BST_CHECKED;
}

void CRadioButtons_BiDirectionalCommunication::ReadPrinterInformation()
{
    ReadPrinter(m_dialog, m_data);
}

LRESULT CRadioButtons_BiDirectionalCommunication::OnCommand(CMsgInfo& message)
{
    int id = 0;
    // Each message carries the control id elsewhere: WM_DRAWITEM in wParam, WM_NOTIFY in its
    // header, a command in the low word of wParam.
    if (message.message == WM_DRAWITEM)
        id = static_cast<int>(message.wParam);
    else if (message.message == WM_NOTIFY && message.lParam)
        id = static_cast<int>(reinterpret_cast<const NMHDR*>(message.lParam)->idFrom);
    else
        id = LOWORD(message.wParam);
    if (id == kBidiOnCommandId && IsButtonChecked("RBN_D038_BiDirectionalCommunication_On")) {
        ReadPrinterInformation();
        // The reading may have set the feature back to "Off", so the value is loaded again and
        // shown before the base handles the command.
        if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
        OnStateChanged();
    }
    CRadioButtons::OnCommand(message);
    return 1;
}

LRESULT CEdit_ADCResult::RefreshBeforeFocus(CMsgInfo& message)
{
    // Emptied before the base refresh, so that the box is filled from the empty text.
    if (m_data) m_data->SetOptionString("ADCResult", "");
    return CEditBox::RefreshBeforeFocus(message);
}

} // namespace Zqpf
