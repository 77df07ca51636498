#pragma once
// The bases of the BER codec's encoder and decoder.

#include "devcomm/logging/IPmsTranslator.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsValue.h"

#include <cstdint>

class IPmsPdu;
class IPmsVarBind;
class IPmsVarBindList;
class RawPacket;

// What both directions share: the message's raw packet, the version of the message, and the
// dispatch of a PDU's body by kind (a trap of version 0 has the SNMPv1 trap fields, a trap of
// any other version the SNMPv2 ones, which this codec does not handle: -5; every other kind has
// the ordinary header fields). A target visits its kind's operation; user-based targets belong
// to the SNMP library, not to this codec (-5).
class CPmcTranslatorBase : public IPmsTargetVisitor
{
public:
    int visit_usm_target(IPmsSnmpTarget* target) override;
    virtual ~CPmcTranslatorBase() = default;

protected:
    CPmcTranslatorBase() = default;
    CPmcTranslatorBase(const CPmcTranslatorBase&) = delete;
    CPmcTranslatorBase& operator=(const CPmcTranslatorBase&) = delete;

    int translate_body(IPmsPdu* pdu);
    virtual int translate_pdu(IPmsPdu* pdu) = 0;
    virtual int translate_varbind_list(IPmsVarBindList* list) = 0;
    virtual int translate_varbind(IPmsVarBind* binding) = 0;
    // The three body handlers: -5 unless a direction has them.
    virtual int translate_header_fields(IPmsPdu* pdu);
    virtual int translate_v1_trap_fields(IPmsPdu* pdu);
    int translate_v2_trap_fields(IPmsPdu* pdu);

    RawPacket* m_raw = nullptr;
    int m_version = -1;
};

// The encoder side: a translator that writes and visits values to write them.
class CPmcEncoderBase : public CPmcTranslatorBase, public IPmsEncoder, public IPmsValueVisitor
{
public:
    void set_output(RawPacket* raw) override { m_raw = raw; }
    void release() override { delete this; }
};

// The decoder side: a translator that reads and visits values to fill them.
class CPmcDecoderBase : public CPmcTranslatorBase, public IPmsDecoder, public IPmsValueVisitor
{
public:
    void set_input(RawPacket* raw) override { m_raw = raw; }
    void release() override { delete this; }
};
