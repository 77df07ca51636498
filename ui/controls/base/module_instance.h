#pragma once
// The module that holds the controls' code (the UI plug-in, when they are linked into it): the
// instance their windows and tool tips are made with.

#include "platform/types.h"

namespace Zqpf {

HINSTANCE ControlsModule();

} // namespace Zqpf
