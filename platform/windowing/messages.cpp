// Sending and posting, the threads' queues, retrieval, timers and the message clock
// (platform/windowing/messages.h).

#include "platform/api_guard.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/sync.h"
#include "platform/windowing/window_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>

namespace {

// A run of the test pump stops after this many messages, so that a window that posts to itself
// for ever cannot hang the caller.
constexpr int kMaxPumpedMessages = 100000;
// SetTimer raises shorter intervals to this. While the clock is frozen, a timer of 0 ms would be
// due again right after each retrieval, and the pump would run on to its limit.
constexpr UINT kMinTimerElapse = 10;
constexpr UINT kDoubleClickTime = 500;
// The tool tips' relay message (TTM_RELAYEVENT).
constexpr UINT kRelayEvent = WM_USER + 7;

// The map only finds queues and does not keep them alive: the owner is the thread's CQueueHolder,
// and others hold a shared pointer while they use one. EndQueue removes the entry.
struct CQueues
{
    std::mutex lock;
    std::map<DWORD, std::weak_ptr<CThreadQueue>> byThread;
};

CQueues& Queues()
{
    // Never deleted, so a thread's holder that is destroyed while the program exits still finds
    // the map and its lock.
    static CQueues* q = new CQueues;
    return *q;
}

// While frozen, the time is frozenNow and moves only through PlvAdvanceMessageClock. Otherwise it
// is the system's tick count plus offset.
struct CClock
{
    std::mutex lock;
    bool frozen = false;
    ULONGLONG frozenNow = 0;
    ULONGLONG offset = 0;
};

CClock& Clock()
{
    static CClock* c = new CClock;
    return *c;
}

// Collects the queues under the registry's lock and wakes them after releasing it. Nowhere here is
// a queue's lock taken while the registry's is held; keep it so, or two threads could block each
// other.
void WakeAll()
{
    std::vector<std::shared_ptr<CThreadQueue>> all;
    {
        CQueues& qs = Queues();
        std::lock_guard guard(qs.lock);
        for (auto& [id, weak] : qs.byThread)
            if (auto q = weak.lock()) all.push_back(std::move(q));
    }
    for (auto& q : all) PlvWake(*q);
}

// Answers a waiting SendMessageW. The result and the failure flag are written before `done`, all
// under the sender's lock, which the sender holds while it tests `done`, so it can't wake to half
// an answer.
void Finish(const std::shared_ptr<CSentMessage>& sent, LRESULT result, bool failed)
{
    {
        std::lock_guard guard(sent->sender->lock);
        sent->result = result;
        sent->failed = failed;
        sent->done = true;
    }
    sent->sender->changed.notify_all();
}

// Ends a thread's queue: its windows go, and sends still waiting for it fail.
void EndQueue(const std::shared_ptr<CThreadQueue>& q)
{
    std::deque<std::shared_ptr<CSentMessage>> pending;
    {
        std::lock_guard guard(q->lock);
        // Cleared in the same locked step that takes the waiting sends. A SendMessageW or PostTo
        // that gets the lock later sees the flag and fails, so no sender is left waiting for a
        // thread that has ended.
        q->alive = false;
        pending.swap(q->incoming);
        q->posted.clear();
        q->input.clear();
        q->timers.clear();
        q->waitingSenders = 0;
    }
    // Done with q->lock released, because Finish takes each sender's own lock.
    for (const auto& sent : pending) Finish(sent, 0, true);
    PlvDestroyThreadWindows(q->thread);
    CQueues& qs = Queues();
    std::lock_guard guard(qs.lock);
    qs.byThread.erase(q->thread);
}

// One per thread. Its destructor runs on the thread itself as it ends, so the thread's windows are
// destroyed where they belong. A thread that never needed a queue has nothing to end.
struct CQueueHolder
{
    std::shared_ptr<CThreadQueue> queue;
    ~CQueueHolder()
    {
        if (queue) EndQueue(queue);
    }
};

thread_local CQueueHolder tHolder;

// Brings each living queue and the clock to a known start. Sends in `incoming` are left alone,
// since their senders are still waiting for an answer.
void ResetQueues()
{
    std::vector<std::shared_ptr<CThreadQueue>> all;
    {
        CQueues& qs = Queues();
        std::lock_guard guard(qs.lock);
        for (auto& [id, weak] : qs.byThread)
            if (auto q = weak.lock()) all.push_back(std::move(q));
    }
    for (auto& q : all) {
        std::lock_guard guard(q->lock);
        q->posted.clear();
        q->input.clear();
        q->timers.clear();
        q->quit = false;
        q->focus = q->active = q->capture = nullptr;
        std::fill(std::begin(q->keys), std::end(q->keys), BYTE{0});
        q->lastClickWindow = nullptr;
        q->lastClickTime = 0;
    }
    CClock& c = Clock();
    std::lock_guard guard(c.lock);
    // From here on the time stands at 0 until PlvAdvanceMessageClock moves it, so timers and
    // double clicks no longer depend on how fast the program runs.
    c.frozen = true;
    c.frozenNow = 0;
    c.offset = 0;
}

// The comma expression registers the hook while the file's statics are initialised; the value true
// only gives the constant something to hold.
const bool kRegistered = (PlvAddResetHook(&ResetQueues), true);

// 0 and 0 together mean no filter. Otherwise both ends are included, so WM_COMMAND twice lets just
// that message through.
bool InRange(UINT message, UINT min, UINT max)
{
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

// A null filter takes everything, -1 takes just messages without a window, and a window takes its
// own messages and those of its descendants.
bool WindowMatches(HWND filter, HWND window)
{
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return window == nullptr;
    return window == filter || PlvIsDescendant(filter, window);
}

bool IsKeyboard(UINT message)
{
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

// Reads the states SetKey has just updated for the same input, so WM_LBUTTONDOWN carries
// MK_LBUTTON and the matching WM_LBUTTONUP does not.
WPARAM MouseKeys(const CThreadQueue& q)
{
    WPARAM keys = 0;
    if (q.keys[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (q.keys[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (q.keys[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (q.keys[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    return keys;
}

// Bit 0x80 says the key is down, bit 0x01 is the toggle that Caps Lock uses. Starting from 0, a
// press gives 0x81, the release 0x01, the next press 0x80 and its release 0. A repeated press
// finds 0x80 set and leaves the toggle alone.
void SetKey(CThreadQueue& q, UINT vk, bool down)
{
    auto set = [&](UINT k) {
        if (down) {
            if (!(q.keys[k] & 0x80)) q.keys[k] ^= 0x01; // toggled by each press
            q.keys[k] |= 0x80;
        } else {
            q.keys[k] &= static_cast<BYTE>(~0x80);
        }
    };
    set(vk & 0xFF);
    // The plain modifier codes don't tell left from right, so the left key is set along with them
    // to keep both entries in step.
    if (vk == VK_SHIFT) set(VK_LSHIFT);
    if (vk == VK_CONTROL) set(VK_LCONTROL);
    if (vk == VK_MENU) set(VK_LMENU);
}

// The window of this thread under a point of the screen, and its hit test.
HWND MouseTarget(const CThreadQueue& q, POINT pt, LRESULT* hit)
{
    *hit = HTCLIENT;
    // A window with the capture gets the input wherever the pointer is. It isn't asked for a hit
    // test, so the hit stays HTCLIENT.
    if (q.capture && IsWindow(q.capture)) return q.capture;
    HWND h = WindowFromPoint(pt);
    // Only windows of the queue's own thread qualify. For others the result is null, and TakeInput
    // drops the input.
    if (!h || GetWindowThreadProcessId(h, nullptr) != q.thread) return nullptr;
    *hit = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    return h;
}

// A press on a child window tells its parent, and so on up while each child lets its parent
// hear of it (no WS_EX_NOPARENTNOTIFY); the point is in the parent's client coordinates.
void NotifyParentsOfPress(HWND window, UINT message, POINT screen)
{
    for (HWND h = window; h && (PlvStyle(h) & WS_CHILD) && !(PlvExStyle(h) & WS_EX_NOPARENTNOTIFY);) {
        const HWND parent = GetParent(h);
        if (!parent) break;
        POINT p = screen;
        // Converted from the screen point at each level, so offsets don't add up on the way.
        ScreenToClient(parent, &p);
        SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(message, 0),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        // The parent's handler may have destroyed it, which ends the walk.
        if (!IsWindow(parent)) break;
        h = parent;
    }
}

// The client and non-client mouse messages run in the same order, so a fixed distance maps them:
// WM_LBUTTONDOWN, 0x201 - 0x200 + 0xA0, gives 0xA1, WM_NCLBUTTONDOWN.
UINT NonClient(UINT message)
{
    return message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
}

// Takes the first input message (see messages.h). False when there is none for `filter`.
bool TakeInput(CThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    // Each round looks at the oldest input. `continue` means it was used up without giving a
    // message, and the next one is tried.
    for (;;) {
        CInput in;
        {
            // Copied so the lock is free again before MouseTarget and the sends below run window
            // code, which may itself post to this queue.
            std::lock_guard guard(q.lock);
            if (q.input.empty()) return false;
            in = q.input.front();
        }
        MSG m{};
        m.message = in.message;
        m.wParam = in.wParam;
        m.lParam = in.lParam;
        m.time = static_cast<DWORD>(PlvMessageClock());
        m.lPrivate = in.character;
        LRESULT hit = HTCLIENT;
        if (IsKeyboard(in.message)) {
            m.hwnd = q.focus && IsWindow(q.focus) ? q.focus : nullptr;
            m.pt = PlvCursor();
            if (!m.hwnd && q.active && IsWindow(q.active)) {
                // Without a focus window the keys go to the active window, as system keys.
                m.hwnd = q.active;
                if (m.message == WM_KEYDOWN) m.message = WM_SYSKEYDOWN;
                else if (m.message == WM_KEYUP) m.message = WM_SYSKEYUP;
            }
        } else {
            PlvSetCursor(in.point);
            m.pt = in.point;
            m.hwnd = MouseTarget(q, in.point, &hit);
        }
        if (!m.hwnd) {
            // Nobody to take it: the input is lost, as on the system.
            std::lock_guard guard(q.lock);
            if (!q.input.empty()) q.input.pop_front();
            continue;
        }
        // Only the oldest input is tested. If it fails the filter it stays and holds back those
        // behind it, so input is never taken out of order.
        if (!WindowMatches(filter, m.hwnd) || !InRange(m.message, min, max)) return false;
        // A look without removal ends here. Key states, parent notices, activation and the
        // double-click record change once, when the input is really taken.
        if (!remove) {
            *out = m;
            return true;
        }
        {
            std::lock_guard guard(q.lock);
            if (!q.input.empty()) q.input.pop_front();
        }
        if (!IsKeyboard(m.message)) PlvTrackMouseInput(q, m.hwnd, hit, in.point);
        if (IsKeyboard(m.message)) {
            // Key states follow the retrieval, not the arrival, of the input. TranslateMessage
            // therefore sees Shift as it was when this key's turn came, even if its release is
            // already queued.
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) SetKey(q, static_cast<UINT>(m.wParam), true);
            if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) SetKey(q, static_cast<UINT>(m.wParam), false);
            *out = m;
            return true;
        }
        const bool down = m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN;
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONUP) SetKey(q, VK_LBUTTON, down);
        if (m.message == WM_RBUTTONDOWN || m.message == WM_RBUTTONUP) SetKey(q, VK_RBUTTON, down);
        // Such a spot gets no message, but the button's state has already been recorded above.
        if (hit == HTTRANSPARENT || hit == HTNOWHERE || hit == HTERROR) continue;
        const bool captured = q.capture && m.hwnd == q.capture;
        if (down && !captured) {
            NotifyParentsOfPress(m.hwnd, m.message, in.point);
            // The notices run window code that may destroy the target. The press is then dropped;
            // the same check follows the other sends below.
            if (!IsWindow(m.hwnd)) continue;
        }
        if (down) {
            const HWND top = GetAncestor(m.hwnd, GA_ROOT);
            if (top && top != q.active) {
                const LRESULT how = SendMessageW(m.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
                // MA_ACTIVATE activates and delivers the press, MA_ACTIVATEANDEAT activates and
                // drops it, MA_NOACTIVATE only delivers, MA_NOACTIVATEANDEAT only drops. An answer
                // of 0 counts as MA_ACTIVATE.
                if ((how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT || how == 0) && IsWindow(top))
                    PlvSetActiveWindow(top, WA_CLICKACTIVE);
                if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) continue;
                if (!IsWindow(m.hwnd)) continue;
            }
        }
        // The window under the pointer chooses the cursor; a window that captured the mouse
        // keeps the one it set.
        if (!captured) {
            SendMessageW(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd),
                         MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(m.message)));
            if (!IsWindow(m.hwnd)) continue;
        }
        // The capture is tested again instead of using `captured`, because the handlers called
        // above may have set or released it. Non-client messages carry the hit code and screen
        // coordinates, client ones the held keys and client coordinates.
        if (hit != HTCLIENT && !(q.capture && m.hwnd == q.capture)) {
            m.message = NonClient(m.message);
            m.wParam = static_cast<WPARAM>(hit);
            m.lParam = MAKELPARAM(static_cast<WORD>(in.point.x), static_cast<WORD>(in.point.y));
        } else {
            POINT client = in.point;
            ScreenToClient(m.hwnd, &client);
            m.lParam = MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y));
            m.wParam = MouseKeys(q);
            if (m.message == WM_LBUTTONDOWN) {
                const ULONGLONG now = PlvMessageClock();
                // A second left press counts as double if it hits the same window, whose class has
                // CS_DBLCLKS, within 500 ms and within half the system's double-click size each
                // way. Presses at 1000 and 1500 pair, at 1000 and 1501 they don't. Input marked
                // `apart` never pairs.
                const bool dbl = !in.apart && (GetClassLongPtrW(m.hwnd, GCL_STYLE) & CS_DBLCLKS) && q.lastClickWindow == m.hwnd &&
                                 q.lastClickMessage == WM_LBUTTONDOWN && now - q.lastClickTime <= kDoubleClickTime &&
                                 std::abs(q.lastClickPoint.x - in.point.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                                 std::abs(q.lastClickPoint.y - in.point.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
                if (dbl) {
                    m.message = WM_LBUTTONDBLCLK;
                    // Forgetting the window makes a quick third press a new first click; only a
                    // fourth could be double again.
                    q.lastClickWindow = nullptr;
                } else {
                    q.lastClickWindow = m.hwnd;
                    q.lastClickMessage = WM_LBUTTONDOWN;
                    q.lastClickTime = now;
                    q.lastClickPoint = in.point;
                }
            }
        }
        *out = m;
        return true;
    }
}

// The order of the sources is the priority: sends from other threads, posted messages, quit,
// input, painting, timers. A later source is reached only when the earlier ones have nothing for
// the filter, so painting and timers wait until the queue has run dry.
bool Retrieve(MSG* out, HWND filter, UINT min, UINT max, UINT remove)
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    // Runs whatever the filter is, so a narrow filter doesn't keep other threads waiting in
    // SendMessageW.
    PlvRunIncomingSends();
    const bool take = (remove & PM_REMOVE) != 0;
    // Posted messages.
    {
        std::lock_guard guard(q->lock);
        for (auto it = q->posted.begin(); it != q->posted.end();) {
            if (it->hwnd && !IsWindow(it->hwnd)) {
                it = q->posted.erase(it); // its window is gone: dropped
                continue;
            }
            if (WindowMatches(filter, it->hwnd) && InRange(it->message, min, max)) {
                *out = *it;
                if (take) q->posted.erase(it);
                q->messageTime = out->time;
                q->messagePoint = out->pt;
                return true;
            }
            ++it;
        }
        // Reached only once no posted message fits the filter, so those posted before the quit are
        // still delivered. The filter doesn't apply to the quit itself, and a look without removal
        // leaves it set.
        if (q->quit) {
            *out = MSG{};
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(q->quitCode);
            out->time = static_cast<DWORD>(PlvMessageClock());
            if (take) q->quit = false;
            return true;
        }
    }
    if (TakeInput(*q, out, filter, min, max, take)) {
        q->messageTime = out->time;
        q->messagePoint = out->pt;
        return true;
    }
    // A window owed painting: WM_PAINT stays until BeginPaint (or ValidateRect) settles it.
    if (InRange(WM_PAINT, min, max) && filter != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        if (const HWND dirty = PlvNextPaintWindow(q->thread, filter)) {
            *out = MSG{dirty, WM_PAINT, 0, 0, static_cast<DWORD>(PlvMessageClock()), PlvCursor(), 0};
            q->messageTime = out->time;
            return true;
        }
    }
    // Timers that are due.
    const ULONGLONG now = PlvMessageClock();
    std::lock_guard guard(q->lock);
    for (CTimer& t : q->timers) {
        if (t.due > now || !WindowMatches(filter, t.window) || !InRange(WM_TIMER, min, max)) continue;
        *out = MSG{t.window, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), PlvCursor(), 0};
        // Counted from now, not from the missed time, so a late timer doesn't catch up: with 100
        // ms, due at 100 and the clock moved to 350, it fires once and is next due at 450. Without
        // removal the due time stays, and the timer is reported again.
        if (take) t.due = now + t.elapse;
        q->messageTime = out->time;
        return true;
    }
    return false;
}

} // namespace

// --- queues -----------------------------------------------------------------------------------

std::shared_ptr<CThreadQueue> PlvCurrentQueue()
{
    // Created when the thread first needs it. Until then PostThreadMessageW finds no entry for the
    // thread and fails with ERROR_INVALID_THREAD_ID.
    if (!tHolder.queue) {
        auto q = std::make_shared<CThreadQueue>();
        q->thread = GetCurrentThreadId();
        CQueues& qs = Queues();
        std::lock_guard guard(qs.lock);
        qs.byThread[q->thread] = q;
        tHolder.queue = std::move(q);
    }
    return tHolder.queue;
}

void PlvWake(CThreadQueue& queue)
{
    {
        // The empty locked block is needed. A thread that has tested its condition but not yet
        // begun to wait still holds the lock; passing through it first keeps the notification from
        // falling into that gap and getting lost.
        std::lock_guard guard(queue.lock);
    }
    queue.changed.notify_all();
}

// Stores the input raw. Which window gets it is decided in TakeInput when it is retrieved, by the
// focus, capture and windows of that moment.
void PlvQueueInput(CThreadQueue& queue, const CInput& input)
{
    {
        std::lock_guard guard(queue.lock);
        if (!queue.alive) return;
        queue.input.push_back(input);
    }
    queue.changed.notify_all();
}

// Runs the sends other threads have handed over, oldest first, until none is left, and tells
// whether there were any. The lock is released around each call, so more may arrive while one
// runs.
bool PlvRunIncomingSends()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    bool ran = false;
    for (;;) {
        std::shared_ptr<CSentMessage> sent;
        {
            std::lock_guard guard(q->lock);
            if (q->incoming.empty()) return ran;
            sent = q->incoming.front();
            q->incoming.pop_front();
            if (q->waitingSenders > 0) --q->waitingSenders;
        }
        ran = true;
        // The window may have gone since the send was queued. The sender gets a failure instead of
        // waiting on.
        if (!IsWindow(sent->window)) {
            Finish(sent, 0, true);
            continue;
        }
        // A count rather than a flag: a procedure that itself waits in SendMessageW can run a
        // further incoming send, and InSendMessage must stay true when that inner one returns.
        ++q->inSendFromOtherThread;
        LRESULT result = 0;
        try {
            result = PlvCallWindow(sent->window, sent->message, sent->wParam, sent->lParam);
        } catch (...) {
            // The sender has to be answered even when the procedure throws, or it would wait for
            // ever. The exception then goes on in this thread.
            --q->inSendFromOtherThread;
            Finish(sent, 0, true);
            throw;
        }
        --q->inSendFromOtherThread;
        Finish(sent, result, false);
    }
}

// True when a retrieval without a filter would find nothing now. Posted messages whose window is
// gone don't count, since Retrieve drops them, and neither do timers not yet due.
bool PlvQueueIdle()
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const ULONGLONG now = PlvMessageClock();
    std::lock_guard guard(q->lock);
    if (!q->incoming.empty() || !q->input.empty() || q->quit || q->waitingSenders > 0) return false;
    for (const MSG& m : q->posted)
        if (!m.hwnd || IsWindow(m.hwnd)) return false;
    for (const CTimer& t : q->timers)
        if (t.due <= now) return false;
    return !PlvNextPaintWindow(q->thread, nullptr);
}

void PlvWaitForQueue(DWORD milliseconds)
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    std::unique_lock lock(q->lock);
    // Waits without a condition, so it may return on any wake, at the timeout or for no reason.
    // Callers must look at the queue again afterwards.
    q->changed.wait_for(lock, std::chrono::milliseconds(milliseconds));
}

