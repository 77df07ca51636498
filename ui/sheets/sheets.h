#pragma once
// The sheets' part of the one display factory (CDspCreator): the tab, dialog and page classes
// that a layout name gets, from the sheets and the libraries below them (the feature controls,
// the finishing dialogs, the special pages, the favourites). Names are compared whole and
// case-sensitively; any other name gets the generic display of its layout type.
//
// Tabs:
//   "TAB_T003_PaperOutput"                          CTabPaperOutput
//   "TAB_T013_Basic", "TAB_T013_Basic_Orsky"        CTabBasic
//   "TAB_T007_Advanced"                             CDspAdvanced (its tab name loaded at once)
//   "TAB_T008_AdvancedConfiguration"                CDspAdvancedConfiguration (likewise)
//   "TAB_T010_SpecialPages"                         CTabSepcialPage
//   "TAB_T006_LayoutWatermark"                      CTabLayoutWatermark
//   "TAB_T014_WatermarkForm"                        CTabWatermarkForm
//   "TAB_T012_Fax"                                  CTabFax
//   "TAB_T001_Configuration"                        CTabConfiguration
//   "TAB_T016_TrayOutput", "..._Orsky"              CTabTrayOutput
//   "TAB_T018_PerfectBinding"                       CTabPerfectBinding
// Dialogs:
//   "DLG_D066_AdvancedTraySelection"                CDlgAdvancedTraySelection
//   "DLG_D008_SeparatorsCovers"                     CDlgSeparatorsCovers
//   "DLG_D009_TransparencySeparators", "DLG_D060_TransparencySeparators"
//                                                   CDlgTransparencySeparators
//   "DLG_D018_SaveSetting"                          CDlgSaveSetting
//   "DLG_D019_LoadSetting"                          CDlgLoadSetting
//   "DLG_D026_EditWatermark"                        CDlgEditWatermark
//   "DLG_D029_About"                                CDlgAbout
//   "DLG_D030_EnterUserDetails"                     CDlgEnterUserDetails
//   "DLG_D035_AddCovers", "DLG_D036_AddInserts", "DLG_D037_AddExceptions"
//                                                   CDlgAddCovers, CDlgAddInserts, CDlgAddExceptions
//   "DLG_D034_SpecifyPaperSize", "D032_InstallableOptions" (as written)
//                                                   CDlgSpecifyPaperSize
//   "DLG_D010_MixedSizeSettings", "..._Second"      CDlgMixedSizeSettings
//   "DLG_D045_SpecialPages"                         CDlgSepcialPage
//   "DLG_D040_SPSpecifyPaperSize"                   CDlgSPSpecifyPaperSize
//   "DLG_D040_SPSpecifyPaperSize2nd"                CDlgSPSpecifyPaperSize2nd
//   "DLG_D052_CustomForm"                           CDlgCustomForm
//   "DLG_D016_BookletCreation", "DLG_D025_BookletFinishing"
//                                                   CDlgBookletCreation
//   "DLG_D048_EditSetting"                          CDlgEditSetting
//   "DLG_D058_SaveSetting"                          CDlgFavoriteSaveSetting
//   "DLG_D059_TrimmerSquareFold"                    CDlgTrimmerSquareFold
//   "DLG_D014_Folding", "DLG_D014_FoldingWithTrimmer"
//                                                   CDlgFolding
//   "DLG_D061_PosterBooklet", "..._Creep", "DLG_D061_PosterBookletWithTrimmer", "..._Creep"
//                                                   CDlgPosterBooklet
//   "DLG_D001_Accounting"                           CDlgAccounting
//   "DLG_D002_SecurePrint", "DLG_D003_SamplePrint"  CDlgSecurePrint, CDlgSamplePrint
// Pages (of the layout type of a page only):
//   "CTAB_C002_ProFileSettings"                     CDlgProFileSettings
//   "CTAB_C004_EdgeErase"                           CPropPageEdgeErase
//   "CTAB_C008_BodyFinishingSettings"               CDlgBodyFinishingSettings
//
// The plug-in's start-up and the main job call RegisterSheets once.

namespace Zqpf {

// Registers the tables above with the display factory, and the sheets' named controls.
void RegisterSheets();

} // namespace Zqpf
