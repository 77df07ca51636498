/*
 * Offers one keyword-based way to read and write printer settings that live in three models: the
 * public DEVMODE, the core driver's PPD or GPD model, and the plug-in's description. Initialize
 * attaches the models and builds a map from keyword to feature object; the option and attribute
 * calls then find the feature and let it do the work, and some of them fall back to the core model
 * for an unknown keyword. The description, helpers, context and data pointers must be set before
 * the first Initialize, which reads them. Later Initialize or Rebind calls keep the feature
 * objects and only give the models the current pointers. The string and wide-string methods are
 * wrappers that convert and copy what the pointer-based ones return.
 */
#include "framework/model/manager/CDeviceModelMgr.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDDAttribute.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/model/features/CFeature.h"
#include "framework/model/features/CFeature_GpdPpd.h"
#include "framework/model/outside/CNqdInfo.h"
#include "framework/model/cstif/ICstHandler.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/features/feature_factory.h"
#include "framework/model/features/feature_text.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace Zqpf {

namespace {

constexpr DWORD kTypeText = 5;
// Preset before a display name is read, so an answer that does not fill in its type is treated as
// wide text.
constexpr DWORD kTypeWideText = 6;

// BuildFeatures reads this one on a Unidrv core and the PPD one otherwise, to learn which core
// feature a plug-in feature stands for.
constexpr const char* kGpdKeywordMap = "*GPDKeywordMap:";
constexpr const char* kPpdKeywordMap = "*PPDKeywordMap:";
constexpr std::string_view kResourceFeature = "RESDLL";

// The attributes whose texts come from the resource libraries named in a "*CodeRange:" block.
constexpr std::string_view kCodeRangeAttributes[] = {
    "*MinMaxSb:", "*MinMaxDb:", "*InhibitCharsSb:", "*InhibitCharsDb:", "*MinMaxUnicode:", "*ErrMsgID:"};

// The comparison is exact, so a name without its asterisk or colon does not count.
bool IsCodeRangeAttribute(std::string_view attribute)
{
    return std::find(std::begin(kCodeRangeAttributes), std::end(kCodeRangeAttributes), attribute) !=
           std::end(kCodeRangeAttributes);
}

// These two actions name something to open, so the callers also read a target for them. Other
// actions are complete in themselves.
bool OpensMenuOrDialog(std::string_view action)
{
    return action == "OpenMenu" || action == "OpenDialog";
}

// The leading signed decimal of a text: an optional sign, then digits (none: 0); a value beyond
// the 32-bit range stops at its limit.
INT LeadingInteger(const char* text)
{
    if (!text) return 0;
    bool negative = false;
    // The sign is consumed before the digits, and only one is accepted: "-12ab" gives -12, while
    // "+-5" gives 0 because no digit follows the plus.
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stops long before the 64-bit value could overflow. One more than INT_MAX is still let
        // through, because "-2147483648" needs that magnitude. For "99999999999" the loop ends at
        // 9999999999, and the clamp below makes it 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<INT>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Reads the 32-bit values of a sized answer; false when it holds fewer than `count`.
bool ReadInt32s(const BYTE* data, DWORD size, INT32* out, size_t count)
{
    // Two values need 8 bytes and four need 16. A longer answer is accepted and its tail ignored.
    if (!data || size < count * sizeof(INT32)) return false;
    // Copied rather than read through a cast pointer, since the bytes need not be aligned for a
    // 32-bit integer.
    std::memcpy(out, data, count * sizeof(INT32));
    return true;
}

} // namespace

CDeviceModelMgr::CDeviceModelMgr() = default;

// The feature objects go first, then the constraint handler, then (the members in reverse
// order) the name lists and the container with the models.
CDeviceModelMgr::~CDeviceModelMgr()
{
    // Each feature was given this object and the address of m_container, so it must be gone before
    // either of them is.
    m_features.clear();
    m_constraints.reset();
}

// The models do not see a new helper at once; the next Initialize or Rebind hands it to them.
void CDeviceModelMgr::SetCoreHelperPS(IPrintCoreHelperPS* helper)
{
    m_helperPS = helper;
}

void CDeviceModelMgr::SetCoreHelperUni(IPrintCoreHelperUni* helper)
{
    m_helperUni = helper;
}

// The container receives the description during the first build only, and rebinding does not pass
// it again. The features are built from its entries, so set it before Initialize.
void CDeviceModelMgr::SetPlugInDescription(CDeviceDescription_PlugIn* description)
{
    m_description = description;
}

// May be given after the first build: the next Initialize binds it and adds the fields that have
// no feature object yet.
void CDeviceModelMgr::SetPublicData(DEVMODEW* devmode)
{
    m_publicData = devmode;
}

void CDeviceModelMgr::SetPlugInParameter(PVOID privateArea)
{
    m_plugInParameter = privateArea;
}

// --- building ----------------------------------------------------------------------------------

HRESULT CDeviceModelMgr::Initialize(BYTE mode, DWORD_PTR, DWORD_PTR)
{
    // Cleared first, so that while the models are being built, and after a failed build,
    // CoreFallback does not hand out the core model.
    m_initialized = false;
    m_mode = mode;
    if (!m_nqdInfo) m_nqdInfo = std::make_unique<CNqdInfo>(this);
    // A filled keyword list is the sign of an earlier successful build. The feature objects are
    // kept and only the pointers behind the models change.
    if (!m_keywords.empty()) {
        RebindModels();
        // A public DEVMODE given only after the first build brings its fields now.
        AddPublicFeatures();
        m_initialized = true;
        return S_OK;
    }
    // A full build starts from an empty container, so models attached by an earlier failed attempt
    // do not remain.
    m_container.Clear();
    if (m_publicData) m_container.CreatePublicModel(m_publicData);
    if (m_helperPS) m_container.AttachPpdModel(m_helperPS);
    if (m_helperUni) m_container.AttachGpdModel(m_helperUni);
    // The process's core is the one whose model was kept: with both helpers given, the PPD
    // model asked for first.
    if (m_helperPS || m_helperUni)
        SetCoreDriverKind(m_container.IsUnidrv() ? kCoreDriverUnidrv : kCoreDriverPostScript);
    // Uses the context as it is now, so SetContext has to come before the first Initialize.
    if (m_description) m_container.LoadPlugInModel(m_description, m_plugInParameter, m_context);
    m_customized = CDriverCustomizeInfo(this, m_context).IsCustomized();
    // BuildFeatures fails only before it adds the first keyword, so the list stays empty and the
    // next Initialize tries a full build again.
    if (!BuildFeatures()) return E_FAIL;
    // Loaded once. The optional tells "not loaded yet" from "loaded", whatever the loader
    // returned; with no .cfg file the loader is called with a null path.
    if (!m_customizeFile) {
        const std::u16string config = GetDependentFileByExt(m_context, u".cfg");
        m_customizeFile.emplace(LoadDevmodeMergePolicy(config.empty() ? nullptr : config.c_str()));
    }
    m_initialized = true;
    return S_OK;
}

HRESULT CDeviceModelMgr::Rebind(BYTE mode, DWORD_PTR, DWORD_PTR)
{
    m_initialized = false;
    m_mode = mode;
    // Unlike Initialize this never builds. Without an earlier build it fails and leaves the
    // manager marked as not initialized.
    if (m_keywords.empty()) return E_FAIL;
    RebindModels();
    m_initialized = true;
    return S_OK;
}

void CDeviceModelMgr::RebindModels()
{
    // A helper that is not set is skipped, whereas the public DEVMODE and the plug-in parameter
    // are passed on even when null.
    if (m_helperPS) m_container.RebindPpdModel(m_helperPS);
    if (m_helperUni) m_container.RebindGpdModel(m_helperUni);
    m_container.RebindPublicModel(m_publicData);
    m_container.RebindPlugInModel(m_plugInParameter);
}

// The map takes ownership. For a keyword already present, try_emplace leaves the argument unmoved
// and the second object is destroyed when this method returns. The order of the Insert calls
// therefore decides which kind of feature wins.
void CDeviceModelMgr::Insert(const char* keyword, std::unique_ptr<CFeature> feature)
{
    // A failed allocation made no feature; a keyword already held keeps its first object.
    if (keyword && feature) m_features.try_emplace(keyword, std::move(feature));
}

// Works in two passes: first it settles the keyword list, plug-in features before core-only ones,
// then it creates the objects. Public and system features come last and get objects without being
// added to m_keywords, so EnumFeatures and the snapshots do not list them.
bool CDeviceModelMgr::BuildFeatures()
{
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
    // All three are required, so a manager with only a public DEVMODE cannot be built.
    if (!plugIn || !core || !m_description) return false;
    std::list<CDxdEntryHandle> entries;
    if (plugIn->EnumFeatureEntries(&entries) != S_OK) return false;
    const char** coreKeywords = nullptr;
    DWORD coreCount = 0;
    if (core->EnumFeatures(&coreKeywords, &coreCount) != S_OK) return false;
    // Makes the begin and end pointers equal when there is no list, so the searches and loops
    // below run over nothing.
    if (!coreKeywords) coreCount = 0;
    const char** coreEnd = coreKeywords + coreCount;

    // The plug-in features; a feature whose keyword map names a core feature this printer
    // lacks is dropped.
    const char* mapAttribute = m_container.IsUnidrv() ? kGpdKeywordMap : kPpdKeywordMap;
    std::vector<std::string_view> mappedCore;
    std::vector<std::pair<const char*, CDxdEntryHandle>> plugInFeatures;
    for (const CDxdEntryHandle& entry : entries) {
        const char* keyword = m_description->GetEntryValue(&entry);
        // An entry without a keyword could not be looked up later, so it is skipped.
        if (!keyword) continue;
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        // A failed read of the map attribute gives an empty text, which means that the feature
        // stands on its own and is kept.
        const std::string_view mapped =
            plugIn->GetFeatureAttributeOfEntry(&entry, mapAttribute, &type, &data, &size) == S_OK
                ? AttributeText(data, size)
                : std::string_view();
        // Suppose plug-in feature P maps to core feature C. If the core lists C, P is kept and C
        // is noted, so that it is not listed a second time. If the core does not list C, P gets
        // neither a keyword nor an object.
        if (!mapped.empty()) {
            const char** match =
                std::find_if(coreKeywords, coreEnd, [&](const char* name) { return name && mapped == name; });
            if (match == coreEnd) continue;
            mappedCore.push_back(*match);
        }
        // Stores the pointer, not a copy of the text, so the description's strings must live as
        // long as this list.
        m_keywords.push_back(keyword);
        plugInFeatures.emplace_back(keyword, entry);
    }

    // The core features that no plug-in feature maps, nor has the name of: a feature name names
    // one feature of the model, and the plug-in's answers for its own.
    m_coreOnlyStart = m_keywords.size();
    // m_coreOnlyStart is the index of the first core-only keyword: with three plug-in features it
    // is 3, and the names collected below follow from there.
    m_coreOnlyNames.clear();
    for (const char** name = coreKeywords; name != coreEnd; ++name) {
        if (!*name) continue;
        const std::string_view keyword = *name;
        // These names stay out of the keyword list and get no object from the core-only pass. A
        // read of one that has no object can still reach a PostScript core through CoreFallback.
        if (keyword == kResourceFeature || keyword.starts_with('%')) continue;
        if (std::find(mappedCore.begin(), mappedCore.end(), keyword) != mappedCore.end()) continue;
        if (std::any_of(plugInFeatures.begin(), plugInFeatures.end(),
                        [&](const auto& feature) { return keyword == feature.first; }))
            continue;
        m_coreOnlyNames.emplace_back(keyword);
        // Points into the string just stored, so m_coreOnlyNames must not move its strings when it
        // grows, and must not be changed while m_keywords is in use.
        m_keywords.push_back(m_coreOnlyNames.back().c_str());
    }

    // Plug-in features go in first, so they win over a core, public or system feature of the same
    // name.
    for (const auto& [keyword, entry] : plugInFeatures)
        Insert(keyword, CreatePlugInFeature(this, &m_container, keyword, entry));
    for (const std::string& name : m_coreOnlyNames) {
        // Running out of memory for one feature does not end the build. Its keyword stays in the
        // list, but FindFeature returns null for it.
        try {
            Insert(name.c_str(), std::make_unique<CFeature_GpdPpd>(this, &m_container, name.c_str(), false));
        } catch (const std::bad_alloc&) {
        }
    }
    AddPublicFeatures();
    // Last in order, so a system feature is added only where no other source has already supplied
    // that keyword.
    for (const char* keyword : kSystemFeatures)
        Insert(keyword, CreateSystemFeature(this, &m_container, keyword));
    return true;
}

// Runs in the first build and again in each later Initialize. Keywords already in the map are
// skipped, so repeated calls add just the missing ones.
void CDeviceModelMgr::AddPublicFeatures()
{
    CDeviceModel* model = m_container.GetModel(CDeviceModelContainer::kPublicModel);
    if (!model) return;
    const char** keywords = nullptr;
    DWORD count = 0;
    // No public model, or no field list from it, is not an error; there is simply nothing to add.
    if (model->EnumFeatures(&keywords, &count) != S_OK || !keywords) return;
    for (DWORD i = 0; i < count; ++i) {
        if (!keywords[i] || m_features.contains(std::string_view(keywords[i]))) continue;
        try {
            Insert(keywords[i],
                   std::make_unique<CFeature>(this, &m_container, keywords[i], CFeature::kPublic, false));
        } catch (const std::bad_alloc&) {
        }
    }
}

// Accepts a null keyword, which lets callers pass one on unchecked. The map keeps ownership of the
// returned object.
CFeature* CDeviceModelMgr::FindFeature(const char* keyword) const
{
    if (!keyword) return nullptr;
    const auto found = m_features.find(std::string_view(keyword));
    return found == m_features.end() ? nullptr : found->second.get();
}

// Gives the core model only for a PostScript core and only once initialization is complete. In
// other cases a read or write of a keyword without a feature object fails.
CDeviceModel* CDeviceModelMgr::CoreFallback()
{
    if (m_container.IsUnidrv() || !m_initialized) return nullptr;
    return m_container.GetModel(CDeviceModelContainer::kCoreModel);
}

// --- option reads ------------------------------------------------------------------------------

HRESULT CDeviceModelMgr::GetOption(const char* keyword, const char** option)
{
    // The feature object answers when there is one, and its failure is final: the core is asked
    // only when the keyword has no object.
    if (!keyword || !option) return E_FAIL;
    if (CFeature* feature = FindFeature(keyword)) return feature->GetOption(option);
    if (CDeviceModel* core = CoreFallback()) return core->GetOption(keyword, option);
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* keyword,
                                              const char** option)
{
    // Follows the same route as GetOption, but for the DEVMODE given by the caller instead of the
    // bound one.
    if (!keyword || !option) return E_FAIL;
    if (CFeature* feature = FindFeature(keyword)) return feature->GetOptionFromDevmode(devmode, size, option);
    if (CDeviceModel* core = CoreFallback())
        return core->GetOptionFromDevmode(devmode, size, keyword, option);
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionString(const std::string& keyword, std::string& option)
{
    const char* text = nullptr;
    // Any answer other than S_OK becomes E_FAIL with an empty string, so the caller's old text
    // does not survive a failed read.
    if (GetOption(keyword.c_str(), &text) != S_OK) {
        option.clear();
        return E_FAIL;
    }
    // A successful read without a text counts as an empty option, not as a failure.
    option = text ? text : "";
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionInt(const std::string& keyword, INT& value)
{
    const char* text = nullptr;
    if (GetOption(keyword.c_str(), &text) != S_OK) {
        value = 0;
        return E_FAIL;
    }
    // A text without leading digits gives 0 with S_OK, so a caller must look at the return value
    // to tell a failed read from a zero.
    value = LeadingInteger(text);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionW(const std::string& keyword, std::u16string& option)
{
    const char* text = nullptr;
    // Stricter than GetOptionString: a missing or empty text is a failure here, and the caller's
    // string is left as it was.
    if (GetOption(keyword.c_str(), &text) != S_OK || !text) return E_FAIL;
    std::u16string wide = Utf8ToWString(text);
    if (wide.empty()) return E_FAIL;
    option = std::move(wide);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureData(const std::string& keyword, PVOID buffer, DWORD* size)
{
    // No fallback here: the raw data of a keyword without a feature object cannot be read, even on
    // a PostScript core.
    CFeature* feature = FindFeature(keyword.c_str());
    return feature ? feature->GetData(buffer, size) : E_FAIL;
}

// --- option writes -----------------------------------------------------------------------------

HRESULT CDeviceModelMgr::SetOption(const char* keyword, const char* option, DWORD* result)
{
    // Only the keyword is checked; a null option is passed on to the feature or the core.
    if (!keyword) return E_FAIL;
    if (CFeature* feature = FindFeature(keyword)) return feature->SetOption(option, result);
    if (CDeviceModel* core = CoreFallback()) {
        // The core model takes a pair rather than two texts. The pair lives on the stack for this
        // call alone.
        const PRINT_FEATURE_OPTION pair{keyword, option};
        return core->SetOption(&pair, result);
    }
    return E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    // Does the same as SetOption, but hands the caller's own pair to the core without building a
    // new one.
    if (!pair || !pair->pszFeature) return E_FAIL;
    if (CFeature* feature = FindFeature(pair->pszFeature)) return feature->SetOption(pair->pszOption, result);
    if (CDeviceModel* core = CoreFallback()) return core->SetOption(pair, result);
    return E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionString(const std::string& keyword, const std::string& option)
{
    DWORD result = 0;
    // Reduces each failure to E_FAIL, while the integer and wide variants below return the code
    // they were given. All three drop the result value.
    return SetOption(keyword.c_str(), option.c_str(), &result) == S_OK ? S_OK : E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionInt(const std::string& keyword, INT value)
{
    DWORD result = 0;
    const std::string text = std::to_string(value);
    return SetOption(keyword.c_str(), text.c_str(), &result);
}

HRESULT CDeviceModelMgr::SetOptionW(const std::string& keyword, const std::u16string& option)
{
    const std::string text = WStringToUtf8(option);
    // An empty text cannot be set this way, and the same goes for a text whose conversion yields
    // nothing. SetOptionString does accept an empty option.
    if (text.empty()) return E_FAIL;
    DWORD result = 0;
    return SetOption(keyword.c_str(), text.c_str(), &result);
}

HRESULT CDeviceModelMgr::SetFeatureData(const std::string& keyword, const void* data, DWORD size)
{
    // Like GetFeatureData, works only for keywords that have a feature object.
    CFeature* feature = FindFeature(keyword.c_str());
    return feature ? feature->SetData(data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                             const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                             DWORD* result)
{
    // The feature of the first pair receives the complete list. With Copies first and Duplex
    // second, the Copies feature gets both pairs and the count 2. If the first keyword has no
    // object the call fails, with no try at the other pairs and no core fallback.
    if (!pairs || count == 0) return E_FAIL;
    CFeature* feature = FindFeature(pairs[0].pszFeature);
    if (!feature) return E_FAIL;
    return feature->SetOptionsInDevmode(devmode, size, resolveConflicts, pairs, count, written, result);
}

HRESULT CDeviceModelMgr::SetOptionsInDevmodeEx(DEVMODEW* devmode, DWORD size, const char* keyword,
                                               const char* option)
{
    // A list of one pair with conflict resolution off. The number written and the result are not
    // passed back to the caller.
    const PRINT_FEATURE_OPTION pair{keyword, option};
    DWORD written = 0;
    DWORD result = 0;
    return SetOptionsInDevmode(devmode, size, FALSE, &pair, 1, &written, &result);
}

// --- enumerations ------------------------------------------------------------------------------

HRESULT CDeviceModelMgr::EnumFeatures(const char*** keywords, DWORD* count)
{
    // Hands out the internal array without copying it. The caller must not free it, and a later
    // build that adds keywords can make the pointer stale.
    if (!keywords || !count) return E_INVALIDARG;
    *keywords = m_keywords.data();
    *count = static_cast<DWORD>(m_keywords.size());
    return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureNames(std::vector<std::string>& names)
{
    const char** keywords = nullptr;
    DWORD count = 0;
    if (EnumFeatures(&keywords, &count) != S_OK) return E_FAIL;
    // Appends without clearing the caller's vector. The entries need no null check, because
    // BuildFeatures takes in no null keyword.
    for (DWORD i = 0; i < count; ++i) names.emplace_back(keywords[i]);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureNameList(std::list<std::string>& names)
{
    const char** keywords = nullptr;
    DWORD count = 0;
    if (EnumFeatures(&keywords, &count) != S_OK) return E_FAIL;
    for (DWORD i = 0; i < count; ++i) names.emplace_back(keywords[i]);
    return S_OK;
}

HRESULT CDeviceModelMgr::EnumOptions(const char* keyword, const char*** options, DWORD* count,
                                     DWORD selection)
{
    if (!keyword || !options || !count) return E_INVALIDARG;
    // The options come from the feature object alone; the selection value goes through to it
    // unread.
    CFeature* feature = FindFeature(keyword);
    return feature ? feature->GetOptionList(options, count, selection) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionNames(const std::string& keyword, std::vector<std::string>& options,
                                        DWORD selection)
{
    const char** list = nullptr;
    DWORD count = 0;
    if (EnumOptions(keyword.c_str(), &list, &count, selection) != S_OK) return E_FAIL;
    // A null entry becomes an empty string instead of being dropped, so that in a vector which
    // started empty the positions still match those of the option array.
    for (DWORD i = 0; i < count; ++i) options.emplace_back(list[i] ? list[i] : "");
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionNameList(const std::string& keyword, std::list<std::string>& options,
                                           DWORD selection)
{
    const char** list = nullptr;
    DWORD count = 0;
    if (EnumOptions(keyword.c_str(), &list, &count, selection) != S_OK) return E_FAIL;
    // Keeps null entries as empty strings for the same reason as the vector variant.
    for (DWORD i = 0; i < count; ++i) options.emplace_back(list[i] ? list[i] : "");
    return S_OK;
}

INT CDeviceModelMgr::GetOptionIndex(const char* keyword, const char* option)
{
    CFeature* feature = FindFeature(keyword);
    const char** list = nullptr;
    DWORD count = 0;
    // With no feature or no options the answer is 0, which is also the index of the first option,
    // so 0 alone does not prove a match.
    if (!feature || feature->GetOptionList(&list, &count, 0) != S_OK || !list || count == 0) return 0;
    for (DWORD i = 0; i < count; ++i)
        if (option && list[i] && std::strcmp(list[i], option) == 0) return static_cast<INT>(i);
    // "Not found" is the number of options: with A and B in the list, B gives 1 and C gives 2. A
    // null option ends here too. Callers have to compare the index with the count before using it.
    return static_cast<INT>(count);
}

INT CDeviceModelMgr::GetOptionIndexString(const std::string& keyword, const std::string& option)
{
    return GetOptionIndex(keyword.c_str(), option.c_str());
}

INT CDeviceModelMgr::GetFeatureType(const char* keyword)
{
    CFeature* feature = FindFeature(keyword);
    // An unknown keyword gives type 0 rather than an error.
    return feature ? feature->GetFeatureType() : 0;
}

INT CDeviceModelMgr::GetFeatureTypeString(const std::string& keyword)
{
    return GetFeatureType(keyword.c_str());
}

INT CDeviceModelMgr::GetInputType(const char* keyword)
{
    CFeature* feature = FindFeature(keyword);
    // Unlike the feature type, the input type has a value of its own for an unknown keyword.
    return feature ? feature->GetInputType() : CFeature::kInputUnknown;
}

INT CDeviceModelMgr::GetInputTypeString(const std::string& keyword)
{
    return GetInputType(keyword.c_str());
}

// --- attributes --------------------------------------------------------------------------------

bool CDeviceModelMgr::ResolveAtReference(std::string& text)
{
    // A text that is not a reference counts as resolved and is left alone.
    if (!text.starts_with('@')) return true;
    std::list<std::string> results;
    // On failure the text keeps its "@" form. Several callers ignore the return value and pass the
    // reference on in that case.
    if (!EvaluateConstraintMacro(m_description, this, text.c_str(), "", &results)) return false;
    // Only the first value is used, so results a and b give a. A macro that succeeds without
    // values empties the text.
    text = results.empty() ? std::string() : results.front();
    return true;
}

HRESULT CDeviceModelMgr::GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    HRESULT answer = E_FAIL;
    // The plug-in is asked first, then the core, then the public model, and the first success ends
    // the search. If none succeeds, the caller gets the error of the last model asked, or E_FAIL
    // when there are no models.
    for (INT kind : {CDeviceModelContainer::kPlugInModel, CDeviceModelContainer::kCoreModel,
                     CDeviceModelContainer::kPublicModel}) {
        CDeviceModel* model = m_container.GetModel(kind);
        if (!model) continue;
        answer = model->GetGlobalAttribute(attribute, type, data, size);
        if (answer == S_OK) break;
    }
    return answer;
}

HRESULT CDeviceModelMgr::GetGlobalAttributeString(const std::string& attribute, std::string& value)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    const HRESULT answer = GetGlobalAttribute(attribute.c_str(), &type, &data, &size);
    if (answer != S_OK) return answer;
    // The attribute exists but is not narrow text, which is reported differently from a missing
    // attribute.
    if (type != kTypeText) return E_INVALIDARG;
    value = std::string(AttributeText(data, size));
    // The outcome is ignored on purpose of the contract here: an unresolved reference is returned
    // as written, with S_OK.
    ResolveAtReference(value);
    return S_OK;
}

HRESULT CDeviceModelMgr::BindTopLevelAccessor(const char* entryKeyword, CDDAttribute* accessor)
{
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    return plugIn ? plugIn->BindTopLevelAccessor(entryKeyword, accessor) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetFeatureAttribute(const char* keyword, const char* attribute, DWORD* type,
                                             PBYTE* data, DWORD* size)
{
    if (!keyword) return E_FAIL;
    if (CFeature* feature = FindFeature(keyword))
        return feature->GetFeatureAttribute(attribute, type, data, size);
    // Goes to the core model directly and not through CoreFallback, so attributes of a keyword
    // without an object can be read on a Unidrv core and before initialization has finished.
    CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
    return core ? core->GetFeatureAttribute(keyword, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetOptionAttribute(const char* keyword, const char* option, const char* attribute,
                                            DWORD* type, PBYTE* data, DWORD* size)
{
    if (!keyword) return E_FAIL;
    if (CFeature* feature = FindFeature(keyword))
        return feature->GetOptionAttribute(option, attribute, type, data, size);
    // Uses the same direct route to the core as GetFeatureAttribute.
    CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
    return core ? core->GetOptionAttribute(keyword, option, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::AppendActionTexts(CDDAttribute& accessor, const std::string& action,
                                           bool withActivePage, std::list<std::string>& values)
{
    std::string target;
    const HRESULT targetRead = accessor.GetAttributeValue("*Target:", &target);
    // For an option the target is required, and a failed read ends the call before anything is
    // appended. For a feature, which passes true for withActivePage, the call goes on without it.
    if (!withActivePage && targetRead != S_OK) return targetRead;
    ResolveAtReference(target);
    std::string activePage;
    if (withActivePage) {
        accessor.GetAttributeValue("*ActivePage:", &activePage);
        ResolveAtReference(activePage);
    }
    values.push_back(action);
    values.push_back(target);
    // The list gains two or three values in a fixed order: action, target and, only when it is not
    // empty, the active page. Callers tell the values apart by position.
    if (!activePage.empty()) values.push_back(activePage);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                                   std::list<std::string>& values)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    CFeature* feature = FindFeature(keyword.c_str());
    // A keyword without an object gets the core's plain text as one value. The special cases below
    // do not apply to it, and an "@" at the start is not resolved.
    if (!feature) {
        CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
        if (!core) return E_FAIL;
        const HRESULT answer =
            core->GetFeatureAttribute(keyword.c_str(), attribute.c_str(), &type, &data, &size);
        if (answer != S_OK) return answer;
        values.push_back(AttributeAsText(type, data, size));
        return S_OK;
    }
    if (IsCodeRangeAttribute(attribute)) {
        CDDAttribute accessor;
        // If the feature has a code range block, its resource strings are the whole answer, even
        // when there are none. Without such a block the attribute is read in the ordinary way
        // below.
        if (feature->BindAttributeAccessor("*CodeRange:", &accessor) == S_OK) {
            accessor.GetResourceStringsUtf8(attribute.c_str(), &values);
            return S_OK;
        }
    }
    const HRESULT answer = feature->GetFeatureAttribute(attribute.c_str(), &type, &data, &size);
    if (answer != S_OK) return answer;

    if (attribute == "*Action:") {
        const std::string action = AttributeAsText(type, data, size);
        // A simple action is a single value and is returned without resolving a reference.
        if (!OpensMenuOrDialog(action)) {
            values.push_back(action);
            return S_OK;
        }
        CDDAttribute accessor;
        // The accessor is bound to the action entry, because the target and the active page are
        // read from beneath it.
        const HRESULT bound = feature->BindAttributeAccessor("*Action:", &accessor);
        if (bound != S_OK) return bound;
        return AppendActionTexts(accessor, action, true, values);
    }
    if (attribute == "*Bitmap:" || attribute == "*Bitmap2:") {
        const std::string value = AttributeAsText(type, data, size);
        // Cut at the first equals sign: "LIB=pic" gives LIB and pic, and "a=b=c" gives a and b=c.
        // Without one the whole text is given twice, so callers can rely on two values. An "@" in
        // the second part stays unresolved.
        const size_t equals = value.find('=');
        if (equals == std::string::npos) {
            values.push_back(value);
            values.push_back(value);
        } else {
            values.push_back(value.substr(0, equals));
            values.push_back(value.substr(equals + 1));
        }
        return S_OK;
    }
    std::string text = AttributeAsText(type, data, size);
    // Written without asterisk and colon, unlike the other names tested here, and the comparison
    // is exact.
    if (attribute == "DefaultOption" && m_description) {
        DWORD dataTypeType = 0;
        PBYTE dataType = nullptr;
        DWORD dataTypeSize = 0;
        if (feature->GetFeatureAttribute("*DataType:", &dataTypeType, &dataType, &dataTypeSize) == S_OK) {
            const std::string dataTypeText(AttributeText(dataType, dataTypeSize));
            // The data type text must split into at least two parts with BYTE first. For other
            // types, or when that attribute is missing, the default stays the text read above.
            std::list<std::string> parts;
            // A byte array's default is its bytes, shown as hexadecimal.
            if (m_description->SplitList(dataTypeText.c_str(), &parts) && parts.size() >= 2 &&
                parts.front() == "BYTE" && data)
                text = BytesToHex(data, size);
        }
    }
    // A reference that cannot be resolved is still returned, in its "@" form.
    ResolveAtReference(text);
    values.push_back(std::move(text));
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                                  const std::string& attribute,
                                                  std::list<std::string>& values)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    // The two size attributes come as binary integers, so they are turned into decimal texts here
    // instead of going through AttributeAsText.
    if (attribute == "PaperDimension") {
        INT32 dimension[2];
        if (GetOptionAttribute(keyword.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size) !=
                S_OK ||
            !ReadInt32s(data, size, dimension, 2))
            return E_FAIL;
        values.push_back(std::to_string(dimension[0]));
        values.push_back(std::to_string(dimension[1]));
        return S_OK;
    }
    if (attribute == "ImageableArea") {
        INT32 area[4]; // left, top, right, bottom
        if (GetOptionAttribute(keyword.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size) !=
                S_OK ||
            !ReadInt32s(data, size, area, 4))
            return E_FAIL;
        // The order of the output differs from the stored one: top, bottom, right, left. Stored
        // values 10, 20, 200, 300 therefore come out as "20", "300", "200", "10".
        for (size_t i : {1, 3, 2, 0}) values.push_back(std::to_string(area[i]));
        return S_OK;
    }
    CFeature* feature = FindFeature(keyword.c_str());
    if (attribute == "*Action:") {
        // Without a feature object this is a success that adds nothing, so callers must check the
        // list as well as the return value.
        if (!feature) return S_OK;
        const HRESULT answer =
            feature->GetOptionAttribute(option.c_str(), attribute.c_str(), &type, &data, &size);
        if (answer != S_OK) return answer;
        const std::string action = AttributeAsText(type, data, size);
        if (!OpensMenuOrDialog(action)) {
            values.push_back(action);
            return S_OK;
        }
        CDDAttribute accessor;
        const HRESULT bound = feature->BindOptionAttributeAccessor(option.c_str(), "*Action:", &accessor);
        if (bound != S_OK) return bound;
        // An option's action has no active page, and here a missing target makes the call fail.
        return AppendActionTexts(accessor, action, false, values);
    }
    if (IsCodeRangeAttribute(attribute)) {
        if (!feature) return S_OK;
        CDDAttribute accessor;
        const HRESULT bound = feature->BindOptionAttributeAccessor(option.c_str(), "*CodeRange:", &accessor);
        // The answer of the binding is returned as it is. There is no second try with the plain
        // attribute, as there is for features.
        if (bound == S_OK) accessor.GetResourceStringsUtf8(attribute.c_str(), &values);
        return bound;
    }
    // The ordinary route, which may end in the core model for an unknown keyword. Whatever the
    // error was, the caller sees E_FAIL. Bitmap attributes also pass here and are not split.
    if (GetOptionAttribute(keyword.c_str(), option.c_str(), attribute.c_str(), &type, &data, &size) != S_OK)
        return E_FAIL;
    std::string text = AttributeAsText(type, data, size);
    ResolveAtReference(text);
    values.push_back(std::move(text));
    return S_OK;
}

// --- display names -----------------------------------------------------------------------------

LPCWSTR CDeviceModelMgr::WideName(DWORD type, const BYTE* data, DWORD size)
{
    if (!data) return nullptr;
    // Narrow text has to be converted, and the caller gets a bare pointer, so the converted string
    // is kept in m_wideNames. Asking again for the same text finds the stored string and adds
    // nothing.
    if (type == kTypeText) return m_wideNames.insert(Utf8ToWString(AttributeText(data, size))).first->c_str();
    // Other types are taken to be wide text already, and the pointer leads straight into the
    // attribute's data, so it lives only as long as that data.
    return reinterpret_cast<LPCWSTR>(data);
}

HRESULT CDeviceModelMgr::GetFeatureDisplayName(const char* keyword, LPCWSTR* name)
{
    if (!keyword || !name) return E_INVALIDARG;
    CFeature* feature = FindFeature(keyword);
    if (!feature) return E_FAIL;
    DWORD type = kTypeWideText;
    PBYTE data = nullptr;
    DWORD size = 0;
    const HRESULT answer = feature->GetFeatureAttribute("DisplayName", &type, &data, &size);
    if (answer != S_OK) return answer;
    // A success without data is turned into a failure, so S_OK goes with a name that was really
    // read.
    if (!data) return E_FAIL;
    *name = WideName(type, data, size);
    return S_OK;
}

HRESULT CDeviceModelMgr::GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name)
{
    // All three pointers are required. A missing argument is E_INVALIDARG, while an unknown
    // keyword is E_FAIL.
    if (!keyword || !option || !name) return E_INVALIDARG;
    CFeature* feature = FindFeature(keyword);
    if (!feature) return E_FAIL;
    DWORD type = kTypeWideText;
    PBYTE data = nullptr;
    DWORD size = 0;
    const HRESULT answer = feature->GetOptionAttribute(option, "DisplayName", &type, &data, &size);
    if (answer != S_OK) return answer;
    // Applies the same rule as for feature names: no data means no success.
    if (!data) return E_FAIL;
    *name = WideName(type, data, size);
    return S_OK;
}

bool CDeviceModelMgr::GetFeatureDisplayNameW(const std::string& keyword, std::u16string& name)
{
    LPCWSTR text = nullptr;
    // Copies the text, so the caller does not depend on how long the pointer lives. On failure the
    // name is left unchanged.
    if (GetFeatureDisplayName(keyword.c_str(), &text) != S_OK || !text) return false;
    name = text;
    return true;
}

bool CDeviceModelMgr::GetOptionDisplayNameW(const std::string& keyword, const std::string& option,
                                            std::u16string& name)
{
    LPCWSTR text = nullptr;
    // Behaves as the feature variant does, with a copy on success and an untouched name on
    // failure.
    if (GetOptionDisplayName(keyword.c_str(), option.c_str(), &text) != S_OK || !text) return false;
    name = text;
    return true;
}

// --- snapshots ---------------------------------------------------------------------------------

std::unique_ptr<CSettingsSnapshot> CDeviceModelMgr::CreateSettingsSnapshot()
{
    auto snapshot = std::make_unique<CSettingsSnapshot>();
    // Walks the keyword list, so public and system features that are not in that list are not part
    // of a snapshot.
    for (const char* keyword : m_keywords) {
        const char* option = nullptr;
        // A setting that cannot be read is left out instead of being saved as empty, so a restore
        // will not touch it.
        if (GetOption(keyword, &option) == S_OK) (*snapshot)[keyword] = option ? option : "";
    }
    return snapshot;
}

void CDeviceModelMgr::RestoreSettingsSnapshot(const CSettingsSnapshot& snapshot)
{
    for (const auto& [keyword, option] : snapshot) {
        std::string current;
        // Writes only what differs from the snapshot or cannot be read at present, which spares
        // needless sets. The outcome of each write is ignored, so one failure does not stop the
        // rest.
        if (GetOptionString(keyword, current) != S_OK || current != option) SetOptionString(keyword, option);
    }
}

// --- settings transfer -------------------------------------------------------------------------

HRESULT CDeviceModelMgr::TransferSettings(HANDLE printer, INT kind)
{
    constexpr INT kFavorite = 5;
    std::u16string name;
    // GetOptionW also fails on an empty name, so a favorite without a name is not saved in the
    // public and core models.
    if (kind == kFavorite && GetOptionW("SettingName", name) == S_OK) {
        for (INT model : {CDeviceModelContainer::kPublicModel, CDeviceModelContainer::kCoreModel})
            if (CDeviceModel* m = m_container.GetModel(model)) m->SaveFavoriteSettings(printer, name);
    }
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    // This comes after the favorite has been saved, so E_FAIL does not mean that nothing was
    // stored.
    if (!plugIn) return E_FAIL;
    // What the plug-in model answers is not passed on; S_OK says only that there was a model to
    // ask.
    plugIn->TransferSettings(printer, kind);
    return S_OK;
}

void CDeviceModelMgr::TransferSettings(HANDLE printer, INT kind, bool stateFlag, bool resetFlag)
{
    constexpr INT kFavorite = 5;
    std::u16string name;
    if (kind == kFavorite && GetOptionW("SettingName", name) == S_OK) {
        // The counterpart of the saving overload: the public and core models load the named
        // favorite before the plug-in model does its own transfer.
        for (INT model : {CDeviceModelContainer::kPublicModel, CDeviceModelContainer::kCoreModel})
            if (CDeviceModel* m = m_container.GetModel(model)) m->LoadFavoriteSettings(printer, name);
    }
    if (CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel))
        plugIn->TransferSettingsEx(printer, kind);
    // Runs after the models have taken over their settings, so the defaults are applied on top of
    // the loaded values.
    ApplyTransferDefaults(kind, resetFlag);
    // The flag can only be raised here. A later transfer with false leaves it raised.
    if (stateFlag) m_stateFlag = true;
    SetTransferKind(kind);
}

// --- sources and plain fields ------------------------------------------------------------------

void CDeviceModelMgr::SetContext(HANDLE printer)
{
    // Stores the handle and nothing more. The plug-in model and the customize check received
    // theirs in the first build and are not told about a change.
    if (printer != m_context) m_context = printer;
}

HANDLE CDeviceModelMgr::GetContext()
{
    return m_context;
}

CDeviceDescription_PlugIn* CDeviceModelMgr::GetPlugInDescription()
{
    return m_description;
}

bool CDeviceModelMgr::GetStateFlag()
{
    return m_stateFlag;
}

DEVMODEW* CDeviceModelMgr::GetPublicData()
{
    return m_publicData;
}

const CDevmodeMergePolicyPtr* CDeviceModelMgr::GetCustomizeFile()
{
    // Null until a first build has got past its features. After that it points at the member
    // itself, which the manager keeps, and the policy inside may still be empty.
    return m_customizeFile ? &*m_customizeFile : nullptr;
}

IPrintCoreHelperPS* CDeviceModelMgr::GetCoreHelperPS()
{
    return m_helperPS;
}

IPrintCoreHelperUni* CDeviceModelMgr::GetCoreHelperUni()
{
    return m_helperUni;
}

// No setting identifier is served here; the settings-interface kind of manager serves them.
HRESULT CDeviceModelMgr::SetDdmIntValue(DEVMODEW*, DWORD, WORD, INT32)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetDdmIntValue(DEVMODEW*, DWORD, WORD, INT32*)
{
    // The output parameter is not written, so callers must not use it after the failure. The same
    // holds for the other getters in this group.
    return E_FAIL;
}

HRESULT CDeviceModelMgr::SetDdmData(DEVMODEW*, DWORD, WORD, const CHAR*, DWORD)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetDdmDataNode(DEVMODEW*, DWORD, WORD, LPCWSTR*)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetDdmData(DEVMODEW*, DWORD, WORD, CHAR*, DWORD*)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::SetDdmLogFontW(WORD, LOGFONTW)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::SetDdmLogFontA(WORD, LOGFONTA)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetDdmLogFontW(WORD, LOGFONTW*)
{
    return E_FAIL;
}

HRESULT CDeviceModelMgr::GetDdmLogFontA(WORD, LOGFONTA*)
{
    return E_FAIL;
}

// Leaves the list as it is, which fits the answers around it: no identifier is offered and none is
// served.
void CDeviceModelMgr::GetSupportedIds(std::list<WORD>&) {}

DWORD CDeviceModelMgr::GetDdmDataType(WORD, INT*)
{
    return 0;
}

bool CDeviceModelMgr::GetDdmValueList(WORD, std::list<INT32>&)
{
    return false;
}

INT CDeviceModelMgr::GetTransferKind()
{
    return m_transferKind;
}

BYTE CDeviceModelMgr::GetMode()
{
    return m_mode;
}

bool CDeviceModelMgr::IsDevmodeEmulation()
{
    std::string option;
    if (GetOptionString("DevmodeEmulation", option) != S_OK) option.clear();
    // An explicit Off wins over the policy. Other values, and an option that cannot be read, leave
    // the decision to the policy: with formdbMode 1 the answer is true, and with another mode or
    // no policy it is false, even if the option says On.
    if (option == "Off") return false;
    const CDevmodeMergePolicy* policy = GetMergePolicy();
    return policy && policy->formdbMode == 1;
}

CNqdInfo* CDeviceModelMgr::GetAuxObject()
{
    // Null until the first Initialize creates it. The manager keeps ownership, and later calls
    // return the same object.
    return m_nqdInfo.get();
}

bool CDeviceModelMgr::IsCustomizeLoaded()
{
    // Worked out once in the first full build; rebinding does not check again.
    return m_customized;
}

// --- fonts -------------------------------------------------------------------------------------

HRESULT CDeviceModelMgr::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    // Font substitution belongs to the core model, while the device font calls below ask the
    // plug-in model.
    CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
    return core ? core->GetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    CDeviceModel* core = m_container.GetModel(CDeviceModelContainer::kCoreModel);
    return core ? core->SetFontSubstitution(trueTypeFont, deviceFont) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetDeviceFontNames(std::vector<std::string>& names)
{
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    const char** fonts = nullptr;
    DWORD count = 0;
    if (!plugIn || plugIn->EnumDeviceFonts(&fonts, &count) != S_OK) return E_FAIL;
    // A success without an array counts as an empty list. Null entries become empty strings and
    // the caller's existing names are kept.
    for (DWORD i = 0; fonts && i < count; ++i) names.emplace_back(fonts[i] ? fonts[i] : "");
    return S_OK;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                PBYTE* data, DWORD* size)
{
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    return plugIn ? plugIn->GetDeviceFontAttribute(font, attribute, type, data, size) : E_FAIL;
}

HRESULT CDeviceModelMgr::GetDeviceFontAttributeString(const std::string& font, const std::string& attribute,
                                                      std::vector<std::string>& values)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    const HRESULT answer = GetDeviceFontAttribute(font.c_str(), attribute.c_str(), &type, &data, &size);
    if (answer != S_OK) return answer;
    // Appends one text as it was read; a leading "@" is not resolved here, in contrast to feature
    // and option attributes.
    values.push_back(AttributeAsText(type, data, size));
    return S_OK;
}

HRESULT CDeviceModelMgr::GetDeviceFontSubstitute(const std::string& font, std::list<std::u16string>& names)
{
    CDeviceModel* plugIn = m_container.GetModel(CDeviceModelContainer::kPlugInModel);
    if (!plugIn) return E_FAIL;
    CDDAttribute accessor;
    if (plugIn->BindDeviceFontChildAccessor(font.c_str(), "*SubstFont:", &accessor) != S_OK) return E_FAIL;
    // The accessor stands on the font's substitute entry, and the names come from the resource
    // strings its identifiers refer to. The list may gain nothing although the call succeeds,
    // because only the binding is checked.
    accessor.GetResourceStrings("*rcNameID:", &names);
    return S_OK;
}

std::unique_ptr<ICstHandler> CDeviceModelMgr::ReleaseConstraintHandler()
{
    // Ownership goes to the caller and the manager is left without a handler until
    // AdoptConstraintHandler gives it one.
    return std::move(m_constraints);
}

void CDeviceModelMgr::AdoptConstraintHandler(std::unique_ptr<ICstHandler> handler)
{
    // Destroys the handler held so far, if there is one. A null argument is allowed and leaves the
    // manager without a handler.
    m_constraints = std::move(handler);
}

} // namespace Zqpf
