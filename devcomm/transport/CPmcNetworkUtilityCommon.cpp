/*
 * Describes this computer's own network: the source address used towards a destination, whether a
 * transport can be used, how many adapters there are and which MAC address goes with a local
 * address. Adapter questions walk the IP Helper lists, IP_ADAPTER_INFO for IPv4 and
 * IP_ADAPTER_ADDRESSES for IPv6, and filter out what does not count. An IPv6 source address is
 * found in steps: text to socket address, to best interface index, to the adapter with that index.
 * is_numeric_text and equal_texts read no adapter and rest on protocol_of and to_numeric_text.
 * Answers travel in out parameters, and the returned status tells whether there is one.
 */
#include "devcomm/transport/CPmcNetworkUtilityCommon.h"

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmcText.h"
#include "devcomm/transport/CPmcAdapterTable.h"
#include "devcomm/transport/CPmcNetworkTables.h"
#include "devcomm/transport/DataGramSocket.h"
#include "devcomm/transport/NPmcNetworkUtility.h"
#include "devcomm/transport/address_text.h"
#include "devcomm/transport/pmc_socket_api.h"
#include "devcomm/transport/pmc_transport_util.h"

#include "platform/errors.h"
#include "platform/utf.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// GetAdaptersAddresses as this service asks it: both families' unicast addresses with their
// prefixes, without anycast, multicast and DNS-server lists.
constexpr ULONG kAddressFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_PREFIX;

bool IsLoopback(ULONG type)
{
    return type == IF_TYPE_SOFTWARE_LOOPBACK;
}

// An adapter that counts for IPv6: it has a unicast address and is neither loopback nor a
// tunnel.
bool IsUsableIPv6(const IP_ADAPTER_ADDRESSES* a)
{
    return a->FirstUnicastAddress && a->IfType != IF_TYPE_SOFTWARE_LOOPBACK && a->IfType != IF_TYPE_TUNNEL;
}

// True for n = 0 as well. Callers pass the 16 bytes of an IPv6 address, where all zero is the
// unspecified address "::" and so names no interface.
bool AllZero(const BYTE* bytes, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i]) return false;
    }
    return true;
}

// The 16 address bytes and scope of an IPv6 unicast entry; false for any other entry.
bool Ipv6Of(const IP_ADAPTER_UNICAST_ADDRESS* u, BYTE (&bytes)[16], ULONG* scope)
{
    // The length is checked before the copy because a SOCKADDR_IN6 takes 28 bytes and an IPv4
    // SOCKADDR_IN only 16; copying first would read past a shorter entry. The outputs stay
    // unwritten when the result is false.
    if (!u->Address.lpSockaddr || u->Address.iSockaddrLength < static_cast<INT>(sizeof(SOCKADDR_IN6)))
        return false;
    SOCKADDR_IN6 in6;
    std::memcpy(&in6, u->Address.lpSockaddr, sizeof in6);
    if (in6.sin6_family != AF_INET6) return false;
    std::memcpy(bytes, in6.sin6_addr.Byte, 16);
    *scope = in6.sin6_scope_id;
    return true;
}

// On success the caller owns the new string in out. The text has the one form used for MAC
// addresses here, so it can be handed back to is_local_mac_address.
int MacString(const BYTE* mac, CPmcByteString** out)
{
    char text[kPmcMacTextSize];
    pmc_format_mac_text(text, mac);
    return pmc_new_byte_string(text, out);
}

// The socket test: whether a datagram socket of the protocol can be made at all.
bool SocketWorks(IPmcNetworkAddress::EProtocol protocol)
{
    DataGramSocket* socket = nullptr;
    const int status = pmc_create_datagram_socket(protocol, 0, &socket);
    // The socket is released at once, since only the fact that it could be made matters. Any
    // failure, whatever its cause, reads as "does not work".
    if (socket) socket->release();
    return status == NPmcStatus::kOk;
}

