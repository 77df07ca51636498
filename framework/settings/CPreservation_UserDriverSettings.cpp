/*
 * Keeps the values of one store in two places, the printer's data and a copy under the user's key,
 * each as a single masked package. Initialize first rescues values laid out for another
 * description into two maps, which CommitMigratedValues later saves in the new layout. The first
 * SetValue or GetValue pulls the package into the store's buffer through LoadPackage, and
 * ReadValue answers single values when no package was accepted. Save reads the stored package
 * again under a lock, merges it and writes the result whole. Two update times, compared by
 * RefreshUserCopyCurrent, decide which copy counts in the combined mode.
 */
#include "framework/settings/CPreservation_UserDriverSettings.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/model_id.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/store_support.h"
#include "framework/settings/user_registry.h"

#include "platform/printer_data_lock.h"
#include "platform/sync.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace Zqpf {

namespace {

// The model family whose older drivers kept the tray features under other tray numbers.
constexpr std::array<WORD, 8> kRenumberedTrayModels = {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2144};
// Each prefix stops right before the tray number, the part that RenumberTrayKeyword replaces.
constexpr std::array<std::string_view, 6> kTrayFeaturePrefixes = {
    "PaperColor_Tray", "PaperDirection_Tray", "PaperLength_Tray",
    "PaperSize_Tray",  "PaperType_Tray",      "PaperWidth_Tray",
};
constexpr const char* kTrayComposition = "TrayComposition";
// Update times are read with exactly this size, so a stored value of another length counts as
// missing.
constexpr size_t kTimeSize = sizeof(SYSTEMTIME);

// Compares only the front of the keyword: "PaperSize_Tray3" matches, while the shorter "PaperSize"
// does not, because substr stops at its end instead of failing.
bool IsTrayFeature(std::string_view keyword)
{
    for (std::string_view prefix : kTrayFeaturePrefixes)
        if (keyword.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// The entries come out in the map's order, by ascending keyword, not in layout order.
// DecodePackage needs them to open a package of the previous layout, which m_layout does not
// describe.
std::vector<CFeatureLayoutEntry>
EntriesOf(const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& items)
{
    std::vector<CFeatureLayoutEntry> entries;
    for (const auto& entry : items) entries.push_back(entry.second->GetLayoutEntry());
    return entries;
}

// Up to four bytes are copied over a zeroed value, so missing high bytes read as 0. The bytes 05
// 01 00 00 give 261.
DWORD LittleEndian32(const std::vector<BYTE>& bytes)
{
    DWORD value = 0;
    std::memcpy(&value, bytes.data(), std::min<size_t>(bytes.size(), 4));
    return value;
}

} // namespace

// The one flag picks the sub key here and the value names in Names, so the two stores do not mix
// their packages.
CPreservation_UserDriverSettings::CPreservation_UserDriverSettings(bool deviceOptions)
    : m_deviceOptions(deviceOptions ? 1 : 0),
      m_subKey(deviceOptions ? u"DriverSettings\\DeviceOptions" : u"DriverSettings\\DeviceCommunication")
{
}

CPreservation_UserDriverSettings::~CPreservation_UserDriverSettings() = default;

const CPackageNames& CPreservation_UserDriverSettings::Names() const
{
    return m_deviceOptions ? kDeviceOptionsNames : kDeviceCommunicationNames;
}

bool CPreservation_UserDriverSettings::Initialize(const CDeviceDescription_PlugIn* description,
                                                  HANDLE printer, const char* className,
                                                  const char* documentKind, const char* deviceKind,
                                                  bool write)
{
    // Has to come first, because the stamp, the migration and OnLayoutBuilt all work from
    // m_description.
    KeepDescription(description, printer);
    if (m_description && printer) {
        const DWORD stamp = m_description->GetStamp();
        const CFeatureDataCache cache;
        // A different stamp means that the stored package was laid out for another description.
        // Its values are carried over only when the stored identifier is consistent, but the
        // older-name values are removed in either case, provided the handle with all access can be
        // opened.
        if (!cache.IsIDMatched(printer, stamp)) {
            if (cache.IsIDConsistent(printer))
                (void)MigratePackage(m_description, printer, className, documentKind, deviceKind,
                                     kWherePrinterData);
            if (CPrinterHandlePtr all = OpenWithAllAccess(printer))
                (void)RemoveOldPackage(all.get(), className, documentKind, deviceKind, kWherePrinterData);
        }
        // The user's copy has its own identifier and can be out of date when the printer's data is
        // not, so it is checked separately. RemoveOldPackage also deletes that identifier, which
        // keeps the next Initialize from migrating the same copy again.
        if (HasForeignUserLayout(printer, stamp)) {
            (void)MigratePackage(m_description, printer, className, documentKind, deviceKind, kWhereUser);
            (void)RemoveOldPackage(printer, className, documentKind, deviceKind, kWhereUser);
        }
    }
    // Comes after the migration, because building the new layout rewrites the keyword list
    // (OnLayoutBuilt) that MigratePackage needs to read the old package.
    return CPreservation::Initialize(description, printer, className, documentKind, deviceKind, write);
}

void CPreservation_UserDriverSettings::OnLayoutBuilt(HANDLE printer, const CFeatureLayoutEntry* entries,
                                                     size_t count)
{
    if (!printer || !m_description) return;
    (void)SetPrinterDataMultiSz(printer, u"", Names().keywords,
                                EncodeKeywordList(*m_description, entries, count));
}

// Reads the old layout with its keywords, rebuilds items from them and decodes the package with
// those items. A failure in one step skips the rest and answers false.
bool CPreservation_UserDriverSettings::MigratePackage(const CDeviceDescription_PlugIn* description,
                                                      HANDLE printer, const char* className,
                                                      const char* documentKind, const char* deviceKind,
                                                      int where)
{
    if (!description) return false;
    std::vector<std::u16string> keywords;
    std::vector<BYTE> layout;
    DWORD layoutSize = 0;
    bool old = false;
    if (!ReadStoredLayout(printer, Names().layout, Names().keywords, where, &keywords, &layoutSize,
                          &layout)) {
        // Nothing usable under the current names, so the older ones are tried. Layout, keywords
        // and package must belong together, which is why `old` also picks the package name below.
        const LPCWSTR oldLayout = GetLayoutCacheName(className, documentKind, deviceKind);
        if (!oldLayout || !ReadStoredLayout(printer, oldLayout, Names().oldKeywords, where, &keywords,
                                            &layoutSize, &layout))
            return false;
        old = true;
    }
    bool decoded = false;
    if (RebuildFromStoredLayout(description, keywords, layout.data(), layoutSize)) {
        // The rebuilt layout sets the size and ReadPackage accepts only that size, so a package
        // that does not fit its layout is never decoded.
        std::vector<BYTE> package(GetStoredLayoutSize());
        DWORD size = static_cast<DWORD>(package.size());
        decoded =
            ReadPackage(printer, old ? Names().oldPackage : Names().package, where, &size, package.data()) &&
            DecodePackage(where, m_subKey, package.data());
    }
    // The rebuilt items serve this decoding only. They are dropped after a failure too, so that
    // the next call, for the user's copy, starts afresh.
    ReleaseStoredLayoutItems();
    m_storedLayoutSize = kInitialSize;
    return decoded;
}

bool CPreservation_UserDriverSettings::ReadStoredLayout(HANDLE printer, LPCWSTR layoutName,
                                                        LPCWSTR keywordsName, int where,
                                                        std::vector<std::u16string>* keywords,
                                                        DWORD* layoutSize, std::vector<BYTE>* layout)
{
    if (!layoutName || !keywordsName || !layoutSize) return false;
    if (!ReadStoredLayoutValues(printer, layoutName, keywordsName, where, m_subKey, keywords, layout))
        return false;
    *layoutSize = static_cast<DWORD>(layout->size());
    return true;
}

bool CPreservation_UserDriverSettings::ReadPackage(HANDLE printer, LPCWSTR name, int where, DWORD* size,
                                                   BYTE* bytes)
{
    if (!name || !size || !bytes) return false;
    std::vector<BYTE> data;
    if (where == kWherePrinterData) {
        if (!ReadPrinterDataOfSize(printer, m_subKey, name, *size, &data)) return false;
    } else if (where == kWhereUser) {
        if (!ReadUserDataOfSize(printer, m_subKey, name, *size, &data)) return false;
    } else {
        return false;
    }
    // Undoes the mask with the same call that SaveUserCopy uses to apply it. Encrypted values are
    // still scrambled in the result until OpenPackage has run.
    MaskBytes(data, GetPrinterDataMask());
    std::memcpy(bytes, data.data(), data.size());
    return true;
}

bool CPreservation_UserDriverSettings::RemovePackageValues(HANDLE printer, LPCWSTR first, LPCWSTR second,
                                                           LPCWSTR third, int where)
{
    if (!printer) return true;
    if (where == kWherePrinterData) {
        if (first) (void)DeletePrinterDataValue(printer, m_subKey, first);
    } else if (where == kWhereUser) {
        for (LPCWSTR name : {first, third, second, CFeatureDataCache::kIdValue})
            if (name) (void)DeletePrinterUserValue(printer, m_subKey, name);
    }
    return true;
}

bool CPreservation_UserDriverSettings::DecodePackage(int where, const std::u16string&, const BYTE* package)
{
    // The map is emptied before the checks, so a refused package leaves no values of an earlier
    // call behind for CommitMigratedValues to save.
    CValueMap& values = where == kWhereUser ? m_migratedUser : m_migratedPrinterData;
    values.clear();
    const DWORD size = GetStoredLayoutSize();
    if (!package) return false;
    std::vector<BYTE> bytes(package, package + size);
    if (!OpenPackage(bytes, EntriesOf(m_storedLayoutItems), size, nullptr)) return false;
    CollectStoredLayoutValues(bytes.data(), &values);
    return true;
}

// A copy without an identifier answers false as well, so it is neither migrated nor removed by
// Initialize.
bool CPreservation_UserDriverSettings::HasForeignUserLayout(HANDLE printer, DWORD stamp)
{
    std::vector<BYTE> id;
    return ReadUserDataOfSize(printer, m_subKey, CFeatureDataCache::kIdValue, 4, &id) &&
           LittleEndian32(id) != stamp;
}

// Apart from the user's identifier only older names are deleted. A package under the current name
// stays until SavePackage writes over it.
bool CPreservation_UserDriverSettings::RemoveOldPackage(HANDLE printer, const char* className,
                                                        const char* documentKind, const char* deviceKind,
                                                        int where)
{
    if (!printer) return true;
    const LPCWSTR oldLayout = GetLayoutCacheName(className, documentKind, deviceKind);
    if (where == kWherePrinterData) {
        (void)DeletePrinterDataValue(printer, m_subKey, Names().oldPackage);
        if (oldLayout) (void)DeletePrinterDataValue(printer, u"", oldLayout);
        (void)DeletePrinterDataValue(printer, u"", Names().oldKeywords);
    } else if (where == kWhereUser) {
        for (LPCWSTR name : {Names().oldPackage, Names().oldKeywords, oldLayout, CFeatureDataCache::kIdValue})
            if (name) (void)DeletePrinterUserValue(printer, m_subKey, name);
    }
    return true;
}

// Each attempt reads into its own buffer and moves it to *values only after OpenPackage has
// accepted it, so a failure leaves the caller's vector alone and the next place can be tried.
bool CPreservation_UserDriverSettings::ReadStoredPackage(int mode, std::vector<BYTE>* values)
{
    const DWORD size = GetRequiredSize();
    if (!m_buffer || size == 0 || m_bufferSize < size) return false;
    auto read = [&](int where) {
        std::vector<BYTE> bytes(size);
        DWORD n = size;
        if (!ReadPackage(m_printer, Names().package, where, &n, bytes.data()) ||
            !OpenPackage(bytes, m_layout, size, nullptr))
            return false;
        *values = std::move(bytes);
        return true;
    };
    switch (mode) {
    case kModePrinterData:
        return read(kWherePrinterData);
    case kModeUser:
        return read(kWhereUser);
    case kModePrinterDataAndUser:
        // A current user's copy that is absent, of another size or refused falls through to the
        // printer's data. A copy that is not current is not read at all.
        return (m_userCopyCurrent && read(kWhereUser)) || read(kWherePrinterData);
    default:
        return false;
    }
}

bool CPreservation_UserDriverSettings::LoadPackage()
{
    // Set before the attempt, so that a failed load is not repeated at every value access.
    // ResetItemStates clears it.
    m_packageTried = true;
    std::vector<BYTE> values;
    // Loading knows two media: the user's copy only together with the printer's data.
    if (!ReadStoredPackage(m_mode == kModePrinterDataAndUser ? m_mode : kModePrinterData, &values))
        return false;
    // Fits, because ReadStoredPackage has already refused a buffer smaller than the required size.
    std::memcpy(m_buffer, values.data(), values.size());
    m_packageLoaded = 1;
    // Marks the items as read, so that the values from the package stand and are not fetched
    // singly through ReadValue.
    SetItemStates(CFeatureOnDevmode::kStateRead);
    return true;
}

// The package must be in the buffer before the change goes in. Loaded afterwards, it would
// overwrite the new value, since LoadPackage copies over the whole layout.
HRESULT CPreservation_UserDriverSettings::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    if (!m_packageLoaded && !m_packageTried &&
        (m_mode == kModePrinterData || m_mode == kModePrinterDataAndUser))
        (void)LoadPackage();
    return CPreservation::SetValue(buffer, keyword, text);
}

HRESULT CPreservation_UserDriverSettings::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    if (!m_packageLoaded && !m_packageTried &&
        (m_mode == kModePrinterData || m_mode == kModePrinterDataAndUser))
        (void)LoadPackage();
    return CPreservation::GetValue(buffer, keyword, text);
}

