// The MIB-II extension agent "inetmib1.dll" (platform/snmp_extension.h) over the IP Helper tables.

#include "platform/snmp_extension.h"

#include "platform/iphelper.h"
#include "platform/memory.h"
#include "platform/module.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using Oid = std::vector<UINT>;

// One object of the agent's view: its name and its value.
struct Object
{
    // The full object identifier, column and instance together. View sorts by it and the query
    // searches by it. Vector comparison is lexicographic, number by number, which is the order an
    // SNMP walk follows.
    Oid name;
    // Selects the member that holds the value: Answer reads octets for ASN_OCTETSTRING and
    // ASN_IPADDRESS, and number for other types.
    BYTE type = ASN_NULL;
    INT32 number = 0;
    std::string octets; // OCTET STRING and IpAddress
};

void AddressIndex(Oid* oid, DWORD networkOrder)
{
    BYTE b[4];
    std::memcpy(b, &networkOrder, 4);
    for (BYTE x : b) oid->push_back(x);
}

std::string AddressOctets(DWORD networkOrder) { return std::string(reinterpret_cast<const char*>(&networkOrder), 4); }

Object Integer(Oid name, INT32 value)
{
    Object o;
    o.name = std::move(name);
    o.type = ASN_INTEGER;
    o.number = value;
    return o;
}

Object Octets(Oid name, BYTE type, std::string value)
{
    Object o;
    o.name = std::move(name);
    o.type = type;
    o.octets = std::move(value);
    return o;
}

// Joins a column's name and a row's index: the prefix 1.3.6.1.2.1.2.2.1.1 with index 3 names the
// object 1.3.6.1.2.1.2.2.1.1.3.
Oid Column(std::initializer_list<UINT> prefix, std::initializer_list<UINT> index)
{
    Oid oid(prefix);
    oid.insert(oid.end(), index);
    return oid;
}

// The whole view, sorted by name; false when a table cannot be read.
bool View(std::vector<Object>* view)
{
    std::vector<MIB_IFROW> interfaces;
    std::vector<MIB_IPADDRROW> addresses;
    std::vector<MIB_IPFORWARDROW> routes;
    // All three tables are read before the first push, so a failure leaves the caller's view as it
    // was.
    if (PlvIfRows(&interfaces) != 0 || PlvIpAddrRows(&addresses) != 0 || PlvIpForwardRows(&routes) != 0)
        return false;
    // A scalar is named by its own identifier followed by instance 0.
    view->push_back(Integer({1, 3, 6, 1, 2, 1, 2, 1, 0}, static_cast<INT32>(interfaces.size())));
    for (const MIB_IFROW& i : interfaces) {
        const UINT index = i.dwIndex;
        view->push_back(Integer(Column({1, 3, 6, 1, 2, 1, 2, 2, 1, 1}, {index}), static_cast<INT32>(index)));
        // The reported length is capped at the array's size, and that length rather than a NUL
        // ends the text.
        view->push_back(Octets(Column({1, 3, 6, 1, 2, 1, 2, 2, 1, 2}, {index}), ASN_OCTETSTRING,
                               std::string(reinterpret_cast<const char*>(i.bDescr),
                                           std::min<size_t>(i.dwDescrLen, sizeof i.bDescr))));
        view->push_back(Integer(Column({1, 3, 6, 1, 2, 1, 2, 2, 1, 3}, {index}), static_cast<INT32>(i.dwType)));
    }
    for (const MIB_IPADDRROW& a : addresses) {
        const auto name = [&a](UINT column) {
            Oid oid{1, 3, 6, 1, 2, 1, 4, 20, 1, column};
            AddressIndex(&oid, a.dwAddr);
            return oid;
        };
        view->push_back(Octets(name(1), ASN_IPADDRESS, AddressOctets(a.dwAddr)));
        view->push_back(Integer(name(2), static_cast<INT32>(a.dwIndex)));
        view->push_back(Octets(name(3), ASN_IPADDRESS, AddressOctets(a.dwMask)));
        view->push_back(Integer(name(4), static_cast<INT32>(a.dwBCastAddr)));
    }
    // Destinations already entered. Two default routes would otherwise both produce the name
    // 1.3.6.1.2.1.4.21.1.1.0.0.0.0, and a lookup expects one object under each name.
    std::vector<DWORD> seen;
    for (const MIB_IPFORWARDROW& r : routes) {
        // The table is indexed by destination alone: the first route to each one stands for it.
        if (std::find(seen.begin(), seen.end(), r.dwForwardDest) != seen.end()) continue;
        seen.push_back(r.dwForwardDest);
        const auto name = [&r](UINT column) {
            Oid oid{1, 3, 6, 1, 2, 1, 4, 21, 1, column};
            AddressIndex(&oid, r.dwForwardDest);
            return oid;
        };
        view->push_back(Octets(name(1), ASN_IPADDRESS, AddressOctets(r.dwForwardDest)));
        view->push_back(Integer(name(2), static_cast<INT32>(r.dwForwardIfIndex)));
        view->push_back(Octets(name(7), ASN_IPADDRESS, AddressOctets(r.dwForwardNextHop)));
        view->push_back(Integer(name(8), static_cast<INT32>(r.dwForwardType)));
        view->push_back(Octets(name(11), ASN_IPADDRESS, AddressOctets(r.dwForwardMask)));
    }
    // Objects were pushed row by row, but a walk goes column by column, so column 1 of every
    // interface has to come before column 2 of the first. The upper_bound of a GETNEXT depends on
    // this order.
    std::sort(view->begin(), view->end(), [](const Object& a, const Object& b) { return a.name < b.name; });
    return true;
}

