/*
 * Creates the library's SNMP objects and returns them through their interfaces, with the outcome
 * in an optional status. Values go through the tag switch in pms_create_value; the functions that
 * also set a content run it through CreateAndSet, which ends the new value if the content is
 * refused. Bindings, PDUs, targets and packets come from their class's maker and get their status
 * from Made, while lists come from pmc_create_owning_list, except the varbind list, which has a
 * class of its own.
 */
#include "devcomm/snmp/pms_create.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcOwningList.h"
#include "devcomm/snmp/CPmsNumbers.h"
#include "devcomm/snmp/CPmsOctetString.h"
#include "devcomm/snmp/CPmsOidValue.h"
#include "devcomm/snmp/CPmsPdu.h"
#include "devcomm/snmp/CPmsSnmpPacket.h"
#include "devcomm/snmp/CPmsSnmpTarget.h"
#include "devcomm/snmp/CPmsVarBind.h"
#include "devcomm/snmp/CPmsVarBindList.h"

namespace {

// Lets callers pass a null status when they do not need the reason for a failure.
void Report(int* status, int value)
{
    if (status) *status = value;
}

// Runs `set` on a new value of `tag`; the value is ended when it fails.
template <class Set> IPmsValue* CreateAndSet(int tag, int* status, Set set)
{
    // A null status is redirected to this local, so the code below can write through the pointer
    // without checking it.
    int local = NPmcStatus::kOk;
    if (!status) status = &local;
    IPmsValue* value = pms_create_value(tag, status);
    if (!value) return nullptr;
    const int result = set(value);
    if (result != NPmcStatus::kOk) {
        // The caller receives only null and the failing status, so nobody else could end the
        // value.
        value->destroy();
        *status = result;
        return nullptr;
    }
    return value;
}

// Callers name the interface as T, so the concrete pointer converts on the way in; a null object
// can only be reported as kNoMemory.
template <class T> T* Made(T* object, int* status)
{
    Report(status, object ? NPmcStatus::kOk : NPmcStatus::kNoMemory);
    return object;
}

} // namespace

IPmsValue* pms_create_value(int tag, int* status)
{
    switch (tag) {
    case NPmsTag::kInteger:
        return pms_make_value<CPmsInteger>(status);
    case NPmsTag::kOctetString:
        return pms_make_value<CPmsOctetString>(status);
    case NPmsTag::kNull:
        // NULL has no content to hold, so the requests share one object and kOk is reported
        // without a maker being called.
        Report(status, NPmcStatus::kOk);
        return CPmsNull::shared();
    case NPmsTag::kOid:
        // The cast fixes the route to IPmsValue through CPmsValueBase; pms_create_oid returns the
        // same class as an IPmsOid.
        return static_cast<CPmsValueBase*>(pms_make_value<CPmsOidValue>(status));
    case NPmsTag::kIpAddress:
        return pms_make_value<CPmsIpAddress>(status);
    case NPmsTag::kCounter32:
        return pms_make_value<CPmsCounter32>(status);
    case NPmsTag::kGauge32:
        return pms_make_value<CPmsGauge32>(status);
    case NPmsTag::kTimeTicks:
        return pms_make_value<CPmsTimeTicks>(status);
    case NPmsTag::kOpaque:
        return pms_make_value<CPmsOpaque>(status);
    case NPmsTag::kCounter64:
        return pms_make_value<CPmsCounter64>(status);
    case NPmsTag::kIpv6Address:
        return pms_make_value<CPmsIpv6Address>(status);
    case NPmsTag::kNoSuchObject:
    case NPmsTag::kNoSuchInstance:
    case NPmsTag::kEndOfMibView: {
        // One class serves the three exception tags, so the new object must be told which one it
        // is; set_tag is skipped when creation failed.
        CPmsExceptionValue* value = pms_make_value<CPmsExceptionValue>(status);
        if (value) value->set_tag(tag);
        return value;
    }
    case NPmsTag::kUdpAddress:
        return pms_make_value<CPmsUdpAddress>(status);
    case NPmsTag::kIpxAddress:
        return pms_make_value<CPmsIpxAddress>(status);
    default:
        // An unknown tag is a bad argument, which also fails the functions built on CreateAndSet
        // before they set anything.
        Report(status, NPmcStatus::kBadArgument);
        return nullptr;
    }
}

