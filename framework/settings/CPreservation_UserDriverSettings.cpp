#include "framework/settings/CPreservation_UserDriverSettings.h"

#include "framework/foundation/strings.h"

namespace Zqpf {

CPreservation_UserDriverSettings::CPreservation_UserDriverSettings(bool deviceOptions)
    : m_deviceOptions(deviceOptions ? 1 : 0),
      m_subKey(deviceOptions ? u"DriverSettings\\DeviceOptions" : u"DriverSettings\\DeviceCommunication")
{
}

CPreservation_UserDriverSettings::~CPreservation_UserDriverSettings() = default;

bool CPreservation_UserDriverSettings::WriteValue(int, const char*, const char*)
{
    return true;
}

bool CPreservation_UserDriverSettings::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModePrinterData)
        found = ReadPrinterDataValue(m_subKey, name, &value);
    else if (mode == kModePrinterDataAndUser)
        found = ReadUserValue(m_subKey, name, &value);
    else if (mode == kModeDefaults)
        found = GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
