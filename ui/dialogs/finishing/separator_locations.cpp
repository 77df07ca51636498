/*
 * Moves the separator page list between the box's text and twenty integer settings. A typed text
 * goes through Check, which parses it and has ApplyValue store it sorted; ReloadValue goes the
 * other way by joining the non-zero settings. A refused text is replaced by the stored list, then
 * the message is shown and the focus returns. The dialog's OK adds the one check the parser does
 * not make, for an empty box.
 */
#include "ui/dialogs/finishing/separator_locations.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/base/CToolTip.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/dialogs/dialog_controls.h"
#include "ui/dialogs/dialog_displays.h"

#include "framework/constraints/CCstMessage_Fixed.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>

namespace Zqpf {

namespace {

// The length limit is the digit count of the highest page, so the two must change together. It
// also keeps the value far below what an int can hold.
constexpr int kLowestLocation = 2;
constexpr int kHighestLocation = 9999;
constexpr size_t kLongestLocation = 4;

// A plain range test accepts ASCII digits alone and copes with the negative char values that UTF-8
// bytes can have.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// "3,0010,,25" gives 3, 10 and 25. "3,1,5" stops at the 1 with the out-of-range code and leaves
// just 3 in the list.
int ParseSeparatorLocations(const std::string& text, std::vector<int>& locations)
{
    locations.clear();
    if (text.empty()) return 0;
    // The whole text is checked before any page is read, so a bad character leaves the list empty.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c) || c == ','; }))
        return kSeparatorLocationsBadCharacter;
    if (text.find_first_not_of(',') == std::string::npos) return kSeparatorLocationsEmptyOnlyCommas;
    size_t at = text.find_first_not_of(", ");
    while (at != std::string::npos) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        // Read by its digits, not into an integer that a long token would wrap.
        size_t first = at;
        while (first < end && text[first] == '0') ++first;
        // Counts the digits after the leading zeros: "00012" has two and passes, "10000" has five
        // and is refused. "0000" has none left, reads as 0 and falls below the minimum.
        if (end - first > kLongestLocation) return kSeparatorLocationsOutOfRange;
        int value = 0;
        for (size_t i = first; i < end; ++i) value = value * 10 + (text[i] - '0');
        if (value < kLowestLocation || value > kHighestLocation) return kSeparatorLocationsOutOfRange;
        locations.push_back(value);
        // After a trailing comma the search starts at the end of the text and finds nothing, which
        // ends the loop.
        at = end < text.size() ? text.find_first_not_of(", ", end + 1) : std::string::npos;
    }
    // The count is tested last, so a page out of range is reported before too many pages. With
    // twenty-one valid pages the list still holds them all.
    return locations.size() > static_cast<size_t>(kSeparatorLocationCount) ? kSeparatorLocationsTooMany : 0;
}

// Unreadable and zero settings are skipped without leaving a gap: 3, 0 and 25 give "3,25".
std::string JoinSeparatorLocations(const std::vector<std::string>& features, IDataMgr* data)
{
    std::string text;
    for (const std::string& feature : features) {
        INT value = 0;
        if (!data || FAILED(data->GetOptionInt(feature, value)) || value == 0) continue;
        if (!text.empty()) text += ',';
        text += std::to_string(value);
    }
    return text;
}

void ShowSeparatorLocationsError(CCtrlBase& control, int code)
{
    IDataMgr* data = control.GetDataMgr();
    // A code of 0 means the list was accepted, so there is nothing to show.
    if (!data || code <= 0) return;
    std::u16string libraries;
    data->GetDefaultResourceDLL("String", libraries);
    if (code == kSeparatorLocationsTooMany)
        CCstMessage_70(*data, libraries, control.GetDialogWindow()).Show();
    else
        CCstMessage_68(*data, libraries, control.GetDialogWindow()).Show();
}

// Built once, on first use, and kept until the program ends, so callers may hold the reference.
// Each name takes 19 characters and the terminator, within the 24 of the buffer.
const std::vector<std::string>& SeparatorLocationFeatures()
{
    static const std::vector<std::string> features = [] {
        std::vector<std::string> names;
        for (int i = 1; i <= kSeparatorLocationCount; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "SeparatorLocation%02d", i);
            names.emplace_back(name);
        }
        return names;
    }();
    return features;
}

// --- the box's display information ------------------------------------------------------------

CDspInfo_SeparatorLocations::CDspInfo_SeparatorLocations(IDataMgr* data, CCtrlBase* control)
    : CDspInfo_Text(data, nullptr), m_features(SeparatorLocationFeatures()), m_control(control)
{
}

