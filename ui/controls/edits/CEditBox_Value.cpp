/*
 * Turns the text typed into number fields into the setting's stored value and back, for whole
 * numbers and for decimals that may be shown in millimetres, inches or points, each with or
 * without a spin buddy. Text passes through IsInvalidValue, which leaves the number in
 * m_parsedValue, then through ToStoredValue and a clamp into the attached CDspInfo, where SetValue
 * has to come before ApplyValue. The way back runs from StoredAsShown through ShowValue and
 * FormatValue. Ranges, steps and m_parsedValue are in shown units, while CDspInfo holds stored
 * units. The derived classes change the conversion, parsing and formatting and leave much of this
 * path to the base class.
 */
#include "ui/controls/edits/CEditBox_Value.h"

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/edits/text_places.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessage_Text.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <limits>

namespace Zqpf {

namespace {

// Answers 0 when there is no data manager or no "SubResource" entry, and the rest of the code
// takes 0 as "no buddy".
int ReadBuddyId(IDataMgr* data, const std::string& name)
{
    std::u16string libraries;
    UINT id = 0;
    return data && data->GetResource(name, "SubResource", libraries, id) ? static_cast<int>(id) : 0;
}

// Looks the window up by its id on each call, so no handle is kept that could outlive the dialog.
HWND BuddyWindow(CCtrlBase& control, int buddyId)
{
    return buddyId && control.GetDialogWindow() ? GetDlgItem(control.GetDialogWindow(), buddyId) : nullptr;
}

// The spin boxes' binding: without the feature the buddy goes (or, without a buddy, the field
// and its title).
bool InitBuddy(CCtrlBase& control, int buddyId, bool bound)
{
    // The control's own InitControl has already run as the `bound` argument; its answer counts
    // only while the feature is available.
    if (control.IsFeatureAvailable()) return bound;
    if (const HWND buddy = BuddyWindow(control, buddyId))
        control.ApplyDisplayState(kDisplayHidden, buddy);
    else
        control.ApplyDisplayState(kDisplayHidden, nullptr);
    return false;
}

bool FocusOnSpin(CCtrlBase& control, int buddyId)
{
    // The null test matters: without it a null focus would equal the null that BuddyWindow returns
    // for a field without a buddy.
    const HWND focus = GetFocus();
    return focus && (focus == control.GetControlWindow() || focus == BuddyWindow(control, buddyId));
}

// An empty text and a lone "-" pass, because all_of is true over nothing, so callers have to
// refuse those themselves. The characters in `alsoAllowed` pass at any place and any number of
// times.
bool OnlyDigitsAfterSign(std::u16string_view text, std::u16string_view alsoAllowed)
{
    if (!text.empty() && text.front() == u'-') text.remove_prefix(1);
    return std::all_of(text.begin(), text.end(), [&](char16_t c) {
        return (c >= u'0' && c <= u'9') || alsoAllowed.find(c) != std::u16string_view::npos;
    });
}

// Converted limits can exceed 32 bits; they stop at the end of the range instead of wrapping, so
// 3000000000 becomes 2147483647.
INT32 Saturate(INT64 value)
{
    return ClampToRange(value, std::numeric_limits<INT32>::min(), std::numeric_limits<INT32>::max());
}

} // namespace

// --- whole numbers ----------------------------------------------------------------------------

CEditBox_Value::CEditBox_Value(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CEditBox(owner, data, dialog, name)
{
}

CEditBox_Value::~CEditBox_Value() = default;

// A field with nothing attached answers true and so does not hold up the dialog. m_validating is
// raised around RefuseText because the message and the SetFocus in it can move the focus, which
// can bring OnKillFocus in before this call returns.
bool CEditBox_Value::Validate()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return true;
    // Every state checks the text: a checked (marked) field would otherwise store the 0 that an
    // empty text reads as.
    if (IsInvalidValue(GetEditText())) {
        m_validating = true;
        RefuseText();
        m_validating = false;
        return false;
    }
    info->SetValue(ClampToRange(ToStoredValue(m_parsedValue), info->GetMinValue(), info->GetMaxValue()));
    info->ApplyValue();
    return true;
}

// Text that neither OnKillFocus nor Validate has taken over is lost here: the field goes back to
// the stored value.
LRESULT CEditBox_Value::OnLeave()
{
    ShowValue(StoredAsShown());
    m_left = true;
    return 0;
}

void CEditBox_Value::OnBindingChanged()
{
    CEditBox::OnBindingChanged();
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // Both ends are measured because a negative minimum can be the longer text: for -100 to 50 the
    // limit is 4 characters, not 2. EM_LIMITTEXT bounds only the length of what the user enters,
    // so 999 still fits and has to be refused by IsInvalidValue.
    const size_t longest = std::max(FormatValue(maximum).size(), FormatValue(minimum).size());
    if (GetControlWindow()) SendMessageW(GetControlWindow(), EM_LIMITTEXT, longest, 0);
}

void CEditBox_Value::OnStateChanged()
{
    // Keeps m_parsedValue in step with the stored value, so that a later spin step does not start
    // from an old number.
    m_parsedValue = StoredAsShown();
    ShowValue(m_parsedValue);
    UpdateDisplayStateDefault();
}

void CEditBox_Value::Update(BYTE, bool)
{
    OnBindingChanged();
    OnStateChanged();
}

// Nothing is judged while the user types, since a half-typed number such as "-" would be refused;
// OnKillFocus and Validate check the finished text.
LRESULT CEditBox_Value::OnTextUpdate(CMsgInfo&)
{
    return 0;
}

LRESULT CEditBox_Value::OnKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    if (!IsInvalidValue(GetEditText())) {
        // The clamp follows the conversion because the limits of CDspInfo are in stored units.
        // Showing the stored value again then brings the typed text into its normal form, "007" to
        // "7" for instance.
        info->SetValue(ClampToRange(ToStoredValue(m_parsedValue), info->GetMinValue(), info->GetMaxValue()));
        ShowValue(StoredAsShown());
        info->ApplyValue();
        PostSettingsChanged(message);
    } else if (ShouldReportError(&message)) {
        RefuseText();
    }
    return 0;
}

