/*
 * Keeps what a control shows for one feature of the data manager: its display state, its options
 * with their states, and its current choice, text or number. Create picks the class from what the
 * feature offers, and SetFeature then binds the object to a name. UpdateState and
 * UpdateOptionStates turn the constraint handler's actions into display states. ReloadValue copies
 * the stored value in and ApplyValue writes the held one back, while SelectIndex and ChangeValue
 * pass a user's change on together with the handler. The base class gives neutral answers, so a
 * caller can use one interface for any kind of feature.
 */
#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

#include <charconv>
#include <list>

namespace Zqpf {

namespace {

// The first value of a feature attribute; false when it does not read or has none.
bool FirstValue(IDataMgr* data, const std::string& feature, const char* attribute, std::string* value)
{
    std::list<std::string> values;
    // On false *value keeps its old content, so callers use it only after a true.
    if (!data || FAILED(data->GetFeatureAttributeString(feature, attribute, values)) || values.empty()) return false;
    *value = values.front();
    return true;
}

// A limit in decimal; a text that is not a number reads as 0.
INT Decimal(const std::string& text)
{
    INT value = 0;
    // The whole text has to be a number: "-5" gives -5, while "12a", " 12", "+5" and a number too
    // large for INT give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

INT Length(const std::string& text)
{
    // Counts UTF-16 units of the text as written, sign included: "-100" is 4.
    return static_cast<INT>(Utf8ToWString(text).size());
}

// The state an option takes for the rules' action on it; `state` when the action keeps it.
INT OptionStateFor(INT action, INT state, bool warningsShown, bool fixedHere)
{
    // An option the device is fixed to is not hidden but keeps the state it had. Whether warnings
    // are shown decides between the warned and the silent form of a change.
    switch (action) {
    case kCstHide: return fixedHere ? state : kDisplayHidden;
    case kCstDimOut: return kDisplayDisabled;
    case kCstNotAllow: return kOptionNotAllowed;
    case kCstSelection: return kOptionSelection;
    case kCstChange: return warningsShown ? kOptionWarnedChange : kOptionSilentChange;
    case kCstSilentChange: return kOptionSilentChange;
    case kCstSelectionChange: return warningsShown ? kOptionSelection : kOptionSilentChange;
    case kCstShow: return kDisplayNormal;
    case kCstMarked: return kOptionMarked;
    default: return state; // NORMAL and CHECKED say nothing of an option
    }
}

} // namespace

std::unique_ptr<CDspInfo> CDspInfo::Create(IDataMgr* data, const std::string& feature, ICstHandler* handler)
{
    std::vector<std::string> options;
    std::string ignored;
    // The order of the tests decides the class. Options come first, and a length limit beside them
    // means a list with free text. Without options a value limit wins over a length limit, so a
    // feature with both becomes a CDspInfo_Value. Only the presence of the attribute counts here;
    // its value is read in SetFeature. The object returned is not bound to the feature yet.
    if (data && SUCCEEDED(data->GetOptionNames(feature, options, 0)) && !options.empty()) {
        if (FirstValue(data, feature, "*MaxLength:", &ignored)) return std::make_unique<CDspInfo_SelectText>(data, handler);
        return std::make_unique<CDspInfo_Select>(data, handler);
    }
    if (FirstValue(data, feature, "*MaxValue:", &ignored)) return std::make_unique<CDspInfo_Value>(data, handler);
    if (FirstValue(data, feature, "*MaxLength:", &ignored)) return std::make_unique<CDspInfo_Text>(data, handler);
    return std::make_unique<CDspInfo>(data, handler);
}

CDspInfo::CDspInfo(IDataMgr* data, ICstHandler* handler) : m_data(data), m_handler(handler) {}

CDspInfo::~CDspInfo() = default;

bool CDspInfo::SetFeature(const std::string& name)
{
    // Binding the same name again changes nothing and keeps the state. A new name starts from
    // kDisplayNormal, so the next UpdateState reports a change against that.
    if (name == m_feature) return false;
    m_feature = name;
    m_featureDisplayName.clear();
    // Cleared once more on failure, so that nothing the failed call may have written is shown.
    if (!m_data || !m_data->GetFeatureDisplayNameW(name, m_featureDisplayName)) m_featureDisplayName.clear();
    m_state = kDisplayNormal;
    return true;
}

bool CDspInfo::UpdateState()
{
    ICstHandler* handler = GetCstHandler();
    const INT action = handler && !m_feature.empty() ? handler->GetFeatureConstraintLevel(m_feature.c_str()) : 0;
    INT state = m_state;
    // An action without a case here keeps the present state.
    switch (action) {
    case kCstNormal:
    case kCstShow: state = kDisplayNormal; break;
    case kCstChecked: state = kDisplayChecked; break;
    case kCstDimOut: state = kDisplayDisabled; break;
    case kCstHide: state = kDisplayHidden; break;
    default: break;
    }
    const bool changed = state != m_state;
    m_state = state;
    return changed;
}

bool CDspInfo::UpdateOptionStates()
{
    return false;
}

bool CDspInfo::SetAndUpdate(const std::string& name)
{
    // Each result goes into its own variable so that all three steps run; joined with || the first
    // true would skip the rest. SetFeature must be first, since it resets the state and may
    // rebuild the options that UpdateOptionStates works on. The value is not read here: that takes
    // a separate ReloadValue.
    const bool bound = SetFeature(name);
    const bool state = UpdateState();
    const bool options = UpdateOptionStates();
    return bound || state || options;
}

bool CDspInfo::ReloadValue()
{
    return false;
}

bool CDspInfo::ApplyValue()
{
    // Nothing is held, so nothing is written; false means that no value changed.
    return false;
}

bool CDspInfo::ChangeValue(CCstMessageCreator*, INT)
{
    return false;
}

bool CDspInfo::SelectIndex(CCstMessageCreator*, INT)
{
    return false;
}

const std::string& CDspInfo::GetFeatureName() const
{
    return m_feature;
}

const std::u16string& CDspInfo::GetFeatureDisplayName() const
{
    return m_featureDisplayName;
}

INT CDspInfo::GetDisplayState() const
{
    return m_state;
}

INT CDspInfo::GetOptionCount() const
{
    return 0;
}

const std::string& CDspInfo::GetOption(INT) const
{
    // The result is a reference, so the empty answer has to be a member that outlives the call.
    return m_noOption;
}

const std::u16string& CDspInfo::GetOptionDisplayName(INT) const
{
    return m_noText;
}

INT CDspInfo::GetOptionState(INT) const
{
    return kDisplayNormal;
}

INT CDspInfo::GetSelectedIndex() const
{
    return 0;
}

void CDspInfo::SetSelectedIndex(INT) {}

INT CDspInfo::CountVisible(INT) const
{
    return 0;
}

INT CDspInfo::VisibleToIndex(INT) const
{
    return 0;
}

INT CDspInfo::FindByDisplayName(const std::u16string&) const
{
    return 0;
}

INT CDspInfo::NextSelectable() const
{
    return 0;
}

INT CDspInfo::GetMaxLength() const
{
    return 0;
}

INT CDspInfo::GetMinLength() const
{
    return 0;
}

const std::u16string& CDspInfo::GetText() const
{
    return m_noText;
}

void CDspInfo::SetText(const std::u16string&) {}

INT CDspInfo::GetMaxValue() const
{
    return 0;
}

INT CDspInfo::GetMinValue() const
{
    return 0;
}

INT CDspInfo::GetValue() const
{
    return 0;
}

void CDspInfo::SetValue(INT) {}

IDataMgr* CDspInfo::GetDataMgr() const
{
    return m_data;
}

ICstHandler* CDspInfo::GetCstHandler() const
{
    // A handler given at construction takes precedence. The data manager's own is asked for on
    // each call and not stored.
    if (m_handler) return m_handler;
    return m_data ? m_data->GetCstHandler() : nullptr;
}

// Option lists.

bool CDspInfo_Select::SetFeature(const std::string& name)
{
    const bool bound = CDspInfo::SetFeature(name);
    bool rebuild = bound;
    // For the same feature the list is kept only when the attribute can be read and its first byte
    // is 0. The pointer and the size are tested before that byte is touched.
    if (!rebuild) {
        DWORD type = 0, size = 0;
        PBYTE flag = nullptr;
        // A feature keeps its option list only when it says so.
        rebuild = !m_data || FAILED(m_data->GetFeatureAttribute(m_feature.c_str(), "NeedOptionUpdate", &type, &flag, &size)) ||
                  !flag || size == 0 || flag[0] != 0;
    }
    const bool rebuilt = rebuild && RebuildOptions();
    // True for a new feature even when its options equal the old ones, and for the same feature
    // only when the list really changed.
    return bound || rebuilt;
}

bool CDspInfo_Select::UpdateOptionStates()
{
    CCstOptionsInfo results;
    ICstHandler* handler = GetCstHandler();
    // A failed query drops whatever it had put in the results, so the options fall back to
    // kDisplayNormal.
    if (!handler || m_feature.empty() || !handler->GetOptionConstraints(nullptr, 0, m_feature.c_str(), &results))
        results = CCstOptionsInfo();
    IDeviceModelMgr* model = m_data ? m_data->GetDeviceModelMgr() : nullptr;
    const bool warningsShown = IsWarningDisplayOn(model);
    const CCustomizeInfo customize(model);
    bool changed = false;
    for (CDspOption& option : m_options) {
        // An option that the results do not name becomes normal again: one hidden last time and
        // absent now reappears, and counts as changed.
        INT state = kDisplayNormal;
        for (const CCstOptionLevel& result : results.GetList()) {
            if (result.option != option.name) continue;
            // The lookup in the customize data is needed only for a hide action, so the level is
            // tested first.
            const bool fixedHere = result.level == kCstHide && customize.IsFixedToOption(m_feature, option.name);
            // The old state goes in because some actions keep it. The first result for an option
            // decides; later ones for the same name are ignored.
            state = OptionStateFor(result.level, option.state, warningsShown, fixedHere);
            break;
        }
        if (state != option.state) changed = true;
        option.state = state;
    }
    return changed;
}

bool CDspInfo_Select::ReloadValue()
{
    std::string current;
    if (!m_data || FAILED(m_data->GetOptionString(m_feature, current))) current.clear();
    // A stored name that is not in the list, or cannot be read, selects index 0. With options A, B
    // and C a stored "C" gives 2 and a stored "X" gives 0.
    INT index = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].name == current) {
            index = static_cast<INT>(i);
            break;
        }
    }
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_Select::ApplyValue()
{
    if (!m_data || !ValidIndex(m_selected)) return false;
    std::string current;
    const std::string& chosen = m_options[static_cast<size_t>(m_selected)].name;
    // Writes only a real difference; when the current option cannot be read, the write is tried
    // anyway. Unlike SelectIndex this passes neither the handler nor a message creator.
    if (SUCCEEDED(m_data->GetOptionString(m_feature, current)) && current == chosen) return false;
    return SUCCEEDED(m_data->SetOptionString(m_feature, chosen));
}

