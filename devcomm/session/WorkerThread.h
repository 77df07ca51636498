#pragma once
// A thread of the library's own, created suspended and run by its owner, and a counting
// semaphore. The trap session and its observer invoker stand on them.
//
// States: 1 constructed or finished, 0 created and not yet started, 3 running, 4 suspended,
// 2 cancel requested. A body that loops polls `is_canceled`. Destroying the object ends the
// thread first: a thread that was created but never started (cancelled before its start, or
// never started at all) is let go without running its body; a started one is waited for, so
// a looping body must have been cancelled.

#include "devcomm/logging/CPmcCriticalSection.h"

#include "platform/types.h"

#include <atomic>

// What a worker thread can run in place of its own `run`.
class IPmsRunnable
{
public:
    virtual void run() = 0;
    virtual void release() = 0;

protected:
    ~IPmsRunnable() = default;
};

class WorkerThread
{
public:
    enum EState
    {
        kNotStarted = 0,
        kFinished = 1,
        kCancelRequested = 2,
        kRunning = 3,
        kSuspended = 4,
    };

    WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    virtual void destroy();
    // The body when no runnable is set; nothing in the base.
    virtual void run() {}
    virtual void start();
    virtual void suspend();
    virtual void resume();
    virtual void cancel();
    // Waits for the thread to end; at once when none was created or it never started.
    virtual void join();
    virtual int get_state();
    virtual IPmsRunnable* get_runnable() { return m_runnable; }
    virtual int get_auto_delete() { return m_auto_delete; }
    virtual ~WorkerThread();

    // Creates the system thread suspended, with `runnable` (taken; may be null) as its body;
    // with `auto_delete` 1 the object is destroyed when the body returns. 0, or -3 when no
    // thread can be had (the runnable is then released).
    int create_thread(IPmsRunnable* runnable, int auto_delete);
    // A new object with its thread into *out: 0, or -3 and null.
    static int create(IPmsRunnable* runnable, int auto_delete, WorkerThread** out);

    bool is_canceled() const { return m_canceled.load(); }
    DWORD get_thread_id() const { return m_thread_id; }

protected:
    // Ends the thread before the derived object's members go: lets a never-started thread go,
    // waits for a started one. Derived destructors call it first.
    void end_thread();

private:
    static unsigned entry(void* self);

    HANDLE m_thread = nullptr;
    DWORD m_thread_id = 0;
    IPmsRunnable* m_runnable = nullptr;
    int m_state = kFinished;
    int m_auto_delete = 0;
    CPmcCriticalSection m_lock;
    // Read without the lock: a thread suspended inside `is_canceled` would otherwise hold the
    // lock that `cancel` needs.
    std::atomic<bool> m_canceled{false};
    bool m_started = false;   // `start` resumed it: the body runs
    bool m_abandoned = false; // let go unstarted: the body never runs
};

// One unnamed counting semaphore of the system.
class Semaphore
{
public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;
    ~Semaphore() { close(); }

    // 0, or -1 when the system refuses the counts.
    int create(LONG initial, LONG maximum);
    void close();
    // 0 when signalled, 1 on time-out, -1 when the wait fails.
    int wait(DWORD milliseconds);
    // True only when count is above 0 and the release succeeded.
    bool release(LONG count);

private:
    HANDLE m_handle = nullptr;
};