// Answers true for text that must be refused. For accepted text it also sets m_parsedValue, which
// the callers read straight afterwards; refused text leaves the earlier number in place. With a
// scale of 1 and a range of 1 to 99, "25" sets 25, while "0" and "100" are refused. The comparison
// is made in 64 bits, so the cast after it cannot cut the value.
bool CEditBox_Value::IsInvalidValue(const std::u16string& text)
{
    if (text.empty() || !OnlyDigitsAfterSign(text, u"") || text == u"-" || text == u"-0") return true;
    const INT64 value = TimesScale(ReadWholeNumber(text), GetScale());
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    if (value < minimum || value > maximum) return true;
    m_parsedValue = static_cast<INT32>(value);
    return false;
}

// Whole numbers are stored as they are shown. An override must be paired with one of ToShownValue,
// because GetRange and StoredAsShown convert through that one and the typed value comes back
// through this one.
INT64 CEditBox_Value::ToStoredValue(INT64 shown)
{
    return shown;
}

INT64 CEditBox_Value::ToShownValue(INT32 stored)
{
    return stored;
}

void CEditBox_Value::ShowValue(INT32 shown)
{
    SetEditText(FormatValue(shown));
}

void CEditBox_Value::SetScale(INT32 scale)
{
    // A scale of 0 would turn each typed number into 0 and a negative one would flip its sign, so
    // the smallest scale is 1.
    m_scale = scale < 1 ? 1 : scale;
}

INT32 CEditBox_Value::GetScale()
{
    return m_scale;
}

// The maximum comes first in the parameters, the reverse of ClampToRange; swapped arguments
// compile without complaint. With nothing attached both ends are 0, so only a text that reads as 0
// would pass.
void CEditBox_Value::GetRange(INT32& maximum, INT32& minimum)
{
    CDspInfo* info = GetAttachedObject();
    maximum = info ? Saturate(ToShownValue(info->GetMaxValue())) : 0;
    minimum = info ? Saturate(ToShownValue(info->GetMinValue())) : 0;
}

std::u16string CEditBox_Value::FormatValue(INT32 shown)
{
    const std::string text = std::to_string(shown);
    return std::u16string(text.begin(), text.end());
}

INT32 CEditBox_Value::GetMinimum()
{
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    return minimum;
}

INT32 CEditBox_Value::GetMaximum()
{
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    return maximum;
}

void CEditBox_Value::ShowRangeError()
{
    if (!m_data) return;
    // The message states the limits itself, so the label is cut at its placeholder.
    const std::u16string label = CutAtPlaceholder(RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName())));
    CCstMessage_01(*m_data, MessageLibraries(), m_dialog)
        .ShowMessage(label, FormatValue(GetMinimum()), FormatValue(GetMaximum()));
}

INT32 CEditBox_Value::StoredAsShown()
{
    CDspInfo* info = GetAttachedObject();
    return info ? Saturate(ToShownValue(info->GetValue())) : 0;
}

