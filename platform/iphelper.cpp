/*
 * Answers the network adapter, address and route queries of "iphlpapi.dll" from what PlvNet
 * reports about the host. The procedures are registered by name during static initialization and
 * have no other entry point. Each call asks the host afresh, works out the size of the answer and
 * fills the caller's buffer only if it is large enough; otherwise it reports the needed size with
 * an error. Flat tables go through shared row builders, which other code can call too, and one
 * copy routine. The linked adapter list is instead built by running the same code twice, first to
 * count and then to fill.
 */
#include "platform/iphelper.h"

#include "platform/errors.h"
#include "platform/host_net.h"
#include "platform/module.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>
#include <string>
#include <vector>

namespace {

// Link types without a case of their own come out as IF_TYPE_OTHER, so a new host type needs no
// change here to be reported.
UINT AdapterType(PlvNet::LinkType type)
{
    switch (type) {
    case PlvNet::LinkType::Ethernet:
        return IF_TYPE_ETHERNET_CSMACD;
    case PlvNet::LinkType::Loopback:
        return IF_TYPE_SOFTWARE_LOOPBACK;
    case PlvNet::LinkType::Tunnel:
        return IF_TYPE_TUNNEL;
    case PlvNet::LinkType::Ppp:
        return IF_TYPE_PPP;
    default:
        return IF_TYPE_OTHER;
    }
}

// Cuts the text so that the ending NUL fits: "eth0" in 4 bytes becomes "eth". The capacity must be
// at least 1, because capacity - 1 is computed unsigned.
void CopyText(char* target, size_t capacity, const std::string& text)
{
    const size_t n = text.size() < capacity ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), n);
    target[n] = 0;
}

