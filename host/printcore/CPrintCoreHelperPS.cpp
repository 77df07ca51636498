#include "host/printcore/CPrintCoreHelperPS.h"

#include "framework/foundation/strings.h"

#include "platform/msxml.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

namespace plvcore {

namespace {

// The core's own features, after the PPD's.
struct CCoreOnlyFeature
{
    const char* keyword;
    std::vector<const char*> options;
    WORD defaultOption;
};
const std::vector<CCoreOnlyFeature>& CoreOnlyFeatures()
{
    static const std::vector<CCoreOnlyFeature> features{
        {"%PagePerSheet", {"1", "2", "4", "6", "8", "9", "16"}, 0},
        {"%MetafileSpooling", {"True", "False"}, 0},
    };
    return features;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The options that a constraint's choice names: that one, or (empty) all but the "off" ones.
std::vector<WORD> ConstrainedOptions(const CCoreFeature& feature, const std::string& choice)
{
    std::vector<WORD> out;
    for (size_t o = 0; o < feature.options.size(); ++o) {
        const std::string& keyword = feature.options[o].keyword;
        const bool off =
            EqualsNoCase(keyword, "None") || EqualsNoCase(keyword, "Off") || EqualsNoCase(keyword, "False");
        if (choice.empty() ? !off : keyword == choice) out.push_back(static_cast<WORD>(o));
    }
    return out;
}

// Points to micrometres, rounded; a value beyond what 32 bits hold (or not a number) is 0.
LONG Micrometres(float points)
{
    const double value = std::round(static_cast<double>(points) * 25400.0 / 72.0);
    return value > -2147483648.0 && value < 2147483647.0 ? static_cast<LONG>(value) : 0;
}

std::vector<BYTE> Longs(std::initializer_list<LONG> values)
{
    std::vector<BYTE> bytes(values.size() * sizeof(LONG));
    size_t at = 0;
    for (LONG v : values) {
        std::memcpy(bytes.data() + at, &v, sizeof(v));
        at += sizeof(v);
    }
    return bytes;
}

} // namespace

CPrintCoreHelperPS* CPrintCoreHelperPS::Open(const std::string& path, std::string* error)
{
    try {
        std::string why;
        std::unique_ptr<CPpdFile> ppd = CPpdFile::Open(path, why);
        if (!ppd) {
            if (error) *error = why;
            return nullptr;
        }
        return Create(std::move(ppd), error);
    } catch (const std::bad_alloc&) {
        if (error) *error = path + ": out of memory";
        return nullptr;
    }
}

CPrintCoreHelperPS* CPrintCoreHelperPS::FromBytes(std::span<const BYTE> bytes, std::string* error)
{
    try {
        std::string why;
        std::unique_ptr<CPpdFile> ppd = CPpdFile::Parse(bytes, why);
        if (!ppd) {
            if (error) *error = why;
            return nullptr;
        }
        return Create(std::move(ppd), error);
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
}

CPrintCoreHelperPS* CPrintCoreHelperPS::Create(std::unique_ptr<CPpdFile> ppd, std::string* error)
{
    CReleasePtr<CPrintCoreHelperPS> helper(new CPrintCoreHelperPS(std::move(ppd)));
    std::string why;
    if (!helper->Build(why)) {
        if (error) *error = why;
        return nullptr;
    }
    return helper.release();
}

CPrintCoreHelperPS::CPrintCoreHelperPS(std::unique_ptr<CPpdFile> ppd) : m_ppd(std::move(ppd)) {}

CPrintCoreHelperPS::~CPrintCoreHelperPS() = default;

bool CPrintCoreHelperPS::Build(std::string& error)
{
    std::vector<CCoreFeature> features;
    std::vector<int> ppdOption;
    std::set<std::string_view> keywords;
    const std::vector<CPpdOption>& options = m_ppd->Options();
    for (size_t i = 0; i < options.size(); ++i) {
        const CPpdOption& source = options[i];
        if (source.choices.empty() || !keywords.insert(source.keyword).second) continue;
        if (source.choices.size() > kCoreMaxOptions) {
            error = "the PPD option " + source.keyword + " has more than " + std::to_string(kCoreMaxOptions) +
                    " choices";
            return false;
        }
        CCoreFeature feature;
        feature.keyword = source.keyword;
        feature.displayName = source.text;
        for (size_t c = 0; c < source.choices.size(); ++c) {
            feature.options.push_back({source.choices[c].keyword, source.choices[c].text});
            if (source.choices[c].keyword == source.defaultChoice)
                feature.defaultOption = static_cast<WORD>(c);
        }
        features.push_back(std::move(feature));
        ppdOption.push_back(static_cast<int>(i));
    }
    for (const CCoreOnlyFeature& own : CoreOnlyFeatures()) {
        CCoreFeature feature;
        feature.keyword = own.keyword;
        for (const char* option : own.options) feature.options.push_back({option, {}});
        feature.defaultOption = own.defaultOption;
        features.push_back(std::move(feature));
        ppdOption.push_back(-1);
    }
    if (features.size() > kCoreMaxFeatures) {
        error = "the PPD has more than " + std::to_string(kCoreMaxFeatures - CoreOnlyFeatures().size()) +
                " options";
        return false;
    }

    std::map<std::string_view, size_t> index;
    for (size_t f = 0; f < features.size(); ++f) index.emplace(features[f].keyword, f);
    std::vector<CCoreConstraint> constraints;
    for (const CPpdConstraint& c : m_ppd->Constraints()) {
        const auto a = index.find(c.option1);
        const auto b = index.find(c.option2);
        // A constraint on an option the PPD does not define constrains nothing.
        if (a == index.end() || b == index.end() || a->second == b->second) continue;
        for (WORD oa : ConstrainedOptions(features[a->second], c.choice1)) {
            for (WORD ob : ConstrainedOptions(features[b->second], c.choice2)) {
                if (constraints.size() >= kPpdMaxConstraintPairs) {
                    error = "the PPD's constraints cover more than " +
                            std::to_string(kPpdMaxConstraintPairs) + " pairs of choices";
                    return false;
                }
                constraints.push_back({static_cast<WORD>(a->second), oa, static_cast<WORD>(b->second), ob});
            }
        }
    }

    std::set<std::u16string> deviceFonts;
    for (const std::string& font : m_ppd->Fonts()) deviceFonts.insert(Zqpf::Utf8ToWString(font));
    m_ppdOption = std::move(ppdOption);
    auto table = std::make_unique<CCoreOptionTable>(std::move(features), std::move(constraints));
    const CCoreOptionTable* view = table.get();
    m_settings = std::make_unique<CCoreSettings>(
        std::move(table), kPostScriptCorePart, std::vector<CFontSubstitution>{}, std::move(deviceFonts),
        [this, view](const CSelection& selection) {
            std::vector<std::pair<std::string, std::string>> marked;
            for (size_t f = 0; f < selection.size(); ++f) {
                if (m_ppdOption[f] < 0) continue;
                const CCoreFeature& feature = view->Feature(f);
                marked.emplace_back(feature.keyword, feature.options[selection[f]].keyword);
            }
            return m_ppd->CountConflicts(marked) > 0;
        });
    return true;
}

HRESULT CPrintCoreHelperPS::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintCoreHelper || iid == IID_IPrintCoreHelperPS) {
        *object = static_cast<IPrintCoreHelperPS*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintCoreHelperPS::AddRef()
{
    return ++m_references;
}

ULONG CPrintCoreHelperPS::Release()
{
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CPrintCoreHelperPS::GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option)
{
    return GuardHelperCall([&] { return m_settings->GetOption(devmode, size, feature, option); });
}

HRESULT CPrintCoreHelperPS::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                       const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                       DWORD* result)
{
    return GuardHelperCall([&] {
        return m_settings->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
    });
}

HRESULT CPrintCoreHelperPS::EnumFeatures(LPCSTR** features, DWORD* count)
{
    return GuardHelperCall([&] { return m_settings->EnumFeatures(features, count); });
}

HRESULT CPrintCoreHelperPS::EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count)
{
    return GuardHelperCall([&] { return m_settings->EnumOptions(feature, options, count); });
}

HRESULT CPrintCoreHelperPS::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    return GuardHelperCall([&] { return m_settings->GetFontSubstitution(trueTypeFont, deviceFont); });
}

