#pragma once
// IP Helper: the built-in module "iphlpapi.dll" with the adapter lists and the route choice
// of this computer, over the host's interface list.
//
// Callers bind GetAdaptersInfo, GetAdaptersAddresses and GetBestInterfaceEx by name at run
// time and call them through the LPFN_ types below; the records have their 64-bit Windows
// layout. An adapter is a host network interface: its index is the host's interface index
// (both IfIndex and Ipv6IfIndex; the Flags tell which families have addresses), its name (AdapterName,
// Description, FriendlyName) the host's interface name, its type from the link type
// (Ethernet 6, loopback 24, PPP 23, tunnel 131, other 1). Every address the kernel has
// configured on an interface is listed, whatever the interface's state; OperStatus tells
// whether it is up with its link. These functions need no WSAStartup.
//
//   - GetAdaptersInfo lists every interface but loopback (as Windows does), each with its IPv4
//     addresses in IpAddressList ("0.0.0.0" when it has none); ERROR_NO_DATA when there is
//     none, ERROR_BUFFER_OVERFLOW with the size needed when the buffer is null or too small.
//   - GetAdaptersAddresses (AF_UNSPEC, AF_INET or AF_INET6) lists every interface with its
//     unicast addresses of the family, and with GAA_FLAG_INCLUDE_PREFIX each address's on-link
//     prefix; anycast, multicast, DNS-server, WINS and gateway lists are always empty.
//     ERROR_NO_DATA, ERROR_BUFFER_OVERFLOW as above; ERROR_INVALID_PARAMETER for another
//     family, a reserved pointer or a null size.
//   - GetBestInterfaceEx answers the interface of the route the kernel picks for the
//     destination; ERROR_NETWORK_UNREACHABLE when there is none.
//
// The MIB-II tables of the same computer, in the thread's network namespace, each a count and
// its rows; ERROR_INSUFFICIENT_BUFFER with the size needed when the buffer is null or too
// small, ERROR_INVALID_PARAMETER for a null size. With `order` TRUE the rows are sorted as the
// system sorts them (routes by destination, then mask, then next hop; interfaces by index;
// addresses by address), else they keep the kernel's order.
//   - GetIpForwardTable: the IPv4 routes of the main routing table (as `ip route` shows them):
//     destination, mask and next hop in network order, the interface index, type 4 (indirect)
//     for a route through a gateway, 3 (direct) for one on the link, 2 (invalid) for one the
//     kernel refuses traffic on; protocol 2 (local), the metric as the kernel's.
//   - GetNumberOfInterfaces: every interface, loopback included.
//   - GetIfTable: every interface, loopback included: its name in wszName and bDescr, its type
//     as above, MTU, hardware address, administrative and operational state; the counters are 0.
//   - GetIpAddrTable: every IPv4 address of every interface: address and mask in network order,
//     the interface index, dwBCastAddr the lowest bit of its broadcast address (0 without one),
//     dwReasmSize 65535.

#include "platform/types.h"
#include "platform/winsock.h"

#include <cstddef>
#include <vector>

inline constexpr size_t MAX_ADAPTER_NAME_LENGTH = 256;
inline constexpr size_t MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
inline constexpr size_t MAX_ADAPTER_ADDRESS_LENGTH = 8;

inline constexpr UINT MIB_IF_TYPE_OTHER = 1;
inline constexpr UINT MIB_IF_TYPE_ETHERNET = 6;
inline constexpr UINT MIB_IF_TYPE_PPP = 23;
inline constexpr UINT MIB_IF_TYPE_LOOPBACK = 24;
inline constexpr ULONG IF_TYPE_OTHER = 1;
inline constexpr ULONG IF_TYPE_ETHERNET_CSMACD = 6;
inline constexpr ULONG IF_TYPE_PPP = 23;
inline constexpr ULONG IF_TYPE_SOFTWARE_LOOPBACK = 24;
inline constexpr ULONG IF_TYPE_TUNNEL = 131;

inline constexpr ULONG GAA_FLAG_SKIP_UNICAST = 0x0001;
inline constexpr ULONG GAA_FLAG_SKIP_ANYCAST = 0x0002;
inline constexpr ULONG GAA_FLAG_SKIP_MULTICAST = 0x0004;
inline constexpr ULONG GAA_FLAG_SKIP_DNS_SERVER = 0x0008;
inline constexpr ULONG GAA_FLAG_INCLUDE_PREFIX = 0x0010;
inline constexpr ULONG GAA_FLAG_SKIP_FRIENDLY_NAME = 0x0020;

