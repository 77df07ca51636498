#pragma once
// What the get-data and find-device clients share: the request PDU, the targets, the printer's
// address, the community and the version selector, with their `init`.

#include "devcomm/snmp/IPmcGetData.h"

class IPmsCommunityTarget;
class IPmsSnmpTarget;
class IPmsUsmTarget;

class CPmcSnmpClientCore
{
public:
    // The community field holds at most this many characters and its terminating zero.
    static constexpr size_t kCommunitySize = 256;

    CPmcSnmpClientCore();
    ~CPmcSnmpClientCore();
    CPmcSnmpClientCore(const CPmcSnmpClientCore&) = delete;
    CPmcSnmpClientCore& operator=(const CPmcSnmpClientCore&) = delete;

    // See IPmcGetData.
    int set_community(const char* text);
    int init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
             const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries, ULONG max_size);
    int add_oid_string(const char* oid, bool append_instance);
    int add_oid_string(const char* oid, const char* instance, int value);
    static int get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol);

    // The request PDU, null before `init`.
    IPmsPdu* pdu() const { return m_pdu; }
    // The SNMPv3 target for selector 2, else the community target; null before `init`.
    IPmsSnmpTarget* target() const;

private:
    IPmsPdu* m_pdu = nullptr;
    IPmsCommunityTarget* m_communityTarget = nullptr;
    IPmsUsmTarget* m_usmTarget = nullptr;
    IPmcNetworkAddress* m_address = nullptr;
    char m_community[kCommunitySize] = {};
    int m_version = -1;
    bool m_communityRefused = false; // the last set_community was refused
};
