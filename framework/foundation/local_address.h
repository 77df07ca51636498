#pragma once
// The local machine's network address, for the job information that the plug-in sends with a
// job. The socket library "Ws2_32" is loaded by name at run time and released before the
// answer; a machine without it simply has no address (error 8).
//
// Callers ask for the IPv4 address first and for the IPv6 address only when that fails.

#include "platform/types.h"

namespace Zqpf {

// Error codes of both functions.
inline constexpr WORD kAddrOk = 0;
inline constexpr WORD kAddrStartupFailed = 5;  // start-up failed or did not give version 2.2
inline constexpr WORD kAddrHostNameFailed = 6; // gethostname failed
inline constexpr WORD kAddrHostUnknown = 7;    // gethostbyname gave no answer (IPv4)
inline constexpr WORD kAddrNoLibrary = 8;      // the socket library or one of its functions is missing
inline constexpr WORD kAddrNoneUsable = 9;     // no usable address
inline constexpr WORD kAddrOnlyLoopback = 10;  // only loopback (IPv6: or only excluded link-local)
inline constexpr WORD kAddrLookupFailed = 113; // getaddrinfo failed (IPv6)

// The machine's IPv4 address as dotted text into `text` (at least 16 bytes) and 1, or 0 with an
// empty text; *error receives the code (kAddrOk on success). Walks the addresses of the host's
// own name in order: the first link-local one (169.254.x.x) is set aside as the fallback; the
// first other address that is not 127.0.0.1 is the answer. The fallback answers when only
// loopback or no other address was found; without one the error is kAddrOnlyLoopback or
// kAddrNoneUsable. Both arguments must be given.
int GetLocalIPv4Address(char* text, WORD* error);

// The machine's IPv6 address as 32 lower-case hex digits without separators into `text` (at
// least 33 bytes) and 1, or 0 with an empty text; *error receives the code. Of the host's own
// addresses (IPv6 only, in order) the first that is not link-local (fe80::/16) and not ::1 is
// the answer; the first link-local one other than fe80::1 and fe80::ffff:ffff:fffd is the
// fallback. Both arguments must be given.
int GetLocalIPv6Address(char* text, WORD* error);

// Test seam: the socket library's module name (null restores "Ws2_32", as does
// PlvResetProcessState()), so that a test can put a library of its own in its place.
void SetSocketLibraryForTest(const WCHAR* moduleName);

// The socket library's records as its interface lays them out on 64-bit Windows, for the code
// that calls it and for test libraries that stand in for it.
namespace winsock {

inline constexpr int kAfInet = 2;
inline constexpr int kAfInet6 = 23;
inline constexpr int kAiPassive = 0x1;
inline constexpr int kAiNumericHost = 0x4;
inline constexpr int kNiNumericHost = 0x2;
inline constexpr WORD kVersion22 = 0x0202;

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
static_assert(sizeof(WSADATA) == 408 && offsetof(WSADATA, szDescription) == 16);

struct hostent
{
    char* h_name;
    char** h_aliases;
    SHORT h_addrtype;
    SHORT h_length;
    char** h_addr_list;
};
static_assert(sizeof(hostent) == 32 && offsetof(hostent, h_addr_list) == 24);

struct in_addr
{
    ULONG s_addr; // network byte order
};

struct sockaddr_in6
{
    SHORT sin6_family;
    USHORT sin6_port;
    ULONG sin6_flowinfo;
    BYTE sin6_addr[16];
    ULONG sin6_scope_id;
};
static_assert(sizeof(sockaddr_in6) == 28 && offsetof(sockaddr_in6, sin6_addr) == 8);

struct ADDRINFOA
{
    int ai_flags;
    int ai_family;
    int ai_socktype;
    int ai_protocol;
    SIZE_T ai_addrlen;
    char* ai_canonname;
    void* ai_addr; // a sockaddr of ai_addrlen bytes
    ADDRINFOA* ai_next;
};
static_assert(sizeof(ADDRINFOA) == 48 && offsetof(ADDRINFOA, ai_addr) == 32 &&
              offsetof(ADDRINFOA, ai_next) == 40);

using PFN_WSAStartup = int (*)(WORD version, WSADATA* data);
using PFN_WSACleanup = int (*)();
using PFN_gethostname = int (*)(char* name, int length);
using PFN_gethostbyname = hostent* (*)(const char* name);
using PFN_inet_ntoa = char* (*)(in_addr address);
using PFN_inet_addr = ULONG (*)(const char* text);
using PFN_getaddrinfo = int (*)(const char* node, const char* service, const ADDRINFOA* hints,
                                ADDRINFOA** result);
using PFN_getnameinfo = int (*)(const void* address, int length, char* host, DWORD hostLength, char* service,
                                DWORD serviceLength, int flags);
using PFN_freeaddrinfo = void (*)(ADDRINFOA* list);

} // namespace winsock

} // namespace Zqpf
