#pragma once
// CPrinterDriverSettings: the settings store of the plug-in device model.
//
// It owns nine stores, one per storage class, and their memory blocks, and keeps in them the
// current value of every feature that the description does not leave to the core driver:
//
//   0 "OEMDM_MUST"                                CPreservation_Devmode        the private DEVMODE part
//   1 "PRINTERDATA"                               CPreservation_PrinterData_PS printer-wide settings
//   2 "EXTERNAL" "DOC_PROPERTY"                   CPreservation_UserInfo_DocProp
//   3 "EXTERNAL" "PRINTER_PROPERTY"               CPreservation_UserInfo_UserOnly
//   4 "EXTERNAL" "POPUP"                          CPreservation_UserInfo_UserOnly
//   5 "OEMDM"                                     CPreservation_NonDev         document values beside it
//   6 "TEMPORARY"                                 CPreservation_Temp           memory only
//   7 "EXTERNAL_PRINTERDATA" "DEVICE_OPTIONS"     CPreservation_UserDriverSettings (installed options)
//   8 "EXTERNAL_PRINTERDATA" "DEVICE_COMMUNICATION" CPreservation_UserDriverSettings
//
// A value is read or written through the first store in index order that holds its feature. A
// settings transfer names a kind, and the kind gives each store a medium (mode) by a fixed
// matrix: LoadSettings binds every store to its medium (values then load lazily on first read),
// SaveSettings writes every store's values to its medium. Kinds: 0 printer properties and every
// binding outside a sheet, 1 printing defaults, 2 the user's printing preferences, 3 document
// properties of an application, 4 job start, 5 a favourite, 6 the document-property file only,
// 7 printer initialisation, 8 printer upgrade, 9 the two device stores only (save).
//
// The store is used by its device model on one thread at a time. A save holds the machine-wide
// lock of the printer's data (platform/printer_data_lock.h) so that saves of several processes
// do not interleave; nothing else locks. The virtual operations keep their declaration order.

#include "framework/settings/CPreservation.h"
#include "framework/settings/CPreservingMemory.h"

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/types.h"

#include <array>
#include <memory>

namespace Zqpf {

class CDeviceDescription_PlugIn;

// One row of the storage-class table: the store index, the class name, the document kind (for
// "EXTERNAL") and the device kind (for "EXTERNAL_PRINTERDATA"), null where they do not apply.
struct CStorageClass
{
    int index;
    const char* className;
    const char* documentKind;
    const char* deviceKind;
};

class CPrinterDriverSettings
{
public:
    static constexpr int kStoreCount = 9;
    static constexpr int kDevmodeStore = 0;
    static constexpr int kPrinterDataStore = 1;
    static constexpr int kNonDevStore = 5;
    static constexpr int kTempStore = 6;
    static constexpr int kDeviceOptionsStore = 7;
    static constexpr int kDeviceCommunicationStore = 8;

    // Creates the nine stores and, with a description (not owned; it must outlive the settings
    // store), initialises them for `printer` (not owned): each takes its class's features and a
    // layout, every store but the private DEVMODE one gets a zero-filled block of its size, and
    // when the printer's "FeatureDataCache_ID" does not match the description's stamp the stamp
    // is written as "FeatureDataCache_ID_Check" and then "FeatureDataCache_ID"; when the
    // identifier matched or was written, the printer-wide and device stores commit values
    // carried over from an older layout (IsInitialized tells whether that happened). Then the
    // private part (the whole part, header included; not owned) is attached, when given.
    CPrinterDriverSettings(const CDeviceDescription_PlugIn* description, HANDLE printer, PVOID privatePart);
    CPrinterDriverSettings(const CPrinterDriverSettings&) = delete;
    CPrinterDriverSettings& operator=(const CPrinterDriverSettings&) = delete;
    // Releases and destroys every store, then frees the blocks it owns (a private part is left
    // alone).
    virtual ~CPrinterDriverSettings();

