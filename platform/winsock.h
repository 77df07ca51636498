#pragma once
// Windows Sockets: the built-in module "ws2_32.dll" over the host's BSD sockets, resolver and
// interface list.
//
// Callers bind the functions by name at run time (LoadLibraryA("ws2_32.dll"), GetProcAddress)
// and call them through the LPFN_ types below, whose signatures and records are those of
// 64-bit Windows: socket addresses carry the Windows family values (AF_INET 2, AF_INET6 23,
// AF_IPX 6), options and flags their Windows numbers, and every record its Windows layout.
// The module exports: WSAStartup, WSACleanup, WSAGetLastError, WSASetLastError, socket, bind,
// connect, listen, accept, closesocket, send, recv, sendto, recvfrom, select, __WSAFDIsSet,
// ioctlsocket, getsockopt, setsockopt, getsockname, htons, ntohs, htonl, ntohl, inet_addr,
// inet_ntoa, gethostname, gethostbyname, gethostbyaddr, getservbyname, getaddrinfo,
// getnameinfo and freeaddrinfo. "wsock32.dll" is not a module of this system.
//
// Behaviour as on Windows, with these points to know:
//   - WSAStartup counts; every function but the byte-order helpers, inet_addr, inet_ntoa,
//     WSAGetLastError, WSASetLastError, __WSAFDIsSet and freeaddrinfo fails with
//     WSANOTINITIALISED while the count is 0, and the WSACleanup that takes it to 0 closes
//     every socket still open. Versions 1.0 to 2.2 are offered (a higher request gets 2.2).
//   - A SOCKET is only what socket or accept gave and closesocket has not closed: anything
//     else gives WSAENOTSOCK (never touching another handle of the process).
//   - The last error is the thread's last error (GetLastError), as on Windows.
//   - There is no IPX transport: socket(AF_IPX, ...) fails with WSAEAFNOSUPPORT.
//   - IPv6 sockets are IPv6-only (IPV6_V6ONLY on), as the Windows default is.
//   - recvfrom and recv of a datagram longer than the buffer fill the buffer, drop the rest
//     and fail with WSAEMSGSIZE; the sender's address is the one the kernel reports.
//   - getnameinfo writes IPv6 scopes as numbers ("fe80::1%2"), as Windows does.
//   - The C library's own select names (fd_set, timeval, FD_SETSIZE and the FD_ macros) are
//     visible in every file and have other layouts, so the Windows records are declared only by
//     their upper-case names (FD_SET, TIMEVAL, ...; for the lower-case ones likewise SOCKADDR,
//     HOSTENT ...), and the FD_ macros are the inline functions PlvFdZero, PlvFdAdd and
//     PlvFdIsSet.
//   - Socket options: SOL_SOCKET SO_BROADCAST, SO_REUSEADDR, SO_KEEPALIVE, SO_RCVBUF,
//     SO_SNDBUF, SO_RCVTIMEO, SO_SNDTIMEO (DWORD milliseconds), SO_ERROR and SO_TYPE (read
//     only); IPPROTO_IP IP_TTL, IP_MULTICAST_IF, IP_MULTICAST_TTL, IP_MULTICAST_LOOP,
//     IP_ADD_MEMBERSHIP, IP_DROP_MEMBERSHIP; IPPROTO_IPV6 IPV6_V6ONLY, IPV6_UNICAST_HOPS,
//     IPV6_MULTICAST_IF, IPV6_MULTICAST_HOPS, IPV6_MULTICAST_LOOP, IPV6_ADD_MEMBERSHIP,
//     IPV6_DROP_MEMBERSHIP; IPPROTO_TCP TCP_NODELAY. Others give WSAENOPROTOOPT. ioctlsocket
//     knows FIONBIO and FIONREAD.

#include "platform/types.h"
#include "platform/winsock_errors.h"

using SOCKET = UINT_PTR;
inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
inline constexpr int SOCKET_ERROR = -1;

// Address families, socket types and protocols.
inline constexpr int AF_UNSPEC = 0;
inline constexpr int AF_INET = 2;
inline constexpr int AF_IPX = 6;
inline constexpr int AF_INET6 = 23;
inline constexpr int PF_UNSPEC = AF_UNSPEC;
inline constexpr int PF_INET = AF_INET;
inline constexpr int PF_IPX = AF_IPX;
inline constexpr int PF_INET6 = AF_INET6;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int SOCK_RAW = 3;
inline constexpr int IPPROTO_IP = 0;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr int IPPROTO_IPV6 = 41;
inline constexpr int NSPROTO_IPX = 1000;

