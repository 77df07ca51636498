#pragma once
// Who may answer a request: the destination it went to, or, for a broadcast, any device of the
// destination's network.

#include "devcomm/transport/IPmcNetworkAddress.h"

#include <memory>

// The destination of a request, compared with the sender of each datagram. Senders are reported
// in numeric form, so a destination given in that form is compared by its text; any other (a
// host name) is turned into its numeric form once, at the first sender that needs it.
class CPmcDestination
{
public:
    explicit CPmcDestination(const IPmcNetworkAddress* address)
        : CPmcDestination(address, address->get_port())
    {
    }
    // A destination whose port is `port` (the target's, for an address that carries none).
    CPmcDestination(const IPmcNetworkAddress* address, unsigned short port) : m_address(address), m_port(port)
    {
    }

    const IPmcNetworkAddress* address() const { return m_address; }

    // True when `sender` is the address and port the request went to.
    bool IsSender(const IPmcNetworkAddress* sender);
    // The same for a sender given by its numeric text and port.
    bool IsSender(const char* text, unsigned short port);

private:
    struct CRelease
    {
        void operator()(IPmcNetworkAddress* p) const
        {
            if (p) p->release();
        }
    };

    const IPmcNetworkAddress* m_address;
    unsigned short m_port;
    std::unique_ptr<IPmcNetworkAddress, CRelease> m_numeric;
    bool m_looked = false;
};

// Whether a datagram from `sender` (its numeric text and port) may answer a broadcast to
// `destination`: every sender of IPv4 and IPv6, and on IPX a sender of the destination's network
// (its first 8 characters), unless the destination names every network ("00000000"); always
// from the port asked.
bool pmc_accepts_broadcast_answer(const IPmcNetworkAddress* destination, const char* sender,
                                  unsigned short port);
