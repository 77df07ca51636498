/*
 * Fetches the adapter lists of Windows IP Helper into buffers that the table owns. Each getter
 * makes sure that the library and its function are there, lets Fetch fill a buffer, and hands out
 * a pointer into it. The caller must not free that pointer, which ends with the table or with the
 * next successful call of the same getter.
 */
#include "devcomm/transport/CPmcAdapterTable.h"

#include "devcomm/pmc_status.h"
#include "devcomm/transport/pmc_socket_api.h"

#include "platform/errors.h"

#include <new>

namespace {

constexpr int kLibraryMissing = -10;
// Both families' unicast addresses and their prefixes, without the other lists.
constexpr ULONG kAddressFlags =
    GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER | GAA_FLAG_INCLUDE_PREFIX;

// The two-call pattern of IP Helper: ask the size, then fill a buffer of it.
template <typename Call> int Fetch(Call call, std::unique_ptr<BYTE[]>* buffer)
{
    ULONG size = 0;
    // A null buffer of size 0 must overflow if there is anything to list; any other answer, such
    // as no data, counts as nothing found.
    if (call(nullptr, &size) != ERROR_BUFFER_OVERFLOW) return NPmcStatus::kNotFound;
    std::unique_ptr<BYTE[]> made(new (std::nothrow) BYTE[size ? size : 1]);
    if (!made) return NPmcStatus::kNoMemory;
    // A failure here, for instance because the list grew since the first call, leaves the caller's
    // earlier buffer in place.
    if (call(made.get(), &size) != ERROR_SUCCESS) return NPmcStatus::kNotFound;
    *buffer = std::move(made);
    return NPmcStatus::kOk;
}

} // namespace

int CPmcAdapterTable::check()
{
    return NPmcIpHelpAPI::load() == NPmcStatus::kOk ? NPmcStatus::kOk : kLibraryMissing;
}

int CPmcAdapterTable::get_adapters_info(const IP_ADAPTER_INFO** first)
{
    // check comes first because it loads the library whose function pointer is tested next.
    if (check() != NPmcStatus::kOk || !NPmcIpHelpAPI::api().GetAdaptersInfo) return kLibraryMissing;
    const auto get = NPmcIpHelpAPI::api().GetAdaptersInfo;
    const int status = Fetch(
        [&](BYTE* buffer, ULONG* size) { return get(reinterpret_cast<PIP_ADAPTER_INFO>(buffer), size); },
        &m_info);
    if (status != NPmcStatus::kOk) return status;
    *first = reinterpret_cast<const IP_ADAPTER_INFO*>(m_info.get());
    return NPmcStatus::kOk;
}

int CPmcAdapterTable::get_adapters_addresses(const IP_ADAPTER_ADDRESSES** first)
{
    if (check() != NPmcStatus::kOk || !NPmcIpHelpAPI::api().GetAdaptersAddresses) return kLibraryMissing;
    const auto get = NPmcIpHelpAPI::api().GetAdaptersAddresses;
    // A separate buffer from m_info, so this call leaves pointers from get_adapters_info valid.
    const int status = Fetch(
        [&](BYTE* buffer, ULONG* size) {
            return get(AF_INET6, kAddressFlags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer),
                       size);
        },
        &m_addresses);
    // On failure *first is not written.
    if (status != NPmcStatus::kOk) return status;
    *first = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(m_addresses.get());
    return NPmcStatus::kOk;
}
