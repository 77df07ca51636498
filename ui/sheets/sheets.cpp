/*
 * Connects layout names to the classes that display them. Three constant tables pair each name
 * with a small factory function, one table each for tabs, dialogs and property pages, and each
 * factory builds its object from a CDisplayRequest and returns it as the base pointer its table
 * calls for. RegisterSheets hands the tables to the display factory, then registers the printer
 * status buttons and the sheet controls. No display is created here until a table's function is
 * called with a request.
 */
#include "ui/sheets/sheets.h"

#include "ui/dialogs/dialog_displays.h"
#include "ui/favorites/favorite_dialogs.h"
#include "ui/featurectrls/displays/CDlgPosterBooklet.h"
#include "ui/sheets/about/CDlgAbout.h"
#include "ui/sheets/controls/sheet_controls.h"
#include "ui/sheets/status/CButton_PrinterStatus.h"
#include "ui/sheets/tabs/CDlgProFileSettings.h"
#include "ui/sheets/tabs/CDspAdvanced.h"
#include "ui/sheets/tabs/CTabBasic.h"
#include "ui/sheets/tabs/CTabConfiguration.h"
#include "ui/sheets/tabs/CTabFinishingDisplays.h"
#include "ui/sheets/tabs/CTabSepcialPage.h"
#include "ui/specialpages/sp_dialogs.h"

#include "ui/controls/display/CDspCreator.h"

