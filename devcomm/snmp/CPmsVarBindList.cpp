/*
 * Keeps an ordered, growable array of variable bindings that it owns. Additions end in Insert,
 * which makes room through Grow, and single removals go through remove_at, so the first m_count
 * slots hold non-null bindings without gaps. Ownership passes to the list only when an addition
 * succeeds, and passes back through pop_front, remove_at or take_front. Cloning copies bindings,
 * while take_front moves the pointers themselves.
 */
#include "devcomm/snmp/CPmsVarBindList.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmsVarBind.h"
#include "devcomm/snmp/IPmsOid.h"

#include <cstring>
#include <new>

CPmsVarBindList* CPmsVarBindList::make()
{
    return new (std::nothrow) CPmsVarBindList;
}

CPmsVarBindList::~CPmsVarBindList()
{
    for (size_t i = 0; i < m_count; ++i) m_items[i]->destroy();
    delete[] m_items;
}

void CPmsVarBindList::destroy()
{
    delete this;
}

// Doubles the capacity when the array is full: 0, 1, 2, 4, 8. The old array is released only after
// the new one is filled, so a failure leaves the list as it was.
int CPmsVarBindList::Grow()
{
    if (m_count < m_capacity) return NPmcStatus::kOk;
    // Tested before doubling, so that neither the new capacity nor its size in bytes can wrap
    // around.
    if (m_capacity > static_cast<size_t>(-1) / (2 * sizeof(IPmsVarBind*))) return NPmcStatus::kNoMemory;
    const size_t capacity = m_capacity == 0 ? 1 : m_capacity * 2;
    IPmsVarBind** items = new (std::nothrow) IPmsVarBind*[capacity];
    if (!items) return NPmcStatus::kNoMemory;
    // An empty list may have no array yet, and memcpy must not be given a null pointer.
    if (m_count) std::memcpy(items, m_items, m_count * sizeof(IPmsVarBind*));
    delete[] m_items;
    m_items = items;
    m_capacity = capacity;
    return NPmcStatus::kOk;
}

// Allocates exactly the requested room. After reserve(10) on a new list ten bindings fit, and the
// eleventh makes Grow double it to 20.
int CPmsVarBindList::reserve(size_t count)
{
    if (count <= m_capacity) return NPmcStatus::kOk;
    if (count > static_cast<size_t>(-1) / sizeof(IPmsVarBind*)) return NPmcStatus::kNoMemory;
    IPmsVarBind** items = new (std::nothrow) IPmsVarBind*[count];
    if (!items) return NPmcStatus::kNoMemory;
    if (m_count) std::memcpy(items, m_items, m_count * sizeof(IPmsVarBind*));
    delete[] m_items;
    m_items = items;
    m_capacity = count;
    return NPmcStatus::kOk;
}

// The position must not exceed m_count; it is not checked here. On any failure the caller still
// owns the binding.
int CPmsVarBindList::Insert(size_t position, IPmsVarBind* binding)
{
    if (!binding) return NPmcStatus::kBadArgument;
    const int grown = Grow();
    if (grown != NPmcStatus::kOk) return grown;
    // Shifts the tail up by one slot; Grow must have run first so that the last pointer has
    // somewhere to go. With three items, position 0 moves three pointers and position 3 moves
    // none.
    std::memmove(m_items + position + 1, m_items + position, (m_count - position) * sizeof(IPmsVarBind*));
    m_items[position] = binding;
    ++m_count;
    return NPmcStatus::kOk;
}

// A name is required, but a null value is allowed and becomes a NULL value in set. When set fails
// the binding has taken nothing, so destroying it leaves the caller's objects alone.
int CPmsVarBindList::MakeBinding(IPmsOid* name, IPmsValue* value, IPmsVarBind** out)
{
    if (!name) return NPmcStatus::kBadArgument;
    CPmsVarBind* binding = CPmsVarBind::make();
    if (!binding) return NPmcStatus::kNoMemory;
    const int status = binding->set(name, value);
    if (status != NPmcStatus::kOk) {
        binding->destroy();
        return status;
    }
    *out = binding;
    return NPmcStatus::kOk;
}

int CPmsVarBindList::AddAt(bool front, IPmsOid* name, IPmsValue* value)
{
    // Room first, so that nothing can fail once the binding owns what the caller passed.
    const int grown = Grow();
    if (grown != NPmcStatus::kOk) return grown;
    IPmsVarBind* binding = nullptr;
    const int made = MakeBinding(name, value, &binding);
    if (made != NPmcStatus::kOk) return made;
    // Grow runs again inside Insert but finds the room made above and returns at once.
    return Insert(front ? 0 : m_count, binding);
}

int CPmsVarBindList::add(IPmsOid* name, IPmsValue* value)
{
    return AddAt(false, name, value);
}
int CPmsVarBindList::add_front(IPmsOid* name, IPmsValue* value)
{
    return AddAt(true, name, value);
}
int CPmsVarBindList::push_back(IPmsVarBind* binding)
{
    return Insert(m_count, binding);
}
int CPmsVarBindList::push_front(IPmsVarBind* binding)
{
    return Insert(0, binding);
}

