/*
 * Reads and writes the feature values of one DEVMODE, driven by a device description. Initialize
 * comes first: it fills three feature lists and keeps the settings stores whose layouts two of
 * them came from. A read then tries the customised default, the private part, the printer-data
 * stores, a public model and the core helper in that order, while a text write tries the public
 * model and then the core helper. SetIntValue adds the private part as a last resort. ValueArea
 * checks the bounds of the private part, and the customisation records call back into the accessor
 * through m_customizeAccess.
 */
#include "framework/model/devmode/CDMLiteAccess.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/dm_order.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/devmodels/CDeviceModel_public.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/CPreservation_UserDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/errors.h"
#include "platform/printcore.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace Zqpf {

namespace {

// The star and the colon belong to the keywords. GetFeatureEntryValue and GetOptionValue compare
// the caller's attribute with these texts as a whole, so "*DefaultOption" without its colon gets
// E_FAIL.
constexpr const char* kFeatureKeyword = "*Feature:";
constexpr const char* kOptionKeyword = "*Option:";
constexpr const char* kDefaultOption = "*DefaultOption:";
constexpr const char* kCustomizeFlag = "*CustomizeFlag:";
constexpr const char* kCustomizedDefault = "*CustomizedDefault:";
constexpr const char* kGpdKeywordMap = "*GPDKeywordMap:";
constexpr const char* kPpdKeywordMap = "*PPDKeywordMap:";
constexpr const char* kDdmMap = "*DdmMap:";

// The stores of the printer-data list: class, device kind (null where none applies), whether it
// is one of the user stores.
struct CPrinterDataStore
{
    const char* className;
    // Must not be null in a row with userStore set: Initialize makes a string_view of it for those
    // rows.
    const char* deviceKind;
    bool userStore;
};
// The order counts: PrinterDataStore and FindIn take the first match, so a feature held by several
// stores is answered by the earliest row here.
constexpr CPrinterDataStore kPrinterDataStores[] = {
    {"PRINTERDATA", nullptr, false},
    {"EXTERNAL_PRINTERDATA", "DEVICE_OPTIONS", true},
    {"EXTERNAL_PRINTERDATA", "DEVICE_COMMUNICATION", true},
};

// A store that only reads: its layout comes from the base step alone (the stored layout, else
// its own), so nothing is migrated, removed or written, not even the keyword list a printer-data
// store records beside a new layout (it would no longer match the stored layout that a later
// migration of the settings model reads).
template <typename Store> class CReadingStore : public Store
{
public:
    using Store::Store;
    // The qualified call is not virtual, so it skips whatever Initialize the Store class has of
    // its own. The caller's last argument is dropped and false passed in its place.
    bool Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer, const char* className,
                    const char* documentKind, const char* deviceKind, bool) override
    {
        return CPreservation::Initialize(description, printer, className, documentKind, deviceKind, false);
    }
    void OnLayoutBuilt(HANDLE, const CFeatureLayoutEntry*, size_t) override {}
    void Save(HANDLE, int) override {}
};

