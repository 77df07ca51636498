/*
 * Resolves the socket functions by name at run time and works out the broadcast addresses of the
 * local networks. The constructor fills the table once, on the first Get(), and callers share that
 * one object. A missing socket function clears Bound(), while a missing adapter query only leaves
 * the broadcast list empty.
 */
#include "monitor/channel/CWinsockApi.h"

#include "monitor/channel/printer_address.h"

#include "platform/errors.h"
#include "platform/iphelper.h"
#include "platform/module.h"

#include <cstring>
#include <string_view>

namespace {

// Clears *ok on a failure but never sets it, so one flag can run through a series of calls and
// stay false after the first missing name. A null module counts as a missing function.
template <typename F> void Bind(HMODULE module, const char* name, F* out, bool* ok)
{
    *out = module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
    if (!*out) *ok = false;
}

// The length is capped at the array's size, so a text without a terminator is not read past its
// end.
std::string_view Text(const IP_ADDRESS_STRING& s)
{
    return std::string_view(s.String, strnlen(s.String, sizeof s.String));
}

} // namespace

const CWinsockApi& CWinsockApi::Get()
{
    // Never destroyed: the program's channel closes its socket from a static destructor.
    static const CWinsockApi* api = new CWinsockApi;
    return *api;
}

CWinsockApi::CWinsockApi()
{
    // Loaded for the life of the process, as a module the program imports.
    HMODULE sockets = LoadLibraryA("ws2_32.dll");
    bool ok = true;
    Bind(sockets, "WSAStartup", &WSAStartup, &ok);
    Bind(sockets, "WSACleanup", &WSACleanup, &ok);
    Bind(sockets, "WSAGetLastError", &WSAGetLastError, &ok);
    Bind(sockets, "socket", &socket, &ok);
    Bind(sockets, "bind", &bind, &ok);
    Bind(sockets, "closesocket", &closesocket, &ok);
    Bind(sockets, "sendto", &sendto, &ok);
    Bind(sockets, "recvfrom", &recvfrom, &ok);
    Bind(sockets, "select", &select, &ok);
    Bind(sockets, "setsockopt", &setsockopt, &ok);
    m_bound = ok;
    HMODULE helper = LoadLibraryA("iphlpapi.dll");
    bool helperOk = true;
    Bind(helper, "GetAdaptersInfo", &m_getAdaptersInfo, &helperOk);
}

std::vector<ULONG> CWinsockApi::LocalBroadcastAddresses() const
{
    std::vector<ULONG> broadcasts;
    if (!m_getAdaptersInfo) return broadcasts;
    ULONG size = 0;
    std::vector<BYTE> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // The first call offers room for one adapter. On overflow the system writes the needed size to
    // `size`, and the next pass allocates that much; the list can grow between calls, hence up to
    // four attempts.
    for (int attempt = 0; attempt < 4 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size ? size : sizeof(IP_ADAPTER_INFO), 0);
        size = static_cast<ULONG>(buffer.size());
        status = m_getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
    }
    if (status != ERROR_SUCCESS) return broadcasts;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        for (const IP_ADDR_STRING* a = &adapter->IpAddressList; a; a = a->Next) {
            const auto address = Stm::ParseIPv4Text(Text(a->IpAddress));
            const auto mask = Stm::ParseIPv4Text(Text(a->IpMask));
            // Skips adapters without an address, and a mask of all ones, whose "broadcast" would
            // be the host's own address.
            if (!address || !mask || *address == 0 || *mask == 0xFFFFFFFFu) continue;
            broadcasts.push_back((*address & *mask) | ~*mask);
        }
    }
    return broadcasts;
}
