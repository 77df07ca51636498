#pragma once
// The stores of the storage class "EXTERNAL_PRINTERDATA": the installed options of the device
// ("DEVICE_OPTIONS", and every such feature without a "*FeatureProperty:") and the device
// communication settings ("DEVICE_COMMUNICATION"), one store each.
//
// Each keeps its values as one package (stored_package.h: the store's buffer, masked) under its
// sub key, "DriverSettings\DeviceOptions" or "DriverSettings\DeviceCommunication", in the
// printer's data, and a copy of it under the same sub key of the user's per-printer key; a
// 16-byte SYSTEMTIME (UTC) "UpdateTime" beside each copy tells which is current. It writes no
// single values (WriteValue answers true and writes nothing): a save writes the package whole.
//
// Loading. The first value access after a binding loads the package, at exactly the layout's
// size and only when CheckPackage accepts it: in mode 0 from the printer's data; in mode 6 the
// user's copy first when it is current (the user's "UpdateTime" is set and the printer's data
// has none or the same), else the printer's data. Without a package the values are read one by
// one: in mode 0 the text value under the sub key, else under "DriverSettings" (on one model
// family a tray feature's name renumbered, RenumberTrayKeyword), else the default; in mode 6
// the user's text value when there is one and the user's copy is current or the printer's data
// has none, else the mode-0 answer; in mode 8 the default.
//
// Saving. Mode 0 writes the printer-data package; mode 1 the user's copy; mode 6 the
// printer-data package when the printer's data may be written (it has not failed before
// through this handle and the transfer kind is 0, 7, 8 or 9), then always the user's copy. The
// user's copy also takes the printer-data root's "FeatureDataCache_ID", layout and keyword list
// when the user's key has no identifier or another one, so that a later migration of the copy
// has its layout. After a save in mode 0 or 6 the update time is written: the current time to
// the printer's data when it may be written, and to the user's key in mode 6 (the printer's
// time when it could not be written and has one, else the current time, so that a user's copy
// that the printer's data lacks stays current).
//
// A save in mode 0, 1 or 6 is a read-modify-write under the printer's data lock: the package of
// the medium is read again as a load would read it (mode 6: the user's copy when it is current,
// else the printer's data), the values this store changed (SetValue) are put over it, and the
// result is written back; so two processes that change different values lose neither.
// Encrypted values are scrambled inside both copies (SealPackage); a package of the earlier
// form, with its secrets plain, is still read (OpenPackage).
//
// Migration. When the description changes, Initialize carries the values of the old package of
// the printer's data (with the layout and keyword list stored beside it, "_Ex" names, else the
// older names) and, when the user's copy belongs to another description, of the user's copy,
// over into maps that CommitMigratedValues saves in the new layout; values of the older names
// are removed. A failed step migrates nothing and removes nothing else.

#include "framework/settings/CPreservation.h"
#include "framework/settings/stored_package.h"

#include <optional>

namespace Zqpf {

class CPreservation_UserDriverSettings : public CPreservation
{
public:
    // Where a package or layout is read from or removed: the printer's data, the user's key.
    static constexpr int kWherePrinterData = 0;
    static constexpr int kWhereUser = 1;

    // `deviceOptions` true: the device-options store; false: the device-communication store.
    explicit CPreservation_UserDriverSettings(bool deviceOptions);
    ~CPreservation_UserDriverSettings() override;

