/*
 * Holds the process-wide handler factory and calls it on request.
 */
#include "framework/model/ICstHandler.h"

#include "platform/reset.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<CstHandlerFactory> g_factory{nullptr};

// Initialising this constant registers the reset hook; the comma expression supplies its value.
const bool kRegistered = (PlvAddResetHook([] { g_factory = nullptr; }), true);

} // namespace

void SetCstHandlerFactory(CstHandlerFactory factory)
{
    g_factory.store(factory, std::memory_order_release);
}

ICstHandler* CreateCstHandler(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager)
{
    // Loaded once, so the null test and the call use the same pointer even if the factory is
    // withdrawn in between.
    const CstHandlerFactory factory = g_factory.load(std::memory_order_acquire);
    if (!factory || !description || !manager) return nullptr;
    return factory(description, manager);
}

} // namespace Zqpf