bool CDspInfo_Select::SelectIndex(CCstMessageCreator* messages, INT visibleIndex)
{
    // The caller counts the options it shows, so hidden ones have to be added back before the
    // index fits m_options.
    const INT index = VisibleToIndex(visibleIndex);
    if (index == m_selected || !ValidIndex(index) || !m_data) return false;
    // The selection moves before the change is handed on and does not depend on its result;
    // ReloadValue sets it from the stored option again.
    m_selected = index;
    return m_data->ApplyOptionChange(m_feature, m_options[static_cast<size_t>(index)].name, GetCstHandler(), messages);
}

INT CDspInfo_Select::GetOptionCount() const
{
    return static_cast<INT>(m_options.size());
}

const std::string& CDspInfo_Select::GetOption(INT index) const
{
    return ValidIndex(index) ? m_options[static_cast<size_t>(index)].name : m_noOption;
}

const std::u16string& CDspInfo_Select::GetOptionDisplayName(INT index) const
{
    return ValidIndex(index) ? m_options[static_cast<size_t>(index)].displayName : m_noText;
}

INT CDspInfo_Select::GetOptionState(INT index) const
{
    return ValidIndex(index) ? m_options[static_cast<size_t>(index)].state : kDisplayNormal;
}

INT CDspInfo_Select::GetSelectedIndex() const
{
    return m_selected;
}

