/*
 * Carries out Windows-style socket, name and interface calls on Linux, returning 0 or a Windows
 * Sockets code and handing results back through pointers. Addresses pass through one pair of
 * sockaddr converters and options through one table, so callers never meet host constants or
 * errno. Name queries first try a purely numeric path and fall back to the C library when it
 * declines. Interface data is gathered afresh on each call, and the best-interface query builds on
 * the socket functions and that list together. No state is held between calls.
 */
#include "platform/host_net.h"

#include "platform/winsock_errors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <net/route.h>
#include <netinet/tcp.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace PlvNet {

namespace {

// The one translation of errno values of the socket calls into Windows Sockets codes.
int WsaErrorFromErrno(int err)
{
    // Several host errors share one Windows code, so the mapping can't be reversed: EBADF and
    // ENOTSOCK both become WSAENOTSOCK, for example. EAGAIN also covers EWOULDBLOCK, which has the
    // same value on Linux; a second case label for it would not compile. Values not listed become
    // WSAEINVAL, so a failure is never turned into 0.
    switch (err) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EBADF:
        return WSAENOTSOCK;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEINPROGRESS;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ENAMETOOLONG:
        return WSAENAMETOOLONG;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSAEINVAL;
    }
}

// The one translation of the resolver's codes into the Windows name-function codes.
int WsaErrorFromResolver(int code, int savedErrno)
{
    // The two guarded cases are extensions that a C library may not define, hence the #ifdef
    // around each.
    switch (code) {
    case 0:
        return 0;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_BADFLAGS:
        return WSAEINVAL;
    case EAI_FAIL:
        return WSANO_RECOVERY;
    case EAI_FAMILY:
        return WSAEAFNOSUPPORT;
    case EAI_MEMORY:
        return WSA_NOT_ENOUGH_MEMORY;
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
    case EAI_SERVICE:
        return WSATYPE_NOT_FOUND;
    case EAI_SOCKTYPE:
        return WSAESOCKTNOSUPPORT;
    case EAI_OVERFLOW:
        return WSAEFAULT;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
#endif
    // EAI_SYSTEM means the real cause is in errno. The callers zero errno before the look-up, so a
    // 0 here means that no cause was recorded, and a general failure is given instead of success.
    case EAI_SYSTEM:
        return savedErrno ? WsaErrorFromErrno(savedErrno) : WSANO_RECOVERY;
    default:
        return WSANO_RECOVERY;
    }
}

// Must run directly after the failed call, before anything else that can set errno, such as a
// close.
int LastError()
{
    return WsaErrorFromErrno(errno);
}

// AF_UNSPEC has two meanings for callers: OpenSocket treats it as an unsupported family, while the
// resolver takes it as a request for either family.
int HostFamily(Family family)
{
    switch (family) {
    case Family::IPv4:
        return AF_INET;
    case Family::IPv6:
        return AF_INET6;
    default:
        return AF_UNSPEC;
    }
}

