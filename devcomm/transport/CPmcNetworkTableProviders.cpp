/*
 * Reads the route, interface and address tables of the system from one of two libraries and turns
 * them into the same row lists. CPmcDynamicLibrary loads the library and lets the provider bind
 * its functions, which must happen before a getter can succeed. The IP Helper provider fetches a
 * whole table in one buffer and converts it row by row. The MIB-II provider walks the columns of a
 * table with GETNEXT queries, one row per answer. Both return a complete list or null with a
 * status, and addresses are meant to have the same byte order from either source.
 */
#include "devcomm/transport/CPmcNetworkTableProviders.h"

#include "devcomm/pmc_status.h"
#include "devcomm/transport/address_text.h"

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/sync.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// One above the last object index, so it cannot be mistaken for an object. MakeBindingList counts
// up to it, and a list without it would be read past its end.
constexpr int kListEnd = 14;

// The MIB-II objects the extension agent is asked for, by index (1 to 13).
struct Mib2Object
{
    // How many entries of `ids` count; ifNumber uses 8 of the 11, and the rest are zero.
    UINT length;
    UINT ids[11];
};
// The empty entry at 0 keeps the numbers used in the lists below equal to array positions, so rows
// must not be moved.
constexpr Mib2Object kMib2Objects[] = {
    {0, {}},
    {8, {1, 3, 6, 1, 2, 1, 2, 1}},                 // 1 ifNumber
    {10, {1, 3, 6, 1, 2, 1, 2, 2, 1, 1}},          // 2 ifIndex
    {10, {1, 3, 6, 1, 2, 1, 2, 2, 1, 2}},          // 3 ifDescr
    {10, {1, 3, 6, 1, 2, 1, 2, 2, 1, 3}},          // 4 ifType
    {10, {1, 3, 6, 1, 2, 1, 4, 20, 1, 1}},         // 5 ipAdEntAddr
    {10, {1, 3, 6, 1, 2, 1, 4, 20, 1, 2}},         // 6 ipAdEntIfIndex
    {10, {1, 3, 6, 1, 2, 1, 4, 20, 1, 3}},         // 7 ipAdEntNetMask
    {10, {1, 3, 6, 1, 2, 1, 4, 20, 1, 4}},         // 8 ipAdEntBcastAddr
    {10, {1, 3, 6, 1, 2, 1, 4, 21, 1, 1}},         // 9 ipRouteDest
    {10, {1, 3, 6, 1, 2, 1, 4, 21, 1, 2}},         // 10 ipRouteIfIndex
    {10, {1, 3, 6, 1, 2, 1, 4, 21, 1, 7}},         // 11 ipRouteNextHop
    {10, {1, 3, 6, 1, 2, 1, 4, 21, 1, 8}},         // 12 ipRouteType
    {10, {1, 3, 6, 1, 2, 1, 4, 21, 1, 11}},        // 13 ipRouteMask
};

constexpr int kInterfaceNumber[] = {1, kListEnd};
// The order of these lists is the order of the bindings in an answer: the row builders read b[0],
// b[1] and so on by position. The first column also decides when a walk ends.
constexpr int kRouteColumns[] = {9, 10, 11, 12, 13, kListEnd};
constexpr int kInterfaceColumns[] = {2, 3, 4, kListEnd};
constexpr int kAddressColumns[] = {5, 6, 7, 8, kListEnd};

// Frees what a value owns according to its type, then marks it ASN_NULL so that a second pass
// would free nothing.
void FreeBindingValue(AsnAny* value)
{
    switch (value->asnType) {
    case ASN_OCTETSTRING:
    case ASN_SEQUENCE:
    case ASN_IPADDRESS:
    case ASN_OPAQUE:
        // The agent may hand out memory of its own that is not to be freed; the `dynamic` flag
        // tells the two apart.
        if (value->asnValue.string.dynamic) GlobalFree(value->asnValue.string.stream);
        break;
    case ASN_OBJECTIDENTIFIER:
        GlobalFree(value->asnValue.object.ids);
        break;
    default:
        break;
    }
    value->asnType = ASN_NULL;
}

// The binding list of the extension agent's structures, built from an index list and freed with
// everything the agent put into it.
struct CBindingListFree
{
    void operator()(SnmpVarBindList* list) const
    {
        // The list pointer is still null when building stopped before the bindings were allocated.
        for (UINT i = 0; list->list && i < list->len; ++i) {
            GlobalFree(list->list[i].name.ids);
            FreeBindingValue(&list->list[i].value);
        }
        GlobalFree(list->list);
        GlobalFree(list);
    }
};
using CBindingList = std::unique_ptr<SnmpVarBindList, CBindingListFree>;

