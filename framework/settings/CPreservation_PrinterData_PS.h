#pragma once
// The store of the storage class "PRINTERDATA": the printer-wide driver settings.
//
// Its values live as one package in the printer's data: the store's buffer, masked
// (stored_package.h), as "DriverSettings\PackageData_DriverSettings_Ex", beside the store's
// layout ("FeatureDataCache_PrinterData_Ex") and the features' scrambled keywords in layout
// order ("DriverSettingsFeatureKeywordCache_Ex", written when the layout is built), both at
// the root of the printer's data. In mode 0 the first value access loads the package (only at
// exactly the layout's size and when CheckPackage accepts it; a package that fails is ignored
// and the values are read one by one); a save in mode 0 writes it whole.
//
// The account features are routed through the store's device portal (CDevicePortal): WriteValue
// writes only account keys, and only in mode 0, into the portal; ReadValue in mode 0 answers
// the portal's value, else the text value under "DriverSettings", else the default, and in
// mode 8 the portal's value, else the default. The portal is loaded when the store is prepared
// for mode 0 and saved after a save in mode 0.
//
// A save in mode 0 is a read-modify-write under the printer's data lock: the package and the
// portal are read again, the values this store changed (SetValue) are put over them, and both
// are written back; so two processes that change different values lose neither. Encrypted
// values are scrambled inside the package (SealPackage); a package of the earlier form, with
// its secrets plain, is still read (OpenPackage). On a model whose "PDLKind" feature of this store
// defaults to "PS" the account features are never taken from the package. The two password
// features reach the portal scrambled even when the description does not mark them encrypted.
//
// When the description changes (the stored layout identifier does not match its stamp but is
// consistent), Initialize carries the values of the old package over (MigratePackage: the
// "_Ex" names, else the older names without "_Ex"), removes the values of the older names
// through a handle with every right, and CommitMigratedValues later saves them in the new
// layout.

#include "framework/settings/CDevicePortal.h"
#include "framework/settings/CPreservation.h"

#include <memory>

namespace Zqpf {

inline constexpr const WCHAR* kDriverSettingsSubKey = u"DriverSettings";

class CPreservation_PrinterData_PS : public CPreservation
{
public:
    // With an empty device portal, no package loaded and no migrated values.
    CPreservation_PrinterData_PS();
    // Destroys the portal and the migrated values.
    ~CPreservation_PrinterData_PS() override;

    bool Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer, const char* className,
                    const char* documentKind, const char* deviceKind, bool write) override;
    // Writes the keyword list of the new layout at the root of the printer's data.
    void OnLayoutBuilt(HANDLE printer, const CFeatureLayoutEntry* entries, size_t count) override;
    // Both load the package first (mode 0, once per binding), then behave as the base.
    HRESULT SetValue(BYTE* buffer, const char* keyword, const char* text) override;
    HRESULT GetValue(BYTE* buffer, const char* keyword, const char** text) override;
    // Mode 0: under the printer's data lock, the stored package and portal read again and the
    // changed values put over them (the account features of a "PS" model from the portal), the
    // values written to the portal, then the package and the portal saved. Other modes: the
    // base save.
    void Save(HANDLE printer, int mode) override;
    // In mode 0 the portal is loaded first; then the base.
    void Prepare(HANDLE printer, int mode, int kind) override;
    // Applies the values carried over from an old package (defaults for the rest) and saves
    // them as the package. The portal is not saved here: it has not been loaded yet, and
    // saving it would overwrite the stored account settings with empty ones.
    void CommitMigratedValues() override;
    // Every item to "not loaded", and the package to be loaded again.
    void ResetItemStates() override;
    // The PDLKind rule above, else every item to `state`.
    void SetItemStates(INT32 state) override;
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;
    // Where 0: deletes the older-name package under "DriverSettings" and the older-name layout
    // and keyword list at the root. True.
    bool RemoveOldPackage(HANDLE printer, const char* className, const char* documentKind,
                          const char* deviceKind, int where) override;

    // Reads the previous layout, keyword list and package from the printer's data (where 0;
    // any other where answers false) and keeps the values it finds for CommitMigratedValues.
    // True when values were found.
    virtual bool MigratePackage(const CDeviceDescription_PlugIn* description, HANDLE printer,
                                const char* className, const char* documentKind, const char* deviceKind,
                                int where);

    CDevicePortal* GetDevicePortal() const { return m_portal.get(); }
    bool IsPackageLoaded() const { return m_packageLoaded != 0; }
    const CValueMap& GetMigratedValues() const { return m_migratedValues; }

protected:
    // Reads, checks and copies the package into the buffer; marks it tried either way.
    bool LoadPackage();
    // The stored package, unmasked, opened and checked, of exactly the layout's size.
    bool ReadStoredPackage(std::vector<BYTE>* values);
    // The buffer sealed and masked as the package.
    bool WritePackage();
    // True when the store's "PDLKind" feature defaults to "PS".
    bool IsPostScriptModel() const;

    std::unique_ptr<CDevicePortal> m_portal;
    BYTE m_packageLoaded = 0;
    CValueMap m_migratedValues;
    // The package was looked for since the last binding: a package that appears later must not
    // overwrite values already loaded or changed.
    bool m_packageTried = false;
};

} // namespace Zqpf
