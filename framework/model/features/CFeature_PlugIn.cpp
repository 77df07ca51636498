/*
 * Answers for a feature of the plug-in description and, when that feature is mapped, translates
 * between its own option names and those of the core model. The constructor reads the core keyword
 * first and the option map second; whether the keyword is empty then decides the path of nearly
 * every later call. Options of a mapped feature travel own name to core name on writing and back
 * on reading, while binary data and accessors stay with the plug-in model. The base class supplies
 * the asking of models in turn, used for unmapped features and as the fallback for writes under
 * Unidrv.
 */
#include "framework/model/features/CFeature_PlugIn.h"

#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"
#include "framework/model/features/feature_text.h"

#include "platform/errors.h"

#include <algorithm>
#include <string_view>

namespace Zqpf {

namespace {

constexpr const char* kGpdKeywordMap = "*GPDKeywordMap:";
constexpr const char* kPpdKeywordMap = "*PPDKeywordMap:";

// The null test must come first, because comparing a string_view with a null char pointer is
// undefined.
bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

} // namespace

CFeature_PlugIn::CFeature_PlugIn(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                 const char* keyword, const CDxdEntryHandle& entry, bool needOptionUpdate)
    : CFeature(owner, container, keyword, kPlugIn, needOptionUpdate), m_entry(entry)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // If the model is absent or the attribute cannot be read, the core keyword stays empty and the
    // feature is unmapped for life.
    if (plugIn &&
        plugIn->GetFeatureAttributeOfEntry(&m_entry, KeywordMapAttribute(), &type, &data, &size) == S_OK)
        m_coreKeyword = std::string(AttributeText(data, size));
    // A virtual call inside a constructor runs this class's version, even when a subclass
    // overrides it. The core keyword must already be set here, since it decides whether options
    // need a map at all.
    if (!m_coreKeyword.empty()) LoadOptionKeywordMap(container);
}

CFeature_PlugIn::~CFeature_PlugIn() = default;

const char* CFeature_PlugIn::KeywordMapAttribute() const
{
    // Without a container the PPD attribute is chosen.
    return m_container && m_container->IsUnidrv() ? kGpdKeywordMap : kPpdKeywordMap;
}

bool CFeature_PlugIn::MapOptionToCore(const char* option, const char** mapped)
{
    // The output is set before any test, so callers may ignore the return value and still hold a
    // usable option name.
    if (mapped) *mapped = option;
    if (!option) return false;
    const auto found = m_optionMap.find(option);
    if (found == m_optionMap.end()) return false;
    if (mapped) *mapped = found->second.c_str();
    return true;
}

// Searches the map by value, in key order, so when several own options share a core option the
// first key wins: with "Fine" and "Best" both mapped to "High", a core answer of "High" becomes
// "Best". The pointer handed out belongs to the map key, so the map must not lose entries while
// callers hold it.
void CFeature_PlugIn::MapOptionFromCore(const char** option) const
{
    if (!option || !*option) return;
    for (const auto& [own, core] : m_optionMap) {
        if (core == *option) {
            *option = own.c_str();
            return;
        }
    }
}

const char* CFeature_PlugIn::GetCoreFeatureKeyword()
{
    return m_coreKeyword.c_str();
}

void CFeature_PlugIn::LoadOptionKeywordMap(CDeviceModelContainer* container)
{
    CDeviceModel* plugIn = container ? container->GetModel(kPlugIn) : nullptr;
    if (!plugIn) return;
    const char** options = nullptr;
    DWORD count = 0;
    if (plugIn->EnumOptionsOfEntry(&m_entry, &options, &count) != S_OK || !options) return;
    const char* attribute = KeywordMapAttribute();
    for (DWORD i = 0; i < count; ++i) {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        // Options whose attribute cannot be read get no map entry and are later passed to the core
        // under their own name.
        if (options[i] &&
            plugIn->GetOptionAttributeOfEntry(&m_entry, options[i], attribute, &type, &data, &size) == S_OK)
            m_optionMap[options[i]] = std::string(AttributeText(data, size));
    }
}

HRESULT CFeature_PlugIn::EnumOwnOptions(const char*** options, DWORD* count)
{
    if (!options || !count) return E_FAIL;
    // An empty list is not remembered as such: the model is asked again at the next call.
    if (m_ownOptions.empty()) {
        CDeviceModel* plugIn = Model(kPlugIn);
        if (!plugIn) return E_FAIL;
        const char** own = nullptr;
        DWORD ownCount = 0;
        if (plugIn->EnumOptionsOfEntry(&m_entry, &own, &ownCount) != S_OK) return E_FAIL;
        // Only the pointers are copied; the option texts remain the model's.
        if (own) m_ownOptions.assign(own, own + ownCount);
    }
    *options = m_ownOptions.data();
    *count = static_cast<DWORD>(m_ownOptions.size());
    return S_OK;
}

