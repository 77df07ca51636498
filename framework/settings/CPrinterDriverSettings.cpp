/*
 * Routes each feature value to one of nine stores and decides where a load or save moves it.
 * Construction makes the stores, lays them out and hands each its memory; the private DEVMODE
 * store works on the caller's bytes instead. Reads and writes then walk the stores in index order
 * until one succeeds, so the index is also the priority. LoadSettings and SaveSettings first pass
 * a few shared values between stores, then give each store the mode found in a table by kind and
 * index.
 */
#include "framework/settings/CPrinterDriverSettings.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CFeatureDataCache.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/CPreservation_NonDev.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/CPreservation_Temp.h"
#include "framework/settings/CPreservation_UserDriverSettings.h"
#include "framework/settings/CPreservation_UserInfo.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "platform/printer_data_lock.h"
#include "platform/reset.h"

namespace Zqpf {

namespace {

using CModeRow = std::array<int, CPrinterDriverSettings::kStoreCount>;

// The row is the kind and the column the store index. There is no row for kind 9, so GetLoadMode
// answers it with kModeNone.
constexpr std::array<CModeRow, 9> kLoadModes = {{
    {7, 0, 1, 1, 1, 7, 7, 6, 6}, // 0 printer properties, bindings outside a sheet
    {7, 0, 0, 1, 1, 0, 7, 6, 6}, // 1 printing defaults
    {7, 0, 1, 1, 1, 1, 7, 6, 6}, // 2 the user's printing preferences
    {7, 0, 1, 1, 1, 4, 7, 6, 6}, // 3 document properties
    {7, 0, 1, 1, 1, 4, 7, 6, 6}, // 4 job start
    {2, 7, 7, 7, 7, 2, 7, 7, 7}, // 5 a favourite
    {9, 9, 9, 9, 9, 4, 9, 9, 9}, // 6 the document-property file only
    {7, 8, 8, 8, 8, 8, 7, 8, 8}, // 7 printer initialisation
    {7, 0, 0, 0, 0, 0, 7, 0, 0}, // 8 printer upgrade
}};

// A kind need not save where it loads: job start (4) loads store 1 with mode 0 but saves it with
// 7. Store 5 gets 0 for kind 1, 1 for kind 2 and 4 for kind 3, which the media tests find in the
// printer's data, the user's key and the document file.
constexpr std::array<CModeRow, 10> kSaveModes = {{
    {7, 0, 7, 1, 7, 7, 7, 6, 6}, // 0
    {7, 7, 0, 7, 7, 0, 7, 6, 6}, // 1
    {7, 7, 1, 7, 7, 1, 7, 6, 6}, // 2
    {7, 7, 1, 7, 7, 4, 7, 6, 6}, // 3
    {7, 7, 7, 7, 1, 7, 7, 6, 6}, // 4
    {2, 7, 7, 7, 7, 2, 7, 7, 7}, // 5
    {7, 7, 7, 7, 7, 4, 7, 7, 7}, // 6
    {7, 0, 0, 0, 0, 0, 7, 0, 0}, // 7
    {7, 0, 0, 0, 0, 0, 7, 0, 0}, // 8
    {7, 7, 7, 7, 7, 7, 7, 0, 0}, // 9 the two device stores only
}};

// A row's position must equal its store index, because InitializeStores picks the row by loop
// counter and does not read the index field. MakeStore and the columns of both mode tables follow
// the same order.
constexpr std::array<CStorageClass, CPrinterDriverSettings::kStoreCount> kStorageClasses = {{
    {0, "OEMDM_MUST", nullptr, nullptr},
    {1, "PRINTERDATA", nullptr, nullptr},
    {2, "EXTERNAL", "DOC_PROPERTY", nullptr},
    {3, "EXTERNAL", "PRINTER_PROPERTY", nullptr},
    {4, "EXTERNAL", "POPUP", nullptr},
    {5, "OEMDM", nullptr, nullptr},
    {6, "TEMPORARY", nullptr, nullptr},
    {7, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS"},
    {8, "EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION"},
}};

CPrinterDriverSettings::StoreFactory g_storeFactory = nullptr;

// The comma expression registers the hook during static initialisation and then yields true; the
// constant exists only to run it.
const bool kRegistered = (PlvAddResetHook([] { g_storeFactory = nullptr; }), true);

// A test factory replaces the real stores for every index. It must not return null when a
// description is given, since InitializeStores dereferences each store.
std::unique_ptr<CPreservation> MakeStore(int index)
{
    if (g_storeFactory) return g_storeFactory(index);
    switch (index) {
    case 0:
        return std::make_unique<CPreservation_Devmode>();
    case 1:
        return std::make_unique<CPreservation_PrinterData_PS>();
    case 2:
        return std::make_unique<CPreservation_UserInfo_DocProp>();
    case 3:
    case 4:
        return std::make_unique<CPreservation_UserInfo_UserOnly>();
    case 5:
        return std::make_unique<CPreservation_NonDev>();
    case 6:
        return std::make_unique<CPreservation_Temp>();
    case 7:
        return std::make_unique<CPreservation_UserDriverSettings>(true);
    default:
        return std::make_unique<CPreservation_UserDriverSettings>(false);
    }
}

} // namespace

CPrinterDriverSettings::CPrinterDriverSettings(const CDeviceDescription_PlugIn* description, HANDLE printer,
                                               PVOID privatePart)
{
    // The order matters: the stores must exist before they are laid out, and the layout must
    // precede AttachPrivatePart, which asks the DEVMODE store for its required size. Without a
    // description the part is still attached, but m_initialized stays false.
    for (int i = 0; i < kStoreCount; ++i) m_stores[i] = MakeStore(i);
    if (description) m_initialized = InitializeStores(description, printer);
    AttachPrivatePart(privatePart);
}

CPrinterDriverSettings::~CPrinterDriverSettings()
{
    // Stores go before the blocks they were attached to. Left to the implicit member destruction,
    // m_memory, declared later, would be destroyed first.
    for (std::unique_ptr<CPreservation>& store : m_stores) {
        if (store) store->Release();
        store.reset();
    }
    for (CPreservingMemory& memory : m_memory) memory.Release();
}

bool CPrinterDriverSettings::InitializeStores(const CDeviceDescription_PlugIn* description, HANDLE printer)
{
    for (int i = 0; i < kStoreCount; ++i) {
        CPreservation& store = *m_stores[i];
        const CStorageClass& row = kStorageClasses[i];
        (void)store.Initialize(description, printer, row.className, row.documentKind, row.deviceKind, true);
        // This store gets its buffer from AttachPrivatePart, or a block per call from
        // LocateMemory.
        if (i == kDevmodeStore) continue;
        if (m_memory[i].Allocate(store.GetRequiredSize()))
            (void)store.AttachBuffer(m_memory[i].GetBlock(), m_memory[i].GetSize());
    }
    const CFeatureDataCache cache;
    const DWORD stamp = description->GetStamp();
    // The check value is written before the identifier, and only a failed identifier write ends
    // the initialisation; the commits below are then skipped and IsInitialized stays false.
    if (!cache.IsIDMatched(printer, stamp)) {
        (void)SetPrinterDataDword(printer, u"", CFeatureDataCache::kIdCheckValue, stamp);
        if (!SetPrinterDataDword(printer, u"", CFeatureDataCache::kIdValue, stamp)) return false;
    }
    for (int i : {kPrinterDataStore, kDeviceOptionsStore, kDeviceCommunicationStore})
        m_stores[i]->CommitMigratedValues();
    return true;
}

void CPrinterDriverSettings::AttachPrivatePart(PVOID privatePart)
{
    // Null leaves an earlier attachment in place.
    if (!privatePart) return;
    CPreservation& store = *m_stores[kDevmodeStore];
    // Borrowed, so releasing this holder never frees the caller's part.
    m_memory[kDevmodeStore].Borrow(static_cast<BYTE*>(privatePart) + kPrivatePartHeaderSize,
                                   store.GetRequiredSize());
    (void)store.AttachBuffer(m_memory[kDevmodeStore].GetBlock(), m_memory[kDevmodeStore].GetSize());
}

HRESULT CPrinterDriverSettings::GetValueBytes(const char* name, BYTE* buffer, DWORD* size)
{
    if (!name || !size) return E_FAIL;
    // The first store that answers decides: malformed text from it ends the call, and later stores
    // are not asked.
    for (const std::unique_ptr<CPreservation>& store : m_stores) {
        const char* text = nullptr;
        if (FAILED(store->GetValue(nullptr, name, &text))) continue;
        const std::string_view hex(text);
        if (hex.size() % 2 != 0) return E_FAIL;
        if (buffer) return HexToBytes(hex, buffer, size);
        // The size query: the digits are checked as a read would check them.
        DWORD none = 0;
        // With a capacity of 0, a value that merely does not fit is expected here, so only E_FAIL
        // counts as an error. The text "0102ff" has six digits and reports 3 bytes.
        const HRESULT hr = HexToBytes(hex, nullptr, &none);
        if (hr == E_FAIL) return E_FAIL;
        *size = static_cast<DWORD>(hex.size() / 2);
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::GetValue(DEVMODEW* devmode, DWORD size, const char* name, const char** text)
{
    if (!text) return E_FAIL;
    for (int i = 0; i < kStoreCount; ++i) {
        BYTE* block = nullptr;
        // If the private part cannot be located in the given DEVMODE, only store 0 is passed over;
        // the others receive a null block and use their own buffers.
        if (!LocateMemory(devmode, size, i, &block)) continue;
        if (SUCCEEDED(m_stores[i]->GetValue(block, name, text))) return S_OK;
    }
    *text = "";
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::SetValueBytes(const char* name, const BYTE* bytes, DWORD count)
{
    // A null pointer is accepted with a count of 0, which sets an empty text.
    if (!bytes && count != 0) return E_FAIL;
    const std::string hex = BytesToHex(bytes, count);
    for (const std::unique_ptr<CPreservation>& store : m_stores)
        if (SUCCEEDED(store->SetValue(nullptr, name, hex.c_str()))) return S_OK;
    return E_FAIL;
}

HRESULT CPrinterDriverSettings::SetValue(DEVMODEW* devmode, DWORD size, const char* name, const char* text)
{
    for (int i = 0; i < kStoreCount; ++i) {
        BYTE* block = nullptr;
        // When store 0 is passed over here, its attached buffer is not written as a substitute for
        // the DEVMODE.
        if (!LocateMemory(devmode, size, i, &block)) continue;
        if (SUCCEEDED(m_stores[i]->SetValue(block, name, text))) return S_OK;
    }
    return E_FAIL;
}

// Runs before the stores are bound or saved, so that the document store already has the
// favourite's name and the file path. A source that cannot be read leaves the receiving store's
// value as it was.
void CPrinterDriverSettings::ShareSettings(bool load)
{
    CPreservation& devmode = *m_stores[kDevmodeStore];
    CPreservation& nonDev = *m_stores[kNonDevStore];
    const char* text = nullptr;
    if (SUCCEEDED(m_stores[kTempStore]->GetValue(nullptr, "SettingName", &text))) {
        const std::u16string name = Utf8ToWString(text);
        devmode.SetSetting(u"SettingName", name);
        nonDev.SetSetting(u"SettingName", name);
    }
    if (SUCCEEDED(devmode.GetValue(nullptr, "DocPropFileName", &text)))
        nonDev.SetSetting(u"DocPropFileName", Utf8ToWString(text));
    // Passed on only for a load; a save leaves the document store's PrinterPreference alone.
    if (load && SUCCEEDED(devmode.GetValue(nullptr, "PrinterPreference", &text)))
        nonDev.SetSetting(u"PrinterPreference", Utf8ToWString(text));
}

bool CPrinterDriverSettings::SaveSettings(HANDLE target, int kind)
{
    // One save of all stores at a time on the printer: another process's save never falls
    // between the stores of this one (a store that reads and writes back locks again).
    const CPlvPrinterDataLock lock(target);
    // Inside the lock, so sharing and writing form one step for other savers.
    ShareSettings(false);
    for (int i = 0; i < kStoreCount; ++i) {
        // SetKind comes before Save because Save receives only the target and the mode, not the
        // kind.
        if (i == kDeviceOptionsStore || i == kDeviceCommunicationStore) m_stores[i]->SetKind(kind);
        m_stores[i]->Save(target, GetSaveMode(kind, i));
    }
    return true;
}

bool CPrinterDriverSettings::LoadSettings(HANDLE target, int kind)
{
    // Must precede the Prepare calls. Unlike a save, a load takes no lock here.
    ShareSettings(true);
    for (int i = 0; i < kStoreCount; ++i) {
        if (i == kDeviceOptionsStore || i == kDeviceCommunicationStore) m_stores[i]->SetKind(kind);
        m_stores[i]->Prepare(target, GetLoadMode(kind, i), kind);
    }
    return true;
}

int CPrinterDriverSettings::GetValueState(int store, const char* name)
{
    if (store < 0 || store >= kStoreCount) return CFeatureOnDevmode::kStateNotLoaded;
    return m_stores[store]->GetItemState(name);
}

bool CPrinterDriverSettings::LocateMemory(DEVMODEW* devmode, DWORD size, int store, BYTE** out)
{
    if (!out) return false;
    // True with a null block means that the store should use its own buffer; false means that the
    // store must be skipped.
    if (!devmode || store != kDevmodeStore) {
        *out = nullptr;
        return true;
    }
    const DWORD required = m_stores[kDevmodeStore]->GetRequiredSize();
    // The sum is made in 64 bits so that a large required size cannot wrap. The comparison is
    // strict: 100 required bytes plus the 32 of the header need a size of at least 133.
    if (UINT64(required) + kPrivatePartHeaderSize >= size) return false;
    BYTE* part = GetPluginPrivatePart(devmode, size, GetCoreDriverKind());
    if (!part) return false;
    // The value area must lie inside the DEVMODE, not merely be smaller than it.
    BYTE* values = part + kPrivatePartHeaderSize;
    if (UINT64(GetPrivatePartEnd(devmode) - values) < required) return false;
    *out = values;
    return true;
}

const std::array<CStorageClass, CPrinterDriverSettings::kStoreCount>&
CPrinterDriverSettings::GetStorageClasses()
{
    return kStorageClasses;
}

int CPrinterDriverSettings::GetLoadMode(int kind, int store)
{
    // The table size is cast to int so that the comparison with kind stays signed.
    if (kind < 0 || kind >= int(kLoadModes.size()) || store < 0 || store >= kStoreCount)
        return CPreservation::kModeNone;
    return kLoadModes[size_t(kind)][size_t(store)];
}

int CPrinterDriverSettings::GetSaveMode(int kind, int store)
{
    // Kind 9 is valid here, unlike in GetLoadMode: it gives stores 7 and 8 mode 0 and the rest 7.
    if (kind < 0 || kind >= int(kSaveModes.size()) || store < 0 || store >= kStoreCount)
        return CPreservation::kModeNone;
    return kSaveModes[size_t(kind)][size_t(store)];
}

CPreservation* CPrinterDriverSettings::GetStore(int index) const
{
    return index >= 0 && index < kStoreCount ? m_stores[size_t(index)].get() : nullptr;
}

void CPrinterDriverSettings::SetStoreFactoryForTest(StoreFactory factory)
{
    // Affects only settings objects constructed afterwards; existing ones keep the stores they
    // made.
    g_storeFactory = factory;
}

} // namespace Zqpf
