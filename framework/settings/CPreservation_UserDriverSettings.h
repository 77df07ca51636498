#pragma once
// The stores of the storage class "EXTERNAL_PRINTERDATA": the installed options of the device
// ("DEVICE_OPTIONS", and every such feature without a "*FeatureProperty:") and the device
// communication settings ("DEVICE_COMMUNICATION"), one store each.
//
// Each keeps its values as one package under its sub key ("DriverSettings\DeviceOptions" or
// "DriverSettings\DeviceCommunication") in the printer's data, with a copy in the user's key, so
// it writes no single values (WriteValue answers true and writes nothing; the package is saved
// whole). It reads single values in mode 0 (the printer's data under its sub key, else the
// default), mode 6 (the user's key, else the printer's data, else the default) and mode 8 (the
// defaults). The settings store tells it the transfer kind (SetKind) before every load and save.

#include "framework/settings/CPreservation.h"

namespace Zqpf {

class CPreservation_UserDriverSettings : public CPreservation
{
public:
    // `deviceOptions` true: the device-options store; false: the device-communication store.
    explicit CPreservation_UserDriverSettings(bool deviceOptions);
    ~CPreservation_UserDriverSettings() override;

    bool WriteValue(int mode, const char* keyword, const char* text) override;
    bool ReadValue(int mode, const char* keyword, std::string* text) override;

    bool IsDeviceOptions() const { return m_deviceOptions != 0; }
    const std::u16string& GetSubKey() const { return m_subKey; }

protected:
    BYTE m_deviceOptions;
    BYTE m_userCopyCurrent = 0;
    BYTE m_printerDataWritable = 1;
    std::u16string m_subKey;
    BYTE m_packageLoaded = 0;
    CValueMap m_migratedPrinterData;
    CValueMap m_migratedUser;
};

} // namespace Zqpf
