#pragma once
// The printer's own data in the spooler: values that belong to the printer rather than to a
// user or a document (cached feature data, packages, the document-marking settings, the font
// substitution table, the log-enabler file name, the printer identifier).
//
// Every value lies under the key "PrinterDriverData" when the sub key is empty, otherwise under
// "PrinterDriverData\<sub key>"; the value name is the caller's, with nothing added. Reading
// needs a handle with the use right, writing and deleting one with PRINTER_ACCESS_ADMINISTER:
// through any other handle the writers answer false and change nothing.
//
// The functions hold no state and no lock and open nothing that outlives the call; the
// spooler orders concurrent readers and writers of one value. They answer false (or null) on
// any spooler error and leave their out-parameters unchanged then, except where stated (the
// list readers clear their list first; GetPrinterDataBuffer reports the size it needs). None
// throws for a spooler error; building the texts may throw std::bad_alloc.

#include "platform/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

// The name of the printer identifier value, directly under "PrinterDriverData".
inline constexpr const WCHAR* kPrinterIdValue = u"PRNID";

// --- readers ---------------------------------------------------------------------------------

// A REG_SZ value: the data up to its first NUL, or all of it when it holds none (so a text
// stored without its terminator reads whole). False for a missing value or another type; the
// out text is changed only on success.
bool GetPrinterDataString(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::u16string& out);

// A REG_MULTI_SZ value: clears `out`, then appends each NUL-separated text in order until an
// empty text or the end of the data (a last text without its NUL counts). False for a missing,
// empty or differently typed value, with `out` already empty; true also for a list that turns
// out empty.
bool GetPrinterDataMultiSz(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                           std::vector<std::u16string>& out);

// Reads up to 4 bytes of a value of any type (a shorter value fills the low bytes, the rest
// 0). The out value is changed only on success; a value longer than 4 bytes fails.
bool GetPrinterDataDword(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD& out);

// A REG_BINARY value: clears `out`, then appends the bytes. False for a missing, empty or
// differently typed value, with `out` already empty.
bool GetPrinterDataBinary(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::vector<BYTE>& out);

// A non-empty REG_BINARY value into the caller's buffer of *size bytes. When the value is
// larger, *size is set to the size needed and false returned (the buffer untouched); otherwise
// the value is copied, *size is left as the caller gave it (the value may be shorter) and true
// returned. False, *size unchanged, for a missing, empty or differently typed value and for a
// null size.
bool GetPrinterDataBuffer(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD* size,
                          BYTE* buffer);

// A value of any type directly under "PrinterDriverData", in a new buffer that the caller owns,
// with its size in *size. Null for a missing or empty value (the first query must report that
// more data is needed) or when the read fails; *size is set once the size is known.
std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, std::u16string_view name, DWORD* size);

// --- writers ---------------------------------------------------------------------------------

// REG_SZ of (length + 1) * 2 bytes: the text and its NUL.
bool SetPrinterDataString(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::u16string_view text);

// REG_MULTI_SZ: every text followed by its NUL in list order, then one more NUL, so
// (sum of the lengths + number of texts + 1) * 2 bytes; an empty list is a single NUL. The
// texts are written as given (an empty text in the list ends it for a reader).
bool SetPrinterDataMultiSz(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                           const std::vector<std::u16string>& texts);

// REG_DWORD.
bool SetPrinterDataDword(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD value);

// REG_BINARY of the list's bytes; the list is taken by value and released on return (move it
// in to hand it over).
bool SetPrinterDataBinary(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::vector<BYTE> bytes);

// REG_BINARY of `size` bytes at `data`. False without writing for an empty name, a null
// pointer or a size of 0.
bool SetPrinterDataBuffer(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          const BYTE* data, DWORD size);

// REG_BINARY directly under "PrinterDriverData". False without writing for a null name, a
// null pointer or a size of 0 (an empty name names the key's default value).
bool SetPrinterDataBufferAtRoot(HANDLE printer, LPCWSTR name, const BYTE* data, DWORD size);

// Deletes one value. False for an empty name and for a value that does not exist.
bool DeletePrinterDataValue(HANDLE printer, std::u16string_view subKey, std::u16string_view name);

// --- the printer identifier ------------------------------------------------------------------
//
// "PRNID" names the printer's per-user registry key and lets the framework recognise the same
// printer under another name or connection: the driver name, a colon and a UUID in the
// platform's text form (36 lower-case hex digits and hyphens), made once and then kept.

// Writes "PRNID" (SetPrinterDataString with an empty sub key).
bool SetPrinterID(HANDLE printer, std::u16string_view id);

// The printer's identifier into *out (when out is not null). When "PRNID" is missing it is
// made and stored; a printer whose data cannot be written (a handle without the administer
// right) then has no identifier and every call answers false. Several processes that find the
// value missing at the same moment all end with the one identifier that is stored: each first
// records its candidate under "PrinterDriverData\PRNIDClaims" and all of them adopt the
// earliest recorded candidate, which never changes afterwards. *out is unchanged on failure.
bool GetPrinterID(HANDLE printer, std::u16string* out);

} // namespace Zqpf
