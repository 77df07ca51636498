#pragma once
// A network address: an address text, a protocol and a port. Every place in the library that
// names a peer or a local end point uses one.

#include "devcomm/snmp/IPmcOwningList.h"

#include "platform/types.h"

class CPmcByteString;

// The address object. Its text is stored with 'A' to 'F' lowered to 'a' to 'f' (nothing else
// changes, so a host name keeps its other capitals). Statuses: 0 success, -2 bad argument,
// -3 out of memory, and the network utility service's codes where it is asked
// (devcomm/transport/IPmcNetworkUtility.h). A failed set changes nothing. No lock: an address
// is used by one thread at a time. Made by the creation functions below, ended by `release`.
class IPmcNetworkAddress
{
public:
    enum EProtocol : INT32
    {
        kProtocolNone = 0, // not yet known
        kProtocolIPv4 = 1,
        kProtocolIPX = 2,
        kProtocolNoTransport = 3, // named by the interface; no transport of the library handles it
        kProtocolIPv6 = 4
    };

    // Destroys the address and its text.
    virtual void release() = 0;
    // Stores `text` with the protocol the utility service finds for it (its error is returned).
    // An address whose protocol is already set keeps it, and a text of another protocol is
    // refused with -2. -2 for a null text.
    virtual int set_address(const char* text) = 0;
    // Stores `text`; a protocol or port of 0 keeps the old one. No protocol check. -2 for null.
    virtual int set(const char* text, EProtocol protocol, USHORT port) = 0;
    // The text, owned by the address; null while no text was set.
    virtual const CPmcByteString* get_address() const = 0;
    // A new copy of the text into *text (the caller's), and the protocol and port where their
    // pointers are not null. -2 for a null `text`, -3 when the copy cannot be made.
    virtual int get(CPmcByteString** text, EProtocol* protocol, USHORT* port) const = 0;
    virtual int set_protocol(EProtocol protocol) = 0;
    virtual int set_port(USHORT port) = 0;
    virtual EProtocol get_protocol() const = 0;
    virtual USHORT get_port() const = 0;
    // True when both texts have the same numeric form (the utility service's `to_numeric_text`;
    // a text it cannot convert is never equal), the protocols are the same, and `other`'s port
    // is 0 or this address's port. Not symmetric: this address's port 0 is no wildcard.
    virtual bool equals(const IPmcNetworkAddress* other) const = 0;
    // A new address with the same text, protocol and port into *out: 0; -2 for a null out or
    // when the new address cannot be made.
    virtual int clone(IPmcNetworkAddress** out) const = 0;
    // True when the text is an address of a known protocol rather than a name.
    virtual bool is_numeric() const = 0;
    // Replaces the text by its numeric form; the service's error leaves it unchanged.
    virtual int normalize() = 0;
    // The characters of the text ("" while none was set).
    virtual const char* get_address_text() const = 0;

protected:
    ~IPmcNetworkAddress() = default;
};

// The list of addresses that a name lookup gives; it owns its addresses.
using IPmcNetworkAddressList = IPmcOwningList<IPmcNetworkAddress>;

// The socket family of a protocol (0, 2, 6 or 23; 0 also for the protocols without one), and
// the protocol of a family (2, 6 and 23; 0 for every other).
int pmc_family_of_protocol(IPmcNetworkAddress::EProtocol protocol);
IPmcNetworkAddress::EProtocol pmc_protocol_of_family(int family);

// An empty address (no text, protocol 0, port 0); null with -3. `status` may be null.
IPmcNetworkAddress* pmc_create_network_address(int* status);
// An address with the protocol the utility service finds for `text`: on the service's error
// that status and null. Otherwise the address filled by `set` (text, protocol, port) with its
// status; when that is not 0 the address is unusable and the caller releases it. -3 and null
// when the address cannot be made. `status` may be null.
IPmcNetworkAddress* pmc_create_network_address_from_text(const char* text, USHORT port, int* status);
// An address filled by `set` (text, protocol, port); statuses as above.
IPmcNetworkAddress* pmc_create_network_address_with_protocol(const char* text,
                                                             IPmcNetworkAddress::EProtocol protocol,
                                                             USHORT port, int* status);
