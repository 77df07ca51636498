/*
 * Gathers the registration calls of six UI parts behind one function, so a caller need not include
 * each part's header.
 */
#include "ui/entry/sheet_parts.h"

#include "ui/dialogs/dialog_controls.h"
#include "ui/docevent/docprop/CDocPropFile.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/featurectrls/feature_controls.h"
#include "ui/sheets/sheets.h"
#include "ui/specialpages/sp_dialog_controls.h"

namespace Zqpf {

void RegisterSheetParts()
{
    // The calls run in the order written, and no result is checked between them.
    RegisterDocPropFileSweeper();
    RegisterFeatureControls();
    RegisterSheets();
    RegisterDialogControls();
    RegisterSpecialPageDialogControls();
    RegisterFavoriteControls();
}

} // namespace Zqpf
