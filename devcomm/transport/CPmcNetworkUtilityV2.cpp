/*
 * Answers name, address and port questions by sending each one through getaddrinfo and turning the
 * first or every result back into text with getnameinfo. Each operation checks its arguments,
 * opens a Winsock 2.2 scope that lasts until it returns, and then calls Lookup, whose flags decide
 * whether host names are accepted or only numeric texts. protocol_of classifies a text and is also
 * the first step of to_numeric_text. Apart from protocol_of, which resets its result first, the
 * operations leave *out alone until their last step.
 */
#include "devcomm/transport/CPmcNetworkUtilityV2.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmcOwningList.h"
#include "devcomm/transport/address_text.h"
#include "devcomm/transport/pmc_socket_api.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <cstring>
#include <new>

namespace {

constexpr int kPassive = AI_PASSIVE;
// AI_NUMERICHOST makes getaddrinfo refuse anything but a numeric address, so a host name fails at
// once and no name service is asked.
constexpr int kNumericPassive = AI_PASSIVE | AI_NUMERICHOST;

const PmcSocketApi& Api()
{
    return NPmcSocketAPI::api();
}

// getaddrinfo with the service's hints: the family, SOCK_DGRAM, protocol 0. Null on failure.
CPmcAddrInfo Lookup(const char* node, const char* service, int flags, int family)
{
    ADDRINFOA hints{};
    hints.ai_flags = flags;
    hints.ai_family = family;
    // Fixing one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_DGRAM;
    ADDRINFOA* result = nullptr;
    // Null stands for every kind of failure, so callers test only the returned object and the
    // getaddrinfo error code is dropped.
    if (Api().getaddrinfo(node, service, &hints, &result) != 0) result = nullptr;
    return CPmcAddrInfo(result);
}

} // namespace

int CPmcNetworkUtilityV2::protocol_of(const char* text, EProtocol* out)
{
    // `out` is tested before `text` so that a null text still leaves *out at kProtocolNone.
    if (!out) return NPmcStatus::kBadArgument;
    *out = IPmcNetworkAddress::kProtocolNone;
    if (!text) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    // The form every sender's address arrives in: getaddrinfo would read it as IPv4.
    if (pmc_is_canonical_ipv4_text(text)) {
        *out = IPmcNetworkAddress::kProtocolIPv4;
        return NPmcStatus::kOk;
    }
    // The parsed bytes are not used; only the success of the parse counts. IPX must be recognised
    // here because the lookup below is for IP texts.
    BYTE network[4], node[6];
    if (pmc_parse_ipx_text(text, network, node)) {
        *out = IPmcNetworkAddress::kProtocolIPX;
        return NPmcStatus::kOk;
    }
    // With AF_UNSPEC the text itself picks the family: "::1" comes back as AF_INET6. A host name
    // fails here, so *out stays kProtocolNone.
    const CPmcAddrInfo found = Lookup(text, nullptr, kNumericPassive, AF_UNSPEC);
    if (!found) return NPmcStatus::kFailed;
    *out = pmc_protocol_of_family(found->ai_family);
    return NPmcStatus::kOk;
}

// Brings a numeric address into its standard spelling, so "0:0:0:0:0:0:0:1" becomes "::1". IPX and
// canonical IPv4 texts are returned as they came.
int CPmcNetworkUtilityV2::to_numeric_text(const char* text, CPmcByteString** out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    // protocol_of opens a second scope inside this one. Winsock counts its start-ups, so the end
    // of the inner scope leaves this one working for the calls below.
    const int status = protocol_of(text, &protocol);
    if (status != NPmcStatus::kOk) return status;
    // getaddrinfo and getnameinfo would give a canonical IPv4 text back unchanged.
    if (protocol == IPmcNetworkAddress::kProtocolIPX || pmc_is_canonical_ipv4_text(text))
        return pmc_new_byte_string(text, out);
    const CPmcAddrInfo found = Lookup(text, nullptr, kNumericPassive, AF_UNSPEC);
    if (!found) return NPmcStatus::kFailed;
    char host[kPmcHostBufferSize];
    if (Api().getnameinfo(found->ai_addr, static_cast<int>(found->ai_addrlen), host, sizeof host, nullptr, 0,
                          NI_NUMERICHOST) != 0)
        return NPmcStatus::kFailed;
    return pmc_new_byte_string(host, out);
}

