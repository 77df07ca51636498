/*
 * Implements counting semaphores with a mutex, a condition variable and a count held in one shared
 * state. The handle object owns a reference to that state, and release and wait each take their
 * own before locking, so closing the handle doesn't destroy a mutex in use. A release raises the
 * count and notifies; a waiter rechecks the count under the lock and takes one.
 */
#include "platform/semaphore.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

struct CSemaphoreState
{
    // Guards count once the handle is registered; maximum is fixed from then on. 0 <= count <=
    // maximum holds whenever the lock is free.
    std::mutex lock;
    std::condition_variable given;
    LONG count = 0;
    LONG maximum = 0;
};

class CSemaphoreHandle final : public CPlvHandleObject
{
public:
    CSemaphoreHandle(LONG initial, LONG maximum)
        : CPlvHandleObject(PlvHandleKind::Semaphore), m_state(std::make_shared<CSemaphoreState>())
    {
        m_state->count = initial;
        m_state->maximum = maximum;
    }
    const std::shared_ptr<CSemaphoreState>& State() const { return m_state; }

private:
    std::shared_ptr<CSemaphoreState> m_state;
};

// Hands out a shared_ptr copy, so callers don't keep the raw handle object. Null means no live
// semaphore, with the last error left as the lookup set it.
std::shared_ptr<CSemaphoreState> StateOf(HANDLE handle)
{
    auto* object = static_cast<CSemaphoreHandle*>(PlvLookupHandle(handle, PlvHandleKind::Semaphore));
    return object ? object->State() : nullptr;
}

} // namespace

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCWSTR name)
{
    if (name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (maximum <= 0 || initial < 0 || initial > maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        return PlvRegisterHandle(std::make_unique<CSemaphoreHandle>(initial, maximum));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous)
{
    const std::shared_ptr<CSemaphoreState> state = StateOf(semaphore);
    if (!state) return FALSE;
    if (count < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard guard(state->lock);
    // Compares with the room left instead of adding, since state->count + count could overflow a
    // LONG. With maximum 2 and count 1 the room is 1, so a release of 2 is refused whole.
    if (count > state->maximum - state->count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previous) *previous = state->count;
    state->count += count;
    // One unit can satisfy one waiter; for more, all are woken and those that find the count back
    // at 0 go on waiting.
    if (count == 1)
        state->given.notify_one();
    else
        state->given.notify_all();
    return TRUE;
}

bool PlvIsSemaphoreHandle(HANDLE handle)
{
    // A failed lookup may change the last error, which a mere question about the handle's kind
    // must not do.
    const DWORD lastError = GetLastError();
    const bool is = PlvLookupHandle(handle, PlvHandleKind::Semaphore) != nullptr;
    SetLastError(lastError);
    return is;
}

DWORD PlvWaitForSemaphore(HANDLE handle, DWORD milliseconds)
{
    const std::shared_ptr<CSemaphoreState> state = StateOf(handle);
    if (!state) return WAIT_FAILED;
    std::unique_lock guard(state->lock);
    // Rechecked on each wake-up, as a wake-up may be spurious or another waiter may have taken the
    // unit. With a timeout of 0 it works as a plain poll.
    const auto available = [&state] { return state->count > 0; };
    if (milliseconds == INFINITE) {
        state->given.wait(guard, available);
    } else if (!state->given.wait_for(guard, std::chrono::milliseconds(milliseconds), available)) {
        return WAIT_TIMEOUT;
    }
    // The lock is held from the successful check to here, so two waiters can't take the same unit.
    --state->count;
    return WAIT_OBJECT_0;
}