// Takes the four bytes in network order, as they lie in memory, so nothing is swapped. The longest
// result is 15 characters and the NUL.
void Dotted(IP_ADDRESS_STRING* out, const BYTE* b)
{
    std::snprintf(out->String, sizeof out->String, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// Turns a prefix length into mask bytes in network order. For /20 and 4 bytes, the bits left at
// each byte are 20, 12, 4 and -4, which gives FF, FF, F0, 00.
void MaskBytes(int prefixLength, size_t size, BYTE* out)
{
    for (size_t i = 0; i < size; ++i) {
        const int bits = prefixLength - static_cast<int>(i * 8);
        // The first two tests keep the shift between 1 and 7. The cast then drops what was shifted
        // above the low byte: 0xFF << 4 is 0xFF0 and becomes 0xF0.
        out[i] = bits >= 8 ? 0xFF : bits <= 0 ? 0 : static_cast<BYTE>(0xFF << (8 - bits));
    }
}

// The result points into the interface passed in, so it is valid only while that object lives and
// its address list doesn't change. Unspec selects both families.
std::vector<const PlvNet::InterfaceAddress*> AddressesOf(const PlvNet::Interface& i, PlvNet::Family family)
{
    std::vector<const PlvNet::InterfaceAddress*> out;
    for (const auto& a : i.addresses)
        if (family == PlvNet::Family::Unspec || a.address.family == family) out.push_back(&a);
    return out;
}

// Fills an array of adapters followed by the address entries that don't fit into them. An adapter
// holds its first IPv4 address itself; further ones are taken from the shared area behind the
// array and linked. Loopback interfaces are left out.
ULONG GetAdaptersInfoProc(PIP_ADAPTER_INFO buffer, ULONG* size)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    try {
        std::vector<PlvNet::Interface> all;
        if (PlvNet::Interfaces(&all) != 0) return ERROR_NO_DATA;
        std::vector<const PlvNet::Interface*> adapters;
        for (const auto& i : all)
            if (i.type != PlvNet::LinkType::Loopback) adapters.push_back(&i);
        if (adapters.empty()) return ERROR_NO_DATA;
        // Counts only addresses after the first: adapters with 0, 1 and 3 addresses need 0 + 0 + 2
        // extra entries.
        size_t extra = 0;
        for (const auto* i : adapters) {
            const size_t n = AddressesOf(*i, PlvNet::Family::IPv4).size();
            if (n > 1) extra += n - 1;
        }
        const size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
        // The size is reported through a 32-bit ULONG, so a larger need could not be told to the
        // caller.
        if (needed > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        // A null buffer is the usual way to ask for the size. The interfaces are read again on the
        // next call, so the need may have grown by then and the caller has to be ready to repeat.
        if (!buffer || *size < needed) {
            *size = static_cast<ULONG>(needed);
            return ERROR_BUFFER_OVERFLOW;
        }
        // Zeroing the whole area ends the address lists, because the last entry's Next is never
        // set below.
        std::memset(buffer, 0, needed);
        // The first free entry lies right behind the last adapter; it moves on across adapters and
        // uses exactly the extra entries counted above.
        auto* more = reinterpret_cast<IP_ADDR_STRING*>(buffer + adapters.size());
        for (size_t k = 0; k < adapters.size(); ++k) {
            const PlvNet::Interface& i = *adapters[k];
            IP_ADAPTER_INFO& a = buffer[k];
            a.Next = k + 1 < adapters.size() ? &buffer[k + 1] : nullptr;
            a.ComboIndex = i.index;
            CopyText(a.AdapterName, sizeof a.AdapterName, i.name);
            CopyText(a.Description, sizeof a.Description, i.name);
            // The length is cut to the size of the field, and the copy below relies on that.
            a.AddressLength =
                static_cast<UINT>(std::min(i.hardwareAddress.size(), MAX_ADAPTER_ADDRESS_LENGTH));
            std::memcpy(a.Address, i.hardwareAddress.data(), a.AddressLength);
            a.Index = i.index;
            a.Type = AdapterType(i.type);
            const auto v4 = AddressesOf(i, PlvNet::Family::IPv4);
            static const BYTE kZero[4] = {};
            IP_ADDR_STRING* entry = &a.IpAddressList;
            // An adapter without an IPv4 address still gets an entry, with zeros for both address
            // and mask.
            Dotted(&entry->IpAddress, v4.empty() ? kZero : v4[0]->address.bytes);
            BYTE mask[4] = {};
            if (!v4.empty()) MaskBytes(v4[0]->prefixLength, 4, mask);
            Dotted(&entry->IpMask, mask);
            // Starts at 1 because the first address is already in the adapter. Each step links a
            // fresh entry to the current one and then moves on to it, so the order of the host's
            // list is kept.
            for (size_t n = 1; n < v4.size(); ++n) {
                entry->Next = more;
                entry = more++;
                Dotted(&entry->IpAddress, v4[n]->address.bytes);
                MaskBytes(v4[n]->prefixLength, 4, mask);
                Dotted(&entry->IpMask, mask);
            }
            // Gateways aren't looked up: this list always holds the zero address.
            Dotted(&a.GatewayList.IpAddress, kZero);
            Dotted(&a.GatewayList.IpMask, kZero);
        }
        *size = static_cast<ULONG>(needed);
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        // Running out of memory turns into a status code, so that this exception doesn't reach a
        // caller that expects only return values.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Hands out 8-aligned pieces of the caller's buffer; without a buffer it only counts, so that
// the same code gives the size and fills.
class CPieces
{
public:
    // A null base selects counting. The buffer stays the caller's and is never freed here.
    explicit CPieces(BYTE* base) : m_base(base) {}
    // Never checks for room: the caller must first compare a counting pass with the size of the
    // buffer. The result is null when only counting, so it has to be tested before it is written
    // to.
    void* Take(size_t size)
    {
        void* p = m_base ? m_base + m_used : nullptr;
        // Rounds up to a multiple of 8, so that the next piece starts aligned: 10 becomes (10 + 7)
        // & ~7 = 16. This holds for the address itself only if the base is 8-aligned.
        m_used += (size + 7) & ~static_cast<size_t>(7);
        return p;
    }
    size_t Used() const { return m_used; }

private:
    BYTE* m_base;
    size_t m_used = 0;
};

// Takes its piece before looking at the pointer, so both passes advance alike. An empty text still
// takes room for its NUL and gives a valid empty string.
WCHAR* WideText(CPieces& pieces, const std::u16string& text)
{
    auto* p = static_cast<WCHAR*>(pieces.Take((text.size() + 1) * sizeof(WCHAR)));
    if (p) {
        std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
        p[text.size()] = 0;
    }
    return p;
}

// Any family other than IPv4 is laid out as IPv6. When counting, only the length is set and the
// pointer stays null.
SOCKET_ADDRESS SocketAddress(CPieces& pieces, const PlvNet::Address& address)
{
    SOCKET_ADDRESS s{};
    const bool v4 = address.family == PlvNet::Family::IPv4;
    s.iSockaddrLength = v4 ? sizeof(SOCKADDR_IN) : sizeof(SOCKADDR_IN6);
    s.lpSockaddr = static_cast<SOCKADDR*>(pieces.Take(static_cast<size_t>(s.iSockaddrLength)));
    if (!s.lpSockaddr) return s;
    // Swaps the two bytes to give network order on a little-endian machine: 0x1F90 becomes 0x901F.
    // The cast drops the bits shifted above 16.
    const USHORT port = static_cast<USHORT>((address.port >> 8) | (address.port << 8));
    if (v4) {
        SOCKADDR_IN in{};
        in.sin_family = AF_INET;
        in.sin_port = port;
        std::memcpy(&in.sin_addr, address.bytes, 4);
        std::memcpy(s.lpSockaddr, &in, sizeof in);
    } else {
        SOCKADDR_IN6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = port;
        std::memcpy(in6.sin6_addr.Byte, address.bytes, 16);
        // The scope tells which interface a link-local address belongs to; such an address is
        // ambiguous without it.
        in6.sin6_scope_id = address.scopeId;
        std::memcpy(s.lpSockaddr, &in6, sizeof in6);
    }
    return s;
}

// For IPv6 only the first 10 bits count: the second byte may be 0x80 to 0xBF, so 0xBF & 0xC0 =
// 0x80 matches and 0xC0 does not. For IPv4 the first two bytes decide.
bool IsLinkLocal(const PlvNet::Address& a)
{
    return a.family == PlvNet::Family::IPv6 ? (a.bytes[0] == 0xFE && (a.bytes[1] & 0xC0) == 0x80)
                                            : (a.bytes[0] == 169 && a.bytes[1] == 254);
}

// Runs once to count and once to fill, and must take the same pieces in the same order both times.
// So each Take comes before the test for a null pointer, and no size may depend on whether there
// is a buffer. Breaking this would make the fill run past the size that was checked.
void FillAddresses(CPieces& pieces, const std::vector<PlvNet::Interface>& interfaces, PlvNet::Family family,
                   ULONG flags)
{
    IP_ADAPTER_ADDRESSES* previous = nullptr;
    for (const PlvNet::Interface& i : interfaces) {
        auto* a = static_cast<IP_ADAPTER_ADDRESSES*>(pieces.Take(sizeof(IP_ADAPTER_ADDRESSES)));
        if (a) {
            std::memset(a, 0, sizeof *a);
            // Links the adapters in the order of the host's list; the last one keeps the null Next
            // from the memset.
            if (previous) previous->Next = a;
            previous = a;
        }
        const size_t nameSize = i.name.size() + 1;
        auto* name = static_cast<char*>(pieces.Take(nameSize));
        // No suffix is looked up, but the field points to an empty string and not to null.
        WCHAR* suffix = WideText(pieces, u"");
        const std::u16string wide = PlvUtf8ToUtf16(i.name);
        WCHAR* description = WideText(pieces, wide);
        // The flag leaves an empty string in place of the name, so the field can still be read as
        // text.
        WCHAR* friendly = WideText(pieces, (flags & GAA_FLAG_SKIP_FRIENDLY_NAME) ? std::u16string() : wide);
        // Looks at all addresses and not just the requested family, so the enabled flags describe
        // the adapter itself and not the query.
        bool hasV4 = false, hasV6 = false;
        for (const auto& x : i.addresses) {
            hasV4 = hasV4 || x.address.family == PlvNet::Family::IPv4;
            hasV6 = hasV6 || x.address.family == PlvNet::Family::IPv6;
        }
        IP_ADAPTER_UNICAST_ADDRESS* lastUnicast = nullptr;
        IP_ADAPTER_PREFIX* lastPrefix = nullptr;
        // The family narrows the address lists only. An adapter with no matching address is still
        // returned, with empty lists.
        const auto addresses = AddressesOf(i, family);
        if (!(flags & GAA_FLAG_SKIP_UNICAST)) {
            for (const PlvNet::InterfaceAddress* x : addresses) {
                auto* u =
                    static_cast<IP_ADAPTER_UNICAST_ADDRESS*>(pieces.Take(sizeof(IP_ADAPTER_UNICAST_ADDRESS)));
                // Must come before the test below: the counting pass also has to reserve room for
                // the socket address.
                const SOCKET_ADDRESS s = SocketAddress(pieces, x->address);
                if (!u) continue;
                std::memset(u, 0, sizeof *u);
                u->Length = sizeof *u;
                u->Address = s;
                // The host's data gives no origin here, so it is inferred from the address:
                // link-local counts as derived from the link, the rest as set by hand.
                const bool linkLocal = IsLinkLocal(x->address);
                u->PrefixOrigin = linkLocal ? IpPrefixOriginWellKnown : IpPrefixOriginManual;
                u->SuffixOrigin = linkLocal ? IpSuffixOriginLinkLayerAddress : IpSuffixOriginManual;
                u->DadState = IpDadStatePreferred;
                // The largest value stands for a lifetime without end.
                u->ValidLifetime = u->PreferredLifetime = u->LeaseLifetime = 0xFFFFFFFFu;
                u->OnLinkPrefixLength = static_cast<UINT8>(x->prefixLength);
                (lastUnicast ? lastUnicast->Next : a->FirstUnicastAddress) = u;
                // Remembers the tail, so the next entry is appended and the list keeps the order
                // of the addresses.
                lastUnicast = u;
            }
        }
        if (flags & GAA_FLAG_INCLUDE_PREFIX) {
            for (const PlvNet::InterfaceAddress* x : addresses) {
                auto* p = static_cast<IP_ADAPTER_PREFIX*>(pieces.Take(sizeof(IP_ADAPTER_PREFIX)));
                // Works on a copy, because the host bits are cleared below and the interface list
                // must stay unchanged for the second pass.
                PlvNet::Address network = x->address;
                network.scopeId = 0;
                BYTE mask[16];
                const size_t n = network.family == PlvNet::Family::IPv4 ? 4 : 16;
                MaskBytes(x->prefixLength, n, mask);
                // Leaves the network part: with /20 the third mask byte is 0xF0, so 0x1F becomes
                // 0x10. The loop stops at n because the rest of the mask is never set for IPv4.
                for (size_t b = 0; b < n; ++b) network.bytes[b] &= mask[b];
                const SOCKET_ADDRESS s = SocketAddress(pieces, network);
                if (!p) continue;
                std::memset(p, 0, sizeof *p);
                p->Length = sizeof *p;
                p->Address = s;
                p->PrefixLength = static_cast<ULONG>(x->prefixLength);
                (lastPrefix ? lastPrefix->Next : a->FirstPrefix) = p;
                lastPrefix = p;
            }
        }
        // The counting pass ends here for this interface. A new piece must be taken above this
        // line, or it would be missing from the size.
        if (!a) continue;
        std::memcpy(name, i.name.c_str(), nameSize);
        a->Length = sizeof *a;
        a->IfIndex = i.index;
        a->AdapterName = name;
        a->DnsSuffix = suffix;
        a->Description = description;
        a->FriendlyName = friendly;
        a->PhysicalAddressLength =
            static_cast<ULONG>(std::min(i.hardwareAddress.size(), MAX_ADAPTER_ADDRESS_LENGTH));
        std::memcpy(a->PhysicalAddress, i.hardwareAddress.data(), a->PhysicalAddressLength);
        a->Flags = (hasV4 ? IP_ADAPTER_IPV4_ENABLED : 0) | (hasV6 ? IP_ADAPTER_IPV6_ENABLED : 0);
        a->Mtu = i.mtu;
        a->IfType = AdapterType(i.type);
        // Loopback counts as up as soon as it is enabled; other types must also be running.
        a->OperStatus =
            i.running || (i.up && i.type == PlvNet::LinkType::Loopback) ? IfOperStatusUp : IfOperStatusDown;
        a->Ipv6IfIndex = i.index;
        // Only these two entries of the array get the index; the others keep the 0 from the
        // memset.
        a->ZoneIndices[1] = a->ZoneIndices[2] = i.index;
        a->Ipv4Metric = a->Ipv6Metric = 0;
        // Packs the type into the top 16 bits and the index into the 24 bits below them. Type 6
        // with index 2 gives 0x0006000002000000. The masks keep a large value from spilling into
        // its neighbour.
        a->Luid = (static_cast<ULONG64>(a->IfType & 0xFFFF) << 48) |
                  (static_cast<ULONG64>(i.index & 0xFFFFFF) << 24);
        a->CompartmentId = 1;
    }
}

ULONG GetAdaptersAddressesProc(ULONG family, ULONG flags, void* reserved, PIP_ADAPTER_ADDRESSES buffer,
                               ULONG* size)
{
    // The reserved argument must be null; anything else is refused before the host is asked.
    if (!size || reserved) return ERROR_INVALID_PARAMETER;
    PlvNet::Family f;
    if (family == AF_UNSPEC)
        f = PlvNet::Family::Unspec;
    else if (family == AF_INET)
        f = PlvNet::Family::IPv4;
    else if (family == AF_INET6)
        f = PlvNet::Family::IPv6;
    else
        return ERROR_INVALID_PARAMETER;
    try {
        std::vector<PlvNet::Interface> interfaces;
        // A failed query and an empty list give the same answer, so a caller can't tell them
        // apart.
        if (PlvNet::Interfaces(&interfaces) != 0 || interfaces.empty()) return ERROR_NO_DATA;
        // Without a base this object only adds up sizes, so the first pass writes nothing.
        CPieces count(nullptr);
        FillAddresses(count, interfaces, f, flags);
        if (count.Used() > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        if (!buffer || *size < count.Used()) {
            *size = static_cast<ULONG>(count.Used());
            return ERROR_BUFFER_OVERFLOW;
        }
        // Uses the list that was counted and not a new query. An interface that appears in between
        // therefore can't make the fill larger than the checked size.
        CPieces fill(reinterpret_cast<BYTE*>(buffer));
        FillAddresses(fill, interfaces, f, flags);
        *size = static_cast<ULONG>(count.Used());
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Takes an IPv4 or IPv6 destination and writes the index only on success. The port plays no part
// in the choice.
DWORD GetBestInterfaceExProc(SOCKADDR* destination, DWORD* bestIfIndex)
{
    if (!destination || !bestIfIndex) return ERROR_INVALID_PARAMETER;
    USHORT family = 0;
    // Reads the family on its own first, because only that tells how many bytes the caller's
    // structure has. Copying the IPv6 form at once could read past the end of the shorter IPv4
    // one.
    std::memcpy(&family, destination, sizeof family);
    PlvNet::Address a;
    if (family == AF_INET) {
        SOCKADDR_IN in;
        std::memcpy(&in, destination, sizeof in);
        a.family = PlvNet::Family::IPv4;
        std::memcpy(a.bytes, &in.sin_addr, 4);
    } else if (family == AF_INET6) {
        SOCKADDR_IN6 in6;
        std::memcpy(&in6, destination, sizeof in6);
        a.family = PlvNet::Family::IPv6;
        std::memcpy(a.bytes, in6.sin6_addr.Byte, 16);
        a.scopeId = in6.sin6_scope_id;
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    ULONG index = 0;
    const int rc = PlvNet::BestInterface(a, &index);
    // Several host errors mean the same to the caller: no way leads to this destination.
    if (rc == WSAENETUNREACH || rc == WSAEHOSTUNREACH || rc == WSAEADDRNOTAVAIL || rc == WSAEINVAL)
        return ERROR_NETWORK_UNREACHABLE;
    if (rc != 0) return ERROR_CAN_NOT_COMPLETE;
    *bestIfIndex = index;
    return ERROR_SUCCESS;
}

// Keeps the shortage of memory apart, since the caller can act on it; other failures share one
// general code.
DWORD FromHost(int status) { return status == 0 ? ERROR_SUCCESS : status == WSA_NOT_ENOUGH_MEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CAN_NOT_COMPLETE; }

// Copies the bytes as they lie, so the word stays in network order, which is what the address
// fields of the tables hold.
DWORD Word(const BYTE* networkOrder)
{
    DWORD w;
    std::memcpy(&w, networkOrder, 4);
    return w;
}

// Network-order words compared as the addresses they hold.
DWORD HostOrder(DWORD w)
{
    // On a little-endian machine the plain words would compare by their last byte first. Bytes
    // 1,0,0,2 would then sort after 2,0,0,1; put together from the top they give 0x01000002 <
    // 0x02000001.
    BYTE b[4];
    std::memcpy(b, &w, 4);
    return (DWORD{b[0]} << 24) | (DWORD{b[1]} << 16) | (DWORD{b[2]} << 8) | b[3];
}

// A table of `Row`s behind its count, copied into the caller's buffer.
template <typename Table, typename Row>
DWORD FillTable(Table* table, ULONG* size, const std::vector<Row>& rows)
{
    // The rows are copied as raw bytes, so Row must be the very type that the table declares for
    // its entries.
    if (!size) return ERROR_INVALID_PARAMETER;
    // Asks for one row even when there are none: the table type declares its array with an entry,
    // so the caller's buffer covers a whole structure. With three rows the need is the offset plus
    // 3 * sizeof(Row).
    const size_t needed = offsetof(Table, table) + std::max<size_t>(rows.size(), 1) * sizeof(Row);
    if (needed > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
    // Too little room gives ERROR_INSUFFICIENT_BUFFER here, while the two adapter procedures
    // answer ERROR_BUFFER_OVERFLOW; callers test for the one that belongs to each function.
    if (!table || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::memset(table, 0, needed);
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    if (!rows.empty()) std::memcpy(table->table, rows.data(), rows.size() * sizeof(Row));
    *size = static_cast<ULONG>(needed);
    return ERROR_SUCCESS;
}

DWORD GetIpForwardTableProc(PMIB_IPFORWARDTABLE table, ULONG* size, BOOL order)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    try {
        std::vector<MIB_IPFORWARDROW> rows;
        // The declared value is the test: any code but 0 goes straight back to the caller.
        if (const DWORD rc = PlvIpForwardRows(&rows)) return rc;
        if (order) {
            // The sort is stable, so routes with equal keys stay in the order in which the host
            // listed them.
            std::stable_sort(rows.begin(), rows.end(), [](const MIB_IPFORWARDROW& a, const MIB_IPFORWARDROW& b) {
                const auto key = [](const MIB_IPFORWARDROW& r) {
                    // Compares destination, then mask, policy and next hop. The policy is a plain
                    // number, so it goes in without the change of byte order.
                    return std::make_tuple(HostOrder(r.dwForwardDest), HostOrder(r.dwForwardMask),
                                           r.dwForwardPolicy, HostOrder(r.dwForwardNextHop));
                };
                return key(a) < key(b);
            });
        }
        return FillTable(table, size, rows);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Counts loopback interfaces too, so the number can be higher than that of the adapters from
// GetAdaptersInfoProc.
DWORD GetNumberOfInterfacesProc(DWORD* count)
{
    if (!count) return ERROR_INVALID_PARAMETER;
    try {
        std::vector<PlvNet::Interface> all;
        if (const int rc = PlvNet::Interfaces(&all)) return FromHost(rc);
        *count = static_cast<DWORD>(all.size());
        return ERROR_SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// The third argument, the wish for a sorted table, has no name because it changes nothing here.
DWORD GetIfTableProc(PMIB_IFTABLE table, ULONG* size, BOOL)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    try {
        // The interfaces come in index order already.
        std::vector<MIB_IFROW> rows;
        if (const DWORD rc = PlvIfRows(&rows)) return rc;
        return FillTable(table, size, rows);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

DWORD GetIpAddrTableProc(PMIB_IPADDRTABLE table, ULONG* size, BOOL order)
{
    if (!size) return ERROR_INVALID_PARAMETER;
    try {
        std::vector<MIB_IPADDRROW> rows;
        if (const DWORD rc = PlvIpAddrRows(&rows)) return rc;
        if (order) {
            // Sorts by the numeric value of the address; without HostOrder the last byte would
            // weigh most on a little-endian machine.
            std::stable_sort(rows.begin(), rows.end(), [](const MIB_IPADDRROW& a, const MIB_IPADDRROW& b) {
                return HostOrder(a.dwAddr) < HostOrder(b.dwAddr);
            });
        }
        return FillTable(table, size, rows);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Goes through a plain function type to reach FARPROC. Only the type changes, so a caller must
// cast back to the true signature before calling.
template <typename F> FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// Each name is paired with its procedure by hand and the cast hides the signature, so the compiler
// won't notice a wrong pair.
void RegisterIpHelperBuiltins()
{
    const std::u16string_view m = u"iphlpapi.dll";
    PlvRegisterBuiltinProc(m, "GetAdaptersInfo", Proc(&GetAdaptersInfoProc));
    PlvRegisterBuiltinProc(m, "GetAdaptersAddresses", Proc(&GetAdaptersAddressesProc));
    PlvRegisterBuiltinProc(m, "GetBestInterfaceEx", Proc(&GetBestInterfaceExProc));
    PlvRegisterBuiltinProc(m, "GetIpForwardTable", Proc(&GetIpForwardTableProc));
    PlvRegisterBuiltinProc(m, "GetNumberOfInterfaces", Proc(&GetNumberOfInterfacesProc));
    PlvRegisterBuiltinProc(m, "GetIfTable", Proc(&GetIfTableProc));
    PlvRegisterBuiltinProc(m, "GetIpAddrTable", Proc(&GetIpAddrTableProc));
}

} // namespace

// Clears the output first, so it is empty when the host query fails. Running out of memory is
// thrown and not returned; the procedures above catch it.
DWORD PlvIpForwardRows(std::vector<MIB_IPFORWARDROW>* rows)
{
    rows->clear();
    std::vector<PlvNet::Route> routes;
    if (const int rc = PlvNet::Routes(&routes)) return FromHost(rc);
    for (const PlvNet::Route& r : routes) {
        MIB_IPFORWARDROW row = {};
        row.dwForwardDest = Word(r.destination);
        row.dwForwardMask = Word(r.mask);
        row.dwForwardNextHop = Word(r.gateway);
        row.dwForwardIfIndex = r.index;
        // The order of the tests matters: a route that rejects traffic is invalid even if it also
        // names a gateway.
        row.dwForwardType = r.rejects      ? MIB_IPROUTE_TYPE_INVALID
                            : r.viaGateway ? MIB_IPROUTE_TYPE_INDIRECT
                                           : MIB_IPROUTE_TYPE_DIRECT;
        row.dwForwardProto = MIB_IPPROTO_LOCAL;
        row.dwForwardMetric1 = r.metric;
        // All bits set marks a metric as not used; only the first one carries a value.
        row.dwForwardMetric2 = row.dwForwardMetric3 = row.dwForwardMetric4 = row.dwForwardMetric5 = 0xFFFFFFFFu;
        rows->push_back(row);
    }
    return ERROR_SUCCESS;
}

DWORD PlvIfRows(std::vector<MIB_IFROW>* rows)
{
    rows->clear();
    std::vector<PlvNet::Interface> all;
    if (const int rc = PlvNet::Interfaces(&all)) return FromHost(rc);
    for (const PlvNet::Interface& i : all) {
        MIB_IFROW row = {};
        const std::u16string name = PlvUtf8ToUtf16(i.name);
        // Stops one short of the field. The row starts zeroed, so the character after the copy is
        // the NUL.
        const size_t n = std::min(name.size(), MAX_INTERFACE_NAME_LEN - 1);
        std::memcpy(row.wszName, name.data(), n * sizeof(WCHAR));
        row.dwIndex = i.index;
        row.dwType = AdapterType(i.type);
        row.dwMtu = i.mtu;
        row.dwPhysAddrLen = static_cast<DWORD>(std::min(i.hardwareAddress.size(), MAXLEN_PHYSADDR));
        std::memcpy(row.bPhysAddr, i.hardwareAddress.data(), row.dwPhysAddrLen);
        row.dwAdminStatus = i.up ? MIB_IF_ADMIN_STATUS_UP : MIB_IF_ADMIN_STATUS_DOWN;
        // Depends on the running state alone. The loopback exception made in FillAddresses doesn't
        // apply here.
        row.dwOperStatus = i.running ? MIB_IF_OPER_STATUS_OPERATIONAL : MIB_IF_OPER_STATUS_NON_OPERATIONAL;
        // The description is counted bytes of the UTF-8 name: a name that fills the field has no
        // NUL behind it, so readers must go by the length.
        row.dwDescrLen = static_cast<DWORD>(std::min(i.name.size(), MAXLEN_IFDESCR));
        std::memcpy(row.bDescr, i.name.data(), row.dwDescrLen);
        rows->push_back(row);
    }
    return ERROR_SUCCESS;
}

// Gives one row for each IPv4 address, so an interface with two addresses appears twice under the
// same index, and one without any doesn't appear.
DWORD PlvIpAddrRows(std::vector<MIB_IPADDRROW>* rows)
{
    rows->clear();
    std::vector<PlvNet::Interface> all;
    if (const int rc = PlvNet::Interfaces(&all)) return FromHost(rc);
    for (const PlvNet::Interface& i : all) {
        for (const PlvNet::InterfaceAddress* a : AddressesOf(i, PlvNet::Family::IPv4)) {
            MIB_IPADDRROW row = {};
            row.dwAddr = Word(a->address.bytes);
            BYTE mask[4] = {};
            MaskBytes(a->prefixLength, 4, mask);
            row.dwMask = Word(mask);
            row.dwIndex = i.index;
            // The field holds the value of the host bits and not an address: a broadcast address
            // ending in 255 gives 1, one ending in 0 gives 0.
            row.dwBCastAddr = a->hasBroadcast ? (a->broadcast[3] & 1u) : 0u;
            // The largest size an IPv4 datagram can have, reported for every address.
            row.dwReasmSize = 65535;
            rows->push_back(row);
        }
    }
    return ERROR_SUCCESS;
}

// Callers find these procedures by name in "iphlpapi.dll"; the linker keeps this object in
// every program through the platform's link options.
extern "C" {
// A const at namespace scope is private to its source file by default; declaring it extern first
// gives it a symbol that the linker can be told to keep.
extern const bool PlvIpHelperBuiltins;
// The comma expression registers the procedures while this constant is initialized, before main in
// a normally linked program; the value true itself carries no information.
const bool PlvIpHelperBuiltins = (RegisterIpHelperBuiltins(), true);
}
