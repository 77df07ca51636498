/*
 * Reads binary values and keyword lists from two places, the printer's own data and the per-user
 * registry key, and builds the keyword lists in the form they are stored. The readers fill local
 * buffers and move them to the caller only after every check has passed, so a failed read leaves
 * the caller's data as it was. The handle opened with full access is separate from the caller's
 * handle and closes itself through its deleter.
 */
#include "framework/settings/store_support.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/user_registry.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"

namespace Zqpf {

void CClosePrinter::operator()(HANDLE printer) const
{
    if (printer) ClosePrinter(printer);
}

CPrinterHandlePtr OpenWithAllAccess(HANDLE printer)
{
    // The rights of an open handle cannot be raised, so the printer's name is looked up through
    // the given handle and opened anew.
    if (!printer) return nullptr;
    CPrinterInfo info(printer, 4);
    if (!info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    if (!OpenPrinterW(info.GetInfo4()->pPrinterName, &opened, &all)) return nullptr;
    return CPrinterHandlePtr(opened);
}

bool ReadPrinterDataOfSize(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD size,
                           std::vector<BYTE>* out)
{
    if (!printer || !out || size == 0) return false;
    std::u16string key = u"PrinterDriverData";
    if (!subKey.empty()) key += u"\\" + std::u16string(subKey);
    const std::u16string valueName(name);
    DWORD type = 0, needed = 0;
    // A call without a buffer asks only for type and size. ERROR_MORE_DATA is the usual answer for
    // a value that exists, so it counts as success here.
    const DWORD query =
        GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, nullptr, 0, &needed);
    if ((query != ERROR_SUCCESS && query != ERROR_MORE_DATA) || type != REG_BINARY || needed != size)
        return false;
    std::vector<BYTE> data(size);
    // Type and size are tested again because another process may replace the value between the two
    // calls.
    if (GetPrinterDataExW(printer, key.c_str(), valueName.c_str(), &type, data.data(), size, &needed) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || needed != size)
        return false;
    *out = std::move(data);
    return true;
}

bool ReadUserDataOfSize(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD size,
                        std::vector<BYTE>* out)
{
    std::u16string key;
    if (!printer || !out || size == 0 || !GetPrinterUserKey(printer, key)) return false;
    if (!subKey.empty()) key += u"\\" + subKey;
    const CCurrentUserRegAccess access(key);
    DWORD stored = 0;
    if (!access.GetBinary(name, nullptr, &stored) || stored != size) return false;
    std::vector<BYTE> data(size);
    // Goes in as the buffer's capacity and comes back as the number of bytes read, which must
    // still equal the size asked for above.
    DWORD read = size;
    if (!access.GetBinary(name, data.data(), &read) || read != size) return false;
    *out = std::move(data);
    return true;
}

bool ReadStoredLayoutValues(HANDLE printer, std::u16string_view layoutName, std::u16string_view keywordsName,
                            int where, const std::u16string& userSubKey,
                            std::vector<std::u16string>* keywords, std::vector<BYTE>* layout)
{
    if (!printer || !keywords || !layout) return false;
    std::vector<std::u16string> names;
    std::vector<BYTE> bytes;
    // Both values come from the same place, never one from each, since keywords and layout entries
    // belong together by position.
    if (where == 0) {
        if (!GetPrinterDataMultiSz(printer, u"", keywordsName, names) || names.empty() ||
            !GetPrinterDataBinary(printer, u"", layoutName, bytes))
            return false;
    } else if (where == 1) {
        if (!GetPrinterUserMultiSz(printer, userSubKey, std::u16string(keywordsName), names) ||
            names.empty() || !GetPrinterUserBinary(printer, userSubKey, std::u16string(layoutName), bytes))
            return false;
    } else {
        return false;
    }
    *keywords = std::move(names);
    *layout = std::move(bytes);
    return true;
}

std::vector<std::u16string> EncodeKeywordList(const CDeviceDescription_PlugIn& description,
                                              const CFeatureLayoutEntry* entries, size_t count)
{
    std::vector<std::u16string> keywords;
    if (!entries) return keywords;
    keywords.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // An entry without a keyword still gets a string, so keyword i always belongs to entry i.
        // Leaving it out would shift the later ones and break the count that ParseStoredLayout
        // compares.
        const char* keyword = description.GetValueByIndex(static_cast<DWORD>(entries[i].featureIndex));
        keywords.push_back(Utf8ToWString(EncryptString(keyword ? keyword : "")));
    }
    return keywords;
}

} // namespace Zqpf