// Returns null when memory runs out at any step; the deleter of CBindingList then frees the part
// already built.
CBindingList MakeBindingList(const int* indexes)
{
    UINT n = 0;
    while (indexes[n] != kListEnd) ++n;
    CBindingList list(static_cast<SnmpVarBindList*>(GlobalAlloc(GMEM_ZEROINIT, sizeof(SnmpVarBindList))));
    if (!list) return nullptr;
    list->list = static_cast<SnmpVarBind*>(GlobalAlloc(GMEM_ZEROINIT, n * sizeof(SnmpVarBind)));
    if (!list->list) return nullptr;
    // Set before the names are filled in, so that the deleter reaches those already allocated; the
    // others are zeroed and hold nothing to free.
    list->len = n;
    for (UINT i = 0; i < n; ++i) {
        const Mib2Object& o = kMib2Objects[indexes[i]];
        auto* ids = static_cast<UINT*>(GlobalAlloc(GMEM_ZEROINIT, o.length * sizeof(UINT)));
        if (!ids) return nullptr;
        // Copied into a block of its own, because the deleter frees each name with GlobalFree and
        // the constant table must stay out of that.
        std::memcpy(ids, o.ids, o.length * sizeof(UINT));
        list->list[i].name.ids = ids;
        list->list[i].name.idLength = o.length;
        list->list[i].value.asnType = ASN_NULL;
    }
    return list;
}

bool StartsWith(const AsnObjectIdentifier& name, const Mib2Object& column)
{
    const UINT n = std::min(column.length, name.idLength);
    return name.ids && std::equal(column.ids, column.ids + n, name.ids);
}

// Whether `name` comes after `before` in the agent's order.
bool After(const AsnObjectIdentifier& name, const std::vector<UINT>& before)
{
    // Number by number, a name that merely continues another comes after it, so an instance
    // follows its bare column.
    if (!name.ids) return false;
    return std::lexicographical_compare(before.begin(), before.end(), name.ids, name.ids + name.idLength);
}

// Accepts the three types that carry a 32-bit number; with another type `out` is left untouched.
bool Integer(const AsnAny& v, INT32* out)
{
    if (v.asnType != ASN_INTEGER && v.asnType != ASN_COUNTER32 && v.asnType != ASN_GAUGE32) return false;
    *out = v.asnValue.number;
    return true;
}

// Builds the address with its first byte on top, whatever the byte order of the machine: 10, 0, 0,
// 1 gives 0x0A000001.
bool Address(const AsnAny& v, UINT32* out)
{
    if (v.asnType != ASN_IPADDRESS || v.asnValue.address.length != 4 || !v.asnValue.address.stream) return false;
    const BYTE* b = v.asnValue.address.stream;
    *out = (UINT32{b[0]} << 24) | (UINT32{b[1]} << 16) | (UINT32{b[2]} << 8) | b[3];
    return true;
}

// A copy of `length` bytes with a terminating zero.
char* CopyText(const BYTE* bytes, size_t length)
{
    char* text = new (std::nothrow) char[length + 1];
    if (!text) return nullptr;
    // With length 0 the source may be null, and the result is an empty text.
    if (length) std::memcpy(text, bytes, length);
    text[length] = 0;
    return text;
}

// Lets a typed function pointer be filled from GetProcAddress, which returns the untyped FARPROC.
template <class F> FARPROC* Slot(F* pointer)
{
    return reinterpret_cast<FARPROC*>(pointer);
}

} // namespace

// Function pointers taken from the library are dead after this, so none may be called once the
// provider is gone.
CPmcDynamicLibrary::~CPmcDynamicLibrary()
{
    if (m_module) FreeLibrary(m_module);
}

// Can be called again: after success it returns at once, after a failed bind it keeps the open
// module and only binds anew.
int CPmcDynamicLibrary::load()
{
    if (m_loaded) return NPmcStatus::kOk;
    if (!m_module) m_module = LoadLibraryExA(library_file_name(), nullptr, 0);
    if (!m_module) return NPmcStatus::kOpenFailed;
    const int status = bind();
    if (status == NPmcStatus::kOk) m_loaded = true;
    return status;
}

// ---- IP Helper ----

