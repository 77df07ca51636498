#pragma once
// Where a menu gets its entries, and the seams through which buttons, summary boxes and
// controls show their menus.
//
// An entry is made by its name first: "MI_PaperInDevice" gives the tray-paper items; a menu item
// whose feature the rules hide makes nothing. Any other name gets the class of its kind: a menu
// (26), an action for an item whose feature has an "*Action:" or else the items of its options
// (27), a separator (28). The entry made is prepared (its items filled) before it is handed
// back, owned by the caller. One UI thread.

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CMenuEntry;
class CSystemUIInfo;
class IDataMgr;

// The entry for the layout entry `name` of layout kind `kind` on `dialog`, numbering its items
// from `firstId`; null for none.
std::unique_ptr<CMenuEntry> CreateMenuEntry(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, INT kind,
                                            const std::string& name, WORD firstId);

// Fills the controls' menu seams: a button's or summary box's menu (SetMenuShower) and a
// control's context menu (SetContextMenuShower). The plug-in and the host call it at start-up.
void RegisterMenuShowers();

} // namespace Zqpf
