#pragma once
// The BER encoder of SNMPv1 and SNMPv2c messages (and SNMPv1 traps).

#include "devcomm/snmp/CPmcBerWriter.h"
#include "devcomm/snmp/CPmcTranslatorBase.h"

#include <cstdint>

// Writes one packet (a community target and a PDU) as one datagram in a single backward pass,
// so every length is known when its header is written. The message is built in a work buffer
// of the target's maximum message size (at most kMaxDatagram) on the stack, or on the heap for
// sizes above kStackBuffer, and then copied once into a buffer of exactly its size in the raw
// packet, whose read position is left on its first byte: a request holds only the bytes it
// sends.
//
// Statuses of `encode`: 0; -2 a packet without target or PDU, a version other than 0 and 1, a
// PDU kind that has no tag, an OID with one sub-identifier or a text that is no OID, a trap
// without its time stamp or enterprise or with an identifier no trap fields express; -3 memory;
// -5 a user-based target, an SNMPv2 trap, a UDP or IPX address value; -211 the message does not
// fit the maximum size (get_encoded_count then tells how many of the trailing bindings fitted).
// A failed encode leaves the raw packet untouched.
class CPmcBerEncoder final : public CPmcEncoderBase
{
public:
    // The largest UDP payload over IPv4: no longer message can be sent.
    static constexpr size_t kMaxDatagram = 65507;
    // Work buffers up to this size live on the stack.
    static constexpr size_t kStackBuffer = 2048;

    static CPmcBerEncoder* make();

    int encode(IPmsSnmpPacket* packet) override;
    int64_t get_encoded_count() const override { return m_encodedCount; }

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
    CPmcBerEncoder() = default;
    ~CPmcBerEncoder() override = default;

    int EncodeInto(IPmsSnmpPacket* packet, unsigned char* buffer, size_t size);
    // An OBJECT IDENTIFIER from its dotted text, or from its sub-identifiers, last one first.
    int PutOid(const char* text, size_t length);
    int PutArcs(const uint32_t* arcs, size_t n);
    int PutUnsignedValue(IPmsValue* value);
    int PutBytesValue(IPmsValue* value);
    void PutInteger(int32_t value);
    int Overflowed() const;

    int64_t m_encodedCount = 0;
    CPmcBerWriter m_writer{nullptr, 0};
};
