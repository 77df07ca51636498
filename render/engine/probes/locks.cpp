#include "render/engine/probes/locks.h"

#include "platform/sync.h"

namespace {

constexpr DWORD kSpinCount = 4000;
// The glyph-set lock follows the nine indexed ones.
constexpr int kGlyphSetLock = kXLLockCount;

// The sections of the process. Made by the static object below when the library loads, so that
// no caller finds them missing; the module entry may delete and create them again.
struct CRendererLocks
{
    CRITICAL_SECTION sections[kXLLockCount + 1];
    bool ready[kXLLockCount + 1] = {};

    CRendererLocks() { Create(); }
    ~CRendererLocks() { Delete(); }

    bool Create()
    {
        bool all = true;
        for (int i = 0; i <= kXLLockCount; ++i) {
            if (!ready[i]) ready[i] = InitializeCriticalSectionAndSpinCount(&sections[i], kSpinCount) != FALSE;
            all = all && ready[i];
        }
        return all;
    }
    void Delete()
    {
        for (int i = 0; i <= kXLLockCount; ++i) {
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

void Enter(int index)
{
    CRendererLocks& locks = Locks();
    if (locks.ready[index]) EnterCriticalSection(&locks.sections[index]);
}

void Leave(int index)
{
    CRendererLocks& locks = Locks();
    if (locks.ready[index]) LeaveCriticalSection(&locks.sections[index]);
}

} // namespace

void XLEnterLock(int index)
{
    if (index < 0 || index >= kXLLockCount) return;
    Enter(index);
}

void XLLeaveLock(int index)
{
    if (index < 0 || index >= kXLLockCount) return;
    Leave(index);
}

void XLEnterGlyphSetLock()
{
    Enter(kGlyphSetLock);
}

void XLLeaveGlyphSetLock()
{
    Leave(kGlyphSetLock);
}

bool XLCreateLocks()
{
    return Locks().Create();
}

void XLDeleteLocks()
{
    Locks().Delete();
}

bool XLLockCreated(int index)
{
    return index >= 0 && index <= kXLLockCount && Locks().ready[index];
}
