/*
 * Builds a table of features and options from a parsed PPD and answers a print core's questions
 * about it through reference-counted interface methods. A static factory parses the PPD and runs
 * the build step, which has to succeed before the other calls because they go through the settings
 * object it creates. Ordinary options pass to that settings object, which calls back here to ask
 * whether choices conflict and to keep the public paper fields in step. The custom page size is
 * handled here: callers see text, the settings hold five LONGs. Texts and attribute bytes handed
 * out by pointer are kept in members so that they outlive the call.
 */
#include "host/printcore/CPrintCoreHelperPS.h"

#include "host/printcore/paper_fields.h"

#include "framework/foundation/strings.h"

#include "platform/msxml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

namespace plvcore {

static_assert(kPpdMaxChoices <= kCoreMaxOptions, "every option the file may give fits the table");

namespace {

// The core's own features, after the PPD's.
struct CCoreOnlyFeature
{
    // Starts with "%", which sets these features apart from the PPD's keywords.
    const char* keyword;
    std::vector<const char*> options;
    // An index into options: 0 makes "1" the default for "%PagePerSheet" and "True" the default
    // for "%MetafileSpooling".
    WORD defaultOption;
};
const std::vector<CCoreOnlyFeature>& CoreOnlyFeatures()
{
    // Built once, at the first call. Build also uses its size to work out how many of the table's
    // places are left to the PPD.
    static const std::vector<CCoreOnlyFeature> features{
        {"%PagePerSheet", {"1", "2", "4", "6", "8", "9", "16"}, 0},
        {"%MetafileSpooling", {"True", "False"}, 0},
    };
    return features;
}

// Folds ASCII letters only, so the result does not depend on the locale. Bytes outside A to Z have
// to match exactly.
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
    // With options None, Left and Right, an empty choice gives 1 and 2, and the choice "None"
    // gives 0. A choice that the feature does not have gives an empty list, so the constraint then
    // adds no pairs.
    std::vector<WORD> out;
    for (size_t o = 0; o < feature.options.size(); ++o) {
        const std::string& keyword = feature.options[o].keyword;
        const bool off =
            EqualsNoCase(keyword, "None") || EqualsNoCase(keyword, "Off") || EqualsNoCase(keyword, "False");
        // The "off" test ignores case, but a choice named by the constraint has to match its
        // keyword exactly.
        if (choice.empty() ? !off : keyword == choice) out.push_back(static_cast<WORD>(o));
    }
    return out;
}

// Points to micrometres, rounded; a value beyond what 32 bits hold (or not a number) is 0.
LONG Micrometres(float points)
{
    // There are 72 points and 25400 micrometres to the inch: 595 points give 209902.78, which
    // rounds to 209903.
    const double value = std::round(static_cast<double>(points) * 25400.0 / 72.0);
    // Both comparisons are false for a NaN, so it takes the 0 branch. Converting a value outside
    // the range of the integer type would be undefined, hence the test before the cast.
    return value > -2147483648.0 && value < 2147483647.0 ? static_cast<LONG>(value) : 0;
}

// A pseudo-feature that carries the custom dimensions as text. It is not in the feature table, so
// GetOption and SetOptions have to pick it out before the settings object sees it.
constexpr const char* kCustomSizeValue = "%CustomPageSize";
// The "PageSize" choice that selects the custom size; the dimensions themselves travel under
// kCustomSizeValue.
constexpr const char* kCustomSizeOption = "CustomPageSize";
// The choice libcups adds to "PageSize" for a PPD that allows custom page sizes.
constexpr const char* kCupsCustomChoice = "Custom";
constexpr const char16_t* kCustomFormName = u"Custom Page Size";
// A direction's position here is the number kept in the fifth stored LONG, so reordering the list
// would change the meaning of values already stored.
constexpr const char* kFeedDirections[] = {"LongEdge", "ShortEdge", "LongEdgeFlip", "ShortEdgeFlip"};
constexpr LONG kDefaultFeedDirection = 1; // "ShortEdge"
// The custom size in the core part: width, height, width offset, height offset in hundredths
// of a point, then the feed direction.
constexpr size_t kCustomValueCount = 5;
// 20 bytes with a four-byte LONG. Value areas of another length are refused by CheckCustomValues
// and ignored by FollowPaper.
constexpr size_t kCustomValueBytes = kCustomValueCount * sizeof(LONG);

// Rounds instead of truncating because a float seldom holds a decimal exactly: 595.28 has to
// become 59528 even if it is stored slightly below that.
LONG Hundredths(float points)
{
    return static_cast<LONG>(std::lround(static_cast<double>(points) * 100.0));
}

// Hundredths of a point to micrometres (rounded).
LONG HundredthsToMicrometres(LONG hundredths)
{
    // A hundredth of a point is 254/72 micrometres, so 59500 gives 209903, the same as Micrometres
    // gives for 595 points.
    return static_cast<LONG>(std::llround(static_cast<double>(hundredths) * 254.0 / 72.0));
}

// Copies the bytes, so the span needs no particular alignment. Bytes after the last whole LONG are
// dropped, and callers that index the result have to be sure of the length first.
std::vector<LONG> LoadLongs(std::span<const BYTE> bytes)
{
    std::vector<LONG> values(bytes.size() / sizeof(LONG));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(LONG));
    return values;
}