HRESULT CFeature_PlugIn::EnumMappedOptions(const char*** options, DWORD* count)
{
    if (!options || !count) return E_FAIL;
    // Shares its cache with EnumOwnOptions. That works because a feature is mapped or not from
    // construction on, so EnumModelOptions fills the cache in one way only.
    if (m_ownOptions.empty()) {
        CDeviceModel* plugIn = Model(kPlugIn);
        CDeviceModel* core = Model(kCore);
        if (!plugIn || !core) return E_FAIL;
        const char** coreOptions = nullptr;
        DWORD coreCount = 0;
        if (core->EnumOptions(m_coreKeyword.c_str(), &coreOptions, &coreCount) != S_OK) return E_FAIL;
        // Keeps the pointer ranges below empty when the core answers S_OK with a null array.
        if (!coreOptions) coreCount = 0;
        const char** own = nullptr;
        DWORD ownCount = 0;
        // Failing to list the own options is treated like having none: the core's list is taken
        // over unchanged.
        if (plugIn->EnumOptionsOfEntry(&m_entry, &own, &ownCount) != S_OK || !own || ownCount == 0) {
            m_ownOptions.assign(coreOptions, coreOptions + coreCount);
        } else {
            const char* attribute = KeywordMapAttribute();
            for (DWORD i = 0; i < ownCount; ++i) {
                DWORD type = 0;
                PBYTE data = nullptr;
                DWORD size = 0;
                // An own option whose keyword map cannot be read names no core option.
                if (GetOptionAttribute(own[i], attribute, &type, &data, &size) != S_OK) continue;
                const std::string_view mapped = AttributeText(data, size);
                // Keeps the own order and drops what the core does not list. With Draft mapped to
                // "Low" and Best to "Ultra", and a core list of "Low" and "High", only Draft
                // remains.
                if (std::any_of(coreOptions, coreOptions + coreCount,
                                [&](const char* option) { return option && mapped == option; }))
                    m_ownOptions.push_back(own[i]);
            }
        }
    }
    *options = m_ownOptions.data();
    *count = static_cast<DWORD>(m_ownOptions.size());
    return S_OK;
}

HRESULT CFeature_PlugIn::EnumModelOptions(const char*** options, DWORD* count)
{
    // The raw list, before the constraint macro is applied.
    return IsMapped() ? EnumMappedOptions(options, count) : EnumOwnOptions(options, count);
}

HRESULT CFeature_PlugIn::BindAttributeAccessor(const char* child, CDDAttribute* accessor)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    if (!plugIn) return E_FAIL;
    return plugIn->BindChildAccessor(&m_entry, child, accessor);
}

HRESULT CFeature_PlugIn::BindOptionAttributeAccessor(const char* option, const char* child,
                                                     CDDAttribute* accessor)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    if (!plugIn) return E_FAIL;
    return plugIn->BindOptionChildAccessor(&m_entry, option, child, accessor);
}

HRESULT CFeature_PlugIn::GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                                            DWORD* size)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    const HRESULT first =
        plugIn ? plugIn->GetOptionAttributeOfEntry(&m_entry, option, name, type, data, size) : E_FAIL;
    // The entry's own answer has priority; an unmapped feature has nowhere else to ask, so its
    // failure is final.
    if (first == S_OK || !IsMapped()) return first;
    const char* coreOption = option;
    MapOptionToCore(option, &coreOption);
    // Under Unidrv the second question goes to the same plug-in model, but by core keyword and
    // core option instead of by entry.
    if (m_container && m_container->IsUnidrv()) {
        if (!plugIn) return first;
        return plugIn->GetOptionAttribute(m_coreKeyword.c_str(), coreOption, name, type, data, size);
    }
    CDeviceModel* core = Model(kCore);
    if (!core) return first;
    return core->GetOptionAttribute(m_coreKeyword.c_str(), coreOption, name, type, data, size);
}

INT CFeature_PlugIn::GetFeatureType()
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // An unreadable attribute gives a document feature, as does any other text.
    if (GetFeatureAttribute("*Featuretype:", &type, &data, &size) == S_OK &&
        AttributeText(data, size) == "PRINTER_PROPERTY")
        return 2;
    return 1;
}

