#pragma once
// The protocol-independent network utility service, over getaddrinfo and getnameinfo: IPv4,
// IPv6 and IPX texts. Each operation runs inside its own Winsock 2.2 start-up.

#include "devcomm/transport/CPmcNetworkUtilityCommon.h"

class CPmcNetworkUtilityV2 final : public CPmcNetworkUtilityCommon
{
public:
    int to_numeric_text(const char* text, CPmcByteString** out) override;
    int protocol_of(const char* text, EProtocol* out) override;
    int resolve(const char* name, IPmcNetworkAddressList** out) override;
    int reverse_lookup(const char* text, CPmcByteString** out) override;
    int get_local_address(EProtocol protocol, IPmcNetworkAddress** out) override;
    int get_service_port(const char* service, EProtocol protocol, USHORT* out) override;
};
