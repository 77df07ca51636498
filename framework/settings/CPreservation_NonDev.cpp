/*
 * Reads and writes values one at a time, choosing by mode among the printer's data, the user's
 * key, a favourite and the document settings file. Reads fall through a chain of virtual calls, so
 * the overrides of ReadUserValue and ReadPrinterDataValue also serve a document-file read that
 * finds nothing. The value kSpecialPagesSummary is hexadecimal text to callers but binary in the
 * printer's data. User values are enumerated together into m_userValues and answered from there
 * until Prepare empties it.
 */
#include "framework/settings/CPreservation_NonDev.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/settings/store_support.h"
#include "framework/settings/user_registry.h"

namespace Zqpf {

namespace {

// A prefix such as "0x" fails at the x. Empty text fails as well, so no binary value of zero bytes
// is written from it.
bool IsHexText(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

} // namespace

CPreservation_NonDev::~CPreservation_NonDev() = default;

bool CPreservation_NonDev::Initialize(const CDeviceDescription_PlugIn* description, HANDLE printer,
                                      const char* className, const char* documentKind, const char* deviceKind,
                                      bool write)
{
    // The conversion below takes the stamp from m_description and writes through m_printer, so
    // both have to be set before the base would do it.
    KeepDescription(description, printer);
    const CFeatureDataCache cache;
    // This has to come before the base call: with `write` the base stores a layout for the current
    // stamp, and a later check would then find a match and skip the conversion.
    if (m_description && printer && !cache.IsIDMatched(printer, m_description->GetStamp()))
        ConvertOldSpecialPagesSummary(printer);
    return CPreservation::Initialize(description, printer, className, documentKind, deviceKind, write);
}

void CPreservation_NonDev::ConvertOldSpecialPagesSummary(HANDLE printer)
{
    std::u16string text;
    if (!GetPrinterDataString(printer, kNonDevSubKey, kSpecialPagesSummary, text)) return;
    std::vector<BYTE> binary;
    // A binary value that already exists wins, and the old text is then only deleted. Otherwise
    // the text is converted and read back as binary; if it was not hexadecimal or the write
    // failed, the read finds nothing and the old text is kept.
    if (!GetPrinterDataBinary(printer, kNonDevSubKey, kSpecialPagesSummaryBinary, binary)) {
        (void)WritePrinterDataValue(kNonDevSubKey, kSpecialPagesSummary, text);
        if (!GetPrinterDataBinary(printer, kNonDevSubKey, kSpecialPagesSummaryBinary, binary)) return;
    }
    if (CPrinterHandlePtr all = OpenWithAllAccess(printer))
        (void)DeletePrinterDataValue(all.get(), kNonDevSubKey, kSpecialPagesSummary);
}

void CPreservation_NonDev::Prepare(HANDLE printer, int mode, int kind)
{
    // The cached values belong to the printer bound so far; kept any longer, they would answer
    // reads for the next one.
    m_userValues.clear();
    // The base resets the items only for kind 8, mode 2 or a change of mode. Without this, a
    // second document file loaded in the same mode would be answered with the first one's values.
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
        // A value the favourite lacks comes from the description's default, not from the user's
        // key or the printer's data.
        found = GetFavoriteLocation(&subKey) && ReadUserValueOrDefault(subKey, name, &value);
        break;
    case kModeDocumentFile:
        found = ReadDocumentFile(kNonDevSubKey, name, &value);
        break;
    // Defaults can only be read; WriteValue refuses this mode.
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

bool CPreservation_NonDev::ReadUserValue(std::u16string_view subKey, std::u16string_view keyword,
                                         std::u16string* value)
{
    std::u16string preference;
    // Unless the setting is exactly "True", the user's values are passed over and the printer's
    // data answers, even where the user's key holds the keyword.
    if (value && GetSetting(u"PrinterPreference", &preference) && preference == u"True") {
        // An empty map counts as not yet read, so a user without values is enumerated again at
        // each call. A failed load leads on to the printer's data.
        if (m_userValues.empty()) (void)LoadUserValues();
        const auto found = m_userValues.find(std::u16string(keyword));
        if (found != m_userValues.end()) {
            *value = found->second;
            return true;
        }
    }
    return ReadPrinterDataValue(subKey, keyword, value);
}

bool CPreservation_NonDev::LoadUserValues()
{
    std::u16string key;
    if (!m_printer || !GetPrinterUserKey(m_printer, key)) return false;
    const CCurrentUserRegAccess access(key + u"\\" + kNonDevSubKey);
    return access.EnumValues(m_userValues);
}

bool CPreservation_NonDev::ReadPrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                                std::u16string* value)
{
    std::vector<BYTE> bytes;
    // The binary form is tried first, so a leftover text value cannot hide it; bytes 12 34
    // (hexadecimal) are returned as "1234". Without it the base looks for the text and then the
    // default.
    if (value && m_printer && keyword == kSpecialPagesSummary &&
        GetPrinterDataBinary(m_printer, subKey, kSpecialPagesSummaryBinary, bytes)) {
        *value = Utf8ToWString(BytesToHex(bytes.data(), bytes.size()));
        return true;
    }
    return CPreservation::ReadPrinterDataValue(subKey, keyword, value);
}

bool CPreservation_NonDev::WritePrinterDataValue(std::u16string_view subKey, std::u16string_view keyword,
                                                 std::u16string_view value)
{
    if (keyword != kSpecialPagesSummary) return CPreservation::WritePrinterDataValue(subKey, keyword, value);
    const std::string hex = WStringToUtf8(value);
    if (!m_printer || !IsHexText(hex)) return false;
    // The size is rounded up so that an odd number of digits still has room: 6 digits give 3
    // bytes, and so do 5.
    std::vector<BYTE> bytes((hex.size() + 1) / 2);
    DWORD size = static_cast<DWORD>(bytes.size());
    if (HexToBytes(hex, bytes.data(), &size) != S_OK) return false;
    return SetPrinterDataBuffer(m_printer, subKey, kSpecialPagesSummaryBinary, bytes.data(),
                                static_cast<DWORD>(bytes.size()));
}

} // namespace Zqpf
