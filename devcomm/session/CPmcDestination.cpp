#include "devcomm/session/CPmcDestination.h"

#include "devcomm/pmc_status.h"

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
    return std::strlen(to) >= 8 && std::strncmp(to, sender, 8) == 0;
}
