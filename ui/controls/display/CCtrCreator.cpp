/*
 * Keeps two process-wide function pointers, one that makes controls and one that shows menus, and
 * forwards each request through them, answering null or false while the pointer is unset.
 */
#include "ui/controls/display/CCtrCreator.h"

#include "ui/controls/base/CCtrlBase.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<CControlMaker> g_maker{nullptr};
std::atomic<CMenuShower> g_menus{nullptr};

} // namespace

void SetControlMaker(CControlMaker maker)
{
    g_maker = maker;
}

void SetMenuShower(CMenuShower shower)
{
    g_menus = shower;
}

bool ShowMenuBelow(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& menu, WORD firstId,
                   HWND anchor)
{
    // Loaded once, so the pointer tested is the pointer called even if the seam is emptied
    // meanwhile.
    const CMenuShower shower = g_menus.load();
    return shower && shower(owner, data, dialog, menu, firstId, anchor);
}

std::unique_ptr<CCtrlBase> CCtrCreator::CreateControl(const std::string& entry, HWND dialog, const std::string& item,
                                                      void* context)
{
    const CControlMaker maker = g_maker.load();
    return maker ? maker(m_display, entry, dialog, item, context) : nullptr;
}

} // namespace Zqpf
