#pragma once
// The named-control rows of the unit, tab-margin, creep and address controls: the print-position,
// booklet, tab-paper and creep dialogs' unit groups, unit texts, presets and sizes, and the
// e-mail and web-address dialogs' fields and OK buttons. Called once by the feature controls'
// registration.

namespace Zqpf {

void RegisterUnitAndAddressControls();

} // namespace Zqpf
