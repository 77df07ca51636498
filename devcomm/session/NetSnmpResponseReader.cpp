/*
 * Turns a net-snmp answer PDU into the object model: the header fields and bindings go into an
 * IPmsPdu, and the SNMPv3 identity goes into the target. The reader is itself the visitor. A
 * target's accept leads to the method that copies user, level, context and engine, and a value's
 * accept leads to the method that decodes the current library variable. The visit methods take no
 * library argument, so they depend on m_answer and m_variable being set beforehand by read and
 * read_varbind_list. The bindings are decoded into a scratch PDU, then the target is filled, and
 * the caller's PDU is changed last.
 */
#include "devcomm/session/NetSnmpResponseReader.h"

#include "devcomm/pmc_status.h"
#include "devcomm/session/pmc_answer_check.h"
#include "devcomm/snmp/IPmsOid.h"
#include "devcomm/snmp/IPmsPdu.h"
#include "devcomm/snmp/IPmsSnmpPacket.h"
#include "devcomm/snmp/IPmsVarBind.h"
#include "devcomm/snmp/pms_create.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>

// Last: the library's headers define macros (TRUE, FALSE, ...) that the project's would meet.
#include "devcomm/session/netsnmp_api.h"

namespace {

// Lets unique_ptr end an object through its own destroy() instead of delete, so the scratch PDU
// goes away on each early return of read.
struct CDestroy
{
    template <class T> void operator()(T* p) const
    {
        if (p) p->destroy();
    }
};
using CPduObjectPtr = std::unique_ptr<IPmsPdu, CDestroy>;

// The library keeps 32-bit quantities in long types, which have 64 bits on some platforms. Larger
// numbers are refused against this limit instead of being cut by the cast to unsigned.
constexpr unsigned long kMaxUnsigned32 = 0xFFFFFFFFul;

// The highest error-status SNMPv2 defines (inconsistentName); others read as 100.
constexpr long kMaxErrorStatus = 18;

// The PDU type of a library command, or -1.
int TypeOfCommand(int command)
{
    // The results mostly follow the low digit of the command byte, as with GETBULK 0xA5 giving 5,
    // but the SNMPv2 trap 0xA7 gives 4. An unknown command is not refused: read_pdu stores the -1
    // as the PDU's type.
    switch (command) {
    case SNMP_MSG_GET:
        return 0;
    case SNMP_MSG_GETNEXT:
        return 1;
    case SNMP_MSG_RESPONSE:
        return 2;
    case SNMP_MSG_SET:
        return 3;
    case SNMP_MSG_GETBULK:
        return 5;
    case SNMP_MSG_INFORM:
        return 6;
    case SNMP_MSG_TRAP2:
        return 4;
    case SNMP_MSG_REPORT:
        return 8;
    default:
        return -1;
    }
}

// The value tag of a library variable type, or -1 for a type no value has.
int TagOfType(unsigned char type)
{
    switch (type) {
    case 0x02:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x46:
    case 0x80:
    case 0x81:
    case 0x82:
        return type;
    // Two library types are folded into another tag: 0xC4 reads as 0x04 and 0x47 as 0x42. The
    // value object is then created with the folded tag, and that tag decides which visit method
    // decodes it.
    case 0xC4:
        return 0x04;
    case 0x47:
        return 0x42;
    default:
        return -1;
    }
}

} // namespace

NetSnmpResponseReader* NetSnmpResponseReader::make()
{
    return new (std::nothrow) NetSnmpResponseReader;
}

NetSnmpResponseReader::~NetSnmpResponseReader()
{
    // The reader owns the last answer given to it until another replaces it or the reader ends.
    if (m_answer) snmp_free_pdu(m_answer);
}

void NetSnmpResponseReader::destroy()
{
    delete this;
}

