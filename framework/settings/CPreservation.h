#pragma once
// CPreservation: the base of the nine settings stores.
//
// Each store keeps the current values of the features of one storage class (named by the
// feature's "*OEMDataType:", and for the external classes by "*Featuretype:" or
// "*FeatureProperty:"). The base decides which features a store holds, lays their values out in
// one flat buffer, caches that layout in the printer's data (CFeatureDataCache), makes one item
// (CFeatureOnDevmode) per value, and moves values between the buffer and the store's medium on
// demand; a subclass only says where a value is read from and written to (ReadValue and
// WriteValue, over the value locations below).
//
// Routing (SelectFeatures). A feature is held by the store when its "*OEMDataType:" equals the
// class name; when the store has a document kind, its "*Featuretype:" (or "DOC_PROPERTY"
// without one) equals it; when the store has a device kind, its "*FeatureProperty:" (or
// "DEVICE_OPTIONS") equals it; and, unless the class is "TEMPORARY", it has no keyword map
// ("*PPDKeywordMap:" under the PostScript core, "*GPDKeywordMap:" otherwise): a feature that the
// core driver keeps is held by no store but the temporary one.
//
// Layout. Each held feature gets a layout entry: the type and count of "*DataType:" ("DWORD"
// with count 1 without it; a type name outside the table of CFeatureDataCache.h, or a feature
// with neither "*DefaultOption:" nor "*Option:", leaves the feature out), the PickOne and
// Encrypt bits, the default-option and order references; SortEntries may reorder them (the
// private DEVMODE store does); offsets are then given out as a running sum. Offsets are 16-bit:
// a layout of more than kMaxFeatureDataSize bytes (or a count above 65535) fails with an error
// (GetLayoutError) instead of wrapping. A layout read back from the printer's data is checked
// against the description (CFeatureDataCache::DecodeLayout) and rebuilt when it fails.
//
// Values load lazily: GetValue reads a value from the medium of the current mode the first time
// it is needed (LoadItem), then answers from the buffer; SetValue checks the text against what
// the item takes (CFeatureOnDevmode::CheckText: type size, length, the description's range),
// writes the buffer and marks the item changed; Save writes the values to the medium of a mode;
// Prepare binds the store to a printer and a mode.
//
// Saves and other processes. A save to the medium that the values were loaded from (the same
// printer handle and mode, for the printer's data, the user's key, or both) writes back only
// the values changed through SetValue: every other value there is what is stored now, which
// another process may have changed since it was read. A save to another medium (a favourite,
// a document settings file, another mode or printer) copies every value. The packaged stores,
// whose values share one stored value, read the package again under the printer's data lock
// and write back the values they changed over it (platform/printer_data_lock.h). Values of items with the
// Encrypt bit are scrambled (EncryptString) on their way to a medium and unscrambled on the way back; a
// default from the description is plain text and is never unscrambled. Such values are secrets: nothing here
// logs them.
//
// Modes (the medium of a load or a save):
//   0 the printer's data, 1 the user's per-printer key, 2 a favourite (the named set of the
//   setting "SettingName"), 4 the document settings file named by the setting "DocPropFileName",
//   6 the printer's data and the user's key together (packaged stores), 7 nothing (the buffer as
//   it is; the temporary store reads its defaults), 8 the description's defaults, 9 keep the
//   current mode (SetMode only).
//
// Value locations. The base offers the media as virtual operations over UTF-16 names and texts;
// each Read* answers true with a value or falls through to the next location of its chain, and
// every chain ends in GetDefaultValue, which marks the load result as "a default was used":
//   document settings file  the INI file named by the setting "DocPropFileName" (only a file
//                           that the driver created, document_file.h); section: the sub key;
//                           key: the keyword in WStringToHex form; value: the text in the same
//                           form, a byte array's hexadecimal text as it stands; "NoData" read
//                           back means no value
//   user key                a REG_SZ value named by the keyword under the printer's per-user
//                           key and the sub key (user_registry.h); written keys are created
//   printer data            a REG_SZ value named by the keyword under "PrinterDriverData\<sub
//                           key>" (printer_data.h)
//   masked binary           a REG_BINARY value under "PrinterDriverData\<sub key>", every byte
//                           combined with the printer-data mask (stored_package.h); read only
//                           at exactly the expected size
// The chains: document file -> user key -> printer data -> default; ReadUserValueOrDefault goes
// from the user key straight to the default. Without a printer handle there is no user key and
// no printer data: reads fall through, writes fail.
//
// A store takes no lock of its own; one store is used by one thread at a time. Only the saves
// of the packaged stores hold the printer's data lock, which is a lock of the printer across
// processes, not of the store. The virtual operations keep their declaration order; subclasses
// append theirs after the last.