// Socket options.
inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_KEEPALIVE = 0x0008;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_SNDTIMEO = 0x1005;
inline constexpr int SO_RCVTIMEO = 0x1006;
inline constexpr int SO_ERROR = 0x1007;
inline constexpr int SO_TYPE = 0x1008;
inline constexpr int IP_TTL = 4;
inline constexpr int IP_MULTICAST_IF = 9;
inline constexpr int IP_MULTICAST_TTL = 10;
inline constexpr int IP_MULTICAST_LOOP = 11;
inline constexpr int IP_ADD_MEMBERSHIP = 12;
inline constexpr int IP_DROP_MEMBERSHIP = 13;
inline constexpr int IPV6_UNICAST_HOPS = 4;
inline constexpr int IPV6_MULTICAST_IF = 9;
inline constexpr int IPV6_MULTICAST_HOPS = 10;
inline constexpr int IPV6_MULTICAST_LOOP = 11;
inline constexpr int IPV6_ADD_MEMBERSHIP = 12;
inline constexpr int IPV6_DROP_MEMBERSHIP = 13;
inline constexpr int IPV6_JOIN_GROUP = IPV6_ADD_MEMBERSHIP;
inline constexpr int IPV6_LEAVE_GROUP = IPV6_DROP_MEMBERSHIP;
inline constexpr int IPV6_V6ONLY = 27;
inline constexpr int TCP_NODELAY = 0x0001;

inline constexpr int MSG_OOB = 0x1;
inline constexpr int MSG_PEEK = 0x2;
inline constexpr int MSG_DONTROUTE = 0x4;
inline constexpr int MSG_WAITALL = 0x8;

inline constexpr LONG FIONREAD = static_cast<LONG>(0x4004667Fu);
inline constexpr LONG FIONBIO = static_cast<LONG>(0x8004667Eu);

inline constexpr ULONG INADDR_ANY = 0x00000000u;
inline constexpr ULONG INADDR_LOOPBACK = 0x7F000001u; // host order, as on Windows
inline constexpr ULONG INADDR_BROADCAST = 0xFFFFFFFFu;
inline constexpr ULONG INADDR_NONE = 0xFFFFFFFFu;

// Name functions.
inline constexpr int AI_PASSIVE = 0x01;
inline constexpr int AI_CANONNAME = 0x02;
inline constexpr int AI_NUMERICHOST = 0x04;
inline constexpr int AI_NUMERICSERV = 0x08;
inline constexpr int AI_ALL = 0x0100;
inline constexpr int AI_ADDRCONFIG = 0x0400;
inline constexpr int AI_V4MAPPED = 0x0800;
inline constexpr int NI_NOFQDN = 0x01;
inline constexpr int NI_NUMERICHOST = 0x02;
inline constexpr int NI_NAMEREQD = 0x04;
inline constexpr int NI_NUMERICSERV = 0x08;
inline constexpr int NI_DGRAM = 0x10;
inline constexpr DWORD NI_MAXHOST = 1025;
inline constexpr DWORD NI_MAXSERV = 32;
inline constexpr int EAI_AGAIN = WSATRY_AGAIN;
inline constexpr int EAI_BADFLAGS = WSAEINVAL;
inline constexpr int EAI_FAIL = WSANO_RECOVERY;
inline constexpr int EAI_FAMILY = WSAEAFNOSUPPORT;
inline constexpr int EAI_MEMORY = WSA_NOT_ENOUGH_MEMORY;
inline constexpr int EAI_NONAME = WSAHOST_NOT_FOUND;
inline constexpr int EAI_NODATA = WSANO_DATA;
inline constexpr int EAI_SERVICE = WSATYPE_NOT_FOUND;
inline constexpr int EAI_SOCKTYPE = WSAESOCKTNOSUPPORT;

struct WSADATA
{
    WORD wVersion;
    WORD wHighVersion;
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[257];
    char szSystemStatus[129];
};
static_assert(sizeof(WSADATA) == 408 && offsetof(WSADATA, lpVendorInfo) == 8 &&
              offsetof(WSADATA, szDescription) == 16 && offsetof(WSADATA, szSystemStatus) == 273);