// Clears the whole storage first, so padding and unused fields reach the kernel as zero. The
// length is the exact size of the family's structure, not of the storage. For any other family it
// returns false and leaves the length unset, so callers must stop there.
bool ToSockaddr(const Address& a, sockaddr_storage* out, socklen_t* length)
{
    std::memset(out, 0, sizeof *out);
    if (a.family == Family::IPv4) {
        auto* in = reinterpret_cast<sockaddr_in*>(out);
        in->sin_family = AF_INET;
        in->sin_port = htons(a.port);
        std::memcpy(&in->sin_addr, a.bytes, 4);
        *length = sizeof(sockaddr_in);
        return true;
    }
    if (a.family == Family::IPv6) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(a.port);
        // The port and flow information are kept in host order in Address and swapped here; the
        // address bytes are already in network order and are copied as they are. The scope number
        // is not swapped either.
        in6->sin6_flowinfo = htonl(a.flowInfo);
        std::memcpy(&in6->sin6_addr, a.bytes, 16);
        in6->sin6_scope_id = a.scopeId;
        *length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// The inverse of ToSockaddr. The output is reset first, so on false it holds a default Address and
// no stale data. A length shorter than the family's structure is refused before anything beyond
// the family is read.
bool FromSockaddr(const sockaddr* s, socklen_t length, Address* out)
{
    *out = Address{};
    if (!s) return false;
    if (s->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in in;
        // Copying into a local of the right type avoids reading the caller's bytes through a
        // pointer that may not be aligned for it.
        std::memcpy(&in, s, sizeof in);
        out->family = Family::IPv4;
        out->port = ntohs(in.sin_port);
        std::memcpy(out->bytes, &in.sin_addr, 4);
        return true;
    }
    if (s->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 in6;
        std::memcpy(&in6, s, sizeof in6);
        out->family = Family::IPv6;
        out->port = ntohs(in6.sin6_port);
        out->flowInfo = ntohl(in6.sin6_flowinfo);
        std::memcpy(out->bytes, &in6.sin6_addr, 16);
        out->scopeId = in6.sin6_scope_id;
        return true;
    }
    return false;
}

// The pair that setsockopt and getsockopt need to identify an option.
struct OptionName
{
    int level;
    int name;
};

// Only names the option; whether it may be read or written is decided by SetOption and GetOption.
// A value outside the cases returns false with the output untouched. A new option also needs a
// look at OptionSize, whose default is the size of an int.
bool HostOption(Option option, OptionName* out)
{
    switch (option) {
    case Option::Broadcast:
        *out = {SOL_SOCKET, SO_BROADCAST};
        return true;
    case Option::ReuseAddress:
        *out = {SOL_SOCKET, SO_REUSEADDR};
        return true;
    case Option::KeepAlive:
        *out = {SOL_SOCKET, SO_KEEPALIVE};
        return true;
    case Option::ReceiveBuffer:
        *out = {SOL_SOCKET, SO_RCVBUF};
        return true;
    case Option::SendBuffer:
        *out = {SOL_SOCKET, SO_SNDBUF};
        return true;
    case Option::ReceiveTimeout:
        *out = {SOL_SOCKET, SO_RCVTIMEO};
        return true;
    case Option::SendTimeout:
        *out = {SOL_SOCKET, SO_SNDTIMEO};
        return true;
    case Option::Error:
        *out = {SOL_SOCKET, SO_ERROR};
        return true;
    case Option::Type:
        *out = {SOL_SOCKET, SO_TYPE};
        return true;
    case Option::IpTtl:
        *out = {IPPROTO_IP, IP_TTL};
        return true;
    case Option::IpMulticastInterface:
        *out = {IPPROTO_IP, IP_MULTICAST_IF};
        return true;
    case Option::IpMulticastTtl:
        *out = {IPPROTO_IP, IP_MULTICAST_TTL};
        return true;
    case Option::IpMulticastLoop:
        *out = {IPPROTO_IP, IP_MULTICAST_LOOP};
        return true;
    case Option::IpAddMembership:
        *out = {IPPROTO_IP, IP_ADD_MEMBERSHIP};
        return true;
    case Option::IpDropMembership:
        *out = {IPPROTO_IP, IP_DROP_MEMBERSHIP};
        return true;
    case Option::Ipv6V6Only:
        *out = {IPPROTO_IPV6, IPV6_V6ONLY};
        return true;
    case Option::Ipv6UnicastHops:
        *out = {IPPROTO_IPV6, IPV6_UNICAST_HOPS};
        return true;
    case Option::Ipv6MulticastInterface:
        *out = {IPPROTO_IPV6, IPV6_MULTICAST_IF};
        return true;
    case Option::Ipv6MulticastHops:
        *out = {IPPROTO_IPV6, IPV6_MULTICAST_HOPS};
        return true;
    case Option::Ipv6MulticastLoop:
        *out = {IPPROTO_IPV6, IPV6_MULTICAST_LOOP};
        return true;
    case Option::Ipv6AddMembership:
        *out = {IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP};
        return true;
    case Option::Ipv6DropMembership:
        *out = {IPPROTO_IPV6, IPV6_DROP_MEMBERSHIP};
        return true;
    case Option::TcpNoDelay:
        *out = {IPPROTO_TCP, TCP_NODELAY};
        return true;
    }
    return false;
}

// The number of bytes that SetOption and GetOption demand from the caller and exchange for the
// option. The timeouts fall under the default because callers pass them as a 32-bit millisecond
// count, though the kernel wants a timeval.
size_t OptionSize(Option option)
{
    switch (option) {
    case Option::IpAddMembership:
    case Option::IpDropMembership:
        return sizeof(ip_mreq);
    case Option::Ipv6AddMembership:
    case Option::Ipv6DropMembership:
        return sizeof(ipv6_mreq);
    case Option::IpMulticastInterface:
        return sizeof(in_addr);
    default:
        return sizeof(int);
    }
}

// SetOption hands membership requests to the kernel byte for byte, so the host's structures must
// have the same size as the caller's: two 4-byte addresses for IPv4, and a 16-byte address with a
// 4-byte interface index for IPv6.
static_assert(sizeof(ip_mreq) == 8 && sizeof(ipv6_mreq) == 20, "the Windows request layouts");

struct IfAddrsFree
{
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

int PrefixLength(const sockaddr* mask)
{
    if (!mask) return 0;
    const BYTE* bytes = nullptr;
    size_t n = 0;
    if (mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const BYTE*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
        n = 4;
    } else if (mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const BYTE*>(&reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr);
        n = 16;
    }
    int bits = 0;
    for (size_t i = 0; i < n; ++i) bits += __builtin_popcount(bytes[i]);
    return bits;
}

// The kernel's link type of IPv6 GRE tunnels, which the C library's header does not name.
constexpr unsigned short kArphrdIp6Gre = 823;

// ARPHRD_NONE, which devices without a link-layer header such as tun report, is counted as a
// tunnel. Unlisted types become Other.
LinkType LinkTypeOf(unsigned short hardwareType)
{
    switch (hardwareType) {
    case ARPHRD_ETHER:
        return LinkType::Ethernet;
    case ARPHRD_LOOPBACK:
        return LinkType::Loopback;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case kArphrdIp6Gre:
    case ARPHRD_NONE:
        return LinkType::Tunnel;
    case ARPHRD_PPP:
        return LinkType::Ppp;
    default:
        return LinkType::Other;
    }
}

// The interface's own name of an address label ("eth0:1" belongs to "eth0").
std::string BaseName(const char* label)
{
    std::string name = label ? label : "";
    const size_t colon = name.find(':');
    if (colon != std::string::npos) name.resize(colon);
    return name;
}

// A service text that the C library's resolver takes as a port number without a look-up:
// one to five decimal digits of a value up to 65535.
bool NumericService(const char* service, USHORT* port)
{
    *port = 0;
    if (!service) return true;
    unsigned value = 0;
    size_t digits = 0;
    for (const char* p = service; *p; ++p, ++digits) {
        // Stopping at a sixth digit keeps the value at 99999 or below, so the unsigned arithmetic
        // can't overflow. The range test after the loop then refuses five-digit values that are
        // too large, such as 65536. An empty text is refused as well, while a null service means
        // port 0.
        if (*p < '0' || *p > '9' || digits == 5) return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    if (digits == 0 || value > 0xFFFF) return false;
    *port = static_cast<USHORT>(value);
    return true;
}

// getaddrinfo reads a numeric host text with the C library's own parsers (inet_aton for IPv4,
// inet_pton for IPv6) before it asks any name service, and then answers that one address.
// This does the same without the resolver's machinery for the cases whose answer is plain:
// no scope, no whitespace (so inet_aton reads exactly what getaddrinfo's exact reading does),
// no flag that changes the answer of a numeric text, no protocol asked, a numeric service, and
// a family that is unspecified or the text's own. Everything else (names, scopes, mapped
// forms) is left to the host's resolver: false.
bool ResolveNumeric(const char* node, const char* service, int flags, Family family, SocketType type,
                    int protocol, std::vector<ResolvedAddress>* results)
{
    if (!node || !*node || protocol != 0) return false;
    // The numeric-host, numeric-service and passive flags are not in this list, because they don't
    // change the answer for a numeric node.
    if (flags & (kAiCanonName | kAiAddrConfig | kAiV4Mapped | kAiAll)) return false;
    // This filter only rules out scopes, whitespace and most names. A word like "cafe" passes it,
    // but both parsers below refuse it and it goes to the host's resolver.
    for (const char* p = node; *p; ++p) {
        const char c = *p;
        const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                             c == 'x' || c == 'X' || c == '.' || c == ':';
        if (!allowed) return false;
    }
    USHORT port = 0;
    if (!NumericService(service, &port)) return false;
    ResolvedAddress r;
    in_addr v4{};
    in6_addr v6{};
    // inet_aton also takes short and hexadecimal forms, so "0x7f.1" is read as 127.0.0.1. It has
    // to come before the IPv6 parser to match the order described above. When the family asked for
    // conflicts with the text, false leaves it to the host's resolver to choose the error.
    if (::inet_aton(node, &v4)) {
        if (family != Family::Unspec && family != Family::IPv4) return false;
        r.address.family = Family::IPv4;
        std::memcpy(r.address.bytes, &v4, 4);
    } else if (::inet_pton(AF_INET6, node, &v6) == 1) {
        if (family != Family::Unspec && family != Family::IPv6) return false;
        r.address.family = Family::IPv6;
        std::memcpy(r.address.bytes, &v6, 16);
    } else {
        return false;
    }
    r.address.port = port;
    // As the host's answer is read in ResolveThroughHost: one entry of the type asked (a
    // datagram entry when none is), its protocol unless no type was asked.
    const bool stream = type == SocketType::Stream;
    // With no type asked, both the type and the protocol stay open: Any and 0. Stream gives TCP
    // and everything else gives UDP.
    r.type = type == SocketType::Any ? SocketType::Any : stream ? SocketType::Stream : SocketType::Datagram;
    r.protocol = type == SocketType::Any ? 0 : stream ? IPPROTO_TCP : IPPROTO_UDP;
    // The results are touched only once success is certain; on each false return above, the
    // caller's vector is as it was.
    results->clear();
    results->push_back(r);
    return true;
}

// getnameinfo with a numeric host and a numeric service writes inet_ntop's text, the scope of
// an IPv6 address as a number when it is not 0 (the form NameOfThroughHost gives), and the
// port in decimal; done here without the host's function. False when a name is asked (or
// required) for the host or the service.
bool NameOfNumeric(const Address& address, std::string* host, std::string* service, int flags)
{
    if (!host && !service) return false;
    // A required name can't be met by a numeric text, so that flag overrides the numeric one and
    // sends the query to the host.
    if (host && (!(flags & kNiNumericHost) || (flags & kNiNameReqd))) return false;
    if (service && !(flags & kNiNumericServ)) return false;
    if (address.family != Family::IPv4 && address.family != Family::IPv6) return false;
    if (host) {
        char text[INET6_ADDRSTRLEN];
        const int af = address.family == Family::IPv4 ? AF_INET : AF_INET6;
        if (!::inet_ntop(af, address.bytes, text, sizeof text)) return false;
        *host = text;
        // Scope 3 on fe80::1 gives "fe80::1%3". The number is appended here because inet_ntop sees
        // only the 16 address bytes.
        if (address.family == Family::IPv6 && address.scopeId != 0) {
            host->push_back('%');
            host->append(std::to_string(address.scopeId));
        }
    }
    if (service) *service = std::to_string(address.port);
    return true;
}

} // namespace

// On failure the output descriptor is -1 and nothing stays open. On success the caller owns the
// descriptor and releases it with CloseSocket.
int OpenSocket(Family family, SocketType type, int protocol, int* fd)
{
    *fd = -1;
    const int hostFamily = HostFamily(family);
    if (hostFamily == AF_UNSPEC) return WSAEAFNOSUPPORT;
    int hostType = 0;
    if (type == SocketType::Stream)
        hostType = SOCK_STREAM;
    else if (type == SocketType::Datagram)
        hostType = SOCK_DGRAM;
    else
        return WSAESOCKTNOSUPPORT;
    // SOCK_CLOEXEC sets close-on-exec in the same step as the creation, so a program started by
    // another thread at that moment can't inherit the socket.
    const int s = ::socket(hostFamily, hostType | SOCK_CLOEXEC, protocol);
    if (s < 0) return LastError();
    // Windows makes IPv6 sockets IPv6-only by default, while on Linux the default is a system
    // setting and is usually dual-stack. Setting it explicitly lets an IPv4 and an IPv6 socket
    // bind the same port side by side. SetOption can still change it before the bind.
    if (hostFamily == AF_INET6) {
        const int on = 1;
        if (::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
            // The error is saved before close, which may overwrite errno.
            const int err = LastError();
            ::close(s);
            return err;
        }
    }
    *fd = s;
    return 0;
}

int CloseSocket(int fd)
{
    return ::close(fd) == 0 ? 0 : LastError();
}

int Bind(int fd, const Address& address)
{
    sockaddr_storage ss;
    socklen_t length = 0;
    if (!ToSockaddr(address, &ss, &length)) return WSAEAFNOSUPPORT;
    return ::bind(fd, reinterpret_cast<sockaddr*>(&ss), length) == 0 ? 0 : LastError();
}

int Connect(int fd, const Address& address)
{
    sockaddr_storage ss;
    socklen_t length = 0;
    if (!ToSockaddr(address, &ss, &length)) return WSAEAFNOSUPPORT;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&ss), length) == 0) return 0;
    // A non-blocking connect that has begun is WSAEWOULDBLOCK on Windows.
    return errno == EINPROGRESS ? WSAEWOULDBLOCK : LastError();
}

