#include "platform/threads.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/module.h"
#include "platform/mutex.h"
#include "platform/process_control.h"
#include "platform/semaphore.h"
#include "platform/sync.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <memory>
#include <mutex>

namespace {

// What a thread and its handles share: whether it has ended, and its exit code; its suspension
// count and what SuspendThread needs to stop it.
struct CThreadState
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;

    // Guards the fields below and the sending of the stop signal (never sent once `leaving`).
    std::mutex suspension;
    std::condition_variable resumed; // the count fell to 0 before the start routine ran
    std::atomic<int> count{0};       // the suspension count; a futex word while parked
    std::atomic<int> parked{0};      // 1 while the signal handler holds the thread; a futex word
    pthread_t thread{};
    bool running = false; // inside the start routine: a stop needs the signal
    bool leaving = false; // past the start routine: no signal any more
    DWORD id = 0;
    std::condition_variable known; // `id` was set
};

int Futex(std::atomic<int>* word, int operation, int value)
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
    return static_cast<int>(
        ::syscall(SYS_futex, reinterpret_cast<int*>(word), operation | FUTEX_PRIVATE_FLAG, value, nullptr, nullptr, 0));
}

thread_local CThreadState* t_state = nullptr;

int StopSignal() { return SIGRTMIN + 5; }

// Runs on the stopped thread: parks it until its count falls to 0. Only futex calls and
// atomics, which a signal handler may use; errno is kept for the code it interrupted.
void OnStopSignal(int)
{
    CThreadState* state = t_state;
    if (!state) return;
    const int savedErrno = errno;
    state->parked.store(1);
    Futex(&state->parked, FUTEX_WAKE, 1 << 30);
    for (int c = state->count.load(); c > 0; c = state->count.load()) Futex(&state->count, FUTEX_WAIT, c);
    state->parked.store(0);
    Futex(&state->parked, FUTEX_WAKE, 1 << 30);
    errno = savedErrno;
}

void InstallStopHandler()
{
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = &OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(StopSignal(), &action, nullptr) == 0;
    }();
    (void)installed;
}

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
    CThreadState& state = *start->state;
    t_state = &state;
    {
        std::unique_lock guard(state.suspension);
        state.id = GetCurrentThreadId();
        state.known.notify_all();
        state.resumed.wait(guard, [&state] { return state.count.load() == 0; });
        state.running = true;
    }
    DWORD exitCode = 0;
    if (setjmp(start->exitPoint) == 0) {
        exitCode = start->start(start->parameter);
    } else {
        FreeLibrary(start->moduleToFree);
        exitCode = start->exitCode;
    }
    t_start = nullptr;
    {
        std::lock_guard guard(state.suspension);
        state.running = false;
        state.leaving = true;
    }
    t_state = nullptr;
    Finish(state, exitCode);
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
    if (!start || (flags & ~CREATE_SUSPENDED) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto state = std::make_shared<CThreadState>();
        auto begin = std::make_unique<CThreadStart>();
        begin->start = start;
        begin->parameter = parameter;
        begin->state = state;
        state->count.store((flags & CREATE_SUSPENDED) ? 1 : 0);
        InstallStopHandler();
        HANDLE handle = PlvRegisterHandle(std::make_unique<CThreadHandle>(state));
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        // The thread may run at once: its own identity is set under the lock it waits on.
        std::unique_lock guard(state->suspension);
        const int error = pthread_create(&thread, &attributes, &ThreadMain, begin.get());
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            CloseHandle(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        begin.release(); // the thread owns it now
        state->thread = thread;
        state->known.wait(guard, [&state] { return state->id != 0; });
        if (threadId) *threadId = state->id;
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, PLV_BEGINTHREADEX_ROUTINE start, void* parameter,
                              unsigned flags, unsigned* threadId)
{
    if (!start) {
        errno = EINVAL;
        return 0;
    }
    // The routine's own signature differs only in its types' names: unsigned is DWORD here.
    static_assert(sizeof(unsigned) == sizeof(DWORD));
    DWORD id = 0;
    HANDLE handle = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize,
                                 reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(start)),
                                 parameter, flags, &id);
    if (!handle) {
        errno = GetLastError() == ERROR_INVALID_PARAMETER ? EINVAL : EAGAIN;
        return 0;
    }
    if (threadId) *threadId = id;
    return reinterpret_cast<std::uintptr_t>(handle);
}

namespace {

std::shared_ptr<CThreadState> SharedStateOf(HANDLE handle)
{
    auto* object = static_cast<CThreadHandle*>(PlvLookupHandle(handle, PlvHandleKind::Thread));
    return object ? object->State() : nullptr;
}

} // namespace

DWORD SuspendThread(HANDLE thread)
{
    const std::shared_ptr<CThreadState> state = SharedStateOf(thread);
    if (!state) return static_cast<DWORD>(-1);
    std::lock_guard guard(state->suspension);
    const int before = state->count.fetch_add(1);
    if (before != 0 || !state->running || state->leaving) return static_cast<DWORD>(before);
    if (pthread_equal(state->thread, pthread_self())) {
        // Stopping oneself: the handler parks this thread until another resumes it.
        state->suspension.unlock();
        OnStopSignal(StopSignal());
        state->suspension.lock();
        return 0;
    }
    if (pthread_kill(state->thread, StopSignal()) == 0) {
        while (state->parked.load() == 0) Futex(&state->parked, FUTEX_WAIT, 0);
    }
    return 0;
}

DWORD ResumeThread(HANDLE thread)
{
    const std::shared_ptr<CThreadState> state = SharedStateOf(thread);
    if (!state) return static_cast<DWORD>(-1);
    std::lock_guard guard(state->suspension);
    int before = state->count.load();
    if (before > 0) {
        state->count.store(before - 1);
        if (before == 1) {
            Futex(&state->count, FUTEX_WAKE, 1 << 30);
            state->resumed.notify_all();
        }
    }
    return static_cast<DWORD>(before);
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
    if (PlvIsSemaphoreHandle(handle)) return PlvWaitForSemaphore(handle, milliseconds);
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