// Decides about the printer's data in the combined mode and about its update time. A save in mode
// 0 attempts the package write without asking here.
bool CPreservation_UserDriverSettings::PrinterDataMayBeWritten() const
{
    return m_printerDataWritable && (m_kind == 0 || m_kind == 7 || m_kind == 8 || m_kind == 9);
}

void CPreservation_UserDriverSettings::SaveUserCopy()
{
    const DWORD size = GetRequiredSize();
    if (!m_printer || !m_buffer || size == 0) return;
    // Seals first and masks second, the reverse of how ReadPackage and OpenPackage undo it. The
    // mask is applied to the returned copy, so the store's buffer stays usable.
    std::vector<BYTE> masked = SealPackage(m_buffer, size, m_layout);
    MaskBytes(masked, GetPrinterDataMask());
    (void)SetPrinterUserBuffer(m_printer, m_subKey, Names().package, masked.data(), size);

    std::vector<BYTE> id;
    // An equal identifier means that the layout and keywords beside the copy already fit this
    // description, and the writes below can be skipped.
    if (ReadUserDataOfSize(m_printer, m_subKey, CFeatureDataCache::kIdValue, 4, &id) && m_description &&
        LittleEndian32(id) == m_description->GetStamp())
        return;
    // Identifier, keywords and layout come from the root of the printer's data, so that the copy
    // has beside it what MigratePackage reads for kWhereUser. Each is copied only when it can be
    // read there.
    DWORD rootId = 0;
    if (GetPrinterDataDword(m_printer, u"", CFeatureDataCache::kIdValue, rootId))
        (void)SetPrinterUserBuffer(m_printer, m_subKey, CFeatureDataCache::kIdValue,
                                   reinterpret_cast<const BYTE*>(&rootId), sizeof(rootId));
    std::vector<std::u16string> keywords;
    if (GetPrinterDataMultiSz(m_printer, u"", Names().keywords, keywords))
        (void)SetPrinterUserMultiSz(m_printer, m_subKey, Names().keywords, keywords);
    std::vector<BYTE> layout;
    if (GetPrinterDataBinary(m_printer, u"", Names().layout, layout))
        (void)SetPrinterUserBuffer(m_printer, m_subKey, Names().layout, layout.data(),
                                   static_cast<DWORD>(layout.size()));
}

