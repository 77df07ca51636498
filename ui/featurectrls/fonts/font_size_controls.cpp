/*
 * Checks a font size when its field is left, stores it in a normalised form and refuses one
 * outside the feature's range. The shared base class runs the sequence: binding loads the limits,
 * leaving the field asks IsValidSize and then NormalisedSize, and the result goes to the attached
 * object and back into the edit. The two derived fields supply just these two steps, one counting
 * in tenths of a point, the other in whole points. NormalisedSize relies on IsValidSize having
 * accepted the same text first.
 */
#include "ui/featurectrls/fonts/font_size_controls.h"

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessage_Text.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <limits>
#include <list>

namespace Zqpf {

namespace {

constexpr std::u16string_view kDigits = u"0123456789";

bool IsDigit(char16_t c)
{
    return kDigits.find(c) != std::u16string_view::npos;
}

// The whole number that the first value of `attribute` starts with, held to 32 bits; `limit`
// stays as it was when the feature has no such attribute.
void ReadLimit(IDataMgr* data, const std::string& feature, const char* attribute, INT32& limit)
{
    std::list<std::string> values;
    if (!data || feature.empty() || FAILED(data->GetFeatureAttributeString(feature, attribute, values)) ||
        values.empty())
        return;
    // Clamped rather than merely cast: 4294967301 becomes 2147483647, where a plain cast would
    // leave 5.
    const INT64 value = ReadWholeNumber(Utf8ToWString(values.front()));
    limit = static_cast<INT32>(
        std::clamp<INT64>(value, std::numeric_limits<INT32>::min(), std::numeric_limits<INT32>::max()));
}

void LimitEdit(HWND box, const CDspInfo* info)
{
    // A negative length is raised to 0 first, as the cast to the unsigned WPARAM would turn it
    // into a huge number.
    if (box && info)
        SendMessageW(box, CB_LIMITTEXT, static_cast<WPARAM>(std::max<INT>(0, info->GetMaxLength())), 0);
}

// The range message: the label without its mnemonic and the whole-point limits.
void ShowRange(IDataMgr* data, const std::u16string& libraries, HWND dialog,
               const std::u16string& displayName, INT32 minimum, INT32 maximum)
{
    if (!data) return;
    CCstMessage_01(*data, libraries, dialog)
        .ShowMessage(RemoveMnemonic(displayName), Utf8ToWString(IntToString(minimum)),
                     Utf8ToWString(IntToString(maximum)));
}

} // namespace

// --- both fields ---------------------------------------------------------------------------------

CEditComboBox_PointSize::~CEditComboBox_PointSize() = default;

void CEditComboBox_PointSize::OnBindingChanged()
{
    UpdateText();
    LimitEdit(GetControlWindow(), GetAttachedObject());
    // Both limits start at 0, so a feature that has never supplied either leaves a range in which
    // 0 is the one valid size.
    ReadLimit(m_data, GetFeatureName(), "*MinValue:", m_minimum);
    ReadLimit(m_data, GetFeatureName(), "*MaxValue:", m_maximum);
}

void CEditComboBox_PointSize::PutStoredTextBack()
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return;
    info->ReloadValue();
    // Goes through the virtual display name, so that the half-point field shows the stored size
    // with its own separator.
    SetEditText(GetOptionDisplayName(info->GetText()));
}

void CEditComboBox_PointSize::ShowRangeError()
{
    ShowRange(m_data, MessageLibraries(), m_dialog, GetFeatureDisplayName(), Minimum(), Maximum());
}

LRESULT CEditComboBox_PointSize::OnEditKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    const std::u16string typed = GetEditText();
    if (IsValidSize(typed)) {
        const std::u16string text = NormalisedSize(typed);
        // The normalised text goes to the attached object and to the edit alike, so that what is
        // shown and what is stored agree. The change is announced only when ApplyValue returns
        // true.
        info->SetText(text);
        SetEditText(text);
        if (info->ApplyValue()) PostSettingsChanged(message);
        return 1;
    }
    // When the move is not to be reported, as on the way to Cancel, the refused text stays in the
    // edit and nothing is stored. Otherwise the focus is set last, after the message box that
    // takes it away has closed.
    if (ShouldReportError(&message)) {
        ShowRangeError();
        PutStoredTextBack();
        if (GetControlWindow()) SetFocus(GetControlWindow());
    }
    return 1;
}

