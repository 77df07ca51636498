/*
 * Routes each send to one of two sessions, chosen by the kind and version of the request's target
 * and made on first use. The public sends check their pointers, ask SessionFor for the session and
 * return its status unchanged, so a failed lookup stops there. The two atomic slots are the shared
 * state: once filled, a slot keeps its session until the destructor destroys it.
 */
#include "devcomm/session/SessionDispatcher.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/session/RequestSession.h"
#include "devcomm/session/v3RequestSession.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"

#include <new>

SessionDispatcher* pmc_create_session_dispatcher(int* status)
{
    SessionDispatcher* dispatcher = new (std::nothrow) SessionDispatcher;
    if (status) *status = dispatcher ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return dispatcher;
}

SessionDispatcher::~SessionDispatcher()
{
    if (IPmsSession* s = m_requestSession.load()) s->destroy();
    if (IPmsSession* s = m_v3Session.load()) s->destroy();
}

void SessionDispatcher::destroy()
{
    delete this;
}

int SessionDispatcher::SessionFor(const IPmsSnmpTarget* target, IPmsSession** session)
{
    *session = nullptr;
    // Not checked for null here: the public sends refuse a null target first.
    const int kind = target->get_kind();
    const int version = target->get_version();
    std::atomic<IPmsSession*>* slot = nullptr;
    // Kind and version must agree: kind 1 with version 1 matches neither branch and gives
    // kBadArgument, with *session already null.
    if (kind == 0 && (version == NPmsVersion::kV1 || version == NPmsVersion::kV2c))
        slot = &m_requestSession;
    else if (kind == 1 && version == NPmsVersion::kV3)
        slot = &m_v3Session;
    else
        return NPmcStatus::kBadArgument;
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees the pointer also sees a fully built session.
    if (IPmsSession* made = slot->load(std::memory_order_acquire)) {
        *session = made;
        return NPmcStatus::kOk;
    }
    CPmcLockGuard guard(m_lock);
    // Read again under the lock: another thread may have filled the slot since the first load, and
    // a second session would overwrite and leak the first.
    IPmsSession* made = slot->load(std::memory_order_acquire);
    if (!made) {
        int status = NPmcStatus::kOk;
        if (slot == &m_v3Session)
            made = v3RequestSession::make(&status);
        else
            made = RequestSession::make(&status);
        // The slot stays null, so the next call tries again.
        if (!made) return status;
        slot->store(made, std::memory_order_release);
    }
    *session = made;
    return NPmcStatus::kOk;
}

int SessionDispatcher::send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (!pdu || !target) return NPmcStatus::kBadArgument;
    IPmsSession* session = nullptr;
    const int status = SessionFor(target, &session);
    return status != NPmcStatus::kOk ? status : session->send_sync(pdu, target);
}

int SessionDispatcher::send_sync(IPmsSnmpPacket* packet)
{
    if (!packet || !packet->get_target()) return NPmcStatus::kBadArgument;
    IPmsSession* session = nullptr;
    const int status = SessionFor(packet->get_target(), &session);
    return status != NPmcStatus::kOk ? status : session->send_sync(packet);
}

int SessionDispatcher::send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers)
{
    if (!packet || !packet->get_target() || !answers) return NPmcStatus::kBadArgument;
    IPmsSession* session = nullptr;
    const int status = SessionFor(packet->get_target(), &session);
    return status != NPmcStatus::kOk ? status : session->send_broad_cast_sync(packet, answers);
}

int SessionDispatcher::send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target,
                                            IPmsSnmpPacketList** answers)
{
    // Opened before the argument check, so refused calls are traced too.
    CPmcTraceScope trace(g_pmcSnmpLog, "SessionDispatcher::send_broad_cast_sync");
    if (!pdu || !target || !answers) return NPmcStatus::kBadArgument;
    IPmsSession* session = nullptr;
    const int status = SessionFor(target, &session);
    return status != NPmcStatus::kOk ? status : session->send_broad_cast_sync(pdu, target, answers);
}
