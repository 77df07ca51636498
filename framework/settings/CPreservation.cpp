/*
 * Holds the values of a printer driver's features in one flat byte buffer and moves them between
 * it and stored settings as text. Initialize takes a layout from the cache or builds it from the
 * device description, and makes one item per keyword that knows where its bytes lie. AttachBuffer
 * must follow, since it checks the size found there. GetValue then loads an item on first use
 * through LoadItem and ReadValue, SetValue marks it changed, and Save writes items through
 * WriteValue. The item states and the load result, shared by these methods, decide what is read
 * again, merged or written.
 */
#include "framework/settings/CPreservation.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CZqFile.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CAttributeCache_Singleton.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/document_file.h"
#include "framework/settings/store_support.h"
#include "framework/settings/stored_package.h"
#include "framework/settings/user_registry.h"

#include "platform/ini.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <list>

namespace Zqpf {

namespace {

// The first three fields form the lookup key and the last two are its answers. An empty string in
// the key stands for an argument the caller left null.
struct CCacheNames
{
    const char* className;
    const char* documentKind;
    const char* deviceKind;
    LPCWSTR layoutName;
    // The name Initialize uses both to read and to write the encoded layout. It differs from
    // layoutName only in the PRINTERDATA and EXTERNAL_PRINTERDATA rows, which add _Ex.
    LPCWSTR storedName;
};

constexpr std::array<CCacheNames, 9> kCacheNames = {{
    {"OEMDM_MUST", "", "", u"FeatureDataCache_Devmode", u"FeatureDataCache_Devmode"},
    {"PRINTERDATA", "", "", u"FeatureDataCache_PrinterData", u"FeatureDataCache_PrinterData_Ex"},
    {"EXTERNAL", "DOC_PROPERTY", "", u"FeatureDataCache_UserInfoDocProp",
     u"FeatureDataCache_UserInfoDocProp"},
    {"EXTERNAL", "PRINTER_PROPERTY", "", u"FeatureDataCache_UserInfoPrnProp",
     u"FeatureDataCache_UserInfoPrnProp"},
    {"EXTERNAL", "POPUP", "", u"FeatureDataCache_UserInfoPopUp", u"FeatureDataCache_UserInfoPopUp"},
    {"OEMDM", "", "", u"FeatureDataCache_NonDev", u"FeatureDataCache_NonDev"},
    {"TEMPORARY", "", "", u"FeatureDataCache_Temp", u"FeatureDataCache_Temp"},
    {"EXTERNAL_PRINTERDATA", "", "DEVICE_OPTIONS", u"FeatureDataCache_UserDeviceOptions",
     u"FeatureDataCache_UserDeviceOptions_Ex"},
    {"EXTERNAL_PRINTERDATA", "", "DEVICE_COMMUNICATION", u"FeatureDataCache_UserDeviceCommunication",
     u"FeatureDataCache_UserDeviceCommunication_Ex"},
}};

// All three parts must match exactly, with a null kind treated as an empty string. So OEMDM with
// two nulls finds its row, while EXTERNAL with two nulls finds none and yields nullptr. The result
// points into the constant table and is not to be freed.
const CCacheNames* FindCacheNames(const char* className, const char* documentKind, const char* deviceKind)
{
    if (!className) return nullptr;
    const std::string_view doc = documentKind ? documentKind : "";
    const std::string_view dev = deviceKind ? deviceKind : "";
    for (const CCacheNames& row : kCacheNames)
        if (row.className == std::string_view(className) && row.documentKind == doc && row.deviceKind == dev)
            return &row;
    return nullptr;
}

// A null on either side makes the answer false, even when both are null. SelectFeatures relies on
// this to pass over features that lack an attribute.
bool Equals(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// What a document settings file answers for a key it does not hold.
constexpr const WCHAR* kNoData = u"NoData";
// Name of the entry in m_settings that holds the path of the document settings file.
constexpr const WCHAR* kDocumentFileSetting = u"DocPropFileName";

} // namespace

CPreservation::CPreservation() = default;

CPreservation::~CPreservation()
{
    // Virtual dispatch does not reach a derived class from a destructor, so the qualified name
    // spells out which Release runs.
    CPreservation::Release();
}

void CPreservation::SetPrinter(HANDLE printer)
{
    m_printer = printer;
}

// Tries the cached layout first and builds a new one only if there is none or it does not decode
// against the description. Fails when no description is held or given, or when the build fails.
// The description is kept as a bare pointer, so it has to outlive its use here.
bool CPreservation::Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer,
                               const char* className, const char* documentKind, const char* deviceKind,
                               bool write)
{
    // The first description stays in force until Release; a different one passed later is ignored.
    // The size starts at 0 with a new description because BuildLayout places new values behind the
    // bytes already counted.
    if (!m_description) {
        m_description = description;
        m_requiredSize = 0;
    }
    SetPrinter(printer);
    if (!m_description) return false;
    m_layoutError.clear();

    const LPCWSTR name = GetStoredLayoutCacheName(className, documentKind, deviceKind);
    const CFeatureDataCache cache;
    DWORD blobSize = 0;
    if (std::unique_ptr<BYTE[]> blob = cache.Read(printer, name, &blobSize, m_description->GetStamp())) {
        std::vector<CFeatureLayoutEntry> entries;
        DWORD size = 0;
        if (CFeatureDataCache::DecodeLayout({blob.get(), blobSize}, *m_description, &entries, &size,
                                            nullptr)) {
            // Has to come before the move below, which empties the vector.
            CreateItems(entries.data(), entries.size());
            m_layout = std::move(entries);
            m_requiredSize = size;
            return true;
        }
        // A layout that does not fit the description is rebuilt (and rewritten) below.
    }

    std::vector<CFeatureLayoutEntry> entries;
    if (!BuildLayout(m_description, className, documentKind, deviceKind, &entries)) return false;
    // The result of the write is ignored because the layout in memory is complete either way.
    if (write) {
        const std::vector<BYTE> bytes = CFeatureDataCache::EncodeEntries(entries);
        (void)cache.Write(printer, name, bytes.data(), static_cast<DWORD>(bytes.size()));
    }
    CreateItems(entries.data(), entries.size());
    // Runs only for a layout that was just built, not for one taken from the cache, and before the
    // move, while the entries are still here.
    OnLayoutBuilt(printer, entries.data(), entries.size());
    m_layout = std::move(entries);
    return true;
}

// Adds an item for each entry whose index has a keyword. A keyword already in m_items is skipped,
// so the first entry wins and an existing item keeps its state when this runs again.
void CPreservation::CreateItems(const CFeatureLayoutEntry* entries, size_t count)
{
    if (!entries || !m_description) return;
    for (size_t i = 0; i < count; ++i) {
        const char* keyword = m_description->GetValueByIndex(static_cast<DWORD>(entries[i].featureIndex));
        if (!keyword || m_items.count(keyword)) continue;
        std::unique_ptr<CFeatureOnDevmode> item;
        if (entries[i].IsPickOne())
            item = std::make_unique<CFeatureOnDevmode_pickOne>(m_description, entries[i]);
        else
            item = std::make_unique<CFeatureOnDevmode_any>(m_description, entries[i]);
        m_items.emplace(keyword, std::move(item));
    }
}

void CPreservation::OnLayoutBuilt(HANDLE, const CFeatureLayoutEntry*, size_t) {}

// Makes items that can read a value block laid out by an earlier layout, and keeps them apart from
// m_items for CollectStoredLayoutValues. Keyword i belongs to record i. Keywords that are empty or
// no longer in the description are skipped without failing the call. m_description must be set
// too, since the references of each entry are read through it.
bool CPreservation::RebuildFromStoredLayout(const CDeviceDescription_PlugIn* description,
                                            const std::vector<std::u16string>& keywords, const BYTE* layout,
                                            DWORD size)
{
    if (!description || keywords.empty() || !layout || size == 0) return false;
    const std::span<const BYTE> blob(layout, size);
    CStoredLayout stored;
    // Parsing comes before the release below, so a layout that cannot be read leaves the earlier
    // items in place.
    if (!ParseStoredLayout(blob, keywords.size(), &stored, nullptr)) return false;
    ReleaseStoredLayoutItems();
    for (size_t i = 0; i < keywords.size(); ++i) {
        const std::string keyword = DecryptString(WStringToUtf8(keywords[i]));
        CDxdEntryHandle feature;
        if (keyword.empty() ||
            description->FindEntryByValue(nullptr, &feature, "*Feature:", keyword.c_str()) != S_OK)
            continue;
        CFeatureLayoutEntry entry;
        // The position counts all keywords, including skipped ones, so that later records stay in
        // step. With a first record at byte 8 and records of 10 bytes, keyword 2 is read from byte
        // 28.
        const BYTE* record = layout + stored.firstRecord + i * stored.recordSize;
        if (!BuildEntryFromStoredLayout(feature, record, &entry, stored.oldFormat)) continue;
        std::unique_ptr<CFeatureOnDevmode> item;
        if (entry.IsPickOne())
            item = std::make_unique<CFeatureOnDevmode_pickOne>(description, entry);
        else
            item = std::make_unique<CFeatureOnDevmode_any>(description, entry);
        m_storedLayoutItems.emplace(Utf8ToWString(keyword), std::move(item));
    }
    m_storedLayoutSize = stored.valueSize;
    return true;
}

// Appends to out the features whose data type equals className, in the order the description lists
// them. A null documentKind or deviceKind switches that test off, whereas a null className matches
// nothing. The vector is not cleared first.
bool CPreservation::SelectFeatures(const CDeviceDescription_PlugIn* description, const char* className,
                                   const char* documentKind, const char* deviceKind,
                                   std::vector<CDxdEntryHandle>* out)
{
    if (!description || !out) return false;
    std::list<CDxdEntryHandle> features;
    if (description->FindEntries(nullptr, "*Feature:", &features) != S_OK) return false;
    const char* keywordMap =
        GetCoreDriverKind() == kCoreDriverPostScript ? "*PPDKeywordMap:" : "*GPDKeywordMap:";
    const bool temporary = Equals(className, "TEMPORARY");
    for (const CDxdEntryHandle& feature : features) {
        if (!Equals(GetFeatureAttribute(feature, "*OEMDataType:"), className)) continue;
        if (documentKind) {
            const char* type = GetFeatureAttribute(feature, "*Featuretype:");
            // A feature without this attribute counts as DOC_PROPERTY: it is taken for that kind
            // and passed over for POPUP.
            if (!Equals(type ? type : "DOC_PROPERTY", documentKind)) continue;
        }
        if (deviceKind) {
            const char* property = GetFeatureAttribute(feature, "*FeatureProperty:");
            // The same rule for the device kind, with DEVICE_OPTIONS standing in for a missing
            // attribute.
            if (!Equals(property ? property : "DEVICE_OPTIONS", deviceKind)) continue;
        }
        // A feature that carries a keyword map attribute for the current core driver is left out,
        // except in the TEMPORARY class.
        if (!temporary && GetFeatureAttribute(feature, keywordMap)) continue;
        out->push_back(feature);
    }
    return true;
}

// Fills the entry step by step and stops at the first step that fails. Only ReadDataType and
// ReadDefaultOption can fail; the other steps return true whatever they find. The offset is not
// set here but later, in AssignOffsets.
bool CPreservation::BuildEntry(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    if (!entry) return false;
    entry->featureIndex = static_cast<INT32>(feature.index);
    return ReadDataType(feature, entry) && ReadInputType(feature, entry) && ReadSecurity(feature, entry) &&
           ReadDefaultOption(feature, entry) && ReadOrder(feature, entry);
}

// Fails in two ways that BuildLayout treats differently. An unknown type name leaves m_layoutError
// empty, so just this feature is dropped; too many elements set it, which ends the whole build.
bool CPreservation::ReadDataType(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    std::string typeName;
    DWORD count = 1;
    if (!GetDataType(feature, &typeName, &count)) return false;
    BYTE typeId = 0;
    if (!FindFeatureDataType(typeName, &typeId)) return false;
    // The count is stored in 16 bits, where 65536 would turn into 0.
    if (count > 0xFFFF) {
        const char* name = m_description ? m_description->GetValueByIndex(feature.index) : "";
        m_layoutError = std::string("the feature ") + name + " holds " + std::to_string(count) +
                        " elements, more than the 65535 that a layout can count";
        return false;
    }
    // Replaces only the bits of the type id, so flags such as pick-one and encrypt in the same
    // byte survive.
    entry->type = static_cast<BYTE>((entry->type & ~kDataTypeIdMask) | typeId);
    entry->elementSize = GetFeatureDataElementSize(typeId);
    entry->count = static_cast<WORD>(count);
    return true;
}

bool CPreservation::ReadInputType(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    if (Equals(GetFeatureAttribute(feature, "*InputType:"), "PickOne")) entry->type |= kDataTypePickOne;
    return true;
}

// The flag makes WriteValues encrypt the text before storing it and LoadItem decrypt it after
// reading.
bool CPreservation::ReadSecurity(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    if (Equals(GetFeatureAttribute(feature, "*Security:"), "Encrypt")) entry->type |= kDataTypeEncrypt;
    return true;
}

// A feature whose references cannot be read is rejected, and BuildLayout then goes on without it.
bool CPreservation::ReadDefaultOption(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    BYTE defaultRef = 0, orderRef = 0;
    if (!m_description ||
        !CFeatureDataCache::ReadReferences(*m_description, feature.index, &defaultRef, &orderRef))
        return false;
    entry->defaultRef = defaultRef;
    return true;
}

// Unlike the default reference, an unreadable order reference does not reject the feature;
// orderRef just keeps the value it had.
bool CPreservation::ReadOrder(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry)
{
    BYTE defaultRef = 0, orderRef = 0;
    if (m_description &&
        CFeatureDataCache::ReadReferences(*m_description, feature.index, &defaultRef, &orderRef))
        entry->orderRef = orderRef;
    return true;
}

LPCWSTR CPreservation::GetLayoutCacheName(const char* className, const char* documentKind,
                                          const char* deviceKind) const
{
    const CCacheNames* row = FindCacheNames(className, documentKind, deviceKind);
    return row ? row->layoutName : nullptr;
}

// For PRINTERDATA this gives FeatureDataCache_PrinterData_Ex, where GetLayoutCacheName gives the
// name without _Ex. A combination missing from the table gives nullptr.
LPCWSTR CPreservation::GetStoredLayoutCacheName(const char* className, const char* documentKind,
                                                const char* deviceKind) const
{
    const CCacheNames* row = FindCacheNames(className, documentKind, deviceKind);
    return row ? row->storedName : nullptr;
}

// Selects the features, turns them into entries, orders them and gives each its offset. Both out
// and m_requiredSize change only on success. On failure m_layoutError may tell the reason.
bool CPreservation::BuildLayout(const CDeviceDescription_PlugIn* description, const char* className,
                                const char* documentKind, const char* deviceKind,
                                std::vector<CFeatureLayoutEntry>* out)
{
    if (!out) return false;
    if (!m_description) m_description = description;
    m_layoutError.clear();
    std::vector<CDxdEntryHandle> features;
    if (!SelectFeatures(description, className, documentKind, deviceKind, &features)) {
        m_layoutError = "the description cannot list its features";
        return false;
    }
    std::vector<CFeatureLayoutEntry> entries;
    for (const CDxdEntryHandle& feature : features) {
        CFeatureLayoutEntry entry;
        if (BuildEntry(feature, &entry)) entries.push_back(entry);
        // BuildEntry may fail quietly, which only drops the feature; an error text ends the build.
        // That is why the text is cleared at the start, or one from an earlier build would stop
        // this one.
        if (!m_layoutError.empty()) return false;
    }
    // Offsets follow the order of the vector, so any sorting must be done before they are
    // assigned.
    SortEntries(&entries);
    // kInitialSize marks a size that was never worked out and counts as 0. Otherwise the new
    // values go behind the present ones: with 120 bytes in use, the first new offset is 120.
    DWORD size = m_requiredSize == kInitialSize ? 0 : m_requiredSize;
    if (!AssignOffsets(&size, &entries)) return false;
    m_requiredSize = size;
    *out = std::move(entries);
    return true;
}

// A change of mode resets the item states, so the next GetValue reads from the new place. Favorite
// mode resets them even when the mode stays the same, because the mode alone does not tell which
// favorite is meant; that depends on the SettingName setting.
void CPreservation::SetMode(int mode)
{
    if (mode == kModeKeep) return;
    if (mode != m_mode || mode == kModeFavorite) ResetItemStates();
    m_mode = mode;
}

// Destroys all items, so pointers obtained from FindItem are invalid afterwards. The attached
// buffer, the settings and the sizes are left alone; the next Initialize sets the required size
// again. Returns whether a description was held.
bool CPreservation::Release()
{
    const bool had = m_description != nullptr;
    m_description = nullptr;
    m_items.clear();
    m_layout.clear();
    ReleaseStoredLayoutItems();
    return had;
}

bool CPreservation::ReleaseStoredLayoutItems()
{
    m_storedLayoutItems.clear();
    return true;
}

DWORD CPreservation::GetRequiredSize() const
{
    return m_requiredSize;
}

DWORD CPreservation::GetStoredLayoutSize() const
{
    return m_storedLayoutSize;
}

// Keeps only the pointer, so the caller still owns the buffer and must keep it alive while values
// are used. A buffer smaller than the required size is refused and the earlier one stays attached.
bool CPreservation::AttachBuffer(BYTE* buffer, DWORD size)
{
    if (!buffer || size < m_requiredSize) return false;
    m_buffer = buffer;
    m_bufferSize = size;
    return true;
}

// The text is checked before anything is written, so a refused value leaves the buffer as it was.
// A null buffer means the attached one.
HRESULT CPreservation::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    CFeatureOnDevmode* item = nullptr;
    if (!FindItem(keyword, &item) || !item->CheckText(text, nullptr)) return E_FAIL;
    const HRESULT hr = SetItemValue(buffer, item, text);
    // This state gets the item written by a save of changes only, and keeps MergeStoredValues from
    // overwriting it.
    if (SUCCEEDED(hr)) item->SetState(CFeatureOnDevmode::kStateChanged);
    return hr;
}

