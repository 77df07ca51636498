/*
 * Checks the adapter functions against what the system's own `ip` tool reports for the same
 * computer. Each test takes a snapshot of the tool's interfaces keyed by index, binds a function
 * by name and looks up what it returns in the snapshot. Binary addresses are first turned into the
 * tool's text form, so that both sides compare as strings. The interfaces must not change between
 * the snapshot and the calls, or a test can fail through no fault of the module.
 */
#include "platform/iphelper.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/testing/ip_addr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// T must match the export's real signature, as the double cast leaves the compiler nothing to
// check. Each test asserts that the result is not null before calling through it.
template <typename T> T Bound(const char* name)
{
    HMODULE module = LoadLibraryA("iphlpapi.dll");
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

using plvtest::CIpLink;

bool IpAddr(std::map<ULONG, CIpLink>* links)
{
    std::map<unsigned long, CIpLink> all;
    if (!plvtest::SystemInterfaces(&all)) return false;
    for (auto& [index, link] : all) (*links)[static_cast<ULONG>(index)] = link;
    return true;
}

std::string MacText(const BYTE* bytes, ULONG length)
{
    std::string out;
    char part[4];
    for (ULONG i = 0; i < length; ++i) {
        std::snprintf(part, sizeof part, i ? ":%02x" : "%02x", bytes[i]);
        out += part;
    }
    return out;
}

std::string Numeric(const SOCKADDR* address)
{
    char text[64] = {};
    if (address->sa_family == AF_INET) {
        SOCKADDR_IN in;
        std::memcpy(&in, address, sizeof in);
        const auto* b = reinterpret_cast<const BYTE*>(&in.sin_addr);
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
        return text;
    }
    // Any family but AF_INET is read as IPv6, so the storage behind the pointer must then hold a
    // whole SOCKADDR_IN6, which is longer than a SOCKADDR.
    SOCKADDR_IN6 in6;
    std::memcpy(&in6, address, sizeof in6);
    // The compressed form the system tool writes.
    const BYTE* b = in6.sin6_addr.Byte;
    WORD groups[8];
    for (int i = 0; i < 8; ++i) groups[i] = static_cast<WORD>((b[2 * i] << 8) | b[2 * i + 1]);
    // Finds the run of zero groups to shorten. The strict comparison keeps the first of equally
    // long runs, and a lone zero group is not shortened: 2001:db8:0:0:1:0:0:1 has runs of two at
    // groups 2 and 5, so group 2 wins and the text is 2001:db8::1:0:0:1.
    int bestStart = -1, bestLength = 0;
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && groups[j] == 0) ++j;
        if (j - i > bestLength && j - i > 1) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    std::string out;
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            out += "::";
            // The loop's own ++i covers the last group of the run: for ::1 the run is groups 0 to
            // 6, so i goes to 6 here and then to 7.
            i += bestLength - 1;
            continue;
        }
        if (!out.empty() && out.back() != ':') out += ':';
        std::snprintf(text, sizeof text, "%x", groups[i]);
        out += text;
    }
    return out;
}

