/*
 * Holds one process-wide engine pointer, which is stored, read and reset atomically without taking
 * ownership.
 */
#include "framework/model/cstif/constraint_engine.h"

#include "platform/reset.h"

#include <atomic>

namespace Zqpf {

namespace {

std::atomic<ICstEngine*> g_engine{nullptr};

// Initialising this constant registers the reset hook; its value carries no information.
const bool kRegistered = (PlvAddResetHook([] { g_engine = nullptr; }), true);

} // namespace

void SetCstEngine(ICstEngine* engine)
{
    g_engine.store(engine, std::memory_order_release);
}

ICstEngine* GetCstEngine()
{
    return g_engine.load(std::memory_order_acquire);
}

} // namespace Zqpf
