/*
 * Holds one process-wide source pointer in an atomic and forwards hidden-option queries to it.
 */
#include "framework/model/features/hidden_options.h"

#include "platform/reset.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<IHiddenOptionSource*> g_source{nullptr};

// The comma expression exists to register the hook during static initialisation.
const bool kRegistered = (PlvAddResetHook([] { g_source = nullptr; }), true);

} // namespace

void SetHiddenOptionSource(IHiddenOptionSource* source)
{
    g_source = source;
}

IHiddenOptionSource* GetHiddenOptionSource()
{
    return g_source;
}

bool GetHiddenOptions(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager, const char* feature,
                      std::vector<std::string>* options)
{
    // Loaded once, so the pointer tested is the pointer called even if another thread replaces it.
    IHiddenOptionSource* source = g_source;
    if (!source || !manager || !feature || !options) return false;
    return source->GetHiddenOptions(description, manager, feature, options);
}

} // namespace Zqpf