    bool Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer, const char* className,
                    const char* documentKind, const char* deviceKind, bool write) override;
    // Writes the keyword list of the new layout at the root of the printer's data.
    void OnLayoutBuilt(HANDLE printer, const CFeatureLayoutEntry* entries, size_t count) override;
    // Both load the package first (modes 0 and 6, once per binding), then behave as the base.
    HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text) override;
    HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text) override;
    void Save(HANDLE printer, int mode) override;
    // The base, then the two update times decide whether the user's copy is current.
    void Prepare(HANDLE printer, int mode, int kind) override;
    // Applies and saves the values carried over: those of the printer's data as its package,
    // then those of the user's copy as the user's package.
    void CommitMigratedValues() override;
    void ResetItemStates() override;
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
    // Where 0: deletes the older-name package under the sub key and the older-name layout and
    // keyword list at the root of the printer's data; where 1: the older-name package, keyword
    // list and layout and "FeatureDataCache_ID" under the user key's sub key. True.
    bool RemoveOldPackage(HANDLE printer, const char* className, const char* documentKind,
                          const char* deviceKind, int where) override;

    // Reads the previous layout, keyword list and package of `where` and keeps the values found
    // for CommitMigratedValues. True when a package was decoded.
    virtual bool MigratePackage(const CDeviceDescription_PlugIn* description, HANDLE printer,
                                const char* className, const char* documentKind, const char* deviceKind,
                                int where);
    // The layout (into *layout, its size in *layoutSize) and the keyword list (still scrambled)
    // of `where`: at the printer-data root (0) or under the user key's sub key (1). False for
    // another where, or when either is missing.
    virtual bool ReadStoredLayout(HANDLE printer, LPCWSTR layoutName, LPCWSTR keywordsName, int where,
                                  std::vector<std::u16string>* keywords, DWORD* layoutSize,
                                  std::vector<BYTE>* layout);
    // The package `name` of `where` under the sub key, unmasked into `bytes` (*size bytes, the
    // caller's buffer); true only when it has exactly *size bytes.
    virtual bool ReadPackage(HANDLE printer, LPCWSTR name, int where, DWORD* size, BYTE* bytes);
    // Where 0 deletes `first` under the sub key of the printer's data; where 1 deletes `first`,
    // `third`, `second` and "FeatureDataCache_ID" under the user key's sub key. True.
    virtual bool RemovePackageValues(HANDLE printer, LPCWSTR first, LPCWSTR second, LPCWSTR third, int where);
    // Fills the migrated values of `where` (emptied first) from the stored-layout items read out
    // of `package` (GetStoredLayoutSize bytes, unmasked); false, nothing kept, when CheckPackage
    // refuses it.
    virtual bool DecodePackage(int where, const std::u16string& subKey, const BYTE* package);
    // True when the user key's sub key holds a "FeatureDataCache_ID" other than `stamp`.
    virtual bool HasForeignUserLayout(HANDLE printer, DWORD stamp);

    // The tray features' keywords under which the older drivers of one model family kept their
    // values: the keyword split before its first decimal digit into a prefix and a number n
    // (a keyword without digits, or whose rest is not a plain number, stays as it is); without a
    // composition n stays; with "4TrayHC" 0 becomes 1, 1 and 2 stay, 3 becomes 5, 4 becomes 6
    // and n above 4 becomes n + 1; with any other composition 0 becomes 1, 1 to 4 stay and n
    // above 4 becomes n + 1. Pure.
    static std::string RenumberTrayKeyword(std::string_view keyword,
                                           const std::optional<std::string>& composition);

    bool IsDeviceOptions() const { return m_deviceOptions != 0; }
    const std::u16string& GetSubKey() const { return m_subKey; }
    bool IsUserCopyCurrent() const { return m_userCopyCurrent != 0; }
    bool IsPrinterDataWritable() const { return m_printerDataWritable != 0; }
    bool IsPackageLoaded() const { return m_packageLoaded != 0; }
    const CValueMap& GetMigratedValues(int where) const
    {
        return where == kWhereUser ? m_migratedUser : m_migratedPrinterData;
    }

protected:
    const CPackageNames& Names() const;
    bool LoadPackage();
    // The stored package of `mode` (0 the printer's data, 1 the user's copy, 6 the user's copy
    // when current, else the printer's data), unmasked, opened and checked, of exactly the
    // layout's size; false without one.
    bool ReadStoredPackage(int mode, std::vector<BYTE>* values);
    // Whether the user's copy is current, from the two "UpdateTime" values as stored now.
    void RefreshUserCopyCurrent();
    bool SavePackage(int mode);
    void SaveUserCopy();
    bool PrinterDataMayBeWritten() const;
    // The mode-0 chain without its default: the text under the sub key, else under
    // "DriverSettings" (renumbered on the model family), each only when not empty.
    bool ReadStoredText(const std::u16string& keyword, std::u16string* value);

    BYTE m_deviceOptions;
    BYTE m_userCopyCurrent = 0;
    BYTE m_printerDataWritable = 1;
    std::u16string m_subKey;
    BYTE m_packageLoaded = 0;
    CValueMap m_migratedPrinterData;
    CValueMap m_migratedUser;
    // The package was looked for since the last binding (see the printer-wide store).
    bool m_packageTried = false;
};

} // namespace Zqpf
