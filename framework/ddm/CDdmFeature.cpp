/*
 * Collects the settings declared in the device description into a map keyed by identifier and
 * answers queries from it. Each query reaches the map through Find or AppendIds, which call Load
 * first, so callers need no loading step. Option names, option numbers and limits are not kept
 * here but asked of the manager at each query. Without a manager the map stays empty, so code that
 * runs after a successful Find can rely on m_manager being set.
 */
#include "framework/ddm/CDdmFeature.h"

#include "framework/description/CDXDAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"

#include <cstdlib>
#include <list>

namespace Zqpf {

namespace {

// The printer language under which the identifier below is not served.
constexpr const char* kPostScript = "PS";
constexpr WORD kNotUnderPostScript = 8210;
// A declared setting without "*DataType:" is a 32-bit value.
constexpr INT kDefaultByteSize = 4;

struct CInputKind
{
    const char* text;
    INT kind;
};
constexpr CInputKind kInputKinds[] = {{"PickOne", kDdmInputPickOne},
                                      {"Integer", kDdmInputInteger},
                                      {"Text", kDdmInputText},
                                      {"Logfont", kDdmInputLogfont}};

// Compares the whole text, case included, and leaves *kind untouched when nothing matches.
bool InputKindOf(const std::string& text, INT* kind)
{
    for (const CInputKind& entry : kInputKinds) {
        if (text != entry.text) continue;
        *kind = entry.kind;
        return true;
    }
    return false;
}

} // namespace

CDdmFeature::CDdmFeature(IDeviceModelMgr* manager) : m_manager(manager)
{
    // A failed read is no error here: 8210 is left out only when the text equals "PS".
    if (m_manager) (void)m_manager->GetOptionString("PDLKind", m_pdlKind);
}

CDdmFeature::~CDdmFeature() = default;

void CDdmFeature::Load()
{
    // An empty map doubles as the mark for "not loaded yet". Once it holds a setting it is not
    // changed again, so the pointers that Find hands out stay valid.
    if (!m_settings.empty() || !m_manager) return;
    const CDXDAccess access(m_manager->GetPlugInDescription());
    CDxdEntryHandle entry;
    for (DWORD n = 0; access.FindEntry(nullptr, "*Feature:", n, entry); ++n) {
        std::string number;
        if (!access.GetValue(&entry, "*DdmMap:", 0, number)) continue;
        // The cut comes before the test for 0: 0x1000C becomes 12, 70000 becomes 4464, and 0x10000
        // becomes 0 and is skipped.
        const WORD id = static_cast<WORD>(StringToULong(number));
        if (id == 0) continue;
        if (id == kNotUnderPostScript && m_pdlKind == kPostScript) continue;
        std::string inputType;
        CSetting setting;
        if (!access.GetValue(&entry, "*InputType:", 0, inputType) ||
            !InputKindOf(inputType, &setting.inputKind))
            continue;
        std::string dataType;
        setting.byteSize = kDefaultByteSize;
        if (access.GetValue(&entry, "*DataType:", 0, dataType)) {
            const UINT64 size = GetDataTypeSize(dataType.c_str());
            // Clamped, because a plain cast of a larger size could turn negative and slip past the
            // LOGFONT limit below.
            setting.byteSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT>(size);
        }
        if (setting.inputKind == kDdmInputLogfont && setting.byteSize > INT(sizeof(LOGFONTW))) continue;
        if (!access.GetEntryValue(entry, setting.feature)) continue;
        // emplace leaves an existing entry alone, which is what lets the first declaration of an
        // identifier win.
        m_settings.emplace(id, std::move(setting));
    }
}

const CDdmFeature::CSetting* CDdmFeature::Find(WORD id)
{
    Load();
    const auto found = m_settings.find(id);
    return found == m_settings.end() ? nullptr : &found->second;
}

void CDdmFeature::AppendIds(std::list<WORD>& ids, INT kind)
{
    Load();
    // The map iterates by key, which gives the ascending order without a sort.
    for (const auto& [id, setting] : m_settings)
        if (kind == kDdmInputAll || setting.inputKind == kind) ids.push_back(id);
}

bool CDdmFeature::GetValueInfo(WORD id, std::string& feature, INT* inputKind, INT* byteSize)
{
    const CSetting* setting = Find(id);
    if (!setting) return false;
    feature = setting->feature;
    if (inputKind) *inputKind = setting->inputKind;
    if (byteSize) *byteSize = setting->byteSize;
    return true;
}

// Uses m_manager unchecked, so call it only after Find has succeeded. Only the first value of the
// attribute counts, and *number is written only on success.
bool CDdmFeature::OptionNumber(const std::string& feature, const std::string& option, INT* number)
{
    std::list<std::string> values;
    const char* attribute = feature == "PaperSize" ? "FormID" : "*DdmMap:";
    if (m_manager->GetOptionAttributeString(feature, option, attribute, values) != S_OK || values.empty())
        return false;
    *number = static_cast<INT>(StringToULong(values.front()));
    return true;
}

bool CDdmFeature::GetValueList(WORD id, std::list<INT32>& values)
{
    // Cleared before the lookup, so that a refused query also leaves the list empty.
    values.clear();
    const CSetting* setting = Find(id);
    if (!setting) return false;
    if (setting->inputKind == kDdmInputPickOne) {
        std::vector<std::string> options;
        if (m_manager->GetOptionNames(setting->feature, options, 0) != S_OK) return false;
        // Numbers that several options share are repeated: options numbered 0, 2, 3 and 3 list 3
        // twice.
        for (const std::string& option : options) {
            INT number = 0;
            if (OptionNumber(setting->feature, option, &number)) values.push_back(number);
        }
        return true;
    }
    if (setting->inputKind != kDdmInputInteger) return false;
    // Both limits are fetched before either is appended, so a missing one leaves the list empty.
    // The result is the two ends, not the range: 1 to 99 gives {1, 99}. atoi reads them as signed
    // decimal numbers.
    std::list<std::string> minimum;
    std::list<std::string> maximum;
    if (m_manager->GetFeatureAttributeString(setting->feature, "*MinValue:", minimum) != S_OK ||
        minimum.empty() ||
        m_manager->GetFeatureAttributeString(setting->feature, "*MaxValue:", maximum) != S_OK ||
        maximum.empty())
        return false;
    values.push_back(std::atoi(minimum.front().c_str()));
    values.push_back(std::atoi(maximum.front().c_str()));
    return true;
}

bool CDdmFeature::IntToOption(WORD id, INT value, std::string& option)
{
    const CSetting* setting = Find(id);
    if (!setting) return false;
    std::vector<std::string> options;
    if (m_manager->GetOptionNames(setting->feature, options, 0) != S_OK) return false;
    for (const std::string& candidate : options) {
        INT number = 0;
        // An option without a number is passed over instead of counting as 0, so the value 0
        // selects only an option that really carries it.
        if (!OptionNumber(setting->feature, candidate, &number) || number != value) continue;
        option = candidate;
        return true;
    }
    return false;
}

bool CDdmFeature::OptionToInt(WORD id, const std::string& option, INT* value)
{
    const CSetting* setting = Find(id);
    if (!setting || setting->inputKind != kDdmInputPickOne || !value) return false;
    return OptionNumber(setting->feature, option, value);
}

} // namespace Zqpf