bool CDspInfo_SeparatorLocations::ReloadValue()
{
    const std::u16string joined = Utf8ToWString(JoinSeparatorLocations(m_features, m_data));
    // With no page stored, the text is emptied even if something was typed, and the method then
    // goes on to return true.
    if (joined.empty()) SetText(u"");
    if (!GetText().empty()) return false;
    SetText(joined);
    return true;
}

// "25,3,10" is stored as 3, 10 and 25 in the first three settings and 0 in the rest. An empty text
// is valid and sets all twenty to 0. The parser's limit ensures that no page is dropped here.
bool CDspInfo_SeparatorLocations::ApplyValue()
{
    std::vector<int> locations;
    if (!m_data || ParseSeparatorLocations(WStringToUtf8(GetText()), locations) != 0) return false;
    std::sort(locations.begin(), locations.end());
    for (size_t i = 0; i < m_features.size(); ++i)
        m_data->SetOptionInt(m_features[i], i < locations.size() ? locations[i] : 0);
    return true;
}

// --- the box ----------------------------------------------------------------------------------

bool CEditBox_SeparatorLocations::InitControl(CToolTip* toolTip)
{
    // A second call stops here, so the display information is not replaced and no second tool tip
    // is added.
    if (GetAttachedObject()) return true;
    SetAttachedObject(std::make_unique<CDspInfo_SeparatorLocations>(m_data, this));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    // An unavailable feature hides the box, but the display information stays attached.
    if (IsFeatureAvailable()) return true;
    ApplyDisplayState(kDisplayHidden, nullptr);
    return false;
}

// Both Validate and OnKillFocus end here, so a text is stored or refused in one way. Without
// display information it only reports the code.
int CEditBox_SeparatorLocations::Check(const std::u16string& text)
{
    std::vector<int> locations;
    const int code = ParseSeparatorLocations(WStringToUtf8(text), locations);
    CDspInfo* info = GetAttachedObject();
    if (!info) return code;
    if (code == 0) {
        // The text must be set first, because ApplyValue parses the information's text and not the
        // argument.
        info->SetText(text);
        info->ApplyValue();
        return 0;
    }
    // The list last stored, the message, and the focus back in the box.
    const std::u16string stored = Utf8ToWString(JoinSeparatorLocations(SeparatorLocationFeatures(), m_data));
    SetEditText(stored);
    info->SetText(stored);
    // The flag spans the message and SetFocus, both of which can move the focus while this check
    // is still under way.
    m_validating = true;
    ShowSeparatorLocationsError(*this, code);
    if (GetControlWindow()) SetFocus(GetControlWindow());
    m_validating = false;
    return code;
}

bool CEditBox_SeparatorLocations::Validate()
{
    // A box that is not in its normal state passes unchecked, so it cannot block the dialog.
    if (GetDisplayState() != kDisplayNormal) return true;
    return Check(GetEditText()) == 0;
}

LRESULT CEditBox_SeparatorLocations::OnKillFocus(CMsgInfo& message)
{
    // This path checks the information's text, where Validate reads the edit box itself.
    if (GetDisplayState() != kDisplayNormal || !GetAttachedObject() || !ShouldReportError(&message)) return 1;
    // The change is announced only once the list has been stored.
    if (Check(GetAttachedObject()->GetText()) == 0) PostSettingsChanged(message);
    return 1;
}

// --- the dialog -------------------------------------------------------------------------------

void CDlgSeparatorsCovers::OnOK(CMsgInfo& message)
{
    // The parser accepts an empty text, so the box's own Validate would let it through; with
    // separators on it has to be caught here.
    if (IsSettingEqual(m_data, "InsertSeparators", "On")) {
        for (const std::unique_ptr<CCtrlBase>& control : Controls()) {
            if (control->GetName() != "EDT_D008_SeparatorLocations") continue;
            // Only the first character matters, so a longer text may be cut off. Without a window
            // the buffer stays zero and counts as empty.
            WCHAR text[257] = {};
            if (const HWND box = control->GetControlWindow()) GetWindowTextW(box, text, 257);
            if (text[0] != 0) break;
            // The commas-only code is passed because 0, the parser's result for an empty text,
            // shows no message.
            ShowSeparatorLocationsError(*control, kSeparatorLocationsEmptyOnlyCommas);
            if (control->GetControlWindow()) SetFocus(control->GetControlWindow());
            return;
        }
    }
    CDspDlg_OpenOnInit::OnOK(message);
}

} // namespace Zqpf