// Asks the adapter list first and tries a socket only when the list gives no verdict: the function
// is absent, the sizing call ends in an unexpected code, or the second call fails. Running out of
// memory is the one case returned as an error.
int Ipv4Available(bool* out)
{
    const auto get =
        NPmcIpHelpAPI::load() == NPmcStatus::kOk ? NPmcIpHelpAPI::api().GetAdaptersInfo : nullptr;
    if (get) {
        // A call without a buffer asks for the size, so ERROR_BUFFER_OVERFLOW is the expected
        // answer here and ERROR_NO_DATA means that there are no adapters at all.
        ULONG size = 0;
        const ULONG first = get(nullptr, &size);
        if (first == ERROR_NO_DATA) {
            *out = false;
            return NPmcStatus::kOk;
        }
        if (first == ERROR_BUFFER_OVERFLOW) {
            if (size == 0) return NPmcStatus::kNoMemory;
            std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
            if (!buffer) return NPmcStatus::kNoMemory;
            // The list may have grown since the size was asked, in which case this call fails and
            // control drops to the socket test below.
            if (get(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.get()), &size) == ERROR_SUCCESS) {
                bool found = false;
                for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.get()); a; a = a->Next) {
                    if (a->Type != MIB_IF_TYPE_LOOPBACK &&
                        std::strcmp(a->IpAddressList.IpAddress.String, "0.0.0.0"))
                        found = true;
                }
                *out = found;
                return NPmcStatus::kOk;
            }
        }
    }
    *out = SocketWorks(IPmcNetworkAddress::kProtocolIPv4);
    return NPmcStatus::kOk;
}

// Unlike the IPv4 test this one has no socket fallback: out starts as false, and a missing
// function or a failed query leaves it so with kOk. Only a zero size or a failed allocation is an
// error.
int Ipv6Available(bool* out)
{
    *out = false;
    if (NPmcIpHelpAPI::load() != NPmcStatus::kOk || !NPmcIpHelpAPI::api().GetAdaptersAddresses)
        return NPmcStatus::kOk;
    const auto get = NPmcIpHelpAPI::api().GetAdaptersAddresses;
    ULONG size = 0;
    // With AF_INET6 the list holds IPv6 addresses alone, so the first unicast entry of an adapter
    // is enough to judge it by. A computer without any gets another code than
    // ERROR_BUFFER_OVERFLOW and counts as not available.
    if (get(AF_INET6, kAddressFlags, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW)
        return NPmcStatus::kOk;
    if (size == 0) return NPmcStatus::kNoMemory;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer) return NPmcStatus::kNoMemory;
    if (get(AF_INET6, kAddressFlags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.get()), &size) !=
        ERROR_SUCCESS)
        return NPmcStatus::kOk;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); a; a = a->Next) {
        BYTE bytes[16];
        ULONG scope = 0;
        if (IsUsableIPv6(a) && Ipv6Of(a->FirstUnicastAddress, bytes, &scope) && !AllZero(bytes, 16))
            *out = true;
    }
    return NPmcStatus::kOk;
}

// The MAC search over the GetAdaptersAddresses adapters.
int LocalMacByAddresses(const char* text, bool* out)
{
    CPmcAdapterTable table;
    const IP_ADAPTER_ADDRESSES* first = nullptr;
    const int status = table.get_adapters_addresses(&first);
    if (status != NPmcStatus::kOk) return status;
    *out = false;
    for (auto* a = first; a; a = a->Next) {
        // This skips adapters without a unicast address and tunnels too, so the fallback searches
        // fewer adapters than the IP_ADAPTER_INFO loop in is_local_mac_address, which leaves out
        // loopback alone.
        if (!IsUsableIPv6(a)) continue;
        char mac[kPmcMacTextSize];
        pmc_format_mac_text(mac, a->PhysicalAddress);
        if (PlvEqualsNoCase(std::string_view(mac), std::string_view(text))) *out = true;
    }
    return NPmcStatus::kOk;
}

} // namespace

