#pragma once
// The font-size fields' and the header/footer dialog's rows of the named-control table (the
// font-setup dialog D054 and the header/footer dialog D056); RegisterFeatureControls adds them.

namespace Zqpf {

void RegisterFontAndHeaderFooterControls();

} // namespace Zqpf
