#pragma once
// The process's one network utility service behind free functions, one for every operation
// of devcomm/transport/IPmcNetworkUtility.h with the same name, arguments and statuses.
//
// The service is made at the first call, under one critical section, and kept until the
// library is unloaded: the protocol-independent implementation when the socket table has the
// extended name functions (NPmcSocketAPI::is_extended), otherwise the IPv4-only one. A call
// returns -3 when the service cannot be made. Tests start afresh with the process state
// (platform/reset.h).

#include "devcomm/transport/IPmcNetworkUtility.h"

namespace NPmcNetworkUtility {

using EProtocol = IPmcNetworkAddress::EProtocol;

// The service, made if needed; null with -3 in *status (which may be null).
IPmcNetworkUtility* instance(int* status);

int to_numeric_text(const char* text, CPmcByteString** out);
int protocol_of(const char* text, EProtocol* out);
int resolve(const char* name, IPmcNetworkAddressList** out);
int reverse_lookup(const char* text, CPmcByteString** out);
int get_local_address(EProtocol protocol, IPmcNetworkAddress** out);
int get_service_port(const char* service, EProtocol protocol, USHORT* out);
int get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out);
int is_transport_available(EProtocol protocol, bool* out);
int count_interfaces(EProtocol protocol, int* out);
int get_mac_address(EProtocol protocol, const char* text, CPmcByteString** out);
int is_local_mac_address(const char* text, bool* out);
int is_numeric_text(const char* text, bool* out);
int equal_texts(const char* a, const char* b, bool* out);

} // namespace NPmcNetworkUtility