HRESULT CPrintCoreHelperPS::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    return GuardHelperCall([&] { return m_settings->SetFontSubstitution(trueTypeFont, deviceFont); });
}

HRESULT CPrintCoreHelperPS::CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    return MsxmlCreateInstance(clsid, outer, iid, object);
}

HRESULT CPrintCoreHelperPS::Answer(const std::string& key, DWORD type, std::vector<BYTE> bytes,
                                   DWORD* outType, PBYTE* data, DWORD* size)
{
    auto it = m_answers.find(key);
    if (it == m_answers.end()) it = m_answers.emplace(key, std::move(bytes)).first;
    *outType = type;
    *data = it->second.data();
    *size = static_cast<DWORD>(it->second.size());
    return S_OK;
}

HRESULT CPrintCoreHelperPS::AnswerText(const std::string& key, const std::string& text, DWORD* type,
                                       PBYTE* data, DWORD* size)
{
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return Answer(key, kADT_ASCII, std::move(bytes), type, data, size);
}

HRESULT CPrintCoreHelperPS::AnswerWide(const std::string& key, const std::string& text, DWORD* type,
                                       PBYTE* data, DWORD* size)
{
    const std::u16string wide = Zqpf::Utf8ToWString(text);
    std::vector<BYTE> bytes((wide.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(WCHAR));
    return Answer(key, kADT_UNICODE, std::move(bytes), type, data, size);
}

HRESULT CPrintCoreHelperPS::GetBaseAttribute(LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    return GuardHelperCall([&]() -> HRESULT {
        if (!attribute || !*attribute || !type || !data || !size) return E_INVALIDARG;
        std::string value;
        if (!m_ppd->FindAttribute(attribute, value)) return E_INVALIDARG;
        const std::string key = std::string("\n") + attribute;
        DWORD number = 0;
        const char* end = value.data() + value.size();
        const auto parsed = std::from_chars(value.data(), end, number);
        if (!value.empty() && value.front() != '-' && value.front() != '+' && parsed.ec == std::errc() &&
            parsed.ptr == end) {
            std::vector<BYTE> bytes(sizeof(number));
            std::memcpy(bytes.data(), &number, sizeof(number));
            return Answer(key, kADT_DWORD, std::move(bytes), type, data, size);
        }
        return AnswerText(key, value, type, data, size);
    });
}

HRESULT CPrintCoreHelperPS::GetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                                DWORD* size)
{
    return GuardHelperCall([&] { return DoGetFeatureAttribute(feature, attribute, type, data, size); });
}