// Returns the item's value as text, read from the given buffer or, if that is null, from the
// attached one.
HRESULT CPreservation::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    if (!keyword || !text) return E_FAIL;
    BYTE* block = buffer ? buffer : m_buffer;
    CFeatureOnDevmode* item = nullptr;
    if (!block || !FindItem(keyword, &item)) return E_FAIL;
    // LoadItem stores into the attached buffer, not into one passed in. If loading fails, the text
    // comes from the bytes already in the block.
    if (!item->IsLoaded()) (void)LoadItem(m_mode, keyword, item);
    return item->GetText(block, text) ? S_OK : E_FAIL;
}

void CPreservation::Save(HANDLE printer, int mode)
{
    // Must be worked out before SetPrinter, because it compares the new printer with the one the
    // values were loaded from.
    const bool changedOnly = SavesToLoadedMedium(printer, mode);
    SetPrinter(printer);
    WriteValues(mode, changedOnly);
}

// Writes each item's text on its own; an item that cannot be read or written does not stop the
// others.
void CPreservation::WriteValues(int mode, bool changedOnly)
{
    for (const auto& [keyword, item] : m_items) {
        if (changedOnly && item->GetState() != CFeatureOnDevmode::kStateChanged) continue;
        const char* text = nullptr;
        // An item not yet loaded is read here from the place of m_mode and then written to that of
        // the mode argument, so a full save carries over values nobody has asked for yet.
        if (GetValue(m_buffer, keyword.c_str(), &text) != S_OK) continue;
        if (item->IsEncrypted())
            (void)WriteValue(mode, keyword.c_str(), EncryptString(text).c_str());
        else
            (void)WriteValue(mode, keyword.c_str(), text);
    }
}

