#include "ui/controls/display/CCtrCreator.h"

#include "ui/controls/base/CCtrlBase.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<CControlMaker> g_maker{nullptr};

} // namespace

void SetControlMaker(CControlMaker maker)
{
    g_maker = maker;
}

std::unique_ptr<CCtrlBase> CCtrCreator::CreateControl(const std::string& entry, HWND dialog, const std::string& item,
                                                      void* context)
{
    const CControlMaker maker = g_maker.load();
    return maker ? maker(m_display, entry, dialog, item, context) : nullptr;
}

} // namespace Zqpf
