/*
 * Answers questions about a printer's features, options, global attributes and device fonts from
 * its parsed description, and forwards reads and writes of the current choices to the settings
 * object. A query finds its entry, is routed by attribute name, and usually ends in
 * ReadTextAttribute or ReadWideAttribute, which also turn string resource references into text.
 * Loaded or composed answers go into one shared cache, so a repeated query gets the stored buffer
 * back. Byte pointers handed out are borrowed and must not be freed by the caller, while the
 * unique_ptr variants pass ownership.
 */
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/resource_dlls.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDDAttribute.h"
#include "framework/settings/CPrinterDriverSettings.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace Zqpf {

namespace {

// These codes leave through the type output and tell the caller how to read the bytes, so a value
// changed here changes what callers see. BitmapReference further down writes its code as a literal
// that has to stay equal to kTypeText.
constexpr DWORD kTypeBool = 1;
constexpr DWORD kTypeUnsigned = 4;
constexpr DWORD kTypeText = 5;
constexpr DWORD kTypeWideText = 6;
constexpr DWORD kTypeBinary = 7;
constexpr DWORD kTypeSize = 8;
constexpr DWORD kTypeRectangle = 9;

// Marks a value that names a string resource instead of holding the text itself. The readers
// search for it anywhere in the value, not just at its start.
constexpr const char* kStringReference = "RESDLL.StringRes.";

// Kept as an array rather than a pointer, because Unknown reports sizeof of it: seven letters and
// the terminator make 16 bytes.
constexpr WCHAR kUnknown[] = u"unknown";
// Callers receive the address of one of these two bytes, so they need static storage and cannot
// become temporaries.
constexpr BYTE kTrue = 1;
constexpr BYTE kFalse = 0;

// A4 is 210 by 297 mm, so these numbers count thousandths of a millimetre. FixedAnswer copies the
// arrays byte for byte, which makes the element type and order part of the answer.
constexpr INT32 kA4Area[4] = {0, 0, 210000, 297000};
constexpr INT32 kA4Size[2] = {210000, 297000};
// Both limits are copied out by address and sizeof, so they must stay DWORDs to match the
// kTypeUnsigned code sent with them.
constexpr DWORD kMaxMediaHeight = 1116000;
constexpr DWORD kMaxMediaWidth = 840000;

// A null text compares as unequal instead of being read, so keyword values that may be missing can
// be passed straight in. The comparison is exact, including case.
bool Is(const char* text, std::string_view expected)
{
    return text && expected == text;
}

// The reported size counts the terminating zero: "Tray" gives 5 bytes. GetEntryBinaryAttribute
// relies on this when it takes one byte off.
std::unique_ptr<BYTE[]> NarrowBuffer(const std::string& text, DWORD* size)
{
    auto buffer = std::make_unique<BYTE[]>(text.size() + 1);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    *size = static_cast<DWORD>(text.size() + 1);
    return buffer;
}

std::unique_ptr<BYTE[]> WideBuffer(const std::u16string& text, DWORD* size)
{
    // The size is in bytes, not characters, and includes the terminator: "A4" gives (2 + 1) * 2 =
    // 6.
    const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    auto buffer = std::make_unique<BYTE[]>(bytes);
    std::memcpy(buffer.get(), text.c_str(), bytes);
    *size = static_cast<DWORD>(bytes);
    return buffer;
}

} // namespace

CDeviceModel_PlugIn::CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, PVOID plugInParameter,
                                         HANDLE printer)
    : m_description(description)
{
    // The check has to come before the next lines, which hand the pointer to the settings object
    // and call through it for the folder. When it throws, no model object comes into being.
    if (!description) throw std::invalid_argument("CDeviceModel_PlugIn");
    m_settings = std::make_unique<CPrinterDriverSettings>(description, printer, plugInParameter);
    m_resources = std::make_unique<CResourceHandler>(description->GetDescriptionFolder());
}

CDeviceModel_PlugIn::~CDeviceModel_PlugIn()
{
    // Members are destroyed after this body has run, so the link to the description is already
    // cleared while the settings and resource objects are torn down.
    m_description = nullptr;
}

// --- lookups and the attribute cache -----------------------------------------------------------

HRESULT CDeviceModel_PlugIn::FindTopLevel(const char* keyword, const char* value, CDxdEntryHandle* out) const
{
    // A null value fails here before the description is asked. Callers such as
    // GetDeviceFontWideText and GetFeatureOptionText pass their names unchecked and count on this.
    if (!value || !out) return E_FAIL;
    return m_description->FindEntryByValue(nullptr, out, keyword, value);
}

HRESULT CDeviceModel_PlugIn::FindOption(const CDxdEntryHandle* feature, const char* option,
                                        CDxdEntryHandle* out) const
{
    // The feature must be present: a null parent means the top level elsewhere in this class, and
    // the search for the option would then run in the wrong place.
    if (!feature || !option || !out) return E_FAIL;
    return m_description->FindEntryByValue(feature, out, "*Option:", option);
}

bool CDeviceModel_PlugIn::FromCache(const std::string& key, DWORD* type, PBYTE* data, DWORD* size) const
{
    // The type pointer may be null, since the text getters without a type output come through
    // here, so the cache's Get has to accept that.
    return m_cache.Get(key, type, data, size);
}

