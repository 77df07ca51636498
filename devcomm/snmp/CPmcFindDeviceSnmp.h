/*
 * Declares a client that is made by a factory and ended by `destroy`. Constructor and destructor
 * are private and the factory is a friend, so other code can neither put one on the stack nor
 * delete it directly. Address, community and names gather in the core member, which the broadcast
 * then reads.
 */
#pragma once
// The find-device client (see IPmcFindDeviceSnmp).

#include "devcomm/snmp/CPmcSnmpClientCore.h"
#include "devcomm/snmp/IPmcFindDeviceSnmp.h"

// Made by pmc_create_find_device_snmp; each broadcast makes its own session dispatcher.
class CPmcFindDeviceSnmp final : public IPmcFindDeviceSnmp
{
public:
    void destroy() override;
    int set_community(const char* text) override;
    int init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
             const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries, ULONG max_size) override;
    int add_oid_string(const char* oid) override;
    int send_broad_cast(IPmsSnmpPacketList** answers) override;
    int get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol) override;

private:
    friend IPmcFindDeviceSnmp* pmc_create_find_device_snmp(int* status);
    CPmcFindDeviceSnmp() = default;
    ~CPmcFindDeviceSnmp() override = default;

    CPmcSnmpClientCore m_core;
};
