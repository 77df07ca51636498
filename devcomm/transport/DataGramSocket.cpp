/*
 * Makes, binds and drives datagram sockets for IPv4, IPX and IPv6. The creation function picks the
 * class, puts the wanted protocol, port and any-address into m_bound and calls Open, which runs
 * the start-up, creates the socket, binds it and writes the address the system really bound back
 * into m_bound. From then on send and receive convert between address objects and SOCKADDR_STORAGE
 * through the hooks of the class, and they count on m_socket and m_bound being set. When creation
 * fails at any step, release runs the destructor, which undoes only the steps that were completed.
 */
#include "devcomm/transport/DataGramSocket.h"

#include "devcomm/logging/CPmcLogHandle.h"
#include "devcomm/pmc_status.h"
#include "devcomm/transport/address_text.h"
#include "devcomm/transport/pmc_socket_api.h"
#include "devcomm/transport/pmc_transport_util.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <new>

namespace {

// Every bind, sendto, recvfrom and getsockname passes the size of a SOCKADDR_STORAGE.
constexpr int kSocketAddressSize = sizeof(SOCKADDR_STORAGE);

const PmcSocketApi& Api()
{
    return NPmcSocketAPI::api();
}

IPmcLogSession* Log()
{
    return g_pmcSocketLog.get();
}

// Winsock keeps one last error per thread and a later call may replace it, so it is read in the
// argument list of the log call, before log() itself runs.
int LastError()
{
    return Api().WSAGetLastError();
}

bool BeginsWithBroadcast(const char* text)
{
    return std::strncmp(text, "255.255.255.255", 15) == 0;
}

} // namespace

// Each member is tested because Open may have stopped at any step. The socket is closed before
// cleanup, as closesocket still needs the Winsock start-up.
DataGramSocket::~DataGramSocket()
{
    if (m_bound) m_bound->release();
    if (m_socket != INVALID_SOCKET) Api().closesocket(m_socket);
    if (m_started) NPmcSocketAPI::cleanup();
}

void DataGramSocket::release()
{
    // The object must have come from new, and the caller's pointer is dead afterwards.
    delete this;
}

// Runs once, from the creation function, after m_bound has its protocol, port and any-address. It
// undoes nothing on failure: the members record how far it came, and the caller's release() does
// the rest.
int DataGramSocket::Open()
{
    const int started = startup();
    if (started != NPmcStatus::kOk) return started;
    // Set only after a successful start-up, so that the destructor's cleanup matches exactly one
    // startup.
    m_started = true;
    if (create_socket() != NPmcStatus::kOk) {
        Log()->log(NPmcLogLevel::kError, "fail socket(). WSAGetLastError()=%d", LastError());
        return kPmcSocketCreateFailed;
    }
    SOCKADDR_STORAGE local;
    if (!to_socket_address(&local, m_bound)) return kPmcSocketBindFailed;
    if (Api().bind(m_socket, reinterpret_cast<const SOCKADDR*>(&local), kSocketAddressSize) == SOCKET_ERROR) {
        Log()->log(NPmcLogLevel::kError, "fail bind(). WSAGetLastError()=%d", LastError());
        return kPmcSocketBindFailed;
    }
    SOCKADDR_STORAGE bound;
    std::memset(&bound, 0, sizeof bound);
    int length = kSocketAddressSize;
    // Asks the system what was bound. If port 0 was requested and the system chose 49731, m_bound
    // holds 49731 after the conversion below.
    if (Api().getsockname(m_socket, reinterpret_cast<SOCKADDR*>(&bound), &length) == SOCKET_ERROR)
        return NPmcStatus::kFailed;
    if (!from_socket_address(bound, m_bound)) return NPmcStatus::kFailed;
    const unsigned port = m_bound->get_port();
    Log()->log(NPmcLogLevel::kDebug, "create socket. id:0x%x port:%d(0x%x)", static_cast<unsigned>(m_socket),
               port, port);
    return NPmcStatus::kOk;
}