using LPWSADATA = WSADATA*;

struct IN_ADDR
{
    ULONG S_addr; // network order
};
static_assert(sizeof(IN_ADDR) == 4);

struct IN6_ADDR
{
    BYTE Byte[16];
};
static_assert(sizeof(IN6_ADDR) == 16);

struct SOCKADDR
{
    USHORT sa_family;
    char sa_data[14];
};
static_assert(sizeof(SOCKADDR) == 16);
using PSOCKADDR = SOCKADDR*;
using LPSOCKADDR = SOCKADDR*;

struct SOCKADDR_IN
{
    SHORT sin_family;
    USHORT sin_port; // network order
    IN_ADDR sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(SOCKADDR_IN) == 16 && offsetof(SOCKADDR_IN, sin_addr) == 4);

struct SOCKADDR_IN6
{
    SHORT sin6_family;
    USHORT sin6_port; // network order
    ULONG sin6_flowinfo;
    IN6_ADDR sin6_addr;
    ULONG sin6_scope_id;
};
static_assert(sizeof(SOCKADDR_IN6) == 28 && offsetof(SOCKADDR_IN6, sin6_addr) == 8 &&
              offsetof(SOCKADDR_IN6, sin6_scope_id) == 24);

struct SOCKADDR_IPX
{
    SHORT sa_family;
    char sa_netnum[4];
    char sa_nodenum[6];
    USHORT sa_socket; // network order
};
static_assert(sizeof(SOCKADDR_IPX) == 14 && offsetof(SOCKADDR_IPX, sa_socket) == 12);

struct SOCKADDR_STORAGE
{
    SHORT ss_family;
    char ss_pad1[6];
    LONGLONG ss_align;
    char ss_pad2[112];
};
static_assert(sizeof(SOCKADDR_STORAGE) == 128);

struct IP_MREQ
{
    IN_ADDR imr_multiaddr;
    IN_ADDR imr_interface;
};
static_assert(sizeof(IP_MREQ) == 8);

struct IPV6_MREQ
{
    IN6_ADDR ipv6mr_multiaddr;
    ULONG ipv6mr_interface;
};
static_assert(sizeof(IPV6_MREQ) == 20);

struct HOSTENT
{
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};
static_assert(sizeof(HOSTENT) == 32 && offsetof(HOSTENT, h_addrtype) == 16 &&
              offsetof(HOSTENT, h_length) == 18 && offsetof(HOSTENT, h_addr_list) == 24);

struct SERVENT
{
    char* s_name;
    char** s_aliases;
    char* s_proto;
    SHORT s_port; // network order
};
static_assert(sizeof(SERVENT) == 32 && offsetof(SERVENT, s_proto) == 16 && offsetof(SERVENT, s_port) == 24);

struct ADDRINFOA
{
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    SIZE_T ai_addrlen;
    char* ai_canonname;
    SOCKADDR* ai_addr;
    ADDRINFOA* ai_next;
};
static_assert(sizeof(ADDRINFOA) == 48 && offsetof(ADDRINFOA, ai_addrlen) == 16 &&
              offsetof(ADDRINFOA, ai_canonname) == 24 && offsetof(ADDRINFOA, ai_addr) == 32 &&
              offsetof(ADDRINFOA, ai_next) == 40);
using PADDRINFOA = ADDRINFOA*;

// The select set: a count and the sockets, at most kPlvFdSetSize (Windows' FD_SETSIZE, 64).
inline constexpr UINT kPlvFdSetSize = 64;
struct FD_SET
{
    UINT fd_count;
    SOCKET fd_array[kPlvFdSetSize];
};
static_assert(sizeof(FD_SET) == 520 && offsetof(FD_SET, fd_array) == 8);
using PFD_SET = FD_SET*;
using LPFD_SET = FD_SET*;

struct TIMEVAL
{
    LONG tv_sec;
    LONG tv_usec;
};
static_assert(sizeof(TIMEVAL) == 8);
using PTIMEVAL = TIMEVAL*;
using LPTIMEVAL = TIMEVAL*;

