/*
 * Presents a fixed set of DEVMODEW fields as printer features whose options are read and written
 * as text. One static table gives each feature's place, width and kind; every read and write looks
 * its row up there, checks that the DEVMODE really holds the field, then converts by kind. The
 * calls without a DEVMODE argument go through the ones that take one, with null standing for the
 * stored pointer. Texts handed out are either static or kept in the model's own containers.
 * Favourites are saved and loaded by running the same read and write calls over the whole keyword
 * list.
 */
#include "framework/model/devmodels/CDeviceModel_public.h"

#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

// Selects the conversion between field bytes and option text; the switches in GetOptionFromDevmode
// and SetOptionInDevmode each handle all four kinds.
enum class CFieldKind
{
    Short,       // signed 16-bit
    Long,        // 32-bit
    WideString,  // wide characters, the size counting them
    Enumeration, // a table of option keywords and values, 2 or 4 bytes
};

struct CEnumValue
{
    const char* keyword;
    DWORD value;
};

// One row of the feature table. The two enumeration pointers are null for the other kinds, so
// check the kind before following them.
struct CPublicFeature
{
    size_t keyword;       // index into kKeywords
    const char** options; // enumerations: the option keywords, ending with null
    // Only reported as the "DefaultOption" attribute; no code here writes it into a DEVMODE.
    const char* defaultOption;
    CFieldKind kind;
    DWORD offset;
    DWORD size;               // bytes; for the wide string its characters
    const CEnumValue* values; // enumerations: ended by a null keyword
};

const char* kKeywords[] = {"DMFields",  "dmPaperSize",  "PaperLength", "PaperWidth", "dmFormName",
                           "InputBin",  "AppZoomValue", "Copies",      "ColorMode",  "TTOption",
                           "ICMMethod", "ICMIntent",    "Orientation", "Duplex",     "Collate",
                           "PaperType", "PrintQuality", "YResolution", nullptr};
// Leaves out the closing null, which is there for callers that walk the array to its end.
constexpr size_t kFeatureCount = std::size(kKeywords) - 1;
// Makes a change to the keyword list stop the build until the count is revisited. kFeatures takes
// its length from this count, and a row left out there would be silently zero-filled rather than
// reported.
static_assert(kFeatureCount == 18);

// Each enumeration has two tables that must list the same keywords: EnumOptions hands out this
// array, while reads and writes search the value table. A keyword added only here would be offered
// and then refused by SetOption.
const char* kColorOptions[] = {"Mono", "Color", nullptr};
const CEnumValue kColorValues[] = {{"Mono", 1}, {"Color", 2}, {nullptr, 0}};
const char* kTTOptions[] = {"Bitmap", "SubDev", "Download", "DownloadOutline", nullptr};
// Values are matched by search, not by position, so they need not ascend: "SubDev" is second and
// stands for 3.
const CEnumValue kTTValues[] = {
    {"Bitmap", 1}, {"SubDev", 3}, {"Download", 2}, {"DownloadOutline", 4}, {nullptr, 0}};
const char* kICMMethodOptions[] = {"None", "System", "Driver", "Device", nullptr};
const CEnumValue kICMMethodValues[] = {
    {"None", 1}, {"System", 2}, {"Driver", 3}, {"Device", 4}, {nullptr, 0}};
const char* kICMIntentOptions[] = {"Saturate", "Contrast", "ColorIMetric", "AbsColorIMetric", nullptr};
const CEnumValue kICMIntentValues[] = {
    {"Saturate", 1}, {"Contrast", 2}, {"ColorIMetric", 3}, {"AbsColorIMetric", 4}, {nullptr, 0}};
const char* kOrientationOptions[] = {"Portrait", "Landscape", nullptr};
const CEnumValue kOrientationValues[] = {{"Portrait", 1}, {"Landscape", 2}, {nullptr, 0}};
const char* kDuplexOptions[] = {"None", "DuplexLongEdge", "DuplexShortEdge", nullptr};
const CEnumValue kDuplexValues[] = {{"None", 1}, {"DuplexLongEdge", 2}, {"DuplexShortEdge", 3}, {nullptr, 0}};
const char* kCollateOptions[] = {"On", "Off", nullptr};
// "Off" has the value 0, the same as the closing entry, which is why the searches stop at the null
// keyword and not at a zero value.
const CEnumValue kCollateValues[] = {{"On", 1}, {"Off", 0}, {nullptr, 0}};