HRESULT CPrintCoreHelperPS::DoGetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                                  DWORD* size)
{
    if (!feature || !attribute || !type || !data || !size) return E_INVALIDARG;
    const CCoreOptionTable& table = m_settings->Table();
    const int f = table.FindFeature(feature);
    if (f < 0) return E_INVALIDARG;
    const CCoreFeature& entry = table.Feature(static_cast<size_t>(f));
    const std::string key = std::string(feature) + "\n\n" + attribute;
    const std::string_view name = attribute;
    if (name == "DefaultOption")
        return AnswerText(key, entry.options[entry.defaultOption].keyword, type, data, size);
    const int p = m_ppdOption[static_cast<size_t>(f)];
    if (p < 0) return E_INVALIDARG;
    const CPpdOption& option = m_ppd->Options()[static_cast<size_t>(p)];
    if (name == "DisplayName")
        return AnswerWide(key, option.text.empty() ? option.keyword : option.text, type, data, size);
    if (name == "OpenGroupType") return AnswerText(key, option.group, type, data, size);
    if (name == "OpenUIType") return AnswerText(key, option.uiType, type, data, size);
    return E_INVALIDARG;
}

HRESULT CPrintCoreHelperPS::GetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type,
                                               PBYTE* data, DWORD* size)
{
    return GuardHelperCall(
        [&] { return DoGetOptionAttribute(feature, option, attribute, type, data, size); });
}

HRESULT CPrintCoreHelperPS::DoGetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type,
                                                 PBYTE* data, DWORD* size)
{
    if (!feature || !option || !attribute || !type || !data || !size) return E_INVALIDARG;
    const CCoreOptionTable& table = m_settings->Table();
    const int f = table.FindFeature(feature);
    if (f < 0 || m_ppdOption[static_cast<size_t>(f)] < 0) return E_INVALIDARG;
    const int o = table.FindOption(static_cast<size_t>(f), option);
    if (o < 0) return E_INVALIDARG;
    const CCoreOption& choice = table.Feature(static_cast<size_t>(f)).options[static_cast<size_t>(o)];
    const std::string key = std::string(feature) + "\n" + option + "\n" + attribute;
    const std::string_view name = attribute;
    if (name == "DisplayName")
        return AnswerWide(key, choice.displayName.empty() ? choice.keyword : choice.displayName, type, data,
                          size);
    const std::string_view keyword = feature;
    if ((keyword == "PageSize" || keyword == "PageRegion") &&
        (name == "PaperDimension" || name == "ImageableArea")) {
        for (const CPpdPageSize& page : m_ppd->PageSizes()) {
            if (page.name != choice.keyword) continue;
            if (name == "PaperDimension")
                return Answer(key, kADT_SIZE, Longs({Micrometres(page.width), Micrometres(page.length)}),
                              type, data, size);
            return Answer(key, kADT_RECT,
                          Longs({Micrometres(page.left), Micrometres(page.top), Micrometres(page.right),
                                 Micrometres(page.bottom)}),
                          type, data, size);
        }
    }
    return E_INVALIDARG;
}

} // namespace plvcore