namespace Zqpf {

namespace {

// The class is fixed by the template argument, so each instantiation is a plain function whose
// address can sit in a table row. Tab, Dialog and Page differ only in the base type they return,
// which decides the table a class can be listed in.
template <typename T> std::unique_ptr<CDspBase> Tab(const CDisplayRequest& r)
{
    return MakeDisplay<CDspBase, T>(r);
}
template <typename T> std::unique_ptr<CDspDlg> Dialog(const CDisplayRequest& r)
{
    return MakeDisplay<CDspDlg, T>(r);
}
template <typename T> std::unique_ptr<CDspPropPage> Page(const CDisplayRequest& r)
{
    return MakeDisplay<CDspPropPage, T>(r);
}
// The tree tabs load their tab name as soon as they are made.
template <typename T> std::unique_ptr<CDspBase> TreeTab(const CDisplayRequest& r)
{
    // Held as the concrete T, not as CDspBase, so that LoadTabName is looked up on the class
    // itself. A class listed through TreeTab must therefore offer that method and a constructor
    // taking these four arguments.
    auto tab = std::make_unique<T>(r.owner, r.data, r.name, r.permission);
    tab->LoadTabName();
    // The pointer converts to the base type here, handing ownership to the caller with the tab
    // name already loaded.
    return tab;
}

// Variants need rows of their own because names are compared whole: "TAB_T013_Basic_Orsky" would
// not be found through "TAB_T013_Basic", though both give CTabBasic.
constexpr CTabRow kTabs[] = {
    {"TAB_T003_PaperOutput", &Tab<CTabPaperOutput>},
    {"TAB_T013_Basic", &Tab<CTabBasic>},
    {"TAB_T013_Basic_Orsky", &Tab<CTabBasic>},
    {"TAB_T007_Advanced", &TreeTab<CDspAdvanced>},
    {"TAB_T008_AdvancedConfiguration", &TreeTab<CDspAdvancedConfiguration>},
    {"TAB_T010_SpecialPages", &Tab<CTabSepcialPage>},
    {"TAB_T006_LayoutWatermark", &Tab<CTabLayoutWatermark>},
    {"TAB_T014_WatermarkForm", &Tab<CTabWatermarkForm>},
    {"TAB_T012_Fax", &Tab<CTabFax>},
    {"TAB_T001_Configuration", &Tab<CTabConfiguration>},
    {"TAB_T016_TrayOutput", &Tab<CTabTrayOutput>},
    {"TAB_T016_TrayOutput_Orsky", &Tab<CTabTrayOutput>},
    {"TAB_T018_PerfectBinding", &Tab<CTabPerfectBinding>},
};

// Similar names do not imply the same class: "DLG_D018_SaveSetting" gives CDlgSaveSetting but
// "DLG_D058_SaveSetting" gives CDlgFavoriteSaveSetting, while both "DLG_D010" names share one
// class.
constexpr CDialogRow kDialogs[] = {
    {"DLG_D066_AdvancedTraySelection", &Dialog<CDlgAdvancedTraySelection>},
    {"DLG_D008_SeparatorsCovers", &Dialog<CDlgSeparatorsCovers>},
    {"DLG_D009_TransparencySeparators", &Dialog<CDlgTransparencySeparators>},
    {"DLG_D060_TransparencySeparators", &Dialog<CDlgTransparencySeparators>},
    {"DLG_D018_SaveSetting", &Dialog<CDlgSaveSetting>},
    {"DLG_D019_LoadSetting", &Dialog<CDlgLoadSetting>},
    {"DLG_D026_EditWatermark", &Dialog<CDlgEditWatermark>},
    {"DLG_D029_About", &Dialog<CDlgAbout>},
    {"DLG_D030_EnterUserDetails", &Dialog<CDlgEnterUserDetails>},
    {"DLG_D035_AddCovers", &Dialog<CDlgAddCovers>},
    {"DLG_D036_AddInserts", &Dialog<CDlgAddInserts>},
    {"DLG_D037_AddExceptions", &Dialog<CDlgAddExceptions>},
    {"DLG_D034_SpecifyPaperSize", &Dialog<CDlgSpecifyPaperSize>},
    // Written without the "DLG_" prefix: the installable-options dialog keeps the generic class.
    {"D032_InstallableOptions", &Dialog<CDlgSpecifyPaperSize>},
    {"DLG_D010_MixedSizeSettings", &Dialog<CDlgMixedSizeSettings>},
    {"DLG_D010_MixedSizeSettings_Second", &Dialog<CDlgMixedSizeSettings>},
    {"DLG_D045_SpecialPages", &Dialog<CDlgSepcialPage>},
    {"DLG_D040_SPSpecifyPaperSize", &Dialog<CDlgSPSpecifyPaperSize>},
    {"DLG_D040_SPSpecifyPaperSize2nd", &Dialog<CDlgSPSpecifyPaperSize2nd>},
    {"DLG_D052_CustomForm", &Dialog<CDlgCustomForm>},
    {"DLG_D016_BookletCreation", &Dialog<CDlgBookletCreation>},
    {"DLG_D025_BookletFinishing", &Dialog<CDlgBookletCreation>},
    {"DLG_D048_EditSetting", &Dialog<CDlgEditSetting>},
    {"DLG_D058_SaveSetting", &Dialog<CDlgFavoriteSaveSetting>},
    {"DLG_D059_TrimmerSquareFold", &Dialog<CDlgTrimmerSquareFold>},
    {"DLG_D014_Folding", &Dialog<CDlgFolding>},
    {"DLG_D014_FoldingWithTrimmer", &Dialog<CDlgFolding>},
    {"DLG_D061_PosterBooklet", &Dialog<CDlgPosterBooklet>},
    {"DLG_D061_PosterBookletWithTrimmer", &Dialog<CDlgPosterBooklet>},
    {"DLG_D061_PosterBooklet_Creep", &Dialog<CDlgPosterBooklet>},
    {"DLG_D061_PosterBookletWithTrimmer_Creep", &Dialog<CDlgPosterBooklet>},
    {"DLG_D001_Accounting", &Dialog<CDlgAccounting>},
    {"DLG_D002_SecurePrint", &Dialog<CDlgSecurePrint>},
    {"DLG_D003_SamplePrint", &Dialog<CDlgSamplePrint>},
};

// Two of these classes carry a CDlg prefix, yet they are made as CDspPropPage and so belong here,
// not in kDialogs.
constexpr CPageRow kPages[] = {
    {"CTAB_C002_ProFileSettings", &Page<CDlgProFileSettings>},
    {"CTAB_C004_EdgeErase", &Page<CPropPageEdgeErase>},
    {"CTAB_C008_BodyFinishingSettings", &Page<CDlgBodyFinishingSettings>},
};

// Has static storage, so the address passed on in RegisterSheets stays valid after that function
// returns.
const CDisplayTables kTables{kTabs, kDialogs, kPages};

} // namespace

void RegisterSheets()
{
    RegisterDisplayTables(&kTables);
    RegisterPrinterStatusButtons();
    RegisterSheetControls();
}

} // namespace Zqpf
