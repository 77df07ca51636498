#pragma once
// The named-control table's rows of the control framework's own classes (the summary boxes and
// buttons, the tray combo box, the unit choices and texts, the decimal spin boxes, the
// information texts, the single-byte edit boxes and the colour-mode click icon): groups that
// stand in the table from the start, each at the place of its tab, tab page or dialog.

#include "ui/controls/factory/named_controls.h"

#include <span>

namespace Zqpf {

std::span<const CNamedControlGroup* const> FrameworkNamedGroups();

} // namespace Zqpf
