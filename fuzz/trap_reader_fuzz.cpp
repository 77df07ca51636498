// The trap session's reading of a datagram, as anyone on the network may send one to its port:
// what it delivers is a whole SNMPv1 trap carrying the sender as its address, and everything an
// observer reads of it (enterprise, agent address, codes, time stamp, every binding's name and
// value text) can be read.

#include "devcomm/session/TrapSession.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"

#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048) return 0; // the session's receive buffer
    static IPmcNetworkAddress* const sender = pmc_create_network_address_from_text("192.0.2.7", 162, nullptr);
    IPmsSnmpPacket* trap = TrapSession::read_trap(data, size, sender);
    if (!trap) return 0;
    const IPmsPdu* pdu = trap->get_pdu();
    plvfuzz::Check(pdu && pdu->get_type() == NPmsPduType::kTrap);
    plvfuzz::Check(trap->get_target() && trap->get_target()->get_address());
    plvfuzz::Check(std::strcmp(trap->get_target()->get_address()->get_address_text(), "192.0.2.7") == 0);
    size_t length = 0;
    if (const IPmsOid* enterprise = pdu->get_enterprise()) (void)pms_oid_text(enterprise, &length);
    (void)pdu->get_agent_address();
    (void)pdu->get_error_status();
    (void)pdu->get_error_index();
    if (IPmsValue* stamp = pdu->get_time_stamp()) (void)stamp->get_uint32(nullptr);
    const IPmsVarBindList* list = pdu->get_varbind_list();
    for (size_t i = 0; list && i < list->count(); ++i) {
        const IPmsVarBind* binding = list->at(i);
        plvfuzz::Check(binding != nullptr);
        if (binding->get_oid()) (void)pms_oid_text(binding->get_oid(), &length);
        if (IPmsValue* value = binding->get_value()) {
            CPmcByteString* text = value->to_text(nullptr);
            if (text) text->destroy();
        }
    }
    trap->destroy();
    return 0;
}