int CPmcIpHelperTableProvider::bind()
{
    struct Entry
    {
        const char* name;
        FARPROC* slot;
    };
    // Pairs each exported name with the member that receives it; the member types must match the
    // signatures, since the cast in Slot hides a mismatch from the compiler.
    const Entry entries[] = {{"GetIpForwardTable", Slot(&m_get_ip_forward_table)},
                             {"GetNumberOfInterfaces", Slot(&m_get_number_of_interfaces)},
                             {"GetIfTable", Slot(&m_get_if_table)},
                             {"GetIpAddrTable", Slot(&m_get_ip_addr_table)}};
    for (const Entry& e : entries) {
        *e.slot = GetProcAddress(handle(), e.name);
        if (!*e.slot) return NPmcStatus::kOpenFailed;
    }
    return NPmcStatus::kOk;
}

namespace {

// The table of `get` in a buffer of exactly the size it asks for; null with the status.
template <class Table, class Get> std::unique_ptr<BYTE[]> FetchTable(Get get, int* status)
{
    // The first call offers no buffer and is expected to fail with the needed size. Another
    // answer, even success, means there is no table to read.
    ULONG size = 0;
    if (get(nullptr, &size, TRUE) != ERROR_INSUFFICIENT_BUFFER) {
        *status = NPmcStatus::kOpenFailed;
        return nullptr;
    }
    // Uses the non-throwing new, so that a lack of memory becomes a status like the other
    // failures.
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
    if (!buffer) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    // A table that grew between the calls does not fit: the query failed.
    if (size < sizeof(DWORD) || get(reinterpret_cast<Table*>(buffer.get()), &size, TRUE) != 0) {
        *status = NPmcStatus::kOpenFailed;
        return nullptr;
    }
    *status = NPmcStatus::kOk;
    return buffer;
}

// Turns a buffer from FetchTable, which must not be null, into a list by calling `make_row` on
// each entry. One failed row gives up the whole list, so a caller does not mistake a partial table
// for a full one.
template <class List, class Table, class MakeRow>
List* ListOf(const std::unique_ptr<BYTE[]>& buffer, MakeRow make_row, int* status)
{
    // The list ends through `release`, which the default deleter would not call.
    std::unique_ptr<List, void (*)(List*)> list(new (std::nothrow) List, [](List* l) { l->release(); });
    if (!list) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    const auto* table = reinterpret_cast<const Table*>(buffer.get());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        auto* row = make_row(table->table[i]);
        if (!row || list->push_back(row) != 0) {
            *status = NPmcStatus::kNoMemory;
            return nullptr;
        }
    }
    *status = NPmcStatus::kOk;
    return list.release();
}

} // namespace

// Fails with kOpenFailed while the function is not bound; otherwise the status comes from the
// fetch or the conversion.
CPmcRouteRowList* CPmcIpHelperTableProvider::get_route_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    if (!m_get_ip_forward_table) {
        *status = NPmcStatus::kOpenFailed;
        return nullptr;
    }
    const auto buffer = FetchTable<MIB_IPFORWARDTABLE>(m_get_ip_forward_table, status);
    if (!buffer) return nullptr;
    return ListOf<CPmcRouteRowList, MIB_IPFORWARDTABLE>(
        buffer,
        [](const MIB_IPFORWARDROW& r) {
            auto* row = new (std::nothrow) PmcRouteRow;
            if (!row) return row;
            // IP Helper gives addresses in network byte order, so the three of them are swapped;
            // type and index are plain numbers and are not.
            row->destination = pmc_swap_uint32(r.dwForwardDest);
            row->mask = pmc_swap_uint32(r.dwForwardMask);
            row->next_hop = pmc_swap_uint32(r.dwForwardNextHop);
            row->type = static_cast<INT32>(r.dwForwardType);
            row->interface_index = static_cast<INT32>(r.dwForwardIfIndex);
            return row;
        },
        status);
}

INT32 CPmcIpHelperTableProvider::get_number_of_interfaces(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    DWORD count = 0;
    // The null test comes first, so an unbound function is reported and not called.
    if (!m_get_number_of_interfaces || m_get_number_of_interfaces(&count) != 0) {
        *status = NPmcStatus::kOpenFailed;
        return 0;
    }
    *status = NPmcStatus::kOk;
    return static_cast<INT32>(count);
}

