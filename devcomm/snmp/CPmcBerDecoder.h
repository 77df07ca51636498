#pragma once
// The BER decoder of SNMPv1 and SNMPv2c messages (and SNMPv1 traps).

#include "devcomm/snmp/CPmcBerReader.h"
#include "devcomm/snmp/CPmcTranslatorBase.h"

class IPmsOid;

// Reads one received datagram into a packet of the object model, in place: the packet's target
// and PDU are filled (and made when absent), the PDU's existing bindings and values are reused
// where they fit. Every length is checked against what is left of its enclosing element before
// anything is read or made, so the objects made are bounded by the datagram's own bytes.
//
// Statuses of `decode`: 0; -2 no target and translate type -1, or a target of a kind the
// creation functions do not make; -3 memory; -5 a user-based target, an SNMPv2 trap, a value
// kind this codec does not read; -250 bytes that are no well-formed message of version 0 or 1
// (each reason logged to "snmp" at the error level). A failed decode leaves the packet partly
// filled.
class CPmcBerDecoder final : public CPmcDecoderBase
{
public:
    static CPmcBerDecoder* make();

    void set_translate_type(int type) override { m_translateType = type; }
    void set_header_only(bool on) override { m_headerOnly = on; }
    int decode(IPmsSnmpPacket* packet) override;

    int visit_community_target(IPmsSnmpTarget* target) override;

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

protected:
    int translate_pdu(IPmsPdu* pdu) override;
    int translate_varbind_list(IPmsVarBindList* list) override;
    int translate_varbind(IPmsVarBind* binding) override;
    int translate_header_fields(IPmsPdu* pdu) override;
    int translate_v1_trap_fields(IPmsPdu* pdu) override;

private:
    CPmcBerDecoder() = default;
    ~CPmcBerDecoder() override = default;

    // An INTEGER element.
    int ReadInteger(int32_t* out);
    int ReadOid(IPmsOid* oid);
    int ReadUnsignedValue(IPmsValue* value);
    int ReadBytesValue(IPmsValue* value);
    int ReadEmptyValue(IPmsValue* value);
    // Logs `message` at the error level and answers -250.
    static int Malformed(const char* message);

    int m_translateType = -1;
    bool m_headerOnly = false;
    CPmcBerReader m_reader{nullptr, nullptr};
};