    // Makes the value area of `privatePart` (its bytes from 32 on, as many as the private DEVMODE
    // store's size) that store's buffer, not owned. Nothing for null. The caller guarantees that
    // the part holds them.
    virtual void AttachPrivatePart(PVOID privatePart);
    // The value of `name` read as hexadecimal into `buffer` of *size bytes (the first store whose
    // value can be read, each on its own block). E_FAIL when no store answers, the text has an
    // odd length or a character that is not a hexadecimal digit, or `name` or `size` is null
    // (the buffer unfilled); E_OUTOFMEMORY with the bytes needed in *size when they do not fit;
    // S_OK otherwise, *size unchanged. With a null buffer it is the size query: S_OK with the
    // bytes the value needs in *size (0 for an empty value).
    virtual HRESULT GetValueBytes(const char* name, BYTE* buffer, DWORD* size);
    // The value of `name` as text (owned by the answering store's item, valid while the settings
    // store lives): the first store in index order that answers, the private DEVMODE store
    // reading from `devmode` (a buffer of `size` bytes) when one is given (LocateMemory). E_FAIL
    // and the empty text in *text when no store holds the feature or none can read it.
    virtual HRESULT GetValue(DEVMODEW* devmode, DWORD size, const char* name, const char** text);
    // The bytes as lower-case hexadecimal text, set in the first store that accepts it; E_FAIL
    // when none does.
    virtual HRESULT SetValueBytes(const char* name, const BYTE* bytes, DWORD count);
    // As GetValue with the stores' SetValue.
    virtual HRESULT SetValue(DEVMODEW* devmode, DWORD size, const char* name, const char* text);
    // Writes every store's values to its medium of the save matrix for `kind` (the device stores
    // are told the kind first), holding the printer's data lock of `target` throughout. Always
    // true.
    virtual bool SaveSettings(HANDLE target, int kind);
    // Binds every store to `target` and its medium of the load matrix for `kind` (the device
    // stores are told the kind first), so values load from there when next read. Always true.
    virtual bool LoadSettings(HANDLE target, int kind);
    // The state of the store's value of `name` (0 read with a default, 1 read, 2 changed, 3 not
    // loaded or not held); 3 for an index outside 0 to 8.
    virtual int GetValueState(int store, const char* name);
    // The block of store `store` for a value access: for the private DEVMODE store with a
    // `devmode` of `size` bytes, the value area of the plug-in's private part inside it (false
    // when the store's size plus 32 is not below `size`, the part is not found, or its value area
    // does not lie inside the DEVMODE); for any other store, or without a DEVMODE, true with a
    // null block (the store's own). *out is set only on success.
    virtual bool LocateMemory(DEVMODEW* devmode, DWORD size, int store, BYTE** out);

    // The storage-class table, indexed by store.
    static const std::array<CStorageClass, kStoreCount>& GetStorageClasses();
    // The mode that a load or a save of `kind` gives store `store` (7 for a kind outside the
    // matrices, and for a store index outside 0 to 8).
    static int GetLoadMode(int kind, int store);
    static int GetSaveMode(int kind, int store);

    // True when the stores were initialised and the cache identifier matched or was written.
    bool IsInitialized() const { return m_initialized; }
    // Store `index` (owned by the settings store), null outside 0 to 8.
    CPreservation* GetStore(int index) const;

    // Test hook: a factory that makes the store of an index (null: the real stores). Reset
    // between tests.
    using StoreFactory = std::unique_ptr<CPreservation> (*)(int index);
    static void SetStoreFactoryForTest(StoreFactory factory);

private:
    bool InitializeStores(const CDeviceDescription_PlugIn* description, HANDLE printer);
    // Copies the settings that the stores share before a transfer.
    void ShareSettings(bool load);

    std::array<std::unique_ptr<CPreservation>, kStoreCount> m_stores;
    std::array<CPreservingMemory, kStoreCount> m_memory;
    bool m_initialized = false;
};

} // namespace Zqpf
