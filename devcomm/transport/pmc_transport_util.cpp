/*
 * Makes and frees the transport's small result objects. The makers write *out only on success, so
 * a caller must go by the status and owns what it receives.
 */
#include "devcomm/transport/pmc_transport_util.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/transport/pmc_socket_api.h"

#include <charconv>
#include <cstring>
#include <new>

void CPmcFreeAddrInfo::operator()(ADDRINFOA* list) const
{
    if (list) NPmcSocketAPI::api().freeaddrinfo(list);
}

void CPmcDestroyByteString::operator()(CPmcByteString* text) const
{
    if (text) text->destroy();
}

int pmc_new_byte_string(const char* text, CPmcByteString** out)
{
    auto* made = new (std::nothrow) CPmcByteString;
    if (!made) return NPmcStatus::kNoMemory;
    // Any failure to set the text is reported as kNoMemory, after the half-made string is
    // destroyed.
    if (made->set_text(text) != NPmcStatus::kOk) {
        made->destroy();
        return NPmcStatus::kNoMemory;
    }
    *out = made;
    return NPmcStatus::kOk;
}

int pmc_new_address(const char* text, IPmcNetworkAddress::EProtocol protocol, USHORT port,
                    IPmcNetworkAddress** out)
{
    int status = NPmcStatus::kOk;
    IPmcNetworkAddress* made = pmc_create_network_address_with_protocol(text, protocol, port, &status);
    if (!made) return status;
    // An object can come back together with a failure status; it is released here so that the
    // caller gets only the status.
    if (status != NPmcStatus::kOk) {
        made->release();
        return status;
    }
    *out = made;
    return NPmcStatus::kOk;
}

// The whole text must be digits: "80" gives 80, while "80x", "-1", "" and "65536" give 0, the same
// answer as for "0".
USHORT pmc_parse_port(const char* text)
{
    if (!text) return 0;
    unsigned value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && last == end && last != text && value <= 0xFFFF ? static_cast<USHORT>(value)
                                                                               : 0;
}
