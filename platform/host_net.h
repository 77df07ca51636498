#pragma once
// The host's BSD sockets, resolver and interface list behind a neutral interface, for the
// platform's Windows Sockets and IP Helper stand-ins (platform/winsock.cpp,
// platform/iphelper.cpp). Only host_net.cpp includes the host's socket headers: their names
// (AF_INET, sockaddr, IP_ADD_MEMBERSHIP ...) are the same as the Windows names that the
// stand-ins declare, with other values and layouts, so the two cannot meet in one file.
//
// Internal to platform/. Every function that can fail returns 0 or a Windows Sockets error
// code (platform/winsock_errors.h); errno and the resolver's codes are each translated in one
// function of host_net.cpp.

#include "platform/types.h"

#include <string>
#include <vector>

namespace PlvNet {

enum class Family
{
    Unspec,
    IPv4,
    IPv6
};

enum class SocketType
{
    Any, // for the resolver's hints only
    Stream,
    Datagram
};

// A socket address. IPv4 uses the first four bytes (network order).
struct Address
{
    Family family = Family::Unspec;
    BYTE bytes[16] = {};
    USHORT port = 0; // host order
    ULONG flowInfo = 0;
    ULONG scopeId = 0;
};

// Sockets are host file descriptors. Datagram and stream sockets of IPv4 and IPv6; IPv6
// sockets are made IPv6-only, as the Windows default is.
int OpenSocket(Family family, SocketType type, int protocol, int* fd);
int CloseSocket(int fd);
int Bind(int fd, const Address& address);
int Connect(int fd, const Address& address);
int Listen(int fd, int backlog);
int Accept(int fd, int* accepted, Address* peer);
int GetSockName(int fd, Address* address);

// Message flags (the Windows values, which these are named after).
inline constexpr int kMsgOob = 0x1;
inline constexpr int kMsgPeek = 0x2;
inline constexpr int kMsgDontRoute = 0x4;
inline constexpr int kMsgWaitAll = 0x8;

// Sends to `to`, or on the connected peer when `to` is null.
int Send(int fd, const void* data, size_t length, int flags, const Address* to, size_t* sent);
// Receives one datagram or stream chunk; `from` (may be null) gets the sender as the kernel
// reports it. A datagram longer than `length` fills the buffer and gives WSAEMSGSIZE (the rest
// of it is dropped, as Windows does); *received is then `length`.
int Receive(int fd, void* buffer, size_t length, int flags, Address* from, size_t* received);

enum class Option
{
    Broadcast,
    ReuseAddress,
    KeepAlive,
    ReceiveBuffer,
    SendBuffer,
    ReceiveTimeout, // milliseconds
    SendTimeout,    // milliseconds
    Error,          // read only; the pending error as a Windows Sockets code
    Type,           // read only; 1 stream, 2 datagram
    IpTtl,
    IpMulticastInterface, // 4 bytes: the interface's IPv4 address, network order
    IpMulticastTtl,
    IpMulticastLoop,
    IpAddMembership,  // 8 bytes: group, interface (network order)
    IpDropMembership, // 8 bytes
    Ipv6V6Only,
    Ipv6UnicastHops,
    Ipv6MulticastInterface, // interface index
    Ipv6MulticastHops,
    Ipv6MulticastLoop,
    Ipv6AddMembership,  // 20 bytes: group, interface index
    Ipv6DropMembership, // 20 bytes
    TcpNoDelay
};
// Integer options take and give a 4-byte integer; the membership and interface options the
// byte forms above, which are also the Windows forms.
int SetOption(int fd, Option option, const void* value, size_t length);
int GetOption(int fd, Option option, void* value, size_t* length);

int SetNonBlocking(int fd, bool nonBlocking);
int BytesReadable(int fd, ULONG* count);

// Plain data, so that a caller's array of them costs nothing to declare: value-initialise an
// entry (PollEntry{}) before filling it.
struct PollEntry
{
    int fd;
    bool wantRead, wantWrite, wantExcept;
    bool readable, writable, exceptional;
};
// Waits until one of the `count` entries is ready or the time-out (microseconds; negative:
// none) passes; *ready gets the number of entries with a readiness set. At most
// kMaxPollEntries entries (three full select sets); more give WSAEINVAL.
inline constexpr size_t kMaxPollEntries = 3 * 64;
int Poll(PollEntry* entries, size_t count, LONGLONG timeoutMicroseconds, int* ready);

// The host's name.
int HostName(std::string* name);

// Resolver flags (neutral; the Windows stand-in maps its AI_ and NI_ values onto these).
inline constexpr int kAiPassive = 0x1;
inline constexpr int kAiCanonName = 0x2;
inline constexpr int kAiNumericHost = 0x4;
inline constexpr int kAiNumericServ = 0x8;
inline constexpr int kAiAll = 0x10;
inline constexpr int kAiAddrConfig = 0x20;
inline constexpr int kAiV4Mapped = 0x40;

inline constexpr int kNiNoFqdn = 0x1;
inline constexpr int kNiNumericHost = 0x2;
inline constexpr int kNiNameReqd = 0x4;
inline constexpr int kNiNumericServ = 0x8;
inline constexpr int kNiDgram = 0x10;

struct ResolvedAddress
{
    Address address;
    SocketType type = SocketType::Datagram;
    int protocol = 0;
    std::string canonicalName; // only on the first entry, with kAiCanonName
};
// getaddrinfo: node or service may be null (not both). Resolver failures are the Windows
// name-function codes (WSAHOST_NOT_FOUND, WSANO_DATA, WSATRY_AGAIN, WSANO_RECOVERY,
// WSATYPE_NOT_FOUND, WSAEAFNOSUPPORT, WSAESOCKTNOSUPPORT, WSAEINVAL, WSA_NOT_ENOUGH_MEMORY).
// A plain numeric host text (no scope) with a numeric or no service is read in-process with
// the parsers the host's resolver itself uses; the answer is the one the resolver gives.
int Resolve(const char* node, const char* service, int flags, Family family, SocketType type, int protocol,
            std::vector<ResolvedAddress>* results);
// getnameinfo: either out may be null. IPv6 scopes are written as numbers ("fe80::1%2"), as
// Windows writes them. Numeric host and service texts are written in-process, as the host's
// function writes them.
int NameOf(const Address& address, std::string* host, std::string* service, int flags);
// The same two always through the host's resolver, for the tests that hold the in-process
// numeric answers against it.
int ResolveThroughHost(const char* node, const char* service, int flags, Family family, SocketType type,
                       int protocol, std::vector<ResolvedAddress>* results);
int NameOfThroughHost(const Address& address, std::string* host, std::string* service, int flags);
// getservbyname: the port (host order), official name and aliases of a service of a protocol
// ("udp", "tcp" or null for any).
int ServiceByName(const char* name, const char* protocol, USHORT* port, std::string* officialName,
                  std::vector<std::string>* aliases, std::string* protocolName);

// The interfaces of this computer, in index order.
enum class LinkType
{
    Other,
    Ethernet,
    Loopback,
    Tunnel,
    Ppp
};
struct InterfaceAddress
{
    Address address;
    int prefixLength = 0;
    bool hasBroadcast = false;
    BYTE broadcast[4] = {};
};
struct Interface
{
    ULONG index = 0;
    std::string name;
    LinkType type = LinkType::Other;
    std::vector<BYTE> hardwareAddress;
    ULONG mtu = 0;
    bool up = false;      // administratively up
    bool running = false; // up with its link
    bool multicast = false;
    std::vector<InterfaceAddress> addresses; // IPv4 and IPv6, in the kernel's order
};
int Interfaces(std::vector<Interface>* out);

// The IPv4 routes of the host's main routing table (the one `ip route` shows), in the kernel's
// order, as the calling thread's network namespace has them. Addresses and masks are bytes in
// network order; a route through a gateway has `viaGateway`, a route the kernel refuses
// traffic on (unreachable, prohibit, blackhole) `rejects`.
struct Route
{
    BYTE destination[4] = {};
    BYTE mask[4] = {};
    BYTE gateway[4] = {};
    ULONG index = 0;
    ULONG metric = 0;
    bool viaGateway = false;
    bool rejects = false;
};
int Routes(std::vector<Route>* out);

// The index of the interface through which the host reaches `destination` (the route the
// kernel picks for a datagram to it).
int BestInterface(const Address& destination, ULONG* index);

} // namespace PlvNet