void CPreservation::Prepare(HANDLE printer, int mode, int kind)
{
    // SetMode resets the states only when the mode changes or is the favorite one, so an upgrade
    // within the same mode needs its own reset to have everything read again.
    if (kind == kKindUpgrade) {
        ResetItemStates();
        m_loadResult = kLoadNothing;
    }
    SetPrinter(printer);
    SetMode(mode);
}

void CPreservation::SetKind(int kind)
{
    m_kind = kind;
}

int CPreservation::GetKind() const
{
    return m_kind;
}

// An unknown keyword gets the same answer as an item that was never loaded.
int CPreservation::GetItemState(const char* keyword) const
{
    CFeatureOnDevmode* item = nullptr;
    return FindItem(keyword, &item) ? item->GetState() : CFeatureOnDevmode::kStateNotLoaded;
}

int CPreservation::GetLoadResult() const
{
    return m_loadResult;
}

void CPreservation::CommitMigratedValues() {}

// Takes the type name and element count from the list in the attribute, starting from DWORD and 1.
// A list of DWORD and 4 gives four elements; DWORD alone, or a second part that is not a number,
// keeps the count at 1. Returns true on every path, so a bad type name shows up only in
// ReadDataType.
bool CPreservation::GetDataType(const CDxdEntryHandle& feature, std::string* typeName, DWORD* count)
{
    if (!typeName || !count) return true;
    *typeName = "DWORD";
    *count = 1;
    const char* text = GetFeatureAttribute(feature, "*DataType:");
    if (!text || !*text || !m_description) return true;
    std::list<std::string> parts;
    if (!m_description->SplitList(text, &parts) || parts.empty()) return true;
    *typeName = parts.front();
    if (parts.size() > 1) {
        UINT32 n = 0;
        if (StrToUInt(std::next(parts.begin())->c_str(), &n)) *count = n;
    }
    return true;
}