// Takes over the answer even when the call fails, so the caller must not free it afterwards.
// Passing the answer already held is allowed; the comparison keeps it from being freed before it
// is read.
int NetSnmpResponseReader::read(snmp_pdu* answer, IPmsPdu* pdu, IPmsSnmpTarget* target)
{
    if (m_answer && m_answer != answer) snmp_free_pdu(m_answer);
    m_answer = answer;
    if (!pdu || !target || !m_answer) return NPmcStatus::kBadArgument;
    int status = NPmcStatus::kOk;
    // Read apart first: the caller's objects change only when the whole answer was read.
    CPduObjectPtr scratch(pms_create_pdu(&status));
    if (!scratch) return status;
    status = read_pdu(scratch.get());
    // An answer that names other objects than the request held in the PDU answers nothing asked.
    if (status == NPmcStatus::kOk && pdu->get_varbind_list() &&
        !pmc_answer_names_match(pdu->get_type(), pdu, scratch.get()))
        status = NPmcStatus::kMalformed;
    // Reached only with bindings that were read and matched. The target calls back into
    // visit_usm_target or visit_community_target, and a refusal there leaves the caller's PDU as
    // it was.
    if (status == NPmcStatus::kOk) status = target->accept(this);
    if (status != NPmcStatus::kOk) return status;
    // The type changes only now because the name check above needs the request's own type.
    pdu->set_type(scratch->get_type());
    pdu->set_request_id(scratch->get_request_id());
    pdu->set_error_status(scratch->get_error_status());
    pdu->set_error_index(scratch->get_error_index());
    // The list is taken out of the scratch PDU, which is destroyed on return and must no longer
    // hold it.
    pdu->set_varbind_list(scratch->take_varbind_list());
    return NPmcStatus::kOk;
}

// Reads the answer the reader already holds into a packet, creating the target or PDU it lacks. A
// kind of -1 means that no target may be created, so a packet without one is refused. Objects
// created here stay in the packet even if the reading fails later.
int NetSnmpResponseReader::read_packet(IPmsSnmpPacket* packet, int kind)
{
    if (!packet) return NPmcStatus::kBadArgument;
    int status = NPmcStatus::kOk;
    if (!packet->get_target()) {
        if (kind == -1) return NPmcStatus::kBadArgument;
        IPmsSnmpTarget* made = pms_create_snmp_target(kind, &status);
        if (!made) return status;
        packet->set_target(made);
    }
    if (!packet->get_pdu()) {
        IPmsPdu* made = pms_create_pdu(&status);
        if (!made) return status;
        packet->set_pdu(made);
    }
    // The member is emptied before the call and read takes the same pointer back. With no answer
    // held, read returns kBadArgument.
    snmp_pdu* answer = m_answer;
    m_answer = nullptr;
    return read(answer, packet->get_pdu(), packet->get_target());
}

// An answer for a community target ends here, before the caller's PDU is changed.
int NetSnmpResponseReader::visit_community_target(IPmsSnmpTarget*)
{
    return NPmcStatus::kNotSupported;
}

int NetSnmpResponseReader::visit_usm_target(IPmsSnmpTarget* target)
{
    void* part = nullptr;
    target->query_interface(NPmsTargetId::kUsm, &part);
    auto* usm = static_cast<IPmsUsmTarget*>(part);
    if (!usm || m_answer->version != SNMP_VERSION_3) return NPmcStatus::kBadArgument;
    int level = 0;
    // The library counts its levels from 1 and the target from 0, so authPriv is 3 there and 2
    // here.
    switch (m_answer->securityLevel) {
    case SNMP_SEC_LEVEL_NOAUTH:
        level = 0;
        break;
    case SNMP_SEC_LEVEL_AUTHNOPRIV:
        level = 1;
        break;
    case SNMP_SEC_LEVEL_AUTHPRIV:
        level = 2;
        break;
    default:
        return NPmcStatus::kBadArgument;
    }
    // The library gives names with a separate length, so they are copied by length to get the
    // terminated text the setters take. A missing name becomes an empty one.
    const std::string user(m_answer->securityName ? m_answer->securityName : "",
                           m_answer->securityName ? m_answer->securityNameLen : 0);
    const std::string context(m_answer->contextName ? m_answer->contextName : "",
                              m_answer->contextName ? m_answer->contextNameLen : 0);
    target->set_version(NPmsVersion::kV3);
    int status = usm->set_user_name(user.c_str());
    if (status == NPmcStatus::kOk) status = usm->set_security_level(level);
    if (status == NPmcStatus::kOk) status = usm->set_context_name(context.c_str());
    // Without an engine identifier in the answer, the target's present one is left alone.
    if (status == NPmcStatus::kOk && m_answer->securityEngineID && m_answer->securityEngineIDLen)
        status = usm->set_engine_id(m_answer->securityEngineID, m_answer->securityEngineIDLen);
    return status;
}

