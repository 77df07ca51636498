#pragma once
// Variable bindings and varbind lists.

#include <cstddef>

class IPmsOid;
class IPmsValue;

// A binding pairs an object name with a value and carries a per-binding status filled in from a
// response: all 0 when the PDU's error status is 0; otherwise the binding at the error index
// (counted from 1) gets the error status and every other binding gets kOtherBindingFailed. The
// binding owns its name and value (either may be absent); ending it ends them. Made by
// pms_create_var_bind. Statuses: 0, -2 null argument, -3 memory. No lock.
class IPmsVarBind
{
public:
    // The status of the bindings that were not the failing one of a failed request.
    static constexpr int kOtherBindingFailed = 100;

    virtual void destroy() = 0;
    // A binding with clones of the name and the value and status 0 (owned by the caller);
    // a failing clone's status with null.
    virtual IPmsVarBind* clone(int* status) const = 0;
    // Names both absent or equal as values, values both absent or equal, statuses equal.
    virtual bool equals(const IPmsVarBind* other) const = 0;
    // Destroys the old name and value, then takes both over; a null value is replaced by a new
    // NULL value (its creation failure returned, the binding then left empty), a null name is
    // stored as absent.
    virtual int set(IPmsOid* name, IPmsValue* value) = 0;
    // The same as `set`.
    virtual int set_pair(IPmsOid* name, IPmsValue* value) = 0;
    // Hands the name and the value to the caller (each destroyed when its out pointer is null);
    // the binding is empty afterwards.
    virtual void take(IPmsOid** name, IPmsValue** value) = 0;
    // Destroys the old name (value) and stores the new one; null allowed.
    virtual void set_oid(IPmsOid* name) = 0;
    virtual void set_value(IPmsValue* value) = 0;
    // Lent, still the binding's.
    virtual IPmsOid* get_oid() const = 0;
    virtual IPmsValue* get_value() const = 0;
    virtual int get_status() const = 0;
    virtual void set_status(int status) = 0;

protected:
    ~IPmsVarBind() = default;
};

// The ordered bindings of one PDU: a growable array of owned bindings without absent entries.
// Ending the list ends every binding. Made by pms_create_var_bind_list. Statuses: 0, -2 null
// argument or an index past the end, -3 memory (the list then as it was). No lock.
class IPmsVarBindList
{
public:
    virtual void destroy() = 0;
    virtual IPmsVarBindList* clone(int* status) const = 0;
    // The same count and, position by position, equal bindings.
    virtual bool equals(const IPmsVarBindList* other) const = 0;
    virtual size_t count() const = 0;
    // Appends a new binding of `name` (required: -2 for null) and `value` (null: a NULL value);
    // the list owns both on success.
    virtual int add(IPmsOid* name, IPmsValue* value) = 0;
    // Appends a binding, which the list owns on success; -2 for null.
    virtual int push_back(IPmsVarBind* binding) = 0;
    // As add and push_back, at the front.
    virtual int add_front(IPmsOid* name, IPmsValue* value) = 0;
    virtual int push_front(IPmsVarBind* binding) = 0;
    // Takes the binding at `index` out (the later ones close the gap); it goes to *out or is
    // destroyed when out is null. -2 for an index past the end.
    virtual int remove_at(size_t index, IPmsVarBind** out) = 0;
    // Takes the first binding out and hands its name and value over (each destroyed when its
    // out pointer is null); false for an empty list, the out pointers then untouched.
    virtual bool pop_front_pair(IPmsOid** name, IPmsValue** value) = 0;
    // The first binding, now the caller's; null for an empty list.
    virtual IPmsVarBind* pop_front() = 0;
    // The binding at `index`, still the list's; null past the end.
    virtual IPmsVarBind* at(size_t index) const = 0;
    // A new list of clones of the bindings from `start` on, up to `count` of them; -2 and null
    // when start is past the end.
    virtual IPmsVarBindList* clone_range(size_t start, size_t count, int* status) const = 0;
    // A new list that receives the first `count` bindings (all when count exceeds the count),
    // moved in order.
    virtual IPmsVarBindList* take_front(size_t count, int* status) = 0;
    // Position p (from 1) gets `status` when p == index, kOtherBindingFailed otherwise.
    virtual void mark_error(int status, size_t index) = 0;
    virtual void mark_all(int status) = 0;
    // Room for `count` entries in all, so that adding up to that many allocates nothing more;
    // a smaller count does nothing. 0 or -3 (the list unchanged).
    virtual int reserve(size_t count) = 0;

protected:
    ~IPmsVarBindList() = default;
};
