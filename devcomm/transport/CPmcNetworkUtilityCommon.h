#pragma once
// The operations of the network utility service that describe this computer rather than a
// name (source address, transport availability, interface count and the adapter look-ups),
// shared by both implementations. They read the adapter lists of IP Helper
// (devcomm/transport/CPmcAdapterTable.h) and fall back to a throw-away datagram socket where
// those cannot answer.

#include "devcomm/transport/IPmcNetworkUtility.h"

class CPmcNetworkUtilityCommon : public IPmcNetworkUtility
{
public:
    int get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out) override;
    int is_transport_available(EProtocol protocol, bool* out) override;
    int count_interfaces(EProtocol protocol, int* out) override;
    int get_mac_address(EProtocol protocol, const char* text, CPmcByteString** out) override;
    int is_local_mac_address(const char* text, bool* out) override;
};