bool CPreservation_UserDriverSettings::SavePackage(int mode)
{
    const std::vector<BYTE> package = SealPackage(m_buffer, GetRequiredSize(), m_layout);
    auto writePrinterData = [&] {
        if (WriteScrambledPrinterData(m_subKey, Names().package, package.data(), DWORD(package.size())))
            return true;
        // Remembers the failure, so later saves in the combined mode skip this write until Save is
        // called with another handle.
        m_printerDataWritable = 0;
        return false;
    };
    switch (mode) {
    case kModePrinterData:
        return writePrinterData();
    case kModeUser:
        SaveUserCopy();
        return true;
    case kModePrinterDataAndUser:
        if (PrinterDataMayBeWritten()) (void)writePrinterData();
        // Written even when the printer's data was skipped or its write failed, so the change
        // still reaches this user's copy. The answer is true either way.
        SaveUserCopy();
        return true;
    default:
        return false;
    }
}

void CPreservation_UserDriverSettings::Save(HANDLE printer, int mode)
{
    // Another handle may have other rights, so an earlier failed write no longer counts. The
    // comparison must precede SetPrinter, which takes the new handle over.
    if (printer != m_printer) m_printerDataWritable = 1;
    // The remaining modes have no package of their own here: they take no lock, merge nothing, and
    // SavePackage answers false.
    if (mode != kModePrinterData && mode != kModeUser && mode != kModePrinterDataAndUser) {
        CPreservation::Save(printer, mode);
        LoadUnreadValues();
        (void)SavePackage(mode);
        return;
    }
    // Read, change and write back alone: another process may have saved other values of the
    // package since this store read it.
    const CPlvPrinterDataLock lock(printer);
    SetPrinter(printer);
    // The times may have changed since Prepare, and ReadStoredPackage relies on the result in the
    // combined mode, so they are compared again under the lock.
    RefreshUserCopyCurrent();
    std::vector<BYTE> current;
    if (ReadStoredPackage(mode, &current)) {
        // Stored values replace those this store has not changed. The flags below then keep a
        // later value access from loading the package over the merged buffer.
        MergeStoredValues(current);
        m_packageLoaded = 1;
        m_packageTried = true;
    }
    CPreservation::Save(printer, mode);
    // The package is written whole, so values not yet read have to be in the buffer before it is
    // sealed.
    LoadUnreadValues();
    (void)SavePackage(mode);
    // A save of the user's copy alone leaves both update times as they were.
    if (m_items.empty() || (mode != kModePrinterData && mode != kModePrinterDataAndUser)) return;

    SYSTEMTIME time{};
    // Asked only after SavePackage, because a write that fails there clears m_printerDataWritable.
    const bool printerWritable = PrinterDataMayBeWritten();
    std::vector<BYTE> stored;
    // When the printer's data cannot be written, its existing time T is reused for the user's
    // copy. Both then hold T, and RefreshUserCopyCurrent finds the copy current. A new time would
    // differ from T and make the copy just saved count as outdated.
    if (!printerWritable && ReadPrinterDataOfSize(m_printer, m_subKey, kUpdateTimeValue, kTimeSize, &stored))
        std::memcpy(&time, stored.data(), kTimeSize);
    else
        GetSystemTime(&time);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&time);
    if (printerWritable) (void)SetPrinterDataBuffer(m_printer, m_subKey, kUpdateTimeValue, bytes, kTimeSize);
    if (mode == kModePrinterDataAndUser)
        (void)SetPrinterUserBuffer(m_printer, m_subKey, kUpdateTimeValue, bytes, kTimeSize);
}

