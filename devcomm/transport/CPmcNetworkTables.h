#pragma once
// The IPv4 source address for a destination, chosen from the computer's own routing and address
// tables as read through a provider (IP Helper, or the MIB-II extension agent when IP Helper
// cannot be had), and the tables themselves.
//
// The selection: a host route to the destination whose interface has an address; else the
// matching network route with the longest mask; else the first default route. A route whose
// interface has no address ends the look-up with -2 (the route exists, the address to send from
// does not). Statuses: -1 no route gives an address; -2 bad argument or a route without an
// address; -3 out of memory; -5 not an IPv4 destination; -8 no provider could be set up; a
// table's own failure is passed on.

#include "devcomm/logging/CPmcCriticalSection.h"
#include "devcomm/transport/IPmcNetworkAddress.h"
#include "devcomm/transport/IPmcNetworkTableProvider.h"

#include <memory>
#include <string>

class CPmcNetworkTables final : public IPmcNetworkTableProvider
{
public:
    enum EProviderKind
    {
        kAnyProvider = 0, // IP Helper, and the extension agent when that fails
        kMib2Provider = 1,
        kIpHelperProvider = 2,
    };

    // The providers' library names can be changed (tests make one of them unusable).
    CPmcNetworkTables(std::string ip_helper_file = "iphlpapi.dll", std::string mib2_file = "inetmib1.dll");
    ~CPmcNetworkTables() override;
    CPmcNetworkTables(const CPmcNetworkTables&) = delete;
    CPmcNetworkTables& operator=(const CPmcNetworkTables&) = delete;

    // The provider's tables; -8 and null (0) without a provider.
    CPmcRouteRowList* get_route_table(int* status) override;
    INT32 get_number_of_interfaces(int* status) override;
    CPmcInterfaceRowList* get_interface_table(int* status) override;
    CPmcAddressRowList* get_address_table(int* status) override;

    // Sets up the provider of `kind` once (0 when one exists); the status of its loading, -2 for
    // an unknown kind, -3 when it cannot be had.
    int choose_provider(int kind);
    // Whether the provider is the extension agent (false without one).
    bool uses_mib2() const { return m_uses_mib2; }

    // The source address for a numeric IPv4 destination: a new address with the selected text and
    // the destination's protocol and port, owned by the caller.
    int get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out);
    // The address of the first address row of the interface (host order); -2 when it has none.
    int get_address_of_interface(INT32 interface_index, UINT32* address);
    // The address of the interface of the first route to exactly `destination`; 0 and status 0
    // when no route has it.
    int get_address_by_route_destination(UINT32 destination, UINT32* address);

private:
    int select(UINT32 destination, UINT32* address);
    void release_tables();

    CPmcCriticalSection m_lock;
    std::string m_ip_helper_file;
    std::string m_mib2_file;
    std::unique_ptr<IPmcNetworkTableProvider> m_provider;
    bool m_uses_mib2 = false;
    CPmcAddressRowList* m_addresses = nullptr;
    CPmcRouteRowList* m_routes = nullptr;
};