CPmcInterfaceRowList* CPmcIpHelperTableProvider::get_interface_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    if (!m_get_if_table) {
        *status = NPmcStatus::kOpenFailed;
        return nullptr;
    }
    const auto buffer = FetchTable<MIB_IFTABLE>(m_get_if_table, status);
    if (!buffer) return nullptr;
    return ListOf<CPmcInterfaceRowList, MIB_IFTABLE>(
        buffer,
        [](const MIB_IFROW& r) {
            auto* row = new (std::nothrow) PmcInterfaceRow;
            if (!row) return row;
            // Within the length the row gives and the width of its field.
            row->description = CopyText(r.bDescr, std::min<size_t>(r.dwDescrLen, sizeof r.bDescr));
            // A row without its description is not handed on: it is deleted here, and the null
            // makes ListOf give up.
            if (!row->description) {
                delete row;
                // The cast is needed because all returns of the lambda must have the same type for
                // it to be deduced.
                return static_cast<PmcInterfaceRow*>(nullptr);
            }
            row->interface_index = static_cast<INT32>(r.dwIndex);
            row->interface_type = static_cast<INT32>(r.dwType);
            return row;
        },
        status);
}

CPmcAddressRowList* CPmcIpHelperTableProvider::get_address_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    if (!m_get_ip_addr_table) {
        *status = NPmcStatus::kOpenFailed;
        return nullptr;
    }
    const auto buffer = FetchTable<MIB_IPADDRTABLE>(m_get_ip_addr_table, status);
    if (!buffer) return nullptr;
    return ListOf<CPmcAddressRowList, MIB_IPADDRTABLE>(
        buffer,
        [](const MIB_IPADDRROW& r) {
            auto* row = new (std::nothrow) PmcAddressRow;
            if (!row) return row;
            row->interface_index = static_cast<INT32>(r.dwIndex);
            row->mask = pmc_swap_uint32(r.dwMask);
            // Not swapped like the mask and the address: MIB-II defines this value as an integer,
            // and the other provider reads it as one.
            row->broadcast = static_cast<INT32>(r.dwBCastAddr);
            row->address = pmc_swap_uint32(r.dwAddr);
            return row;
        },
        status);
}

// ---- MIB-II extension agent ----

int CPmcMib2TableProvider::bind()
{
    *Slot(&m_init) = GetProcAddress(handle(), "SnmpExtensionInit");
    *Slot(&m_init_ex) = GetProcAddress(handle(), "SnmpExtensionInitEx");
    *Slot(&m_query) = GetProcAddress(handle(), "SnmpExtensionQuery");
    *Slot(&m_trap) = GetProcAddress(handle(), "SnmpExtensionTrap");
    // All four exports must be there, although the getters below go through m_query alone.
    if (!m_init || !m_init_ex || !m_query || !m_trap) return NPmcStatus::kOpenFailed;
    HANDLE trap_event = nullptr;
    AsnObjectIdentifier supported_view = {};
    // The agent has to be initialised before it is queried. It fills in its trap event and
    // supported view, which are not used further here.
    if (!m_init(GetTickCount(), &trap_event, &supported_view)) return NPmcStatus::kOpenFailed;
    return NPmcStatus::kOk;
}

// Asks with GETNEXT for the bare ifNumber object, whose next name is its single instance,
// ifNumber.0.
INT32 CPmcMib2TableProvider::get_number_of_interfaces(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    if (!m_query) {
        *status = NPmcStatus::kOpenFailed;
        return 0;
    }
    CBindingList list = MakeBindingList(kInterfaceNumber);
    if (!list) {
        *status = NPmcStatus::kNoMemory;
        return 0;
    }
    AsnInteger32 error_status = 0, error_index = 0;
    INT32 count = 0;
    // The value is read only after the query succeeded; one that is not a number counts as a
    // failure too.
    if (!m_query(SNMP_PDU_GETNEXT, list.get(), &error_status, &error_index) || !Integer(list->list[0].value, &count)) {
        *status = NPmcStatus::kOpenFailed;
        return 0;
    }
    *status = NPmcStatus::kOk;
    return count;
}

