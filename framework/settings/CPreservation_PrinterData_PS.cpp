/*
 * Keeps the driver settings in the printer's data as one sealed and scrambled package, with the
 * account keys in a device portal beside it. In mode 0 the first GetValue or SetValue loads the
 * package into the buffer, and ReadValue supplies single values from the portal, the printer's
 * data or the defaults. Save works under a lock: it merges what is stored now with this store's
 * changes, then writes package and portal. When the description's stamp has changed, Initialize
 * collects the old package's values first, and CommitMigratedValues later puts them into the new
 * one.
 */
#include "framework/settings/CPreservation_PrinterData_PS.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/store_support.h"
#include "framework/settings/stored_package.h"

#include "platform/printer_data_lock.h"

#include <cstring>

namespace Zqpf {

namespace {

const CPackageNames& Names()
{
    return kDriverSettingsNames;
}

std::vector<CFeatureLayoutEntry>
EntriesOf(const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& items)
{
    std::vector<CFeatureLayoutEntry> entries;
    for (const auto& entry : items) entries.push_back(entry.second->GetLayoutEntry());
    return entries;
}

} // namespace

CPreservation_PrinterData_PS::CPreservation_PrinterData_PS() : m_portal(std::make_unique<CDevicePortal>()) {}

CPreservation_PrinterData_PS::~CPreservation_PrinterData_PS() = default;

// The migration has to come before the base call, because OnLayoutBuilt replaces the stored
// keyword list that MigratePackage needs to decode the old layout. Old names are removed whether
// or not values were found; the values collected are held in m_migratedValues until
// CommitMigratedValues.
bool CPreservation_PrinterData_PS::Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer,
                                              const char* className, const char* documentKind,
                                              const char* deviceKind, bool write)
{
    KeepDescription(description, printer);
    const CFeatureDataCache cache;
    if (m_description && printer && !cache.IsIDMatched(printer, m_description->GetStamp())) {
        if (cache.IsIDConsistent(printer))
            (void)MigratePackage(m_description, printer, className, documentKind, deviceKind, 0);
        // Deleting needs a handle with every right. Without one the old values stay and
        // initialisation goes on.
        if (CPrinterHandlePtr all = OpenWithAllAccess(printer))
            (void)RemoveOldPackage(all.get(), className, documentKind, deviceKind, 0);
    }
    return CPreservation::Initialize(description, printer, className, documentKind, deviceKind, write);
}

// The list stored here is what MigratePackage reads, together with the stored layout, to find the
// values of this package under a later description.
void CPreservation_PrinterData_PS::OnLayoutBuilt(HANDLE printer, const CFeatureLayoutEntry* entries,
                                                 size_t count)
{
    if (!printer || !m_description) return;
    (void)SetPrinterDataMultiSz(printer, u"", Names().keywords,
                                EncodeKeywordList(*m_description, entries, count));
}

// Looks for a layout under the current names, then under the older ones, rebuilds its items and
// collects the package's values by them. True only when at least one value was collected; a
// "where" other than 0 is refused.
bool CPreservation_PrinterData_PS::MigratePackage(const CDeviceDescription_PlugIn* description,
                                                  HANDLE printer, const char* className,
                                                  const char* documentKind, const char* deviceKind, int where)
{
    if (where != 0 || !description) return false;
    std::vector<std::u16string> keywords;
    std::vector<BYTE> layout;
    bool old = false;
    if (!ReadStoredLayoutValues(printer, Names().layout, Names().keywords, 0, {}, &keywords, &layout)) {
        const LPCWSTR oldLayout = GetLayoutCacheName(className, documentKind, deviceKind);
        if (!oldLayout ||
            !ReadStoredLayoutValues(printer, oldLayout, Names().oldKeywords, 0, {}, &keywords, &layout))
            return false;
        // Layout and package must be of the same generation, so this also selects the older
        // package name below.
        old = true;
    }
    if (!RebuildFromStoredLayout(description, keywords, layout.data(), static_cast<DWORD>(layout.size())))
        return false;
    std::vector<BYTE> package;
    // The size is that of the stored layout. The package was written by it, and the new
    // description may need another size.
    const DWORD size = GetStoredLayoutSize();
    if (ReadPrinterDataOfSize(printer, Names().subKey, old ? Names().oldPackage : Names().package, size,
                              &package)) {
        // The mask has to come off before OpenPackage can check the content.
        MaskBytes(package, GetPrinterDataMask());
        if (OpenPackage(package, EntriesOf(m_storedLayoutItems), size, nullptr))
            CollectStoredLayoutValues(package.data(), &m_migratedValues);
    }
    // The rebuilt items serve only this migration; the size goes back to its start value with
    // them.
    ReleaseStoredLayoutItems();
    m_storedLayoutSize = kInitialSize;
    return !m_migratedValues.empty();
}

