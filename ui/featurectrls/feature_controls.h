#pragma once
// The feature controls' part in the opening of a sheet: the poster check and the margins model
// handed to the control framework's seams. The plug-in's start-up calls it once (a call, not a
// static initialiser, so that no linker drops the library unnoticed).

namespace Zqpf {

void RegisterFeatureControls();

} // namespace Zqpf