const CPublicFeature kFeatures[kFeatureCount] = {
    {0, nullptr, "0", CFieldKind::Long, offsetof(DEVMODEW, dmFields), 4, nullptr},
    {1, nullptr, "A4", CFieldKind::Short, offsetof(DEVMODEW, dmPaperSize), 2, nullptr},
    {2, nullptr, "210", CFieldKind::Short, offsetof(DEVMODEW, dmPaperLength), 2, nullptr},
    {3, nullptr, "297", CFieldKind::Short, offsetof(DEVMODEW, dmPaperWidth), 2, nullptr},
    {4, nullptr, "A4", CFieldKind::WideString, offsetof(DEVMODEW, dmFormName), CCHFORMNAME, nullptr},
    {5, nullptr, "Auto", CFieldKind::Short, offsetof(DEVMODEW, dmDefaultSource), 2, nullptr},
    {6, nullptr, "100", CFieldKind::Short, offsetof(DEVMODEW, dmScale), 2, nullptr},
    {7, nullptr, "1", CFieldKind::Short, offsetof(DEVMODEW, dmCopies), 2, nullptr},
    {8, kColorOptions, "Color", CFieldKind::Enumeration, offsetof(DEVMODEW, dmColor), 2, kColorValues},
    {9, kTTOptions, "SubDev", CFieldKind::Enumeration, offsetof(DEVMODEW, dmTTOption), 2, kTTValues},
    {10, kICMMethodOptions, "None", CFieldKind::Enumeration, offsetof(DEVMODEW, dmICMMethod), 4,
     kICMMethodValues},
    {11, kICMIntentOptions, "Contrast", CFieldKind::Enumeration, offsetof(DEVMODEW, dmICMIntent), 4,
     kICMIntentValues},
    {12, kOrientationOptions, "Portrait", CFieldKind::Enumeration, offsetof(DEVMODEW, dmOrientation), 2,
     kOrientationValues},
    {13, kDuplexOptions, "None", CFieldKind::Enumeration, offsetof(DEVMODEW, dmDuplex), 2, kDuplexValues},
    {14, kCollateOptions, "On", CFieldKind::Enumeration, offsetof(DEVMODEW, dmCollate), 2, kCollateValues},
    {15, nullptr, "None", CFieldKind::Short, offsetof(DEVMODEW, dmMediaType), 2, nullptr},
    {16, nullptr, "600", CFieldKind::Short, offsetof(DEVMODEW, dmPrintQuality), 2, nullptr},
    {17, nullptr, "600", CFieldKind::Short, offsetof(DEVMODEW, dmYResolution), 2, nullptr},
};

// The empty text of "OpenGroupType", answered with size 2.
const BYTE kEmptyGroupType[2] = {0, 0};

// The comparison is exact and case-sensitive, so "copies" does not find "Copies". A null keyword
// counts as unknown.
const CPublicFeature* FindFeature(const char* keyword)
{
    if (!keyword) return nullptr;
    for (const CPublicFeature& feature : kFeatures)
        if (std::strcmp(kKeywords[feature.keyword], keyword) == 0) return &feature;
    return nullptr;
}

// Only for enumeration rows and a non-null option: other rows have no value table, and the loop
// would follow a null pointer. Callers test the kind first.
const CEnumValue* FindValue(const CPublicFeature& feature, const char* option)
{
    for (const CEnumValue* v = feature.values; v->keyword; ++v)
        if (std::strcmp(v->keyword, option) == 0) return v;
    return nullptr;
}

// The form name's size counts characters, so its 32 become 64 bytes; the other kinds already hold
// bytes.
DWORD FieldBytes(const CPublicFeature& feature)
{
    return feature.kind == CFieldKind::WideString ? feature.size * sizeof(WCHAR) : feature.size;
}

