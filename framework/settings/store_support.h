#pragma once
// Helpers of the settings stores that reach the printer's data and the user's key beyond a
// single value: a second printer handle with every right, exact-size binary reads, and the
// keyword lists of the packaged stores.

#include "framework/description/CFeatureDataCache.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CDeviceDescription_PlugIn;

// Closes a printer handle of OpenWithAllAccess.
struct CClosePrinter
{
    void operator()(HANDLE printer) const;
};
using CPrinterHandlePtr = std::unique_ptr<void, CClosePrinter>;

// The printer of `printer` opened again by its name (level-4 printer information) with every
// right (PRINTER_ALL_ACCESS), for the clean-ups that the stores make on a description change.
// Null when the name cannot be had or the printer does not open with those rights (a user
// without the right to change the printer): the caller then leaves the values in place.
CPrinterHandlePtr OpenWithAllAccess(HANDLE printer);

// The REG_BINARY value `name` under "PrinterDriverData\<subKey>" into *out when it holds exactly
// `size` bytes (the size is asked first, so a larger value is never read). False, *out
// untouched, for a missing value, another type or another size.
bool ReadPrinterDataOfSize(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD size,
                           std::vector<BYTE>* out);
// The same for the REG_BINARY value `name` of the printer's per-user key P\<subKey>; a printer
// without a per-user store has no such value.
bool ReadUserDataOfSize(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD size,
                        std::vector<BYTE>* out);

// A stored layout and its keyword list: where 0 both at the root of the printer's data, where 1
// both under the printer's per-user key P\<userSubKey>. True with both read (the keywords as
// stored, still scrambled); false for another where, or when either value is missing, empty or
// of another type.
bool ReadStoredLayoutValues(HANDLE printer, std::u16string_view layoutName, std::u16string_view keywordsName,
                            int where, const std::u16string& userSubKey,
                            std::vector<std::u16string>* keywords, std::vector<BYTE>* layout);

// The keyword list of a layout: each entry's feature keyword scrambled (EncryptString), in
// layout order, as the packaged stores keep it beside their packages.
std::vector<std::u16string> EncodeKeywordList(const CDeviceDescription_PlugIn& description,
                                              const CFeatureLayoutEntry* entries, size_t count);

} // namespace Zqpf