template <class AddRow> int CPmcMib2TableProvider::walk(const int* indexes, AddRow add_row)
{
    if (!m_query) return NPmcStatus::kOpenFailed;
    CBindingList list = MakeBindingList(indexes);
    if (!list) return NPmcStatus::kNoMemory;
    const Mib2Object& first = kMib2Objects[indexes[0]];
    // Starts as the bare column, which sorts before its first instance, so the first answer passes
    // the order check.
    std::vector<UINT> previous(first.ids, first.ids + first.length);
    for (;;) {
        AsnInteger32 error_status = 0, error_index = 0;
        if (!m_query(SNMP_PDU_GETNEXT, list.get(), &error_status, &error_index)) return NPmcStatus::kOpenFailed;
        const AsnObjectIdentifier& name = list->list[0].name;
        // Nothing after the first column's last instance: the agent's view ends there.
        if (error_status == SNMP_ERRORSTATUS_NOSUCHNAME && error_index == 1) return NPmcStatus::kOk;
        // Only the first column is tested, since the columns of a table move forward together.
        if (!StartsWith(name, first)) return NPmcStatus::kOk;
        // An agent whose answers do not advance would keep the walk going for ever.
        if (!After(name, previous)) return NPmcStatus::kOpenFailed;
        // The copy is needed because the next query overwrites the name in the list; running out
        // of memory here becomes a status and not an exception.
        try {
            previous.assign(name.ids, name.ids + name.idLength);
        } catch (const std::bad_alloc&) {
            return NPmcStatus::kNoMemory;
        }
        // The bindings are lent to `add_row` for this call only, so it must copy what it keeps.
        // Its first failure ends the walk.
        if (const int status = add_row(list->list); status != NPmcStatus::kOk) return status;
    }
}

namespace {

// Runs a walk into a new list; null with the status on any failure.
template <class List, class Walk> List* WalkInto(Walk walk, int* status)
{
    std::unique_ptr<List, void (*)(List*)> list(new (std::nothrow) List, [](List* l) { l->release(); });
    if (!list) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    *status = walk(list.get());
    // A walk that fails after some rows gives null, and the rows collected so far go with the
    // list's release.
    return *status == NPmcStatus::kOk ? list.release() : nullptr;
}

} // namespace

CPmcRouteRowList* CPmcMib2TableProvider::get_route_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    return WalkInto<CPmcRouteRowList>(
        [this](CPmcRouteRowList* list) {
            return walk(kRouteColumns, [list](const SnmpVarBind* b) {
                // Filled on the stack first, so that a binding of the wrong type costs no
                // allocation.
                PmcRouteRow row;
                // The positions follow kRouteColumns: destination, interface index, next hop,
                // type, mask.
                if (!Address(b[0].value, &row.destination) || !Integer(b[1].value, &row.interface_index) ||
                    !Address(b[2].value, &row.next_hop) || !Integer(b[3].value, &row.type) ||
                    !Address(b[4].value, &row.mask))
                    return NPmcStatus::kOpenFailed;
                auto* copy = new (std::nothrow) PmcRouteRow(row);
                return copy ? list->push_back(copy) : NPmcStatus::kNoMemory;
            });
        },
        status);
}

CPmcInterfaceRowList* CPmcMib2TableProvider::get_interface_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    return WalkInto<CPmcInterfaceRowList>(
        [this](CPmcInterfaceRowList* list) {
            return walk(kInterfaceColumns, [list](const SnmpVarBind* b) {
                // Held by a smart pointer because several checks below can still return before the
                // list takes the row.
                std::unique_ptr<PmcInterfaceRow> row(new (std::nothrow) PmcInterfaceRow);
                if (!row) return NPmcStatus::kNoMemory;
                const AsnAny& descr = b[1].value;
                // An empty description may come without a stream; a length above 0 without one is
                // refused, as CopyText would read from null.
                if (!Integer(b[0].value, &row->interface_index) || !Integer(b[2].value, &row->interface_type) ||
                    descr.asnType != ASN_OCTETSTRING || (descr.asnValue.string.length && !descr.asnValue.string.stream))
                    return NPmcStatus::kOpenFailed;
                row->description = CopyText(descr.asnValue.string.stream, descr.asnValue.string.length);
                if (!row->description) return NPmcStatus::kNoMemory;
                // From here on the row is no longer freed by this function, so nothing that can
                // fail may follow.
                return list->push_back(row.release());
            });
        },
        status);
}

CPmcAddressRowList* CPmcMib2TableProvider::get_address_table(int* status)
{
    int ignored = 0;
    if (!status) status = &ignored;
    return WalkInto<CPmcAddressRowList>(
        [this](CPmcAddressRowList* list) {
            return walk(kAddressColumns, [list](const SnmpVarBind* b) {
                PmcAddressRow row;
                // The positions follow kAddressColumns: address, interface index, mask, broadcast.
                // The broadcast value is read as an integer, not as an address.
                if (!Address(b[0].value, &row.address) || !Integer(b[1].value, &row.interface_index) ||
                    !Address(b[2].value, &row.mask) || !Integer(b[3].value, &row.broadcast))
                    return NPmcStatus::kOpenFailed;
                auto* copy = new (std::nothrow) PmcAddressRow(row);
                return copy ? list->push_back(copy) : NPmcStatus::kNoMemory;
            });
        },
        status);
}