// The inverse of LoadLongs, in the machine's own byte order. It also lays out the size and
// rectangle answers.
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

// Returns null on failure, with the reason in error if the caller gave one. On success the caller
// owns the helper and gives it up with Release. Running out of memory is reported in the same way
// as a bad file.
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

// Works as Open does, but on a PPD already in memory, so its out-of-memory message has no path to
// name.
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
    // The smart pointer disposes of a half-built helper if Build fails or throws; release() hands
    // the finished one to the caller.
    CReleasePtr<CPrintCoreHelperPS> helper(new CPrintCoreHelperPS(std::move(ppd)));
    std::string why;
    if (!helper->Build(why)) {
        if (error) *error = why;
        return nullptr;
    }
    return helper.release();
}

// Leaves m_settings unset. Until Build has succeeded, the option and attribute methods have
// nothing to work on.
CPrintCoreHelperPS::CPrintCoreHelperPS(std::unique_ptr<CPpdFile> ppd) : m_ppd(std::move(ppd)) {}

CPrintCoreHelperPS::~CPrintCoreHelperPS() = default;

// Gathers features, constraints, fonts and custom-size defaults in local variables and moves them
// into the members at the end, after the limits have been checked. A refusal returns false with a
// message, and Create then discards the helper.
bool CPrintCoreHelperPS::Build(std::string& error)
{
    std::vector<CCoreFeature> features;
    std::vector<int> ppdOption;
    // The views point into the strings of m_ppd's options, which stay unchanged while the loop
    // runs.
    std::set<std::string_view> keywords;
    const std::vector<CPpdOption>& options = m_ppd->Options();
    for (size_t i = 0; i < options.size(); ++i) {
        const CPpdOption& source = options[i];
        // The first option with a given keyword wins. The test for no choices comes first, so an
        // empty option does not claim its keyword and a later one with choices can still be used.
        if (source.choices.empty() || !keywords.insert(source.keyword).second) continue;
        if (source.choices.size() > kCoreMaxOptions) {
            error = "the PPD option " + source.keyword + " has more than " + std::to_string(kCoreMaxOptions) +
                    " choices";
            return false;
        }
        CCoreFeature feature;
        feature.keyword = source.keyword;
        feature.displayName = source.text;
        const bool pageSize = source.keyword == "PageSize" && m_ppd->CustomSize().supported;
        for (size_t c = 0; c < source.choices.size(); ++c) {
            // The core names the custom page size as the PostScript core does.
            const bool custom = pageSize && source.choices[c].keyword == kCupsCustomChoice;
            feature.options.push_back(
                {custom ? kCustomSizeOption : source.choices[c].keyword, source.choices[c].text});
            // Compares the PPD's own keyword, not the renamed one, so a default of "Custom" still
            // finds its choice. Without a match, defaultOption keeps its initial value.
            if (source.choices[c].keyword == source.defaultChoice)
                feature.defaultOption = static_cast<WORD>(c);
        }
        features.push_back(std::move(feature));
        // Grows in step with features: entry f gives the PPD option behind table feature f.
        // Skipped options make the two numberings differ, so one index cannot stand in for the
        // other.
        ppdOption.push_back(static_cast<int>(i));
    }
    for (const CCoreOnlyFeature& own : CoreOnlyFeatures()) {
        CCoreFeature feature;
        feature.keyword = own.keyword;
        for (const char* option : own.options) feature.options.push_back({option, {}});
        feature.defaultOption = own.defaultOption;
        features.push_back(std::move(feature));
        // -1 marks a feature with no PPD option behind it. Conflict checks pass over it, and most
        // attribute requests refuse it.
        ppdOption.push_back(-1);
    }
    if (features.size() > kCoreMaxFeatures) {
        // The limit covers the core's own features too, so the message takes their number off and
        // names what is left for the PPD.
        error = "the PPD has more than " + std::to_string(kCoreMaxFeatures - CoreOnlyFeatures().size()) +
                " options";
        return false;
    }

    // The keys are views into the features' keywords, so features must not be changed or moved
    // until the last lookup, the one for "PageSize" below.
    std::map<std::string_view, size_t> index;
    for (size_t f = 0; f < features.size(); ++f) index.emplace(features[f].keyword, f);
    std::vector<CCoreConstraint> constraints;
    for (const CPpdConstraint& c : m_ppd->Constraints()) {
        const auto a = index.find(c.option1);
        const auto b = index.find(c.option2);
        // A constraint on an option the PPD does not define constrains nothing.
        if (a == index.end() || b == index.end() || a->second == b->second) continue;
        // Expands a constraint into pairs of single options: two choices on one side and three on
        // the other give six entries. An empty choice on either side stands for all of that
        // feature's options that are not "off".
        for (WORD oa : ConstrainedOptions(features[a->second], c.choice1)) {
            for (WORD ob : ConstrainedOptions(features[b->second], c.choice2)) {
                // Tested before each addition, because a few constraints without named choices can
                // multiply into a very long list.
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

    // The custom page size starts as the PPD's default page size, within the PPD's ranges.
    CCoreSettings::CValueArea values;
    const CPpdCustomSize& custom = m_ppd->CustomSize();
    if (custom.supported) {
        // The minimums remain in use if there is no "PageSize" feature or no page carries the name
        // of its default choice.
        float width = custom.parameters[0].minimum, length = custom.parameters[1].minimum;
        const auto pageSize = index.find("PageSize");
        if (pageSize != index.end()) {
            const CCoreFeature& feature = features[pageSize->second];
            for (const CPpdPageSize& page : m_ppd->PageSizes()) {
                if (page.name != feature.options[feature.defaultOption].keyword) continue;
                // Clamping keeps the starting size within the limits that CheckCustomValues
                // applies. A default page wider than the custom maximum, for instance, starts at
                // that maximum.
                width = std::clamp(page.width, custom.parameters[0].minimum, custom.parameters[0].maximum);
                length = std::clamp(page.length, custom.parameters[1].minimum, custom.parameters[1].maximum);
            }
        }
        // The order has to match what CheckCustomValues, DecodeCustomSize and
        // CustomSizeMicrometres read: width, length, the two offsets, then the feed direction.
        const std::vector<BYTE> defaults =
            Longs({Hundredths(width), Hundredths(length), Hundredths(custom.parameters[2].minimum),
                   Hundredths(custom.parameters[3].minimum), kDefaultFeedDirection});
        values.defaults = defaults;
        // The settings object calls back into this helper, which owns it, so the captured pointer
        // stays good for as long as the settings exist.
        values.check = [this](std::span<const BYTE> bytes) { return CheckCustomValues(bytes); };
    }

    // Set before the settings object is made, since that object's conflict callback reads it.
    m_ppdOption = std::move(ppdOption);
    auto table = std::make_unique<CCoreOptionTable>(std::move(features), std::move(constraints));
    // Taken before the table's ownership moves. The table itself stays at the same address, so the
    // callback can use this pointer even while m_settings is not yet assigned.
    const CCoreOptionTable* view = table.get();
    m_settings = std::make_unique<CCoreSettings>(
        std::move(table), kPostScriptCorePart, std::vector<CFontSubstitution>{}, std::move(deviceFonts),
        [this, view](const CSelection& selection) {
            // Turns table indices back into the keywords the PPD model knows. The core's own
            // features are left out, and "CustomPageSize" becomes "Custom" again, undoing the
            // renaming done while the table was built.
            std::vector<std::pair<std::string, std::string>> marked;
            for (size_t f = 0; f < selection.size(); ++f) {
                if (m_ppdOption[f] < 0) continue;
                const CCoreFeature& feature = view->Feature(f);
                const std::string& choice = feature.options[selection[f]].keyword;
                const bool custom = feature.keyword == "PageSize" && choice == kCustomSizeOption;
                marked.emplace_back(feature.keyword, custom ? kCupsCustomChoice : choice);
            }
            return m_ppd->CountConflicts(marked) > 0;
        },
        std::move(values),
        [this](DEVMODEW* devmode, DWORD size, const CSelection& before, const CSelection& after,
               std::span<const BYTE> bytes) { FollowPaper(devmode, size, before, after, bytes); });
    return true;
}

// All accepted ids yield the same interface pointer, with a reference added for the caller. An
// unknown id sets the result to null.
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
    // The count is copied to a local because no member may be read after the object has deleted
    // itself.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT CPrintCoreHelperPS::GetOption(const DEVMODEW* devmode, DWORD size, LPCSTR feature, LPCSTR* option)
{
    // "%CustomPageSize" is answered from the stored dimensions, and other names, null included, go
    // on to the settings object.
    return PlvGuardHresult([&] {
        if (feature && std::string_view(feature) == kCustomSizeValue)
            return GetCustomOption(devmode, size, option);
        return m_settings->GetOption(devmode, size, feature, option);
    });
}

HRESULT CPrintCoreHelperPS::SetOptions(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                       const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                       DWORD* result)
{
    return PlvGuardHresult([&] {
        return SetOptionsWithCustomSize(devmode, size, resolveConflicts, pairs, count, written, result);
    });
}

// Limits go through the same rounding to hundredths as the stored values, so a size equal to a
// limit passes: with a minimum of 72 points, 7200 is accepted and 7199 is not. The length is
// tested first because five values are indexed below.
bool CPrintCoreHelperPS::CheckCustomValues(std::span<const BYTE> bytes) const
{
    if (bytes.size() != kCustomValueBytes) return false;
    const std::vector<LONG> values = LoadLongs(bytes);
    const CPpdCustomSize& custom = m_ppd->CustomSize();
    for (size_t i = 0; i < 4; ++i)
        if (values[i] < Hundredths(custom.parameters[i].minimum) ||
            values[i] > Hundredths(custom.parameters[i].maximum))
            return false;
    // DecodeCustomSize uses this value as an index into kFeedDirections without a test of its own.
    return values[4] >= 0 && values[4] < LONG(std::size(kFeedDirections));
}

// Reads text such as "595 842 0 0 ShortEdge" into 59500, 84200, 0, 0, 1. On any failure it returns
// false and leaves out untouched.
bool CPrintCoreHelperPS::EncodeCustomSize(std::string_view text, std::vector<BYTE>& out) const
{
    if (!m_ppd->CustomSize().supported) return false;
    std::vector<std::string_view> words;
    // Splits at spaces only. Runs of spaces, and spaces at either end, produce no empty words.
    while (!text.empty()) {
        const size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // The last word has no space after it; find then gives npos, which the minimum turns into
        // the end of the text.
        const size_t end = std::min(text.find(' '), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    if (words.size() != kCustomValueCount) return false;
    std::vector<LONG> values(kCustomValueCount, 0);
    for (size_t i = 0; i < 4; ++i) {
        // A number of points with at most two decimals.
        const std::string_view word = words[i];
        const size_t point = word.find('.');
        const std::string_view whole = word.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : word.substr(point + 1);
        // Six whole digits keep the result within 32 bits: 999999.99 becomes 99999999. Forms
        // without digits on one side of the point, such as ".5" and "5.", are refused.
        if (whole.empty() || whole.size() > 6 || fraction.size() > 2 ||
            (point != std::string_view::npos && fraction.empty()))
            return false;
        LONG units = 0, decimals = 0;
        const auto parsedWhole = std::from_chars(whole.data(), whole.data() + whole.size(), units);
        // Parsing stops at the first character that is not a digit, so the end is compared to
        // refuse "12a". A leading minus does parse, hence the test for negative numbers.
        if (parsedWhole.ec != std::errc() || parsedWhole.ptr != whole.data() + whole.size() || units < 0)
            return false;
        if (!fraction.empty()) {
            const auto parsed = std::from_chars(fraction.data(), fraction.data() + fraction.size(), decimals);
            if (parsed.ec != std::errc() || parsed.ptr != fraction.data() + fraction.size() || decimals < 0)
                return false;
            // A single decimal counts tenths: "612.5" gives 61250, while "612.05" gives 61205.
            if (fraction.size() == 1) decimals *= 10;
        }
        values[i] = units * 100 + decimals;
    }
    const auto direction = std::find(std::begin(kFeedDirections), std::end(kFeedDirections), words[4]);
    if (direction == std::end(kFeedDirections)) return false;
    values[4] = static_cast<LONG>(direction - std::begin(kFeedDirections));
    std::vector<BYTE> bytes(kCustomValueBytes);
    std::memcpy(bytes.data(), values.data(), kCustomValueBytes);
    // The range test comes last, on the encoded bytes, so text input meets the same limits as
    // values the settings object checks.
    if (!CheckCustomValues(bytes)) return false;
    out = std::move(bytes);
    return true;
}

// Writes the form that EncodeCustomSize reads. It needs five values that have passed
// CheckCustomValues, since it indexes them and the direction names directly.
std::string CPrintCoreHelperPS::DecodeCustomSize(std::span<const BYTE> bytes) const
{
    const std::vector<LONG> values = LoadLongs(bytes);
    std::string text;
    for (size_t i = 0; i < 4; ++i) {
        text += std::to_string(values[i] / 100);
        // Trailing zeros are dropped but a leading one is kept: 59528 gives "595.28", 59550 gives
        // "595.5", 59505 gives "595.05" and 59500 gives "595".
        if (const LONG decimals = values[i] % 100; decimals != 0) {
            text += '.';
            text += char('0' + decimals / 10);
            if (decimals % 10 != 0) text += char('0' + decimals % 10);
        }
        text += ' ';
    }
    return text + kFeedDirections[values[4]];
}

// Uses the first two values only, so the bytes have to hold at least two LONGs.
void CPrintCoreHelperPS::CustomSizeMicrometres(std::span<const BYTE> bytes, LONG& width, LONG& length) const
{
    const std::vector<LONG> values = LoadLongs(bytes);
    width = HundredthsToMicrometres(values[0]);
    length = HundredthsToMicrometres(values[1]);
}

// Refuses the request if the PPD allows no custom size or the values cannot be read. The text is
// stored in m_texts, so the returned pointer outlives the call, and an equal text reuses its
// entry.
HRESULT CPrintCoreHelperPS::GetCustomOption(const DEVMODEW* devmode, DWORD size, LPCSTR* option)
{
    if (!option || !m_ppd->CustomSize().supported) return E_INVALIDARG;
    std::vector<BYTE> values;
    if (!m_settings->ReadValues(devmode, size, values)) return E_INVALIDARG;
    *option = m_texts.emplace(DecodeCustomSize(values)).first->c_str();
    return S_OK;
}

// Separates the "%CustomPageSize" pair from the ordinary ones, so that the settings object
// receives the dimensions as bytes together with the remaining options in a single call.
HRESULT CPrintCoreHelperPS::SetOptionsWithCustomSize(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                     const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                     DWORD* written, DWORD* result)
{
    if (count > 0 && !pairs) return E_INVALIDARG;
    std::vector<PRINT_FEATURE_OPTION> options;
    const char* customSize = nullptr;
    for (DWORD i = 0; i < count; ++i) {
        if (pairs[i].pszFeature && std::string_view(pairs[i].pszFeature) == kCustomSizeValue) {
            if (!pairs[i].pszOption) return E_INVALIDARG;
            customSize = pairs[i].pszOption; // a later pair wins
        } else {
            options.push_back(pairs[i]);
        }
    }
    // With no custom size among the pairs, the caller's own array is passed on unchanged.
    if (!customSize)
        return m_settings->SetOptions(devmode, size, resolveConflicts, pairs, count, written, result);
    std::vector<BYTE> values;
    // Encoded before the settings object is called, so malformed text fails without the devmode
    // being touched.
    if (!EncodeCustomSize(customSize, values)) return E_INVALIDARG;
    const HRESULT answer =
        m_settings->SetOptionsAndValues(devmode, size, resolveConflicts, options.data(),
                                        static_cast<DWORD>(options.size()), written, result, values);
    // The settings object received only the ordinary pairs. On S_OK the caller's full count is
    // reported instead: three pairs, one of them the custom size, count as 3.
    if (answer == S_OK && written) *written = count;
    return answer;
}

// Called back by the settings object with the selections before and after a change, to bring the
// devmode's public paper fields into line with "PageSize".
void CPrintCoreHelperPS::FollowPaper(DEVMODEW* devmode, DWORD size, const CSelection& before,
                                     const CSelection& after, std::span<const BYTE> values) const
{
    // m_settings is still null while the settings object is being constructed; a call made then
    // ends here without writing.
    const int feature = m_settings ? m_settings->Table().FindFeature("PageSize") : -1;
    if (feature < 0) return;
    const size_t f = static_cast<size_t>(feature);
    if (f >= after.size() || f >= before.size()) return;
    const CCoreOption& choice = m_settings->Table().Feature(f).options[after[f]];
    // Tenths of a millimetre, rounded.
    const auto tenths = [](LONG micrometres) { return static_cast<INT32>((micrometres + 50) / 100); };
    // Handled before the comparison of old and new choices, because the dimensions can change
    // while the choice stays at "CustomPageSize".
    if (choice.keyword == kCustomSizeOption) {
        if (values.size() != kCustomValueBytes) return;
        LONG width = 0, length = 0;
        CustomSizeMicrometres(values, width, length);
        WritePublicPaper(devmode, size, kPostScriptCustomPaper, tenths(width), tenths(length),
                         kCustomFormName);
        return;
    }
    // A change to some other feature leaves the public paper fields as they are.
    if (before[f] == after[f]) return;
    // A size missing from the standard papers is written as a user-defined one under its display
    // name, or its keyword if that is empty. A standard paper replaces both code and name below.
    SHORT code = DMPAPER_USER;
    std::u16string formName =
        Zqpf::Utf8ToWString(choice.displayName.empty() ? choice.keyword : choice.displayName);
    if (const CStandardPaper* standard = FindStandardPaper(choice.keyword)) {
        code = standard->code;
        formName = standard->formName;
    }
    INT32 width = 0, length = 0;
    for (const CPpdPageSize& page : m_ppd->PageSizes()) {
        if (page.name != choice.keyword) continue;
        // Converted in two steps: 595 points become 209903 micrometres and then 2099 tenths of a
        // millimetre.
        width = tenths(Micrometres(page.width));
        length = tenths(Micrometres(page.length));
    }
    WritePublicPaper(devmode, size, code, width, length, formName);
}

// Answers for the "CustomPageSize" choice. The output pointers are used untested, since
// DoGetOptionAttribute has already checked them.
HRESULT CPrintCoreHelperPS::GetCustomSizeAttribute(const std::string& key, std::string_view name, DWORD* type,
                                                   PBYTE* data, DWORD* size)
{
    const CPpdCustomSize& custom = m_ppd->CustomSize();
    // The answers that follow the current settings are made again at every request.
    const auto current = [&](DWORD kind, std::vector<BYTE> bytes) {
        // Replaces the bytes kept under this key, unlike Answer, which keeps the first ones. A
        // pointer from an earlier request for the same key therefore holds only until the next
        // one.
        m_answers[key] = std::move(bytes);
        *type = kind;
        *data = m_answers[key].data();
        *size = static_cast<DWORD>(m_answers[key].size());
        return S_OK;
    };
    if (name == "ParamCustomPageSize") {
        std::vector<BYTE> bytes(CUSTOMPARAM_MAX * sizeof(CUSTOMSIZEPARAM));
        for (DWORD i = 0; i < CUSTOMPARAM_MAX; ++i) {
            const CPpdCustomSize::CParameter& parameter = custom.parameters[i];
            // The orientation limits are plain numbers and are copied as they are; the other
            // parameters are lengths in points and need converting.
            const bool length = i != CUSTOMPARAM_ORIENTATION;
            const CUSTOMSIZEPARAM record{parameter.order,
                                         length ? Micrometres(parameter.minimum) : LONG(parameter.minimum),
                                         length ? Micrometres(parameter.maximum) : LONG(parameter.maximum)};
            std::memcpy(bytes.data() + i * sizeof record, &record, sizeof record);
        }
        return Answer(key, kADT_CUSTOMSIZEPARAMS, std::move(bytes), type, data, size);
    }
    // "*HWMargins" gives left, bottom, right, top.
    const LONG left = Micrometres(custom.margins[0]), bottom = Micrometres(custom.margins[1]);
    const LONG right = Micrometres(custom.margins[2]), top = Micrometres(custom.margins[3]);
    // The margins are rearranged into a rectangle's order: left, top, right, bottom.
    if (name == "HWMargins")
        return Answer(key, kADT_RECT, Longs({left, top, right, bottom}), type, data, size);
    if (name == "MaxMediaWidth" || name == "MaxMediaHeight") {
        // Negative lengths become 0 first, as the cast to an unsigned type would turn them into
        // huge values.
        const DWORD value = static_cast<DWORD>(std::max<LONG>(
            0, Micrometres(name == "MaxMediaWidth" ? custom.maxMediaWidth : custom.maxMediaHeight)));
        std::vector<BYTE> bytes(sizeof value);
        std::memcpy(bytes.data(), &value, sizeof value);
        return Answer(key, kADT_DWORD, std::move(bytes), type, data, size);
    }
    if (name == "PaperDimension" || name == "ImageableArea") {
        std::vector<BYTE> values;
        if (!m_settings->ReadValues(nullptr, 0, values)) return E_INVALIDARG;
        LONG width = 0, length = 0;
        CustomSizeMicrometres(values, width, length);
        if (name == "PaperDimension") return current(kADT_SIZE, Longs({width, length}));
        // Heights are measured from the bottom edge, so the top margin is subtracted from the
        // length. A sheet of 612 by 792 points with margins of 12 points gives left 4233, top
        // 275167, right 211667 and bottom 4233.
        return current(kADT_RECT, Longs({left, length - top, width - right, bottom}));
    }
    return E_INVALIDARG;
}

HRESULT CPrintCoreHelperPS::EnumFeatures(LPCSTR** features, DWORD* count)
{
    return PlvGuardHresult([&] { return m_settings->EnumFeatures(features, count); });
}

HRESULT CPrintCoreHelperPS::EnumOptions(LPCSTR feature, LPCSTR** options, DWORD* count)
{
    return PlvGuardHresult([&] { return m_settings->EnumOptions(feature, options, count); });
}

HRESULT CPrintCoreHelperPS::GetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR* deviceFont)
{
    return PlvGuardHresult([&] { return m_settings->GetFontSubstitution(trueTypeFont, deviceFont); });
}

HRESULT CPrintCoreHelperPS::SetFontSubstitution(LPCWSTR trueTypeFont, LPCWSTR deviceFont)
{
    return PlvGuardHresult([&] { return m_settings->SetFontSubstitution(trueTypeFont, deviceFont); });
}

HRESULT CPrintCoreHelperPS::CreateInstanceOfMSXMLObject(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    return MsxmlCreateInstance(clsid, outer, iid, object);
}

// The first bytes stored under a key stay, and later ones for it are dropped, so pointers already
// handed out remain valid. This suits only values that do not change while the helper lives. The
// type is not stored, so a key has to be used with one type throughout.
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
    // The reported size includes the closing zero: "A4" takes three bytes.
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return Answer(key, kADT_ASCII, std::move(bytes), type, data, size);
}

HRESULT CPrintCoreHelperPS::AnswerWide(const std::string& key, const std::string& text, DWORD* type,
                                       PBYTE* data, DWORD* size)
{
    const std::u16string wide = Zqpf::Utf8ToWString(text);
    // Zero-filled with room for one more character, which leaves the terminator in place: "A4"
    // takes six bytes, terminator included.
    std::vector<BYTE> bytes((wide.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(bytes.data(), wide.data(), wide.size() * sizeof(WCHAR));
    return Answer(key, kADT_UNICODE, std::move(bytes), type, data, size);
}

HRESULT CPrintCoreHelperPS::GetBaseAttribute(LPCSTR attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    return PlvGuardHresult([&]() -> HRESULT {
        if (!attribute || !*attribute || !type || !data || !size) return E_INVALIDARG;
        std::string value;
        if (!m_ppd->FindAttribute(attribute, value)) return E_INVALIDARG;
        // The leading line break keeps these keys apart from those for features and options, which
        // begin with the feature's name.
        const std::string key = std::string("\n") + attribute;
        DWORD number = 0;
        const char* end = value.data() + value.size();
        const auto parsed = std::from_chars(value.data(), end, number);
        // A value becomes a DWORD only if all of it is an unsigned number that fits: "600" is
        // numeric, while "600dpi", "-1", an empty value and "4294967296" are returned as text.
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
    return PlvGuardHresult([&] { return DoGetFeatureAttribute(feature, attribute, type, data, size); });
}

HRESULT CPrintCoreHelperPS::DoGetFeatureAttribute(LPCSTR feature, LPCSTR attribute, DWORD* type, PBYTE* data,
                                                  DWORD* size)
{
    if (!feature || !attribute || !type || !data || !size) return E_INVALIDARG;
    const CCoreOptionTable& table = m_settings->Table();
    const int f = table.FindFeature(feature);
    if (f < 0) return E_INVALIDARG;
    const CCoreFeature& entry = table.Feature(static_cast<size_t>(f));
    // The doubled line break leaves an empty place where DoGetOptionAttribute puts the option's
    // name, so the two kinds of key differ.
    const std::string key = std::string(feature) + "\n\n" + attribute;
    const std::string_view name = attribute;
    // Answered from the table before the PPD option is looked up, so the core's own features have
    // it too. It also gives the renamed "CustomPageSize" where that is the default.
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
    return PlvGuardHresult(
        [&] { return DoGetOptionAttribute(feature, option, attribute, type, data, size); });
}

HRESULT CPrintCoreHelperPS::DoGetOptionAttribute(LPCSTR feature, LPCSTR option, LPCSTR attribute, DWORD* type,
                                                 PBYTE* data, DWORD* size)
{
    if (!feature || !option || !attribute || !type || !data || !size) return E_INVALIDARG;
    const CCoreOptionTable& table = m_settings->Table();
    const int f = table.FindFeature(feature);
    // The core's own features have no option attributes, as no PPD option stands behind them.
    if (f < 0 || m_ppdOption[static_cast<size_t>(f)] < 0) return E_INVALIDARG;
    const int o = table.FindOption(static_cast<size_t>(f), option);
    if (o < 0) return E_INVALIDARG;
    const CCoreOption& choice = table.Feature(static_cast<size_t>(f)).options[static_cast<size_t>(o)];
    const std::string key = std::string(feature) + "\n" + option + "\n" + attribute;
    const std::string_view name = attribute;
    // Comes before the custom-size branch, so the "CustomPageSize" choice gets its display name in
    // the same way as the others.
    if (name == "DisplayName")
        return AnswerWide(key, choice.displayName.empty() ? choice.keyword : choice.displayName, type, data,
                          size);
    const std::string_view keyword = feature;
    if (keyword == "PageSize" && choice.keyword == kCustomSizeOption)
        return GetCustomSizeAttribute(key, name, type, data, size);
    // "PageRegion" choices are looked up by name among the same page sizes. A choice without a
    // page entry falls through to E_INVALIDARG.
    if ((keyword == "PageSize" || keyword == "PageRegion") &&
        (name == "PaperDimension" || name == "ImageableArea")) {
        for (const CPpdPageSize& page : m_ppd->PageSizes()) {
            if (page.name != choice.keyword) continue;
            if (name == "PaperDimension")
                return Answer(key, kADT_SIZE, Longs({Micrometres(page.width), Micrometres(page.length)}),
                              type, data, size);
            // Distances run from the left and bottom edges, so top is the larger height: a top of
            // 830 points and a bottom of 12 give 292806 and 4233.
            return Answer(key, kADT_RECT,
                          Longs({Micrometres(page.left), Micrometres(page.top), Micrometres(page.right),
                                 Micrometres(page.bottom)}),
                          type, data, size);
        }
    }
    return E_INVALIDARG;
}

} // namespace plvcore
