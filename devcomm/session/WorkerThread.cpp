/*
 * Runs a body on a system thread that is created suspended, and wraps a counting semaphore.
 * `create_thread` stores the body while the thread cannot yet run; `start` lets it into `entry`,
 * which calls the runnable or the virtual `run` and then marks the state finished. One lock guards
 * the state and flags for owner and thread. Waits for the thread happen outside that lock, because
 * `entry` takes it again before it ends.
 */
#include "devcomm/session/WorkerThread.h"

#include "devcomm/pmc_status.h"

#include "platform/handles.h"
#include "platform/semaphore.h"
#include "platform/sync.h"
#include "platform/threads.h"

#include <new>

WorkerThread::WorkerThread() = default;

WorkerThread::~WorkerThread()
{
    // The body may still be using the runnable, so the thread must end before the runnable is
    // released.
    end_thread();
    if (m_thread) CloseHandle(m_thread);
    if (m_runnable) m_runnable->release();
}

void WorkerThread::destroy() { delete this; }

int WorkerThread::create_thread(IPmsRunnable* runnable, int auto_delete)
{
    unsigned id = 0;
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, &WorkerThread::entry, this, CREATE_SUSPENDED, &id);
    if (!handle) {
        // The runnable is consumed on failure too; `m_runnable` stays null, so the destructor does
        // not release it again.
        if (runnable) runnable->release();
        return NPmcStatus::kNoMemory;
    }
    CPmcLockGuard guard(m_lock);
    m_thread = reinterpret_cast<HANDLE>(handle);
    m_thread_id = id;
    m_state = kNotStarted;
    m_runnable = runnable;
    m_auto_delete = auto_delete;
    m_canceled.store(false);
    return NPmcStatus::kOk;
}

int WorkerThread::create(IPmsRunnable* runnable, int auto_delete, WorkerThread** out)
{
    if (!out) return NPmcStatus::kBadArgument;
    *out = nullptr;
    WorkerThread* thread = new (std::nothrow) WorkerThread;
    if (!thread) {
        if (runnable) runnable->release();
        return NPmcStatus::kNoMemory;
    }
    if (thread->create_thread(runnable, auto_delete) != NPmcStatus::kOk) {
        thread->destroy();
        return NPmcStatus::kNoMemory;
    }
    *out = thread;
    return NPmcStatus::kOk;
}

unsigned WorkerThread::entry(void* argument)
{
    auto* self = static_cast<WorkerThread*>(argument);
    bool run_body = false;
    {
        CPmcLockGuard guard(self->m_lock);
        run_body = self->m_started && !self->m_abandoned;
    }
    if (run_body) {
        if (IPmsRunnable* runnable = self->m_runnable)
            runnable->run();
        else
            self->run();
    }
    bool delete_self = false;
    {
        CPmcLockGuard guard(self->m_lock);
        self->m_state = kFinished;
        // A thread let go unstarted does not delete the object, since the caller of `end_thread`
        // is waiting for it.
        delete_self = run_body && self->m_auto_delete == 1;
    }
    // Called after the guard's scope, as the lock is a member of the object being deleted.
    if (delete_self) self->destroy();
    return 0;
}

void WorkerThread::start()
{
    CPmcLockGuard guard(m_lock);
    // After an early `cancel` the state is 2, so the thread stays suspended until `end_thread`.
    if (m_state != kNotStarted) return;
    m_state = kRunning;
    m_started = true;
    ResumeThread(m_thread);
}

void WorkerThread::suspend()
{
    {
        CPmcLockGuard guard(m_lock);
        if (m_state != kRunning) return;
        m_state = kSuspended;
    }
    // Outside the lock: a thread suspending itself stops here, and would otherwise block `resume`
    // and `cancel`.
    SuspendThread(m_thread);
}

void WorkerThread::resume()
{
    CPmcLockGuard guard(m_lock);
    if (m_state != kSuspended) return;
    m_state = kRunning;
    ResumeThread(m_thread);
}

void WorkerThread::cancel()
{
    CPmcLockGuard guard(m_lock);
    if (m_canceled.load()) return;
    m_canceled.store(true);
    // A suspended body could not poll `is_canceled`, so it is woken.
    if (m_state == kSuspended) ResumeThread(m_thread);
    m_state = kCancelRequested;
}

void WorkerThread::join()
{
    HANDLE thread = nullptr;
    {
        CPmcLockGuard guard(m_lock);
        if (!m_started) return;
        thread = m_thread;
    }
    // A thread that destroys itself at its end does not wait for itself.
    if (thread && GetCurrentThreadId() != m_thread_id) WaitForSingleObject(thread, INFINITE);
}

int WorkerThread::get_state()
{
    CPmcLockGuard guard(m_lock);
    return m_state;
}

void WorkerThread::end_thread()
{
    HANDLE thread = nullptr;
    {
        CPmcLockGuard guard(m_lock);
        if (!m_thread) return;
        thread = m_thread;
        // `m_abandoned` keeps a second call, from the base destructor after a derived one, from
        // resuming again.
        if (!m_started && !m_abandoned) {
            // Created, never started: resumed only to leave at once.
            m_abandoned = true;
            ResumeThread(thread);
        }
    }
    if (GetCurrentThreadId() != m_thread_id) WaitForSingleObject(thread, INFINITE);
}

int Semaphore::create(LONG initial, LONG maximum)
{
    close();
    m_handle = CreateSemaphoreW(nullptr, initial, maximum, nullptr);
    return m_handle ? NPmcStatus::kOk : NPmcStatus::kFailed;
}

void Semaphore::close()
{
    if (m_handle) CloseHandle(m_handle);
    m_handle = nullptr;
}

int Semaphore::wait(DWORD milliseconds)
{
    if (!m_handle) return -1;
    const DWORD result = WaitForSingleObject(m_handle, milliseconds);
    return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : -1;
}

bool Semaphore::release(LONG count)
{
    // The count is added whole or not at all: at 0 with maximum 1, `release(2)` returns false and
    // leaves 0.
    return count > 0 && m_handle && ReleaseSemaphore(m_handle, count, nullptr);
}
