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

// How the factory makes a control; null: none.
using CControlMaker = std::unique_ptr<CCtrlBase> (*)(CDspBasic& display, const std::string& entry, HWND dialog,
                                                    const std::string& item, void* context);
// Fills the seam (null empties it).
void SetControlMaker(CControlMaker maker);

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
