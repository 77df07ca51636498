#include "platform/threads.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/mutex.h"
#include "platform/process_control.h"
#include "platform/sync.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <memory>
#include <mutex>

namespace {

// What a thread and its handles share: whether it has ended, and its exit code.
struct CThreadState
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

class CThreadHandle final : public CPlvHandleObject
{
public:
    explicit CThreadHandle(std::shared_ptr<CThreadState> state)
        : CPlvHandleObject(PlvHandleKind::Thread), m_state(std::move(state))
    {
    }
    const std::shared_ptr<CThreadState>& State() const { return m_state; }

private:
    std::shared_ptr<CThreadState> m_state;
};

// The start of a thread of CreateThread, owned by the thread.
struct CThreadStart
{
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    std::shared_ptr<CThreadState> state;
    // Where FreeLibraryAndExitThread leaves the start routine's frames to.
    std::jmp_buf exitPoint;
    HMODULE moduleToFree = nullptr;
    DWORD exitCode = 0;
};

thread_local CThreadStart* t_start = nullptr;

void Finish(CThreadState& state, DWORD exitCode)
{
    std::lock_guard guard(state.lock);
    state.exitCode = exitCode;
    state.done = true;
    state.ended.notify_all();
}

// The thread's own routine in this layer: runs the start routine, or comes back here from
// FreeLibraryAndExitThread and frees the module once no frame of it is left.
void* ThreadMain(void* argument)
{
    std::unique_ptr<CThreadStart> start(static_cast<CThreadStart*>(argument));
    t_start = start.get();
    DWORD exitCode = 0;
    if (setjmp(start->exitPoint) == 0) {
        exitCode = start->start(start->parameter);
    } else {
        FreeLibrary(start->moduleToFree);
        exitCode = start->exitCode;
    }
    t_start = nullptr;
    Finish(*start->state, exitCode);
    return nullptr;
}

CThreadState* LookupThread(HANDLE handle)
{
    auto* object = static_cast<CThreadHandle*>(PlvLookupHandle(handle, PlvHandleKind::Thread));
    return object ? object->State().get() : nullptr;
}

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start || flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto state = std::make_shared<CThreadState>();
        auto begin = std::make_unique<CThreadStart>();
        begin->start = start;
        begin->parameter = parameter;
        begin->state = state;
        HANDLE handle = PlvRegisterHandle(std::make_unique<CThreadHandle>(state));
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const int error = pthread_create(&thread, &attributes, &ThreadMain, begin.get());
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            CloseHandle(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        begin.release(); // the thread owns it now
        if (threadId) *threadId = 0;
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode)
{
    if (CThreadStart* start = t_start) {
        start->moduleToFree = module;
        start->exitCode = exitCode;
        std::longjmp(start->exitPoint, 1);
    }
    FreeLibrary(module);
    pthread_exit(nullptr);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (PlvIsMutexHandle(handle)) return PlvWaitForMutex(handle, milliseconds);
    if (PlvIsProcessHandle(handle)) return PlvWaitForProcess(handle, milliseconds);
    CThreadState* state = LookupThread(handle);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock guard(state->lock);
    if (milliseconds == INFINITE) {
        state->ended.wait(guard, [state] { return state->done; });
        return WAIT_OBJECT_0;
    }
    return state->ended.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                 [state] { return state->done; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    CThreadState* state = LookupThread(thread);
    if (!state) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(state->lock);
    *exitCode = state->exitCode;
    return TRUE;
}