#include "framework/description/CDxdEntryHandle.h"
#include "framework/description/CFeatureDataCache.h"

#include "platform/errors.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CFeatureOnDevmode;

// UTF-16 name -> UTF-16 value, ordered by name.
using CValueMap = std::map<std::u16string, std::u16string>;

class CPreservation
{
public:
    static constexpr int kModePrinterData = 0;
    static constexpr int kModeUser = 1;
    static constexpr int kModeFavorite = 2;
    static constexpr int kModeDocumentFile = 4;
    static constexpr int kModePrinterDataAndUser = 6;
    static constexpr int kModeNone = 7;
    static constexpr int kModeDefaults = 8;
    static constexpr int kModeKeep = 9;

    // Load results: values were read from the medium; a default had to be used; nothing loaded.
    static constexpr int kLoadRead = 1;
    static constexpr int kLoadUsedDefault = 0;
    static constexpr int kLoadNothing = 3;

    // The transfer kind that reloads every value.
    static constexpr int kKindUpgrade = 8;

    // Sizes before the first Initialize.
    static constexpr DWORD kInitialSize = 65536;

    CPreservation();
    CPreservation(const CPreservation&) = delete;
    CPreservation& operator=(const CPreservation&) = delete;
    // Releases the items.
    virtual ~CPreservation();