int DataGramSocket::send(const void* data, size_t length, const IPmcNetworkAddress* destination)
{
    // sendto takes an int length, so anything above INT_MAX is refused before the casts below. A
    // length of 0 is allowed and sends an empty datagram.
    if (!data || !destination || length > static_cast<size_t>(INT_MAX)) return NPmcStatus::kBadArgument;
    const unsigned port = m_bound->get_port(), to = destination->get_port();
    Log()->log(NPmcLogLevel::kDebug, "[DataGramSocket::send] send packet. port:%d(0x%x) -> %s:%d(0x%x).",
               port, port, destination->get_address_text(), to, to);
    SOCKADDR_STORAGE target;
    // A destination text the socket's kind cannot convert counts as a bad argument, not as a send
    // failure: "fd77::2" on an IPv4 socket gives -2, and nothing is sent.
    if (!to_socket_address(&target, destination)) return NPmcStatus::kBadArgument;
    const int sent = Api().sendto(m_socket, static_cast<const char*>(data), static_cast<int>(length), 0,
                                  reinterpret_cast<const SOCKADDR*>(&target), kSocketAddressSize);
    if (sent == SOCKET_ERROR) {
        Log()->log(NPmcLogLevel::kError, "fail send(). WSAGetLastError()=%d", LastError());
        return kPmcSocketSendFailed;
    }
    if (sent != static_cast<int>(length))
        Log()->log(NPmcLogLevel::kWarning, "send(). size of sended bytes is not same that of buffer.");
    return NPmcStatus::kOk;
}

// Waits with select, reads one datagram and builds a new address object for its sender. *received
// is written only once recvfrom has been called, so after a time-out or a select failure it still
// holds the caller's old value.
int DataGramSocket::receive(void* buffer, size_t size, int timeoutMs, int* received,
                            IPmcNetworkAddress** source)
{
    if (!buffer || !received || !source) return NPmcStatus::kBadArgument;
    *source = nullptr;
    FD_SET readSet;
    PlvFdZero(&readSet);
    PlvFdAdd(m_socket, &readSet);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 and 500000. For -1 the
    // values are meaningless, but select then gets a null pointer and waits without limit.
    TIMEVAL wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument of select, so 0 will do.
    const int ready = Api().select(0, &readSet, nullptr, nullptr, timeoutMs == -1 ? nullptr : &wait);
    if (ready == SOCKET_ERROR) {
        Log()->log(NPmcLogLevel::kError, "fail select(). WSAGetLastError()=%d", LastError());
        return kPmcSocketReceiveFailed;
    }
    // The set holds just this socket, so a count of 0 can only mean that the time ran out.
    if (ready == 0) {
        Log()->log(NPmcLogLevel::kTrace, "select API timeout.");
        return kPmcSocketTimeout;
    }
    SOCKADDR_STORAGE from;
    std::memset(&from, 0, sizeof from);
    int fromLength = kSocketAddressSize;
    // recvfrom takes an int, so of a larger buffer only the first INT_MAX bytes are offered.
    const int length = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const int read = Api().recvfrom(m_socket, static_cast<char*>(buffer), length, 0,
                                    reinterpret_cast<SOCKADDR*>(&from), &fromLength);
    *received = read;
    if (read < 0) {
        // A datagram longer than the buffer is cut to it and reported here (WSAEMSGSIZE).
        Log()->log(NPmcLogLevel::kError, "fail recvfrom(). WSAGetLastError()=%d", LastError());
        return kPmcSocketReceiveFailed;
    }
    int status = NPmcStatus::kOk;
    // The datagram has already left the system's queue. If this or the conversion below fails, its
    // bytes are in `buffer` and *received has its length, but it cannot be received again.
    IPmcNetworkAddress* sender = pmc_create_network_address(&status);
    if (!sender) return NPmcStatus::kNoMemory;
    if (!from_socket_address(from, sender)) {
        Log()->log(NPmcLogLevel::kError,
                   "[DataGramSocket::receive] fail create CPmcNetworkAddress ( success recvfrom() ).");
        sender->release();
        return NPmcStatus::kFailed;
    }
    const unsigned port = m_bound->get_port(), senderPort = sender->get_port();
    Log()->log(NPmcLogLevel::kDebug, "[DataGramSocket::receive] receive packet port:%d(0x%x) <- %s:%d(0x%x).",
               port, port, sender->get_address_text(), senderPort, senderPort);
    *source = sender;
    return NPmcStatus::kOk;
}