int Listen(int fd, int backlog)
{
    return ::listen(fd, backlog) == 0 ? 0 : LastError();
}

// On success the caller owns the new descriptor, which is close-on-exec like those from
// OpenSocket. On failure neither output is written. If the peer's address can't be converted, the
// accept still succeeds and the peer is left as a default Address.
int Accept(int fd, int* accepted, Address* peer)
{
    sockaddr_storage ss;
    socklen_t length = sizeof ss;
    const int s = ::accept4(fd, reinterpret_cast<sockaddr*>(&ss), &length, SOCK_CLOEXEC);
    if (s < 0) return LastError();
    *accepted = s;
    if (peer) FromSockaddr(reinterpret_cast<sockaddr*>(&ss), length, peer);
    return 0;
}

// Unlike Accept, this fails with WSAEINVAL when the address is of a family other than IPv4 or
// IPv6, since the address is the whole answer.
int GetSockName(int fd, Address* address)
{
    sockaddr_storage ss;
    socklen_t length = sizeof ss;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &length) != 0) return LastError();
    if (!FromSockaddr(reinterpret_cast<sockaddr*>(&ss), length, address)) return WSAEINVAL;
    return 0;
}

namespace {

// Translates flag by flag, because the numeric values need not agree between the two systems. Any
// unknown bit clears ok; the returned value must then not be used, so callers test ok before
// making the system call.
int HostMessageFlags(int flags, bool* ok)
{
    *ok = (flags & ~(kMsgOob | kMsgPeek | kMsgDontRoute | kMsgWaitAll)) == 0;
    int host = 0;
    if (flags & kMsgOob) host |= MSG_OOB;
    if (flags & kMsgPeek) host |= MSG_PEEK;
    if (flags & kMsgDontRoute) host |= MSG_DONTROUTE;
    if (flags & kMsgWaitAll) host |= MSG_WAITALL;
    return host;
}

} // namespace

