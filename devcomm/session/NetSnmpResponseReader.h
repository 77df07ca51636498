#pragma once
// The answer reader of the SNMPv3 road: a library answer written back into a PDU of the object
// model and its target.

#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsValue.h"

#include <cstddef>

class IPmsPdu;
class IPmsSnmpPacket;
class IPmsVarBind;
class IPmsVarBindList;
struct snmp_pdu;
struct variable_list;

// Reads a library answer (an SNMPv3 message) into the caller's PDU and user-based target. The
// bindings are read into a list of the reader's own and reach the PDU, with the answer's header
// (type, request id, error status 0 to 18 or else 100, error index, the bindings' statuses),
// only when the whole answer was read and, for a PDU that holds the request's bindings, names
// the objects the request asked (pmc_answer_names_match; -250 otherwise); a failed read leaves
// the PDU and the target as they were.
// The target then takes the answer's user name, level, context name and engine identifier;
// never an address: an answer counts only from the target's own address, which the session
// checks before the reader sees it.
//
// Values are read through their real types: an OBJECT IDENTIFIER counted by the size of the
// library's sub-identifier, INTEGER and the unsigned kinds refused (-250) outside the 32-bit
// range of their SNMP type, a Counter64 from its two words. Variable types: 0x02, 0x04, 0x05,
// 0x06, 0x40 to 0x44, 0x46, 0x80 to 0x82 as themselves, 0xC4 as 0x04 and 0x47 as 0x42; any
// other -10.
//
// Statuses: 0; -2 a null argument, an answer of another version or an unknown level, a packet
// without target when the reader makes none; -3 memory; -5 a community target, a value kind the
// library does not carry; -10 an unknown variable type; -250 a value outside its kind's range.
class NetSnmpResponseReader final : public IPmsTargetVisitor, public IPmsValueVisitor
{
public:
    // A new reader, or null when memory is short.
    static NetSnmpResponseReader* make();
    // Frees the answer still held.
    void destroy();

    // Takes `answer` (now the reader's) and reads it into `pdu` and `target` (both stay the
    // caller's).
    int read(snmp_pdu* answer, IPmsPdu* pdu, IPmsSnmpTarget* target);
    // Reads the held answer into a packet: its target (made of `kind` when it has none; -2 for
    // kind -1; only kind 0 can be made) and its PDU (made when it has none).
    int read_packet(IPmsSnmpPacket* packet, int kind);

    int visit_community_target(IPmsSnmpTarget* target) override;
    int visit_usm_target(IPmsSnmpTarget* target) override;

    int visit_oid(IPmsValue* value) override;
    int visit_octet_string(IPmsValue* value) override;
    int visit_integer(IPmsValue* value) override;
    int visit_null(IPmsValue* value) override;
    int visit_counter32(IPmsValue* value) override;
    int visit_gauge32(IPmsValue* value) override;
    int visit_time_ticks(IPmsValue* value) override;
    int visit_counter64(IPmsValue* value) override;
    int visit_ip_address(IPmsValue* value) override;
    int visit_ipv6_address(IPmsValue* value) override;
    int visit_udp_address(IPmsValue* value) override;
    int visit_ipx_address(IPmsValue* value) override;
    int visit_exception(IPmsValue* value) override;

private:
    NetSnmpResponseReader() = default;
    ~NetSnmpResponseReader();
    NetSnmpResponseReader(const NetSnmpResponseReader&) = delete;
    NetSnmpResponseReader& operator=(const NetSnmpResponseReader&) = delete;

    int read_pdu(IPmsPdu* pdu);
    int read_varbind_list(IPmsVarBindList* list);
    int read_varbind(IPmsVarBind* binding);
    // An unsigned 32-bit value of the current variable into `value`.
    int ReadUnsigned(IPmsValue* value);

    snmp_pdu* m_answer = nullptr;
    const variable_list* m_variable = nullptr;
    size_t m_position = 0;
};