// The one way into a window's procedure from sending and dispatching. The procedure and the relay
// list are copied under the window lock and used after its release, because the code they call
// takes that lock itself.
LRESULT PlvCallWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    std::vector<HWND> relays;
    {
        std::lock_guard guard(PlvWindowLock());
        CWindow* w = PlvFindWindowLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
        if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE ||
            message == WM_KEYDOWN || message == WM_KEYUP)
            relays = w->relays;
    }
    bool eaten = false;
    for (HWND relay : relays) {
        if (!IsWindow(relay)) continue;
        MSG m{window, message, wParam, lParam, static_cast<DWORD>(PlvMessageClock()), PlvCursor(), 0};
        const LRESULT answer = SendMessageW(relay, kRelayEvent, 0, reinterpret_cast<LPARAM>(&m));
        // Only key presses and releases can be held back by a relay's answer; for mouse messages
        // it is ignored. The remaining relays still hear of an eaten key.
        if (answer && (message == WM_KEYDOWN || message == WM_KEYUP)) eaten = true;
    }
    // A relay may have destroyed the window, in which case the copied procedure must not be called
    // for it.
    if (!relays.empty() && !IsWindow(window)) return 0;
    if (eaten) return 0;
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// --- sending ----------------------------------------------------------------------------------

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD thread = 0;
    std::shared_ptr<CThreadQueue> target;
    {
        std::lock_guard guard(PlvWindowLock());
        CWindow* w = PlvFindWindowLocked(window);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = w->thread;
        target = w->queue;
    }
    // On the window's own thread a send is a plain nested call that passes by the queue and
    // whatever is posted in it.
    if (thread == 0 || thread == GetCurrentThreadId()) return PlvCallWindow(window, message, wParam, lParam);

    auto sent = std::make_shared<CSentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = PlvCurrentQueue();
    {
        std::lock_guard guard(target->lock);
        // Tested under the same lock as the push. Either EndQueue finds this send in the list and
        // fails it, or the send sees that the queue has ended.
        if (!target->alive) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        target->incoming.push_back(sent);
        ++target->waitingSenders;
    }
    target->changed.notify_all();
    CThreadQueue& me = *sent->sender;
    for (;;) {
        {
            std::unique_lock lock(me.lock);
            // Waits on this thread's own queue, which both Finish and new incoming sends notify.
            // If A sends to B and B's procedure sends back to A, A runs that send here; otherwise
            // both would wait for ever. Posted messages and input stay untouched meanwhile.
            me.changed.wait(lock, [&] { return sent->done || !me.incoming.empty(); });
            if (sent->done) break;
        }
        // Sends that reach this thread meanwhile run while it waits.
        PlvRunIncomingSends();
    }
    if (sent->failed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return sent->result;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure directly on the current thread, without relays or a change of thread.
    return proc ? proc(window, message, wParam, lParam) : 0;
}