int Send(int fd, const void* data, size_t length, int flags, const Address* to, size_t* sent)
{
    *sent = 0;
    bool ok = false;
    // Without MSG_NOSIGNAL, writing to a stream whose peer has gone would raise SIGPIPE and by
    // default end the process. With it the call fails with EPIPE, which is reported as
    // WSAECONNRESET.
    const int hostFlags = HostMessageFlags(flags, &ok) | MSG_NOSIGNAL;
    if (!ok) return WSAEOPNOTSUPP;
    sockaddr_storage ss;
    socklen_t ssLength = 0;
    // Without a destination the length stays 0 and the address pointer is null, which makes sendto
    // behave as a plain send on a connected socket.
    if (to && !ToSockaddr(*to, &ss, &ssLength)) return WSAEAFNOSUPPORT;
    ssize_t n;
    // A signal that arrives before any data is moved restarts the call, so callers don't see
    // WSAEINTR from it. The sent count may still be less than the length asked for, as on a
    // non-blocking stream.
    do {
        n = ::sendto(fd, data, length, hostFlags, to ? reinterpret_cast<sockaddr*>(&ss) : nullptr, ssLength);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    *sent = static_cast<size_t>(n);
    return 0;
}

// Uses recvmsg rather than recvfrom because only recvmsg returns the flag that tells a cut
// datagram from one that fitted exactly.
int Receive(int fd, void* buffer, size_t length, int flags, Address* from, size_t* received)
{
    *received = 0;
    bool ok = false;
    const int hostFlags = HostMessageFlags(flags, &ok);
    if (!ok) return WSAEOPNOTSUPP;
    sockaddr_storage ss;
    // The kernel may supply no sender, as on a connected TCP socket. The zeroed family then makes
    // the conversion fail, and the sender becomes a default Address.
    std::memset(&ss, 0, sizeof ss);
    iovec io{buffer, length};
    msghdr msg{};
    msg.msg_name = &ss;
    msg.msg_namelen = sizeof ss;
    msg.msg_iov = &io;
    msg.msg_iovlen = 1;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &msg, hostFlags);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LastError();
    *received = static_cast<size_t>(n);
    if (from && !FromSockaddr(reinterpret_cast<sockaddr*>(&ss), msg.msg_namelen, from)) *from = Address{};
    // The kernel read only what fits; the flag says the datagram was longer.
    if (msg.msg_flags & MSG_TRUNC) return WSAEMSGSIZE;
    return 0;
}

