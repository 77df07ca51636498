#include "framework/settings/CPreservation_UserInfo.h"

#include "framework/foundation/strings.h"

namespace Zqpf {

namespace {

// Modes 0 and 1: the printer's data or the user's key under "UserInfo".
bool WriteUserInfo(CPreservation& store, int mode, const char* keyword, const char* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword), value = Utf8ToWString(text);
    if (mode == CPreservation::kModePrinterData)
        return store.WritePrinterDataValue(kUserInfoSubKey, name, value);
    if (mode == CPreservation::kModeUser) return store.WriteUserValue(kUserInfoSubKey, name, value);
    return false;
}

} // namespace

bool CPreservation_UserInfo_DocProp::WriteValue(int mode, const char* keyword, const char* text)
{
    return WriteUserInfo(*this, mode, keyword, text);
}

bool CPreservation_UserInfo_DocProp::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModePrinterData)
        found = ReadPrinterDataValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeUser)
        found = ReadUserValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeDefaults)
        found = GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

bool CPreservation_UserInfo_UserOnly::WriteValue(int mode, const char* keyword, const char* text)
{
    return WriteUserInfo(*this, mode, keyword, text);
}

bool CPreservation_UserInfo_UserOnly::ReadValue(int mode, const char* keyword, std::string* text)
{
    if (!keyword || !text) return false;
    const std::u16string name = Utf8ToWString(keyword);
    std::u16string value;
    bool found = false;
    if (mode == kModeUser)
        found = ReadUserValue(kUserInfoSubKey, name, &value);
    else if (mode == kModeDefaults)
        found = GetDefaultValue(name, &value);
    if (!found) return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