    // Keeps the printer handle (not owned).
    virtual void SetPrinter(HANDLE printer);
    // Takes the features of the class: the first call keeps `description` (not owned; it must
    // outlive the store) and starts the layout at size 0; then the layout comes from the
    // printer's data (GetStoredLayoutCacheName, valid for the description's stamp, checked) or
    // is built afresh (BuildLayout; with `write`, stored in the printer's data whether or not
    // that succeeds, and OnLayoutBuilt runs); then the items are made. False when a fresh
    // layout cannot be built; the store then holds what it held before.
    virtual bool Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer,
                            const char* className, const char* documentKind, const char* deviceKind,
                            bool write);
    // One item per entry, filed under the feature's keyword (pick-one for the PickOne bit); an
    // entry whose keyword already has an item is dropped.
    virtual void CreateItems(const CFeatureLayoutEntry* entries, size_t count);
    // Runs once after a layout was built afresh; nothing in the base.
    virtual void OnLayoutBuilt(HANDLE printer, const CFeatureLayoutEntry* entries, size_t count);
    // Rebuilds the items of an older stored layout for migration: `layout` (`size` bytes, outside
    // input, checked by ParseStoredLayout) with one keyword per record in `keywords`, each
    // scrambled (EncryptString). Every record whose keyword names a feature of `description`
    // becomes a stored-layout item filed under the keyword (UTF-16), with the feature's index
    // and references from the description and its count, offset, size and type from the record;
    // the others are skipped. GetStoredLayoutSize becomes the size of the layout's buffer. False,
    // nothing changed, for an empty list, no layout, or a layout that does not fit the list.
    virtual bool RebuildFromStoredLayout(const CDeviceDescription_PlugIn* description,
                                         const std::vector<std::u16string>& keywords, const BYTE* layout,
                                         DWORD size);
    // The held features (the routing rule above), in description order, appended to *out. False
    // when the description cannot list its features.
    virtual bool SelectFeatures(const CDeviceDescription_PlugIn* description, const char* className,
                                const char* documentKind, const char* deviceKind,
                                std::vector<CDxdEntryHandle>* out);
    // Sets the feature index, then runs ReadDataType, ReadInputType, ReadSecurity,
    // ReadDefaultOption and ReadOrder, stopping at the first that fails.
    virtual bool BuildEntry(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // Type id, element size and count from GetDataType; false for an unknown type name. A count
    // above 65535 also fails, and records a layout error.
    virtual bool ReadDataType(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // "*InputType: PickOne" sets the PickOne bit; never fails.
    virtual bool ReadInputType(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // "*Security: Encrypt" sets the Encrypt bit; never fails.
    virtual bool ReadSecurity(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // The default-option reference; false without "*DefaultOption:" and "*Option:".
    virtual bool ReadDefaultOption(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // The order reference ("*DMOrder:"), 0 without one; never fails.
    virtual bool ReadOrder(const CDxdEntryHandle& feature, CFeatureLayoutEntry* entry);
    // The printer-data value names of the class's layout: the name of the older layout format
    // (read only by migration) and the name the store reads and writes. Null for an unknown
    // class. The texts are static.
    virtual LPCWSTR GetLayoutCacheName(const char* className, const char* documentKind,
                                       const char* deviceKind) const;
    virtual LPCWSTR GetStoredLayoutCacheName(const char* className, const char* documentKind,
                                             const char* deviceKind) const;
    // SelectFeatures, BuildEntry for each (failures leave the feature out), SortEntries and
    // AssignOffsets from the current required size (0 before the first layout), which becomes
    // the layout's size; a store without a description keeps `description`. False when
    // the features cannot be listed or the layout is too large (GetLayoutError says why); *out
    // is replaced only on success.
    virtual bool BuildLayout(const CDeviceDescription_PlugIn* description, const char* className,
                             const char* documentKind, const char* deviceKind,
                             std::vector<CFeatureLayoutEntry>* out);
    // Mode 9 changes nothing. Another mode than the current one, or mode 2 (a favourite is always
    // read afresh), resets every item to "not loaded"; the mode becomes current.
    virtual void SetMode(int mode);
    // Forgets the description and destroys every item (and the stored-layout items); true when
    // a description had been set.
    virtual bool Release();
    // Destroys the stored-layout items; true.
    virtual bool ReleaseStoredLayoutItems();
    // Bytes of the layout (65536 before the first Initialize).
    virtual DWORD GetRequiredSize() const;
    // Bytes of an older stored layout being migrated (65536 when none).
    virtual DWORD GetStoredLayoutSize() const;
    // Keeps `buffer` (not owned) of `size` bytes as the store's buffer; false, the previous one
    // kept, for a null buffer or one smaller than the required size.
    virtual bool AttachBuffer(BYTE* buffer, DWORD size);
    // Sets the feature's value from its text in `buffer` (null: the attached buffer) and marks
    // the item changed. E_FAIL when the store has no such feature, there is no buffer, or the
    // text does not fit the item or the description's limits (CheckText); nothing changes then.
    virtual HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text);
    // The feature's value as text (owned by the item) from `buffer` (null: the attached one);
    // a value not loaded yet is first loaded from the current mode's medium into the attached
    // buffer (a failed load is ignored). E_FAIL, *text untouched, for a null argument, no
    // buffer, a feature the store does not hold, or bytes that make no text.
    virtual HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text);
    // Keeps the printer, then writes the values (loaded first when needed) to the medium of
    // `mode`, in keyword order, scrambling encrypted ones; single failures are ignored. Only the
    // changed values when `mode` is the medium the store was bound to (SavesToLoadedMedium),
    // every value otherwise.
    virtual void Save(HANDLE printer, int mode);
    // Makes the store ready to load under `mode`: kind 8 first resets every item and the load
    // result; then SetPrinter and SetMode.
    virtual void Prepare(HANDLE printer, int mode, int kind);
    virtual void SetKind(int kind);
    // The kind last given to SetKind (10 before).
    virtual int GetKind() const;
    // The item's load state; 3 when the store does not hold the feature.
    virtual int GetItemState(const char* keyword) const;
    virtual int GetLoadResult() const;
    // Saves values carried over from an older layout; nothing in the base.
    virtual void CommitMigratedValues();
    // The "*DataType:" list split into type name and count: the first part and the second read
    // as a plain decimal (count 1 when it is missing or not a plain decimal); "DWORD" with count
    // 1 without the attribute or with an empty one. Always true.
    virtual bool GetDataType(const CDxdEntryHandle& feature, std::string* typeName, DWORD* count);
    // The feature's attribute value (the description's text) through the process-wide
    // attribute cache; null when the feature has none.
    virtual const char* GetFeatureAttribute(const CDxdEntryHandle& feature, const char* keyword);
    // Hands `text` to the item in `buffer` (null: the attached buffer). S_OK when the item took
    // it; E_FAIL for a missing item, text or buffer, or a text the item refuses.
    virtual HRESULT SetItemValue(BYTE* buffer, CFeatureOnDevmode* item, const char* text);
    // Every item to "not loaded".
    virtual void ResetItemStates();
    // Every item to `state`.
    virtual void SetItemStates(INT32 state);
    // The store's medium for `mode`: writes or reads one value (UTF-8 texts). False in the base.
    virtual bool WriteValue(int mode, const char* keyword, const char* text);
    virtual bool ReadValue(int mode, const char* keyword, std::string* text);
    // The entry of a stored-layout record (`record`: 32 bytes with `oldFormat`, else 12, already
    // checked by ParseStoredLayout): index and references of `feature` in the current
    // description, count, offset, size and type of the record. False when the feature has neither
    // "*DefaultOption:" nor "*Option:".
    virtual bool BuildEntryFromStoredLayout(const CDxdEntryHandle& feature, const BYTE* record,
                                            CFeatureLayoutEntry* out, bool oldFormat);

    // Value locations (sub key and keyword UTF-16; see the chains in the file comment). Each
    // Read* fills *value only when it answers true; false means the chain ended without a value
    // (a store without an item of the keyword has no default).
    // ReadDocumentFile.
    virtual bool ReadDocumentValue(std::u16string_view subKey, std::u16string_view keyword,
                                   std::u16string* value);
    // The document settings file; without a value there, ReadUserValue.
    virtual bool ReadDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                                  std::u16string* value);
    // The user's per-printer key; without a value there, ReadPrinterDataValue.
    virtual bool ReadUserValue(std::u16string_view subKey, std::u16string_view keyword,
                               std::u16string* value);
    // The user's per-printer key; without a value there, GetDefaultValue.
    virtual bool ReadUserValueOrDefault(std::u16string_view subKey, std::u16string_view keyword,
                                        std::u16string* value);
    // The printer's data as text; without a value there, GetDefaultValue.
    virtual bool ReadPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                      std::u16string* value);
    // The item's default option keyword; marks the load result "a default was used". False when
    // the store does not hold the feature.
    virtual bool GetDefaultValue(std::u16string_view keyword, std::u16string* value);
    // Kept for the declaration order; answers false in every store.
    virtual bool IsReservedQuery() const;
    // Writes key = value into the section `subKey` of the document settings file. False when
    // "DocPropFileName" is missing, empty or names no file of the driver's, or the write fails.
    virtual bool WriteDocumentFile(std::u16string_view subKey, std::u16string_view keyword,
                                   std::u16string_view value);
    // A REG_SZ value in the user's key (the printer's key made when needed); false when the
    // printer has no per-user store or the write fails.
    virtual bool WriteUserValue(std::u16string_view subKey, std::u16string_view keyword,
                                std::u16string_view value);
    // The `size` bytes masked, as REG_BINARY `name` under the sub key; false for null bytes,
    // size 0 or a failed write (the previous value stays).
    virtual bool WriteScrambledPrinterData(std::u16string_view subKey, std::u16string_view name,
                                           const BYTE* bytes, DWORD size);
    // The masked REG_BINARY value into `bytes` (*size bytes, owned by the caller), unmasked.
    // True only when the value exists with exactly *size bytes; false, `bytes` untouched, when
    // it is missing, empty, of another type or size, or for null arguments.
    virtual bool ReadScrambledPrinterData(std::u16string_view subKey, std::u16string_view name, DWORD* size,
                                          BYTE* bytes);
    // A REG_SZ value in the printer's data; false when the write fails (a handle without the
    // administer right).
    virtual bool WritePrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                       std::u16string_view value);

    // Reorders the layout before offsets are given out; nothing in the base.
    virtual void SortEntries(std::vector<CFeatureLayoutEntry>* entries);
    // Gives each entry the running size as its offset and adds its bytes. False, with a layout
    // error, when the running size would pass kMaxFeatureDataSize; the entries are then partly
    // changed.
    virtual bool AssignOffsets(DWORD* runningSize, std::vector<CFeatureLayoutEntry>* entries);
    // Reads the value of `keyword` from the medium of `mode` into the attached buffer (ReadValue,
    // unscrambled when the item is encrypted and the value did not come from the default); the
    // item's state becomes the load result. False when nothing was read or the item refuses it.
    virtual bool LoadItem(int mode, const char* keyword, CFeatureOnDevmode* item);
    // Sets every item from `values` (by UTF-16 keyword; the default where it has none), into the
    // attached buffer, without changing item states; empties the map.
    virtual void ApplyValues(CValueMap* values);
    // Removes values of an older layout from a medium; false in the base.
    virtual bool RemoveOldPackage(HANDLE printer, const char* className, const char* documentKind,
                                  const char* deviceKind, int where);

    // Settings the settings store hands to its stores ("SettingName", "DocPropFileName",
    // "PrinterPreference"): SetSetting replaces one; GetSetting answers false without it.
    void SetSetting(std::u16string_view name, std::u16string_view value);
    bool GetSetting(std::u16string_view name, std::u16string* value) const;
    // The item of `keyword` into *item (not owned); false when the store does not hold it.
    bool FindItem(const char* keyword, CFeatureOnDevmode** item) const;

    int GetMode() const { return m_mode; }
    HANDLE GetPrinter() const { return m_printer; }
    const CDeviceDescription_PlugIn* GetDescription() const { return m_description; }
    BYTE* GetBuffer() const { return m_buffer; }
    DWORD GetBufferSize() const { return m_bufferSize; }
    // The layout in offset order (from the cache or built), empty before Initialize.
    const std::vector<CFeatureLayoutEntry>& GetLayout() const { return m_layout; }
    // Why the last layout could not be built; empty when it could.
    const std::string& GetLayoutError() const { return m_layoutError; }
    // The items by keyword.
    const std::map<std::string, std::unique_ptr<CFeatureOnDevmode>>& GetItems() const { return m_items; }
    // The items of an older stored layout while it is migrated, by UTF-16 keyword.
    const std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>>& GetStoredLayoutItems() const
    {
        return m_storedLayoutItems;
    }

    // The longest value text read from a document settings file: the hexadecimal form of the
    // largest value a layout can hold. The read buffer is the file's size up to this bound.
    static constexpr DWORD kMaxDocumentValueChars = 4 * kMaxFeatureDataSize + 4;

