/*
 * Holds one process-wide atomic value that a reset hook returns to unknown.
 */
#include "framework/settings/core_driver_kind.h"

#include "platform/reset.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<LONG> g_coreDriverKind{kCoreDriverUnknown};

// The comma expression makes the hook's registration part of static initialization.
const bool kRegistered = (PlvAddResetHook([] { g_coreDriverKind = kCoreDriverUnknown; }), true);

} // namespace

LONG GetCoreDriverKind()
{
    return g_coreDriverKind.load(std::memory_order_relaxed);
}

void SetCoreDriverKind(LONG kind)
{
    g_coreDriverKind.store(kind, std::memory_order_relaxed);
}

} // namespace Zqpf