int SetOption(int fd, Option option, const void* value, size_t length)
{
    OptionName name;
    // Error and Type are known to the table but can only be read, so setting them gets the same
    // answer as an unknown option.
    if (!HostOption(option, &name) || option == Option::Error || option == Option::Type)
        return WSAENOPROTOOPT;
    // A longer value is accepted, but only the option's own size is read and passed on.
    if (!value || length < OptionSize(option)) return WSAEFAULT;
    if (option == Option::ReceiveTimeout || option == Option::SendTimeout) {
        DWORD ms = 0;
        std::memcpy(&ms, value, sizeof ms);
        // The milliseconds are split into seconds and microseconds: 1500 becomes 1 s and 500000
        // µs. A value of 0 gives a zero timeval, which the kernel takes as no timeout.
        timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
        return ::setsockopt(fd, name.level, name.name, &tv, sizeof tv) == 0 ? 0 : LastError();
    }
    return ::setsockopt(fd, name.level, name.name, value, static_cast<socklen_t>(OptionSize(option))) == 0
               ? 0
               : LastError();
}

int GetOption(int fd, Option option, void* value, size_t* length)
{
    OptionName name;
    // Memberships are actions with no value to read back, so they are refused here though
    // SetOption takes them.
    if (!HostOption(option, &name) || option == Option::IpAddMembership ||
        option == Option::IpDropMembership || option == Option::Ipv6AddMembership ||
        option == Option::Ipv6DropMembership)
        return WSAENOPROTOOPT;
    // On input the length is the room in the caller's buffer; on success it becomes the number of
    // bytes written. Failures leave it unchanged.
    if (!value || *length < OptionSize(option)) return WSAEFAULT;
    if (option == Option::ReceiveTimeout || option == Option::SendTimeout) {
        timeval tv{};
        socklen_t n = sizeof tv;
        if (::getsockopt(fd, name.level, name.name, &tv, &n) != 0) return LastError();
        // The reverse of SetOption's split; any part below a millisecond is dropped.
        const DWORD ms = static_cast<DWORD>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
        std::memcpy(value, &ms, sizeof ms);
        *length = sizeof ms;
        return 0;
    }
    int v = 0;
    BYTE bytes[sizeof(in_addr)] = {};
    // The multicast interface is an IPv4 address and is read as raw bytes, while the other options
    // that reach this point are read as an int that can be adjusted below.
    void* target =
        option == Option::IpMulticastInterface ? static_cast<void*>(bytes) : static_cast<void*>(&v);
    socklen_t n = static_cast<socklen_t>(OptionSize(option));
    if (::getsockopt(fd, name.level, name.name, target, &n) != 0) return LastError();
    // The pending error is itself an errno value and needs the same translation as a failed call.
    // Reading SO_ERROR also clears it in the kernel, so a second read doesn't report it again.
    if (option == Option::Error) v = WsaErrorFromErrno(v);
    // The host's type constants are turned into the Windows values, 1 for a stream and 2 for a
    // datagram, as the two can differ on some Linux architectures.
    if (option == Option::Type) v = v == SOCK_STREAM ? 1 : v == SOCK_DGRAM ? 2 : v;
    std::memcpy(value, target, OptionSize(option));
    *length = OptionSize(option);
    return 0;
}

int SetNonBlocking(int fd, bool nonBlocking)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return LastError();
    // Changes only the one bit and writes the rest back, because F_SETFL replaces all the settable
    // status flags.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, wanted) == 0 ? 0 : LastError();
}

int BytesReadable(int fd, ULONG* count)
{
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return LastError();
    *count = static_cast<ULONG>(n);
    return 0;
}

