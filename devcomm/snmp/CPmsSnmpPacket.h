#pragma once
// The SNMP packet: one PDU with its target.

#include "devcomm/snmp/IPmsSnmpPacket.h"

// See IPmsSnmpPacket. Made by pms_create_snmp_packet; its constructor is private.
class CPmsSnmpPacket final : public IPmsSnmpPacket
{
public:
    void destroy() override;
    IPmsSnmpPacket* clone(int* status) const override;
    bool equals(const IPmsSnmpPacket* other) const override;
    void set_target(IPmsSnmpTarget* target) override;
    void set_pdu(IPmsPdu* pdu) override;
    IPmsSnmpTarget* take_target() override;
    IPmsPdu* take_pdu() override;
    IPmsSnmpTarget* get_target() const override { return m_target; }
    IPmsPdu* get_pdu() const override { return m_pdu; }

    static CPmsSnmpPacket* make();

private:
    // The translator registry lends the PDU and target of one encode, decode or peek to the
    // codec in a packet on its own stack (never ended by `destroy`).
    friend class CPmsTranslatorRegistry;

    CPmsSnmpPacket() = default;
    ~CPmsSnmpPacket();

    IPmsPdu* m_pdu = nullptr;
    IPmsSnmpTarget* m_target = nullptr;
};
