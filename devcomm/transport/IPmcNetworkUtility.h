#pragma once
// The network utility service: what the library asks about address texts, names and this
// computer.
//
// Statuses: 0 success, -1 a system call failed, -2 bad argument (a null text or out pointer
// included), -3 out of memory, -5 not supported, -7 not found or not of a known form, -10 a
// system library could not be loaded. Strings are 8-bit; objects handed out belong to the
// caller. An out pointer receives an object only with status 0, otherwise it is untouched,
// except that `protocol_of` writes 0 when it fails. Nothing is written to a log. Any thread may
// call; the service keeps no state of its own.

#include "devcomm/transport/IPmcNetworkAddress.h"

class CPmcByteString;

class IPmcNetworkUtility
{
public:
    using EProtocol = IPmcNetworkAddress::EProtocol;

    virtual ~IPmcNetworkUtility() = default;

    // The numeric form of an address text (IPX texts as they are); a host name gives -1 (the
    // protocol-independent service) or -7 (the IPv4-only one).
    virtual int to_numeric_text(const char* text, CPmcByteString** out) = 0;
    // The protocol of an address text; *out 0 with an error status when it is none.
    virtual int protocol_of(const char* text, EProtocol* out) = 0;
    // Every address a host name stands for, with protocol and port; no usable result gives an
    // empty list.
    virtual int resolve(const char* name, IPmcNetworkAddressList** out) = 0;
    // The host name of an address.
    virtual int reverse_lookup(const char* text, CPmcByteString** out) = 0;
    // An address of this computer (IPX: -5).
    virtual int get_local_address(EProtocol protocol, IPmcNetworkAddress** out) = 0;
    // The UDP port of a service name, in host byte order.
    virtual int get_service_port(const char* service, EProtocol protocol, USHORT* out) = 0;

    // The local address this computer uses to reach `destination` (IPv6 only; IPv4 and IPX
    // give -8 since the library has no routing tables), with the destination's protocol and
    // port.
    virtual int get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out) = 0;
    // Whether this computer can use the protocol.
    virtual int is_transport_available(EProtocol protocol, bool* out) = 0;
    // The number of usable adapters of the protocol (IPv4, IPv6; -2 for others).
    virtual int count_interfaces(EProtocol protocol, int* out) = 0;
    // The MAC text of the adapter that owns a local address (IPv4, IPv6).
    virtual int get_mac_address(EProtocol protocol, const char* text, CPmcByteString** out) = 0;
    // Whether a MAC text (compared without regard to case) belongs to an adapter here.
    virtual int is_local_mac_address(const char* text, bool* out) = 0;

    // protocol_of, then *out = (protocol != 0).
    int is_numeric_text(const char* text, bool* out);
    // to_numeric_text of both, then *out = the two are the same bytes; either's error is
    // returned.
    int equal_texts(const char* a, const char* b, bool* out);
};
