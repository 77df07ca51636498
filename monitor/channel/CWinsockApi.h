#pragma once
// The Windows Sockets functions the monitor uses, bound once per process from "ws2_32.dll" (the
// monitor's import of the system's sockets), and the broadcast addresses of this computer's
// networks from IP Helper.

#include "platform/iphelper.h"
#include "platform/types.h"
#include "platform/winsock.h"

#include <vector>

class CWinsockApi
{
public:
    // The process's table; Bound() is false when a function is missing.
    static const CWinsockApi& Get();

    bool Bound() const { return m_bound; }

    LPFN_WSASTARTUP WSAStartup = nullptr;
    LPFN_WSACLEANUP WSACleanup = nullptr;
    LPFN_WSAGETLASTERROR WSAGetLastError = nullptr;
    LPFN_SOCKET socket = nullptr;
    LPFN_BIND bind = nullptr;
    LPFN_CLOSESOCKET closesocket = nullptr;
    LPFN_SENDTO sendto = nullptr;
    LPFN_RECVFROM recvfrom = nullptr;
    LPFN_SELECT select = nullptr;
    LPFN_SETSOCKOPT setsockopt = nullptr;

    // The broadcast address (host order) of every IPv4 network of this computer's adapters;
    // empty when IP Helper cannot tell.
    std::vector<ULONG> LocalBroadcastAddresses() const;

private:
    CWinsockApi();

    bool m_bound = false;
    LPFN_GETADAPTERSINFO m_getAdaptersInfo = nullptr;
};