int DataGramSocket::set_broadcast(bool enable)
{
    const auto protocol = m_bound->get_protocol();
    // IPv6 has no broadcast, so there is nothing to switch and the request counts as done.
    if (protocol != IPmcNetworkAddress::kProtocolIPv4 && protocol != IPmcNetworkAddress::kProtocolIPX)
        return NPmcStatus::kOk;
    const int value = enable ? 1 : 0;
    // Until this option is on, the system refuses a sendto to a broadcast address, and send()
    // returns -205.
    if (Api().setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&value),
                         sizeof value) == SOCKET_ERROR) {
        Log()->log(NPmcLogLevel::kError, "fail setsockopt(). can't set broadcast flag. WSAGetLastError()=%d",
                   LastError());
        return NPmcStatus::kFailed;
    }
    return NPmcStatus::kOk;
}

// The protocol of the bound address, not the look of `group`, decides how the text is parsed and
// which option is set.
int DataGramSocket::join_multicast_group(const char* group)
{
    if (!group) return NPmcStatus::kBadArgument;
    const auto protocol = m_bound->get_protocol();
    if (protocol == IPmcNetworkAddress::kProtocolIPv6) {
        IPV6_MREQ request{};
        BYTE bytes[16];
        const int parsed = pmc_parse_ipv6_text(group, bytes);
        // The parser's own status is passed on, so a malformed IPv6 group can give another code
        // than the kFailed of the IPv4 branch.
        if (parsed != NPmcStatus::kOk) return parsed;
        std::memcpy(request.ipv6mr_multiaddr.Byte, bytes, sizeof bytes);
        request.ipv6mr_interface = 0;
        if (Api().setsockopt(m_socket, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP,
                             reinterpret_cast<const char*>(&request), sizeof request) == SOCKET_ERROR) {
            Log()->log(NPmcLogLevel::kError,
                       "fail setsockopt(). can't set multicast flag. WSAGetLastError()=%d", LastError());
            return NPmcStatus::kFailed;
        }
        return NPmcStatus::kOk;
    }
    if (protocol == IPmcNetworkAddress::kProtocolIPv4) {
        const ULONG address = Api().inet_addr(group);
        if (address == INADDR_NONE && !BeginsWithBroadcast(group)) {
            Log()->log(NPmcLogLevel::kError, "fail inet_addr(). WSAGetLastError()=%d", LastError());
            return NPmcStatus::kFailed;
        }
        IP_MREQ request{};
        request.imr_multiaddr.S_addr = address;
        request.imr_interface.S_addr = INADDR_ANY;
        if (Api().setsockopt(m_socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                             sizeof request) == SOCKET_ERROR) {
            Log()->log(NPmcLogLevel::kError,
                       "fail setsockopt(). can't set multicast flag. WSAGetLastError()=%d", LastError());
            return NPmcStatus::kFailed;
        }
        return NPmcStatus::kOk;
    }
    // IPX ends here, since it has no group option in this class.
    return NPmcStatus::kBadArgument;
}

// ---- IPv4 -----------------------------------------------------------------------------------

int DataGramSocketIPv4::startup()
{
    return NPmcSocketAPI::startup_v1();
}

int DataGramSocketIPv4::set_any_address(IPmcNetworkAddress* address)
{
    return address->set_address(kPmcAnyIPv4);
}

bool DataGramSocketIPv4::from_socket_address(const SOCKADDR_STORAGE& socketAddress,
                                             IPmcNetworkAddress* address)
{
    SOCKADDR_IN in;
    // Copying into a local SOCKADDR_IN gives typed access without reading the storage through a
    // pointer of another type.
    std::memcpy(&in, &socketAddress, sizeof in);
    // inet_ntoa returns a buffer that the next call in the same thread overwrites, so the text is
    // passed on at once.
    const char* text = Api().inet_ntoa(in.sin_addr);
    if (text && address->set_address(text) != NPmcStatus::kOk) return false;
    // Address objects hold the port in host order, the socket address in network order. Unswapped,
    // port 161 (0x00A1) would read as 41216 (0xA100) on a little-endian machine.
    if (address->set_port(Api().ntohs(in.sin_port)) != NPmcStatus::kOk) return false;
    return address->set_protocol(IPmcNetworkAddress::kProtocolIPv4) == NPmcStatus::kOk;
}

bool DataGramSocketIPv4::to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address)
{
    const char* text = address->get_address_text();
    const ULONG value = Api().inet_addr(text);
    if (value == INADDR_NONE && !BeginsWithBroadcast(text)) return false;
    // The callers pass the size of the whole SOCKADDR_STORAGE to the system, so the bytes behind
    // the shorter SOCKADDR_IN must be defined too.
    std::memset(socketAddress, 0, sizeof *socketAddress);
    SOCKADDR_IN in{};
    in.sin_family = AF_INET;
    in.sin_port = Api().htons(address->get_port());
    in.sin_addr.S_addr = value;
    std::memcpy(socketAddress, &in, sizeof in);
    return true;
}

