/*
 * Receives SNMP traps on a datagram socket and passes them to observers on a second thread. The
 * receive loop turns a datagram into a packet, wraps it in an ObserverEvent and posts it; the
 * invoker's loop takes events in order and calls the observers. Two semaphores bound the queue
 * between them, m_free_slots counting room and m_items counting queued events. The event owns the
 * packet and destroys it after delivery. Shutdown ends the receive loop before the invoker,
 * because the loop posts into it.
 */
#include "devcomm/session/TrapSession.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/logging/IPmcLogSession.h"
#include "devcomm/logging/IPmsTranslatorRegistry.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/RawPacket.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/pms_create.h"

#include "platform/threads.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

IPmcLogSession* Log() { return g_pmcSnmpLog.get(); }

unsigned long long Pointer(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)); }

constexpr size_t kReceiveBufferSize = 2048;
// Bounds one blocking receive, and so how long an idle receive loop takes to notice a cancel.
constexpr int kReceiveTimeoutMs = 1000;

} // namespace

ObserverEvent::~ObserverEvent()
{
    if (payload) payload->destroy();
}

// ---- ObserverInvoker ----

ObserverInvoker::ObserverInvoker() = default;

ObserverInvoker::~ObserverInvoker()
{
    // A delivery loop still running is ended through its own queue.
    const int state = get_state();
    if (state != kNotStarted && state != kFinished) {
        ObserverEvent* end = new (std::nothrow) ObserverEvent(ObserverEvent::kDestroy, nullptr);
        if (end) (void)post(end);
    }
    // The thread must be gone before the members below are torn down, since run uses them.
    end_thread();
    m_items.close();
    m_free_slots.close();
    m_observers.clear();
    // The events still queued go with their payloads, which they own.
    for (ObserverEvent* event : m_queue) delete event;
    m_queue.clear();
}

int ObserverInvoker::init()
{
    // Items start at 0 and slots at 200, matching an empty queue. A post takes a slot and adds an
    // item; run does the reverse.
    if (m_items.create(0, kQueueSize) != NPmcStatus::kOk ||
        m_free_slots.create(kQueueSize, kQueueSize) != NPmcStatus::kOk)
        return NPmcStatus::kFailed;
    return NPmcStatus::kOk;
}

int ObserverInvoker::attach(IPmsTrapObserver* observer)
{
    if (!observer) return NPmcStatus::kBadArgument;
    {
        CPmcLockGuard guard(m_observer_lock);
        try {
            // Duplicates are kept: an observer attached twice is called twice for each trap.
            m_observers.push_back(observer);
        } catch (const std::bad_alloc&) {
            return NPmcStatus::kNoMemory;
        }
    }
    Log()->log(NPmcLogLevel::kDebug, "[ObserverInvoker]: attach observer(0x%llx).", Pointer(observer));
    return NPmcStatus::kOk;
}

int ObserverInvoker::detach(IPmsTrapObserver* observer)
{
    if (!observer) return NPmcStatus::kBadArgument;
    {
        CPmcLockGuard guard(m_observer_lock);
        // Removes all entries of the observer at once: from {a, b, b}, detaching b leaves {a}. An
        // observer that was not attached is no error.
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    }
    Log()->log(NPmcLogLevel::kDebug, "[ObserverInvoker]: detach observer(0x%llx).", Pointer(observer));
    return NPmcStatus::kOk;
}

int ObserverInvoker::post(ObserverEvent* event)
{
    if (!event) return NPmcStatus::kBadArgument;
    // Blocks while 200 events are queued. The wait comes before the queue lock, which run needs in
    // order to free a slot.
    if (m_free_slots.wait(INFINITE) != 0) {
        delete event;
        return NPmcStatus::kFailed;
    }
    {
        CPmcLockGuard guard(m_queue_lock);
        try {
            m_queue.push_back(event);
        } catch (const std::bad_alloc&) {
            delete event;
            // Gives back the slot taken above; otherwise each failed push would shrink the queue
            // by one for good.
            m_free_slots.release(1);
            return NPmcStatus::kFailed;
        }
        ++m_count;
    }
    // Released only after the push, so that a woken run finds the event in the queue.
    return m_items.release(1) ? NPmcStatus::kOk : NPmcStatus::kFailed;
}