// Works on a copy, so neither m_buffer nor *values changes when the package is absent or does not
// open. Fails without an attached buffer of at least the required size.
bool CPreservation_PrinterData_PS::ReadStoredPackage(std::vector<BYTE>* values)
{
    const DWORD size = GetRequiredSize();
    if (!m_buffer || size == 0 || m_bufferSize < size) return false;
    std::vector<BYTE> bytes(size);
    DWORD read = size;
    if (!ReadScrambledPrinterData(Names().subKey, Names().package, &read, bytes.data()) ||
        !OpenPackage(bytes, m_layout, size, nullptr))
        return false;
    *values = std::move(bytes);
    return true;
}

// Seals the buffer as it stands, so values not yet read must be brought in first, as Save does
// with LoadUnreadValues.
bool CPreservation_PrinterData_PS::WritePackage()
{
    const std::vector<BYTE> package = SealPackage(m_buffer, GetRequiredSize(), m_layout);
    return WriteScrambledPrinterData(Names().subKey, Names().package, package.data(),
                                     static_cast<DWORD>(package.size()));
}

bool CPreservation_PrinterData_PS::LoadPackage()
{
    // Set before the attempt, so a package that cannot be read is tried once and not at every
    // access, until ResetItemStates.
    m_packageTried = true;
    std::vector<BYTE> values;
    if (!ReadStoredPackage(&values)) return false;
    std::memcpy(m_buffer, values.data(), values.size());
    m_packageLoaded = 1;
    SetItemStates(CFeatureOnDevmode::kStateRead);
    return true;
}

// The package is loaded before the change is made: LoadPackage copies over the whole buffer, so
// loading it afterwards would undo the change.
HRESULT CPreservation_PrinterData_PS::SetValue(BYTE* buffer, const char* keyword, const char* text)
{
    if (!m_packageLoaded && !m_packageTried && m_mode == kModePrinterData) (void)LoadPackage();
    return CPreservation::SetValue(buffer, keyword, text);
}

HRESULT CPreservation_PrinterData_PS::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    if (!m_packageLoaded && !m_packageTried && m_mode == kModePrinterData) (void)LoadPackage();
    return CPreservation::GetValue(buffer, keyword, text);
}

void CPreservation_PrinterData_PS::Save(HANDLE printer, int mode)
{
    if (mode != kModePrinterData) {
        CPreservation::Save(printer, mode);
        return;
    }
    // Read, change and write back alone: another process may have saved other values of the
    // package, or account values, since this store read them.
    const CPlvPrinterDataLock lock(printer);
    // Asked before SetPrinter binds the store to the printer being saved to.
    const bool sameMedium = SavesToLoadedMedium(printer, mode);
    SetPrinter(printer);
    const bool portalStored = m_portal->Load(printer);
    std::vector<BYTE> stored;
    // Only the portal takes single values. After a merge every value is what is stored now (or
    // this store's change) and all go to the portal, which keeps its flags whole; without a
    // package, values read earlier may be old, and only the changed ones go over a stored portal.
    bool changedOnly = sameMedium && portalStored;
    if (ReadStoredPackage(&stored)) {
        changedOnly = false;
        MergeStoredValues(stored);
        // The package has its own copy of the account values. Resetting the unchanged ones lets
        // them be read again from the portal loaded above, while this store's changes are kept.
        if (IsPostScriptModel())
            for (const auto& [keyword, item] : m_items)
                if (item->GetState() != CFeatureOnDevmode::kStateChanged &&
                    CDevicePortal::IsAccountKey(Utf8ToWString(keyword)))
                    item->ResetState();
        // The buffer now holds the merged values; these flags keep a later GetValue from loading
        // the package over them.
        m_packageLoaded = 1;
        m_packageTried = true;
    }
    // Hands the account values to the portal, so it must come before the portal is saved.
    WriteValues(mode, changedOnly);
    // Fills the items still unread, or the package sealed next would hold stale bytes for them.
    LoadUnreadValues();
    (void)WritePackage();
    (void)m_portal->Save(printer);
}