int DataGramSocketIPv4::create_socket()
{
    // Protocol 0 selects the default for IPv4 datagrams, which is UDP.
    m_socket = Api().socket(AF_INET, SOCK_DGRAM, 0);
    return m_socket == INVALID_SOCKET ? NPmcStatus::kFailed : NPmcStatus::kOk;
}

// ---- IPX ------------------------------------------------------------------------------------

int DataGramSocketIPX::startup()
{
    return NPmcSocketAPI::startup_v1();
}

int DataGramSocketIPX::set_any_address(IPmcNetworkAddress* address)
{
    return address->set_address(kPmcAnyIPX);
}

bool DataGramSocketIPX::from_socket_address(const SOCKADDR_STORAGE& socketAddress,
                                            IPmcNetworkAddress* address)
{
    SOCKADDR_IPX ipx;
    std::memcpy(&ipx, &socketAddress, sizeof ipx);
    BYTE network[4], node[6];
    std::memcpy(network, ipx.sa_netnum, sizeof network);
    std::memcpy(node, ipx.sa_nodenum, sizeof node);
    // One more byte than the text length, for the terminating null.
    char text[kPmcIpxTextLength + 1];
    pmc_format_ipx_text(text, network, node);
    if (address->set_address(text) != NPmcStatus::kOk) return false;
    if (address->set_port(Api().ntohs(ipx.sa_socket)) != NPmcStatus::kOk) return false;
    return address->set_protocol(IPmcNetworkAddress::kProtocolIPX) == NPmcStatus::kOk;
}

bool DataGramSocketIPX::to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address)
{
    BYTE network[4], node[6];
    // The parser fills both arrays in one step. They are used only if it succeeds, and
    // *socketAddress is untouched when it does not.
    if (!pmc_parse_ipx_text(address->get_address_text(), network, node)) return false;
    std::memset(socketAddress, 0, sizeof *socketAddress);
    SOCKADDR_IPX ipx{};
    ipx.sa_family = AF_IPX;
    std::memcpy(ipx.sa_netnum, network, sizeof network);
    std::memcpy(ipx.sa_nodenum, node, sizeof node);
    ipx.sa_socket = Api().htons(address->get_port());
    std::memcpy(socketAddress, &ipx, sizeof ipx);
    return true;
}

int DataGramSocketIPX::create_socket()
{
    m_socket = Api().socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
    return m_socket == INVALID_SOCKET ? NPmcStatus::kFailed : NPmcStatus::kOk;
}

// ---- IPv6 -----------------------------------------------------------------------------------

int DataGramSocketIPv6::startup()
{
    return NPmcSocketAPI::startup_v2();
}

int DataGramSocketIPv6::set_any_address(IPmcNetworkAddress* address)
{
    // Follows the protocol already stored in the address, so set_protocol must come before this
    // call. The other hooks of this class look at the protocol of m_bound in the same way.
    switch (address->get_protocol()) {
    case IPmcNetworkAddress::kProtocolIPv4:
        return address->set_address(kPmcAnyIPv4);
    case IPmcNetworkAddress::kProtocolIPX:
        return address->set_address(kPmcAnyIPX);
    case IPmcNetworkAddress::kProtocolIPv6:
        return address->set_address(kPmcAnyIPv6);
    default:
        return NPmcStatus::kBadArgument;
    }
}

