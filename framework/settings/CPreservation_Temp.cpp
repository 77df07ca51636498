/*
 * Refuses reads outside kModeNone and writes outside kModePrinterData, so a save succeeds without
 * touching any storage and a value that is read is its default.
 */
#include "framework/settings/CPreservation_Temp.h"

#include "framework/foundation/strings.h"

namespace Zqpf {

bool CPreservation_Temp::WriteValue(int mode, const char*, const char*)
{
    return mode == kModePrinterData;
}

bool CPreservation_Temp::ReadValue(int mode, const char* keyword, std::string* text)
{
    std::u16string value;
    if (mode != kModeNone || !keyword || !text || !GetDefaultValue(Utf8ToWString(keyword), &value))
        return false;
    *text = WStringToUtf8(value);
    return true;
}

} // namespace Zqpf