// Releases what the value owns and leaves it as ASN_NULL, so a second call frees nothing. Strings
// are freed only when marked dynamic; the parts of an object identifier are freed regardless, so
// they have to come from GlobalAlloc.
void FreeValue(AsnAny* value)
{
    switch (value->asnType) {
    case ASN_OCTETSTRING:
    case ASN_SEQUENCE:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
        if (value->asnValue.string.dynamic) GlobalFree(value->asnValue.string.stream);
        break;
    case ASN_OBJECTIDENTIFIER:
        GlobalFree(value->asnValue.object.ids);
        break;
    default:
        break;
    }
    std::memset(value, 0, sizeof *value);
    value->asnType = ASN_NULL;
}

// The binding takes the object's name and value; false when memory runs out (nothing changed).
bool Answer(SnmpVarBind* binding, const Object& object)
{
    // Both buffers are obtained before the binding is touched, which lets a failure leave it
    // unchanged. Without GMEM_MOVEABLE, GlobalAlloc returns the memory's address itself.
    auto* ids = static_cast<UINT*>(GlobalAlloc(GMEM_ZEROINIT, object.name.size() * sizeof(UINT)));
    BYTE* octets = nullptr;
    // An empty text still gets one byte, so for a string type a null octets means a failed
    // allocation and nothing else.
    if (ids && (object.type == ASN_OCTETSTRING || object.type == ASN_IPADDRESS))
        octets = static_cast<BYTE*>(GlobalAlloc(GMEM_ZEROINIT, std::max<size_t>(object.octets.size(), 1)));
    if (!ids || ((object.type == ASN_OCTETSTRING || object.type == ASN_IPADDRESS) && !octets)) {
        GlobalFree(ids);
        return false;
    }
    std::memcpy(ids, object.name.data(), object.name.size() * sizeof(UINT));
    GlobalFree(binding->name.ids);
    binding->name.ids = ids;
    binding->name.idLength = static_cast<UINT>(object.name.size());
    // This has to run before asnType changes, since FreeValue chooses what to free by the old
    // type.
    FreeValue(&binding->value);
    binding->value.asnType = object.type;
    if (octets) {
        std::memcpy(octets, object.octets.data(), object.octets.size());
        binding->value.asnValue.string.stream = octets;
        binding->value.asnValue.string.length = static_cast<UINT>(object.octets.size());
        // Marks the buffer as one to release; FreeValue does so if the same binding is answered
        // again.
        binding->value.asnValue.string.dynamic = TRUE;
    } else {
        binding->value.asnValue.number = object.number;
    }
    return true;
}

