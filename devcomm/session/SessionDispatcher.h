#pragma once
// The session dispatcher: every SNMP exchange of the library passes through one.

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/session/IPmsSession.h"

#include <atomic>

// Hands a request to the session that serves its target: a community target (kind 0) of
// version 0 or 1 goes to the v1/v2c request session, a user-based target (kind 1) of version 2
// to the SNMPv3 session; every other pair gives -2. Each session is made at its first use
// (double-checked under the dispatcher's lock, which guards nothing else) and owned by the
// dispatcher.
//
// Statuses: those of the session; -2 for a null argument or a pair no session serves; -3 when
// the session cannot be made (the slot stays empty). Made by pmc_create_session_dispatcher,
// ended by `destroy`. A dispatcher serves one call at a time; the clients make one per request
// operation.
class SessionDispatcher
{
public:
    void destroy();
    int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target);
    int send_sync(IPmsSnmpPacket* packet);
    int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers);
    int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers);

private:
    friend SessionDispatcher* pmc_create_session_dispatcher(int* status);
    SessionDispatcher() = default;
    ~SessionDispatcher();
    SessionDispatcher(const SessionDispatcher&) = delete;
    SessionDispatcher& operator=(const SessionDispatcher&) = delete;

    // The session for the target's kind and version into *session.
    int SessionFor(const IPmsSnmpTarget* target, IPmsSession** session);

    CPmcCriticalSection m_lock;
    std::atomic<IPmsSession*> m_requestSession{nullptr};
    std::atomic<IPmsSession*> m_v3Session{nullptr};
};

// A new dispatcher with both slots empty; null with -3 in *status (which may be null).
SessionDispatcher* pmc_create_session_dispatcher(int* status);