// Waits until an entry is ready or the time is up; a negative timeout waits without limit and 0
// only checks. The ready count stays 0 on failure.
int Poll(PollEntry* entries, size_t count, LONGLONG timeoutMicroseconds, int* ready)
{
    *ready = 0;
    // Must come before the array is filled, since its size is fixed.
    if (count > kMaxPollEntries) return WSAEINVAL;
    pollfd fds[kMaxPollEntries];
    for (size_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].fd;
        fds[i].events =
            static_cast<short>((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0) |
                               (entries[i].wantExcept ? POLLPRI : 0));
        fds[i].revents = 0;
    }
    timespec deadline{};
    if (timeoutMicroseconds >= 0) {
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        // The fraction is added in nanoseconds and carried into seconds. At a clock of 10 s and
        // 900000000 ns, a timeout of 1250000 µs gives ns = 1150000000, so the deadline is 10 + 1 +
        // 1 = 12 s and 150000000 ns.
        const LONGLONG ns = deadline.tv_nsec + (timeoutMicroseconds % 1000000) * 1000;
        deadline.tv_sec += static_cast<time_t>(timeoutMicroseconds / 1000000 + ns / 1000000000);
        deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    int n;
    for (;;) {
        timespec left{};
        if (timeoutMicroseconds >= 0) {
            timespec now{};
            // The remaining time is worked out anew from the fixed deadline on each pass, so
            // repeated signals can't stretch the wait. It is held at 0 once the deadline has
            // passed, because ppoll refuses a negative time.
            clock_gettime(CLOCK_MONOTONIC, &now);
            LONGLONG ns = (static_cast<LONGLONG>(deadline.tv_sec) - now.tv_sec) * 1000000000LL +
                          (deadline.tv_nsec - now.tv_nsec);
            if (ns < 0) ns = 0;
            left.tv_sec = static_cast<time_t>(ns / 1000000000);
            left.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        n = ::ppoll(fds, count, timeoutMicroseconds >= 0 ? &left : nullptr, nullptr);
        if (n >= 0 || errno != EINTR) break;
    }
    if (n < 0) return LastError();
    int readyCount = 0;
    for (size_t i = 0; i < count; ++i) {
        PollEntry& e = entries[i];
        const short r = fds[i].revents;
        // One bad descriptor fails the whole call. Entries before it may already have new results,
        // but the ready count is still 0.
        if (r & POLLNVAL) return WSAENOTSOCK;
        // As Windows reports them: a closed or failed socket reads (and the read tells why);
        // a failed connection is exceptional.
        e.readable = e.wantRead && (r & (POLLIN | POLLHUP | POLLERR));
        // A failed connect can report POLLOUT together with POLLERR. Excluding the error keeps it
        // from looking like a finished connection.
        e.writable = e.wantWrite && (r & POLLOUT) && !(r & POLLERR);
        e.exceptional = e.wantExcept && (r & (POLLPRI | POLLERR));
        // Counts conditions rather than entries: a socket that is both readable and writable adds
        // 2.
        readyCount += e.readable + e.writable + e.exceptional;
    }
    *ready = readyCount;
    return 0;
}

int HostName(std::string* name)
{
    char buffer[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed buffer is never offered to gethostname, so the text is
    // terminated even if the call fills all it was given.
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return LastError();
    *name = buffer;
    return 0;
}

int ResolveThroughHost(const char* node, const char* service, int flags, Family family, SocketType type,
                       int protocol, std::vector<ResolvedAddress>* results)
{
    results->clear();
    addrinfo hints{};
    if (flags & kAiPassive) hints.ai_flags |= AI_PASSIVE;
    if (flags & kAiCanonName) hints.ai_flags |= AI_CANONNAME;
    if (flags & kAiNumericHost) hints.ai_flags |= AI_NUMERICHOST;
    if (flags & kAiNumericServ) hints.ai_flags |= AI_NUMERICSERV;
    if (flags & kAiAll) hints.ai_flags |= AI_ALL;
    if (flags & kAiAddrConfig) hints.ai_flags |= AI_ADDRCONFIG;
    if (flags & kAiV4Mapped) hints.ai_flags |= AI_V4MAPPED;
    hints.ai_family = HostFamily(family);
    // Windows answers one entry per address when no type is asked for; the host one per type.
    hints.ai_socktype = type == SocketType::Stream ? SOCK_STREAM : SOCK_DGRAM;
    hints.ai_protocol = protocol;
    addrinfo* list = nullptr;
    // getaddrinfo need not set errno, so an old value could otherwise be taken for the cause of an
    // EAI_SYSTEM failure.
    errno = 0;
    const int rc = ::getaddrinfo(node, service, &hints, &list);
    if (rc != 0) return WsaErrorFromResolver(rc, errno);
    // Frees the list on every way out, including an exception while the results grow. It is
    // created after the error test, as the list is valid only on success.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(list, ::freeaddrinfo);
    for (const addrinfo* e = list; e; e = e->ai_next) {
        ResolvedAddress r;
        if (!FromSockaddr(e->ai_addr, e->ai_addrlen, &r.address)) continue;
        r.type = type == SocketType::Any         ? SocketType::Any
                 : e->ai_socktype == SOCK_STREAM ? SocketType::Stream
                                                 : SocketType::Datagram;
        r.protocol = type == SocketType::Any ? 0 : e->ai_protocol;
        // The C library puts the canonical name in the first entry only, so later results keep an
        // empty one.
        if (e == list && e->ai_canonname) r.canonicalName = e->ai_canonname;
        results->push_back(std::move(r));
    }
    return 0;
}

int NameOfThroughHost(const Address& address, std::string* host, std::string* service, int flags)
{
    sockaddr_storage ss;
    socklen_t length = 0;
    if (!ToSockaddr(address, &ss, &length)) return WSAEAFNOSUPPORT;
    int hostFlags = 0;
    if (flags & kNiNoFqdn) hostFlags |= NI_NOFQDN;
    if (flags & kNiNumericHost) hostFlags |= NI_NUMERICHOST;
    if (flags & kNiNameReqd) hostFlags |= NI_NAMEREQD;
    if (flags & kNiNumericServ) hostFlags |= NI_NUMERICSERV;
    if (flags & kNiDgram) hostFlags |= NI_DGRAM;
    char hostBuffer[NI_MAXHOST] = {};
    char serviceBuffer[NI_MAXSERV] = {};
    errno = 0;
    // A null output string is passed on as a null buffer of size 0, which tells getnameinfo that
    // this half isn't wanted.
    const int rc = ::getnameinfo(reinterpret_cast<sockaddr*>(&ss), length, host ? hostBuffer : nullptr,
                                 host ? sizeof hostBuffer : 0, service ? serviceBuffer : nullptr,
                                 service ? sizeof serviceBuffer : 0, hostFlags);
    if (rc != 0) return WsaErrorFromResolver(rc, errno);
    if (host) {
        *host = hostBuffer;
        // The C library names the scope of a link-local address by its interface; Windows
        // writes its number.
        const size_t percent = host->find('%');
        // Keeps the text through the percent sign and replaces the rest: with scope 3,
        // "fe80::1%eth0" becomes "fe80::1%3". A text that is a name, without a percent sign, is
        // left alone.
        if (address.family == Family::IPv6 && address.scopeId != 0 && percent != std::string::npos)
            *host = host->substr(0, percent + 1) + std::to_string(address.scopeId);
    }
    if (service) *service = serviceBuffer;
    return 0;
}

int Resolve(const char* node, const char* service, int flags, Family family, SocketType type, int protocol,
            std::vector<ResolvedAddress>* results)
{
    // False here means "not handled" rather than an error, so the host's resolver decides both the
    // answer and the error code. NameOf follows the same pattern.
    if (ResolveNumeric(node, service, flags, family, type, protocol, results)) return 0;
    return ResolveThroughHost(node, service, flags, family, type, protocol, results);
}

int NameOf(const Address& address, std::string* host, std::string* service, int flags)
{
    if (NameOfNumeric(address, host, service, flags)) return 0;
    return NameOfThroughHost(address, host, service, flags);
}

int ServiceByName(const char* name, const char* protocol, USHORT* port, std::string* officialName,
                  std::vector<std::string>* aliases, std::string* protocolName)
{
    servent entry{};
    servent* found = nullptr;
    std::vector<char> buffer(4096);
    int rc;
    // ERANGE means the entry did not fit, so the buffer doubles from 4096 bytes up to 1 MiB and
    // the look-up is repeated. If it still doesn't fit at that size, the result is WSANO_DATA.
    while ((rc = ::getservbyname_r(name, protocol, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    // A service that isn't found can come back as rc 0 with a null result, so both have to be
    // tested. The outputs are written only after this point.
    if (rc != 0 || !found) return WSANO_DATA;
    *port = ntohs(static_cast<uint16_t>(found->s_port));
    *officialName = found->s_name ? found->s_name : "";
    *protocolName = found->s_proto ? found->s_proto : "";
    aliases->clear();
    for (char** a = found->s_aliases; a && *a; ++a) aliases->emplace_back(*a);
    return 0;
}

// getifaddrs returns one entry per address plus one per link, so the entries are merged by
// interface index. The map then yields one Interface for each index, in rising index order.
int Interfaces(std::vector<Interface>* out)
{
    out->clear();
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return LastError();
    std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);
    std::map<ULONG, Interface> byIndex;
    auto entryOf = [&](const ifaddrs* e) -> Interface* {
        const std::string name = BaseName(e->ifa_name);
        const unsigned index = ::if_nametoindex(name.c_str());
        // Index 0 means that the name has no interface, for instance because it went away after
        // the list was taken. Such entries are skipped.
        if (index == 0) return nullptr;
        Interface& i = byIndex[index];
        // A new map element has index 0, which marks it as not yet filled. The type set here is
        // provisional; a link-layer entry replaces it with a more exact one.
        if (i.index == 0) {
            i.index = index;
            i.name = name;
            i.type = (e->ifa_flags & IFF_LOOPBACK) ? LinkType::Loopback : LinkType::Other;
        }
        // Flags are taken only from entries that carry the interface's own name. An entry labelled
        // "eth0:1" adds its address to eth0 without overwriting eth0's state.
        if (name == (e->ifa_name ? e->ifa_name : "")) {
            i.up = e->ifa_flags & IFF_UP;
            i.running = e->ifa_flags & IFF_RUNNING;
            i.multicast = e->ifa_flags & IFF_MULTICAST;
        }
        return &i;
    };
    for (const ifaddrs* e = list.get(); e; e = e->ifa_next) {
        Interface* i = entryOf(e);
        // An entry without an address has still registered its interface and flags through
        // entryOf, so such an interface appears in the result with no addresses.
        if (!i || !e->ifa_addr) continue;
        const int family = e->ifa_addr->sa_family;
        if (family == AF_PACKET) {
            sockaddr_ll ll;
            std::memcpy(&ll, e->ifa_addr, sizeof ll);
            i->type = LinkTypeOf(ll.sll_hatype);
            // The kernel's length can exceed the address field of sockaddr_ll, so the copy is
            // limited to the field.
            const size_t n = std::min<size_t>(ll.sll_halen, sizeof ll.sll_addr);
            i->hardwareAddress.assign(ll.sll_addr, ll.sll_addr + n);
        } else if (family == AF_INET || family == AF_INET6) {
            InterfaceAddress a;
            const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
            if (!FromSockaddr(e->ifa_addr, length, &a.address)) continue;
            a.prefixLength = PrefixLength(e->ifa_netmask);
            if (family == AF_INET && (e->ifa_flags & IFF_BROADCAST) && e->ifa_broadaddr &&
                e->ifa_broadaddr->sa_family == AF_INET) {
                std::memcpy(a.broadcast, &reinterpret_cast<const sockaddr_in*>(e->ifa_broadaddr)->sin_addr,
                            4);
                // An address set without a broadcast address is reported with itself in its place.
                a.hasBroadcast = std::memcmp(a.broadcast, a.address.bytes, 4) != 0;
                if (!a.hasBroadcast) std::memset(a.broadcast, 0, 4);
            }
            i->addresses.push_back(a);
        }
    }
    // The MTU request needs some socket to be issued on, and any will do. If none can be opened
    // the list is still returned, with the MTUs at their initial values.
    const int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (auto& [index, i] : byIndex) {
        if (probe >= 0) {
            ifreq request{};
            std::strncpy(request.ifr_name, i.name.c_str(), IFNAMSIZ - 1);
            if (::ioctl(probe, SIOCGIFMTU, &request) == 0) i.mtu = static_cast<ULONG>(request.ifr_mtu);
        }
        out->push_back(std::move(i));
    }
    if (probe >= 0) ::close(probe);
    return 0;
}

// Reads the kernel's IPv4 routing table as text. Lines that don't yield all eight fields are
// skipped, and the file is closed on each path after it has opened.
int Routes(std::vector<Route>* out)
{
    out->clear();
    // The thread's own view: a thread that joined another network namespace reads that one's.
    std::FILE* file = std::fopen("/proc/thread-self/net/route", "re");
    if (!file) return WSAENETDOWN;
    char line[512];
    bool header = true;
    while (std::fgets(line, sizeof line, file)) {
        if (header) {
            header = false;
            continue;
        }
        char name[IFNAMSIZ + 1] = {};
        unsigned destination = 0, gateway = 0, flags = 0, references = 0, use = 0, metric = 0, mask = 0;
        // The name's width of 16 matches the array's 17 bytes with the terminator; the two must
        // change together. The addresses and flags are hexadecimal and the counters decimal.
        if (std::sscanf(line, "%16s %8X %8X %4X %u %u %u %8X", name, &destination, &gateway, &flags, &references,
                        &use, &metric, &mask) != 8)
            continue;
        Route r;
        // The kernel prints each address as the 32-bit word that holds its network-order bytes.
        std::memcpy(r.destination, &destination, 4);
        std::memcpy(r.gateway, &gateway, 4);
        std::memcpy(r.mask, &mask, 4);
        r.metric = metric;
        r.viaGateway = flags & RTF_GATEWAY;
        r.rejects = flags & RTF_REJECT;
        // A name of "*" stands for a route without a device and gets index 0, the same value
        // if_nametoindex gives for a name it can't find.
        r.index = std::strcmp(name, "*") == 0 ? 0 : ::if_nametoindex(name);
        // The FILE is a plain pointer that nothing closes automatically, so running out of memory
        // is caught here to close it and is reported as a code.
        try {
            out->push_back(r);
        } catch (const std::bad_alloc&) {
            std::fclose(file);
            return WSA_NOT_ENOUGH_MEMORY;
        }
    }
    std::fclose(file);
    return 0;
}

int BestInterface(const Address& destination, ULONG* index)
{
    // The kernel's own route choice: a datagram socket connected to the destination is bound
    // to the source address of that route; the interface owning it (for a link-local IPv6
    // source, its scope) is the answer.
    int fd = -1;
    int rc = OpenSocket(destination.family, SocketType::Datagram, 0, &fd);
    if (rc != 0) return rc;
    Address probe = destination;
    // Only the route matters: connecting a datagram socket sends nothing, so the port serves just
    // to make the address complete.
    if (probe.port == 0) probe.port = 9;
    rc = Connect(fd, probe);
    Address local;
    if (rc == 0) rc = GetSockName(fd, &local);
    // The socket is closed before rc is examined, so success and failure both release it, and rc
    // keeps the earlier error.
    CloseSocket(fd);
    if (rc != 0) return rc;
    std::vector<Interface> interfaces;
    rc = Interfaces(&interfaces);
    if (rc != 0) return rc;
    for (const Interface& i : interfaces) {
        for (const InterfaceAddress& a : i.addresses) {
            if (a.address.family != local.family) continue;
            const size_t n = local.family == Family::IPv4 ? 4 : 16;
            if (std::memcmp(a.address.bytes, local.bytes, n) != 0) continue;
            // The same link-local address can exist on several interfaces, so when the source has
            // a scope it must match the interface as well. Without a scope the first interface
            // with the address is taken.
            if (local.family == Family::IPv6 && local.scopeId != 0 && local.scopeId != i.index) continue;
            *index = i.index;
            return 0;
        }
    }
    // Reached when no listed interface has the source address, for example because it was removed
    // between the two steps. The index is then left unwritten.
    return WSAEHOSTUNREACH;
}

} // namespace PlvNet
