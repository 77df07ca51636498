#include "ui/controls/edits/CEditBox_Summary.h"

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/paper/tray_paper_text.h"

#include "platform/errors.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <list>
#include <string>

namespace Zqpf {

CSubClass_Summary::~CSubClass_Summary() = default;

LRESULT CSubClass_Summary::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 0;
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CEditBox_Summary::~CEditBox_Summary() = default;

LRESULT CEditBox_Summary::RefreshBeforeFocus(CMsgInfo& message)
{
    if (!m_subclass && GetControlWindow()) {
        m_subclass = std::make_unique<CSubClass_Summary>();
        m_subclass->SubclassWindow(GetControlWindow());
    }
    return CEditBox::RefreshBeforeFocus(message);
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& message)
{
    const auto dc = reinterpret_cast<HDC>(message.wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND || HIWORD(message.wParam) != EN_SETFOCUS) return CEditBox::OnCommand(message);
    const HWND box = GetControlWindow();
    const HWND next = m_dialog ? GetNextDlgTabItem(m_dialog, box, FALSE) : nullptr;
    SetFocus(next && next != box ? next : nullptr);
    const std::string menu = GetMenuName();
    if (!menu.empty()) ShowMenu(message, menu);
    return 0;
}

std::string CEditBox_Summary::GetMenuName()
{
    return {};
}

void CEditBox_Summary::ShowMenu(CMsgInfo& message, const std::string& menu)
{
    // The menu opens below the box, as below the button it stands for.
    ShowMenuBelow(m_owner, m_data, m_dialog, menu, 1, GetControlWindow());
    PostSettingsChanged(message);
}

std::string CEditBox_PaperSummary::GetMenuName()
{
    std::u16string libraries;
    UINT id = 0;
    if (!m_data || !m_dialog || !m_data->GetResource("BTN_T003_SelectPaper", "Resource", libraries, id)) return {};
    const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
    return button && IsWindowEnabled(button) ? "MN_SelectPaper" : std::string();
}

LRESULT CEditBox_WatermarkSummary::SyncFromFeature(CMsgInfo&)
{
    SubclassWindow();
    if (GetStateFlags() & kFlagRebound) OnBindingChanged();
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    std::u16string text;
    if (m_data) {
        if (FAILED(m_data->GetOptionW("wmName", text))) text.clear();
        if (text.empty()) {
            std::list<std::string> values;
            if (FAILED(m_data->GetFeatureAttributeString("Watermark", "*DefaultOption:", values)) ||
                values.empty() || !m_data->GetOptionDisplayNameW("Watermark", values.front(), text))
                text.clear();
        } else {
            std::string emphasis;
            if (SUCCEEDED(m_data->GetOptionString("UniversalEmphasisPrint", emphasis)) && emphasis != "None")
                m_data->SetOptionString("UniversalEmphasisPrint", "None");
        }
    }
    if (GetControlWindow() && GetEditText() != text) SetWindowTextW(GetControlWindow(), text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::string CEditBox_WatermarkSummary::GetMenuName()
{
    std::u16string libraries;
    UINT id = 0;
    if (m_data && m_dialog && m_data->GetResource("BTN_T006_Watermark", "Resource", libraries, id)) {
        const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
        if (button && !IsWindowEnabled(button)) return {};
    }
    return "MN_SelectWatermark";
}

LRESULT CEditBox_ImageShiftSummary::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    OnBindingChanged();
    std::u16string text;
    if (m_data) {
        bool inches = false;
        (void)ReadInchUnits(m_data, inches);
        const auto displayName = [this](const std::string& feature) {
            std::u16string name;
            if (!m_data->GetFeatureDisplayNameW(feature, name)) name.clear();
            return name;
        };
        std::string position;
        if (SUCCEEDED(m_data->GetOptionString("SpecifyPrintPosition", position))) {
            std::u16string option;
            if (!m_data->GetOptionDisplayNameW("SpecifyPrintPosition", position, option)) option.clear();
            text += RemoveMnemonic(displayName("PrintPositionTitle")) + u": " + option + u"\r\n";
        }
        std::string adjust;
        if (SUCCEEDED(m_data->GetOptionString("PrintPosition", adjust)) && adjust == "Adjust") {
            INT x = 0;
            INT y = 0;
            if (FAILED(m_data->GetOptionInt("LeftRightShift", x))) x = 0;
            if (FAILED(m_data->GetOptionInt("UpDownShift", y))) y = 0;
            const std::u16string unit = inches ? u"\"" : u"mm";
            text += displayName("AdjustPrintPosition") + u": X:" + FormatLength(x, inches) + unit + u", Y:" +
                    FormatLength(y, inches) + unit;
        }
    }
    if (const HWND window = GetControlWindow()) SetWindowTextW(window, text.c_str());
    UpdateDisplayStateDefault();
    return 1;
}

std::u16string CEditBox_ImageShiftSummary::FormatLength(INT value, bool inches) const
{
    const WORD digits = m_fractionDigits + (inches ? 1 : 0);
    const INT64 shown = LengthToShown(value, inches ? kUnitInch : kUnitMillimetre);
    std::u16string out =
        FormatDecimalString(static_cast<INT32>(shown), PowerOfTen(digits), digits, u".", false);
    // A shift that rounds to 0 inches keeps the sign of its direction.
    if (value < 0 && shown == 0) out.insert(0, u"-");
    return out;
}

} // namespace Zqpf