// The portal is loaded first, so that reads after this binding find the printer's current account
// values.
void CPreservation_PrinterData_PS::Prepare(HANDLE printer, int mode, int kind)
{
    if (mode == kModePrinterData) (void)m_portal->Load(printer);
    CPreservation::Prepare(printer, mode, kind);
}

void CPreservation_PrinterData_PS::CommitMigratedValues()
{
    if (m_migratedValues.empty()) return;
    // ApplyValues gets a copy it may change. Clearing the original at the end makes a second call
    // do nothing.
    CValueMap values = m_migratedValues;
    ApplyValues(&values);
    (void)WritePackage();
    m_migratedValues.clear();
}

// Clearing both flags makes the next access in mode 0 load the package again, even after a failed
// attempt.
void CPreservation_PrinterData_PS::ResetItemStates()
{
    CPreservation::ResetItemStates();
    m_packageLoaded = 0;
    m_packageTried = false;
}

// Goes by the default option of "PDLKind", not its current value. Without such an item the text
// stays empty and the answer is false.
bool CPreservation_PrinterData_PS::IsPostScriptModel() const
{
    std::string pdl;
    CFeatureOnDevmode* kind = nullptr;
    if (FindItem("PDLKind", &kind)) (void)kind->GetDefaultOption(&pdl);
    return pdl == "PS";
}

// On a PostScript model the account keys stay unloaded even after the package was read, so their
// first read goes through ReadValue to the portal.
void CPreservation_PrinterData_PS::SetItemStates(INT32 state)
{
    const bool postScript = IsPostScriptModel();
    for (const auto& [keyword, item] : m_items)
        item->SetState(postScript && CDevicePortal::IsAccountKey(Utf8ToWString(keyword))
                           ? CFeatureOnDevmode::kStateNotLoaded
                           : state);
}

// Takes account keys in mode 0 only. False for other keywords is expected here: their values
// travel in the package.
bool CPreservation_PrinterData_PS::WriteValue(int mode, const char* keyword, const char* text)
{
    if (mode != kModePrinterData || !keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    if (!CDevicePortal::IsAccountKey(name)) return false;
    CFeatureOnDevmode* item = nullptr;
    // A password reaches the portal scrambled: Save has already scrambled an encrypted item.
    if (CDevicePortal::IsAccountSecret(name) && FindItem(keyword, &item) && !item->IsEncrypted())
        return m_portal->Set(name, Utf8ToWString(EncryptString(text)));
    return m_portal->Set(name, Utf8ToWString(text));
}

bool CPreservation_PrinterData_PS::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModePrinterData || mode == kModeDefaults) {
        if (m_portal->Get(name, &value)) {
            CFeatureOnDevmode* item = nullptr;
            // The reverse of WriteValue: an item that is not marked encrypted gets plain text,
            // while an encrypted one gets the scrambled text as stored.
            if (CDevicePortal::IsAccountSecret(name) && FindItem(keyword, &item) && !item->IsEncrypted())
                value = Utf8ToWString(DecryptString(WStringToUtf8(value)));
            found = true;
        } else if (mode == kModePrinterData) {
            // Only a key the portal does not hold falls back, to the printer's data in mode 0 and
            // to the defaults in mode 8.
            found = ReadPrinterDataValue(kDriverSettingsSubKey, name, &value);
        } else {
            found = GetDefaultValue(name, &value);
        }
    }
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

// Deletes only the older names and leaves the current package alone. The results are ignored, so
// values already gone do not count as a failure.
bool CPreservation_PrinterData_PS::RemoveOldPackage(HANDLE printer, const char* className,
                                                    const char* documentKind, const char* deviceKind,
                                                    int where)
{
    if (where != 0 || !printer) return true;
    (void)DeletePrinterDataValue(printer, Names().subKey, Names().oldPackage);
    if (const LPCWSTR oldLayout = GetLayoutCacheName(className, documentKind, deviceKind))
        (void)DeletePrinterDataValue(printer, u"", oldLayout);
    (void)DeletePrinterDataValue(printer, u"", Names().oldKeywords);
    return true;
}

} // namespace Zqpf
