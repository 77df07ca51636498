#include "render/engine/probes/locks.h"

#include "platform/sync.h"

namespace {

constexpr DWORD kSpinCount = 4000;

// The sections live as long as the library: made by the static object below when the library
// loads, deleted when it unloads.
struct CRendererLocks
{
    CRITICAL_SECTION sections[kXLLockCount];
    bool ready[kXLLockCount] = {};

    CRendererLocks()
    {
        for (int i = 0; i < kXLLockCount; ++i)
            ready[i] = InitializeCriticalSectionAndSpinCount(&sections[i], kSpinCount) != FALSE;
    }
    ~CRendererLocks()
    {
        for (int i = 0; i < kXLLockCount; ++i) {
            if (ready[i]) DeleteCriticalSection(&sections[i]);
            ready[i] = false;
        }
    }
};

CRendererLocks& Locks()
{
    static CRendererLocks locks;
    return locks;
}

// Made at load, before any caller can ask.
[[maybe_unused]] const CRendererLocks& g_made = Locks();

} // namespace

void XLEnterLock(int index)
{
    if (index < 0 || index >= kXLLockCount) return;
    CRendererLocks& locks = Locks();
    if (locks.ready[index]) EnterCriticalSection(&locks.sections[index]);
}

void XLLeaveLock(int index)
{
    if (index < 0 || index >= kXLLockCount) return;
    CRendererLocks& locks = Locks();
    if (locks.ready[index]) LeaveCriticalSection(&locks.sections[index]);
}