bool DataGramSocketIPv6::from_socket_address(const SOCKADDR_STORAGE& socketAddress,
                                             IPmcNetworkAddress* address)
{
    // The function table may lack the protocol-independent functions, so the pointer is tested
    // before the call.
    if (!Api().getnameinfo) return false;
    int length = kSocketAddressSize;
    // getnameinfo gets the exact size of the family's own structure instead of that of the whole
    // storage. The family is taken from m_bound, which has its protocol before Open runs.
    switch (m_bound->get_protocol()) {
    case IPmcNetworkAddress::kProtocolIPv4:
        length = sizeof(SOCKADDR_IN);
        break;
    case IPmcNetworkAddress::kProtocolIPX:
        length = sizeof(SOCKADDR_IPX);
        break;
    case IPmcNetworkAddress::kProtocolIPv6:
        length = sizeof(SOCKADDR_IN6);
        break;
    default:
        break;
    }
    char host[kPmcHostBufferSize], service[kPmcServiceBufferSize];
    // Numeric flags keep a name service query out of each received datagram. A link-local sender
    // keeps its scope in the text, as in "fe80::1%va".
    if (Api().getnameinfo(reinterpret_cast<const SOCKADDR*>(&socketAddress), length, host, sizeof host,
                          service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    if (address->set_address(host) != NPmcStatus::kOk) return false;
    if (address->set_port(pmc_parse_port(service)) != NPmcStatus::kOk) return false;
    return address->set_protocol(pmc_protocol_of_family(socketAddress.ss_family)) == NPmcStatus::kOk;
}

bool DataGramSocketIPv6::to_socket_address(SOCKADDR_STORAGE* socketAddress, const IPmcNetworkAddress* address)
{
    // Both functions are required before the lookup starts, because a result that could not be
    // freed would leak.
    if (!Api().getaddrinfo || !Api().freeaddrinfo) return false;
    char port[8];
    // to_chars writes no terminating null, so one byte is held back for it. The longest port,
    // 65535, takes 5 of the 7 bytes offered.
    const auto [end, ec] = std::to_chars(port, port + sizeof port - 1, address->get_port());
    if (ec != std::errc()) return false;
    *end = 0;
    ADDRINFOA hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    ADDRINFOA* result = nullptr;
    if (Api().getaddrinfo(address->get_address_text(), port, &hints, &result) != 0 || !result) return false;
    // The length is checked before the copy so that it cannot run past the caller's storage. The
    // answer is kept in a variable because the result list is freed on both paths.
    const bool fits = result->ai_addr && result->ai_addrlen <= sizeof *socketAddress;
    if (fits) {
        std::memset(socketAddress, 0, sizeof *socketAddress);
        std::memcpy(socketAddress, result->ai_addr, result->ai_addrlen);
    }
    Api().freeaddrinfo(result);
    return fits;
}

int DataGramSocketIPv6::create_socket()
{
    m_socket = Api().socket(pmc_family_of_protocol(m_bound->get_protocol()), SOCK_DGRAM, 0);
    return m_socket == INVALID_SOCKET ? NPmcStatus::kFailed : NPmcStatus::kOk;
}

// ---- creation -------------------------------------------------------------------------------

int pmc_create_datagram_socket(IPmcNetworkAddress::EProtocol protocol, USHORT port, DataGramSocket** out)
{
    if (!out) return NPmcStatus::kBadArgument;
    *out = nullptr;
    DataGramSocket* made = nullptr;
    switch (protocol) {
    case IPmcNetworkAddress::kProtocolIPv4:
        // The nothrow form returns null when memory runs out, which is reported as kNoMemory below
        // instead of as an exception.
        made = new (std::nothrow) DataGramSocketIPv4;
        break;
    case IPmcNetworkAddress::kProtocolIPX:
        made = new (std::nothrow) DataGramSocketIPX;
        break;
    case IPmcNetworkAddress::kProtocolIPv6:
        made = new (std::nothrow) DataGramSocketIPv6;
        break;
    default:
        return NPmcStatus::kBadArgument;
    }
    if (!made) return NPmcStatus::kNoMemory;
    int status = NPmcStatus::kOk;
    made->m_bound = pmc_create_network_address(&status);
    if (!made->m_bound) {
        made->release();
        return NPmcStatus::kNoMemory;
    }
    // The protocol goes in first: the IPv6 class reads it to choose its any-address, and again
    // inside Open to choose the socket family.
    made->m_bound->set_protocol(protocol);
    made->m_bound->set_port(port);
    status = made->set_any_address(made->m_bound);
    if (status == NPmcStatus::kOk) status = made->Open();
    // One release covers every failure, from a refused any-address to a failed bind, and *out is
    // still null at this point.
    if (status != NPmcStatus::kOk) {
        made->release();
        return status;
    }
    *out = made;
    return NPmcStatus::kOk;
}

int pmc_create_datagram_socket(IPmcNetworkAddress::EProtocol protocol, DataGramSocket** out)
{
    // Port 0 lets the system choose a free port, which get_bound_address() then reports.
    return pmc_create_datagram_socket(protocol, 0, out);
}