void CPreservation_UserDriverSettings::Prepare(HANDLE printer, int mode, int kind)
{
    CPreservation::Prepare(printer, mode, kind);
    RefreshUserCopyCurrent();
}

void CPreservation_UserDriverSettings::RefreshUserCopyCurrent()
{
    std::vector<BYTE> printerTime, userTime;
    const bool printerHas =
        ReadPrinterDataOfSize(m_printer, m_subKey, kUpdateTimeValue, kTimeSize, &printerTime);
    // A user time of 16 zero bytes counts as no time.
    const bool userHas = ReadUserDataOfSize(m_printer, m_subKey, kUpdateTimeValue, kTimeSize, &userTime) &&
                         std::any_of(userTime.begin(), userTime.end(), [](BYTE b) { return b != 0; });
    // Only equality counts, not which time is later. With a user time T, a printer time T or none
    // gives 1, and any other printer time, older or newer, gives 0.
    m_userCopyCurrent = userHas && (!printerHas || printerTime == userTime) ? 1 : 0;
}

void CPreservation_UserDriverSettings::CommitMigratedValues()
{
    // Both passes go through the same buffer, so the printer's values must be saved before the
    // user's are applied. Each map is cleared afterwards, which makes a second call do nothing.
    if (!m_migratedPrinterData.empty()) {
        CValueMap values = m_migratedPrinterData;
        ApplyValues(&values);
        (void)SavePackage(kModePrinterData);
        m_migratedPrinterData.clear();
    }
    if (!m_migratedUser.empty()) {
        CValueMap values = m_migratedUser;
        ApplyValues(&values);
        (void)SavePackage(kModeUser);
        m_migratedUser.clear();
    }
}

