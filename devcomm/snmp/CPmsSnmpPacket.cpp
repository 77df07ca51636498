/*
 * Holds at most one PDU and one target, owns both and ends them with itself. The setters adopt the
 * pointer they get, the take methods pass ownership back to the caller, and clone builds the new
 * packet from the parts' own clones.
 */
#include "devcomm/snmp/CPmsSnmpPacket.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"

#include <new>

CPmsSnmpPacket* CPmsSnmpPacket::make()
{
    return new (std::nothrow) CPmsSnmpPacket;
}

CPmsSnmpPacket::~CPmsSnmpPacket()
{
    if (m_pdu) m_pdu->destroy();
    if (m_target) m_target->destroy();
}

void CPmsSnmpPacket::destroy()
{
    delete this;
}

IPmsSnmpPacket* CPmsSnmpPacket::clone(int* status) const
{
    int local = NPmcStatus::kOk;
    if (!status) status = &local;
    CPmsSnmpPacket* copy = make();
    if (!copy) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    if (m_target) {
        copy->m_target = m_target->clone(status);
        if (!copy->m_target) {
            copy->destroy();
            return nullptr;
        }
    }
    if (m_pdu) {
        copy->m_pdu = m_pdu->clone(status);
        if (!copy->m_pdu) {
            // Ends the target cloned above along with the half-built packet; the status stays as
            // the failed clone left it.
            copy->destroy();
            return nullptr;
        }
    }
    *status = NPmcStatus::kOk;
    return copy;
}

bool CPmsSnmpPacket::equals(const IPmsSnmpPacket* other) const
{
    if (!other) return false;
    const IPmsPdu* pdu = other->get_pdu();
    const IPmsSnmpTarget* target = other->get_target();
    // Two absent PDUs match, and an absent one never matches a present one; equals is called only
    // when both exist.
    const bool pdus = !m_pdu || !pdu ? !m_pdu && !pdu : m_pdu->equals(pdu);
    const bool targets = !m_target || !target ? !m_target && !target : m_target->equals(target);
    return pdus && targets;
}

void CPmsSnmpPacket::set_target(IPmsSnmpTarget* target)
{
    // Setting the pointer already held must not destroy it, or the packet would keep a dangling
    // one.
    if (m_target && m_target != target) m_target->destroy();
    m_target = target;
}

void CPmsSnmpPacket::set_pdu(IPmsPdu* pdu)
{
    if (m_pdu && m_pdu != pdu) m_pdu->destroy();
    m_pdu = pdu;
}

IPmsSnmpTarget* CPmsSnmpPacket::take_target()
{
    IPmsSnmpTarget* target = m_target;
    m_target = nullptr;
    return target;
}

IPmsPdu* CPmsSnmpPacket::take_pdu()
{
    IPmsPdu* pdu = m_pdu;
    m_pdu = nullptr;
    return pdu;
}
