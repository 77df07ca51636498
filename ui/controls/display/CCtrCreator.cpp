#include "ui/controls/display/CCtrCreator.h"

#include "ui/controls/base/CCtrlBase.h"

namespace Zqpf {

std::unique_ptr<CCtrlBase> CCtrCreator::CreateControl(const std::string&, HWND, const std::string&, void*)
{
    return nullptr;
}

} // namespace Zqpf