BOOL InSendMessage()
{
    return PlvCurrentQueue()->inSendFromOtherThread > 0 ? TRUE : FALSE;
}

// --- posting ----------------------------------------------------------------------------------

namespace {

// Time and pointer position are stamped at posting, so GetMessageTime and GetMessagePos later tell
// of that moment, not of the retrieval.
BOOL PostTo(const std::shared_ptr<CThreadQueue>& q, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    {
        std::lock_guard guard(q->lock);
        if (!q->alive) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        q->posted.push_back(
            MSG{window, message, wParam, lParam, static_cast<DWORD>(PlvMessageClock()), PlvCursor(), 0});
    }
    q->changed.notify_all();
    return TRUE;
}

} // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // Without a window it becomes a message of the calling thread, which Retrieve hands out
        // for a null or -1 filter.
        if (!window) return PostTo(PlvCurrentQueue(), nullptr, message, wParam, lParam);
        std::shared_ptr<CThreadQueue> q;
        DWORD thread = 0;
        {
            std::lock_guard guard(PlvWindowLock());
            CWindow* w = PlvFindWindowLocked(window);
            if (!w) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            // The shared pointer keeps the queue alive after the window lock is released, even if
            // its thread ends now; PostTo then sees `alive` cleared.
            q = w->queue;
            thread = w->thread;
        }
        if (!q && thread == 0) q = PlvCurrentQueue(); // the desktop's messages stay with the caller
        if (!q) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return PostTo(q, window, message, wParam, lParam);
    });
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        std::shared_ptr<CThreadQueue> q;
        {
            CQueues& qs = Queues();
            std::lock_guard guard(qs.lock);
            if (auto it = qs.byThread.find(threadId); it != qs.byThread.end()) q = it->second.lock();
        }
        if (!q) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        return PostTo(q, nullptr, message, wParam, lParam);
    });
}