// The stored value replaces the refused text only after the message has been shown, and the focus
// then returns to the field.
void CEditBox_Value::RefuseText()
{
    ShowRangeError();
    ShowValue(StoredAsShown());
    if (GetControlWindow()) SetFocus(GetControlWindow());
}

// --- whole numbers with a buddy ---------------------------------------------------------------

CSpinEditBox::CSpinEditBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CEditBox_Value(owner, data, dialog, name), m_buddyId(ReadBuddyId(data, name))
{
}

CSpinEditBox::~CSpinEditBox() = default;

bool CSpinEditBox::InitControl(CToolTip* toolTip)
{
    return InitBuddy(*this, m_buddyId, CEditBox_Value::InitControl(toolTip));
}

void CSpinEditBox::UpdateDisplayStateDefault()
{
    CEditBox_Value::UpdateDisplayStateDefault();
    if (const HWND buddy = BuddyWindow(*this, m_buddyId)) UpdateDisplayState(buddy);
}

bool CSpinEditBox::IsControlId(int id)
{
    // The id 0 is excluded because m_buddyId is 0 in a field without a buddy and would match it.
    return CEditBox_Value::IsControlId(id) || (id != 0 && id == m_buddyId);
}

bool CSpinEditBox::IsControlWindow(HWND window)
{
    return CEditBox_Value::IsControlWindow(window) || (window && window == BuddyWindow(*this, m_buddyId));
}

void CSpinEditBox::OnBindingChanged()
{
    CEditBox_Value::OnBindingChanged();
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // The buddy counts in shown units, the same units in which OnSpin sets its position.
    if (const HWND buddy = BuddyWindow(*this, m_buddyId)) SendMessageW(buddy, UDM_SETRANGE32, minimum, maximum);
}

// Takes the commas out and then tests the length that is left: "1,200" counts as 4 characters and
// is rewritten as "1200". A text outside the length limits is undone.
LRESULT CSpinEditBox::OnTextUpdate(CMsgInfo&)
{
    const HWND edit = GetControlWindow();
    CDspInfo* info = GetAttachedObject();
    if (!edit || !info) return 0;
    const std::u16string typed = GetEditText();
    std::u16string text = typed;
    text.erase(std::remove(text.begin(), text.end(), u','), text.end());
    const INT length = static_cast<INT>(text.size());
    if (length >= info->GetMinLength() && length <= info->GetMaxLength()) {
        if (text != typed) SetEditText(text);
    } else {
        SendMessageW(edit, EM_UNDO, 0, 0);
    }
    // Emptied after each update, so that a later EM_UNDO takes back only the change that broke the
    // length limits and not earlier accepted input.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    return 0;
}

LRESULT CSpinEditBox::OnDeltaPos(CMsgInfo& message)
{
    if (!FocusOnSpin(*this, m_buddyId)) return 0;
    return OnSpin(message);
}

int CSpinEditBox::GetBuddyId()
{
    return m_buddyId;
}

LRESULT CSpinEditBox::OnSpin(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    auto* spin = reinterpret_cast<NMUPDOWN*>(message.lParam);
    if (!info || !spin) return 0;
    // Steps from the typed number if it is valid, otherwise from the stored value, so unfinished
    // text does not block the arrows.
    const INT32 from = IsInvalidValue(GetEditText()) ? StoredAsShown() : m_parsedValue;
    spin->iPos = from;
    if (const HWND buddy = BuddyWindow(*this, m_buddyId)) SendMessageW(buddy, UDM_SETPOS32, 0, from);
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // The sum is made in 64 bits and stops at the limits: from 98 with a maximum of 99, a delta of
    // 5 gives 99.
    const INT32 to = ClampToRange(static_cast<INT64>(from) + spin->iDelta, minimum, maximum);
    m_parsedValue = to;
    info->SetValue(ClampToRange(ToStoredValue(to), info->GetMinValue(), info->GetMaxValue()));
    ShowValue(to);
    if (info->ApplyValue()) PostSettingsChanged(message);
    // 0 lets the up-down control carry out its own step as well, from the position set above.
    return 0;
}

// --- decimals ---------------------------------------------------------------------------------

CEditBox_Decimal::CEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                   WORD fractionDigits, INT32 scale, bool convertUnits)
    : CEditBox_Value(owner, data, dialog, name), m_fractionDigits(fractionDigits), m_convertUnits(convertUnits)
{
    SetScale(scale);
    // The separator is read once, at construction, whereas the unit is asked for at each
    // conversion.
    if (m_data) m_data->GetOptionW("DecimalComma", m_separator);
}

CEditBox_Decimal::~CEditBox_Decimal() = default;

