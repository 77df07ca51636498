/*
 * Moves integer values between the settings model and two common controls, a track bar and a
 * date-time picker. Binding prepares the control (range, page size, time format), a state change
 * pushes the model's value into it, and user input comes back through OnHScroll or
 * OnDateTimeChange. In the slider, page steps write through Step, while thumb moves go through
 * ChangeValue with a constraint message creator. The methods fetch the attached feature object
 * anew when they need it, and it may be null.
 */
#include "ui/controls/statics/CSliderCtrl.h"

#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <list>

namespace Zqpf {

CSliderCtrl::CSliderCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 3)
{
}

CSliderCtrl::~CSliderCtrl() = default;

LRESULT CSliderCtrl::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CSliderCtrl::OnHScroll(CMsgInfo& message)
{
    if (message.message != WM_HSCROLL && message.message != WM_VSCROLL) return 0;
    // The low word of wParam is the scroll code. Arrow keys send TB_LINEUP or TB_LINEDOWN, which
    // end in the default case; the TB_ENDTRACK sent on key release then commits the position.
    switch (LOWORD(message.wParam)) {
    case TB_PAGEUP: return PageUp(message);
    case TB_PAGEDOWN: return PageDown(message);
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK:
    case TB_ENDTRACK: return OnTrackEnd(message);
    default: return 0;
    }
}

void CSliderCtrl::OnBindingChanged()
{
    if (GetTitleId() && m_dialog) SetDlgItemTextW(m_dialog, GetTitleId(), GetDisplayText().c_str());
    // Has to come before the messages below, which send m_frequency as page size and tick spacing.
    LoadFrequency();
    CDspInfo* info = GetAttachedObject();
    const HWND slider = GetControlWindow();
    if (!info || !slider) return;
    SendMessageW(slider, TBM_SETRANGEMAX, TRUE, ValueToPosition(info->GetMaxValue()));
    SendMessageW(slider, TBM_SETRANGEMIN, TRUE, ValueToPosition(info->GetMinValue()));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, m_frequency);
    // The tick spacing travels in wParam, unlike the page size, which travels in lParam.
    SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(m_frequency), 0);
}

void CSliderCtrl::OnStateChanged()
{
    if (CDspInfo* info = GetAttachedObject(); info && GetControlWindow())
        SendMessageW(GetControlWindow(), TBM_SETPOS, TRUE, ValueToPosition(info->GetValue()));
    UpdateDisplayStateDefault();
}

LRESULT CSliderCtrl::OnTrackEnd(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !GetControlWindow()) return 0;
    // The position is read from the bar because TB_ENDTRACK carries none in its wParam.
    const INT value = PositionToValue(static_cast<INT>(SendMessageW(GetControlWindow(), TBM_GETPOS, 0, 0)));
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    if (!info->ChangeValue(&messages, value)) return 0;
    PostSettingsChanged(message);
    return 1;
}

INT CSliderCtrl::PositionToValue(INT position)
{
    return position;
}

INT CSliderCtrl::ValueToPosition(INT value)
{
    return value;
}

// Callers must have checked that a feature object is attached and must pass a value already held
// to its range.
LRESULT CSliderCtrl::Step(CMsgInfo& message, INT value)
{
    CDspInfo* info = GetAttachedObject();
    info->SetValue(value);
    // The bar may have moved its thumb before it sent the scroll, so the position is set only
    // where it differs.
    if (GetControlWindow() && value != SendMessageW(GetControlWindow(), TBM_GETPOS, 0, 0))
        SendMessageW(GetControlWindow(), TBM_SETPOS, TRUE, ValueToPosition(value));
    if (!info->ApplyValue()) return 0;
    PostSettingsChanged(message);
    return 1;
}

LRESULT CSliderCtrl::PageUp(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    // Near the lower end the step is cut short: with a minimum of 25 and a frequency of 50, a
    // value of 60 goes to 25, not 10.
    return Step(message, std::max(info->GetValue() - m_frequency, info->GetMinValue()));
}

LRESULT CSliderCtrl::PageDown(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    return Step(message, std::min(info->GetValue() + m_frequency, info->GetMaxValue()));
}

void CSliderCtrl::LoadFrequency()
{
    std::list<std::string> values;
    INT32 frequency = 0;
    // Only the first value counts. If the attribute is absent or no number, m_frequency keeps what
    // it had, 1 at first.
    if (m_data && SUCCEEDED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Frequency:", values)) &&
        !values.empty() && StrToInt(values.front().c_str(), &frequency))
        m_frequency = frequency;
}

INT CSliderCtrl::GetFrequency()
{
    return m_frequency;
}

CTimeCtrl::CTimeCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 3)
{
}

CTimeCtrl::~CTimeCtrl() = default;

bool CTimeCtrl::IsControlWindow(HWND window)
{
    // The null test matters because m_child stays null until a child has been found; without it a
    // null window would match.
    return window && (window == GetControlWindow() || window == m_child);
}

LRESULT CTimeCtrl::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CTimeCtrl::OnDateTimeChange(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !GetControlWindow()) return 1;
    SYSTEMTIME time{};
    SendMessageW(GetControlWindow(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    // Hour in the high byte, minute in the low one: 17:05 gives 17 × 256 + 5 = 4357.
    info->SetValue((time.wHour & 0xFF) * 256 + (time.wMinute & 0xFF));
    info->ApplyValue();
    return 1;
}

void CTimeCtrl::OnBindingChanged()
{
    UpdateText();
    if (GetControlWindow())
        SendMessageW(GetControlWindow(), DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"' 'HH' : 'mm"));
}

void CTimeCtrl::OnStateChanged()
{
    const HWND picker = GetControlWindow();
    if (CDspInfo* info = GetAttachedObject(); info && picker) {
        SYSTEMTIME time{};
        // Reads the picker's own time first, so that the date and seconds sent back with the new
        // hour and minute stay valid.
        SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
        const INT value = info->GetValue();
        time.wHour = static_cast<WORD>((value >> 8) & 0xFF);
        time.wMinute = static_cast<WORD>(value & 0xFF);
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
        EnumChildWindows(
            picker,
            [](HWND child, LPARAM self) {
                // Enumeration goes on after each child, so the last one found is kept.
                reinterpret_cast<CTimeCtrl*>(self)->m_child = child;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(this));
    }
    UpdateDisplayStateDefault();
}

} // namespace Zqpf
