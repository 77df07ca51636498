#include "framework/settings/CPreservation_PrinterData_PS.h"

#include "framework/foundation/strings.h"

namespace Zqpf {

CPreservation_PrinterData_PS::CPreservation_PrinterData_PS() : m_portal(std::make_unique<CDevicePortal>()) {}

CPreservation_PrinterData_PS::~CPreservation_PrinterData_PS() = default;

void CPreservation_PrinterData_PS::Save(HANDLE printer, int mode)
{
    CPreservation::Save(printer, mode);
    if (mode == kModePrinterData) (void)m_portal->Save(printer);
}

void CPreservation_PrinterData_PS::Prepare(HANDLE printer, int mode, int kind)
{
    if (mode == kModePrinterData) (void)m_portal->Load(printer);
    CPreservation::Prepare(printer, mode, kind);
}

bool CPreservation_PrinterData_PS::WriteValue(int mode, const char* keyword, const char* text)
{
    if (mode != kModePrinterData || !keyword || !text) return false;
    return m_portal->Set(Utf8ToWString(keyword), Utf8ToWString(text));
}

bool CPreservation_PrinterData_PS::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModePrinterData)
        found = m_portal->Get(name, &value) || ReadPrinterDataValue(kDriverSettingsSubKey, name, &value);
    else if (mode == kModeDefaults)
        found = m_portal->Get(name, &value) || GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