int NetSnmpResponseReader::read_pdu(IPmsPdu* pdu)
{
    int status = NPmcStatus::kOk;
    IPmsVarBindList* list = pms_create_var_bind_list(&status);
    if (!list) return status;
    // The list is attached before it is filled, so on a failed read it stays with the PDU and
    // needs no release here.
    pdu->set_varbind_list(list);
    status = read_varbind_list(list);
    if (status != NPmcStatus::kOk) return status;
    pdu->set_type(TypeOfCommand(m_answer->command));
    pdu->set_request_id(static_cast<int>(m_answer->reqid));
    const long error = m_answer->errstat;
    // Statuses 0 to 18 pass unchanged; 19 or -1 becomes 100, which still counts as an error below.
    const int errorStatus = error >= 0 && error <= kMaxErrorStatus ? static_cast<int>(error) : 100;
    pdu->set_error_status(errorStatus);
    const long index = m_answer->errindex;
    // A negative index, or one too large for unsigned, becomes 0.
    pdu->set_error_index(
        index >= 0 && static_cast<unsigned long>(index) <= UINT_MAX ? static_cast<unsigned>(index) : 0u);
    if (errorStatus != 0)
        list->mark_error(errorStatus, pdu->get_error_index());
    else
        list->mark_all(0);
    return NPmcStatus::kOk;
}

// Walks the library's linked list in order. m_variable is the variable that the visit methods
// decode, and m_position advances only after a binding succeeds, so after a failure it is the
// zero-based place of the binding that failed.
int NetSnmpResponseReader::read_varbind_list(IPmsVarBindList* list)
{
    size_t count = 0;
    for (const variable_list* v = m_answer->variables; v; v = v->next_variable) ++count;
    int status = list->reserve(count);
    if (status != NPmcStatus::kOk) return status;
    m_position = 0;
    for (m_variable = m_answer->variables; m_variable; m_variable = m_variable->next_variable) {
        IPmsVarBind* binding = pms_create_var_bind(&status);
        if (!binding) return status;
        status = list->push_back(binding);
        if (status != NPmcStatus::kOk) {
            // A binding the list refused still belongs to this method; once pushed, it is the
            // list's, so the later failure return does not destroy it.
            binding->destroy();
            return status;
        }
        status = read_varbind(binding);
        if (status != NPmcStatus::kOk) return status;
        ++m_position;
    }
    return NPmcStatus::kOk;
}

int NetSnmpResponseReader::read_varbind(IPmsVarBind* binding)
{
    int status = NPmcStatus::kOk;
    IPmsOid* name = binding->get_oid();
    if (!name) {
        name = pms_create_oid(&status);
        if (!name) return status;
        binding->set_oid(name);
    }
    // The name may be one the binding already had, and the parts below are appended.
    name->clear();
    for (size_t i = 0; i < m_variable->name_length; ++i) {
        if (m_variable->name[i] > kMaxUnsigned32) return NPmcStatus::kMalformed;
        status = name->append_sub_id(static_cast<unsigned>(m_variable->name[i]));
        if (status != NPmcStatus::kOk) return status;
    }
    const int tag = TagOfType(m_variable->type);
    if (tag < 0) return NPmcStatus::kOpenFailed;
    IPmsValue* value = binding->get_value();
    // A value object already in the binding is reused only when its type fits, since accept picks
    // the decoding method by the object and not by the library variable.
    if (!value || value->get_type() != tag) {
        value = pms_create_value(tag, &status);
        if (!value) return status;
        binding->set_value(value);
    }
    return value->accept(this);
}

