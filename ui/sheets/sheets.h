#pragma once
// The sheets' displays by layout name: the tab, dialog and page classes of the sheets and of
// the feature controls that a layout name asks for, handed to the control framework's display
// factory (SetDisplayMaker). Names are compared whole and case-sensitively; a tab or dialog
// name outside the table, and any page, gets the generic display of its layout kind.
//
//   "TAB_T013_Basic", "TAB_T013_Basic_Orsky"       CTabBasic
//   "TAB_T003_PaperOutput"                         CTabPaperOutput
//   "TAB_T007_Advanced"                            CDspAdvanced (prepared at once)
//   "TAB_T008_AdvancedConfiguration"               CDspAdvancedConfiguration (prepared at once)
//   "DLG_D061_PosterBooklet", "..._Creep",
//   "DLG_D061_PosterBookletWithTrimmer", "..._Creep"  CDlgPosterBooklet
//   "CTAB_C004_EdgeErase" (a page)                 CPropPageEdgeErase
//
// The plug-in's start-up and the main job call RegisterSheets once.

#include <memory>
#include <string>

namespace Zqpf {

class CDspBase;
class CSystemUIInfo;
class IDataMgr;

// The display for `name` (see above); null when the layout kind has none.
std::unique_ptr<CDspBase> CreateSheetDisplay(CSystemUIInfo* owner, IDataMgr* data, bool permission,
                                             const std::string& name);
void RegisterSheets();

} // namespace Zqpf