void CDspInfo_Select::SetSelectedIndex(INT index)
{
    // Stored without a range check. Code that uses it as an index into m_options tests it with
    // ValidIndex first.
    m_selected = index;
}

INT CDspInfo_Select::CountVisible(INT count) const
{
    // Counts the options not hidden among the first `count`, which is also the visible position of
    // the option at index `count`. With the states normal, hidden, normal, CountVisible(2) is 1,
    // and VisibleToIndex(1) leads back to 2.
    INT visible = 0;
    for (INT i = 0; i < count && ValidIndex(i); ++i) {
        if (m_options[static_cast<size_t>(i)].state != kDisplayHidden) ++visible;
    }
    return visible;
}

INT CDspInfo_Select::VisibleToIndex(INT visible) const
{
    INT seen = 0;
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].state == kDisplayHidden) continue;
        if (seen++ == visible) return static_cast<INT>(i);
    }
    // A position past the last visible option also gives 0, so callers cannot tell it from the
    // first option.
    return 0;
}

INT CDspInfo_Select::FindByDisplayName(const std::u16string& text) const
{
    // The first of several equal names wins. No match gives 0, the same answer as a match on the
    // first option.
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].displayName == text) return static_cast<INT>(i);
    }
    return 0;
}

INT CDspInfo_Select::NextSelectable() const
{
    const INT count = GetOptionCount();
    if (count == 0) return m_selected;
    // Without a valid selection the search starts as if the last option were selected, so index 0
    // is tried first.
    const INT start = ValidIndex(m_selected) ? m_selected : count - 1;
    // Goes round the list once and leaves out the start itself: with 3 options and index 2
    // selected it tries 0, then 1. If neither can be taken, the selection stays.
    for (INT step = 1; step < count; ++step) {
        const INT i = (start + step) % count;
        // Relies on the numeric order of the state constants: those up to kOptionSelection can be
        // chosen. A new constant must be placed with this in mind.
        if (m_options[static_cast<size_t>(i)].state <= kOptionSelection) return i;
    }
    return m_selected;
}

