/*
 * Moves values between a favourite and the attached private DEVMODE block, and keeps encrypted
 * ones scrambled inside that block. SetItemValue scrambles right after the base has written the
 * plain bytes, and GetValue undoes this in a copy, so both must work over the same layout entry.
 * Offsets follow the order that SortEntries sets, which needs the description to be kept first.
 */
#include "framework/settings/CPreservation_Devmode.h"

#include "framework/description/dm_order.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/stored_package.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

// A null keyword answers false too, so both callers can pass the keyword on to Utf8ToWString
// without a check of their own.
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

HRESULT CPreservation_Devmode::GetValue(BYTE* buffer, const char* keyword, const char** text)
{
    CFeatureOnDevmode* item = nullptr;
    if (!keyword || !text || !FindItem(keyword, &item) || !item->IsEncrypted())
        return CPreservation::GetValue(buffer, keyword, text);
    BYTE* block = buffer ? buffer : m_buffer;
    if (!block) return E_FAIL;
    // Outside favourite mode ReadValue refuses, so the load fails and the bytes already in the
    // block are the value.
    if (!item->IsLoaded()) (void)LoadItem(m_mode, keyword, item);
    const CFeatureLayoutEntry& entry = item->GetLayoutEntry();
    // The copy keeps the block's own positions because the entry's offset counts from its start:
    // offset 12 with 8 bytes gives a vector of 20, of which bytes 12 to 19 are filled. The
    // caller's block stays scrambled.
    std::vector<BYTE> plain(size_t(entry.offset) + entry.ByteSize());
    std::memcpy(plain.data() + entry.offset, block + entry.offset, entry.ByteSize());
    ScramblePackageSecrets(plain, {&entry, 1});
    return item->GetText(plain.data(), text) ? S_OK : E_FAIL;
}

HRESULT CPreservation_Devmode::SetItemValue(BYTE* buffer, CFeatureOnDevmode* item, const char* text)
{
    const HRESULT hr = CPreservation::SetItemValue(buffer, item, text);
    // The base has already refused a null item or a missing buffer, so neither is dereferenced
    // from here on.
    if (FAILED(hr) || !item->IsEncrypted()) return hr;
    BYTE* block = buffer ? buffer : m_buffer;
    const CFeatureLayoutEntry& entry = item->GetLayoutEntry();
    ScramblePackageSecrets({block, size_t(entry.offset) + entry.ByteSize()}, {&entry, 1});
    return hr;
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
