/*
 * Turns a parsed GPD into a printer helper that answers option, font and enumeration calls. Open
 * and FromText parse into a CGpdFile and hand it to Create, which turns keywords into indexes for
 * an option table and converts the font entries to UTF-16. The constructor passes both to
 * m_settings, which does the work behind the option and font methods. A write through m_settings
 * comes back into FollowPaper, which looks up the chosen paper in m_gpd by the same indexes, so
 * the table and m_gpd must keep one order of features and options.
 */
#include "host/printcore/CPrintCoreHelperUni.h"

#include "host/printcore/paper_fields.h"

#include "framework/foundation/strings.h"

#include "platform/msxml.h"

#include <algorithm>
#include <map>

namespace plvcore {

CPrintCoreHelperUni* CPrintCoreHelperUni::Open(const std::string& path, std::string* error)
{
    // Parsing and building the tables can run out of memory, so bad_alloc becomes a null result
    // just as a parse failure does. *error is written only on failure, and error itself may be
    // null.
    try {
        CGpdFile gpd;
        std::string why;
        if (!ReadGpdFile(path, gpd, why)) {
            if (error) *error = why;
            return nullptr;
        }
        return Create(std::move(gpd));
    } catch (const std::bad_alloc&) {
        if (error) *error = path + ": out of memory";
        return nullptr;
    }
}

CPrintCoreHelperUni* CPrintCoreHelperUni::FromText(std::string_view text, std::string* error)
{
    try {
        CGpdFile gpd;
        std::string why;
        if (!ParseGpd(text, gpd, why)) {
            if (error) *error = why;
            return nullptr;
        }
        return Create(std::move(gpd));
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return nullptr;
    }
}

CPrintCoreHelperUni* CPrintCoreHelperUni::Create(CGpdFile gpd)
{
    // The keys are views into gpd.features, so gpd must stay unmoved until the last lookup; it is
    // moved only in the return. emplace keeps the first of two features with one keyword.
    std::map<std::string_view, size_t> featureIndex;
    for (size_t f = 0; f < gpd.features.size(); ++f) featureIndex.emplace(gpd.features[f].keyword, f);
    // Gives the option's position, or options.size(), one past the last valid index, when the
    // keyword is absent.
    const auto optionIndex = [&](size_t f, const std::string& keyword) {
        const std::vector<CGpdOption>& options = gpd.features[f].options;
        for (size_t o = 0; o < options.size(); ++o)
            if (options[o].keyword == keyword) return o;
        return options.size();
    };

    std::vector<CCoreFeature> features;
    std::vector<CCoreConstraint> constraints;
    for (size_t f = 0; f < gpd.features.size(); ++f) {
        const CGpdFeature& source = gpd.features[f];
        CCoreFeature feature;
        feature.keyword = source.keyword;
        feature.displayName = source.name;
        feature.defaultOption = static_cast<WORD>(optionIndex(f, source.defaultOption));
        for (size_t o = 0; o < source.options.size(); ++o) {
            feature.options.push_back({source.options[o].keyword, source.options[o].name});
            // The reader has checked that every constraint names an existing option.
            for (const auto& [otherFeature, otherOption] : source.options[o].constraints) {
                const size_t g = featureIndex.at(otherFeature);
                // A constraint is stored as four indexes: if option 1 of feature 4 names option 2
                // of feature 6, the entry is {4, 1, 6, 2}. The table adds the reverse direction
                // itself.
                constraints.push_back({static_cast<WORD>(f), static_cast<WORD>(o), static_cast<WORD>(g),
                                       static_cast<WORD>(optionIndex(g, otherOption))});
            }
        }
        features.push_back(std::move(feature));
    }
    auto table = std::make_unique<CCoreOptionTable>(std::move(features), std::move(constraints));

    std::vector<CFontSubstitution> substitutions;
    std::set<std::u16string> deviceFonts;
    for (const CGpdFontSubstitution& s : gpd.fonts) {
        substitutions.push_back({Zqpf::Utf8ToWString(s.trueTypeFont), Zqpf::Utf8ToWString(s.deviceFont)});
        deviceFonts.insert(substitutions.back().deviceFont);
    }
    return new CPrintCoreHelperUni(std::move(gpd), std::move(table), std::move(substitutions),
                                   std::move(deviceFonts));
}

// The hook captures this, so the object must stay at one address, which holds because Create makes
// it with new and hands out a pointer. m_gpd is declared before m_settings, so it is built first
// and destroyed last.
CPrintCoreHelperUni::CPrintCoreHelperUni(CGpdFile gpd, std::unique_ptr<CCoreOptionTable> table,
                                         std::vector<CFontSubstitution> substitutions,
                                         std::set<std::u16string> deviceFonts)
    : m_gpd(std::move(gpd)),
      m_settings(std::move(table), kUnidrvCorePart, std::move(substitutions), std::move(deviceFonts), {}, {},
                 [this](DEVMODEW* devmode, DWORD size, const CSelection& before, const CSelection& after,
                        std::span<const BYTE>) { FollowPaper(devmode, size, before, after); })
{
}

void CPrintCoreHelperUni::FollowPaper(DEVMODEW* devmode, DWORD size, const CSelection& before,
                                      const CSelection& after) const
{
    const int feature = m_settings.Table().FindFeature("PaperSize");
    if (feature < 0) return;
    const size_t f = static_cast<size_t>(feature);
    // A selection too short to hold the feature counts as no change; the length tests come first
    // so that the indexing stays in range.
    if (f >= after.size() || f >= before.size() || before[f] == after[f]) return;
    const CGpdOption& option = m_gpd.features[f].options[after[f]];
    // These values serve a paper that FindStandardPaper does not know; a known one replaces both,
    // whatever *Name the GPD gives it.
    SHORT code = DMPAPER_USER;
    std::u16string formName = Zqpf::Utf8ToWString(option.name.empty() ? option.keyword : option.name);
    if (const CStandardPaper* standard = FindStandardPaper(option.keyword)) {
        code = standard->code;
        formName = standard->formName;
    }
    // Zero means that no size is known. It stays when the option has no PageDimensions, or when
    // the master units or the pair cannot be read.
    INT32 width = 0, length = 0;
    long long unitsX = 0, unitsY = 0;
    for (const CGpdAttribute& attribute : option.attributes) {
        long long x = 0, y = 0;
        if (attribute.keyword != "PageDimensions" || !GetGpdMasterUnits(m_gpd, unitsX, unitsY) ||
            !ParseGpdPair(attribute.value, x, y))
            continue;
        // Master units to tenths of a millimetre: 254 tenths an inch.
        width = static_cast<INT32>(std::min<long long>(x * 254 / unitsX, INT32_MAX));
        length = static_cast<INT32>(std::min<long long>(y * 254 / unitsY, INT32_MAX));
    }
    WritePublicPaper(devmode, size, code, width, length, formName);
}

CPrintCoreHelperUni::~CPrintCoreHelperUni() = default;

HRESULT CPrintCoreHelperUni::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPrintCoreHelper || iid == IID_IPrintCoreHelperUni) {
        *object = static_cast<IPrintCoreHelperUni*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CPrintCoreHelperUni::AddRef()
{
    return ++m_references;
}

ULONG CPrintCoreHelperUni::Release()
{
    // The count is kept in a local because m_references no longer exists once delete this has run.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CPrintCoreHelperUni::GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option)
{
    return PlvGuardHresult([&] { return m_settings.GetOption(devmode, size, feature, option); });
}

HRESULT CPrintCoreHelperUni::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                        const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                        DWORD* result)
{
    return PlvGuardHresult([&] {
        return m_settings.SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
    });
}

HRESULT CPrintCoreHelperUni::EnumFeatures(LPCSTR** features, DWORD* count)
{
    return PlvGuardHresult([&] { return m_settings.EnumFeatures(features, count); });
}

HRESULT CPrintCoreHelperUni::EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count)
{
    return PlvGuardHresult([&] { return m_settings.EnumOptions(feature, options, count); });
}

HRESULT CPrintCoreHelperUni::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    return PlvGuardHresult([&] { return m_settings.GetFontSubstitution(trueTypeFont, deviceFont); });
}

HRESULT CPrintCoreHelperUni::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    return PlvGuardHresult([&] { return m_settings.SetFontSubstitution(trueTypeFont, deviceFont); });
}

// The context argument is left unnamed because it has no influence on the object that is created.
HRESULT CPrintCoreHelperUni::CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    return MsxmlCreateInstance(clsid, outer, iid, object);
}

} // namespace plvcore