int CPmcNetworkUtilityV2::resolve(const char* name, IPmcNetworkAddressList** out)
{
    if (!name || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    // Without AI_NUMERICHOST both host names and numeric texts are accepted, and AF_UNSPEC asks
    // for the addresses of all families.
    const CPmcAddrInfo found = Lookup(name, nullptr, kPassive, AF_UNSPEC);
    if (!found) return NPmcStatus::kFailed;
    int status = NPmcStatus::kOk;
    // The smart pointer holds the list until the end, so the early returns in the loop hand out no
    // half-filled list.
    CPmcAddressListPtr list(pmc_create_owning_list<IPmcNetworkAddress>(&status));
    if (!list) return status;
    for (const ADDRINFOA* e = found.get(); e; e = e->ai_next) {
        char host[kPmcHostBufferSize], service[kPmcServiceBufferSize];
        // An entry that cannot be written as text is skipped and does not end the loop, so success
        // can also mean an empty list.
        if (Api().getnameinfo(e->ai_addr, static_cast<int>(e->ai_addrlen), host, sizeof host, service,
                              sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
            continue;
        IPmcNetworkAddress* address = pmc_create_network_address_with_protocol(
            host, pmc_protocol_of_family(e->ai_family), pmc_parse_port(service), &status);
        // An address can come back together with a failure status. It is released here, and the
        // next line only tests the pointer.
        if (address && status != NPmcStatus::kOk) address->release();
        if (!address || status != NPmcStatus::kOk) return status;
        status = list->push_back(address);
        // A refused address still belongs to this function and must be released. After a
        // successful push_back it is left to the list.
        if (status != NPmcStatus::kOk) {
            address->release();
            return status;
        }
    }
    *out = list.release();
    return NPmcStatus::kOk;
}

int CPmcNetworkUtilityV2::reverse_lookup(const char* text, CPmcByteString** out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    const CPmcAddrInfo found = Lookup(text, nullptr, kNumericPassive, AF_UNSPEC);
    if (!found) return NPmcStatus::kFailed;
    char host[kPmcHostBufferSize];
    // NI_NAMEREQD turns a missing host name into a failure. Without it getnameinfo would hand back
    // the numeric text as if it were a name.
    if (Api().getnameinfo(found->ai_addr, static_cast<int>(found->ai_addrlen), host, sizeof host, nullptr, 0,
                          NI_NAMEREQD) != 0)
        return NPmcStatus::kFailed;
    return pmc_new_byte_string(host, out);
}

int CPmcNetworkUtilityV2::get_local_address(EProtocol protocol, IPmcNetworkAddress** out)
{
    if (!out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    if (protocol == IPmcNetworkAddress::kProtocolIPX) return NPmcStatus::kNotSupported;
    char name[kPmcHostBufferSize];
    if (Api().gethostname(name, sizeof name) != 0) return NPmcStatus::kFailed;
    // The computer's own host name is looked up in the wanted family only. With several local
    // addresses, the first one returned is the answer.
    const CPmcAddrInfo found = Lookup(name, nullptr, kPassive, pmc_family_of_protocol(protocol));
    if (!found) return NPmcStatus::kFailed;
    char host[kPmcHostBufferSize], service[kPmcServiceBufferSize];
    if (Api().getnameinfo(found->ai_addr, static_cast<int>(found->ai_addrlen), host, sizeof host, service,
                          sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return NPmcStatus::kFailed;
    return pmc_new_address(host, pmc_protocol_of_family(found->ai_family), pmc_parse_port(service), out);
}

int CPmcNetworkUtilityV2::get_service_port(const char* service, EProtocol protocol, USHORT* out)
{
    if (!service || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    // getaddrinfo needs a node or a service. The node is null here, so the check for a null
    // service above is what keeps the call valid.
    const CPmcAddrInfo found = Lookup(nullptr, service, kPassive, pmc_family_of_protocol(protocol));
    if (!found) return NPmcStatus::kFailed;
    char port[kPmcServiceBufferSize];
    // Only the port is asked for, as digits: "snmp" gives "161", which is then parsed to the
    // number 161.
    if (Api().getnameinfo(found->ai_addr, static_cast<int>(found->ai_addrlen), nullptr, 0, port, sizeof port,
                          NI_NUMERICSERV) != 0)
        return NPmcStatus::kFailed;
    *out = pmc_parse_port(port);
    return NPmcStatus::kOk;
}