void CPreservation_UserDriverSettings::ResetItemStates()
{
    CPreservation::ResetItemStates();
    // Both flags must fall together: m_packageTried alone would still keep SetValue and GetValue
    // from loading again.
    m_packageLoaded = 0;
    m_packageTried = false;
}

bool CPreservation_UserDriverSettings::WriteValue(int, const char*, const char*)
{
    return true;
}

std::string
CPreservation_UserDriverSettings::RenumberTrayKeyword(std::string_view keyword,
                                                      const std::optional<std::string>& composition)
{
    const size_t digit = keyword.find_first_of("0123456789");
    if (digit == std::string_view::npos) return std::string(keyword);
    const std::string_view rest = keyword.substr(digit);
    UINT32 n = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    // The rest must be one whole decimal number that fits 32 bits, so "PaperSize_Tray2b" is
    // returned unchanged. The highest value is excluded because n + 1 would wrap to 0.
    if (error != std::errc() || end != rest.data() + rest.size() || n == 0xFFFFFFFFu)
        return std::string(keyword);
    if (composition) {
        // The tests form one chain, so a number changes at most once: "PaperSize_Tray3" becomes
        // "PaperSize_Tray5" and is not raised again by the last test.
        if (*composition == "4TrayHC") {
            if (n == 0)
                n = 1;
            else if (n == 3)
                n = 5;
            else if (n == 4)
                n = 6;
            else if (n > 4)
                n = n + 1;
        } else {
            // Here "PaperSize_Tray3" stays and "PaperSize_Tray5" becomes "PaperSize_Tray6".
            if (n == 0)
                n = 1;
            else if (n > 4)
                n = n + 1;
        }
    }
    // The number is written anew, so leading zeros vanish even without a composition:
    // "PaperSize_Tray02" becomes "PaperSize_Tray2".
    return std::string(keyword.substr(0, digit)) + std::to_string(n);
}