// Gives the local address from which the destination would be reached, carrying the destination's
// protocol and port, as a new object owned by the caller. IPv4 and IPX go to the shared tables;
// IPv6 is worked out here from the system's routing choice. On the failures found in this function
// out is left untouched.
int CPmcNetworkUtilityCommon::get_source_address(const IPmcNetworkAddress* destination,
                                                 IPmcNetworkAddress** out)
{
    if (!destination || !out) return NPmcStatus::kBadArgument;
    switch (destination->get_protocol()) {
    case IPmcNetworkAddress::kProtocolIPv4:
    case IPmcNetworkAddress::kProtocolIPX: {
        // One set of tables for the process, made at the first look-up and ended when the
        // library unloads; look-ups never overlap, so the tables belong to one at a time.
        static CPmcCriticalSection lock;
        static std::unique_ptr<CPmcNetworkTables> tables;
        CPmcLockGuard guard(lock);
        // Made under the lock, so two first callers cannot both create it. If the allocation fails
        // the pointer stays empty and the next look-up tries again.
        if (!tables) {
            tables.reset(new (std::nothrow) CPmcNetworkTables);
            if (!tables) return NPmcStatus::kNoMemory;
        }
        return tables->get_source_address(destination, out);
    }
    case IPmcNetworkAddress::kProtocolIPv6:
        break;
    default:
        return NPmcStatus::kBadArgument;
    }
    if (NPmcIpHelpAPI::load() != NPmcStatus::kOk) return NPmcStatus::kNotSupported;
    const PmcIpHelpApi& ip = NPmcIpHelpAPI::api();
    // These entry points are looked up at run time and may be null, so they are tested before use.
    // is_extended is asked first because getaddrinfo and getnameinfo are called through the socket
    // table further down.
    if (!ip.GetBestInterfaceEx || !ip.GetAdaptersAddresses || !NPmcSocketAPI::is_extended())
        return NPmcStatus::kNotSupported;
    // Winsock must stay started until getnameinfo has returned. Locals are destroyed in reverse
    // order, so the address list held by found goes before this scope ends.
    CPmcWinsockScope scope(CPmcWinsockScope::kVersion22);
    if (scope.status() != NPmcStatus::kOk) return scope.status();
    const PmcSocketApi& api = NPmcSocketAPI::api();
    ADDRINFOA hints{};
    // AI_NUMERICHOST keeps this from becoming a name query: a text such as "localhost" fails at
    // once with kFailed. The family is left at zero, so the text itself decides it, and later
    // steps use the family that came back.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    hints.ai_socktype = SOCK_DGRAM;
    ADDRINFOA* raw = nullptr;
    if (api.getaddrinfo(destination->get_address_text(), nullptr, &hints, &raw) != 0)
        return NPmcStatus::kFailed;
    const CPmcAddrInfo found(raw);
    DWORD index = 0;
    // The system picks the interface by its routing table; the index it returns is matched against
    // the adapter list below.
    if (ip.GetBestInterfaceEx(found->ai_addr, &index) != ERROR_SUCCESS) return NPmcStatus::kNotSupported;
    const ULONG family = static_cast<ULONG>(found->ai_family);
    ULONG size = 0;
    if (ip.GetAdaptersAddresses(family, kAddressFlags, nullptr, nullptr, &size) != ERROR_BUFFER_OVERFLOW)
        return NPmcStatus::kFailed;
    // A reported size of 0 still gets a one-byte buffer, but the second call is told 0 bytes, so
    // it cannot write beyond it.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size ? size : 1]());
    if (!buffer) return NPmcStatus::kNoMemory;
    if (ip.GetAdaptersAddresses(family, kAddressFlags, nullptr,
                                reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.get()),
                                &size) != ERROR_SUCCESS)
        return NPmcStatus::kFailed;
    // Points into buffer, so buffer has to live until getnameinfo has read the address. The loop
    // stops at the first match and looks at the first unicast address of an adapter, not at later
    // ones.
    const IP_ADAPTER_UNICAST_ADDRESS* chosen = nullptr;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); a && !chosen; a = a->Next) {
        const IP_ADAPTER_UNICAST_ADDRESS* u = a->FirstUnicastAddress;
        if (!u || !u->Address.lpSockaddr || u->Address.lpSockaddr->sa_family != family) continue;
        // An adapter has separate indexes for IPv4 and IPv6, and they may differ. Comparing the
        // wrong one could miss the adapter or choose another.
        const DWORD adapterIndex = family == AF_INET6 ? a->Ipv6IfIndex : a->IfIndex;
        if (adapterIndex == index) chosen = u;
    }
    if (!chosen) return NPmcStatus::kFailed;
    char host[kPmcHostBufferSize];
    // NI_NUMERICHOST asks for the address in digits, so no reverse name query is made.
    if (api.getnameinfo(chosen->Address.lpSockaddr, chosen->Address.iSockaddrLength, host, sizeof host,
                        nullptr, 0, NI_NUMERICHOST) != 0)
        return NPmcStatus::kFailed;
    return pmc_new_address(host, destination->get_protocol(), destination->get_port(), out);
}