void PostQuitMessage(int exitCode)
{
    // Sets a mark instead of queuing a message, so the quit comes after what is already posted. A
    // second call replaces the exit code. The queue is the caller's own, so there is no sleeping
    // thread to notify.
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    std::lock_guard guard(q->lock);
    q->quit = true;
    q->quitCode = exitCode;
}

// --- retrieval --------------------------------------------------------------------------------

BOOL PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!message) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return Retrieve(message, window, filterMin, filterMax, remove) ? TRUE : FALSE;
    });
}

BOOL GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    // Three outcomes: TRUE for a message, FALSE for WM_QUIT and -1 for an error. As -1 is not
    // zero, callers must test for it separately.
    return PlvGuardLastError<BOOL>(-1, [&]() -> BOOL {
        if (!message) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        if (window && window != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(window)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return -1;
        }
        const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
        for (;;) {
            if (Retrieve(message, window, filterMin, filterMax, PM_REMOVE)) return message->message == WM_QUIT ? FALSE : TRUE;
            // Looks again under the lock, because something may have arrived after Retrieve gave
            // up. Senders and posters change the queue under the same lock, so from this check to
            // the wait nothing can slip by.
            std::unique_lock lock(q->lock);
            if (!q->incoming.empty() || !q->input.empty() || q->quit) continue;
            bool postedWaiting = false;
            for (const MSG& m : q->posted)
                if (WindowMatches(window, m.hwnd)) postedWaiting = true;
            if (postedWaiting) continue;
            // Sleep until something arrives, or until the next timer can be due (the clock may
            // also be moved on by another thread, which wakes every queue).
            ULONGLONG next = ~0ull;
            for (const CTimer& t : q->timers) next = std::min(next, t.due);
            const ULONGLONG now = PlvMessageClock();
            // A timer due at 250 with the clock at 100 gives 150 ms, one already due gives 0, one
            // far off or none at all gives a second. Under a frozen clock the wait takes real time
            // but brings no timer nearer; only PlvAdvanceMessageClock does.
            const auto waitFor = next == ~0ull ? std::chrono::milliseconds(1000)
                                               : std::chrono::milliseconds(next > now ? std::min<ULONGLONG>(next - now, 1000) : 0);
            q->changed.wait_for(lock, waitFor);
        }
    });
}