protected:
    // The first step of Initialize, for subclasses that read the printer's data before the
    // base runs: keeps `description` when the store has none yet (the layout then starts at
    // size 0) and the printer.
    void KeepDescription(const CDeviceDescription_PlugIn* description, HANDLE printer);
    // One location of a chain without the default that ends it: ReadUserValueOrDefault and
    // ReadPrinterDataValue, answering true only with a value that did not come from the
    // default. The load result is left as it was.
    bool FindUserValue(std::u16string_view subKey, std::u16string_view keyword, std::u16string* value);
    bool FindPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword, std::u16string* value);
    // The values of the stored-layout items as read from `old`, the unmasked package of the
    // stored layout (GetStoredLayoutSize bytes), into *out (emptied first) by UTF-16 keyword;
    // encrypted values scrambled again (ApplyValues unscrambles them). Items whose bytes make
    // no text are left out.
    void CollectStoredLayoutValues(const BYTE* old, CValueMap* out);
    // True when a save of `mode` through `printer` goes to the medium that the store was bound
    // to: the same handle and mode, and a mode whose medium the printer fixes (0, 1 or 6).
    bool SavesToLoadedMedium(HANDLE printer, int mode) const;
    // The loop of Save: every value (loaded first when needed; only the changed ones with
    // `changedOnly`) to WriteValue of `mode`, encrypted ones scrambled.
    void WriteValues(int mode, bool changedOnly);
    // Takes, for every item not changed through SetValue, its bytes from `stored` (the store's
    // whole buffer as it is stored now, unmasked and checked) into the attached buffer, and marks
    // the item read. Items whose bytes lie beyond `stored` keep theirs.
    void MergeStoredValues(const std::vector<BYTE>& stored);
    // Loads every item whose value the buffer does not hold yet (from the store's medium, or
    // its default), so that a store written as one block writes real values for the items this
    // store never read, not the zeros of its fresh buffer.
    void LoadUnreadValues();
    // The favourite sub key of the setting "SettingName" (relative to the printer's user key);
    // false when the setting is missing or empty.
    bool GetFavoriteLocation(std::u16string* subKey) const;

    int m_mode = kModeNone;
    std::map<std::string, std::unique_ptr<CFeatureOnDevmode>> m_items;
    std::map<std::u16string, std::unique_ptr<CFeatureOnDevmode>> m_storedLayoutItems;
    HANDLE m_printer = nullptr;
    const CDeviceDescription_PlugIn* m_description = nullptr;
    int m_loadResult = kLoadNothing;
    DWORD m_bufferSize = 0;
    BYTE* m_buffer = nullptr;
    DWORD m_storedLayoutSize = kInitialSize;
    DWORD m_requiredSize = kInitialSize;
    CValueMap m_settings;
    int m_kind = 10;

    std::vector<CFeatureLayoutEntry> m_layout;
    std::string m_layoutError;
    // Set by GetDefaultValue: the value being loaded is a description default, not a stored text.
    bool m_usedDefault = false;
};

} // namespace Zqpf
