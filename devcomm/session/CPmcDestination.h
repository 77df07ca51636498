#pragma once
// Who may answer a request: the destination it went to, or, for a broadcast, any device of the
// destination's network; and what one collection of answers keeps.

#include "devcomm/transport/IPmcNetworkAddress.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>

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

// Whether a request to `destination` reaches many devices: on IPX always; over IPv4 the limited
// broadcast 255.255.255.255, a multicast address (224.0.0.0 to 239.255.255.255) and the
// broadcast address of a network of a local interface (its address with every host bit set);
// over IPv6 a multicast address (ff00::/8). Any other address (a host name too) names one
// device: routers do not pass a broadcast aimed at a distant network on, so a distant address
// is one device's.
bool pmc_is_broadcast_destination(const IPmcNetworkAddress* destination);

// Who may answer one find: anyone `pmc_accepts_broadcast_answer` lets in when the destination
// is a broadcast, else only the destination itself.
class CPmcAnswerers
{
public:
    explicit CPmcAnswerers(const IPmcNetworkAddress* destination)
        : m_one(destination), m_broadcast(pmc_is_broadcast_destination(destination))
    {
    }
    bool broadcast() const { return m_broadcast; }
    bool Accepts(const char* text, unsigned short port)
    {
        return m_broadcast ? pmc_accepts_broadcast_answer(m_one.address(), text, port) : m_one.IsSender(text, port);
    }

private:
    CPmcDestination m_one;
    bool m_broadcast;
};

// The most answers (devices, or SNMPv3 engines) one collection keeps. Anyone on the network may
// answer a broadcast, so a collection keeps the newest this many and lets the oldest go.
constexpr size_t kPmcMaxAnswers = 256;

// The answers of one collection, one per sender (found in constant time), at most `limit`: a new
// sender beyond it makes the oldest go (whose sender then counts as new again). Items are owned
// and ended by `release`.
template <class T, void (*Release)(T*)> class CPmcNewestAnswers
{
public:
    explicit CPmcNewestAnswers(size_t limit = kPmcMaxAnswers) : m_limit(limit ? limit : 1) {}
    ~CPmcNewestAnswers()
    {
        for (auto& kept : m_kept) Release(kept.second);
    }
    CPmcNewestAnswers(const CPmcNewestAnswers&) = delete;
    CPmcNewestAnswers& operator=(const CPmcNewestAnswers&) = delete;

    bool Knows(const char* sender) const { return m_senders.count(sender) != 0; }
    size_t size() const { return m_kept.size(); }

    // Keeps `item` (taken) as the answer of `sender`: false when memory is short (the item
    // released).
    bool Keep(const char* sender, T* item)
    {
        try {
            if (m_kept.size() >= m_limit) {
                m_senders.erase(m_kept.front().first);
                Release(m_kept.front().second);
                m_kept.pop_front();
            }
            m_kept.emplace_back(sender, item);
            try {
                m_senders.insert(sender);
            } catch (...) {
                m_kept.pop_back();
                throw;
            }
        } catch (const std::bad_alloc&) {
            Release(item);
            return false;
        }
        return true;
    }

    // Hands every item, oldest first, to `take` (which owns it from then on, also when it answers
    // false, which ends the handing out: the rest are released).
    template <class Take> bool Hand(Take take)
    {
        bool ok = true;
        while (!m_kept.empty()) {
            T* item = m_kept.front().second;
            m_kept.pop_front();
            if (ok)
                ok = take(item);
            else
                Release(item);
        }
        m_senders.clear();
        return ok;
    }

private:
    size_t m_limit;
    std::deque<std::pair<std::string, T*>> m_kept;
    std::unordered_set<std::string> m_senders;
};