namespace {

// The character a key press makes on the US keyboard, or 0.
WCHAR KeyCharacter(UINT vk, bool shift, bool control, bool caps)
{
    if (vk >= 'A' && vk <= 'Z') {
        // Control turns letters into the codes 1 to 26, so Ctrl+C gives 3, whatever Shift and Caps
        // Lock say.
        if (control) return static_cast<WCHAR>(vk - 'A' + 1);
        // Key codes of letters equal the capitals, and adding 32 gives the small letter. Shift and
        // Caps Lock each give a capital and cancel out together.
        return static_cast<WCHAR>((shift != caps) ? vk : vk + 32);
    }
    if (control) return 0;
    if (vk >= '0' && vk <= '9') {
        static constexpr char16_t kShifted[] = u")!@#$%^&*(";
        // The digit is the index into the shifted row: Shift+2 gives kShifted[2], '@'.
        return shift ? kShifted[vk - '0'] : static_cast<WCHAR>(vk);
    }
    if (vk >= 0x60 && vk <= 0x69) return static_cast<WCHAR>(u'0' + (vk - 0x60)); // the number pad
    struct Oem
    {
        UINT vk;
        char16_t plain, shifted;
    };
    static constexpr Oem kOem[] = {{0xBA, u';', u':'}, {0xBB, u'=', u'+'}, {0xBC, u',', u'<'}, {0xBD, u'-', u'_'},
                                   {0xBE, u'.', u'>'}, {0xBF, u'/', u'?'}, {0xC0, u'`', u'~'}, {0xDB, u'[', u'{'},
                                   {0xDC, u'\\', u'|'}, {0xDD, u']', u'}'}, {0xDE, u'\'', u'"'}, {0x6A, u'*', u'*'},
                                   {0x6B, u'+', u'+'}, {0x6D, u'-', u'-'}, {0x6E, u'.', u'.'}, {0x6F, u'/', u'/'}};
    for (const Oem& o : kOem)
        if (o.vk == vk) return shift ? o.shifted : o.plain;
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

// F1 pressed makes no character but a help request (the system's WM_KEYF1, answered by
// DefWindowProcW with WM_HELP), which comes after the key itself.
constexpr UINT WM_KEYF1 = 0x004D;

// Turns a key press into a character message of its own and leaves the key message as it is. TRUE
// means that something was posted; keys without a character give FALSE.
BOOL TranslateMessage(const MSG* message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    const UINT vk = static_cast<UINT>(message->wParam);
    if (vk == VK_F1 && message->message == WM_KEYDOWN) return PostTo(q, message->hwnd, WM_KEYF1, 0, message->lParam);
    WCHAR c = 0;
    if (vk == VK_PACKET) {
        // Such a key brings its own character: TakeInput copied it from the input into lPrivate,
        // so the keyboard state plays no part.
        c = static_cast<WCHAR>(message->lPrivate);
    } else {
        const bool shift = (q->keys[VK_SHIFT] & 0x80) != 0;
        // For system keys a held Control is ignored, so a letter comes out as itself and not as a
        // control code.
        const bool control = (q->keys[VK_CONTROL] & 0x80) != 0 && message->message == WM_KEYDOWN;
        const bool caps = (q->keys[VK_CAPITAL] & 0x01) != 0;
        c = KeyCharacter(vk, shift, control, caps);
    }
    if (!c) return FALSE;
    const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // Retrieve serves posted messages before input, so the character arrives before the next key
    // press that is already waiting.
    return PostTo(q, message->hwnd, charMessage, c, message->lParam);
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (!message || !message->hwnd) return 0;
    if (message->message == WM_TIMER && message->lParam) {
        // Only a timer that exists calls its procedure: a posted WM_TIMER calls nothing.
        const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
        TIMERPROC proc = nullptr;
        {
            // Looked up under the lock but called after its release, since a timer procedure may
            // well call SetTimer or KillTimer, which take the same lock.
            std::lock_guard guard(q->lock);
            for (const CTimer& t : q->timers)
                if (t.window == message->hwnd && t.id == message->wParam &&
                    reinterpret_cast<LPARAM>(t.proc) == message->lParam)
                    proc = t.proc;
        }
        if (proc) proc(message->hwnd, WM_TIMER, message->wParam, static_cast<DWORD>(PlvMessageClock()));
        return 0;
    }
    DWORD thread = GetWindowThreadProcessId(message->hwnd, nullptr);
    if (thread != 0 && thread != GetCurrentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    return PlvCallWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

LONG GetMessageTime()
{
    return static_cast<LONG>(PlvCurrentQueue()->messageTime);
}

DWORD GetMessagePos()
{
    const POINT p = PlvCurrentQueue()->messagePoint;
    // Each coordinate is cut to 16 bits, so -5 becomes 0xFFFB. Callers must read the halves as
    // signed numbers.
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

// --- timers -----------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    return PlvGuardLastError<UINT_PTR>(0, [&]() -> UINT_PTR {
        const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
        // A timer lives in the calling thread's queue and fires from its retrieval, so its window
        // must belong to that thread.
        if (window && GetWindowThreadProcessId(window, nullptr) != q->thread) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (elapse < kMinTimerElapse) elapse = kMinTimerElapse;
        if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
        const ULONGLONG due = PlvMessageClock() + elapse;
        std::lock_guard guard(q->lock);
        if (!window) {
            const bool exists = std::any_of(q->timers.begin(), q->timers.end(),
                                            [&](const CTimer& t) { return !t.window && t.id == id; });
            // Without a window the given id counts only if such a timer already exists, which is
            // then replaced. Asking for 5 when there is none yields the next free number instead,
            // so callers must keep the returned id for KillTimer.
            if (!exists || id == 0) id = ++q->nextThreadTimer;
        }
        for (CTimer& t : q->timers)
            if (t.window == window && t.id == id) {
                // The same window and id replace the timer and start its interval afresh.
                t = CTimer{window, id, elapse, proc, due};
                // 0 would read as failure, so a window's timer with id 0 returns 1. It is still
                // stored under 0 and is killed with 0.
                return window ? (id ? id : 1) : id;
            }
        q->timers.push_back(CTimer{window, id, elapse, proc, due});
        return window ? (id ? id : 1) : id;
    });
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    const std::shared_ptr<CThreadQueue> q = PlvCurrentQueue();
    std::lock_guard guard(q->lock);
    // Both parts must match as stored: a timer set without a window is found with a null window
    // and the id SetTimer returned.
    const auto it = std::find_if(q->timers.begin(), q->timers.end(),
                                 [&](const CTimer& t) { return t.window == window && t.id == id; });
    if (it == q->timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    return TRUE;
}

ULONGLONG PlvMessageClock()
{
    CClock& c = Clock();
    // Taken inside a queue's lock by PostTo and others, so no queue lock may ever be requested
    // while this one is held.
    std::lock_guard guard(c.lock);
    return c.frozen ? c.frozenNow : GetTickCount64() + c.offset;
}

void PlvAdvanceMessageClock(DWORD milliseconds)
{
    {
        CClock& c = Clock();
        std::lock_guard guard(c.lock);
        if (c.frozen) c.frozenNow += milliseconds;
        else c.offset += milliseconds;
    }
    // Called after the clock's lock is released, because WakeAll takes the queues' locks. Sleepers
    // in GetMessageW then work out their timers against the new time.
    WakeAll();
}

UINT GetDoubleClickTime()
{
    return kDoubleClickTime;
}

int PlvPumpMessages()
{
    int count = 0;
    MSG m;
    // Never waits: the run ends when nothing can be retrieved at this moment of the clock, even if
    // timers are still to come.
    while (count < kMaxPumpedMessages && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // The quit was taken off the queue, so it is set again with the same code for the loop
            // around this one. It isn't counted.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        ++count;
        const HWND root = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        // Messages below a dialog go through its keyboard handling first. Those it uses up are not
        // translated or dispatched again, but they do count.
        if (root && PlvIsDialogWindow(root) && IsDialogMessageW(root, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return count;
}
