#pragma once
// The log enabler: the hidden switch of the framework's trace log (CLog.h).
//
// The switch is an INI file whose base name is derived from the printer's driver name, so that
// only someone who knows the rule finds it: the driver name with Rot47 applied, its UTF-8 bytes
// hashed with MD5, as 32 lower-case hexadecimal digits. The base name is kept in the printer's
// data as "LogEnablerFileName" (REG_SZ directly under "PrinterDriverData") once it was derived.
// The file lies in the user's temporary folder ("%TMP%", else "%TEMP%", else "%windir%") and
// holds the section [LOG_ENABLER]:
//   DEST_DIR     the log folder it asks for (at most 260 characters), empty by default
//   FLAG         the trace mask, decimal or "0x" hexadecimal (StringToULong), 0 by default
//   EXPIRE_DATE  seconds since 1970-01-01 00:00 UTC after which the trace stops, 0 by default
// The folder the file asks for is never written: the trace log always goes below the fixed log
// folder of the machine root (CLog.h), because the file lies in a folder every user may write.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// The printer-data value that keeps the enabler's base name.
inline constexpr const WCHAR* kLogEnablerNameValue = u"LogEnablerFileName";
// The section of the enabler file.
inline constexpr const WCHAR* kLogEnablerSection = u"LOG_ENABLER";

// Each UTF-16 unit c from 33 to 126 becomes (c + 14) mod 94 + 33; every other unit stays, so
// applying it twice gives the text back ("AZ az" <-> "p+ 2K").
std::u16string Rot47(std::u16string_view text);

// The MD5 digest of `bytes` through the platform's cryptographic provider, as 32 lower-case
// hexadecimal digits in `out`. False when a provider step fails; `out` is then 32 zeros.
bool CalcMD5Hex(std::string_view bytes, std::string& out);

// The enabler's base name of `driverName`: CalcMD5Hex of the UTF-8 form of Rot47 of the name.
std::u16string DeriveLogEnablerName(std::u16string_view driverName);

// Finds the enabler of `printer` and reads it: the base name from "LogEnablerFileName", or,
// when that value is missing, derived from the printer's driver name, stored there (when the
// handle may write the printer's data) and read back (the derived name when the read fails);
// the path is the temporary folder (ExpandEnvironmentFolder, empty when none expands) + name +
// ".cfg", cut to 259 characters; DEST_DIR, FLAG and EXPIRE_DATE are read from the file with the
// defaults above (a missing file gives the defaults). Always true; the outputs are always set.
bool CheckLogEnabler(HANDLE printer, std::u16string& logFolder, DWORD& mask, LONG& expiry,
                     std::u16string& enablerPath);

} // namespace Zqpf
