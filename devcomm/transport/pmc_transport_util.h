#pragma once
// Small helpers the transport shares: owners of the objects that the socket table and the
// library hand out, and the making of result objects.

#include "devcomm/transport/IPmcNetworkAddress.h"

#include "platform/winsock.h"

#include <memory>

class CPmcByteString;

// The host and service buffers of the name functions.
inline constexpr DWORD kPmcHostBufferSize = 1025;
inline constexpr DWORD kPmcServiceBufferSize = 32;

// Frees a getaddrinfo result through the bound freeaddrinfo.
struct CPmcFreeAddrInfo
{
    void operator()(ADDRINFOA* list) const;
};
using CPmcAddrInfo = std::unique_ptr<ADDRINFOA, CPmcFreeAddrInfo>;

struct CPmcDestroyAddressList
{
    void operator()(IPmcNetworkAddressList* list) const
    {
        if (list) list->destroy();
    }
};
using CPmcAddressListPtr = std::unique_ptr<IPmcNetworkAddressList, CPmcDestroyAddressList>;

struct CPmcReleaseAddress
{
    void operator()(IPmcNetworkAddress* address) const
    {
        if (address) address->release();
    }
};
using CPmcAddressPtr = std::unique_ptr<IPmcNetworkAddress, CPmcReleaseAddress>;

struct CPmcDestroyByteString
{
    void operator()(CPmcByteString* text) const;
};
using CPmcByteStringPtr = std::unique_ptr<CPmcByteString, CPmcDestroyByteString>;

// A new byte string holding `text` into *out: 0 or -3.
int pmc_new_byte_string(const char* text, CPmcByteString** out);
// A new address filled by `set` (text, protocol, port) into *out: 0, or its status.
int pmc_new_address(const char* text, IPmcNetworkAddress::EProtocol protocol, USHORT port,
                    IPmcNetworkAddress** out);
// A decimal port text; 0 for anything that is not a number of at most 65535.
USHORT pmc_parse_port(const char* text);
