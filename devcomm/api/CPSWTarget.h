#pragma once
// The printer that the device option and status objects talk to, and how a get-data client is
// bound to it.

#include "devcomm/snmp/IPmcGetData.h"
#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/types.h"

#include <cstddef>

class IPSWPluginUSM;

struct CPSWTarget
{
    static constexpr size_t kAddressSize = 64;

    // The address text (at most 63 characters, else -2, logged for the function `where`), the
    // protocol (IPv4 and IPv6 on port 161, IPX on 36879; any other -2), the time-out of one try
    // in milliseconds, the retries and the maximum message size of every client, and the
    // version selector and SNMPv3 settings of the plug-in (null: -2). No SNMP traffic.
    LONG Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* plugin, ULONG timeout,
              ULONG retries, ULONG max_size, const char* where);
    // A get-data client bound to the target into *client (the caller's, ended by its
    // `destroy`), with the community when it is not null; its failing steps are logged for the
    // function `where` (" Fail" after the step's name when `fail` is set). With
    // `checkProtocol` the address text's protocol must be the stored one (-2 otherwise).
    LONG OpenClient(const char* where, bool fail, bool checkProtocol, const char* community,
                    IPmcGetData** client) const;

    // The plug-in's SNMPv3 settings as a client takes them: its texts lent, its numbers copied.
    static PmcSnmpV3ParameterBlock SettingsOf(const IPSWPluginUSM* plugin);
    // The SNMP port of a protocol: 36879 for IPX, else 161.
    static USHORT PortOf(IPmcNetworkAddress::EProtocol protocol);

    IPmcNetworkAddress::EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    char address[kAddressSize] = {};
    USHORT port = 0;
    ULONG timeout = 0;
    ULONG retries = 0;
    ULONG maxSize = 0;
    INT32 version = 0;
    // The plug-in's SNMPv3 settings: its texts (lent) and its numbers (copied).
    PmcSnmpV3ParameterBlock v3;
};