// Goes through the size protocol on the way to the records: a null buffer yields the size, a
// buffer declared one byte too small must be refused and report that same size again, and the full
// size succeeds.
std::vector<BYTE> Call(LPFN_GETADAPTERSADDRESSES get, ULONG family, ULONG flags)
{
    ULONG size = 0;
    EXPECT_EQ(get(family, flags, nullptr, nullptr, &size), ERROR_BUFFER_OVERFLOW);
    std::vector<BYTE> buffer(size);
    ULONG small = size - 1;
    EXPECT_EQ(get(family, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &small),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(small, size);
    EXPECT_EQ(get(family, flags, nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size),
              ERROR_SUCCESS);
    // The records point into this storage. Returning the local vector elides or moves it, so the
    // pointers stay valid; those in a copy would still lead into the first vector.
    return buffer;
}

TEST(IpHelperTest, AdapterAddressesAgreeWithTheSystemTool)
{
    std::map<ULONG, CIpLink> links;
    ASSERT_TRUE(IpAddr(&links)) << "`ip -j addr` with jq (tools/install-deps.sh installs both)";
    const auto get = Bound<LPFN_GETADAPTERSADDRESSES>("GetAdaptersAddresses");
    ASSERT_NE(get, nullptr);
    const std::vector<BYTE> buffer = Call(get, AF_UNSPEC, GAA_FLAG_INCLUDE_PREFIX);
    std::set<ULONG> seen;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        const ULONG index = a->IfIndex;
        EXPECT_EQ(a->Ipv6IfIndex, index);
        SCOPED_TRACE(a->AdapterName);
        // Stops before links[index] could add an empty entry for an unknown index, which would
        // also spoil the count compared at the end.
        ASSERT_TRUE(links.count(index)) << "index " << index;
        const CIpLink& l = links[index];
        seen.insert(index);
        EXPECT_EQ(l.name, a->AdapterName);
        EXPECT_EQ(a->Length, sizeof(IP_ADAPTER_ADDRESSES));
        if (l.linkType == "loopback") {
            EXPECT_EQ(a->IfType, IF_TYPE_SOFTWARE_LOOPBACK);
        }
        if (l.linkType == "ether") {
            EXPECT_EQ(a->IfType, IF_TYPE_ETHERNET_CSMACD);
            EXPECT_EQ(MacText(a->PhysicalAddress, a->PhysicalAddressLength), l.mac);
        }
        std::set<std::string> v4, v6;
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            EXPECT_EQ(u->Length, sizeof(IP_ADAPTER_UNICAST_ADDRESS));
            const std::string text =
                Numeric(u->Address.lpSockaddr) + "/" + std::to_string(u->OnLinkPrefixLength);
            (u->Address.lpSockaddr->sa_family == AF_INET ? v4 : v6).insert(text);
            EXPECT_EQ(u->Address.iSockaddrLength, u->Address.lpSockaddr->sa_family == AF_INET ? 16 : 28);
        }
        EXPECT_EQ(v4, l.ipv4);
        EXPECT_EQ(v6, l.ipv6);
        EXPECT_EQ((a->Flags & IP_ADAPTER_IPV4_ENABLED) != 0, !l.ipv4.empty());
        EXPECT_EQ((a->Flags & IP_ADAPTER_IPV6_ENABLED) != 0, !l.ipv6.empty());
        size_t prefixes = 0;
        for (auto* p = a->FirstPrefix; p; p = p->Next) ++prefixes;
        EXPECT_EQ(prefixes, v4.size() + v6.size());
    }
    // Each index seen is known to the tool, so equal counts mean that no interface was left out;
    // the set keeps a repeated record from making up for a missing one.
    EXPECT_EQ(seen.size(), links.size());

    // One family: only its addresses.
    const std::vector<BYTE> v6only = Call(get, AF_INET6, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST);
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(v6only.data()); a; a = a->Next) {
        EXPECT_EQ(a->FirstPrefix, nullptr);
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            EXPECT_EQ(u->Address.lpSockaddr->sa_family, AF_INET6);
        }
    }
    ULONG size = 0;
    // A null buffer with size 0 would otherwise give ERROR_BUFFER_OVERFLOW, so this also shows
    // that the family is checked before the size.
    EXPECT_EQ(get(AF_IPX, 0, nullptr, nullptr, &size), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(get(AF_UNSPEC, 0, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(IpHelperTest, AdaptersInfoListsTheIPv4AdaptersButLoopback)
{
    std::map<ULONG, CIpLink> links;
    ASSERT_TRUE(IpAddr(&links)) << "`ip -j addr` with jq (tools/install-deps.sh installs both)";
    const auto get = Bound<LPFN_GETADAPTERSINFO>("GetAdaptersInfo");
    ASSERT_NE(get, nullptr);
    size_t expected = 0;
    for (const auto& [index, l] : links) expected += l.linkType != "loopback";
    ULONG size = 0;
    const ULONG first = get(nullptr, &size);
    if (expected == 0) {
        EXPECT_EQ(first, ERROR_NO_DATA);
        return;
    }
    ASSERT_EQ(first, ERROR_BUFFER_OVERFLOW);
    std::vector<BYTE> buffer(size);
    ASSERT_EQ(get(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size), ERROR_SUCCESS);
    size_t count = 0;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); a; a = a->Next, ++count) {
        SCOPED_TRACE(a->AdapterName);
        ASSERT_TRUE(links.count(a->Index));
        const CIpLink& l = links[a->Index];
        EXPECT_NE(a->Type, MIB_IF_TYPE_LOOPBACK);
        EXPECT_EQ(l.name, a->AdapterName);
        if (l.linkType == "ether") {
            EXPECT_EQ(MacText(a->Address, a->AddressLength), l.mac);
        }
        std::set<std::string> v4;
        for (const IP_ADDR_STRING* s = &a->IpAddressList; s; s = s->Next) {
            // The placeholder of an adapter without IPv4 addresses is left out, so that v4 stays
            // empty like the tool's set.
            if (std::strcmp(s->IpAddress.String, "0.0.0.0") == 0) continue;
            int prefix = 0;
            unsigned m[4] = {};
            ASSERT_EQ(std::sscanf(s->IpMask.String, "%u.%u.%u.%u", &m[0], &m[1], &m[2], &m[3]), 4);
            for (unsigned part : m) prefix += __builtin_popcount(part);
            v4.insert(std::string(s->IpAddress.String) + "/" + std::to_string(prefix));
        }
        EXPECT_EQ(v4, l.ipv4);
        if (l.ipv4.empty()) {
            EXPECT_STREQ(a->IpAddressList.IpAddress.String, "0.0.0.0");
        }
    }
    EXPECT_EQ(count, expected);
    EXPECT_EQ(get(nullptr, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(IpHelperTest, BestInterfaceOfLoopbackDestinations)
{
    const auto best = Bound<LPFN_GETBESTINTERFACEEX>("GetBestInterfaceEx");
    ASSERT_NE(best, nullptr);
    std::map<ULONG, CIpLink> links;
    ASSERT_TRUE(IpAddr(&links)) << "`ip -j addr` with jq (tools/install-deps.sh installs both)";
    SOCKADDR_IN in{};
    in.sin_family = AF_INET;
    // INADDR_LOOPBACK is in host order; the swap puts 127 into the first byte in memory on a
    // little-endian host.
    in.sin_addr.S_addr = __builtin_bswap32(INADDR_LOOPBACK);
    SOCKADDR_IN6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_addr.Byte[15] = 1;
    for (SOCKADDR* destination : {reinterpret_cast<SOCKADDR*>(&in), reinterpret_cast<SOCKADDR*>(&in6)}) {
        DWORD index = 0;
        ASSERT_EQ(best(destination, &index), ERROR_SUCCESS);
        // An index the tool does not know makes an empty entry here, whose link type then fails
        // the comparison.
        EXPECT_EQ(links[index].linkType, "loopback");
    }
    SOCKADDR other{};
    other.sa_family = AF_IPX;
    DWORD index = 0;
    EXPECT_EQ(best(&other, &index), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(best(nullptr, &index), ERROR_INVALID_PARAMETER);
}

} // namespace
