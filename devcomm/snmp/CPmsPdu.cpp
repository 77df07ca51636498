/*
 * Holds one SNMP PDU: its header fields, the variable binding list, and the time stamp and
 * enterprise of a trap. The PDU owns these three objects: setters end the one they replace,
 * `take_` methods hand one over to the caller, and the destructor ends what is left. The list is
 * created by the first call that adds a binding, so a PDU without bindings may have none. Copying
 * makes its clones before it changes any field, so a failed copy leaves the PDU as it was.
 */
#include "devcomm/snmp/CPmsPdu.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/pms_clone.h"
#include "devcomm/snmp/CPmsVarBindList.h"
#include "devcomm/snmp/IPmsOid.h"

#include <new>

namespace {

// Also takes an IPmsOid, which converts to its IPmsValue base, and ignores null so callers need
// not test optional fields.
void End(IPmsValue* value)
{
    if (value) value->destroy();
}

// Two absent values count as the same; one absent and one present do not.
bool SameValue(const IPmsValue* a, const IPmsValue* b)
{
    if (!a || !b) return !a && !b;
    return a->equals(b);
}

} // namespace

// Returns null when memory runs out instead of throwing.
CPmsPdu* CPmsPdu::make()
{
    return new (std::nothrow) CPmsPdu;
}

CPmsPdu::~CPmsPdu()
{
    if (m_list) m_list->destroy();
    End(m_timeStamp);
    End(m_enterprise);
}

void CPmsPdu::destroy()
{
    delete this;
}

void CPmsPdu::clear()
{
    if (m_list) m_list->destroy();
    End(m_timeStamp);
    End(m_enterprise);
    // The pointers must be emptied after the objects are ended, or the destructor or a later
    // setter would end them a second time.
    m_list = nullptr;
    m_timeStamp = nullptr;
    m_enterprise = nullptr;
    m_agentAddress = 0;
    m_type = -1;
    m_errorStatus = -1;
    m_errorIndex = 0;
}

IPmsPdu* CPmsPdu::clone(int* status) const
{
    return PmsClone<IPmsPdu>(this, status);
}

int CPmsPdu::copy_header(const IPmsPdu* other)
{
    if (!other) return NPmcStatus::kBadArgument;
    if (other == this) return NPmcStatus::kOk;
    int status = NPmcStatus::kOk;
    IPmsValue* timeStamp = nullptr;
    IPmsOid* enterprise = nullptr;
    // Both clones are made into locals first. If the second fails, the first is ended and no field
    // has changed yet.
    if (const IPmsValue* t = other->get_time_stamp()) {
        timeStamp = t->clone(&status);
        if (!timeStamp) return status;
    }
    if (const IPmsOid* e = other->get_enterprise()) {
        enterprise = e->clone(&status);
        if (!enterprise) {
            End(timeStamp);
            return status;
        }
    }
    m_type = other->get_type();
    m_agentAddress = other->get_agent_address();
    m_requestId = other->get_request_id();
    m_errorStatus = other->get_error_status();
    m_errorIndex = other->get_error_index();
    if (timeStamp) {
        End(m_timeStamp);
        m_timeStamp = timeStamp;
    }
    if (enterprise) {
        End(m_enterprise);
        m_enterprise = enterprise;
    }
    return NPmcStatus::kOk;
}

int CPmsPdu::copy_from(const IPmsPdu* other)
{
    if (!other) return NPmcStatus::kBadArgument;
    if (other == this) return NPmcStatus::kOk;
    // Everything that can fail is made before anything of this PDU changes.
    IPmsVarBindList* list = nullptr;
    if (const IPmsVarBindList* source = other->get_varbind_list()) {
        int status = NPmcStatus::kOk;
        list = source->clone(&status);
        if (!list) return status;
    }
    // `copy_header` is the last step that can fail, and it changes nothing when it does, so only
    // the cloned list has to be ended. A source without a list leaves `list` null, and the call
    // below then drops this PDU's own list.
    const int copied = copy_header(other);
    if (copied != NPmcStatus::kOk) {
        if (list) list->destroy();
        return copied;
    }
    set_varbind_list(list);
    return NPmcStatus::kOk;
}

