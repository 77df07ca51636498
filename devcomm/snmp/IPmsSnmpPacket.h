#pragma once
// SNMP packets: one PDU with its target, and the owning list of packets.

#include "devcomm/snmp/IPmcOwningList.h"

class IPmsPdu;
class IPmsSnmpTarget;

// A packet owns its PDU and its target, each possibly absent; the set operations destroy what
// they replace, the take operations hand over. Made by pms_create_snmp_packet. No lock.
class IPmsSnmpPacket
{
public:
    virtual void destroy() = 0;
    // Clones of whichever of the target and the PDU are present; a failing clone's status with
    // null.
    virtual IPmsSnmpPacket* clone(int* status) const = 0;
    // PDUs both absent or equal, targets both absent or equal.
    virtual bool equals(const IPmsSnmpPacket* other) const = 0;
    virtual void set_target(IPmsSnmpTarget* target) = 0;
    virtual void set_pdu(IPmsPdu* pdu) = 0;
    virtual IPmsSnmpTarget* take_target() = 0;
    virtual IPmsPdu* take_pdu() = 0;
    virtual IPmsSnmpTarget* get_target() const = 0;
    virtual IPmsPdu* get_pdu() const = 0;

protected:
    ~IPmsSnmpPacket() = default;
};

// The answers of a broadcast: an owning list of packets (pms_create_snmp_packet_list).
using IPmsSnmpPacketList = IPmcOwningList<IPmsSnmpPacket>;
