#pragma once
// The varbind list of the SNMP object model.

#include "devcomm/snmp/IPmsVarBind.h"

// See IPmsVarBindList. A contiguous array of binding pointers: insertion at the front moves
// every entry up, removal moves the later entries down, and a full array is replaced by one
// with room for twice as many entries (one when it was empty). Made by
// pms_create_var_bind_list; its constructor is private.
class CPmsVarBindList final : public IPmsVarBindList
{
public:
    void destroy() override;
    IPmsVarBindList* clone(int* status) const override;
    bool equals(const IPmsVarBindList* other) const override;
    size_t count() const override { return m_count; }
    int add(IPmsOid* name, IPmsValue* value) override;
    int push_back(IPmsVarBind* binding) override;
    int add_front(IPmsOid* name, IPmsValue* value) override;
    int push_front(IPmsVarBind* binding) override;
    int remove_at(size_t index, IPmsVarBind** out) override;
    bool pop_front_pair(IPmsOid** name, IPmsValue** value) override;
    IPmsVarBind* pop_front() override;
    IPmsVarBind* at(size_t index) const override;
    IPmsVarBindList* clone_range(size_t start, size_t count, int* status) const override;
    IPmsVarBindList* take_front(size_t count, int* status) override;
    void mark_error(int status, size_t index) override;
    void mark_all(int status) override;
    int reserve(size_t count) override;

    // A new empty list; null when memory runs out.
    static CPmsVarBindList* make();

    // Entries the array has room for; for the tests of the growth rule.
    size_t capacity() const { return m_capacity; }

private:
    CPmsVarBindList() = default;
    ~CPmsVarBindList();

    // Room for one more entry. 0 or -3.
    int Grow();
    int Insert(size_t position, IPmsVarBind* binding);
    // A new binding of name and value for `add`; the caller keeps both when it fails.
    static int MakeBinding(IPmsOid* name, IPmsValue* value, IPmsVarBind** out);
    int AddAt(bool front, IPmsOid* name, IPmsValue* value);

    IPmsVarBind** m_items = nullptr;
    size_t m_count = 0;
    size_t m_capacity = 0;
};
