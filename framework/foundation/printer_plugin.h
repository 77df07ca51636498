#pragma once
// The optional printer plug-in (a library with the extension ".fpl") and the plug-in log, in
// the string-utility namespace Zqps that the accounting step of the document events uses.
//
// Both depend on four process-wide settings, empty at start, that nothing in the driver sets
// (the setters are for the plug-in's host and for tests):
//   - the resource module from which the plug-in's name (string 2) is read; null means the
//     host program;
//   - the plug-in folder; empty means the folder of the driver's own module (PlugInFolder);
//   - the log threshold (0: the log is off);
//   - the log base name.
// The state is written without a lock by the thread that runs the document event.

#include "platform/types.h"

#include <string>

namespace Zqps {

// Log levels: their names are "NONE", "INFO", "NOTICE", "WARN", "ERROR", "ASSERT".
inline constexpr int kPluginLogNone = 0;
inline constexpr int kPluginLogInfo = 1;
inline constexpr int kPluginLogNotice = 2;
inline constexpr int kPluginLogWarn = 3;
inline constexpr int kPluginLogError = 4;
inline constexpr int kPluginLogAssert = 5;

void SetPrinterPluginResourceModule(HMODULE module);
void SetPrinterPluginFolder(const std::u16string& folder);
void SetPluginLogThreshold(int threshold);
void SetPluginLogBaseName(const std::u16string& baseName);

// Loads the printer plug-in once and binds its entry "OupmFunction". The library is string 2
// of the resource module (at most 256 characters) with ".fpl" added, loaded by its full path
// from the plug-in folder; a name that is not a bare file name is refused (see
// outside_library.h), and the search path is never used. A module loaded earlier without the
// entry is released and tried again. True when module and entry are held (now or before).
// A failed load writes "Cannot load the Printer DLL [name = <path>, err = <code>]." to the
// plug-in log at level 4 and answers false; the next call tries again.
bool LoadPrinterPlugin();

// The loaded plug-in module (null until LoadPrinterPlugin succeeded or found a module), whose
// strings the accounting step reads; not to be freed by the caller.
HMODULE GetPrinterPluginModule();

// Writes one line to the plug-in log: the file "<temporary folder><base name>.log", appended.
// The line is the local time ("YYYY/MM/DD hh:mm:ss "), a prefix and the message and a carriage
// return with line feed. The prefix (at most 255 characters) is "ZQPS[<level name>]: ", then
// "<file name>(<line>): " when `source` is given (its part after the last '\' or '/'), then
// "<function>: " when `function` is given. The message is `format` with its arguments as the C
// library's printf formats them (wide texts must be converted first), at most 255 characters;
// a line feed that ends the message is dropped. `format` must be a literal of the caller,
// never outside text.
// Answers -1 without a format, otherwise 0: also when the level is below the threshold, the
// threshold is 0 (nothing written) or the file cannot be opened.
int WritePluginLog(int level, const char* source, int line, const char* function, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

} // namespace Zqps