void CDspInfo_Select::AddOption(const std::string& name, const std::u16string& displayName, INT state)
{
    m_options.push_back(CDspOption{name, displayName, state});
}

void CDspInfo_Select::ClearOptions()
{
    if (m_options.empty()) return;
    m_options.clear();
    // The old index means nothing in another list.
    m_selected = 0;
}

bool CDspInfo_Select::RebuildOptions()
{
    std::vector<CDspOption> fresh;
    if (!BuildOptionList(fresh)) return false;
    // Comparing the sizes first keeps the loop inside both lists, as it does not run once they
    // differ. States are not compared, since fresh ones are still kDisplayNormal.
    bool differs = fresh.size() != m_options.size();
    for (size_t i = 0; !differs && i < fresh.size(); ++i)
        differs = fresh[i].name != m_options[i].name || fresh[i].displayName != m_options[i].displayName;
    // An equal list is left alone, which preserves its states and the selection. After a
    // replacement both are reset, so UpdateOptionStates and ReloadValue have to follow.
    if (!differs) return false;
    ClearOptions();
    for (const CDspOption& option : fresh) AddOption(option.name, option.displayName, option.state);
    return true;
}

bool CDspInfo_Select::BuildOptionList(std::vector<CDspOption>& list)
{
    std::vector<std::string> names;
    if (!m_data || FAILED(m_data->GetOptionNames(m_feature, names, 0))) return false;
    for (const std::string& name : names) {
        std::u16string displayName;
        // An option without a display name stays in the list with an empty one, so the indexes
        // keep matching the order of the names.
        if (!m_data->GetOptionDisplayNameW(m_feature, name, displayName)) displayName.clear();
        list.push_back(CDspOption{name, std::move(displayName), kDisplayNormal});
    }
    return true;
}

// Texts.

void CDspText::Bind(IDataMgr* data, const std::string& feature)
{
    // Only the limits are read here; the text stays empty until Reload. A limit that is missing or
    // not a number is 0.
    text.clear();
    maxLength = 0;
    minLength = 0;
    std::string limit;
    if (FirstValue(data, feature, "*MaxLength:", &limit)) maxLength = Decimal(limit);
    if (FirstValue(data, feature, "*MinLength:", &limit)) minLength = Decimal(limit);
}

bool CDspText::Reload(IDataMgr* data, const std::string& feature)
{
    std::u16string current;
    // A text that cannot be read counts as empty, so a control does not go on showing an old one.
    if (!data || FAILED(data->GetOptionW(feature, current))) current.clear();
    if (current == text) return false;
    text = std::move(current);
    return true;
}

bool CDspText::Apply(IDataMgr* data, const std::string& feature) const
{
    std::u16string current;
    // Equal text is not written again and gives false. A failed read does not prevent the write.
    if (!data || (SUCCEEDED(data->GetOptionW(feature, current)) && current == text)) return false;
    return SUCCEEDED(data->SetOptionW(feature, text));
}

bool CDspInfo_Text::SetFeature(const std::string& name)
{
    // For the same feature the base answers false, and the text and limits stay as they are.
    if (!CDspInfo::SetFeature(name)) return false;
    m_text.Bind(m_data, m_feature);
    return true;
}

bool CDspInfo_Text::ReloadValue()
{
    return m_text.Reload(m_data, m_feature);
}

bool CDspInfo_Text::ApplyValue()
{
    return m_text.Apply(m_data, m_feature);
}

INT CDspInfo_Text::GetMaxLength() const
{
    return m_text.maxLength;
}

