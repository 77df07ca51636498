#pragma once
// The extension-agent interface of the system's SNMP service, and the MIB-II extension agent
// "inetmib1.dll" as a built-in module of this layer.
//
// An extension agent serves a part of the MIB in-process: the caller binds its four entry points
// by name, starts it with SnmpExtensionInit and asks it with SnmpExtensionQuery over lists of
// variable bindings in the system's structures (packed to 4 bytes: 32 bytes a binding). Names'
// identifier arrays and the storage of dynamic values are blocks of GlobalAlloc
// (platform/memory.h), freed by whoever owns the list with GlobalFree.
//
// "inetmib1.dll" answers from the tables of the IP Helper functions (platform/iphelper.h), read
// anew for each query in the calling thread's network namespace, and serves these objects:
//   ifNumber (1.3.6.1.2.1.2.1.0); ifIndex, ifDescr, ifType of ifTable (1.3.6.1.2.1.2.2.1.1 to .3,
//   indexed by the interface index); ipAdEntAddr, ipAdEntIfIndex, ipAdEntNetMask,
//   ipAdEntBcastAddr of ipAddrTable (1.3.6.1.2.1.4.20.1.1 to .4, indexed by the address);
//   ipRouteDest, ipRouteIfIndex, ipRouteNextHop, ipRouteType, ipRouteMask of ipRouteTable
//   (1.3.6.1.2.1.4.21.1.1, .2, .7, .8, .11, indexed by the destination; of routes with the same
//   destination the first in the table's order).
// GET answers the object named, GETNEXT the first object after the name, each binding on its
// own; the binding's name and value are replaced (the old ones freed). A binding with nothing to
// answer keeps its name and value and sets the error status SNMP_ERRORSTATUS_NOSUCHNAME with its
// position (from 1) as the error index; the query still answers TRUE. Other request types answer
// SNMP_ERRORSTATUS_GENERR. FALSE only for a null list, when the tables cannot be read, or when
// memory runs out (the list is then as far as it got). The agent sends no traps.

#include "platform/types.h"

inline constexpr BYTE ASN_INTEGER = 0x02;
inline constexpr BYTE ASN_INTEGER32 = ASN_INTEGER;
inline constexpr BYTE ASN_OCTETSTRING = 0x04;
inline constexpr BYTE ASN_NULL = 0x05;
inline constexpr BYTE ASN_OBJECTIDENTIFIER = 0x06;
inline constexpr BYTE ASN_SEQUENCE = 0x30;
inline constexpr BYTE ASN_IPADDRESS = 0x40;
inline constexpr BYTE ASN_COUNTER32 = 0x41;
inline constexpr BYTE ASN_GAUGE32 = 0x42;
inline constexpr BYTE ASN_TIMETICKS = 0x43;
inline constexpr BYTE ASN_OPAQUE = 0x44;

inline constexpr BYTE SNMP_PDU_GET = 0xA0;
inline constexpr BYTE SNMP_PDU_GETNEXT = 0xA1;

inline constexpr INT32 SNMP_ERRORSTATUS_NOERROR = 0;
inline constexpr INT32 SNMP_ERRORSTATUS_NOSUCHNAME = 2;
inline constexpr INT32 SNMP_ERRORSTATUS_GENERR = 5;

#pragma pack(push, 4)
struct AsnOctetString
{
    BYTE* stream;
    UINT length;
    BOOL dynamic;
};
struct AsnObjectIdentifier
{
    UINT idLength;
    UINT* ids;
};
struct AsnAny
{
    BYTE asnType;
    union {
        INT32 number;
        UINT unsigned32;
        ULONGLONG counter64;
        AsnOctetString string;
        AsnOctetString bits;
        AsnObjectIdentifier object;
        AsnOctetString sequence;
        AsnOctetString address;
        UINT counter;
        UINT gauge;
        UINT ticks;
        AsnOctetString arbitrary;
    } asnValue;
};
struct SnmpVarBind
{
    AsnObjectIdentifier name;
    AsnAny value;
};
struct SnmpVarBindList
{
    SnmpVarBind* list;
    UINT len;
};
#pragma pack(pop)
static_assert(sizeof(AsnOctetString) == 16 && sizeof(AsnObjectIdentifier) == 12 && sizeof(AsnAny) == 20);
static_assert(sizeof(SnmpVarBind) == 32 && offsetof(SnmpVarBind, value) == 12 && sizeof(SnmpVarBindList) == 12);
using AsnObjectName = AsnObjectIdentifier;
using AsnObjectSyntax = AsnAny;
using RFC1157VarBind = SnmpVarBind;
using RFC1157VarBindList = SnmpVarBindList;
using AsnInteger32 = INT32;
using AsnTimeticks = UINT;

using PFNSNMPEXTENSIONINIT = BOOL (*)(DWORD uptimeReference, HANDLE* trapEvent, AsnObjectIdentifier* firstRegion);
using PFNSNMPEXTENSIONINITEX = BOOL (*)(AsnObjectIdentifier* nextRegion);
using PFNSNMPEXTENSIONQUERY = BOOL (*)(BYTE requestType, SnmpVarBindList* bindings, AsnInteger32* errorStatus,
                                       AsnInteger32* errorIndex);
using PFNSNMPEXTENSIONTRAP = BOOL (*)(AsnObjectIdentifier* enterprise, AsnInteger32* genericTrap,
                                      AsnInteger32* specificTrap, AsnTimeticks* timeStamp,
                                      SnmpVarBindList* bindings);