// Looks the attribute up under m_description, so a description must be held before features are
// selected or entries built. Callers treat null as a missing attribute.
const char* CPreservation::GetFeatureAttribute(const CDxdEntryHandle& feature, const char* keyword)
{
    return CAttributeCache_Singleton::Lookup(m_description, feature.index, keyword);
}

// Puts the text into the block without touching the item's state. That is left to the caller:
// SetValue marks a change, LoadItem the outcome of the load.
HRESULT CPreservation::SetItemValue(BYTE* buffer, CFeatureOnDevmode* item, const char* text)
{
    BYTE* block = buffer ? buffer : m_buffer;
    if (!item || !text || !block) return E_FAIL;
    return item->SetText(block, text) ? S_OK : E_FAIL;
}

void CPreservation::ResetItemStates()
{
    for (const auto& entry : m_items) entry.second->ResetState();
}

void CPreservation::SetItemStates(INT32 state)
{
    for (const auto& entry : m_items) entry.second->SetState(state);
}

bool CPreservation::WriteValue(int, const char*, const char*)
{
    return false;
}

// Reports that nothing is stored. LoadItem then fails and leaves the item's state and bytes
// unchanged.
bool CPreservation::ReadValue(int, const char*, std::string*)
{
    return false;
}

// Starts from what the record holds, then takes the feature index and the default and order
// references from the current description. Writes out only on success.
bool CPreservation::BuildEntryFromStoredLayout(const CDxdEntryHandle& feature, const BYTE* record,
                                               CFeatureLayoutEntry* out, bool oldFormat)
{
    if (!record || !out) return false;
    const DWORD recordSize = oldFormat ? kOldStoredLayoutRecordSize : kStoredLayoutEntrySize;
    CFeatureLayoutEntry entry = ReadStoredLayoutRecord({record, recordSize}, oldFormat);
    entry.featureIndex = static_cast<INT32>(feature.index);
    if (!ReadDefaultOption(feature, &entry) || !ReadOrder(feature, &entry)) return false;
    *out = entry;
    return true;
}