// kOk means that the question was answered, not that the transport is there; the answer is in out.
// IPX and any other protocol value are decided by the socket test alone.
int CPmcNetworkUtilityCommon::is_transport_available(EProtocol protocol, bool* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    if (protocol == IPmcNetworkAddress::kProtocolIPv4) return Ipv4Available(out);
    if (protocol == IPmcNetworkAddress::kProtocolIPv6) return Ipv6Available(out);
    *out = SocketWorks(protocol);
    return NPmcStatus::kOk;
}

// The two families count differently: IPv4 takes every adapter but loopback, with or without an
// address, while IPv6 also demands a unicast address and leaves out tunnels. A failure of the
// table is returned as it is, and out is written on success only.
int CPmcNetworkUtilityCommon::count_interfaces(EProtocol protocol, int* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    CPmcAdapterTable table;
    int count = 0;
    if (protocol == IPmcNetworkAddress::kProtocolIPv4) {
        const IP_ADAPTER_INFO* first = nullptr;
        const int status = table.get_adapters_info(&first);
        if (status != NPmcStatus::kOk) return status;
        // The negated test adds 1 or 0, so a list of one loopback and two other adapters gives 2.
        for (auto* a = first; a; a = a->Next) count += !IsLoopback(a->Type);
    } else if (protocol == IPmcNetworkAddress::kProtocolIPv6) {
        const IP_ADAPTER_ADDRESSES* first = nullptr;
        const int status = table.get_adapters_addresses(&first);
        if (status != NPmcStatus::kOk) return status;
        for (auto* a = first; a; a = a->Next) count += IsUsableIPv6(a);
    } else {
        return NPmcStatus::kBadArgument;
    }
    *out = count;
    return NPmcStatus::kOk;
}

