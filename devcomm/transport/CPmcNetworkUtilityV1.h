#pragma once
// The IPv4-only network utility service, over the Winsock 1.1 functions, for a socket library
// without the protocol-independent name functions: IPv4 and IPX texts. Each operation runs
// inside its own Winsock 1.1 start-up; the per-thread entries of the 1.1 functions are copied
// before the next such call.

#include "devcomm/transport/CPmcNetworkUtilityCommon.h"

class CPmcNetworkUtilityV1 final : public CPmcNetworkUtilityCommon
{
public:
    int to_numeric_text(const char* text, CPmcByteString** out) override;
    int protocol_of(const char* text, EProtocol* out) override;
    int resolve(const char* name, IPmcNetworkAddressList** out) override;
    int reverse_lookup(const char* text, CPmcByteString** out) override;
    int get_local_address(EProtocol protocol, IPmcNetworkAddress** out) override;
    int get_service_port(const char* service, EProtocol protocol, USHORT* out) override;
};