// The field's bytes inside `devmode`, or null when the DEVMODE has no such field: the field
// must lie within its public part (dmSize) and, when `size` is given, within the buffer.
BYTE* FieldOf(DEVMODEW* devmode, DWORD size, const CPublicFeature& feature)
{
    BYTE* bytes = reinterpret_cast<BYTE*>(devmode);
    constexpr DWORD kSizeEnd = offsetof(DEVMODEW, dmSize) + sizeof(WORD);
    // A stated buffer size must cover dmSize itself before that member is read below. Zero means
    // the size is unknown, and then dmSize alone sets the limit.
    if (size != 0 && size < kSizeEnd) return nullptr;
    WORD publicSize = 0;
    // Copied rather than read through the pointer, so the buffer needs no particular alignment;
    // the field reads and writes do the same.
    std::memcpy(&publicSize, bytes + offsetof(DEVMODEW, dmSize), sizeof(publicSize));
    // The whole field must fit, not just its start. The form name starts at byte 102 and ends at
    // 166, so a dmSize of 166 admits it and 165 does not.
    const DWORD end = feature.offset + FieldBytes(feature);
    if (end > publicSize || (size != 0 && end > size)) return nullptr;
    return bytes + feature.offset;
}

// A whole decimal number (an optional minus sign and digits) within [low, high].
bool ParseNumber(const char* text, INT64 low, INT64 high, INT64& out)
{
    const std::string_view view = text;
    INT64 value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // The parser stops at the first character it can't use, so the end check is what refuses
    // "600dpi" after 600 has been read. A leading space or plus sign is refused too, as is a
    // number too large for 64 bits. The output is set only on success.
    if (view.empty() || ec != std::errc() || end != view.data() + view.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

// The view covers the keywords without the closing null, and stays valid because the array is
// static.
std::span<const char* const> PublicFeatureKeywords()
{
    return {kKeywords, kFeatureCount};
}

CDeviceModel_public::CDeviceModel_public(DEVMODEW* devmode) : m_devmode(devmode) {}

CDeviceModel_public::~CDeviceModel_public() = default;

HRESULT CDeviceModel_public::EnumFeatures(const char*** features, DWORD* count)
{
    if (!features || !count) return E_INVALIDARG;
    *features = kKeywords;
    *count = kFeatureCount;
    return S_OK;
}

HRESULT CDeviceModel_public::EnumOptions(const char* feature, const char*** options, DWORD* count)
{
    if (!options || !count) return E_INVALIDARG;
    const CPublicFeature* found = FindFeature(feature);
    if (!found || found->kind != CFieldKind::Enumeration) {
        *options = nullptr;
        *count = 0;
        return E_FAIL;
    }
    // Counts up to the closing null and leaves it out, so "Duplex" gives 3.
    DWORD n = 0;
    while (found->options[n]) ++n;
    *options = found->options;
    *count = n;
    return S_OK;
}

HRESULT CDeviceModel_public::GetOption(const char* feature, const char** option)
{
    return GetOptionFromDevmode(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_public::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                                  const char** option)
{
    if (!devmode) {
        devmode = m_devmode;
        // The caller's size described the caller's buffer, so it must not be applied to the stored
        // DEVMODE put in its place.
        size = 0;
    }
    if (!devmode || !feature || !option) return E_INVALIDARG;
    const CPublicFeature* found = FindFeature(feature);
    if (!found) return E_FAIL;
    const BYTE* field = FieldOf(devmode, size, *found);
    if (!field) return E_INVALIDARG;

    std::string text;
    switch (found->kind) {
    case CFieldKind::Short: {
        SHORT value = 0;
        std::memcpy(&value, field, sizeof(value));
        // The field is signed: the bits 0xFFFC read as "-4".
        text = std::to_string(value);
        break;
    }
    case CFieldKind::Long: {
        LONG value = 0;
        std::memcpy(&value, field, sizeof(value));
        // Read as signed, so a dmFields with its top bit set gives a negative number;
        // SetOptionInDevmode accepts that text and restores the same bits.
        text = std::to_string(value);
        break;
    }
    case CFieldKind::WideString: {
        std::u16string wide(found->size, u'\0');
        std::memcpy(wide.data(), field, found->size * sizeof(WCHAR));
        // Cuts the text at its first null character. The string's own terminator ends the scan
        // even when all 32 characters of the field are in use.
        wide.resize(std::u16string_view(wide.c_str()).size());
        text = WStringToUtf8(wide);
        // An empty result from a non-empty name means the conversion failed, which must not pass
        // for an empty form name.
        if ((text.empty() && !wide.empty()) || text.size() > 256) return E_FAIL;
        break;
    }
    case CFieldKind::Enumeration: {
        // Must start at zero because a 2-byte field fills only the low half of the value on this
        // little-endian platform; leftover high bytes would make the comparison below fail.
        DWORD value = 0;
        std::memcpy(&value, field, found->size);
        for (const CEnumValue* v = found->values; v->keyword; ++v) {
            if (v->value == value) {
                *option = v->keyword;
                return S_OK;
            }
        }
        // A value outside the table: success, the caller's output as it was.
        return S_OK;
    }
    }
    // Map entries stay where they are when others are added, so reading one feature leaves the
    // pointers given out for others valid. Entries are keyed by feature alone: reading "Copies"
    // from a second DEVMODE replaces the text returned for the first.
    std::string& kept = m_lastOptions[kKeywords[found->keyword]];
    kept = std::move(text);
    *option = kept.c_str();
    return S_OK;
}

HRESULT CDeviceModel_public::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    return SetOptionInDevmode(nullptr, 0, pair, result);
}

HRESULT CDeviceModel_public::SetOptionInDevmode(DEVMODEW* devmode, DWORD size,
                                                const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    if (!devmode) {
        devmode = m_devmode;
        size = 0;
    }
    if (!devmode || !pair || !pair->pszFeature || !pair->pszOption) return E_INVALIDARG;
    const CPublicFeature* found = FindFeature(pair->pszFeature);
    if (!found) return E_FAIL;
    BYTE* field = FieldOf(devmode, size, *found);
    if (!field) return E_INVALIDARG;

    // Every refusal comes before the first byte is written.
    switch (found->kind) {
    case CFieldKind::Short: {
        INT64 value = 0;
        if (!ParseNumber(pair->pszOption, -32768, 32767, value)) return E_INVALIDARG;
        const SHORT v = static_cast<SHORT>(value);
        std::memcpy(field, &v, sizeof(v));
        break;
    }
    case CFieldKind::Long: {
        INT64 value = 0;
        // The range joins signed and unsigned 32-bit numbers, so "-1" and "4294967295" both store
        // 0xFFFFFFFF.
        if (!ParseNumber(pair->pszOption, -2147483648LL, 4294967295LL, value)) return E_INVALIDARG;
        const DWORD v = static_cast<DWORD>(value);
        std::memcpy(field, &v, sizeof(v));
        break;
    }
    case CFieldKind::WideString: {
        const std::u16string wide = Utf8ToWString(pair->pszOption);
        // Non-empty text that converts to nothing is a failed conversion. Empty text is allowed
        // and clears the form name.
        if (wide.empty() && *pair->pszOption) return E_FAIL;
        // Keeps one character for the terminator: 31 characters pass, 32 are refused.
        if (wide.size() >= found->size) return E_INVALIDARG;
        std::u16string padded = wide;
        // Filling up with nulls overwrites the whole field, so no tail of a longer earlier name
        // stays behind the new one.
        padded.resize(found->size, u'\0');
        std::memcpy(field, padded.data(), found->size * sizeof(WCHAR));
        break;
    }
    case CFieldKind::Enumeration: {
        const CEnumValue* value = FindValue(*found, pair->pszOption);
        if (!value) return E_INVALIDARG;
        // Copies only as many low bytes of the value as the field has: "Landscape" writes the
        // bytes 02 00 into the 2-byte dmOrientation.
        std::memcpy(field, &value->value, found->size);
        break;
    }
    }
    if (result) *result = 0;
    return S_OK;
}

HRESULT CDeviceModel_public::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                 DWORD* written, DWORD* result)
{
    if (resolveConflicts && count != 1) return E_FAIL;
    if (!pairs || count == 0) return E_INVALIDARG;
    DWORD code = 0;
    const HRESULT hr = SetOptionInDevmode(devmode, size, &pairs[0], &code);
    // A refused write returns before either output is set, so the caller's count and result keep
    // their former values.
    if (hr != S_OK) return hr;
    if (result) *result = 0;
    if (written) *written = 1;
    return S_OK;
}

// The text goes into a set whose entries do not move, so pointers given out earlier survive later
// insertions, and a repeated request gets the pointer to the existing entry. The size is in bytes
// with the terminator: "Copies" gives (6 + 1) * 2 = 14. It is written without a null check, so
// callers pass a local variable.
const WCHAR* CDeviceModel_public::KeepDisplayName(const char* text, DWORD* size)
{
    std::u16string wide = Utf8ToWString(text);
    if (wide.empty()) return nullptr;
    *size = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
    return m_displayNames.insert(std::move(wide)).first->c_str();
}

HRESULT CDeviceModel_public::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 PBYTE* data, DWORD* size)
{
    if (!feature || !attribute || !data) return E_INVALIDARG;
    const CPublicFeature* found = FindFeature(feature);
    if (!found) return E_INVALIDARG;
    const std::string_view name = attribute;
    if (name == "DisplayName") {
        DWORD bytes = 0;
        const WCHAR* text = KeepDisplayName(kKeywords[found->keyword], &bytes);
        if (!text) return E_FAIL;
        *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(text));
        if (type) *type = kADT_UNICODE;
        if (size) *size = bytes;
        return S_OK;
    }
    if (name == "DefaultOption") {
        *data = reinterpret_cast<PBYTE>(const_cast<char*>(found->defaultOption));
        if (type) *type = kADT_ASCII;
        // Bytes with the terminator, so "100" gives 4.
        if (size) *size = static_cast<DWORD>(std::strlen(found->defaultOption) + 1);
        return S_OK;
    }
    if (name == "OpenGroupType") {
        *data = const_cast<PBYTE>(kEmptyGroupType);
        if (type) *type = kADT_ASCII;
        if (size) *size = sizeof(kEmptyGroupType);
        return S_OK;
    }
    return E_FAIL;
}

