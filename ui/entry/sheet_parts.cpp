#include "ui/entry/sheet_parts.h"

#include "ui/docevent/docprop/CDocPropFile.h"
#include "ui/featurectrls/feature_controls.h"
#include "ui/sheets/sheets.h"

namespace Zqpf {

void RegisterSheetParts()
{
    RegisterDocPropFileSweeper();
    RegisterFeatureControls();
    RegisterSheets();
}

} // namespace Zqpf
