/*
 * Holds the process-wide set of optional parts that higher layers register or edit in place.
 * MakePreConfig asks the registered maker first and otherwise builds the printer's own reader.
 */
#include "ui/controls/display/session_seams.h"

#include "framework/description/CPreConfigInfo.h"

#include "platform/reset.h"

namespace Zqpf {

namespace {

CSessionSeams g_seams;

// Registers the hook during static initialization; the comma operator discards its result and
// yields true.
const bool kRegistered = (PlvAddResetHook([] { g_seams = CSessionSeams(); }), true);

} // namespace

void SetSessionSeams(const CSessionSeams& seams)
{
    (void)kRegistered;
    g_seams = seams;
}

const CSessionSeams& GetSessionSeams()
{
    return g_seams;
}

CSessionSeams& EditSessionSeams()
{
    (void)kRegistered;
    return g_seams;
}

std::unique_ptr<CPreConfigInfo> MakePreConfig(HANDLE printer)
{
    if (const auto make = GetSessionSeams().makePreConfig) return make(printer);
    return std::make_unique<CPreConfigInfo>(printer, nullptr);
}

} // namespace Zqpf