IPmsValue* pms_create_value_int32(int value, int tag, int* status)
{
    return CreateAndSet(tag, status, [value](IPmsValue* v) { return v->set_int32(value); });
}

IPmsValue* pms_create_value_uint32(unsigned value, int tag, int* status)
{
    return CreateAndSet(tag, status, [value](IPmsValue* v) { return v->set_uint32(value); });
}

IPmsValue* pms_create_value_from_text(const char* text, int tag, int* status)
{
    // Refused before anything is allocated; a null text therefore gives kBadArgument even when the
    // tag is unknown too.
    if (!text) {
        Report(status, NPmcStatus::kBadArgument);
        return nullptr;
    }
    return CreateAndSet(tag, status, [text](IPmsValue* v) {
        const int set = v->set_text(text);
        if (set != NPmcStatus::kOk) return set;
        // A text that set_text accepts can still leave the value invalid; that counts as a bad
        // argument and CreateAndSet ends the value.
        return v->is_valid() ? NPmcStatus::kOk : NPmcStatus::kBadArgument;
    });
}

IPmsValue* pms_create_counter64(unsigned high, unsigned low, int* status)
{
    // The two halves are set separately: high 1 and low 0 make 4294967296. The status returned is
    // that of the low half.
    return CreateAndSet(NPmsTag::kCounter64, status, [high, low](IPmsValue* v) {
        (void)v->set_high32(high);
        return v->set_low32(low);
    });
}

IPmsOid* pms_create_oid(int* status)
{
    return pms_make_value<CPmsOidValue>(status);
}

// Follows the same steps as CreateAndSet, but keeps the concrete class so that the result can be
// returned as an IPmsOid. A null text is left for set_text to refuse.
IPmsOid* pms_create_oid_from_text(const char* text, int* status)
{
    int local = NPmcStatus::kOk;
    if (!status) status = &local;
    CPmsOidValue* oid = pms_make_value<CPmsOidValue>(status);
    if (!oid) return nullptr;
    int result = oid->set_text(text);
    if (result == NPmcStatus::kOk && !oid->is_valid()) result = NPmcStatus::kBadArgument;
    if (result != NPmcStatus::kOk) {
        oid->destroy();
        *status = result;
        return nullptr;
    }
    return oid;
}

IPmsVarBind* pms_create_var_bind(int* status)
{
    return Made<IPmsVarBind>(CPmsVarBind::make(), status);
}

IPmsVarBindList* pms_create_var_bind_list(int* status)
{
    return Made<IPmsVarBindList>(CPmsVarBindList::make(), status);
}

IPmsPdu* pms_create_pdu(int* status)
{
    return Made<IPmsPdu>(CPmsPdu::make(), status);
}

IPmsPduList* pms_create_pdu_list(int* status)
{
    return pmc_create_owning_list<IPmsPdu>(status);
}

IPmsSnmpTarget* pms_create_snmp_target(int kind, int* status)
{
    // Only kind 0, the community target, can be made here; a user-based target, whose get_kind is
    // 1, comes from pms_create_usm_target.
    if (kind != 0) {
        Report(status, NPmcStatus::kBadArgument);
        return nullptr;
    }
    return pms_create_community_target(status);
}

IPmsCommunityTarget* pms_create_community_target(int* status)
{
    return Made<IPmsCommunityTarget>(CPmsCommunityTarget::make(), status);
}

IPmsUsmTarget* pms_create_usm_target(int* status)
{
    return Made<IPmsUsmTarget>(CPmsUsmTarget::make(), status);
}

IPmsSnmpPacket* pms_create_snmp_packet(int* status)
{
    return Made<IPmsSnmpPacket>(CPmsSnmpPacket::make(), status);
}

IPmsSnmpPacketList* pms_create_snmp_packet_list(int* status)
{
    // The status pointer is passed on unchanged, so pmc_create_owning_list does the reporting here
    // instead of Made.
    return pmc_create_owning_list<IPmsSnmpPacket>(status);
}

IPmcNetworkAddressList* pmc_create_network_address_list(int* status)
{
    return pmc_create_owning_list<IPmcNetworkAddress>(status);
}