IPmsVarBindList* CPmsVarBindList::clone(int* status) const
{
    // An empty list is copied here because clone_range refuses a start at or past the end, which 0
    // is when there are no items.
    if (m_count == 0) {
        CPmsVarBindList* copy = make();
        if (status) *status = copy ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
        return copy;
    }
    return clone_range(0, m_count, status);
}

// Order matters: bindings are compared position by position, after the counts are known to match.
bool CPmsVarBindList::equals(const IPmsVarBindList* other) const
{
    if (!other || other->count() != m_count) return false;
    for (size_t i = 0; i < m_count; ++i) {
        if (!m_items[i]->equals(other->at(i))) return false;
    }
    return true;
}

// With an output pointer the caller receives the binding and must destroy it; without one it is
// destroyed here. A bad index leaves the output untouched.
int CPmsVarBindList::remove_at(size_t index, IPmsVarBind** out)
{
    if (index >= m_count) return NPmcStatus::kBadArgument;
    IPmsVarBind* binding = m_items[index];
    std::memmove(m_items + index, m_items + index + 1, (m_count - index - 1) * sizeof(IPmsVarBind*));
    --m_count;
    if (out)
        *out = binding;
    else
        binding->destroy();
    return NPmcStatus::kOk;
}

bool CPmsVarBindList::pop_front_pair(IPmsOid** name, IPmsValue** value)
{
    IPmsVarBind* binding = pop_front();
    if (!binding) return false;
    // Taking the parts first empties the binding, so the destroy that follows ends only the
    // binding itself. On an empty list the outputs are not written.
    binding->take(name, value);
    binding->destroy();
    return true;
}

IPmsVarBind* CPmsVarBindList::pop_front()
{
    IPmsVarBind* binding = nullptr;
    return remove_at(0, &binding) == NPmcStatus::kOk ? binding : nullptr;
}

IPmsVarBind* CPmsVarBindList::at(size_t index) const
{
    return index < m_count ? m_items[index] : nullptr;
}

IPmsVarBindList* CPmsVarBindList::clone_range(size_t start, size_t count, int* status) const
{
    int local = NPmcStatus::kOk;
    if (!status) status = &local;
    if (start >= m_count) {
        *status = NPmcStatus::kBadArgument;
        return nullptr;
    }
    CPmsVarBindList* copy = make();
    if (!copy) {
        *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    // Compares with the remaining items instead of adding, so a huge count cannot overflow. With
    // five items and start 3, a count of 10 ends at 5 and a count of 1 ends at 4.
    const size_t end = count >= m_count - start ? m_count : start + count;
    for (size_t i = start; i < end; ++i) {
        IPmsVarBind* binding = m_items[i]->clone(status);
        const int pushed = binding ? copy->push_back(binding) : *status;
        if (pushed != NPmcStatus::kOk) {
            // A failed push_back did not take the binding, so it is destroyed here; the ones
            // already pushed go with the copy.
            if (binding) binding->destroy();
            copy->destroy();
            *status = pushed;
            return nullptr;
        }
    }
    *status = NPmcStatus::kOk;
    return copy;
}

// A count past the end takes the whole list, and 0 gives an empty one. Taking 3 of 5 moves the
// first three pointers over and slides the other two down to the start. The allocations come
// first, so running out of memory leaves this list unchanged.
IPmsVarBindList* CPmsVarBindList::take_front(size_t count, int* status)
{
    CPmsVarBindList* front = make();
    if (!front) {
        if (status) *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    const size_t n = count < m_count ? count : m_count;
    if (n > 0) {
        front->m_items = new (std::nothrow) IPmsVarBind*[n];
        if (!front->m_items) {
            front->destroy();
            if (status) *status = NPmcStatus::kNoMemory;
            return nullptr;
        }
        front->m_capacity = n;
        std::memcpy(front->m_items, m_items, n * sizeof(IPmsVarBind*));
        front->m_count = n;
        std::memmove(m_items, m_items + n, (m_count - n) * sizeof(IPmsVarBind*));
        m_count -= n;
    }
    if (status) *status = NPmcStatus::kOk;
    return front;
}

// The index counts from 1, as an SNMP error index does. With three bindings and index 2, the
// second gets the status and the others get kOtherBindingFailed. An index of 0 or past the end
// matches none, so all are marked kOtherBindingFailed.
void CPmsVarBindList::mark_error(int status, size_t index)
{
    for (size_t p = 1; p <= m_count; ++p) {
        m_items[p - 1]->set_status(p == index ? status : IPmsVarBind::kOtherBindingFailed);
    }
}

void CPmsVarBindList::mark_all(int status)
{
    for (size_t i = 0; i < m_count; ++i) m_items[i]->set_status(status);
}
