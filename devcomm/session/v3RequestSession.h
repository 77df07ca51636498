#pragma once
// The request session of SNMPv3.

#include "devcomm/session/IPmsSession.h"

class EngineTargetList;

// Serves user-based targets (kind 1, SNMPv3) through Net-SNMP's library: the request builder
// opens a library session for the target and makes the library PDU, the library secures, sends
// and retries it, and the answer reader writes the answer back into the caller's PDU and
// target. Every public operation holds the library for its whole length
// (CPmcNetSnmpOperation): it starts from the library's initial state and leaves nothing in it,
// but inside a keep of the thread (NetSnmpLibraryState.h), which holds the library from the
// first request to the keep's end. Every message goes to the "snmp" log.
//
// The wait for an answer is the session's own, over the library's single-session send,
// select-information, read and time-out calls: only an answer from the target's own address and
// port is taken (a copy from anyone else is dropped and the wait goes on). A broadcast probe
// takes every device that answers from the port asked, each address once and at most
// kPmcMaxAnswers of them (the newest kept); a probe sent that way to one device's own address
// takes that device only, and its first answer ends the wait. The engines found are then asked
// all at once: their requests end together, at most (retries + 2) time-outs after they went
// (the tries, and one more for a time-window report, which the library answers by sending
// again), so a whole broadcast lasts at most its probe's tries and that.
//
// Statuses: 0; -2 a null argument, a target without SNMPv3 part in a broadcast, the library's
// refusals of a request; -3 memory; -5 a community target; -10 the cryptographic provider is
// missing; -203 no answer in any try; -204 neither an answer nor an error, or the receive and
// engine errors; -205 the send failed; -206 a target that allows no try (retries below 0: nothing
// is sent); -214 the agent refused the user, its keys or its level; -250 an answer that does not
// parse or decrypt; -200 the library's other failures. A broadcast nobody answers is no failure:
// 0 and an empty list, and a device that answers with -203, -204, -214 or -250 is left out.
class v3RequestSession final : public IPmsSession
{
public:
    // A new session, or null with -3 in *status (which may be null).
    static v3RequestSession* make(int* status);

    void destroy() override;
    int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) override;
    int send_sync(IPmsSnmpPacket* packet) override;
    int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) override;
    int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) override;

    // One request inside an operation that holds the library.
    int send_sync_internal(IPmsPdu* pdu, IPmsSnmpTarget* target);
    // The engines that answer a probe sent to the target's (broadcast) address within its
    // time-out and retries, appended to `engines` (one per address, at most kPmcMaxAnswers, the
    // newest, in the order found); 0 also when none answers.
    // Inside an operation that holds the library.
    int get_engine_id_broad_cast(IPmsSnmpTarget* target, EngineTargetList* engines);

private:
    v3RequestSession() = default;
    ~v3RequestSession() = default;
    v3RequestSession(const v3RequestSession&) = delete;
    v3RequestSession& operator=(const v3RequestSession&) = delete;
};
