#pragma once
// The feature controls' part in the sheets: their classes in the named-control table (the
// Basic tab's zoom, job type and copies), and the poster check and the margins model handed to
// the opening of a sheet. The plug-in's start-up calls it once (a call, not a
// static initialiser, so that no linker drops the library unnoticed).

namespace Zqpf {

void RegisterFeatureControls();

} // namespace Zqpf
