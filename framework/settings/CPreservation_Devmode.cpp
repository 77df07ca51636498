#include "framework/settings/CPreservation_Devmode.h"

#include "framework/description/dm_order.h"
#include "framework/foundation/strings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace Zqpf {

namespace {

bool IsFavoriteValue(const char* keyword)
{
    return keyword && std::strcmp(keyword, "DocPropFileName") != 0 &&
           std::strcmp(keyword, "PrinterPreference") != 0;
}

} // namespace

bool CPreservation_Devmode::WriteValue(int mode, const char* keyword, const char* text)
{
    std::u16string subKey;
    if (mode != kModeFavorite || !text || !IsFavoriteValue(keyword) || !GetFavoriteLocation(&subKey))
        return false;
    return WriteUserValue(subKey, Utf8ToWString(keyword), Utf8ToWString(text));
}

bool CPreservation_Devmode::ReadValue(int mode, const char* keyword, std::string* text)
{
    std::u16string subKey, value;
    if (mode != kModeFavorite || !text || !IsFavoriteValue(keyword) || !GetFavoriteLocation(&subKey))
        return false;
    if (!ReadUserValueOrDefault(subKey, Utf8ToWString(keyword), &value)) return false;
    *text = WStringToUtf8(value);
    return true;
}

void CPreservation_Devmode::SortEntries(std::vector<CFeatureLayoutEntry>* entries)
{
    if (!entries || !m_description) return;
    const CDeviceDescription_PlugIn& description = *m_description;
    std::sort(
        entries->begin(), entries->end(), [&](const CFeatureLayoutEntry& a, const CFeatureLayoutEntry& b) {
            const DWORD ia = static_cast<DWORD>(a.featureIndex), ib = static_cast<DWORD>(b.featureIndex);
            return CompareByDMOrder(GetDMOrderText(description, ia), ia, GetDMOrderText(description, ib), ib);
        });
}

} // namespace Zqpf