DWORD LoadDword(const BYTE* p)
{
    // Copied byte by byte, so p needs no alignment; the private part may start at any address.
    DWORD value = 0;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// The store's layout as list entries.
std::vector<CDMLiteAccess::CFeatureEntry> EntriesOf(const CPreservation& store,
                                                    const CDeviceDescription_PlugIn& description)
{
    std::vector<CDMLiteAccess::CFeatureEntry> entries;
    for (const CFeatureLayoutEntry& layout : store.GetLayout()) {
        const DWORD index = static_cast<DWORD>(layout.featureIndex);
        const char* keyword = description.GetValueByIndex(index);
        // A layout entry whose index the description cannot name is left out, so the list can be
        // shorter than the store's layout.
        if (!keyword) continue;
        CDMLiteAccess::CFeatureEntry entry;
        entry.order = std::string(GetDMOrderText(description, index));
        entry.keyword = keyword;
        entry.entry = CDxdEntryHandle{0, index};
        entry.size = layout.ByteSize();
        entry.offset = layout.offset;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A whole signed decimal number.
bool ParseDecimal(const std::string& text, INT& value)
{
    // value is assigned after a successful parse and not before, so a caller's number survives an
    // empty or malformed text.
    if (text.empty()) return false;
    INT32 number = 0;
    if (!StrToInt(text.c_str(), &number)) return false;
    value = number;
    return true;
}

} // namespace

CDMLiteAccess::CDMLiteAccess(HANDLE printer, const CDeviceDescription_PlugIn* description,
                             DEVMODEW* publicDevmode, PVOID privatePart, IPrintCoreHelper* coreHelper)
    : m_description(description), m_printer(printer), m_publicDevmode(publicDevmode),
      m_privatePart(static_cast<BYTE*>(privatePart)), m_coreHelper(coreHelper)
{
}

// Defined here because the header only declares CPreservation, and deleting the stores through
// their unique_ptr needs the complete class.
CDMLiteAccess::~CDMLiteAccess() = default;

// Needs no new Initialize, since the layouts come from the description and the printer, not from
// the DEVMODE. ValueArea and DevmodeSize look at the new pointers on the next call.
void CDMLiteAccess::SetDevmode(DEVMODEW* publicDevmode, PVOID privatePart)
{
    m_publicDevmode = publicDevmode;
    m_privatePart = static_cast<BYTE*>(privatePart);
}

bool CDMLiteAccess::Initialize(bool withUserStores)
{
    // Everything is emptied before the first check, so a repeated call starts afresh and a failed
    // one leaves no entries of an earlier run. The customisation answer is not reset.
    m_privateList.clear();
    m_printerDataList.clear();
    m_publicList.clear();
    m_devmodeStore.reset();
    // Stores go before the buffers attached to them, so none is left pointing into freed memory.
    m_printerDataStores.clear();
    m_printerDataBuffers.clear();
    if (!m_description) return false;

    // The layouts come from the stores themselves (their stored layout when it is valid for
    // the description, else their own layout of it); only the base step runs, so nothing is
    // migrated or written here.
    auto devmode = std::make_unique<CReadingStore<CPreservation_Devmode>>();
    // The private layout is the one store whose failure ends Initialize; a printer-data store that
    // fails is skipped further down.
    if (!devmode->Initialize(m_description, m_printer, "OEMDM_MUST", nullptr, nullptr, false)) return false;
    m_privateList = EntriesOf(*devmode, *m_description);
    m_devmodeStore = std::move(devmode);

    for (const CPrinterDataStore& kind : kPrinterDataStores) {
        if (kind.userStore && !withUserStores) continue;
        std::unique_ptr<CPreservation> store;
        if (kind.userStore)
            store = std::make_unique<CReadingStore<CPreservation_UserDriverSettings>>(
                std::string_view(kind.deviceKind) == "DEVICE_OPTIONS");
        else
            store = std::make_unique<CReadingStore<CPreservation_PrinterData_PS>>();
        // Features of a skipped store get no entry, so GetValue goes on to the public model and
        // the core helper for them.
        if (!store->Initialize(m_description, m_printer, kind.className, nullptr, kind.deviceKind, false))
            continue;
        // At least one byte, because data() of an empty vector may be null and AttachBuffer is to
        // get a real address.
        std::vector<BYTE> buffer(store->GetRequiredSize() ? store->GetRequiredSize() : 1, 0);
        (void)store->AttachBuffer(buffer.data(), static_cast<DWORD>(buffer.size()));
        store->Prepare(
            m_printer,
            kind.userStore ? CPreservation::kModePrinterDataAndUser : CPreservation::kModePrinterData, 0);
        for (CFeatureEntry& entry : EntriesOf(*store, *m_description))
            m_printerDataList.push_back(std::move(entry));
        m_printerDataStores.push_back(std::move(store));
        // Moving a vector hands over its heap block, so the address given to AttachBuffer stays
        // valid here and also when m_printerDataBuffers grows. Copying the buffer instead would
        // leave the store with a dangling pointer.
        m_printerDataBuffers.push_back(std::move(buffer));
    }

    // The result of the search is not checked: the public list gets what was found, possibly
    // nothing, and Initialize still succeeds.
    std::list<CDxdEntryHandle> features;
    (void)m_description->FindEntries(nullptr, kFeatureKeyword, &features);
    for (const CDxdEntryHandle& feature : features) {
        const char* dataType = nullptr;
        if (m_description->GetNthValue(&feature, &dataType, nullptr, "*OEMDataType:", 0) != S_OK ||
            !dataType || std::strcmp(dataType, "PUBDM") != 0)
            continue;
        const char* keyword = m_description->GetEntryValue(&feature);
        if (!keyword) continue;
        // size and offset stay 0, since these values are reached by keyword through the public
        // model and not by a place in the value area.
        CFeatureEntry entry;
        entry.order = std::string(GetDMOrderText(*m_description, feature.index));
        entry.keyword = keyword;
        entry.entry = feature;
        m_publicList.push_back(std::move(entry));
    }
    return true;
}

DWORD CDMLiteAccess::GetPrivateValueSize() const
{
    return m_devmodeStore ? m_devmodeStore->GetRequiredSize() : 0;
}

// Exact, case-sensitive comparison; the first match wins. The pointer returned goes stale at the
// next Initialize, which clears the lists.
const CDMLiteAccess::CFeatureEntry* CDMLiteAccess::FindIn(const std::vector<CFeatureEntry>& list,
                                                          const std::string& feature) const
{
    for (const CFeatureEntry& entry : list)
        if (entry.keyword == feature) return &entry;
    return nullptr;
}

// Also covers a missing description and an empty name. Callers rely on this: after a true result
// they use m_description without a check of their own.
bool CDMLiteAccess::FindFeatureEntry(const std::string& feature, CDxdEntryHandle* entry) const
{
    return m_description && !feature.empty() &&
           m_description->FindEntryByValue(nullptr, entry, kFeatureKeyword, feature.c_str()) == S_OK;
}

// Worked out anew for each access, because SetDevmode can change the pointers. Null means the
// caller must touch nothing; a non-null result also tells that m_devmodeStore exists.
BYTE* CDMLiteAccess::ValueArea() const
{
    if (!m_privatePart || !m_devmodeStore) return nullptr;
    // Summed in 64 bits so that a huge store size cannot wrap round to a small number and pass the
    // tests below.
    const UINT64 needed = UINT64(kPrivatePartHeaderSize) + m_devmodeStore->GetRequiredSize();
    if (m_publicDevmode) {
        // The addresses are compared as integers because the part may belong to another
        // allocation, where ordering raw pointers gives no defined answer.
        const auto start = reinterpret_cast<std::uintptr_t>(m_publicDevmode) + m_publicDevmode->dmSize;
        const auto end = reinterpret_cast<std::uintptr_t>(GetPrivatePartEnd(m_publicDevmode));
        const auto part = reinterpret_cast<std::uintptr_t>(m_privatePart);
        // Inside the driver data, the DEVMODE's end sets the limit. With dmSize 220 and
        // dmDriverExtra 1000, a part at offset 220 has 1000 bytes: a store of 900 needs 932 and
        // fits, one of 980 needs 1012 and gets null.
        if (part >= start && part < end)
            return end - part >= needed ? m_privatePart + kPrivatePartHeaderSize : nullptr;
    }
    // A part of its own: its header says how large it is.
    if (LoadDword(m_privatePart + 4) != kPrivatePartSignature || LoadDword(m_privatePart) < needed)
        return nullptr;
    return m_privatePart + kPrivatePartHeaderSize;
}

CPreservation* CDMLiteAccess::PrinterDataStore(const std::string& feature) const
{
    for (const auto& store : m_printerDataStores)
        if (store->FindItem(feature.c_str(), nullptr)) return store.get();
    return nullptr;
}

// The byte count handed to the public model and the core helper with the DEVMODE, for example 220
// + 1000 = 1220. It is 0 without a DEVMODE.
DWORD CDMLiteAccess::DevmodeSize() const
{
    return m_publicDevmode ? DWORD(m_publicDevmode->dmSize) + m_publicDevmode->dmDriverExtra : 0;
}

// A negative answer is kept too, and SetDevmode does not clear it. The known flag is set after the
// record has answered, so nothing the record reads through m_customizeAccess may ask IsCustomized
// again, or the calls would never end.
bool CDMLiteAccess::IsCustomized()
{
    if (!m_customizedKnown) {
        CDriverCustomizeInfo info(&m_customizeAccess, m_printer);
        m_customized = info.IsCustomized() ? 1 : 0;
        m_customizedKnown = 1;
    }
    return m_customized != 0;
}

// The owner's method is virtual, so an override in a derived accessor also feeds the customisation
// records.
HRESULT CDMLiteAccess::CCustomizeAccess::GetTopLevelValue(const std::string& keyword, std::string& value)
{
    return m_owner.GetTopLevelValue(keyword, value);
}

HRESULT CDMLiteAccess::CCustomizeAccess::GetFeatureValue(const std::string& feature,
                                                         const std::string& keyword,
                                                         std::list<std::string>& values)
{
    return m_owner.GetFeatureValue(feature, keyword, values);
}

// Makes a new record for each question; only the driver-wide answer is cached. Callers ask
// IsCustomized first.
bool CDMLiteAccess::IsNotChange(const std::string& feature)
{
    return CCustomizeInfo(&m_customizeAccess).IsNotChange(feature);
}

bool CDMLiteAccess::GetCustomizedDefault(const std::string& feature, std::string& option)
{
    return CCustomizeInfo(&m_customizeAccess).GetDefaultOption(feature, option);
}

// With a fixed default of "A4", setting "A4" goes through and "A3" is refused. When the fixed
// default cannot be read, nothing is refused.
bool CDMLiteAccess::IsRefused(const std::string& feature, const std::string& value)
{
    if (!IsCustomized() || !IsNotChange(feature)) return false;
    std::string fixed;
    if (!GetCustomizedDefault(feature, fixed)) return false;
    if (feature == "InputBin") {
        // The input bin is set by its number: the fixed option's "*DdmMap:".
        std::list<std::string> number;
        // For a fixed option whose map is "260", the comparison below is with "260", the same form
        // SetIntValue makes of the number 260. If the map is missing or is no number, the option's
        // name is compared instead.
        UINT32 parsed = 0;
        if (GetOptionValue(feature, fixed, kDdmMap, number) == S_OK && !number.empty() &&
            ParseUInt(number.front().c_str(), &parsed))
            fixed = std::to_string(parsed);
    }
    return value != fixed;
}

// Unidrv is described by GPD files and the PostScript driver by PPD files, so the keyword map
// follows the core. Every kind other than Unidrv takes the PPD map.
const char* CDMLiteAccess::CoreKeywordMap() const
{
    return GetCoreDriverKind() != kCoreDriverUnidrv ? kPpdKeywordMap : kGpdKeywordMap;
}

// An empty result means that the feature has no counterpart in the core; both callers turn it into
// E_FAIL without calling the helper.
std::string CDMLiteAccess::CoreFeatureKeyword(const std::string& feature)
{
    std::list<std::string> values;
    if (GetFeatureValue(feature, CoreKeywordMap(), values) != S_OK || values.empty()) return {};
    return values.front();
}

HRESULT CDMLiteAccess::ReadCoreValue(const std::string& feature, std::string& option)
{
    if (!m_coreHelper || !m_publicDevmode) return E_FAIL;
    const std::string core = CoreFeatureKeyword(feature);
    if (core.empty()) return E_FAIL;
    LPCSTR coreOption = nullptr;
    const HRESULT hr = m_coreHelper->GetOption(m_publicDevmode, DevmodeSize(), core.c_str(), &coreOption);
    if (FAILED(hr)) return hr;
    if (!coreOption) return E_FAIL;
    // The feature's own options map the core's back, whichever list holds it.
    std::list<std::string> options;
    if (OwnOptions(feature, options) != S_OK) return E_FAIL;
    // Searches the map backwards: if the core answers "VERTICAL" and the own option "LongEdge"
    // maps to "VERTICAL", the result is "LongEdge". When two options share a mapping, the first in
    // the list wins. option is not touched without a match.
    for (const std::string& own : options) {
        std::list<std::string> mapped;
        if (GetOptionValue(feature, own, CoreKeywordMap(), mapped) == S_OK && !mapped.empty() &&
            mapped.front() == coreOption) {
            option = own;
            return hr;
        }
    }
    // The core holds an option that none of the feature's own names: nothing was read.
    return E_FAIL;
}

HRESULT CDMLiteAccess::WriteCoreValue(const std::string& feature, const std::string& option)
{
    if (!m_coreHelper || !m_publicDevmode) return E_FAIL;
    const std::string core = CoreFeatureKeyword(feature);
    if (core.empty()) return E_FAIL;
    std::list<std::string> mapped;
    const std::string coreOption =
        GetOptionValue(feature, option, CoreKeywordMap(), mapped) == S_OK && !mapped.empty() ? mapped.front()
                                                                                             : option;
    // Holds bare pointers into core and coreOption, so both strings must stay alive, as named
    // locals, until SetOptions returns.
    const PRINT_FEATURE_OPTION pair{core.c_str(), coreOption.c_str()};
    DWORD written = 0;
    DWORD result = 0;
    return m_coreHelper->SetOptions(m_publicDevmode, DevmodeSize(), FALSE, &pair, 1, &written, &result);
}

HRESULT CDMLiteAccess::GetValue(const std::string& feature, std::string& option, DWORD)
{
    if (IsCustomized() && IsNotChange(feature)) return GetCustomizedDefault(feature, option) ? S_OK : E_FAIL;
    // A feature of the private list is answered here or not at all: if the part is missing or too
    // small, the result is E_FAIL and no later source is tried.
    if (FindIn(m_privateList, feature)) {
        BYTE* area = ValueArea();
        const char* text = nullptr;
        // The area test must stay first, because a null area can also mean that there is no store
        // to call.
        if (!area || m_devmodeStore->GetValue(area, feature.c_str(), &text) != S_OK || !text) return E_FAIL;
        option = text;
        return S_OK;
    }
    if (CPreservation* store = PrinterDataStore(feature)) {
        const char* text = nullptr;
        // No value area is passed: a printer-data store works from the buffer attached to it in
        // Initialize.
        if (store->GetValue(nullptr, feature.c_str(), &text) != S_OK || !text) return E_FAIL;
        option = text;
        return S_OK;
    }
    CDeviceModel_public model(m_publicDevmode);
    const char* text = nullptr;
    if (m_publicDevmode &&
        model.GetOptionFromDevmode(m_publicDevmode, DevmodeSize(), feature.c_str(), &text) == S_OK && text) {
        // The text is copied while the model that supplied it still exists; the model ends with
        // this call.
        option = text;
        return S_OK;
    }
    return ReadCoreValue(feature, option);
}

// On failure value becomes 0 only when a fixed default was missing or no number, such as "A4". The
// other failures leave it as the caller had it, so the result code must be checked.
HRESULT CDMLiteAccess::GetIntValue(const std::string& feature, INT& value, DWORD)
{
    if (IsCustomized() && IsNotChange(feature)) {
        std::string fixed;
        if (!GetCustomizedDefault(feature, fixed) || !ParseDecimal(fixed, value)) {
            value = 0;
            return E_FAIL;
        }
        return S_OK;
    }
    if (!m_publicDevmode) return E_FAIL;
    CDeviceModel_public model(m_publicDevmode);
    const char* text = nullptr;
    if (model.GetOptionFromDevmode(m_publicDevmode, DevmodeSize(), feature.c_str(), &text) != S_OK || !text)
        return E_FAIL;
    return ParseDecimal(text, value) ? S_OK : E_FAIL;
}

HRESULT CDMLiteAccess::SetValue(const std::string& feature, const std::string& option, DWORD)
{
    // S_FALSE is a success code, so SUCCEEDED is true although nothing was written. Callers must
    // compare with S_OK to know that the value was set.
    if (IsRefused(feature, option)) return S_FALSE;
    if (m_publicDevmode) {
        CDeviceModel_public model(m_publicDevmode);
        const PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
        DWORD result = 0;
        if (model.SetOptionInDevmode(m_publicDevmode, DevmodeSize(), &pair, &result) == S_OK) return S_OK;
    }
    return WriteCoreValue(feature, option);
}

// The entry must come from m_privateList. That list is filled only together with m_devmodeStore,
// which is used below before area is tested.
HRESULT CDMLiteAccess::WritePrivateInteger(const CFeatureEntry& entry, INT value)
{
    BYTE* area = ValueArea();
    const auto& items = m_devmodeStore->GetItems();
    const auto found = items.find(entry.keyword);
    if (!area || found == items.end()) return E_FAIL;
    CFeatureOnDevmode& item = *found->second;
    // An encrypted value is stored scrambled, so a plain number must not be written over it.
    if (item.IsEncrypted()) return E_FAIL;
    const DWORD width = item.GetByteSize();
    // One element of 1, 2 or 4 bytes. This also keeps the shifts below at 32 bits or less, well
    // inside INT64.
    if (item.GetCount() != 1 || (width != 1 && width != 2 && width != 4)) return E_FAIL;
    const INT64 number = value;
    switch (item.GetType()) {
    case kDataTypeChar:
    case kDataTypeShort:
    case kDataTypeLong: {
        // For width 1, high is 2^7 - 1 = 127 and the lowest value -128, so 128 is refused. For
        // width 4 every INT fits.
        const INT64 high = (INT64(1) << (8 * width - 1)) - 1;
        if (number < -high - 1 || number > high) return E_FAIL;
        return item.SetInt(area, value) ? S_OK : E_FAIL;
    }
    case kDataTypeBool:
    case kDataTypeByte:
    case kDataTypeWord:
    case kDataTypeDword: {
        // For width 1, high is 255, so 256 is refused. For width 4 it is 4294967295, which no INT
        // exceeds, and the test for negative numbers keeps -1 from being stored as that maximum.
        const INT64 high = (INT64(1) << (8 * width)) - 1;
        if (number < 0 || number > high) return E_FAIL;
        return item.SetUnsigned(area, static_cast<DWORD>(value)) ? S_OK : E_FAIL;
    }
    default:
        // A FLOAT or a text holds no integer.
        return E_FAIL;
    }
}

HRESULT CDMLiteAccess::SetIntValue(const std::string& feature, INT value)
{
    const std::string text = std::to_string(value);
    // Tested here as well as in SetValue, so that a refused number returns at once and cannot
    // reach the private part through the fallback below.
    if (IsRefused(feature, text)) return S_FALSE;
    const HRESULT hr = SetValue(feature, text);
    // Any result but S_OK, even another success code, lets the private part be tried.
    if (hr == S_OK) return S_OK;
    if (const CFeatureEntry* entry = FindIn(m_privateList, feature))
        return WritePrivateInteger(*entry, value);
    return hr;
}

// Appends without clearing, so the caller decides whether the list starts empty. Null texts are
// skipped, and on failure nothing is added.
HRESULT CDMLiteAccess::EntryOptions(const CDxdEntryHandle& entry, std::list<std::string>& options) const
{
    CDeviceDescription_PlugIn::ValueList list = nullptr;
    DWORD count = 0;
    if (m_description->GetValuesCached(&entry, &list, &count, kOptionKeyword, false) != S_OK) return E_FAIL;
    for (DWORD i = 0; list && i < count; ++i)
        if (list[i]) options.emplace_back(list[i]);
    return S_OK;
}

HRESULT CDMLiteAccess::OwnOptions(const std::string& feature, std::list<std::string>& options) const
{
    CDxdEntryHandle entry;
    if (!FindFeatureEntry(feature, &entry)) return E_FAIL;
    return EntryOptions(entry, options);
}

HRESULT CDMLiteAccess::GetOptionList(const std::string& feature, std::list<std::string>& options)
{
    options.clear();
    if (!m_description) return E_FAIL;
    auto ownOptions = [&](const CDxdEntryHandle& entry) { return EntryOptions(entry, options); };
    // Found by its mapping, not its own name: a feature called "MediaSize" that maps to
    // "PaperSize" is the one used. The GPD map is read whichever core driver is running.
    if (feature == "PaperSize") {
        std::list<CDxdEntryHandle> features;
        (void)m_description->FindEntries(nullptr, kFeatureKeyword, &features);
        for (const CDxdEntryHandle& entry : features) {
            const char* map = nullptr;
            if (m_description->GetNthValue(&entry, &map, nullptr, kGpdKeywordMap, 0) == S_OK && map &&
                std::strcmp(map, "PaperSize") == 0)
                return ownOptions(entry);
        }
        return E_FAIL;
    }
    // The entry handle stored by Initialize is used directly, which saves a search of the
    // description by keyword.
    for (const std::vector<CFeatureEntry>* list : {&m_privateList, &m_printerDataList, &m_publicList})
        if (const CFeatureEntry* entry = FindIn(*list, feature)) return ownOptions(entry->entry);
    // Features of no list end here. The model may be built on a null DEVMODE, and its texts are
    // copied before it goes out of scope.
    CDeviceModel_public model(m_publicDevmode);
    const char** list = nullptr;
    DWORD count = 0;
    const HRESULT hr = model.EnumOptions(feature.c_str(), &list, &count);
    if (hr != S_OK) return hr;
    for (DWORD i = 0; list && i < count; ++i)
        if (list[i]) options.emplace_back(list[i]);
    return S_OK;
}

HRESULT CDMLiteAccess::GetFeatureEntryValue(const std::string& feature, const std::string& attribute,
                                            std::list<std::string>& values)
{
    const bool flag = attribute == kCustomizeFlag;
    if (attribute != kDefaultOption && !flag && attribute != kGpdKeywordMap && attribute != kPpdKeywordMap &&
        attribute != kCustomizedDefault)
        return E_FAIL;
    // Comes before the search for the feature, so an uncustomised driver answers "None" with S_OK
    // even for a name the description does not know.
    if (flag && !IsCustomized()) {
        values.emplace_back("None");
        return S_OK;
    }
    CDxdEntryHandle entry;
    if (!FindFeatureEntry(feature, &entry)) return E_FAIL;
    CDxdEntryHandle child;
    const char* value = nullptr;
    DWORD length = 0;
    if (m_description->FindEntry(&entry, &child, attribute.c_str(), 0) == S_OK &&
        m_description->GetValueAndLength(&child, &value, &length) == S_OK && value) {
        values.emplace_back(value);
        return S_OK;
    }
    if (flag) {
        values.emplace_back("None");
        return S_OK;
    }
    // A feature with options "A4" and "Letter" and no "*DefaultOption:" answers "A4".
    if (attribute == kDefaultOption &&
        m_description->GetNthValue(&entry, &value, nullptr, kOptionKeyword, 0) == S_OK && value) {
        values.emplace_back(value);
        return S_OK;
    }
    return E_FAIL;
}

// Only a request for "*DefaultOption:" is replaced and descrambled. Asking for
// "*CustomizedDefault:" by name returns the text as the description holds it, still scrambled for
// an encrypted feature.
HRESULT CDMLiteAccess::GetFeatureValue(const std::string& feature, const std::string& attribute,
                                       std::list<std::string>& values)
{
    if (attribute == kDefaultOption && IsCustomized()) {
        // Collected in a list of its own, so the caller's values never receive the scrambled text.
        std::list<std::string> customized;
        if (GetFeatureEntryValue(feature, kCustomizedDefault, customized) == S_OK && !customized.empty()) {
            // An encrypted feature's customised default is kept scrambled in the description.
            CDxdEntryHandle entry;
            const char* security = nullptr;
            if (FindFeatureEntry(feature, &entry) &&
                m_description->GetNthValue(&entry, &security, nullptr, "*Security:", 0) == S_OK && security &&
                std::strcmp(security, "Encrypt") == 0)
                customized.front() = DecryptString(customized.front());
            values.push_back(std::move(customized.front()));
            return S_OK;
        }
    }
    return GetFeatureEntryValue(feature, attribute, values);
}

HRESULT CDMLiteAccess::GetOptionValue(const std::string& feature, const std::string& option,
                                      const std::string& attribute, std::list<std::string>& values)
{
    if (attribute != kGpdKeywordMap && attribute != kDdmMap && attribute != kPpdKeywordMap) return E_FAIL;
    CDxdEntryHandle entry;
    CDxdEntryHandle optionEntry;
    // The option is looked up under its feature's entry, so the same option name under another
    // feature is not picked up. FindFeatureEntry must run first: it fills entry and rules out a
    // null description.
    if (!FindFeatureEntry(feature, &entry) || option.empty() ||
        m_description->FindEntryByValue(&entry, &optionEntry, kOptionKeyword, option.c_str()) != S_OK)
        return E_FAIL;
    const char* value = nullptr;
    if (m_description->GetNthValue(&optionEntry, &value, nullptr, attribute.c_str(), 0) != S_OK || !value)
        return E_FAIL;
    values.emplace_back(value);
    return S_OK;
}

HRESULT CDMLiteAccess::GetTopLevelValue(const std::string& keyword, std::string& value)
{
    if (!m_description) return E_FAIL;
    if (keyword.empty()) return E_INVALIDARG;
    const char* text = nullptr;
    // The null parent means the top level, and index 0 the first such entry. A failure code of the
    // description is passed on as it is, and value changes only on success.
    const HRESULT hr = m_description->GetNthValue(nullptr, &text, nullptr, keyword.c_str(), 0);
    if (hr != S_OK) return hr;
    if (!text) return E_FAIL;
    value = text;
    return S_OK;
}

// The pointer last given to the constructor or SetDevmode, which may be null; the accessor does
// not own it.
DEVMODEW* CDMLiteAccess::GetPublicDevmode()
{
    return m_publicDevmode;
}

} // namespace Zqpf