LRESULT CEditBox_Decimal::OnKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    if (!IsInvalidValue(GetEditText())) {
        info->SetValue(ParsedAsStored());
        info->ApplyValue();
        PostSettingsChanged(message);
    } else if (ShouldReportError(&message)) {
        RefuseText();
    }
    return 0;
}

void CEditBox_Decimal::OnStateChanged()
{
    m_parsedValue = StoredAsShown();
    ShowValue(m_parsedValue);
    UpdateDisplayStateDefault();
}

bool CEditBox_Decimal::IsInvalidValue(const std::u16string& text)
{
    if (text.empty() || text == u"-" || !OnlyDigitsAfterSign(text, m_separator)) return true;
    INT32 value = 0;
    // The text is read in units of the effective scale, so at scale 10 a typed 12.5 becomes 125,
    // which compares directly with the limits from GetRange.
    if (!ParseDecimalString(text, value, GetEffectiveScale(), GetEffectiveDigits(), m_separator, false)) return true;
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    if (value < minimum || value > maximum) return true;
    m_parsedValue = value;
    return false;
}

INT64 CEditBox_Decimal::ToStoredValue(INT64 shown)
{
    return m_convertUnits ? LengthToStored(shown, GetUnitKind()) : shown;
}

INT64 CEditBox_Decimal::ToShownValue(INT32 stored)
{
    return m_convertUnits ? LengthToShown(stored, GetUnitKind()) : stored;
}

void CEditBox_Decimal::ShowValue(INT32 shown)
{
    INT32 value = shown;
    if (m_convertUnits) {
        INT32 maximum = 0, minimum = 0;
        GetRange(maximum, minimum);
        value = RoundToRange(value, maximum, minimum, GetEffectiveScale(), GetEffectiveDigits());
    }
    const std::u16string text = FormatValue(value);
    // Writing the same text again would move the caret and raise change notifications for nothing.
    if (text != GetEditText()) SetEditText(text);
}

std::u16string CEditBox_Decimal::FormatValue(INT32 shown)
{
    return FormatDecimalString(shown, GetEffectiveScale(), GetEffectiveDigits(), m_separator, false);
}

std::u16string CEditBox_Decimal::GetDisplayText()
{
    m_displayText = CEditBox_Value::GetDisplayText();
    const size_t place = m_displayText.find(u"%s");
    if (place == std::u16string::npos || !m_data) return m_displayText;
    // Indexed by GetUnitKind, so the order must follow the values of the unit kinds.
    static const char* const kUnitNames[] = {"Units_Millimeter", "Units_Inches", "Units_Points"};
    std::u16string pattern, unit;
    m_data->GetFeatureDisplayNameW("InputRange", pattern);
    m_data->GetFeatureDisplayNameW(kUnitNames[GetUnitKind()], unit);
    // Both texts come from a model's resource library: they are filled by hand, never used as a
    // format, so a stray "%" in either stays text.
    const std::u16string range = FillTextPlaces(pattern, {FormatValue(GetMinimum()), FormatValue(GetMaximum()), unit});
    m_displayText.replace(place, 2, range);
    return m_displayText;
}

// Scale and digits move together with the unit. A field with scale 10 and 1 digit has scale 100
// and 2 digits in inches, and scale 1 and no digits in points; in all three, one unit of the last
// digit is 1 in the shown value. Change this only together with GetEffectiveDigits.
INT32 CEditBox_Decimal::GetEffectiveScale()
{
    const INT32 scale = GetScale();
    if (!m_convertUnits) return scale;
    const int unit = GetUnitKind();
    if (unit == kUnitInch) return scale * 10;
    if (unit == kUnitPoint) return std::max<INT32>(scale / 10, 1);
    return scale;
}

WORD CEditBox_Decimal::GetEffectiveDigits()
{
    if (!m_convertUnits) return m_fractionDigits;
    const int unit = GetUnitKind();
    if (unit == kUnitInch) return static_cast<WORD>(m_fractionDigits + 1);
    // A field without decimals shows whole points, not a negative count of digits.
    if (unit == kUnitPoint) return m_fractionDigits > 0 ? static_cast<WORD>(m_fractionDigits - 1) : 0;
    return m_fractionDigits;
}

