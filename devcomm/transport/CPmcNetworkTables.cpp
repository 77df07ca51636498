/*
 * Finds the IPv4 address to send from by reading the route and address tables through one provider
 * and matching the destination against them. get_source_address drives a look-up: it drops the
 * tables held, sets up a provider if there is none, reads the routes, lets select choose a row and
 * drops the tables again. The helper methods share m_routes and m_addresses during that time, and
 * the addresses are read when a route first needs them. Until choose_provider has succeeded, the
 * table methods report kNotBound.
 */
#include "devcomm/transport/CPmcNetworkTables.h"

#include "devcomm/pmc_status.h"
#include "devcomm/transport/CPmcNetworkTableProviders.h"
#include "devcomm/transport/address_text.h"

#include <new>

CPmcNetworkTables::CPmcNetworkTables(std::string ip_helper_file, std::string mib2_file)
    : m_ip_helper_file(std::move(ip_helper_file)), m_mib2_file(std::move(mib2_file))
{
}

CPmcNetworkTables::~CPmcNetworkTables() { release_tables(); }

// Nulling the pointers makes a second call do nothing and tells get_address_of_interface to read
// the addresses afresh.
void CPmcNetworkTables::release_tables()
{
    if (m_addresses) m_addresses->release();
    if (m_routes) m_routes->release();
    m_addresses = nullptr;
    m_routes = nullptr;
}

CPmcRouteRowList* CPmcNetworkTables::get_route_table(int* status)
{
    if (m_provider) return m_provider->get_route_table(status);
    if (status) *status = NPmcStatus::kNotBound;
    return nullptr;
}

INT32 CPmcNetworkTables::get_number_of_interfaces(int* status)
{
    if (m_provider) return m_provider->get_number_of_interfaces(status);
    if (status) *status = NPmcStatus::kNotBound;
    return 0;
}

CPmcInterfaceRowList* CPmcNetworkTables::get_interface_table(int* status)
{
    if (m_provider) return m_provider->get_interface_table(status);
    if (status) *status = NPmcStatus::kNotBound;
    return nullptr;
}

CPmcAddressRowList* CPmcNetworkTables::get_address_table(int* status)
{
    if (m_provider) return m_provider->get_address_table(status);
    if (status) *status = NPmcStatus::kNotBound;
    return nullptr;
}

int CPmcNetworkTables::choose_provider(int kind)
{
    // The kAnyProvider branch calls this method again with the guard still held, so m_lock has to
    // let the same thread take it twice.
    CPmcLockGuard guard(m_lock);
    // The first provider to load stays: with IP Helper in place, a request for kMib2Provider
    // returns kOk and changes nothing.
    if (m_provider) return NPmcStatus::kOk;
    if (kind == kAnyProvider) {
        const int status = choose_provider(kIpHelperProvider);
        // Any failure of IP Helper leads on to the agent, and the status returned is then the
        // agent's.
        return status == NPmcStatus::kOk ? status : choose_provider(kMib2Provider);
    }
    if (kind == kMib2Provider) {
        std::unique_ptr<CPmcMib2TableProvider> p(new (std::nothrow) CPmcMib2TableProvider(m_mib2_file));
        if (!p) return NPmcStatus::kNoMemory;
        // On failure p frees the provider and m_provider stays null, so a later call can try
        // again.
        if (const int status = p->load(); status != NPmcStatus::kOk) return status;
        m_provider = std::move(p);
        m_uses_mib2 = true;
        return NPmcStatus::kOk;
    }
    if (kind == kIpHelperProvider) {
        std::unique_ptr<CPmcIpHelperTableProvider> p(new (std::nothrow) CPmcIpHelperTableProvider(m_ip_helper_file));
        if (!p) return NPmcStatus::kNoMemory;
        if (const int status = p->load(); status != NPmcStatus::kOk) return status;
        m_provider = std::move(p);
        m_uses_mib2 = false;
        return NPmcStatus::kOk;
    }
    return NPmcStatus::kBadArgument;
}