void CDeviceModel_PlugIn::ToCache(const std::string& key, DWORD type, std::unique_ptr<BYTE[]> data,
                                  DWORD size, DWORD* typeOut, PBYTE* dataOut, DWORD* sizeOut)
{
    // The address is taken before the move, because data is empty afterwards. Moving a unique_ptr
    // does not move the block it owns, so the address can still be given to the caller, who
    // borrows it from the cache.
    BYTE* answer = data.get();
    m_cache.Set(key, type, std::move(data), size);
    if (typeOut) *typeOut = type;
    *dataOut = answer;
    *sizeOut = size;
}

// Serves answers that are constants rather than description text. The constant is copied into the
// cache once per feature, option and attribute, and later calls return that copy. The bytes
// themselves do not depend on the option; only the key does.
HRESULT CDeviceModel_PlugIn::FixedAnswer(const char* feature, const char* option, const char* attribute,
                                         DWORD fixedType, const void* bytes, DWORD length, DWORD* type,
                                         PBYTE* data, DWORD* size)
{
    if (!data || !size) return E_FAIL;
    const std::string key = MakeCacheKey(feature, option, attribute);
    if (FromCache(key, type, data, size)) return S_OK;
    auto buffer = std::make_unique<BYTE[]>(length);
    std::memcpy(buffer.get(), bytes, length);
    ToCache(key, fixedType, std::move(buffer), length, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::Unknown(DWORD* type, PBYTE* data, DWORD* size)
{
    if (type) *type = kTypeWideText;
    *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(kUnknown));
    *size = sizeof(kUnknown);
    return S_OK;
}

// --- the interface -------------------------------------------------------------------------------

HRESULT CDeviceModel_PlugIn::EnumFeatureEntries(std::list<CDxdEntryHandle>* out)
{
    // The null parent selects entries at the top level of the description.
    if (!out) return E_FAIL;
    return m_description->FindEntries(nullptr, "*Feature:", out);
}

HRESULT CDeviceModel_PlugIn::EnumFeatures(const char*** features, DWORD* count)
{
    if (!features || !count) return E_INVALIDARG;
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD n = 0;
    // The results go into locals first, so the caller's outputs stay untouched on failure.
    // Whatever error the description gives is reported as E_FAIL, unlike in EnumOptionsOfEntry,
    // which passes the code on.
    if (FAILED(m_description->GetValuesCached(nullptr, &list, &n, "*Feature:", false))) return E_FAIL;
    // The description's own array; callers only read it.
    *features = const_cast<const char**>(list);
    *count = n;
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumOptionsOfEntry(const CDxdEntryHandle* feature, const char*** options,
                                                DWORD* count)
{
    if (!options || !count) return E_FAIL;
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD n = 0;
    // The same cached list call as for features, but with the feature as parent, so only the
    // options below that entry are returned.
    const HRESULT hr = m_description->GetValuesCached(feature, &list, &n, "*Option:", false);
    if (FAILED(hr)) return hr;
    *options = const_cast<const char**>(list);
    *count = n;
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::EnumOptions(const char* feature, const char*** options, DWORD* count)
{
    CDxdEntryHandle entry;
    // An unknown feature name ends here with E_FAIL. The handle lives on the stack, which is
    // enough because it is needed only for the call that follows.
    if (!feature || FAILED(FindTopLevel("*Feature:", feature, &entry))) return E_FAIL;
    return EnumOptionsOfEntry(&entry, options, count);
}

HRESULT CDeviceModel_PlugIn::GetFeatureData(const char* feature, PVOID buffer, DWORD* size)
{
    // Arguments are passed through unchecked, so null and short buffers are handled by the
    // settings object's own rules.
    return m_settings->GetValueBytes(feature, static_cast<BYTE*>(buffer), size);
}

HRESULT CDeviceModel_PlugIn::GetOption(const char* feature, const char** option)
{
    if (!feature || !option) return E_FAIL;
    // A null devmode with size 0 leaves it to the settings object which settings to read.
    // GetOptionFromDevmode is the same call with the caller's devmode.
    return m_settings->GetValue(nullptr, 0, feature, option);
}

HRESULT CDeviceModel_PlugIn::GetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char* feature,
                                                  const char** option)
{
    if (!feature || !option) return E_FAIL;
    return m_settings->GetValue(devmode, size, feature, option);
}

HRESULT CDeviceModel_PlugIn::SetFeatureData(const char* feature, const void* data, DWORD size)
{
    if (!feature) return E_FAIL;
    return m_settings->SetValueBytes(feature, static_cast<const BYTE*>(data), size);
}

HRESULT CDeviceModel_PlugIn::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    // Shares the checks and the result handling of the devmode variant; the null devmode makes the
    // settings object choose its target.
    return SetOptionInDevmode(nullptr, 0, pair, result);
}

HRESULT CDeviceModel_PlugIn::SetOptionInDevmode(DEVMODEW* devmode, DWORD size,
                                                const PRINT_FEATURE_OPTION* pair, DWORD* result)
{
    if (!pair || !pair->pszFeature || !pair->pszOption) return E_FAIL;
    const HRESULT hr = m_settings->SetValue(devmode, size, pair->pszFeature, pair->pszOption);
    // The result output is optional and is written only on success, so after a failure it still
    // holds what the caller put there.
    if (SUCCEEDED(hr) && result) *result = 0;
    return hr;
}

HRESULT CDeviceModel_PlugIn::SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                                 DWORD* written, DWORD* result)
{
    // Conflict resolving is accepted only together with exactly one pair. An empty or null list
    // fails in either mode, which also guarantees that the first element exists for the call
    // below.
    if ((resolveConflicts && count != 1) || !pairs || count == 0) return E_FAIL;
    const HRESULT hr = SetOptionInDevmode(devmode, size, &pairs[0], result);
    if (SUCCEEDED(hr) && written) *written = 1;
    return hr;
}

