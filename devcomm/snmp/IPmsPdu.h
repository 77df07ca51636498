#pragma once
// The SNMP protocol data unit of any kind, and the owning list of PDUs.

#include "devcomm/snmp/IPmcOwningList.h"

class IPmsOid;
class IPmsValue;
class IPmsVarBind;
class IPmsVarBindList;

// The PDU type codes; the BER tag of each kind is 0xA0 + code (a trap is 0xA4 in SNMPv1 and
// 0xA7 in SNMPv2c, both type 4).
namespace NPmsPduType {
inline constexpr int kNotSet = -1;
inline constexpr int kGet = 0;
inline constexpr int kGetNext = 1;
inline constexpr int kResponse = 2;
inline constexpr int kSet = 3;
inline constexpr int kTrap = 4;
inline constexpr int kGetBulk = 5;
inline constexpr int kInform = 6;
inline constexpr int kReport = 8;
} // namespace NPmsPduType

// One PDU: the header (type, request id, error status and error index, which a GetBulkRequest
// uses for its non-repeaters and max-repetitions), its varbind list and the two trap fields it
// keeps (time stamp and enterprise). It owns the list and the trap fields; setting one destroys
// the old one, the take operations hand one over. Made by pms_create_pdu. Statuses: 0, -2 bad
// argument, -3 memory. No lock; a PDU is handed over whole.
class IPmsPdu
{
public:
    virtual void destroy() = 0;
    // Releases the list and the trap fields, type -1, error status -1, error index 0; the
    // request id stays.
    virtual void clear() = 0;
    virtual IPmsPdu* clone(int* status) const = 0;
    // The header and a clone of the other's list (none when it has none); the old list goes.
    virtual int copy_from(const IPmsPdu* other) = 0;
    // Type, request id, error status and index, and clones of the other's trap fields where it
    // has them (this PDU keeps its own where the other has none).
    virtual int copy_header(const IPmsPdu* other) = 0;
    // False when this type is -1 or the types differ. Traps compare time stamps and
    // enterprises, every other type request id, error status and error index; then the lists.
    virtual bool equals(const IPmsPdu* other) const = 0;
    virtual int get_type() const = 0;
    virtual void set_type(int code) = 0;
    // Lent, or null.
    virtual IPmsVarBindList* get_varbind_list() const = 0;
    // Destroys the old list and keeps this one (null allowed).
    virtual void set_varbind_list(IPmsVarBindList* list) = 0;
    // The list, now the caller's.
    virtual IPmsVarBindList* take_varbind_list() = 0;
    // The list operations, the list being made first when the PDU has none (-3 when it cannot).
    virtual int add(IPmsOid* name, IPmsValue* value) = 0;
    virtual int push_back(IPmsVarBind* binding) = 0;
    virtual int add_front(IPmsOid* name, IPmsValue* value) = 0;
    virtual int push_front(IPmsVarBind* binding) = 0;
    // The next (name, value) of the list in order; false once it is empty or absent.
    virtual bool pop_front_pair(IPmsOid** name, IPmsValue** value) = 0;
    virtual IPmsVarBind* pop_front() = 0;
    virtual int get_request_id() const = 0;
    virtual int get_error_status() const = 0;
    virtual unsigned get_error_index() const = 0;
    virtual void set_request_id(int id) = 0;
    virtual void set_error_status(int status) = 0;
    virtual void set_error_index(unsigned index) = 0;
    // Lent, or null.
    virtual IPmsValue* get_time_stamp() const = 0;
    virtual IPmsOid* get_enterprise() const = 0;
    // Now the caller's.
    virtual IPmsValue* take_time_stamp() = 0;
    virtual IPmsOid* take_enterprise() = 0;
    // A TimeTicks value (tag 0x43), which the PDU keeps; -2 and nothing changed otherwise.
    virtual int set_time_stamp(IPmsValue* value) = 0;
    // An OBJECT IDENTIFIER value (tag 0x06), whose OID the PDU keeps; -2 and nothing changed
    // otherwise.
    virtual int set_enterprise(IPmsValue* value) = 0;
    // A v1 trap's own agent-address field as the sender wrote it ((a << 24) + (b << 16) + ...
    // of "a.b.c.d"; 0 for other PDUs). It says which agent the trap is about, which need not be
    // the address it came from.
    virtual unsigned get_agent_address() const = 0;
    virtual void set_agent_address(unsigned address) = 0;

protected:
    ~IPmsPdu() = default;
};

// The rows of a walk: an owning list of PDUs (pms_create_pdu_list).
using IPmsPduList = IPmcOwningList<IPmsPdu>;