void ObserverInvoker::deliver(IPmsSnmpPacket* trap)
{
    // The round runs over a copy, so that an observer may attach or detach during its call; the
    // lock (which the delivery thread may take again) makes a detach from elsewhere wait.
    CPmcLockGuard guard(m_observer_lock);
    std::vector<IPmsTrapObserver*> round;
    try {
        round = m_observers;
    } catch (const std::bad_alloc&) {
        return;
    }
    for (IPmsTrapObserver* observer : round) {
        // Checked against the live list, because an earlier observer of this round may have
        // detached this one. With {a, b, c}, if a detaches b, b is skipped and c is still called.
        // One attached during the round is not in the copy and waits for the next trap.
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
        observer->on_trap(trap);
    }
}

void ObserverInvoker::run()
{
    CPmcTraceScope trace(g_pmcSnmpLog, "ObserverInvoker::run");
    for (;;) {
        // A failed wait took nothing: there is no queue to serve any more.
        if (m_items.wait(INFINITE) != 0) return;
        ObserverEvent* event = nullptr;
        {
            CPmcLockGuard guard(m_queue_lock);
            if (!m_queue.empty()) {
                event = m_queue.front();
                m_queue.pop_front();
                --m_count;
            }
        }
        // Freed before delivery, so a slow observer holds no slot: 200 events can wait while one
        // more is being delivered.
        m_free_slots.release(1);
        if (!event) continue;
        std::unique_ptr<ObserverEvent> owned(event);
        // Seen only after an event is taken, so a cancel alone does not wake a loop waiting on an
        // empty queue; the destructors post kDestroy for that.
        if (is_canceled()) {
            Log()->log(NPmcLogLevel::kInformation, "[ObserverInvoker]: canceled.");
            return;
        }
        switch (event->kind) {
        // Queued like any other event, so traps posted earlier are delivered first unless the
        // thread is canceled.
        case ObserverEvent::kDestroy:
            Log()->log(NPmcLogLevel::kDebug, "[ObserverInvoker]: accept kDestroy.");
            return;
        case ObserverEvent::kFireTrap:
            Log()->log(NPmcLogLevel::kDebug, "[ObserverInvoker]: accept kFireTrap.");
            if (event->payload) deliver(event->payload);
            break;
        default:
            // Dropped: a library never ends the program that loaded it.
            Log()->log(NPmcLogLevel::kDebug, "[ObserverInvoker]: unknown request.");
            break;
        }
    }
}

// ---- TrapSession ----

TrapSession* TrapSession::create(IPmcNetworkAddress::EProtocol protocol, USHORT port, int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    // The deleter calls destroy, so each early return below runs the destructor on a half-built
    // session; that is why it tests m_invoker and m_socket for null.
    std::unique_ptr<TrapSession, void (*)(TrapSession*)> session(new (std::nothrow) TrapSession,
                                                                 [](TrapSession* s) { s->destroy(); });
    if (!session) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    *status = pmc_create_datagram_socket(protocol, port, &session->m_socket);
    if (*status != NPmcStatus::kOk) return nullptr;
    session->m_invoker = new (std::nothrow) ObserverInvoker;
    if (!session->m_invoker) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    if (session->m_invoker->init() != NPmcStatus::kOk ||
        session->m_invoker->create_thread(nullptr, 0) != NPmcStatus::kOk) {
        *status = NPmcStatus::kFailed;
        return nullptr;
    }
    session->m_invoker->start();
    // Only created here, not started: the caller attaches observers first and then calls start.
    if (session->create_thread(nullptr, 0) != NPmcStatus::kOk) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    *status = NPmcStatus::kOk;
    return session.release();
}

TrapSession::~TrapSession()
{
    // The receive loop uses the socket and the invoker: it ends before either goes.
    cancel();
    // The invoker must still be serving its queue here: the receive thread may be blocked in post
    // on a full queue and goes on only when a slot comes free.
    end_thread();
    if (m_invoker) {
        if (m_invoker->get_state() != kNotStarted) {
            ObserverEvent* end = new (std::nothrow) ObserverEvent(ObserverEvent::kDestroy, nullptr);
            if (end) (void)m_invoker->post(end);
            // Traps queued before the end event are still delivered during this join, so an
            // attached observer must stay alive until it returns.
            m_invoker->join();
        }
        m_invoker->destroy();
    }
    if (m_socket) m_socket->release();
}

