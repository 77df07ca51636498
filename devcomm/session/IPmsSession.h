#pragma once
// The session interface: one SNMP exchange of a version family on the caller's thread.

class IPmsPdu;
class IPmsSnmpPacket;
class IPmsSnmpTarget;
template <class T> class IPmcOwningList;
using IPmsSnmpPacketList = IPmcOwningList<IPmsSnmpPacket>;

// Implemented by the v1/v2c request session and the SNMPv3 session; a session dispatcher picks
// one by the target's kind and version. Every operation blocks for at most (retries + 1) x
// time-out per request (longer when a request is split) and returns a signed status, 0 for
// success. A session serves one call at a time.
class IPmsSession
{
public:
    virtual void destroy() = 0;
    // Sends the PDU to the target's address and writes the answer into the same PDU.
    virtual int send_sync(IPmsPdu* pdu, IPmsSnmpTarget* target) = 0;
    // The same for a packet that carries the PDU and the target (both stay the packet's).
    virtual int send_sync(IPmsSnmpPacket* packet) = 0;
    virtual int send_broad_cast_sync(IPmsSnmpPacket* packet, IPmsSnmpPacketList** answers) = 0;
    // Sends once to the target's (broadcast) address and collects every answer within the
    // time-out as a new packet; *answers (the caller's) gets the list, possibly empty.
    virtual int send_broad_cast_sync(IPmsPdu* pdu, IPmsSnmpTarget* target, IPmsSnmpPacketList** answers) = 0;

protected:
    ~IPmsSession() = default;
};
