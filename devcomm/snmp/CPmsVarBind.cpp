/*
 * Holds one SNMP name and value pair with a status, and owns both objects. Setters take over what
 * they are given and destroy what they replace, take hands both parts out, and the destructor ends
 * whatever remains. A new binding has neither part, so every path copes with null.
 */
#include "devcomm/snmp/CPmsVarBind.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmsOid.h"
#include "devcomm/snmp/pms_create.h"

#include <new>

namespace {

void End(IPmsValue* value)
{
    if (value) value->destroy();
}

// Both absent, or both present and equal.
bool SameValue(const IPmsValue* a, const IPmsValue* b)
{
    if (!a || !b) return !a && !b;
    return a->equals(b);
}

} // namespace

CPmsVarBind* CPmsVarBind::make()
{
    return new (std::nothrow) CPmsVarBind;
}

CPmsVarBind::~CPmsVarBind()
{
    End(m_name);
    End(m_value);
}

void CPmsVarBind::destroy()
{
    delete this;
}

IPmsVarBind* CPmsVarBind::clone(int* status) const
{
    // Stands in for a missing status pointer, so the code below can write through it freely.
    int local = NPmcStatus::kOk;
    if (!status) status = &local;
    CPmsVarBind* copy = make();
    if (!copy) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    if (m_name) {
        copy->m_name = m_name->clone(status);
        // The failed clone has already reported its reason. Destroying the copy also ends a name
        // that was cloned before the value failed.
        if (!copy->m_name) {
            copy->destroy();
            return nullptr;
        }
    }
    if (m_value) {
        copy->m_value = m_value->clone(status);
        if (!copy->m_value) {
            copy->destroy();
            return nullptr;
        }
    }
    *status = NPmcStatus::kOk;
    return copy;
}

bool CPmsVarBind::equals(const IPmsVarBind* other) const
{
    if (!other) return false;
    return SameValue(m_value, other->get_value()) && SameValue(m_name, other->get_oid()) &&
           m_status == other->get_status();
}

int CPmsVarBind::set(IPmsOid* name, IPmsValue* value)
{
    // The NULL value that stands for a missing value is made first: when it cannot be, the
    // binding stays as it was and the caller keeps what it passed.
    if (!value) {
        int status = NPmcStatus::kOk;
        value = pms_create_value(0x05, &status);
        if (!value) return status;
    }
    // Passing the object already held must not destroy it, hence the comparison before each End.
    if (m_name != name) End(m_name);
    if (m_value != value) End(m_value);
    m_name = name;
    m_value = value;
    return NPmcStatus::kOk;
}

int CPmsVarBind::set_pair(IPmsOid* name, IPmsValue* value)
{
    return set(name, value);
}

// A part whose output pointer is null is destroyed, not returned.
void CPmsVarBind::take(IPmsOid** name, IPmsValue** value)
{
    if (name)
        *name = m_name;
    else
        End(m_name);
    if (value)
        *value = m_value;
    else
        End(m_value);
    // Without this the destructor would destroy objects that the caller now owns.
    m_name = nullptr;
    m_value = nullptr;
}

void CPmsVarBind::set_oid(IPmsOid* name)
{
    if (m_name != name) End(m_name);
    m_name = name;
}

// Null simply leaves the binding without a value, whereas set puts a NULL value in its place.
void CPmsVarBind::set_value(IPmsValue* value)
{
    if (m_value != value) End(m_value);
    m_value = value;
}