int TrapSession::fill_socket_address(SOCKADDR_STORAGE* socket_address, const IPmcNetworkAddress* address)
{
    if (!socket_address || !m_socket) return NPmcStatus::kBadArgument;
    return m_socket->fill_socket_address(socket_address, address) ? NPmcStatus::kOk : NPmcStatus::kBadArgument;
}

int TrapSession::attach(IPmsTrapObserver* observer)
{
    if (!observer) return NPmcStatus::kBadArgument;
    return m_invoker->attach(observer);
}

int TrapSession::detach(IPmsTrapObserver* observer)
{
    if (!observer) return NPmcStatus::kBadArgument;
    return m_invoker->detach(observer);
}

IPmsSnmpPacket* TrapSession::receive_trap(int timeout_ms)
{
    auto* buffer = static_cast<unsigned char*>(std::malloc(kReceiveBufferSize));
    if (!buffer) return nullptr;
    int received = 0;
    IPmcNetworkAddress* source = nullptr;
    // A negative count is refused before the cast to size_t below, which would turn it into a huge
    // length.
    if (m_socket->receive(buffer, kReceiveBufferSize, timeout_ms, &received, &source) != NPmcStatus::kOk ||
        received < 0) {
        std::free(buffer);
        if (source) source->release();
        return nullptr;
    }
    std::unique_ptr<IPmcNetworkAddress, void (*)(IPmcNetworkAddress*)> sender(source,
                                                                               [](IPmcNetworkAddress* a) { a->release(); });
    IPmsSnmpPacket* packet = read_trap(buffer, static_cast<size_t>(received), sender.get());
    std::free(buffer);
    return packet;
}

IPmsSnmpPacket* TrapSession::read_trap(const unsigned char* bytes, size_t length, const IPmcNetworkAddress* sender)
{
    if (!bytes || !sender) return nullptr;
    // The raw packet holds a copy of exactly what arrived.
    auto* exact = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    // An empty datagram still gets one byte, because malloc(0) may return null and would pass for
    // a lack of memory.
    if (!exact) return nullptr;
    if (length) std::memcpy(exact, bytes, length);
    RawPacket* raw = pmc_create_raw_packet(nullptr);
    if (!raw) {
        std::free(exact);
        return nullptr;
    }
    raw->attach(exact, length, RawPacket::kCHeap);
    IPmsSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    int status = packet ? pms_get_translator_registry()->decode_packet(raw, packet, 0) : NPmcStatus::kNoMemory;
    raw->destroy();
    // Only traps are delivered: anything else sent to the port is no business of the observers.
    if (status == NPmcStatus::kOk &&
        (!packet->get_pdu() || packet->get_pdu()->get_type() != NPmsPduType::kTrap || !packet->get_target()))
        status = NPmcStatus::kMalformed;
    // While status is kOk the packet and its target are not null: the steps above turned either
    // case into an error.
    if (status == NPmcStatus::kOk) status = packet->get_target()->set_address(sender);
    if (status != NPmcStatus::kOk) {
        if (packet) packet->destroy();
        return nullptr;
    }
    return packet;
}

void TrapSession::run()
{
    CPmcTraceScope trace(g_pmcSnmpLog, "TrapSession::run");
    IPmsSnmpPacket* trap = receive_trap(kReceiveTimeoutMs);
    // Tested after a receive, so a trap may be in hand when the cancel is seen; it is destroyed
    // after the loop instead of posted.
    while (!is_canceled()) {
        if (trap) {
            Log()->log(NPmcLogLevel::kInformation, "[TrapSession]: receive packet(0x%llx).", Pointer(trap));
            ObserverEvent* event = new (std::nothrow) ObserverEvent(ObserverEvent::kFireTrap, trap);
            // post takes over the event and its trap even when it fails. Only when no event could
            // be made does the trap still belong to this loop.
            if (event)
                (void)m_invoker->post(event);
            else
                trap->destroy();
        }
        trap = receive_trap(kReceiveTimeoutMs);
    }
    if (trap) trap->destroy();
    Log()->log(NPmcLogLevel::kInformation, "[TrapSession]: canceled.");
}