BOOL SnmpExtensionInitProc(DWORD, HANDLE* trapEvent, AsnObjectIdentifier* firstRegion)
{
    if (!trapEvent || !firstRegion) return FALSE;
    // The caller receives a pointer to this array, not a copy, so it has to outlive the call.
    static UINT region[] = {1, 3, 6, 1, 2, 1};
    *trapEvent = nullptr; // no traps to signal
    firstRegion->idLength = sizeof region / sizeof region[0];
    firstRegion->ids = region;
    return TRUE;
}

BOOL SnmpExtensionInitExProc(AsnObjectIdentifier*)
{
    return FALSE; // one region only
}

// Protocol errors are reported through errorStatus with a TRUE return; FALSE means bad arguments,
// unreadable tables or lack of memory. The view is built once per request, so every binding is
// answered from the same reading of the tables.
BOOL SnmpExtensionQueryProc(BYTE requestType, SnmpVarBindList* bindings, AsnInteger32* errorStatus,
                            AsnInteger32* errorIndex)
{
    if (!bindings || !errorStatus || !errorIndex || (bindings->len && !bindings->list)) return FALSE;
    *errorStatus = SNMP_ERRORSTATUS_NOERROR;
    *errorIndex = 0;
    if (requestType != SNMP_PDU_GET && requestType != SNMP_PDU_GETNEXT) {
        *errorStatus = SNMP_ERRORSTATUS_GENERR;
        *errorIndex = bindings->len ? 1 : 0;
        return TRUE;
    }
    try {
        std::vector<Object> view;
        if (!View(&view)) return FALSE;
        for (UINT k = 0; k < bindings->len; ++k) {
            SnmpVarBind& b = bindings->list[k];
            // A null ids gives an empty name, which sorts before every object: a GETNEXT on it
            // returns the first one.
            const Oid name(b.name.ids, b.name.ids + (b.name.ids ? b.name.idLength : 0));
            // GET needs the exact name. GETNEXT takes the first name strictly greater, and the
            // name asked for need not exist: 1.3.6.1.2.1.2.1 leads to 1.3.6.1.2.1.2.1.0.
            const auto next = requestType == SNMP_PDU_GET
                                  ? std::find_if(view.begin(), view.end(), [&](const Object& o) { return o.name == name; })
                                  : std::upper_bound(view.begin(), view.end(), name,
                                                     [](const Oid& n, const Object& o) { return n < o.name; });
            if (next == view.end()) {
                // The first failing binding is the one reported, counted from 1; later bindings
                // are still answered.
                if (*errorStatus == SNMP_ERRORSTATUS_NOERROR) {
                    *errorStatus = SNMP_ERRORSTATUS_NOSUCHNAME;
                    *errorIndex = static_cast<INT32>(k + 1);
                }
                continue;
            }
            if (!Answer(&b, *next)) return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL SnmpExtensionTrapProc(AsnObjectIdentifier*, AsnInteger32*, AsnInteger32*, AsnTimeticks*, SnmpVarBindList*)
{
    return FALSE; // no trap waits
}

// Erases the signature so that differing procedures fit one registration call. Whoever fetches the
// pointer has to cast it back to the exact type before calling.
template <typename F> FARPROC Proc(F* f)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

void RegisterInetMib1Builtins()
{
    const std::u16string_view m = u"inetmib1.dll";
    PlvRegisterBuiltinProc(m, "SnmpExtensionInit", Proc(&SnmpExtensionInitProc));
    PlvRegisterBuiltinProc(m, "SnmpExtensionInitEx", Proc(&SnmpExtensionInitExProc));
    PlvRegisterBuiltinProc(m, "SnmpExtensionQuery", Proc(&SnmpExtensionQueryProc));
    PlvRegisterBuiltinProc(m, "SnmpExtensionTrap", Proc(&SnmpExtensionTrapProc));
}

} // namespace

// Callers find these procedures by name in "inetmib1.dll"; the linker keeps this object in every
// program through the platform's link options.
extern "C" {
// A namespace-scope const has internal linkage by default; this declaration gives the definition
// below external linkage, so the linker can refer to it by name.
extern const bool PlvInetMib1Builtins;
// The comma expression runs the registration as a side effect of initializing the constant, whose
// value is simply true.
const bool PlvInetMib1Builtins = (RegisterInetMib1Builtins(), true);
}
