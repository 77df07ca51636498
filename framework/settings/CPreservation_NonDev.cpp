#include "framework/settings/CPreservation_NonDev.h"

#include "framework/foundation/strings.h"

namespace Zqpf {

CPreservation_NonDev::~CPreservation_NonDev() = default;

void CPreservation_NonDev::Prepare(HANDLE printer, int mode, int kind)
{
    m_userValues.clear();
    if (kind == kKindDocumentFile) {
        ResetItemStates();
        m_loadResult = kLoadNothing;
    }
    CPreservation::Prepare(printer, mode, kind);
}

bool CPreservation_NonDev::WriteValue(int mode, const char* keyword, const char* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword), value = Utf8ToWString(text);
    switch (mode) {
    case kModePrinterData:
        return WritePrinterDataValue(kNonDevSubKey, name, value);
    case kModeUser:
        return WriteUserValue(kNonDevSubKey, name, value);
    case kModeFavorite: {
        std::u16string subKey;
        return GetFavoriteLocation(&subKey) && WriteUserValue(subKey, name, value);
    }
    case kModeDocumentFile:
        return WriteDocumentFile(kNonDevSubKey, name, value);
    default:
        return false;
    }
}

bool CPreservation_NonDev::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value, subKey;
    bool found = false;
    switch (mode) {
    case kModePrinterData:
        found = ReadPrinterDataValue(kNonDevSubKey, name, &value);
        break;
    case kModeUser:
        found = ReadUserValue(kNonDevSubKey, name, &value);
        break;
    case kModeFavorite:
        found = GetFavoriteLocation(&subKey) && ReadUserValueOrDefault(subKey, name, &value);
        break;
    case kModeDocumentFile:
        found = ReadDocumentFile(kNonDevSubKey, name, &value);
        break;
    case kModeDefaults:
        found = GetDefaultValue(name, &value);
        break;
    default:
        break;
    }
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

bool CPreservation_NonDev::LoadUserValues()
{
    return false;
}

} // namespace Zqpf