BYTE CFeature_PlugIn::GetInputType()
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (GetFeatureAttribute("*InputType:", &type, &data, &size) == S_OK) {
        const std::string_view input = AttributeText(data, size);
        if (input == "Integer") return kInputInteger;
        if (input == "Text") return kInputText;
        return kInputPickOne;
    }
    data = nullptr;
    // Only whether the attribute can be read matters here; its text is not examined.
    if (GetFeatureAttribute("*Action:", &type, &data, &size) == S_OK) return kInputAction;
    return kInputPickOne;
}

HRESULT CFeature_PlugIn::DoGetFeatureAttribute(const char* name, DWORD* type, PBYTE* data, DWORD* size)
{
    // Answered by the feature itself, before any model is asked.
    if (Is(name, "NeedOptionUpdate")) return GetNeedOptionUpdate(type, data, size);
    CDeviceModel* plugIn = Model(kPlugIn);
    const HRESULT first =
        plugIn ? plugIn->GetFeatureAttributeOfEntry(&m_entry, name, type, data, size) : E_FAIL;
    // The display name is the only attribute that falls back to the core; for others the entry's
    // failure is returned as it is.
    if (first == S_OK || !IsMapped() || !Is(name, "DisplayName")) return first;
    // The entry gives no display name: the core feature's own.
    CDeviceModel* core = Model(kCore);
    // If the core cannot help either, the caller gets the entry's result, not the core's.
    if (!core || core->GetFeatureAttribute(m_coreKeyword.c_str(), name, type, data, size) != S_OK)
        return first;
    return S_OK;
}

HRESULT CFeature_PlugIn::DoGetData(PVOID buffer, DWORD* size)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    if (!plugIn) return E_FAIL;
    // Binary data is kept under the own keyword even for a mapped feature; neither the core nor
    // the public model is tried.
    return plugIn->GetFeatureData(m_keyword, buffer, size);
}

HRESULT CFeature_PlugIn::DoSetData(const void* data, DWORD size)
{
    CDeviceModel* plugIn = Model(kPlugIn);
    if (!plugIn) return E_FAIL;
    return plugIn->SetFeatureData(m_keyword, data, size);
}

HRESULT CFeature_PlugIn::DoGetOption(const char** option)
{
    if (!IsMapped()) return CFeature::DoGetOption(option);
    CDeviceModel* core = Model(kCore);
    if (!core) return E_FAIL;
    const HRESULT answer = core->GetOption(m_coreKeyword.c_str(), option);
    // Translated only after success, since a failed call need not have set the option.
    if (answer == S_OK) MapOptionFromCore(option);
    return answer;
}

HRESULT CFeature_PlugIn::DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option)
{
    if (!IsMapped()) return CFeature::DoGetOptionFromDevmode(devmode, size, option);
    CDeviceModel* core = Model(kCore);
    if (!core) return E_FAIL;
    const HRESULT answer = core->GetOptionFromDevmode(devmode, size, m_coreKeyword.c_str(), option);
    if (answer == S_OK) MapOptionFromCore(option);
    return answer;
}

HRESULT CFeature_PlugIn::DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                               DWORD* result)
{
    // Without a first pair there is nothing to translate, so the base class deals with the call.
    if (!IsMapped() || !pairs || count == 0)
        return CFeature::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written,
                                               result);
    // The core receives a single pair built from the first one given; the feature name in that
    // pair is replaced by the core keyword, and later pairs are not sent to the core.
    PRINT_FEATURE_OPTION pair{m_coreKeyword.c_str(), pairs[0].pszOption};
    MapOptionToCore(pairs[0].pszOption, &pair.pszOption);
    CDeviceModel* core = Model(kCore);
    const HRESULT answer =
        core ? core->SetOptionsInDevmode(devmode, size, resolveConflicts, &pair, 1, written, result) : E_FAIL;
    // A missing core model counts as a refusal, so under Unidrv it also leads to the fallback.
    if (answer == S_OK || !(m_container && m_container->IsUnidrv())) return answer;
    // The fallback passes the caller's original pairs, because the other path stores own names,
    // not core names.
    return CFeature::DoSetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CFeature_PlugIn::DoSetOption(const char* option, DWORD* result)
{
    if (!IsMapped()) return CFeature::DoSetOption(option, result);
    PRINT_FEATURE_OPTION pair{m_coreKeyword.c_str(), option};
    // An option without a map entry goes to the core under its own name.
    MapOptionToCore(option, &pair.pszOption);
    CDeviceModel* core = Model(kCore);
    const HRESULT answer = core ? core->SetOption(&pair, result) : E_FAIL;
    // Any answer but S_OK, including S_FALSE, triggers the fallback under Unidrv; otherwise the
    // core's answer is returned as it is.
    if (answer == S_OK || !(m_container && m_container->IsUnidrv())) return answer;
    return CFeature::DoSetOption(option, result);
}

} // namespace Zqpf