// A PDU whose type is -1, as `clear` leaves it, equals nothing, not even itself. Traps are matched
// by time stamp and enterprise, other types by request id and the two error fields, and then both
// by their lists.
bool CPmsPdu::equals(const IPmsPdu* other) const
{
    if (m_type == -1 || !other || other->get_type() != m_type) return false;
    if (m_type == NPmsPduType::kTrap) {
        if (!SameValue(m_timeStamp, other->get_time_stamp())) return false;
        if (!SameValue(m_enterprise, other->get_enterprise())) return false;
    } else if (m_requestId != other->get_request_id() || m_errorStatus != other->get_error_status() ||
               m_errorIndex != other->get_error_index()) {
        return false;
    }
    const IPmsVarBindList* theirs = other->get_varbind_list();
    if (!m_list || !theirs) return !m_list && !theirs;
    return m_list->equals(theirs);
}

// Takes ownership of the list. Passing the list already held is harmless because it is not ended
// first, and null removes the current one.
void CPmsPdu::set_varbind_list(IPmsVarBindList* list)
{
    if (m_list && m_list != list) m_list->destroy();
    m_list = list;
}

IPmsVarBindList* CPmsPdu::take_varbind_list()
{
    IPmsVarBindList* list = m_list;
    m_list = nullptr;
    return list;
}

// Creates the list on first use. Callers must test for null, which they report as kNoMemory.
IPmsVarBindList* CPmsPdu::List()
{
    if (!m_list) m_list = CPmsVarBindList::make();
    return m_list;
}

int CPmsPdu::add(IPmsOid* name, IPmsValue* value)
{
    IPmsVarBindList* list = List();
    return list ? list->add(name, value) : NPmcStatus::kNoMemory;
}

int CPmsPdu::push_back(IPmsVarBind* binding)
{
    IPmsVarBindList* list = List();
    return list ? list->push_back(binding) : NPmcStatus::kNoMemory;
}

int CPmsPdu::add_front(IPmsOid* name, IPmsValue* value)
{
    IPmsVarBindList* list = List();
    return list ? list->add_front(name, value) : NPmcStatus::kNoMemory;
}

int CPmsPdu::push_front(IPmsVarBind* binding)
{
    IPmsVarBindList* list = List();
    return list ? list->push_front(binding) : NPmcStatus::kNoMemory;
}

// Without a list this returns false and leaves both output pointers untouched.
bool CPmsPdu::pop_front_pair(IPmsOid** name, IPmsValue** value)
{
    return m_list ? m_list->pop_front_pair(name, value) : false;
}

IPmsVarBind* CPmsPdu::pop_front()
{
    return m_list ? m_list->pop_front() : nullptr;
}

IPmsValue* CPmsPdu::take_time_stamp()
{
    IPmsValue* value = m_timeStamp;
    m_timeStamp = nullptr;
    return value;
}

IPmsOid* CPmsPdu::take_enterprise()
{
    IPmsOid* oid = m_enterprise;
    m_enterprise = nullptr;
    return oid;
}

// Ownership passes only on success; a refused value stays with the caller and the old time stamp
// is kept.
int CPmsPdu::set_time_stamp(IPmsValue* value)
{
    if (!value || value->get_type() != 0x43) return NPmcStatus::kBadArgument;
    if (m_timeStamp != value) End(m_timeStamp);
    m_timeStamp = value;
    return NPmcStatus::kOk;
}

int CPmsPdu::set_enterprise(IPmsValue* value)
{
    if (!value || value->get_type() != 0x06) return NPmcStatus::kBadArgument;
    void* oid = nullptr;
    // IPmsValue is a virtual base of IPmsOid, so a `static_cast` down from `value` would not
    // compile; the object is asked for its OID interface instead.
    value->query_interface(NPmsValueId::kOidShort, &oid);
    if (!oid) return NPmcStatus::kBadArgument;
    // Setting the enterprise already held must not end it, since the same pointer is stored right
    // after.
    if (m_enterprise != oid) End(m_enterprise);
    m_enterprise = static_cast<IPmsOid*>(oid);
    return NPmcStatus::kOk;
}
