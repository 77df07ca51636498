/*
 * Prepares a request in a client core and sends it as one broadcast GET, giving the caller the
 * list of answers. `init` has to succeed before the broadcast, which needs the PDU and target held
 * by the core. The dispatcher lives just for the one send and is destroyed before the status is
 * looked at.
 */
#include "devcomm/snmp/CPmcFindDeviceSnmp.h"

#include "devcomm/pmc_status.h"
#include "devcomm/session/SessionDispatcher.h"

#include <new>

IPmcFindDeviceSnmp* pmc_create_find_device_snmp(int* status)
{
    CPmcFindDeviceSnmp* client = new (std::nothrow) CPmcFindDeviceSnmp;
    if (status) *status = client ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return client;
}

void CPmcFindDeviceSnmp::destroy()
{
    delete this;
}

int CPmcFindDeviceSnmp::set_community(const char* text)
{
    return m_core.set_community(text);
}

int CPmcFindDeviceSnmp::init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port,
                             int version, const PmcSnmpV3ParameterBlock* settings, ULONG timeout,
                             ULONG retries, ULONG max_size)
{
    return m_core.init(address, protocol, port, version, settings, timeout, retries, max_size);
}

int CPmcFindDeviceSnmp::add_oid_string(const char* oid)
{
    // `true` has the core append the instance, so the caller names the object without it.
    return m_core.add_oid_string(oid, true);
}

int CPmcFindDeviceSnmp::get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol)
{
    return CPmcSnmpClientCore::get_protocol_of(address, protocol);
}

int CPmcFindDeviceSnmp::send_broad_cast(IPmsSnmpPacketList** answers)
{
    if (!answers) return NPmcStatus::kBadArgument;
    IPmsPdu* pdu = m_core.pdu();
    if (!pdu) return NPmcStatus::kNotBound;
    pdu->set_type(NPmsPduType::kGet);
    int status = NPmcStatus::kOk;
    SessionDispatcher* dispatcher = pmc_create_session_dispatcher(&status);
    if (!dispatcher) return status;
    IPmsSnmpPacketList* found = nullptr;
    status = dispatcher->send_broad_cast_sync(pdu, m_core.target(), &found);
    dispatcher->destroy();
    // A failed send may still have left a list, which is ended here. `*answers` is written on
    // success alone, so after an error it still holds what the caller put there.
    if (status != NPmcStatus::kOk) {
        if (found) found->destroy();
        return status;
    }
    *answers = found;
    return NPmcStatus::kOk;
}
