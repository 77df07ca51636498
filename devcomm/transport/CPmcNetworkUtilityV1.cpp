/*
 * Implements names, numeric texts and service ports with the Winsock 1.1 functions, which here
 * means IPv4 addresses and, for parsing, IPX ones. The methods that call Winsock first open a
 * version 1.1 scope and keep it until they return. Host entries live in a buffer that the next
 * such call on the thread may overwrite, so results are copied into strings before anything else
 * is asked. to_numeric_text builds on protocol_of, while the look-ups turn host entries into
 * addresses by way of Dotted.
 */
#include "devcomm/transport/CPmcNetworkUtilityV1.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmcOwningList.h"
#include "devcomm/transport/address_text.h"
#include "devcomm/transport/pmc_socket_api.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const PmcSocketApi& Api()
{
    return NPmcSocketAPI::api();
}

// The dotted text of a four-byte entry of a host entry's list, copied out of the 1.1
// function's per-thread buffer; empty when it gives none.
std::string Dotted(const char* entry)
{
    // Copied rather than cast, as a char pointer promises no alignment. Callers check that
    // h_length is 4 first, so four bytes are there to read.
    IN_ADDR address;
    std::memcpy(&address, entry, sizeof address);
    const char* text = Api().inet_ntoa(address);
    return text ? std::string(text) : std::string();
}

} // namespace

// Tries IPv4 first, then IPX; a text that is neither, such as a host name, gives kNotFound with
// out left at kProtocolNone.
int CPmcNetworkUtilityV1::protocol_of(const char* text, EProtocol* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    *out = IPmcNetworkAddress::kProtocolNone;
    if (!text) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    BYTE v4[4], network[4], node[6];
    if (pmc_parse_ipv4_text(text, v4)) {
        *out = IPmcNetworkAddress::kProtocolIPv4;
        return NPmcStatus::kOk;
    }
    if (pmc_parse_ipx_text(text, network, node)) {
        *out = IPmcNetworkAddress::kProtocolIPX;
        return NPmcStatus::kOk;
    }
    return NPmcStatus::kNotFound;
}

int CPmcNetworkUtilityV1::to_numeric_text(const char* text, CPmcByteString** out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    const int status = protocol_of(text, &protocol);
    if (status != NPmcStatus::kOk) return status;
    if (protocol == IPmcNetworkAddress::kProtocolIPX) return pmc_new_byte_string(text, out);
    BYTE v4[4];
    // The result needs no check: protocol_of has just accepted this text, and with IPX handled
    // above it can only be IPv4.
    pmc_parse_ipv4_text(text, v4);
    char numeric[kPmcIpv4ValueTextSize];
    // Writing the parsed bytes anew gives one spelling for each address. The longest result has 15
    // characters plus the terminator.
    std::snprintf(numeric, sizeof numeric, "%u.%u.%u.%u", v4[0], v4[1], v4[2], v4[3]);
    return pmc_new_byte_string(numeric, out);
}

// All or nothing: one address that cannot be converted or added fails the whole call, and out is
// written only once the list is complete.
int CPmcNetworkUtilityV1::resolve(const char* name, IPmcNetworkAddressList** out)
{
    if (!name || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    const HOSTENT* host = Api().gethostbyname(name);
    if (!host) return NPmcStatus::kFailed;
    // Copy the entry before any other 1.1 call reuses the thread's buffer.
    const EProtocol protocol = pmc_protocol_of_family(host->h_addrtype);
    std::vector<std::string> texts;
    bool failed = false;
    // An entry whose addresses are not four bytes long is not read, and the result is then an
    // empty list with kOk.
    if (host->h_addr_list && host->h_length == 4) {
        for (char** entry = host->h_addr_list; *entry; ++entry) {
            texts.push_back(Dotted(*entry));
            failed = failed || texts.back().empty();
        }
    }
    if (failed) return NPmcStatus::kFailed;
    int status = NPmcStatus::kOk;
    CPmcAddressListPtr list(pmc_create_owning_list<IPmcNetworkAddress>(&status));
    if (!list) return status;
    for (const std::string& text : texts) {
        IPmcNetworkAddress* address = nullptr;
        status = pmc_new_address(text.c_str(), protocol, 0, &address);
        if (status != NPmcStatus::kOk) return status;
        status = list->push_back(address);
        if (status != NPmcStatus::kOk) {
            // The list takes over an address only when push_back succeeds, so a refused one is
            // released here. Those already added go with the list.
            address->release();
            return status;
        }
    }
    *out = list.release();
    return NPmcStatus::kOk;
}

int CPmcNetworkUtilityV1::reverse_lookup(const char* text, CPmcByteString** out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    const ULONG address = Api().inet_addr(text);
    // inet_addr returns INADDR_NONE, all bits set, both for a bad text and for the broadcast
    // address. Comparing the 15 characters lets the real broadcast address through.
    if (address == INADDR_NONE && std::strncmp(text, "255.255.255.255", 15) != 0) return NPmcStatus::kFailed;
    // inet_addr already gives network byte order, so the four bytes are passed on unchanged.
    const HOSTENT* host = Api().gethostbyaddr(reinterpret_cast<const char*>(&address), 4, AF_INET);
    if (!host || !host->h_name) return NPmcStatus::kFailed;
    return pmc_new_byte_string(host->h_name, out);
}

// The protocol argument only serves to refuse IPX. The address returned is the first one of this
// computer's host entry and carries the protocol of that entry's family.
int CPmcNetworkUtilityV1::get_local_address(EProtocol protocol, IPmcNetworkAddress** out)
{
    if (!out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    if (protocol == IPmcNetworkAddress::kProtocolIPX) return NPmcStatus::kNotSupported;
    char name[kPmcHostBufferSize];
    if (Api().gethostname(name, sizeof name) != 0) return NPmcStatus::kFailed;
    const HOSTENT* host = Api().gethostbyname(name);
    if (!host || !host->h_addr_list || !host->h_addr_list[0] || host->h_length != 4)
        return NPmcStatus::kFailed;
    const EProtocol found = pmc_protocol_of_family(host->h_addrtype);
    const std::string text = Dotted(host->h_addr_list[0]);
    if (text.empty()) return NPmcStatus::kFailed;
    return pmc_new_address(text.c_str(), found, 0, out);
}

// Looks among UDP services whatever protocol is given.
int CPmcNetworkUtilityV1::get_service_port(const char* service, EProtocol, USHORT* out)
{
    if (!service || !out) return NPmcStatus::kBadArgument;
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion11);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    const SERVENT* entry = Api().getservbyname(service, "udp");
    if (!entry) return NPmcStatus::kFailed;
    *out = Api().ntohs(static_cast<USHORT>(entry->s_port));
    return NPmcStatus::kOk;
}
