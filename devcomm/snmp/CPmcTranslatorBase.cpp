/*
 * Picks the handler for a PDU's body by kind and version; the handlers here refuse with
 * kNotSupported until a derived class overrides them.
 */
#include "devcomm/snmp/CPmcTranslatorBase.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmsPdu.h"

int CPmcTranslatorBase::visit_usm_target(IPmsSnmpTarget*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcTranslatorBase::translate_body(IPmsPdu* pdu)
{
    if (pdu->get_type() != NPmsPduType::kTrap) return translate_header_fields(pdu);
    if (m_version == NPmsVersion::kV1) return translate_v1_trap_fields(pdu);
    // m_version starts at -1, so a trap handled before the version is set also ends here.
    return translate_v2_trap_fields(pdu);
}

int CPmcTranslatorBase::translate_header_fields(IPmsPdu*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcTranslatorBase::translate_v1_trap_fields(IPmsPdu*)
{
    return NPmcStatus::kNotSupported;
}

int CPmcTranslatorBase::translate_v2_trap_fields(IPmsPdu*)
{
    return NPmcStatus::kNotSupported;
}
