#pragma once
// The store of the storage class "PRINTERDATA": the printer-wide driver settings, under the
// sub key "DriverSettings" of the printer's data.
//
// It reads mode 0 (an account value from its device portal, else the printer's data, else the
// default) and mode 8 (the portal's value, else the default), and writes in mode 0 only the
// account keys, into the portal; the portal is loaded when the store is prepared for mode 0 and
// saved after a save in mode 0. Its other values belong in the printer-wide package, which this
// build does not write.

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

    void Save(HANDLE printer, int mode) override;
    void Prepare(HANDLE printer, int mode, int kind) override;
    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;

    CDevicePortal* GetDevicePortal() const { return m_portal.get(); }

protected:
    std::unique_ptr<CDevicePortal> m_portal;
    BYTE m_packageLoaded = 0;
    CValueMap m_migratedValues;
};

} // namespace Zqpf