// Clamps, then adds half a unit of the last shown digit, away from zero, so that cutting the
// surplus digits afterwards amounts to rounding. With n = 2 and 1 digit the half is 5: 254 becomes
// 259 and 255 becomes 260. The half is left out where it would cross a limit.
INT32 CEditBox_Decimal::RoundToRange(INT32 value, INT32 maximum, INT32 minimum, INT32 scale, int digits)
{
    INT64 result = ClampToRange(value, minimum, maximum);
    const int n = DigitsOfScale(scale);
    if (result != 0 && digits < n) {
        const INT64 half = 5 * static_cast<INT64>(PowerOfTen(n - digits - 1));
        if (result > 0 && result + half <= maximum) result += half;
        if (result < 0 && result - half >= minimum) result -= half;
    }
    return static_cast<INT32>(result);
}

// Relies on m_parsedValue being current, so IsInvalidValue or a step has to come first. The clamp
// is needed because a converted length can land just outside the stored limits.
INT32 CEditBox_Decimal::ParsedAsStored()
{
    CDspInfo* info = GetAttachedObject();
    return info ? ClampToRange(ToStoredValue(m_parsedValue), info->GetMinValue(), info->GetMaxValue()) : 0;
}

// --- decimals with a buddy --------------------------------------------------------------------

CSpinEditBox_Decimal::CSpinEditBox_Decimal(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                                           WORD fractionDigits, INT32 scale, bool convertUnits)
    : CEditBox_Decimal(owner, data, dialog, name, fractionDigits, scale, convertUnits),
      m_buddyId(ReadBuddyId(data, name))
{
}

CSpinEditBox_Decimal::~CSpinEditBox_Decimal() = default;

bool CSpinEditBox_Decimal::InitControl(CToolTip* toolTip)
{
    return InitBuddy(*this, m_buddyId, CEditBox_Decimal::InitControl(toolTip));
}

void CSpinEditBox_Decimal::UpdateDisplayStateDefault()
{
    CEditBox_Decimal::UpdateDisplayStateDefault();
    if (const HWND buddy = BuddyWindow(*this, m_buddyId)) UpdateDisplayState(buddy);
}

bool CSpinEditBox_Decimal::IsControlId(int id)
{
    return CEditBox_Decimal::IsControlId(id) || (id != 0 && id == m_buddyId);
}

bool CSpinEditBox_Decimal::IsControlWindow(HWND window)
{
    return CEditBox_Decimal::IsControlWindow(window) || (window && window == BuddyWindow(*this, m_buddyId));
}

// Unlike RefuseText, puts the stored value back before the message appears, so a loss of focus to
// the message finds the restored text in the field.
bool CSpinEditBox_Decimal::Validate()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return true;
    if (IsInvalidValue(GetEditText())) {
        m_validating = true;
        ShowValue(StoredAsShown());
        ShowRangeError();
        if (GetControlWindow()) SetFocus(GetControlWindow());
        m_validating = false;
        return false;
    }
    info->SetValue(ParsedAsStored());
    info->ApplyValue();
    return true;
}

void CSpinEditBox_Decimal::OnBindingChanged()
{
    CEditBox_Decimal::OnBindingChanged();
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    if (const HWND buddy = BuddyWindow(*this, m_buddyId)) SendMessageW(buddy, UDM_SETRANGE32, minimum, maximum);
}

LRESULT CSpinEditBox_Decimal::OnDeltaPos(CMsgInfo& message)
{
    const auto* spin = reinterpret_cast<const NMUPDOWN*>(message.lParam);
    if (!spin || !FocusOnSpin(*this, m_buddyId)) return 0;
    StepValue(message, spin->iDelta);
    // The field shows the step itself: the buddy's own count is not a decimal.
    return 1;
}

int CSpinEditBox_Decimal::GetBuddyId()
{
    return m_buddyId;
}

// Answers 1 only when ApplyValue succeeds, and only then posts the change. If the text is refused,
// the step starts from the number m_parsedValue already held.
LRESULT CSpinEditBox_Decimal::StepValue(CMsgInfo& message, int delta)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    IsInvalidValue(GetEditText()); // a valid text becomes the value stepped from
    // One unit of the last shown digit, at least 1 (whole points of a field without decimals).
    const INT64 step = std::max<INT64>(GetEffectiveScale() / PowerOfTen(GetEffectiveDigits()), 1);
    INT32 maximum = 0, minimum = 0;
    GetRange(maximum, minimum);
    // Steps are in shown units: scale 100 with 1 digit gives a step of 10, so a delta of -2 takes
    // 250 to 230, that is 2.5 to 2.3.
    m_parsedValue = ClampToRange(m_parsedValue + step * delta, minimum, maximum);
    info->SetValue(ParsedAsStored());
    ShowValue(m_parsedValue);
    if (!info->ApplyValue()) return 0;
    PostSettingsChanged(message);
    return 1;
}

} // namespace Zqpf