bool CEditComboBox_PointSize::Validate()
{
    if (GetDisplayState() != kDisplayNormal) return true;
    // A valid size passes as typed; normalising and storing it are left to OnEditKillFocus.
    if (IsValidSize(GetEditText())) return true;
    // The message box takes the focus and can bring on OnEditKillFocus while this method still
    // runs. The flag marks that a report is under way, and the stored size is put back before the
    // message, so that such a call no longer meets the refused text.
    m_editFlags |= kEditReporting;
    PutStoredTextBack();
    ShowRangeError();
    if (GetControlWindow()) SetFocus(GetControlWindow());
    m_editFlags &= static_cast<BYTE>(~kEditReporting);
    return false;
}

// --- half points --------------------------------------------------------------------------------

CEditComboBox_FontSize::CEditComboBox_FontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CEditComboBox_PointSize(owner, data, dialog, name)
{
}

CEditComboBox_FontSize::~CEditComboBox_FontSize() = default;

void CEditComboBox_FontSize::OnBindingChanged()
{
    // The shared binding comes first, so a display text asked for during it precedes the reading
    // of the separator; GetOptionDisplayName therefore fetches a missing separator itself.
    CEditComboBox_PointSize::OnBindingChanged();
    std::u16string separator;
    if (m_data && SUCCEEDED(m_data->GetOptionW("DecimalComma", separator))) m_separator = separator;
}

std::u16string CEditComboBox_FontSize::GetOptionDisplayName(const std::u16string& text)
{
    std::u16string shown = CEditComboBox::GetOptionDisplayName(text);
    if (m_separator.empty() && m_data) {
        std::u16string separator;
        if (SUCCEEDED(m_data->GetOptionW("DecimalComma", separator))) m_separator = separator;
    }
    if (m_separator.empty() || m_separator == u".") return shown;
    std::u16string out;
    for (char16_t c : shown) {
        if (c == u'.')
            out += m_separator;
        else
            out += c;
    }
    return out;
}

bool CEditComboBox_FontSize::IsValidSize(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return false;
    // With an empty separator the search finds nothing, so digits alone pass.
    for (char16_t c : text)
        if (!IsDigit(c) && m_separator.find(c) == std::u16string::npos) return false;
    if (!IsAcceptableEditText(text)) return false;
    INT32 tenths = 0;
    if (!ParseDecimalString(text, tenths, 10, 1, m_separator, true)) return false;
    // In 64 bits: a limit near the 32-bit edge times 10 must not wrap.
    return static_cast<INT64>(m_minimum) * 10 <= tenths && tenths <= static_cast<INT64>(m_maximum) * 10;
}

std::u16string CEditComboBox_FontSize::NormalisedSize(const std::u16string& typed)
{
    INT32 tenths = 0;
    ParseDecimalString(typed, tenths, 10, 1, m_separator, true);
    // Only digits were typed: not negative.
    const INT32 digit = tenths % 10;
    // The last digit goes down to 0 or 5, which themselves stay: 102 becomes 100, and 107 loses 7
    // - 5 = 2 and becomes 105.
    if (digit >= 1 && digit <= 4)
        tenths -= digit;
    else if (digit >= 6)
        tenths -= digit - 5;
    return FormatDecimalString(tenths, 10, 1, m_separator, true);
}

// --- whole points -------------------------------------------------------------------------------

CEditComboBox_HFFontSize::CEditComboBox_HFFontSize(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                                   const std::string& name)
    : CEditComboBox_PointSize(owner, data, dialog, name)
{
}

CEditComboBox_HFFontSize::~CEditComboBox_HFFontSize() = default;

bool CEditComboBox_HFFontSize::IsValidSize(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    // all_of also holds for an empty text, so refusing that is left to IsAcceptableEditText and
    // the range.
    if (!info || !std::all_of(text.begin(), text.end(), IsDigit) || !IsAcceptableEditText(text)) return false;
    // Held at 2^62 rather than wrapped: a long run of digits stays above every 32-bit maximum.
    const INT64 value = ReadWholeNumber(text);
    return m_minimum <= value && value <= m_maximum;
}

std::u16string CEditComboBox_HFFontSize::NormalisedSize(const std::u16string& typed)
{
    // The way through a number is what drops leading zeros: "007" is read as 7 and written as "7".
    return Utf8ToWString(std::to_string(ReadWholeNumber(typed)));
}

} // namespace Zqpf
