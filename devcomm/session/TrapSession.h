#pragma once
// A listener for SNMPv1 traps: a trap session owns a datagram socket and a receive thread that
// decodes every trap arriving on its local port, and an observer invoker, a second thread that
// hands each trap, in order, to every attached observer through a queue of at most 200 events.
// A flood of traps blocks only the receive thread, on the full queue.
//
// Use: create the session (its invoker runs at once), attach observers, `start` it; to stop,
// `cancel` it (its receive loop sees that within a second) and destroy it. Destroying it also
// works without `start` or `cancel`: it ends its own thread first, then the invoker's, then
// releases the socket.
//
// Each trap's packet carries the decoded PDU (enterprise, agent-address field, generic and
// specific code as the codec's library form, time stamp, bindings) and as its target's address
// the sender's address as the kernel reported it. Observers are called on the delivery thread;
// one may attach or detach itself or another during its call (a detached observer is not called
// again, even in the round under way, and a detach from another thread waits for the round
// to end, after which the observer can be freed). Messages go to the "snmp" log.

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/session/WorkerThread.h"
#include "devcomm/transport/DataGramSocket.h"

#include <deque>
#include <vector>

class IPmsSnmpPacket;

// What an observer of traps implements: called with each trap, which it borrows for the call.
class IPmsTrapObserver
{
public:
    virtual void on_trap(IPmsSnmpPacket* trap) = 0;

protected:
    ~IPmsTrapObserver() = default;
};

// One item of the invoker's queue; owns its payload.
struct ObserverEvent
{
    enum EKind
    {
        kDestroy = 0,
        kFireTrap = 1,
    };
    ObserverEvent(int kind_, IPmsSnmpPacket* payload_) : kind(kind_), payload(payload_) {}
    ObserverEvent(const ObserverEvent&) = delete;
    ObserverEvent& operator=(const ObserverEvent&) = delete;
    ~ObserverEvent();

    int kind;
    IPmsSnmpPacket* payload;
};

class ObserverInvoker final : public WorkerThread
{
public:
    static constexpr LONG kQueueSize = 200;

    ObserverInvoker();
    ~ObserverInvoker() override;

    // -1 when the semaphores cannot be made.
    int init();
    // -2 for null, else 0.
    int attach(IPmsTrapObserver* observer);
    int detach(IPmsTrapObserver* observer);
    // Takes the event: waits without limit for a free slot and queues it; -1 (the event freed)
    // when the wait or the release fails.
    int post(ObserverEvent* event);
    void run() override;

private:
    void deliver(IPmsSnmpPacket* trap);

    CPmcCriticalSection m_queue_lock;
    std::deque<ObserverEvent*> m_queue;
    size_t m_count = 0;
    CPmcCriticalSection m_observer_lock;
    std::vector<IPmsTrapObserver*> m_observers;
    Semaphore m_items;
    Semaphore m_free_slots;
};

class TrapSession final : public WorkerThread
{
public:
    // A session listening on `port` of `protocol` (1 IPv4, 2 IPX or 4 IPv6, the kinds a datagram
    // socket is made for), its invoker running; null with *status (may be null): the socket's
    // status when it cannot be opened (-2 for another protocol), -1 when the invoker's thread
    // cannot be had, -3 when memory or the session's own thread cannot. Nothing survives a
    // failure.
    static TrapSession* create(IPmcNetworkAddress::EProtocol protocol, USHORT port, int* status);
    ~TrapSession() override;

    // The socket's system form of `address`: 0, or -2 for a null buffer or an address the
    // socket's kind cannot hold.
    int fill_socket_address(SOCKADDR_STORAGE* socket_address, const IPmcNetworkAddress* address);
    int attach(IPmsTrapObserver* observer);
    int detach(IPmsTrapObserver* observer);
    // The bound local address of the socket, owned by the session.
    IPmcNetworkAddress* get_bound_address() { return m_socket ? m_socket->get_bound_address() : nullptr; }
    void run() override;

    // The trap of one datagram (its `length` bytes, as they arrived from `sender`): a new packet
    // (the caller's) with the decoded PDU and the sender as its target's address, or null for a
    // datagram that is no whole trap message.
    static IPmsSnmpPacket* read_trap(const unsigned char* bytes, size_t length, const IPmcNetworkAddress* sender);

private:
    TrapSession() = default;
    // One trap from the socket within `timeout_ms`, or null.
    IPmsSnmpPacket* receive_trap(int timeout_ms);

    DataGramSocket* m_socket = nullptr;
    ObserverInvoker* m_invoker = nullptr;
};