// Routes by attribute name. "DisplayName" and "DefaultOption" are plain names that need a lookup
// rule of their own, and bitmap keywords need their reference expanded. Other attributes are read
// under exactly the keyword given, so they must be spelled as in the description, with star and
// colon.
HRESULT CDeviceModel_PlugIn::GetFeatureAttributeOfEntry(const CDxdEntryHandle* feature, const char* attribute,
                                                        DWORD* type, PBYTE* data, DWORD* size)
{
    if (!feature || !attribute || !type || !data || !size) return E_FAIL;
    if (Is(attribute, "DisplayName")) return GetEntryDisplayNameCached(feature, type, data, size);
    if (Is(attribute, "DefaultOption")) return GetEntryDefaultOption(feature, type, data, size);
    if (Is(attribute, "*Bitmap:") || Is(attribute, "*Bitmap2:"))
        return GetEntryBitmapReferenceCached(feature, attribute, type, data, size);
    return ReadTextAttribute(feature, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                                 PBYTE* data, DWORD* size)
{
    CDxdEntryHandle entry;
    if (!feature || FAILED(FindTopLevel("*Feature:", feature, &entry))) return E_FAIL;
    return GetFeatureAttributeOfEntry(&entry, attribute, type, data, size);
}

// Reads from the top level of the description, which the null entry stands for. Two plain names
// are turned into keywords and converted to a special type; others are looked up as the caller
// spells them and come back as text.
HRESULT CDeviceModel_PlugIn::GetGlobalAttribute(const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    if (!attribute || !type || !data || !size) return E_FAIL;
    // The temporary string from MakeKeyword lives until the end of the full return expression, so
    // its c_str stays valid during the call.
    if (Is(attribute, "ColorDevice"))
        return GetEntryBoolAttribute(nullptr, MakeKeyword(attribute).c_str(), type, data, size);
    if (Is(attribute, "Product"))
        return GetEntryBinaryAttribute(nullptr, MakeKeyword(attribute).c_str(), type, data, size);
    return ReadTextAttribute(nullptr, attribute, type, data, size);
}

// The order of the tests decides the answer. The watermark list is split off first because its
// texts come back wide, then display names are handled for the remaining features, then the fixed
// page size answers, and last the bitmap and register name lookups. What no branch claims is read
// as text from the option's own entry.
HRESULT CDeviceModel_PlugIn::GetOptionAttributeOfEntry(const CDxdEntryHandle* feature, const char* option,
                                                       const char* attribute, DWORD* type, PBYTE* data,
                                                       DWORD* size)
{
    if (!feature || !option || !attribute || !type || !data || !size) return E_FAIL;
    const char* name = m_description->GetEntryValue(feature);
    // Has to stay ahead of the bitmap branch: both store "*Bitmap:" under the same form of key,
    // yet here the value is wide text and there it is a composed file reference. Since this
    // feature never reaches that branch, the two cannot mix in the cache.
    if (Is(name, "WaterMarkDefaultList"))
        return GetOptionAttributeWide(feature, option, attribute, type, data, size);
    if (Is(attribute, "DisplayName")) return GetOptionDisplayNameCached(feature, option, type, data, size);
    // Page sizes do not take the bitmap and register name branch, so for them those keywords are
    // read as ordinary text at the end.
    if (Is(name, "PageSize")) {
        // The custom size has no need of an option entry for these two attributes, as they are
        // answered from constants before FindOption runs. Other attributes of it still require the
        // entry.
        if (Is(option, "CustomPageSize")) {
            if (Is(attribute, "ImageableArea"))
                return GetCustomSizeImageableArea(name, option, attribute, type, data, size);
            if (Is(attribute, "PaperDimension"))
                return GetCustomSizePaperDimension(name, option, attribute, type, data, size);
        } else {
            if (Is(attribute, "HWMargins"))
                return GetPageSizeHWMargins(name, option, attribute, type, data, size);
            if (Is(attribute, "MaxMediaHeight"))
                return GetPageSizeMaxMediaHeight(name, option, attribute, type, data, size);
            if (Is(attribute, "MaxMediaWidth"))
                return GetPageSizeMaxMediaWidth(name, option, attribute, type, data, size);
        }
    } else {
        if (Is(attribute, "*Bitmap:") || Is(attribute, "*Bitmap2:") || Is(attribute, "*Icon:"))
            return GetOptionBitmapReferenceCached(feature, option, attribute, type, data, size);
        if (Is(attribute, "*rcRegisterNameID:"))
            return GetOptionRegisterNameCached(feature, option, type, data, size);
    }
    // Reached when no special rule applied. A missing option gives the description's error code
    // here, not the "unknown" text used for display names.
    CDxdEntryHandle entry;
    const HRESULT hr = FindOption(feature, option, &entry);
    if (FAILED(hr)) return hr;
    return ReadTextAttribute(&entry, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionAttribute(const char* feature, const char* option,
                                                const char* attribute, DWORD* type, PBYTE* data, DWORD* size)
{
    CDxdEntryHandle entry;
    if (!feature || FAILED(FindTopLevel("*Feature:", feature, &entry))) return E_FAIL;
    return GetOptionAttributeOfEntry(&entry, option, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::BindTopLevelAccessor(const char* keyword, CDDAttribute* accessor)
{
    // Only the keyword is checked here; BindAccessor tests the accessor.
    if (!keyword) return E_FAIL;
    return BindAccessor(nullptr, keyword, accessor);
}

HRESULT CDeviceModel_PlugIn::BindChildAccessor(const CDxdEntryHandle* entry, const char* child,
                                               CDDAttribute* accessor)
{
    // BindAccessor would take a null entry as the top level and bind to a keyword of that name
    // there, so null is refused first.
    if (!entry) return E_FAIL;
    return BindAccessor(entry, child, accessor);
}

HRESULT CDeviceModel_PlugIn::BindFeatureChildAccessor(const char* feature, const char* child,
                                                      CDDAttribute* accessor)
{
    if (!feature || !child || !accessor) return E_FAIL;
    CDxdEntryHandle entry;
    const HRESULT hr = FindTopLevel("*Feature:", feature, &entry);
    if (FAILED(hr)) return hr;
    return BindAccessor(&entry, child, accessor);
}

HRESULT CDeviceModel_PlugIn::BindOptionChildAccessor(const CDxdEntryHandle* feature, const char* option,
                                                     const char* child, CDDAttribute* accessor)
{
    // Arguments are tested before the search, so a wrong call costs no lookup. The option is found
    // first, and the accessor then binds to a keyword below it.
    if (!feature || !option || !child || !accessor) return E_FAIL;
    CDxdEntryHandle entry;
    const HRESULT hr = FindOption(feature, option, &entry);
    if (FAILED(hr)) return hr;
    return BindAccessor(&entry, child, accessor);
}

HRESULT CDeviceModel_PlugIn::BindFeatureOptionChildAccessor(const char* feature, const char* option,
                                                            const char* child, CDDAttribute* accessor)
{
    if (!feature || !option || !child || !accessor) return E_FAIL;
    CDxdEntryHandle entry;
    const HRESULT hr = FindTopLevel("*Feature:", feature, &entry);
    if (FAILED(hr)) return hr;
    // Works down one level at a time: the feature is found here, and the option and child are
    // found by the next method.
    return BindOptionChildAccessor(&entry, option, child, accessor);
}

void CDeviceModel_PlugIn::TransferSettings(HANDLE target, INT kind)
{
    (void)m_settings->SaveSettings(target, kind);
}

// Calls LoadSettings where TransferSettings calls SaveSettings, so despite the similar names the
// two are not variants of one operation.
void CDeviceModel_PlugIn::TransferSettingsEx(HANDLE target, INT kind)
{
    (void)m_settings->LoadSettings(target, kind);
}

void CDeviceModel_PlugIn::RebindPlugInParameter(PVOID privateArea)
{
    // Replaces the pointer that the constructor gave to the settings object. The model itself
    // stays as it is, including its cached answers, which come from the description and resources
    // and not from the settings.
    m_settings->AttachPrivatePart(privateArea);
}

HRESULT CDeviceModel_PlugIn::EnumDeviceFonts(const char*** fonts, DWORD* count)
{
    if (!fonts || !count) return E_INVALIDARG;
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD n = 0;
    // Fonts are top-level entries beside the features and are listed in the same way, under their
    // own keyword.
    if (FAILED(m_description->GetValuesCached(nullptr, &list, &n, "*DeviceFont:", false))) return E_FAIL;
    *fonts = const_cast<const char**>(list);
    *count = n;
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                                    PBYTE* data, DWORD* size)
{
    if (!font || !attribute || !type || !data || !size) return E_FAIL;
    // "DisplayName" is not a keyword of the description, so it must be caught before the plain
    // read below.
    if (Is(attribute, "DisplayName")) return GetDeviceFontDisplayNameCached(font, type, data, size);
    CDxdEntryHandle entry;
    const HRESULT hr = FindTopLevel("*DeviceFont:", font, &entry);
    if (FAILED(hr)) return hr;
    return ReadTextAttribute(&entry, attribute, type, data, size);
}

HRESULT CDeviceModel_PlugIn::BindDeviceFontChildAccessor(const char* font, const char* child,
                                                         CDDAttribute* accessor)
{
    if (!font || !child || !accessor) return E_FAIL;
    CDxdEntryHandle entry;
    const HRESULT hr = FindTopLevel("*DeviceFont:", font, &entry);
    if (FAILED(hr)) return hr;
    return BindAccessor(&entry, child, accessor);
}

INT CDeviceModel_PlugIn::GetStoredValueState(INT storage, const char* feature)
{
    return m_settings->GetValueState(storage, feature);
}

// --- building blocks -----------------------------------------------------------------------------

HRESULT CDeviceModel_PlugIn::GetOptionAttributeWide(const CDxdEntryHandle* feature, const char* option,
                                                    const char* attribute, DWORD* type, PBYTE* data,
                                                    DWORD* size)
{
    if (!feature || !option || !attribute || !data || !size) return E_FAIL;
    CDxdEntryHandle entry;
    // These four keywords come back as wide text and are cached under feature, option and
    // attribute, since the conversion makes a new buffer. Anything else takes the uncached path
    // below and comes back as narrow text.
    if (Is(attribute, "*Name:") || Is(attribute, "*Text:") || Is(attribute, "*Bitmap:") ||
        Is(attribute, "*FontFaceName:")) {
        // The key is built from the feature's value, not from the handle, so different handles to
        // one feature share the entry.
        const std::string key = MakeCacheKey(m_description->GetEntryValue(feature), option, attribute);
        if (FromCache(key, type, data, size)) return S_OK;
        HRESULT hr = FindOption(feature, option, &entry);
        if (FAILED(hr)) return hr;
        std::unique_ptr<BYTE[]> text;
        DWORD length = 0, textType = 0;
        hr = ReadWideAttribute(&entry, attribute, &textType, &text, &length);
        if (FAILED(hr)) return hr;
        ToCache(key, textType, std::move(text), length, type, data, size);
        return S_OK;
    }
    const HRESULT hr = FindOption(feature, option, &entry);
    if (FAILED(hr)) return hr;
    return ReadTextAttribute(&entry, attribute, type, data, size);
}

// The text getters without a type output pass null for it, which the readers allow. The answer is
// narrow text in each case.
HRESULT CDeviceModel_PlugIn::GetGlobalText(const char* attribute, PBYTE* data, DWORD* size)
{
    return ReadTextAttribute(nullptr, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetEntryWideText(const CDxdEntryHandle* entry, const char* attribute,
                                              std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    // The caller owns the returned buffer; nothing on this path goes into the cache.
    return ReadWideAttribute(entry, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetEntryText(const CDxdEntryHandle* entry, const char* attribute, PBYTE* data,
                                          DWORD* size)
{
    return ReadTextAttribute(entry, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionWideText(const CDxdEntryHandle* feature, const char* option,
                                               const char* attribute, std::unique_ptr<BYTE[]>* data,
                                               DWORD* size)
{
    CDxdEntryHandle entry;
    // FindOption also rejects a null feature or option, so no separate test is needed here.
    const HRESULT hr = FindOption(feature, option, &entry);
    if (FAILED(hr)) return hr;
    return ReadWideAttribute(&entry, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionText(const CDxdEntryHandle* feature, const char* option,
                                           const char* attribute, PBYTE* data, DWORD* size)
{
    CDxdEntryHandle entry;
    const HRESULT hr = FindOption(feature, option, &entry);
    if (FAILED(hr)) return hr;
    return ReadTextAttribute(&entry, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::GetFeatureOptionText(const char* feature, const char* option,
                                                  const char* attribute, PBYTE* data, DWORD* size)
{
    CDxdEntryHandle entry;
    // Used when bitmap references are expanded, where the feature and option names come out of the
    // description's own text, and a name that does not exist simply fails here.
    const HRESULT hr = FindTopLevel("*Feature:", feature, &entry);
    if (FAILED(hr)) return hr;
    return GetOptionText(&entry, option, attribute, data, size);
}

HRESULT CDeviceModel_PlugIn::GetEntryBoolAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                                   DWORD* type, PBYTE* data, DWORD* size)
{
    PBYTE text = nullptr;
    DWORD length = 0;
    const HRESULT hr = ReadTextAttribute(entry, attribute, nullptr, &text, &length);
    if (FAILED(hr)) return hr;
    const char* value = reinterpret_cast<const char*>(text);
    // Only these two spellings count as false; any other text that was read, an empty one
    // included, gives true. A keyword that is missing is an error, not false.
    const bool isFalse = Is(value, "FALSE") || Is(value, "False");
    if (type) *type = kTypeBool;
    *data = const_cast<PBYTE>(isFalse ? &kFalse : &kTrue);
    *size = 1;
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetEntryBinaryAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                                     DWORD* type, PBYTE* data, DWORD* size)
{
    DWORD length = 0;
    const HRESULT hr = ReadTextAttribute(entry, attribute, nullptr, data, &length);
    if (FAILED(hr)) return hr;
    // The text reader's size counts the terminator, which is not part of binary data, so one byte
    // is taken off: a reported 5 becomes 4. A length of 0 stays 0, because the unsigned
    // subtraction would otherwise wrap around.
    if (type) *type = kTypeBinary;
    *size = length > 0 ? length - 1 : 0;
    return S_OK;
}

// The display name of an entry itself has no option, so the middle key part is null and stays
// empty. This keeps it apart from the names of its options.
HRESULT CDeviceModel_PlugIn::GetEntryDisplayNameCached(const CDxdEntryHandle* entry, DWORD* type, PBYTE* data,
                                                       DWORD* size)
{
    if (!entry || !data || !size) return E_FAIL;
    const std::string key = MakeCacheKey(m_description->GetEntryValue(entry), nullptr, "DisplayName");
    if (FromCache(key, type, data, size)) return S_OK;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    // A missing name still gives S_OK with the "unknown" text, so callers cannot tell it from a
    // real name by the return code.
    if (FAILED(LoadEntryDisplayName(entry, &textType, &text, &length))) return Unknown(type, data, size);
    ToCache(key, textType, std::move(text), length, type, data, size);
    return S_OK;
}

// Tries the cache, then the option's own name entries, then the option text itself for integer
// features, and finally "unknown". Only a name read from the description is cached.
HRESULT CDeviceModel_PlugIn::GetOptionDisplayNameCached(const CDxdEntryHandle* feature, const char* option,
                                                        DWORD* type, PBYTE* data, DWORD* size)
{
    if (!feature || !option || !data || !size) return E_FAIL;
    const std::string key = MakeCacheKey(m_description->GetEntryValue(feature), option, "DisplayName");
    if (FromCache(key, type, data, size)) return S_OK;
    CDxdEntryHandle entry;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    if (SUCCEEDED(FindOption(feature, option, &entry)) &&
        SUCCEEDED(LoadOptionDisplayName(&entry, &textType, &text, &length))) {
        ToCache(key, textType, std::move(text), length, type, data, size);
        return S_OK;
    }
    const char* inputType = nullptr;
    // An integer feature can have values that are not listed as options, and then the number is
    // its own display name: option "25" becomes wide "25" with a size of 6 bytes. The text is
    // interned because the local string dies on return while the caller keeps the pointer.
    if (SUCCEEDED(m_description->GetNthValue(feature, &inputType, nullptr, "*InputType:", 0)) &&
        Is(inputType, "Integer")) {
        const std::u16string wide = Utf8ToWString(option);
        if (type) *type = kTypeWideText;
        *data = reinterpret_cast<PBYTE>(const_cast<WCHAR*>(InternWideString(wide)));
        *size = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
        return S_OK;
    }
    return Unknown(type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetOptionRegisterNameCached(const CDxdEntryHandle* feature, const char* option,
                                                         DWORD* type, PBYTE* data, DWORD* size)
{
    if (!feature || !option || !data || !size) return E_FAIL;
    // The third key part is the keyword, so a register name and a display name of one option do
    // not collide.
    const std::string key = MakeCacheKey(m_description->GetEntryValue(feature), option, "*rcRegisterNameID:");
    if (FromCache(key, type, data, size)) return S_OK;
    CDxdEntryHandle entry;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    if (FAILED(FindOption(feature, option, &entry)) ||
        FAILED(LoadOptionRegisterName(&entry, &textType, &text, &length)))
        return Unknown(type, data, size);
    ToCache(key, textType, std::move(text), length, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetEntryDefaultOption(const CDxdEntryHandle* entry, DWORD* type, PBYTE* data,
                                                   DWORD* size)
{
    // When no "*DefaultOption:" can be read, the option at index 0 stands in as the default, so
    // the order of options in the description matters.
    if (SUCCEEDED(ReadTextAttribute(entry, MakeKeyword("DefaultOption").c_str(), type, data, size)))
        return S_OK;
    return ReadTextAttribute(entry, "*Option:", type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetCustomSizeImageableArea(const char* feature, const char* option,
                                                        const char* attribute, DWORD* type, PBYTE* data,
                                                        DWORD* size)
{
    return FixedAnswer(feature, option, attribute, kTypeRectangle, kA4Area, sizeof(kA4Area), type, data,
                       size);
}

HRESULT CDeviceModel_PlugIn::GetCustomSizePaperDimension(const char* feature, const char* option,
                                                         const char* attribute, DWORD* type, PBYTE* data,
                                                         DWORD* size)
{
    return FixedAnswer(feature, option, attribute, kTypeSize, kA4Size, sizeof(kA4Size), type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetPageSizeHWMargins(const char* feature, const char* option,
                                                  const char* attribute, DWORD* type, PBYTE* data,
                                                  DWORD* size)
{
    return FixedAnswer(feature, option, attribute, kTypeRectangle, kA4Area, sizeof(kA4Area), type, data,
                       size);
}

HRESULT CDeviceModel_PlugIn::GetPageSizeMaxMediaHeight(const char* feature, const char* option,
                                                       const char* attribute, DWORD* type, PBYTE* data,
                                                       DWORD* size)
{
    return FixedAnswer(feature, option, attribute, kTypeUnsigned, &kMaxMediaHeight, sizeof(kMaxMediaHeight),
                       type, data, size);
}

HRESULT CDeviceModel_PlugIn::GetPageSizeMaxMediaWidth(const char* feature, const char* option,
                                                      const char* attribute, DWORD* type, PBYTE* data,
                                                      DWORD* size)
{
    return FixedAnswer(feature, option, attribute, kTypeUnsigned, &kMaxMediaWidth, sizeof(kMaxMediaWidth),
                       type, data, size);
}

// Caches the expanded form under the feature and the bitmap keyword, so "*Bitmap:" and "*Bitmap2:"
// of one feature are kept apart. Unlike a missing name, a missing bitmap is returned as an error.
HRESULT CDeviceModel_PlugIn::GetEntryBitmapReferenceCached(const CDxdEntryHandle* entry,
                                                           const char* attribute, DWORD* type, PBYTE* data,
                                                           DWORD* size)
{
    if (!entry || !attribute || !data || !size) return E_FAIL;
    const std::string key = MakeCacheKey(m_description->GetEntryValue(entry), nullptr, attribute);
    if (FromCache(key, type, data, size)) return S_OK;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    const HRESULT hr = LoadEntryBitmapReference(entry, attribute, &textType, &text, &length);
    if (FAILED(hr)) return hr;
    ToCache(key, textType, std::move(text), length, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::GetOptionBitmapReferenceCached(const CDxdEntryHandle* feature,
                                                            const char* option, const char* attribute,
                                                            DWORD* type, PBYTE* data, DWORD* size)
{
    if (!feature || !option || !attribute || !data || !size) return E_FAIL;
    const std::string key = MakeCacheKey(m_description->GetEntryValue(feature), option, attribute);
    if (FromCache(key, type, data, size)) return S_OK;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    // Expanding a reference takes several lookups, so it runs only after the cache has missed. A
    // failure is not stored and is tried again on the next call.
    const HRESULT hr = LoadOptionBitmapReference(feature, option, attribute, &textType, &text, &length);
    if (FAILED(hr)) return hr;
    ToCache(key, textType, std::move(text), length, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::BindAccessor(const CDxdEntryHandle* parent, const char* child,
                                          CDDAttribute* accessor)
{
    // A null keyword gives E_FAIL and an empty one E_INVALIDARG. The accessor is attached only
    // after the entry was found, so on failure it keeps its earlier state.
    if (!child || !accessor) return E_FAIL;
    if (!*child) return E_INVALIDARG;
    CDxdEntryHandle entry;
    const HRESULT hr = m_description->FindEntry(parent, &entry, child, 0);
    if (FAILED(hr)) return hr;
    accessor->Attach(m_description, entry);
    return S_OK;
}

// Returns the value at index 0 as UTF-16 in a new buffer owned by the caller. Text with a resource
// reference is loaded from the resource library, other text is converted from UTF-8. The outputs
// are written only on success, which lets LoadEntryDisplayName try a second keyword with the same
// pointers.
HRESULT CDeviceModel_PlugIn::ReadWideAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                               DWORD* type, std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    if (!attribute || !data || !size) return E_FAIL;
    if (!*attribute) return E_INVALIDARG;
    const char* value = nullptr;
    const HRESULT hr = m_description->GetNthValue(entry, &value, nullptr, attribute, 0);
    if (FAILED(hr)) return hr;
    std::u16string text;
    if (std::strstr(value, kStringReference)) {
        std::u16string library;
        UINT32 id = 0;
        // The evaluation order matters: library and id are filled by the first call and used by
        // the second. A reference that cannot be resolved is an error; its raw text is never
        // returned as if it were the name.
        if (!ResolveResourceReference(value, &library, &id) || !m_resources->LoadString(library, id, text))
            return E_FAIL;
    } else {
        text = Utf8ToWString(value);
    }
    *data = WideBuffer(text, size);
    if (type) *type = kTypeWideText;
    return S_OK;
}

// Returns the value at index 0 as narrow text. Plain text is lent straight from the description
// without a copy, with the length the description reports. A resource reference is loaded,
// converted to UTF-8 and kept in the cache, because the caller gets a bare pointer and something
// has to own the buffer.
HRESULT CDeviceModel_PlugIn::ReadTextAttribute(const CDxdEntryHandle* entry, const char* attribute,
                                               DWORD* type, PBYTE* data, DWORD* size)
{
    if (!attribute || !data || !size) return E_FAIL;
    if (!*attribute) return E_INVALIDARG;
    const char* value = nullptr;
    DWORD length = 0;
    const HRESULT hr = m_description->GetNthValue(entry, &value, &length, attribute, 0);
    if (FAILED(hr)) return hr;
    if (!std::strstr(value, kStringReference)) {
        // The description's own text; callers only read it.
        if (type) *type = kTypeText;
        *data = reinterpret_cast<PBYTE>(const_cast<char*>(value));
        *size = length;
        return S_OK;
    }
    // The reference text itself is the key, so entries that name the same string resource share
    // one loaded copy. The wide readers use keys from MakeCacheKey, which keeps narrow and wide
    // forms of one resource apart.
    if (FromCache(value, type, data, size)) return S_OK;
    std::u16string library, text;
    UINT32 id = 0;
    if (!ResolveResourceReference(value, &library, &id) || !m_resources->LoadString(library, id, text))
        return E_FAIL;
    DWORD bytes = 0;
    auto buffer = NarrowBuffer(WStringToUtf8(text), &bytes);
    ToCache(value, kTypeText, std::move(buffer), bytes, type, data, size);
    return S_OK;
}

HRESULT CDeviceModel_PlugIn::LoadEntryDisplayName(const CDxdEntryHandle* entry, DWORD* type,
                                                  std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    // The resource name is preferred over the plain one. A "*rcNameID:" that exists but cannot be
    // loaded also falls through to "*Name:".
    if (SUCCEEDED(ReadWideAttribute(entry, "*rcNameID:", type, data, size))) return S_OK;
    if (SUCCEEDED(ReadWideAttribute(entry, "*Name:", type, data, size))) return S_OK;
    return E_FAIL;
}

HRESULT CDeviceModel_PlugIn::LoadOptionDisplayName(const CDxdEntryHandle* option, DWORD* type,
                                                   std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    return LoadEntryDisplayName(option, type, data, size);
}

HRESULT CDeviceModel_PlugIn::LoadOptionRegisterName(const CDxdEntryHandle* option, DWORD* type,
                                                    std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    return ReadWideAttribute(option, "*rcRegisterNameID:", type, data, size);
}

namespace {

// "first.second.rest" as the library file name that option `second` of feature `first` names,
// "=" and the rest.
template <class ReadName>
HRESULT BitmapReference(const char* text, ReadName readName, DWORD* type, std::unique_ptr<BYTE[]>* data,
                        DWORD* size)
{
    const std::string_view reference(text);
    const size_t firstDot = reference.find('.');
    // Two dots are required. Later ones stay in the last part, since only the first two are
    // searched for.
    if (firstDot == std::string_view::npos) return E_FAIL;
    const size_t secondDot = reference.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) return E_FAIL;
    const std::string first(reference.substr(0, firstDot));
    // For "Pics.Main.IDB.7" the dots are at 4 and 9, so the second part starts at 5 and has 9 - 4
    // - 1 = 4 characters: "Main". Both parts are copied because the lookup needs zero-terminated
    // strings.
    const std::string second(reference.substr(firstDot + 1, secondDot - firstDot - 1));
    const char* name = nullptr;
    if (FAILED(readName(first.c_str(), second.c_str(), &name))) return E_FAIL;
    // If the option's name reads "pics.dll", the example becomes "pics.dll=IDB.7", 15 bytes with
    // the terminator. The reference still views the caller's text here, so that text must outlive
    // the lookup above.
    const std::string answer = std::string(name) + "=" + std::string(reference.substr(secondDot + 1));
    *data = NarrowBuffer(answer, size);
    // Has to equal kTypeText, as NarrowBuffer produced the bytes.
    if (type) *type = 5;
    return S_OK;
}

} // namespace

HRESULT CDeviceModel_PlugIn::LoadEntryBitmapReference(const CDxdEntryHandle* entry, const char* attribute,
                                                      DWORD* type, std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    if (!data || !size) return E_FAIL;
    PBYTE text = nullptr;
    DWORD length = 0;
    // The pointer received is borrowed from the description or the cache, so it is not freed after
    // the reference has been taken apart.
    if (FAILED(GetEntryText(entry, attribute, &text, &length))) return E_FAIL;
    return BitmapReference(
        reinterpret_cast<const char*>(text),
        [&](const char* feature, const char* option, const char** name) {
            // Stays null when the lookup fails; BitmapReference checks the result code before it
            // touches the name.
            PBYTE bytes = nullptr;
            DWORD n = 0;
            const HRESULT hr = GetFeatureOptionText(feature, option, "*Name:", &bytes, &n);
            *name = reinterpret_cast<const char*>(bytes);
            return hr;
        },
        type, data, size);
}

HRESULT CDeviceModel_PlugIn::LoadOptionBitmapReference(const CDxdEntryHandle* feature, const char* option,
                                                       const char* attribute, DWORD* type,
                                                       std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    if (!data || !size) return E_FAIL;
    PBYTE text = nullptr;
    DWORD length = 0;
    // Differs from the entry version only in where the reference is read: below the named option
    // instead of the entry itself. The names inside the reference are again looked up from the top
    // level.
    if (FAILED(GetOptionText(feature, option, attribute, &text, &length))) return E_FAIL;
    return BitmapReference(
        reinterpret_cast<const char*>(text),
        [&](const char* library, const char* set, const char** name) {
            PBYTE bytes = nullptr;
            DWORD n = 0;
            const HRESULT hr = GetFeatureOptionText(library, set, "*Name:", &bytes, &n);
            *name = reinterpret_cast<const char*>(bytes);
            return hr;
        },
        type, data, size);
}

std::string CDeviceModel_PlugIn::MakeKeyword(const char* name)
{
    // Null gives an empty string, which the readers reject with E_INVALIDARG. "ColorDevice" gives
    // "*ColorDevice:".
    if (!name) return {};
    return std::string("*") + name + ":";
}

std::string CDeviceModel_PlugIn::MakeCacheKey(const char* a, const char* b, const char* c)
{
    // Each part is closed by the same separator, also when it is null, so the position of a part
    // stays visible. "PageSize", "A4", "DisplayName" give "*%*PageSize*%*A4*%*DisplayName*%*";
    // without an option the two middle separators stand side by side.
    std::string key = "*%*";
    if (a) key += a;
    key += "*%*";
    // An empty option keyword (the value of an empty text feature) is written as a mark: left
    // out, its key would be the feature's own, and the feature's display name would answer for it.
    if (b) key += *b ? b : "\"\"";
    key += "*%*";
    if (c) key += c;
    key += "*%*";
    return key;
}

bool CDeviceModel_PlugIn::ResolveResourceReference(const char* text, std::u16string* library, UINT32* id)
{
    if (!text || !library || !id) return false;
    // The Zqpf:: prefix is needed: without it the name would find this member function and not the
    // free one. The description is passed along through CDXDAccess for the lookup.
    return Zqpf::ResolveResourceReference(CDXDAccess(m_description), text, *library, *id);
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontWideText(const char* font, const char* attribute,
                                                   std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    CDxdEntryHandle entry;
    // An unknown or null font fails here. The wide text belongs to the caller and is not cached,
    // unlike the display name below.
    const HRESULT hr = FindTopLevel("*DeviceFont:", font, &entry);
    if (FAILED(hr)) return hr;
    return ReadWideAttribute(&entry, attribute, nullptr, data, size);
}

HRESULT CDeviceModel_PlugIn::LoadDeviceFontDisplayName(const CDxdEntryHandle* font, DWORD* type,
                                                       std::unique_ptr<BYTE[]>* data, DWORD* size)
{
    return LoadEntryDisplayName(font, type, data, size);
}

LPCWSTR CDeviceModel_PlugIn::InternWideString(const std::u16string& text)
{
    // Inserting a text that is already there returns the existing element, so equal texts share
    // one pointer. It stays valid only while the element remains in m_interned, so the set must
    // not be cleared while callers may hold such pointers.
    return m_interned.insert(text).first->c_str();
}

HRESULT CDeviceModel_PlugIn::GetDeviceFontDisplayNameCached(const char* font, DWORD* type, PBYTE* data,
                                                            DWORD* size)
{
    // Device fonts get a middle key part of their own, so a font and a feature of one name keep
    // their display names apart.
    const std::string key = MakeCacheKey(font, "*DeviceFont:", "DisplayName");
    if (FromCache(key, type, data, size)) return S_OK;
    CDxdEntryHandle entry;
    std::unique_ptr<BYTE[]> text;
    DWORD length = 0, textType = 0;
    // The search and the load are chained so that the entry is read only once it was found. Either
    // failure gives the "unknown" text with S_OK and leaves the cache unchanged.
    if (FAILED(FindTopLevel("*DeviceFont:", font, &entry)) ||
        FAILED(LoadDeviceFontDisplayName(&entry, &textType, &text, &length)))
        return Unknown(type, data, size);
    ToCache(key, textType, std::move(text), length, type, data, size);
    return S_OK;
}

} // namespace Zqpf