int CPmcNetworkTables::get_address_of_interface(INT32 interface_index, UINT32* address)
{
    if (!address) return NPmcStatus::kBadArgument;
    // Kept until release_tables, so select can ask for several interfaces with one query.
    if (!m_addresses) {
        int status = NPmcStatus::kOk;
        m_addresses = get_address_table(&status);
        if (!m_addresses) return status != NPmcStatus::kOk ? status : NPmcStatus::kFailed;
    }
    for (size_t i = 0; i < m_addresses->count(); ++i) {
        const PmcAddressRow* row = m_addresses->at(i);
        if (row->interface_index == interface_index) {
            *address = row->address;
            return NPmcStatus::kOk;
        }
    }
    return NPmcStatus::kBadArgument;
}

int CPmcNetworkTables::get_address_by_route_destination(UINT32 destination, UINT32* address)
{
    if (!address) return NPmcStatus::kBadArgument;
    *address = 0;
    if (!m_routes) return NPmcStatus::kOk;
    for (size_t i = 0; i < m_routes->count(); ++i) {
        const PmcRouteRow* row = m_routes->at(i);
        if (row->destination == destination) return get_address_of_interface(row->interface_index, address);
    }
    return NPmcStatus::kOk;
}

int CPmcNetworkTables::select(UINT32 destination, UINT32* address)
{
    *address = 0;
    // A host route: the route to exactly this destination.
    if (const int status = get_address_by_route_destination(destination, address); status != NPmcStatus::kOk)
        return status;
    if (*address != 0) return NPmcStatus::kOk;
    // The matching network route with the longest mask; of equal masks the first. A mask of 0
    // (the default route) never counts here.
    UINT32 best_mask = 0;
    for (size_t i = 0; i < m_routes->count(); ++i) {
        const PmcRouteRow* row = m_routes->at(i);
        if (row->mask > best_mask && (row->mask & row->destination) == (row->mask & destination)) {
            UINT32 candidate = 0;
            if (const int status = get_address_of_interface(row->interface_index, &candidate);
                status != NPmcStatus::kOk)
                return status;
            *address = candidate;
            best_mask = row->mask;
        }
    }
    if (*address != 0) return NPmcStatus::kOk;
    for (size_t i = 0; i < m_routes->count(); ++i) {
        const PmcRouteRow* row = m_routes->at(i);
        // Only the first default route is tried; the break keeps later ones out.
        if (row->destination == 0) {
            if (const int status = get_address_of_interface(row->interface_index, address); status != NPmcStatus::kOk)
                return status;
            break;
        }
    }
    return *address != 0 ? NPmcStatus::kOk : NPmcStatus::kFailed;
}

int CPmcNetworkTables::get_source_address(const IPmcNetworkAddress* destination, IPmcNetworkAddress** out)
{
    if (!destination || !out || !destination->is_numeric()) return NPmcStatus::kBadArgument;
    *out = nullptr;
    if (destination->get_protocol() != IPmcNetworkAddress::kProtocolIPv4) return NPmcStatus::kNotSupported;
    release_tables();
    // Only "no provider" is told: which provider failed and how is of no use to the caller.
    if (choose_provider(kAnyProvider) != NPmcStatus::kOk) return NPmcStatus::kNotBound;
    int status = NPmcStatus::kOk;
    m_routes = get_route_table(&status);
    if (!m_routes) return status != NPmcStatus::kOk ? status : NPmcStatus::kFailed;
    IPmcNetworkAddress* answer = pmc_create_network_address(&status);
    if (!answer) {
        release_tables();
        return status;
    }
    UINT32 source = 0;
    status = select(pmc_parse_ipv4_value(destination->get_address_text()), &source);
    if (status == NPmcStatus::kOk) {
        char text[kPmcIpv4ValueTextSize];
        status = answer->set(pmc_format_ipv4_value(text, source), destination->get_protocol(), destination->get_port());
    }
    // Both tables go before the status is looked at, so success and failure alike leave none
    // behind.
    release_tables();
    if (status != NPmcStatus::kOk) {
        answer->release();
        return status;
    }
    *out = answer;
    return NPmcStatus::kOk;
}