inline constexpr ULONG IP_ADAPTER_IPV4_ENABLED = 0x0080;
inline constexpr ULONG IP_ADAPTER_IPV6_ENABLED = 0x0100;

inline constexpr int IfOperStatusUp = 1;
inline constexpr int IfOperStatusDown = 2;
inline constexpr int IpPrefixOriginManual = 1;
inline constexpr int IpPrefixOriginWellKnown = 2;
inline constexpr int IpSuffixOriginManual = 1;
inline constexpr int IpSuffixOriginWellKnown = 2;
inline constexpr int IpSuffixOriginLinkLayerAddress = 4;
inline constexpr int IpDadStatePreferred = 4;

struct IP_ADDRESS_STRING
{
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING
{
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};
static_assert(sizeof(IP_ADDR_STRING) == 48 && offsetof(IP_ADDR_STRING, IpMask) == 24 &&
              offsetof(IP_ADDR_STRING, Context) == 40);
using PIP_ADDR_STRING = IP_ADDR_STRING*;

struct IP_ADAPTER_INFO
{
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    PIP_ADDR_STRING CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    INT64 LeaseObtained;
    INT64 LeaseExpires;
};
static_assert(sizeof(IP_ADAPTER_INFO) == 704 && offsetof(IP_ADAPTER_INFO, AdapterName) == 12 &&
              offsetof(IP_ADAPTER_INFO, AddressLength) == 404 && offsetof(IP_ADAPTER_INFO, Address) == 408 &&
              offsetof(IP_ADAPTER_INFO, Index) == 416 && offsetof(IP_ADAPTER_INFO, Type) == 420 &&
              offsetof(IP_ADAPTER_INFO, IpAddressList) == 440 && offsetof(IP_ADAPTER_INFO, HaveWins) == 584);
using PIP_ADAPTER_INFO = IP_ADAPTER_INFO*;

struct SOCKET_ADDRESS
{
    SOCKADDR* lpSockaddr;
    INT iSockaddrLength;
};
static_assert(sizeof(SOCKET_ADDRESS) == 16);

struct IP_ADAPTER_UNICAST_ADDRESS
{
    ULONG Length;
    DWORD Flags;
    IP_ADAPTER_UNICAST_ADDRESS* Next;
    SOCKET_ADDRESS Address;
    int PrefixOrigin;
    int SuffixOrigin;
    int DadState;
    ULONG ValidLifetime;
    ULONG PreferredLifetime;
    ULONG LeaseLifetime;
    UINT8 OnLinkPrefixLength;
};
static_assert(sizeof(IP_ADAPTER_UNICAST_ADDRESS) == 64 &&
              offsetof(IP_ADAPTER_UNICAST_ADDRESS, Address) == 16 &&
              offsetof(IP_ADAPTER_UNICAST_ADDRESS, DadState) == 40 &&
              offsetof(IP_ADAPTER_UNICAST_ADDRESS, OnLinkPrefixLength) == 56);
using PIP_ADAPTER_UNICAST_ADDRESS = IP_ADAPTER_UNICAST_ADDRESS*;

// The anycast, multicast and DNS-server records share this shape.
struct IP_ADAPTER_OTHER_ADDRESS
{
    ULONG Length;
    DWORD Flags;
    IP_ADAPTER_OTHER_ADDRESS* Next;
    SOCKET_ADDRESS Address;
};

struct IP_ADAPTER_PREFIX
{
    ULONG Length;
    DWORD Flags;
    IP_ADAPTER_PREFIX* Next;
    SOCKET_ADDRESS Address;
    ULONG PrefixLength;
};
static_assert(sizeof(IP_ADAPTER_PREFIX) == 40 && offsetof(IP_ADAPTER_PREFIX, PrefixLength) == 32);
using PIP_ADAPTER_PREFIX = IP_ADAPTER_PREFIX*;

struct IP_ADAPTER_ADDRESSES
{
    ULONG Length;
    DWORD IfIndex;
    IP_ADAPTER_ADDRESSES* Next;
    char* AdapterName;
    PIP_ADAPTER_UNICAST_ADDRESS FirstUnicastAddress;
    IP_ADAPTER_OTHER_ADDRESS* FirstAnycastAddress;
    IP_ADAPTER_OTHER_ADDRESS* FirstMulticastAddress;
    IP_ADAPTER_OTHER_ADDRESS* FirstDnsServerAddress;
    WCHAR* DnsSuffix;
    WCHAR* Description;
    WCHAR* FriendlyName;
    BYTE PhysicalAddress[MAX_ADAPTER_ADDRESS_LENGTH];
    ULONG PhysicalAddressLength;
    ULONG Flags;
    ULONG Mtu;
    ULONG IfType;
    int OperStatus;
    DWORD Ipv6IfIndex;
    ULONG ZoneIndices[16];
    PIP_ADAPTER_PREFIX FirstPrefix;
    ULONG64 TransmitLinkSpeed;
    ULONG64 ReceiveLinkSpeed;
    void* FirstWinsServerAddress;
    void* FirstGatewayAddress;
    ULONG Ipv4Metric;
    ULONG Ipv6Metric;
    ULONG64 Luid;
    SOCKET_ADDRESS Dhcpv4Server;
    ULONG CompartmentId;
    GUID NetworkGuid;
    int ConnectionType;
    int TunnelType;
    SOCKET_ADDRESS Dhcpv6Server;
    BYTE Dhcpv6ClientDuid[130];
    ULONG Dhcpv6ClientDuidLength;
    ULONG Dhcpv6Iaid;
    void* FirstDnsSuffix;
};
static_assert(sizeof(IP_ADAPTER_ADDRESSES) == 448 &&
              offsetof(IP_ADAPTER_ADDRESSES, FirstUnicastAddress) == 24 &&
              offsetof(IP_ADAPTER_ADDRESSES, PhysicalAddress) == 80 &&
              offsetof(IP_ADAPTER_ADDRESSES, IfType) == 100 &&
              offsetof(IP_ADAPTER_ADDRESSES, Ipv6IfIndex) == 108 &&
              offsetof(IP_ADAPTER_ADDRESSES, FirstPrefix) == 176 &&
              offsetof(IP_ADAPTER_ADDRESSES, Luid) == 224 &&
              offsetof(IP_ADAPTER_ADDRESSES, Dhcpv6Server) == 280 &&
              offsetof(IP_ADAPTER_ADDRESSES, FirstDnsSuffix) == 440);
using PIP_ADAPTER_ADDRESSES = IP_ADAPTER_ADDRESSES*;

inline constexpr size_t MAX_INTERFACE_NAME_LEN = 256;
inline constexpr size_t MAXLEN_PHYSADDR = 8;
inline constexpr size_t MAXLEN_IFDESCR = 256;
inline constexpr DWORD MIB_IPROUTE_TYPE_OTHER = 1;
inline constexpr DWORD MIB_IPROUTE_TYPE_INVALID = 2;
inline constexpr DWORD MIB_IPROUTE_TYPE_DIRECT = 3;
inline constexpr DWORD MIB_IPROUTE_TYPE_INDIRECT = 4;
inline constexpr DWORD MIB_IPPROTO_LOCAL = 2;
inline constexpr DWORD MIB_IF_ADMIN_STATUS_UP = 1;
inline constexpr DWORD MIB_IF_ADMIN_STATUS_DOWN = 2;
inline constexpr DWORD MIB_IF_OPER_STATUS_NON_OPERATIONAL = 0;
inline constexpr DWORD MIB_IF_OPER_STATUS_OPERATIONAL = 5;

struct MIB_IPFORWARDROW
{
    DWORD dwForwardDest;
    DWORD dwForwardMask;
    DWORD dwForwardPolicy;
    DWORD dwForwardNextHop;
    DWORD dwForwardIfIndex;
    DWORD dwForwardType;
    DWORD dwForwardProto;
    DWORD dwForwardAge;
    DWORD dwForwardNextHopAS;
    DWORD dwForwardMetric1;
    DWORD dwForwardMetric2;
    DWORD dwForwardMetric3;
    DWORD dwForwardMetric4;
    DWORD dwForwardMetric5;
};
static_assert(sizeof(MIB_IPFORWARDROW) == 56 && offsetof(MIB_IPFORWARDROW, dwForwardNextHop) == 12 &&
              offsetof(MIB_IPFORWARDROW, dwForwardType) == 20 && offsetof(MIB_IPFORWARDROW, dwForwardMetric1) == 36);
struct MIB_IPFORWARDTABLE
{
    DWORD dwNumEntries;
    MIB_IPFORWARDROW table[1];
};
static_assert(sizeof(MIB_IPFORWARDTABLE) == 60 && offsetof(MIB_IPFORWARDTABLE, table) == 4);
using PMIB_IPFORWARDTABLE = MIB_IPFORWARDTABLE*;

struct MIB_IFROW
{
    WCHAR wszName[MAX_INTERFACE_NAME_LEN];
    DWORD dwIndex;
    DWORD dwType;
    DWORD dwMtu;
    DWORD dwSpeed;
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[MAXLEN_PHYSADDR];
    DWORD dwAdminStatus;
    DWORD dwOperStatus;
    DWORD dwLastChange;
    DWORD dwInOctets;
    DWORD dwInUcastPkts;
    DWORD dwInNUcastPkts;
    DWORD dwInDiscards;
    DWORD dwInErrors;
    DWORD dwInUnknownProtos;
    DWORD dwOutOctets;
    DWORD dwOutUcastPkts;
    DWORD dwOutNUcastPkts;
    DWORD dwOutDiscards;
    DWORD dwOutErrors;
    DWORD dwOutQLen;
    DWORD dwDescrLen;
    BYTE bDescr[MAXLEN_IFDESCR];
};
static_assert(sizeof(MIB_IFROW) == 860 && offsetof(MIB_IFROW, dwIndex) == 512 &&
              offsetof(MIB_IFROW, bPhysAddr) == 532 && offsetof(MIB_IFROW, dwAdminStatus) == 540 &&
              offsetof(MIB_IFROW, dwDescrLen) == 600 && offsetof(MIB_IFROW, bDescr) == 604);
struct MIB_IFTABLE
{
    DWORD dwNumEntries;
    MIB_IFROW table[1];
};
static_assert(sizeof(MIB_IFTABLE) == 864 && offsetof(MIB_IFTABLE, table) == 4);
using PMIB_IFTABLE = MIB_IFTABLE*;

struct MIB_IPADDRROW
{
    DWORD dwAddr;
    DWORD dwIndex;
    DWORD dwMask;
    DWORD dwBCastAddr;
    DWORD dwReasmSize;
    unsigned short unused1;
    unsigned short wType;
};
static_assert(sizeof(MIB_IPADDRROW) == 24 && offsetof(MIB_IPADDRROW, dwBCastAddr) == 12 &&
              offsetof(MIB_IPADDRROW, wType) == 22);
struct MIB_IPADDRTABLE
{
    DWORD dwNumEntries;
    MIB_IPADDRROW table[1];
};
static_assert(sizeof(MIB_IPADDRTABLE) == 28 && offsetof(MIB_IPADDRTABLE, table) == 4);
using PMIB_IPADDRTABLE = MIB_IPADDRTABLE*;

using LPFN_GETIPFORWARDTABLE = DWORD (*)(PMIB_IPFORWARDTABLE table, ULONG* size, BOOL order);
using LPFN_GETNUMBEROFINTERFACES = DWORD (*)(DWORD* count);
using LPFN_GETIFTABLE = DWORD (*)(PMIB_IFTABLE table, ULONG* size, BOOL order);
using LPFN_GETIPADDRTABLE = DWORD (*)(PMIB_IPADDRTABLE table, ULONG* size, BOOL order);

// The tables as plain rows, for the system's other views of them (the MIB-II extension agent).
// 0 or a Windows error code.
DWORD PlvIpForwardRows(std::vector<MIB_IPFORWARDROW>* rows);
DWORD PlvIfRows(std::vector<MIB_IFROW>* rows);
DWORD PlvIpAddrRows(std::vector<MIB_IPADDRROW>* rows);

using LPFN_GETADAPTERSINFO = ULONG (*)(PIP_ADAPTER_INFO adapterInfo, ULONG* size);
using LPFN_GETADAPTERSADDRESSES = ULONG (*)(ULONG family, ULONG flags, void* reserved,
                                            PIP_ADAPTER_ADDRESSES addresses, ULONG* size);
using LPFN_GETBESTINTERFACEEX = DWORD (*)(SOCKADDR* destination, DWORD* bestIfIndex);