// The FD_ZERO, FD_SET and FD_ISSET macros of Windows: adding ignores a socket that is in the
// set already or a full set.
inline void PlvFdZero(FD_SET* set)
{
    set->fd_count = 0;
}
inline void PlvFdAdd(SOCKET s, FD_SET* set)
{
    for (UINT i = 0; i < set->fd_count; ++i)
        if (set->fd_array[i] == s) return;
    if (set->fd_count < kPlvFdSetSize) set->fd_array[set->fd_count++] = s;
}
inline bool PlvFdIsSet(SOCKET s, const FD_SET* set)
{
    for (UINT i = 0; i < set->fd_count && i < kPlvFdSetSize; ++i)
        if (set->fd_array[i] == s) return true;
    return false;
}

// The functions of "ws2_32.dll", as callers bind them.
using LPFN_WSASTARTUP = int (*)(WORD versionRequested, LPWSADATA data);
using LPFN_WSACLEANUP = int (*)();
using LPFN_WSAGETLASTERROR = int (*)();
using LPFN_WSASETLASTERROR = void (*)(int error);
using LPFN_SOCKET = SOCKET (*)(int af, int type, int protocol);
using LPFN_BIND = int (*)(SOCKET s, const SOCKADDR* name, int nameLength);
using LPFN_CONNECT = int (*)(SOCKET s, const SOCKADDR* name, int nameLength);
using LPFN_LISTEN = int (*)(SOCKET s, int backlog);
using LPFN_ACCEPT = SOCKET (*)(SOCKET s, SOCKADDR* address, int* addressLength);
using LPFN_CLOSESOCKET = int (*)(SOCKET s);
using LPFN_SEND = int (*)(SOCKET s, const char* buffer, int length, int flags);
using LPFN_RECV = int (*)(SOCKET s, char* buffer, int length, int flags);
using LPFN_SENDTO = int (*)(SOCKET s, const char* buffer, int length, int flags, const SOCKADDR* to,
                            int toLength);
using LPFN_RECVFROM = int (*)(SOCKET s, char* buffer, int length, int flags, SOCKADDR* from, int* fromLength);
using LPFN_SELECT = int (*)(int nfds, FD_SET* readSet, FD_SET* writeSet, FD_SET* exceptSet,
                            const TIMEVAL* timeout);
using LPFN___WSAFDISSET = int (*)(SOCKET s, FD_SET* set);
using LPFN_IOCTLSOCKET = int (*)(SOCKET s, LONG command, ULONG* argument);
using LPFN_GETSOCKOPT = int (*)(SOCKET s, int level, int name, char* value, int* length);
using LPFN_SETSOCKOPT = int (*)(SOCKET s, int level, int name, const char* value, int length);
using LPFN_GETSOCKNAME = int (*)(SOCKET s, SOCKADDR* name, int* nameLength);
using LPFN_HTONS = USHORT (*)(USHORT value);
using LPFN_NTOHS = USHORT (*)(USHORT value);
using LPFN_HTONL = ULONG (*)(ULONG value);
using LPFN_NTOHL = ULONG (*)(ULONG value);
using LPFN_INET_ADDR = ULONG (*)(const char* text);
using LPFN_INET_NTOA = char* (*)(IN_ADDR address);
using LPFN_GETHOSTNAME = int (*)(char* name, int length);
using LPFN_GETHOSTBYNAME = HOSTENT* (*)(const char* name);
using LPFN_GETHOSTBYADDR = HOSTENT* (*)(const char* address, int length, int type);
using LPFN_GETSERVBYNAME = SERVENT* (*)(const char* name, const char* protocol);
using LPFN_GETADDRINFO = int (*)(const char* node, const char* service, const ADDRINFOA* hints,
                                 PADDRINFOA* result);
using LPFN_GETNAMEINFO = int (*)(const SOCKADDR* address, int addressLength, char* host, DWORD hostLength,
                                 char* service, DWORD serviceLength, int flags);
using LPFN_FREEADDRINFO = void (*)(PADDRINFOA list);

// The text form of inet_addr, as a pure function for its callers and the fuzz target: one to
// four parts separated by '.', each decimal, octal (leading 0) or hex (leading 0x); the last
// part fills the bytes the others leave (a, a.b with 24 bits, a.b.c with 16 bits). Nothing may
// follow. Answers the address in network order, or INADDR_NONE for anything else.
ULONG PlvParseInetAddr(const char* text);

// For tests: the current WSAStartup count and the number of open sockets.
LONG PlvWinsockStartupCount();
size_t PlvWinsockOpenSockets();
