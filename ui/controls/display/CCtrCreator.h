#pragma once
// CCtrCreator: where a display gets the control object of each layout entry below its item.
//
// The factory of the control classes by layout kind and by name fills this seam; until it does,
// it makes no control, and a display holds only the controls added to it (CDspBasic::AddControl).

#include "platform/types.h"

#include <memory>
#include <string>

namespace Zqpf {

class CCtrlBase;
class CDspBasic;
class CSystemUIInfo;
class IDataMgr;

// How the factory makes a control; null: none.
using CControlMaker = std::unique_ptr<CCtrlBase> (*)(CDspBasic& display, const std::string& entry, HWND dialog,
                                                    const std::string& item, void* context);
// Fills the seam (null empties it).
void SetControlMaker(CControlMaker maker);

// How a control's menu is shown: the menu layout `menu` (command ids from `firstId`) made for the
// control's dialog, tracked below `anchor`; true when a menu was made and shown. The menu
// factory fills this seam; until it does no menu is made, as for an unknown menu name.
using CMenuShower = bool (*)(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu,
                             WORD firstId, HWND anchor);
// Fills the seam (null empties it).
void SetMenuShower(CMenuShower shower);
// Through the seam; false when it is empty.
bool ShowMenuBelow(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu, WORD firstId,
                   HWND anchor);

class CCtrCreator
{
public:
    explicit CCtrCreator(CDspBasic& display) : m_display(display) {}
    virtual ~CCtrCreator() = default;

    // The control for `entry` on `dialog`, below the display item `item`; null for none.
    virtual std::unique_ptr<CCtrlBase> CreateControl(const std::string& entry, HWND dialog, const std::string& item,
                                                     void* context);

protected:
    CDspBasic& m_display;
};

} // namespace Zqpf