// Answers E_FAIL for every attribute and leaves the outputs untouched.
HRESULT CDeviceModel_public::GetGlobalAttribute(const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

HRESULT CDeviceModel_public::GetOptionAttribute(const char* feature, const char* option,
                                                const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!feature || !option || !attribute || !data) return E_INVALIDARG;
    const CPublicFeature* found = FindFeature(feature);
    // The kind test has to come before FindValue, which needs a value table. An attribute other
    // than "DisplayName" is an invalid argument here, while GetFeatureAttribute answers E_FAIL for
    // one it does not know.
    if (!found || found->kind != CFieldKind::Enumeration || !FindValue(*found, option) ||
        std::strcmp(attribute, "DisplayName") != 0)
        return E_INVALIDARG;
    DWORD bytes = 0;
    const WCHAR* text = KeepDisplayName(option, &bytes);
    if (!text) return E_FAIL;
    *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(text));
    if (type) *type = kADT_UNICODE;
    if (size) *size = bytes;
    return S_OK;
}

// Later calls without a DEVMODE use the new pointer, which must stay valid as long as they do.
// Option texts already handed out are copies and are not affected.
void CDeviceModel_public::RebindPublicData(DEVMODEW* devmode)
{
    m_devmode = devmode;
}

// Saves what it can and reports nothing: a feature that can't be read is skipped and the loop goes
// on. With no stored DEVMODE each read is refused and no value is written.
void CDeviceModel_public::SaveFavoriteSettings(HANDLE printer, std::u16string name)
{
    if (!printer || name.empty()) return;
    const std::u16string subKey = GetFavoriteSubKey(name);
    for (size_t i = 0; i < kFeatureCount; ++i) {
        const char* option = nullptr;
        // The null test matters as well as the result: an enumeration value outside its table
        // answers S_OK with the pointer still null. Such a feature is not written, so a value
        // saved earlier under that name is left in place.
        if (GetOption(kKeywords[i], &option) != S_OK || !option) continue;
        (void)SetPrinterUserString(printer, subKey, Utf8ToWString(kKeywords[i]), Utf8ToWString(option));
    }
}

// Applies the saved texts to the stored DEVMODE one by one, in keyword order. A feature without a
// saved value keeps its present setting, and so does one whose text SetOption refuses, such as
// "abc" for "Copies", so a favourite may be applied in part.
void CDeviceModel_public::LoadFavoriteSettings(HANDLE printer, std::u16string name)
{
    if (!printer || name.empty()) return;
    const std::u16string subKey = GetFavoriteSubKey(name);
    for (size_t i = 0; i < kFeatureCount; ++i) {
        std::u16string value;
        if (!GetPrinterUserString(printer, subKey, Utf8ToWString(kKeywords[i]), value)) continue;
        const std::string option = WStringToUtf8(value);
        // The pair only borrows the text, so the converted string must live until SetOption
        // returns.
        const PRINT_FEATURE_OPTION pair{kKeywords[i], option.c_str()};
        DWORD result = 0;
        (void)SetOption(&pair, &result);
    }
}

} // namespace Zqpf
