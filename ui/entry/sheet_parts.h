#pragma once
// The parts of the UI plug-in's libraries that the sheets reach through the control framework's
// seams (the opening of a sheet, the named controls, the displays by name). The module entry
// registers them once when the plug-in is loaded; the main job, which links the libraries
// itself, does the same before it shows a display.

namespace Zqpf {

void RegisterSheetParts();

} // namespace Zqpf
