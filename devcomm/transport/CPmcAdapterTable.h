#pragma once
// A short-lived holder of the two adapter lists of IP Helper, freed when it ends.

#include "platform/iphelper.h"

#include <memory>

class CPmcAdapterTable
{
public:
    CPmcAdapterTable() = default;
    CPmcAdapterTable(const CPmcAdapterTable&) = delete;
    CPmcAdapterTable& operator=(const CPmcAdapterTable&) = delete;

    // 0 when IP Helper is bound (NPmcIpHelpAPI::load), else -10.
    int check();
    // The GetAdaptersInfo chain into *first (owned by the table): -10 without the function,
    // -7 when it answers no data or anything but a size on the first call, or fails on the
    // second, -3 when the buffer cannot be had.
    int get_adapters_info(const IP_ADAPTER_INFO** first);
    // The same with GetAdaptersAddresses (AF_INET6, the flags that skip anycast, multicast and
    // DNS servers and include prefixes).
    int get_adapters_addresses(const IP_ADAPTER_ADDRESSES** first);

private:
    std::unique_ptr<BYTE[]> m_info;
    std::unique_ptr<BYTE[]> m_addresses;
};
