#pragma once
// The find-device client: one GetRequest to a broadcast or multicast address, and every
// printer that answers it.

#include "devcomm/snmp/IPmcGetData.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"

// Bound like the get-data client (the same `init`, community and statuses), with a broadcast
// in place of the get and set requests. Calling order: pmc_create_find_device_snmp,
// optionally set_community, init with the broadcast address, add_oid_string for each
// variable, send_broad_cast, destroy. One thread at a time.
class IPmcFindDeviceSnmp
{
public:
    virtual void destroy() = 0;
    // As IPmcGetData::set_community.
    virtual int set_community(const char* text) = 0;
    // As IPmcGetData::init.
    virtual int init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
                     const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries,
                     ULONG max_size) = 0;
    // Adds a binding of the name with the sub-identifier 0 appended (always) and a NULL value.
    virtual int add_oid_string(const char* oid) = 0;
    // Sends the request once to the bound address as a GetRequest and collects, within the
    // time-out of each try, the first answer of every device: one packet per device with its
    // answer PDU and a target that carries the sender's address. *answers (the caller's) gets
    // the list, empty when nobody answered (still 0); on a failure it is not touched.
    virtual int send_broad_cast(IPmsSnmpPacketList** answers) = 0;
    // As IPmcGetData::get_protocol_of.
    virtual int get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol) = 0;

protected:
    virtual ~IPmcFindDeviceSnmp() = default;
};

// A new client, or null; *status (may be null) gets 0 or -3.
IPmcFindDeviceSnmp* pmc_create_find_device_snmp(int* status);