bool CPreservation_UserDriverSettings::ReadStoredText(const std::u16string& keyword, std::u16string* value)
{
    std::u16string text;
    if (FindPrinterDataValue(m_subKey, keyword, &text) && !text.empty()) {
        *value = std::move(text);
        return true;
    }
    // Only the fallback under kDriverSettingsSubKey may use a renumbered name. The lookup under
    // the store's own sub key above takes the keyword as it is.
    std::u16string name = keyword;
    const std::string narrow = WStringToUtf8(keyword);
    const WORD model = GetModelID(m_description);
    if (IsTrayFeature(narrow) && std::find(kRenumberedTrayModels.begin(), kRenumberedTrayModels.end(),
                                           model) != kRenumberedTrayModels.end()) {
        // Looking the composition up must not change what this load records.
        const int loadResult = m_loadResult;
        const bool usedDefault = m_usedDefault;
        std::string composition;
        // ReadValue calls back into this method, but "TrayComposition" is no tray feature, so the
        // inner call skips this block and the recursion ends there.
        const bool known = ReadValue(kModePrinterDataAndUser, kTrayComposition, &composition);
        m_loadResult = loadResult;
        m_usedDefault = usedDefault;
        name = Utf8ToWString(RenumberTrayKeyword(narrow, known ? std::optional(composition) : std::nullopt));
    }
    if (FindPrinterDataValue(kDriverSettingsSubKey, name, &text) && !text.empty()) {
        *value = std::move(text);
        return true;
    }
    return false;
}

bool CPreservation_UserDriverSettings::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModePrinterData) {
        found = ReadStoredText(name, &value) || GetDefaultValue(name, &value);
    } else if (mode == kModePrinterDataAndUser) {
        std::u16string stored, user;
        const bool hasStored = ReadStoredText(name, &stored);
        // With a user text "A" and a stored text "B", a current copy gives "A" and an outdated one
        // "B". Without a stored text even an outdated copy gives "A", ahead of the default.
        if (FindUserValue(m_subKey, name, &user) && (m_userCopyCurrent || !hasStored)) {
            value = std::move(user);
            found = true;
        } else if (hasStored) {
            value = std::move(stored);
            found = true;
        } else {
            found = GetDefaultValue(name, &value);
        }
    } else if (mode == kModeDefaults) {
        found = GetDefaultValue(name, &value);
    }
    // A mode not handled above, or a keyword without a default, ends here and leaves *text
    // unchanged.
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