// Finds the adapter that holds the address in text and returns its MAC address; the first match
// wins. IPv4 compares the text exactly with an adapter's first address, while IPv6 goes through
// all unicast addresses of the usable adapters and ignores case.
int CPmcNetworkUtilityCommon::get_mac_address(EProtocol protocol, const char* text, CPmcByteString** out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    CPmcAdapterTable table;
    if (protocol == IPmcNetworkAddress::kProtocolIPv4) {
        const IP_ADAPTER_INFO* first = nullptr;
        const int status = table.get_adapters_info(&first);
        if (status != NPmcStatus::kOk) return status;
        for (auto* a = first; a; a = a->Next) {
            // The comparison is by characters, not by value: a last part written as 05 does not
            // match an adapter that lists it as 5.
            if (!IsLoopback(a->Type) && std::strcmp(a->IpAddressList.IpAddress.String, text) == 0)
                return MacString(a->Address, out);
        }
        return NPmcStatus::kNotFound;
    }
    if (protocol != IPmcNetworkAddress::kProtocolIPv6) return NPmcStatus::kBadArgument;
    const IP_ADAPTER_ADDRESSES* first = nullptr;
    const int status = table.get_adapters_addresses(&first);
    if (status != NPmcStatus::kOk) return status;
    for (auto* a = first; a; a = a->Next) {
        if (!IsUsableIPv6(a)) continue;
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            BYTE bytes[16];
            ULONG scope = 0;
            if (!Ipv6Of(u, bytes, &scope) || AllZero(bytes, 16)) continue;
            // An empty IPv6 text asks for no address in particular, so the first adapter with a
            // usable address answers. It has to come after the check above, or an adapter with
            // nothing but "::" could answer.
            if (*text == 0) return MacString(a->PhysicalAddress, out);
            CPmcText longForm;
            // The bytes are written out in full and then passed through to_numeric_text, so the
            // adapter's address takes the same form that this service gives callers. The caller's
            // text is not converted and must already have that form. An address that cannot be
            // converted is passed over and the search goes on.
            pmc_format_ipv6_long_text(&longForm, bytes, 0);
            CPmcByteString* numericRaw = nullptr;
            if (NPmcNetworkUtility::to_numeric_text(longForm.c_str(), &numericRaw) != NPmcStatus::kOk)
                continue;
            const CPmcByteStringPtr numeric(numericRaw);
            const std::string plain = numeric->data() ? numeric->data() : "";
            // With scope 12 an address matches both bare and with "%12" appended. With scope 0
            // only the bare form counts, so a text ending in "%0" is not accepted.
            const std::string scoped = plain + "%" + std::to_string(scope);
            if (PlvEqualsNoCase(std::string_view(text), std::string_view(plain)) ||
                (scope != 0 && PlvEqualsNoCase(std::string_view(text), std::string_view(scoped))))
                return MacString(a->PhysicalAddress, out);
        }
    }
    return NPmcStatus::kNotFound;
}

// Any failure of the first table, a lack of IPv4 adapters included, sends the search to the IPv6
// list instead of ending it. The text must have the separators of pmc_format_mac_text; letter case
// does not matter.
int CPmcNetworkUtilityCommon::is_local_mac_address(const char* text, bool* out)
{
    if (!text || !out) return NPmcStatus::kBadArgument;
    CPmcAdapterTable table;
    const IP_ADAPTER_INFO* first = nullptr;
    if (table.get_adapters_info(&first) != NPmcStatus::kOk) return LocalMacByAddresses(text, out);
    *out = false;
    for (auto* a = first; a; a = a->Next) {
        if (IsLoopback(a->Type)) continue;
        char mac[kPmcMacTextSize];
        pmc_format_mac_text(mac, a->Address);
        if (PlvEqualsNoCase(std::string_view(mac), std::string_view(text))) *out = true;
    }
    return NPmcStatus::kOk;
}

// A failure of protocol_of is passed on and leaves out unwritten. CPmcNetworkUtilityV1 reports a
// host name as kNotFound, so there the status, not a false in out, tells that the text is not
// numeric.
int IPmcNetworkUtility::is_numeric_text(const char* text, bool* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    EProtocol protocol = IPmcNetworkAddress::kProtocolNone;
    const int status = protocol_of(text, &protocol);
    if (status != NPmcStatus::kOk) return status;
    *out = protocol != IPmcNetworkAddress::kProtocolNone;
    return NPmcStatus::kOk;
}

// Compares the numeric forms, so two spellings that parse to the same address are equal. If either
// text cannot be converted, its status is returned and out stays unwritten.
int IPmcNetworkUtility::equal_texts(const char* a, const char* b, bool* out)
{
    if (!out) return NPmcStatus::kBadArgument;
    CPmcByteString* first = nullptr;
    int status = to_numeric_text(a, &first);
    if (status != NPmcStatus::kOk) return status;
    // Owned before b is converted, so the early return below does not leak the first string.
    const CPmcByteStringPtr left(first);
    CPmcByteString* second = nullptr;
    status = to_numeric_text(b, &second);
    if (status != NPmcStatus::kOk) return status;
    const CPmcByteStringPtr right(second);
    *out = left->equals_string(right.get());
    return NPmcStatus::kOk;
}
