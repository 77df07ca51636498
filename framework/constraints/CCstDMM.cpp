/*
 * Answers the rule engine's questions about features, options and attributes by passing them to
 * the bound manager, with a map of trial options laid over the current settings. Only the two
 * current-option reads look at that map first; the lists and attributes come straight from the
 * manager. The wide and integer setters convert their value and end in the one plain setter, so
 * the map holds UTF-8 text only. Without a manager the queries fail, while trial options can still
 * be set and read.
 */
#include "framework/constraints/CCstDMM.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// True when every surrogate of the text is one half of a pair.
bool IsWellFormedUtf16(const std::u16string& text)
{
    // Walks the UTF-16 units once. D83D DE00 passes as a pair; D83D at the end, D83D followed by
    // 0041, or DE00 by itself fails. An empty text passes.
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Steps over the low half just checked; otherwise the next round would take it for a
            // stray one and refuse a valid pair.
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace

CCstDMM::CCstDMM(IDeviceModelMgr* manager) : m_manager(manager) {}

CCstDMM::~CCstDMM() = default;

bool CCstDMM::HasFeature(const std::string& feature)
{
    // Comes before the manager check, so the answer holds even for a view bound to null.
    if (feature == "PageOrder") return true;
    if (!m_manager) return false;
    const char** keywords = nullptr;
    DWORD count = 0;
    if (m_manager->EnumFeatures(&keywords, &count) != S_OK || !keywords) return false;
    for (DWORD i = 0; i < count; ++i)
        if (keywords[i] && feature == keywords[i]) return true;
    return false;
}

HRESULT CCstDMM::GetFeatureNames(std::vector<std::string>& names)
{
    return m_manager ? m_manager->GetFeatureNames(names) : E_FAIL;
}

// Converts only after the narrow read succeeded, so a failure leaves `names` as it was. Results
// are appended to whatever the caller's vector already holds.
HRESULT CCstDMM::GetOptionNamesW(const std::string& feature, std::vector<std::u16string>& names, DWORD mask)
{
    std::vector<std::string> narrow;
    const HRESULT answer = GetOptionNames(feature, narrow, mask);
    if (answer != S_OK) return answer;
    for (const std::string& option : narrow) names.push_back(Utf8ToWString(option));
    return S_OK;
}

HRESULT CCstDMM::GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD mask)
{
    return m_manager ? m_manager->GetOptionNames(feature, names, mask) : E_FAIL;
}

HRESULT CCstDMM::GetGlobalAttributeString(const std::string& attribute, std::string& text)
{
    return m_manager ? m_manager->GetGlobalAttributeString(attribute, text) : E_FAIL;
}

HRESULT CCstDMM::GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                           std::list<std::string>& texts)
{
    return m_manager ? m_manager->GetFeatureAttributeString(feature, attribute, texts) : E_FAIL;
}

HRESULT CCstDMM::GetOptionAttributeString(const std::string& feature, const std::string& option,
                                          const std::string& attribute, std::list<std::string>& texts)
{
    return m_manager ? m_manager->GetOptionAttributeString(feature, option, attribute, texts) : E_FAIL;
}

HRESULT CCstDMM::GetOptionW(const std::string& feature, std::u16string& option)
{
    if (const auto trial = m_trial.find(feature); trial != m_trial.end()) {
        option = Utf8ToWString(trial->second);
        return S_OK;
    }
    if (!m_manager) return E_FAIL;
    // This failure status is dropped: the narrow read below decides whether the option is empty or
    // really unreadable.
    if (m_manager->GetOptionW(feature, option) == S_OK) return S_OK;
    // The manager answers a failure for an empty text; for a rule an empty text is a value.
    std::string narrow;
    const HRESULT answer = m_manager->GetOptionString(feature, narrow);
    if (answer != S_OK) return answer;
    // A text that is there but could not be read wide is a true failure, not an empty value.
    if (!narrow.empty()) return E_FAIL;
    option.clear();
    return S_OK;
}

HRESULT CCstDMM::GetOption(const std::string& feature, std::string& option)
{
    if (const auto trial = m_trial.find(feature); trial != m_trial.end()) {
        option = trial->second;
        return S_OK;
    }
    return GetCommittedOption(feature, option);
}

HRESULT CCstDMM::GetCommittedOption(const std::string& feature, std::string& option)
{
    if (!m_manager) {
        option.clear();
        return E_FAIL;
    }
    return m_manager->GetOptionString(feature, option);
}

HRESULT CCstDMM::SetTrialOptionW(const std::string& feature, const std::u16string& option)
{
    // Checked before the map is touched, so a refused text also leaves an earlier trial option of
    // the feature in place.
    if (!IsWellFormedUtf16(option)) return E_FAIL;
    return SetTrialOption(feature, WStringToUtf8(option));
}

HRESULT CCstDMM::SetTrialOptionInt(const std::string& feature, INT value)
{
    return SetTrialOption(feature, std::to_string(value));
}

HRESULT CCstDMM::SetTrialOption(const std::string& feature, const std::string& option)
{
    // Neither the feature nor the option is checked against the model; a name the manager does not
    // know is stored as well.
    m_trial[feature] = option;
    return S_OK;
}

void CCstDMM::RemoveTrialOption(const std::string& feature)
{
    m_trial.erase(feature);
}

void CCstDMM::ClearTrialOptions()
{
    m_trial.clear();
}

const CCstDMM::TrialOptions& CCstDMM::GetTrialOptions() const
{
    // This is the live map, not a copy: do not set or remove trial options while iterating over
    // it.
    return m_trial;
}

IDeviceModelMgr* CCstDMM::GetDeviceModelMgr()
{
    return m_manager;
}

void CCstDMM::Rebind(IDeviceModelMgr* manager)
{
    m_manager = manager;
    // Trial options were chosen against the old manager's settings, so they go with it. The switch
    // capture stays registered.
    m_trial.clear();
}

void CCstDMM::SetSwitchCapture(CMacroSwitchMap* capture)
{
    m_capture = capture;
}

CMacroSwitchMap* CCstDMM::GetSwitchCapture()
{
    return m_capture;
}

} // namespace Zqpf
