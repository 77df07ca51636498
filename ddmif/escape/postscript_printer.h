#pragma once
// Whether a printer's driver runs on the PostScript core, as the PostScript variant of the
// opening asks before it takes its mutex.

namespace plvddm {

// True only when every step holds: the name has at most 259 characters and the printer opens;
// its driver is of version 3; the printer's port is known and the printer's first personality
// (DeviceCapabilities DC_PERSONALITY for the printer and that port) is "PostScript". Everything
// opened is closed again.
bool IsPostScriptPrinter(const char* printerName);

} // namespace plvddm
