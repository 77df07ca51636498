#include "ui/sheets/sheets.h"

#include "ui/featurectrls/displays/CDlgPosterBooklet.h"
#include "ui/sheets/controls/sheet_controls.h"
#include "ui/sheets/status/CButton_PrinterStatus.h"
#include "ui/sheets/tabs/CDspAdvanced.h"
#include "ui/sheets/tabs/CTabBasic.h"
#include "ui/sheets/tabs/CTabFinishingDisplays.h"

#include "ui/controls/display/display_support.h"

#include "framework/model/manager/IDataMgr.h"

#include <string_view>

namespace Zqpf {

namespace {

constexpr INT kKindPropPage = 4;

constexpr std::string_view kPosterBookletDialogs[] = {
    "DLG_D061_PosterBooklet", "DLG_D061_PosterBookletWithTrimmer", "DLG_D061_PosterBooklet_Creep",
    "DLG_D061_PosterBookletWithTrimmer_Creep"};

bool IsOneOf(const std::string& name, std::initializer_list<std::string_view> names)
{
    for (const std::string_view candidate : names)
        if (name == candidate) return true;
    return false;
}

} // namespace

std::unique_ptr<CDspBase> CreateSheetDisplay(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                             const std::string& name)
{
    if (IsOneOf(name, {"TAB_T013_Basic", "TAB_T013_Basic_Orsky"}))
        return std::make_unique<CTabBasic>(owner, data, name, permission);
    // The tree tabs prepare their items as soon as they are made.
    if (name == "TAB_T007_Advanced" || name == "TAB_T008_AdvancedConfiguration") {
        std::unique_ptr<CDspTreeTab> tab;
        if (name == "TAB_T007_Advanced")
            tab = std::make_unique<CDspAdvanced>(owner, data, name, permission);
        else
            tab = std::make_unique<CDspAdvancedConfiguration>(owner, data, name, permission);
        tab->LoadTabName();
        return tab;
    }
    if (name == "TAB_T003_PaperOutput")
        return std::make_unique<CTabPaperOutput>(owner, data, name, permission);
    if (name == "TAB_T006_LayoutWatermark") return std::make_unique<CTabLayoutWatermark>(owner, data, name, permission);
    if (name == "TAB_T014_WatermarkForm") return std::make_unique<CTabWatermarkForm>(owner, data, name, permission);
    if (name == "TAB_T018_PerfectBinding") return std::make_unique<CTabPerfectBinding>(owner, data, name, permission);
    if (name == "DLG_D066_AdvancedTraySelection")
        return std::make_unique<CDlgAdvancedTraySelection>(owner, data, name, permission);
    if (name == "CTAB_C008_BodyFinishingSettings" && data && data->GetLayoutTypeID(name) == kKindPropPage)
        return std::make_unique<CDlgBodyFinishingSettings>(owner, data, name, permission);
    for (const std::string_view dialog : kPosterBookletDialogs)
        if (name == dialog) return std::make_unique<CDlgPosterBooklet>(owner, data, name, permission);
    // Pages are asked for their kind first, as a page of a sheet is made only for a page item.
    if (name == "CTAB_C004_EdgeErase" && data && data->GetLayoutTypeID(name) == kKindPropPage)
        return std::make_unique<CPropPageEdgeErase>(owner, data, name, permission);
    return CreateGenericDisplay(owner, data, permission, name);
}

void RegisterSheets()
{
    SetDisplayMaker(&CreateSheetDisplay);
    RegisterPrinterStatusButtons();
    RegisterSheetControls();
}

} // namespace Zqpf
