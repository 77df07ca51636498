/*
 * Decides whether a datagram's sender may answer a request, and whether a request's destination
 * stands for many devices. A single destination is matched by port and address text, with one lazy
 * conversion to numeric form kept in the object. Broadcast answers follow looser rules by
 * protocol. For IPv4, broadcast detection parses the dotted text and compares it with the networks
 * of the local adapters.
 */
#include "devcomm/session/CPmcDestination.h"

#include "devcomm/pmc_status.h"
#include "devcomm/transport/CPmcAdapterTable.h"

#include <cstring>

bool CPmcDestination::IsSender(const IPmcNetworkAddress* sender)
{
    return sender->get_protocol() == m_address->get_protocol() &&
           IsSender(sender->get_address_text(), sender->get_port());
}

bool CPmcDestination::IsSender(const char* text, unsigned short port)
{
    if (!text || port != m_port) return false;
    if (std::strcmp(m_address->get_address_text(), text) == 0) return true;
    if (!m_looked) {
        // Set before the attempt, so a name that cannot be converted is tried once and not again
        // for every datagram. m_numeric then stays null and only an identical text matches.
        m_looked = true;
        IPmcNetworkAddress* copy = nullptr;
        if (m_address->clone(&copy) == NPmcStatus::kOk) {
            m_numeric.reset(copy);
            if (m_numeric->normalize() != NPmcStatus::kOk) m_numeric.reset();
        }
    }
    return m_numeric && std::strcmp(m_numeric->get_address_text(), text) == 0;
}

bool pmc_accepts_broadcast_answer(const IPmcNetworkAddress* destination, const char* sender,
                                  unsigned short port)
{
    if (!sender || port != destination->get_port()) return false;
    if (destination->get_protocol() != IPmcNetworkAddress::kProtocolIPX) return true;
    const char* to = destination->get_address_text();
    if (std::strncmp(to, "00000000", 8) == 0) return true;
    // The length test keeps a destination text too short to hold a network part from matching.
    return std::strlen(to) >= 8 && std::strncmp(to, sender, 8) == 0;
}

namespace {

// The four bytes of a dotted IPv4 text ("a.b.c.d", each 0 to 255) as one number; false for any
// other text.
bool Dotted(const char* text, unsigned long* out)
{
    unsigned long value = 0;
    int parts = 0;
    const char* p = text;
    while (parts < 4) {
        if (*p < '0' || *p > '9') return false;
        unsigned long part = 0;
        int digits = 0;
        // Stopping after four digits keeps `part` at 9999 or less, so it cannot overflow; the next
        // test refuses a fifth digit.
        while (*p >= '0' && *p <= '9' && digits < 4) {
            part = part * 10 + static_cast<unsigned long>(*p++ - '0');
            ++digits;
        }
        if (part > 255 || (*p >= '0' && *p <= '9')) return false;
        value = (value << 8) | part;
        ++parts;
        if (parts < 4 && *p++ != '.') return false;
    }
    if (*p != '\0') return false;
    *out = value;
    return true;
}

// Whether `address` is the broadcast address of a network of a local interface.
bool IsLocalNetworkBroadcast(unsigned long address)
{
    CPmcAdapterTable table;
    const IP_ADAPTER_INFO* first = nullptr;
    if (table.get_adapters_info(&first) != NPmcStatus::kOk) return false;
    for (const IP_ADAPTER_INFO* adapter = first; adapter; adapter = adapter->Next) {
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry; entry = entry->Next) {
            unsigned long own = 0, mask = 0;
            if (!Dotted(entry->IpAddress.String, &own) || !Dotted(entry->IpMask.String, &mask)) continue;
            // An all-ones mask would make the interface's own address look like a broadcast, and a
            // zero mask leaves no network part.
            if (own == 0 || mask == 0 || mask == 0xFFFFFFFFul) continue;
            if ((own | (~mask & 0xFFFFFFFFul)) == address) return true;
        }
    }
    return false;
}

} // namespace

bool pmc_is_broadcast_destination(const IPmcNetworkAddress* destination)
{
    switch (destination->get_protocol()) {
    case IPmcNetworkAddress::kProtocolIPX:
        return true;
    case IPmcNetworkAddress::kProtocolIPv6: {
        // Stored with its hexadecimal letters lowered.
        const char* text = destination->get_address_text();
        return std::strncmp(text, "ff", 2) == 0;
    }
    case IPmcNetworkAddress::kProtocolIPv4: {
        unsigned long address = 0;
        // A host name does not parse and so counts as one device.
        if (!Dotted(destination->get_address_text(), &address)) return false;
        if (address == 0xFFFFFFFFul) return true;
        if ((address >> 28) == 0xE) return true; // 224.0.0.0/4
        return IsLocalNetworkBroadcast(address);
    }
    default:
        return false;
    }
}