bool CPreservation::ReadDocumentValue(std::u16string_view subKey, std::u16string_view keyword,
                                      std::u16string* value)
{
    return ReadDocumentFile(subKey, keyword, value);
}

// First step of a chain that ends in the feature's default: document file, user value, printer
// data, default option. The file counts only if a path is set, a printer is known and the path
// passes IsDriverDocumentFile. A missing file, an empty one or an absent key all lead on to the
// user value.
bool CPreservation::ReadDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                                     std::u16string* value)
{
    if (!value) return false;
    std::u16string path;
    if (GetSetting(kDocumentFileSetting, &path) && !path.empty() && m_printer &&
        IsDriverDocumentFile(m_printer, path)) {
        const DWORD bytes = GetFileSizeByName(path.c_str());
        if (bytes != 0) {
            // As many characters as the file has bytes hold any value of it.
            const DWORD chars = std::min(bytes, kMaxDocumentValueChars) + 1;
            std::u16string text(chars, u'\0');
            // Keywords are stored as hex, which keeps characters such as = or ; out of the ini
            // key. WriteDocumentFile must encode them the same way.
            const std::u16string section(subKey), key = WStringToHex(keyword);
            // The call returns kNoData for an absent key, which lets a key that is there but empty
            // be told apart from one that is not.
            const DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), kNoData, text.data(),
                                                          chars, path.c_str());
            // Cuts the string down to the characters read. With the unused zeros still at the end,
            // the comparison with kNoData could not match.
            text.resize(std::min(length, chars));
            if (text != kNoData) {
                CFeatureOnDevmode* item = nullptr;
                // Byte array items are stored as their text stands; other values, and those of
                // unknown keywords, are hex and are decoded here.
                const bool raw = FindItem(WStringToUtf8(keyword).c_str(), &item) && item->IsByteArray();
                *value = raw ? text : HexToWString(text);
                return true;
            }
        }
    }
    return ReadUserValue(subKey, keyword, value);
}