int NetSnmpResponseReader::visit_oid(IPmsValue* value)
{
    IPmsOid* oidValue = value->get_oid();
    if (!oidValue) return NPmcStatus::kBadArgument;
    oidValue->clear();
    // val_len counts bytes, not parts: with an 8-byte library oid, 80 bytes make 10 parts.
    const size_t count = m_variable->val_len / sizeof(oid);
    for (size_t i = 0; i < count; ++i) {
        if (m_variable->val.objid[i] > kMaxUnsigned32) return NPmcStatus::kMalformed;
        const int status = oidValue->append_sub_id(static_cast<unsigned>(m_variable->val.objid[i]));
        if (status != NPmcStatus::kOk) return status;
    }
    return NPmcStatus::kOk;
}

int NetSnmpResponseReader::visit_octet_string(IPmsValue* value)
{
    return value->set_bytes(m_variable->val.string, m_variable->val_len);
}

int NetSnmpResponseReader::visit_integer(IPmsValue* value)
{
    if (!m_variable->val.integer) return NPmcStatus::kMalformed;
    const long number = *m_variable->val.integer;
    // Where long has 64 bits, a number outside the int range is refused rather than cut.
    if (number < INT_MIN || number > INT_MAX) return NPmcStatus::kMalformed;
    return value->set_int32(static_cast<int>(number));
}

int NetSnmpResponseReader::visit_null(IPmsValue*)
{
    return NPmcStatus::kOk;
}

int NetSnmpResponseReader::ReadUnsigned(IPmsValue* value)
{
    if (!m_variable->val.integer) return NPmcStatus::kMalformed;
    // Where long has 32 bits, 3000000000 is held as -1294967296, and the cast restores it. Where
    // long has 64 bits, a negative number becomes huge and fails the limit below.
    const unsigned long number = static_cast<unsigned long>(*m_variable->val.integer);
    if (number > kMaxUnsigned32) return NPmcStatus::kMalformed;
    return value->set_uint32(static_cast<unsigned>(number));
}

int NetSnmpResponseReader::visit_counter32(IPmsValue* value)
{
    return ReadUnsigned(value);
}

int NetSnmpResponseReader::visit_gauge32(IPmsValue* value)
{
    return ReadUnsigned(value);
}

int NetSnmpResponseReader::visit_time_ticks(IPmsValue* value)
{
    return ReadUnsigned(value);
}

int NetSnmpResponseReader::visit_counter64(IPmsValue* value)
{
    const counter64* number = m_variable->val.counter64;
    // Each half sits in a type that may be wider than 32 bits, so both are checked before either
    // is stored. For example, 5000000000 arrives as high 1 and low 705032704.
    if (!number || number->high > kMaxUnsigned32 || number->low > kMaxUnsigned32)
        return NPmcStatus::kMalformed;
    int status = value->set_high32(static_cast<unsigned>(number->high));
    if (status == NPmcStatus::kOk) status = value->set_low32(static_cast<unsigned>(number->low));
    return status;
}

int NetSnmpResponseReader::visit_ip_address(IPmsValue* value)
{
    return value->set_bytes(m_variable->val.string, m_variable->val_len);
}

int NetSnmpResponseReader::visit_ipv6_address(IPmsValue* value)
{
    return value->set_bytes(m_variable->val.string, m_variable->val_len);
}

int NetSnmpResponseReader::visit_udp_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

int NetSnmpResponseReader::visit_ipx_address(IPmsValue*)
{
    return NPmcStatus::kNotSupported;
}

// The exception is told by the tag the value was created with, 0x80 to 0x82, so there is no
// content to copy.
int NetSnmpResponseReader::visit_exception(IPmsValue*)
{
    return NPmcStatus::kOk;
}
