#pragma once
// The Windows Sockets and IP Helper functions of the library, bound by name at run time.
//
// The library imports nothing from the socket libraries: every socket function it calls goes
// through the process-wide table that NPmcSocketAPI fills from "ws2_32.dll" (or, when that
// cannot be loaded, "wsock32.dll"), and the adapter functions through the table that
// NPmcIpHelpAPI fills from "iphlpapi.dll". Whether the three protocol-independent name
// functions were found (the extended flag) decides which network utility service the library
// uses (devcomm/transport/NPmcNetworkUtility.h).
//
// Each binding goes from unbound to bound once, under its own critical section with a test
// before and inside it; the library handle is published last, so a thread that sees it bound
// sees a filled table. A failed binding stays unbound and the next call tries again. The bound
// libraries are released when the library is unloaded.
//
// Statuses: 0 success, -1 a bound call or the binding failed, -10 no library could be loaded.
// Failures are written to the "socket" log.

#include "platform/iphelper.h"
#include "platform/module.h"
#include "platform/winsock.h"

// The socket table. The first 29 slots are required, the last three (the protocol-independent
// name functions) optional.
struct PmcSocketApi
{
    LPFN_WSASTARTUP WSAStartup;
    LPFN_WSACLEANUP WSACleanup;
    LPFN_WSAGETLASTERROR WSAGetLastError;
    LPFN_SOCKET socket;
    LPFN_BIND bind;
    LPFN_HTONS htons;
    LPFN_NTOHS ntohs;
    LPFN_GETSOCKNAME getsockname;
    LPFN_GETHOSTNAME gethostname;
    LPFN_GETHOSTBYNAME gethostbyname;
    LPFN_GETSOCKOPT getsockopt;
    LPFN_SETSOCKOPT setsockopt;
    LPFN_INET_ADDR inet_addr;
    LPFN_INET_NTOA inet_ntoa;
    LPFN_SENDTO sendto;
    LPFN_RECVFROM recvfrom;
    LPFN_SELECT select;
    LPFN_CLOSESOCKET closesocket;
    LPFN_GETHOSTBYADDR gethostbyaddr;
    LPFN_GETSERVBYNAME getservbyname;
    LPFN_HTONL htonl;
    LPFN_NTOHL ntohl;
    LPFN_CONNECT connect;
    LPFN_LISTEN listen;
    LPFN_IOCTLSOCKET ioctlsocket;
    LPFN_RECV recv;
    LPFN_SEND send;
    LPFN_ACCEPT accept;
    LPFN___WSAFDISSET WSAFDIsSet;
    LPFN_GETADDRINFO getaddrinfo;
    LPFN_GETNAMEINFO getnameinfo;
    LPFN_FREEADDRINFO freeaddrinfo;
};

// The IP Helper table; a slot stays null when its function is missing, so every user tests it.
struct PmcIpHelpApi
{
    LPFN_GETBESTINTERFACEEX GetBestInterfaceEx;
    LPFN_GETADAPTERSINFO GetAdaptersInfo;
    LPFN_GETADAPTERSADDRESSES GetAdaptersAddresses;
};

namespace NPmcSocketAPI {

// The socket table; its slots are meaningful while is_loaded() (the optional ones while
// is_extended()).
const PmcSocketApi& api();

// Fills the table from `module`: every required function, at the first missing one -1 (the
// slots filled before stay filled); then the optional ones, where a missing one with
// ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND ends the lookup with the extended flag false and
// 0, any other error -1. All found: the extended flag true and 0. Does not bind the table
// (load does).
[[nodiscard]] int set_api(HMODULE module);

// Binds the table if it is not bound: 0 (bound now or before), -10 (neither library loads),
// -1 (set_api failed on "ws2_32.dll"; the module is freed and "wsock32.dll" not tried).
[[nodiscard]] int load();

// Binds if needed and answers the extended flag; false when binding fails.
bool is_extended();
bool is_loaded();

// Bind if needed, then WSAStartup with version 1.1 (2.2): 0, the binding's status, or -1 when
// the start-up fails. Each success is balanced by one cleanup().
[[nodiscard]] int startup_v1();
[[nodiscard]] int startup_v2();
// WSACleanup when the table is bound; nothing otherwise.
void cleanup();

// Test seam: the two library names load() tries (null restores "ws2_32.dll" and
// "wsock32.dll"). Reset with the process state (platform/reset.h), which also unbinds.
void set_library_names_for_test(const char* primary, const char* fallback);

} // namespace NPmcSocketAPI

namespace NPmcIpHelpAPI {

const PmcIpHelpApi& api();

// Fills the three slots from `module`; a missing function is logged and its slot left null.
// Always 0.
[[nodiscard]] int set_api(HMODULE module);
// Binds the table from "iphlpapi.dll" if it is not bound: 0, or -10 when it cannot be loaded.
[[nodiscard]] int load();
bool is_loaded();

// Test seam: the library name load() tries (null restores "iphlpapi.dll").
void set_library_name_for_test(const char* name);

} // namespace NPmcIpHelpAPI

// A scope of socket use: its construction starts Windows Sockets (startup_v1 or startup_v2)
// and keeps the status; its end calls cleanup() when that status was 0.
class CPmcWinsockScope
{
public:
    enum EVersion
    {
        kVersion11,
        kVersion22
    };
    explicit CPmcWinsockScope(EVersion version);
    ~CPmcWinsockScope();
    CPmcWinsockScope(const CPmcWinsockScope&) = delete;
    CPmcWinsockScope& operator=(const CPmcWinsockScope&) = delete;

    int status() const { return m_status; }

private:
    int m_status;
};

// Loads a library by file name (UTF-8). Mode 1: LoadLibraryA only; mode 2: LoadLibraryExA
// with LOAD_WITH_ALTERED_SEARCH_PATH only; any other mode: LoadLibraryA and, when that fails,
// the second form. Null for a null name or when loading fails.
HMODULE pmc_load_library(const char* fileName, int mode);

// Mode 0: FreeLibrary. Mode 1: FreeLibrary only on the NT platform (1 without freeing on
// another, 0 when the version cannot be read). Any other mode: 0 and nothing freed.
BOOL pmc_free_library(HMODULE module, int mode);

// The platform id of GetVersionExA into *platformId and true; false when it cannot be read.
bool pmc_get_os_platform(DWORD* platformId);