bool CPreservation::ReadUserValue(std::u16string_view subKey, std::u16string_view keyword,
                                  std::u16string* value)
{
    std::u16string text;
    if (value && m_printer &&
        GetPrinterUserString(m_printer, std::u16string(subKey), std::u16string(keyword), text)) {
        *value = std::move(text);
        return true;
    }
    return ReadPrinterDataValue(subKey, keyword, value);
}

// Differs from ReadUserValue in skipping printer data: a value the user does not have comes
// straight from the default.
bool CPreservation::ReadUserValueOrDefault(std::u16string_view subKey, std::u16string_view keyword,
                                           std::u16string* value)
{
    std::u16string text;
    if (value && m_printer &&
        GetPrinterUserString(m_printer, std::u16string(subKey), std::u16string(keyword), text)) {
        *value = std::move(text);
        return true;
    }
    return GetDefaultValue(keyword, value);
}

bool CPreservation::ReadPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                         std::u16string* value)
{
    std::u16string text;
    if (value && m_printer && GetPrinterDataString(m_printer, subKey, keyword, text)) {
        *value = std::move(text);
        return true;
    }
    return GetDefaultValue(keyword, value);
}

// End of the read chain. Fails for a keyword without an item or an item without a default option.
bool CPreservation::GetDefaultValue(std::u16string_view keyword, std::u16string* value)
{
    CFeatureOnDevmode* item = nullptr;
    if (!value || !FindItem(WStringToUtf8(keyword).c_str(), &item)) return false;
    std::string text;
    if (!item->GetDefaultOption(&text)) return false;
    *value = Utf8ToWString(text);
    // The load result outlasts this value, while m_usedDefault speaks for the current read only.
    // LoadItem and the Find methods use the latter to tell a default from a stored value.
    m_loadResult = kLoadUsedDefault;
    m_usedDefault = true;
    return true;
}

bool CPreservation::IsReservedQuery() const
{
    return false;
}

// Counterpart of ReadDocumentFile with the same conditions and encoding, but without its fallback:
// when no document file applies, it returns false and writes nothing.
bool CPreservation::WriteDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                                      std::u16string_view value)
{
    std::u16string path;
    if (!GetSetting(kDocumentFileSetting, &path) || path.empty() || !m_printer ||
        !IsDriverDocumentFile(m_printer, path))
        return false;
    CFeatureOnDevmode* item = nullptr;
    const bool raw = FindItem(WStringToUtf8(keyword).c_str(), &item) && item->IsByteArray();
    const std::u16string section(subKey), key = WStringToHex(keyword);
    const std::u16string text = raw ? std::u16string(value) : WStringToHex(value);
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), text.c_str(), path.c_str()) != FALSE;
}

bool CPreservation::WriteUserValue(std::u16string_view subKey, std::u16string_view keyword,
                                   std::u16string_view value)
{
    return m_printer && SetPrinterUserString(m_printer, std::u16string(subKey), std::u16string(keyword),
                                             std::u16string(value));
}