INT CDspInfo_Text::GetMinLength() const
{
    return m_text.minLength;
}

const std::u16string& CDspInfo_Text::GetText() const
{
    return m_text.text;
}

void CDspInfo_Text::SetText(const std::u16string& text)
{
    // Changes only the held text and does not compare it with the limits; ApplyValue stores it.
    m_text.text = text;
}

// Values.

bool CDspInfo_Value::SetFeature(const std::string& name)
{
    if (!CDspInfo::SetFeature(name)) return false;
    m_maxValue = 0;
    m_minValue = 0;
    // At least one character is allowed for when the feature gives no limits.
    m_maxTextLength = 1;
    m_minTextLength = 1;
    std::string text;
    if (FirstValue(m_data, m_feature, "*MaxValue:", &text)) {
        m_maxValue = Decimal(text);
        m_maxTextLength = Length(text);
    }
    if (FirstValue(m_data, m_feature, "*MinValue:", &text)) {
        m_minValue = Decimal(text);
        // The longer of the two limits sets the width, because a negative minimum can need more
        // room than the maximum: "100" gives 3, then "-1000" raises it to 5.
        if (Length(text) > m_maxTextLength) m_maxTextLength = Length(text);
    }
    return true;
}

bool CDspInfo_Value::ReloadValue()
{
    INT value = 0;
    // A value that cannot be read counts as 0. True is returned only when the held number changed.
    if (!m_data || FAILED(m_data->GetOptionInt(m_feature, value))) value = 0;
    if (value == m_value) return false;
    m_value = value;
    return true;
}

bool CDspInfo_Value::ApplyValue()
{
    INT current = 0;
    // The stored number is read first, so an equal one causes no write.
    if (!m_data || (SUCCEEDED(m_data->GetOptionInt(m_feature, current)) && current == m_value)) return false;
    return SUCCEEDED(m_data->SetOptionInt(m_feature, m_value));
}

bool CDspInfo_Value::ChangeValue(CCstMessageCreator* messages, INT value)
{
    // An equal value ends here, so the handler is not troubled with a change that is none. The
    // limits are not applied here.
    if (value == m_value || !m_data) return false;
    m_value = value;
    return m_data->ApplyOptionChangeInt(m_feature, value, GetCstHandler(), messages);
}

INT CDspInfo_Value::GetMaxLength() const
{
    return m_maxTextLength;
}

INT CDspInfo_Value::GetMinLength() const
{
    return m_minTextLength;
}

INT CDspInfo_Value::GetMaxValue() const
{
    return m_maxValue;
}

INT CDspInfo_Value::GetMinValue() const
{
    return m_minValue;
}

INT CDspInfo_Value::GetValue() const
{
    return m_value;
}

void CDspInfo_Value::SetValue(INT value)
{
    m_value = value;
}

// Option lists with a free text.

bool CDspInfo_SelectText::SetFeature(const std::string& name)
{
    // A rebuilt option list gets this far even for the same feature. Bind then empties the text,
    // so the next ReloadValue sees a stored text as new and looks it up in the new list.
    if (!CDspInfo_Select::SetFeature(name)) return false;
    m_text.Bind(m_data, m_feature);
    return true;
}

bool CDspInfo_SelectText::ReloadValue()
{
    // An unchanged text keeps its selection: only a new text is looked up among the options.
    if (!m_text.Reload(m_data, m_feature)) return false;
    // One past the last index stands for a free text that matches no option. With "Draft" and
    // "Final" listed, the text "Final" selects 1 and "Mine" gives 2. The comparison uses display
    // names, not the option names the plain list compares.
    m_selected = GetOptionCount();
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (m_options[i].displayName == m_text.text) {
            m_selected = static_cast<INT>(i);
            break;
        }
    }
    return true;
}

bool CDspInfo_SelectText::ApplyValue()
{
    // The text is what gets stored; m_selected plays no part, so an entry set by index alone is
    // not written here.
    return m_text.Apply(m_data, m_feature);
}

INT CDspInfo_SelectText::GetMaxLength() const
{
    return m_text.maxLength;
}

INT CDspInfo_SelectText::GetMinLength() const
{
    return m_text.minLength;
}

const std::u16string& CDspInfo_SelectText::GetText() const
{
    return m_text.text;
}

void CDspInfo_SelectText::SetText(const std::u16string& text)
{
    // The selection does not follow the new text here. ReloadValue does not move it either while
    // the stored text equals this one.
    m_text.text = text;
}

} // namespace Zqpf