bool CPreservation::WriteScrambledPrinterData(std::u16string_view subKey, std::u16string_view name,
                                              const BYTE* bytes, DWORD size)
{
    if (!m_printer || !bytes || size == 0) return false;
    // Masks a copy, so the caller's bytes stay readable.
    std::vector<BYTE> masked(bytes, bytes + size);
    MaskBytes(masked, GetPrinterDataMask());
    return SetPrinterDataBuffer(m_printer, subKey, name, masked.data(), size);
}

// The size is an input: it states how many bytes are wanted, and the target must have room for
// them. It is not updated.
bool CPreservation::ReadScrambledPrinterData(std::u16string_view subKey, std::u16string_view name,
                                             DWORD* size, BYTE* bytes)
{
    std::vector<BYTE> data;
    if (!size || !bytes || !ReadPrinterDataOfSize(m_printer, subKey, name, *size, &data)) return false;
    // Reading applies the same mask by the same call as writing, so MaskBytes has to undo itself.
    MaskBytes(data, GetPrinterDataMask());
    std::memcpy(bytes, data.data(), data.size());
    return true;
}

bool CPreservation::WritePrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                          std::u16string_view value)
{
    return m_printer && SetPrinterDataString(m_printer, subKey, keyword, value);
}

// Leaves the entries in the order in which the description lists them. An order set at this point
// would decide the offsets, since BuildLayout calls this just before AssignOffsets.
void CPreservation::SortEntries(std::vector<CFeatureLayoutEntry>*) {}

// Packs the values one behind the other without padding. Starting at 10 with sizes 4, 2 and 8, the
// offsets are 10, 14 and 16 and the new size is 24. On failure the running size is unchanged, but
// entries before the failing one already have new offsets.
bool CPreservation::AssignOffsets(DWORD* runningSize, std::vector<CFeatureLayoutEntry>* entries)
{
    if (!runningSize || !entries) return false;
    // Summed in 64 bits so that a large value cannot wrap around and slip under the limit.
    UINT64 size = *runningSize;
    for (CFeatureLayoutEntry& entry : *entries) {
        if (size + entry.ByteSize() > kMaxFeatureDataSize) {
            const char* name = m_description ? m_description->GetValueByIndex(DWORD(entry.featureIndex)) : "";
            m_layoutError = std::string("the values reach past byte 65535 at the feature ") + name +
                            ", beyond what 16-bit offsets address";
            return false;
        }
        entry.offset = static_cast<WORD>(size);
        size += entry.ByteSize();
    }
    *runningSize = static_cast<DWORD>(size);
    return true;
}

// Reads one value from storage into the attached buffer and records in the item how it was
// obtained.
bool CPreservation::LoadItem(int mode, const char* keyword, CFeatureOnDevmode* item)
{
    if (!keyword || !item) return false;
    // Cleared before each read so that an earlier item's default does not affect the decryption
    // test below.
    m_usedDefault = false;
    std::string text;
    if (!ReadValue(mode, keyword, &text)) return false;
    // Once a default has been used, the result stays at that value for later items as well;
    // Prepare with kKindUpgrade sets it back.
    if (m_loadResult != kLoadUsedDefault) m_loadResult = kLoadRead;
    // Stored text of such an item is encrypted, but a default comes from the description as plain
    // text and must not be decrypted.
    if (item->IsEncrypted() && !m_usedDefault) text = DecryptString(text);
    if (SetItemValue(m_buffer, item, text.c_str()) != S_OK) return false;
    // The load result doubles as the item state, so the two sets of constants have to agree in
    // their numbers.
    item->SetState(m_loadResult);
    return true;
}

// Fills the attached buffer from a map such as CollectStoredLayoutValues makes, using the default
// where the map has no entry. An item with neither keeps its bytes. Item states are not changed,
// and the map is empty afterwards.
void CPreservation::ApplyValues(CValueMap* values)
{
    if (!values) return;
    for (const auto& [keyword, item] : m_items) {
        const std::u16string name = Utf8ToWString(keyword);
        std::u16string value;
        bool plain = false;
        if (const auto found = values->find(name); found != values->end()) {
            value = found->second;
        } else {
            if (!GetDefaultValue(name, &value)) continue;
            // Map values of encrypted items are expected in encrypted form, whereas defaults are
            // plain; the flag keeps them from being decrypted.
            plain = true;
        }
        std::string text = WStringToUtf8(value);
        if (item->IsEncrypted() && !plain) text = DecryptString(text);
        (void)SetItemValue(m_buffer, item.get(), text.c_str());
    }
    values->clear();
}

bool CPreservation::RemoveOldPackage(HANDLE, const char*, const char*, const char*, int)
{
    return false;
}

void CPreservation::SetSetting(std::u16string_view name, std::u16string_view value)
{
    m_settings[std::u16string(name)] = std::u16string(value);
}

bool CPreservation::GetSetting(std::u16string_view name, std::u16string* value) const
{
    const auto found = m_settings.find(std::u16string(name));
    if (found == m_settings.end()) return false;
    // A null value pointer is allowed and makes this a plain test for presence.
    if (value) *value = found->second;
    return true;
}

// The item stays owned by m_items and the pointer holds only until Release. If nothing is found,
// the output is not touched, so callers start it at null.
bool CPreservation::FindItem(const char* keyword, CFeatureOnDevmode** item) const
{
    if (!keyword) return false;
    const auto found = m_items.find(keyword);
    if (found == m_items.end()) return false;
    if (item) *item = found->second.get();
    return true;
}

// Takes over description and printer by the same rule as Initialize, but without making a layout
// or items.
void CPreservation::KeepDescription(const CDeviceDescription_PlugIn* description, HANDLE printer)
{
    if (!m_description) {
        m_description = description;
        m_requiredSize = 0;
    }
    SetPrinter(printer);
}

// Tells whether the user really has a stored value. The read it uses also succeeds with a default,
// so m_usedDefault decides. Both load flags are put back afterwards, which keeps this query from
// affecting later loads.
bool CPreservation::FindUserValue(std::u16string_view subKey, std::u16string_view keyword,
                                  std::u16string* value)
{
    const int loadResult = m_loadResult;
    const bool usedDefault = m_usedDefault;
    m_usedDefault = false;
    std::u16string text;
    const bool found = ReadUserValueOrDefault(subKey, keyword, &text) && !m_usedDefault;
    m_loadResult = loadResult;
    m_usedDefault = usedDefault;
    if (found && value) *value = std::move(text);
    return found;
}

// Same query for printer data, again with the load flags saved and restored.
bool CPreservation::FindPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                         std::u16string* value)
{
    const int loadResult = m_loadResult;
    const bool usedDefault = m_usedDefault;
    m_usedDefault = false;
    std::u16string text;
    const bool found = ReadPrinterDataValue(subKey, keyword, &text) && !m_usedDefault;
    m_loadResult = loadResult;
    m_usedDefault = usedDefault;
    if (found && value) *value = std::move(text);
    return found;
}

// Reads an old value block through the items made by RebuildFromStoredLayout, which must have run
// before. No size is passed, so the block has to cover the whole stored layout, whose length
// GetStoredLayoutSize gives. Values of encrypted items are encrypted again, the form ApplyValues
// expects.
void CPreservation::CollectStoredLayoutValues(const BYTE* old, CValueMap* out)
{
    if (!out) return;
    out->clear();
    if (!old) return;
    for (const auto& [keyword, item] : m_storedLayoutItems) {
        const char* text = nullptr;
        if (!item->GetText(old, &text)) continue;
        (*out)[keyword] = Utf8ToWString(item->IsEncrypted() ? EncryptString(text) : std::string(text));
    }
}

// True when a save goes back to the very place the values are loaded from. Unchanged values need
// no writing then; another printer, another mode or a mode not named here calls for a full save.
bool CPreservation::SavesToLoadedMedium(HANDLE printer, int mode) const
{
    return printer == m_printer && mode == m_mode &&
           (mode == kModePrinterData || mode == kModeUser || mode == kModePrinterDataAndUser);
}

// Copies stored bytes over the items that were not changed since, so pending changes win. A stored
// block larger than the buffer is refused as a whole; a shorter one fills only the items that lie
// fully inside it.
void CPreservation::MergeStoredValues(const std::vector<BYTE>& stored)
{
    if (!m_buffer || stored.size() > m_bufferSize) return;
    for (const auto& [keyword, item] : m_items) {
        if (item->GetState() == CFeatureOnDevmode::kStateChanged) continue;
        const size_t offset = item->GetOffset(), bytes = item->GetByteSize();
        // Compares with the remaining space instead of adding, which cannot overflow. In a block
        // of 100 bytes, 8 bytes at offset 96 are skipped because only 4 remain, while 8 bytes at
        // offset 92 just fit.
        if (offset > stored.size() || bytes > stored.size() - offset) continue;
        std::memcpy(m_buffer + offset, stored.data() + offset, bytes);
        // Counts as loaded from here on, so GetValue does not read it again over the merged bytes.
        item->SetState(CFeatureOnDevmode::kStateRead);
    }
}

// Calls GetValue only for its side effect of loading; the text is dropped. Items already read or
// changed are passed over, so no pending change is lost.
void CPreservation::LoadUnreadValues()
{
    for (const auto& [keyword, item] : m_items) {
        if (item->GetState() != CFeatureOnDevmode::kStateNotLoaded) continue;
        const char* text = nullptr;
        (void)GetValue(m_buffer, keyword.c_str(), &text);
    }
}

// Derives the subkey from the SettingName setting. Without a name, or with an empty one, it
// returns false and leaves subKey unchanged.
bool CPreservation::GetFavoriteLocation(std::u16string* subKey) const
{
    std::u16string name;
    if (!subKey || !GetSetting(u"SettingName", &name) || name.empty()) return false;
    *subKey = Zqpf::GetFavoriteSubKey(name);
    return true;
}

} // namespace Zqpf
