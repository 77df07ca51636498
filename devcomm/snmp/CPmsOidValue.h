#pragma once
// The OBJECT IDENTIFIER kind: a value of tag 0x06 and an IPmsOid in one object.

#include "devcomm/snmp/CPmcText.h"
#include "devcomm/snmp/CPmsValueBase.h"
#include "devcomm/snmp/IPmsOid.h"

#include <cstdint>

// Both interfaces share one IPmsValue (a virtual base), so the object is ended through the
// value's `destroy` whichever pointer the caller holds.
//
// Held as its dotted text in a CPmcText with a cached sub-identifier count (-1 while not
// counted). Sub-identifiers are written and read as unsigned decimal up to 4294967295; a
// component of a text stored unchecked that is no such number reads as 0xFFFFFFFF with -2.
//
// The text forms: `write_text` and `write_bytes` give the dotted text, `set_text` and
// `set_bytes` store a text unchanged (see IPmsOid for `is_valid`). Index form: the sub-identifier
// count (left out when implied), then the sub-identifiers.
class CPmsOidValue final : public CPmsValueBase, public IPmsOid
{
public:
    // IPmsValue
    int accept(IPmsValueVisitor* visitor) override;
    CPmsOidValue* clone(int* status) const override;
    int assign(const IPmsValue* other) override;
    void clear() override;
    int get_type() const override { return 0x06; }
    bool equals(const IPmsValue* other) const override;
    IPmsOid* get_oid() override { return this; }
    void query_interface(unsigned id, void** out) const override;
    bool is_valid() const override;
    // The first sub-identifier; 0 for the empty OID.
    unsigned get_uint32(int* status) const override;
    int write_text(CPmcByteString* out) const override;
    const unsigned char* get_bytes(size_t* length, int* status) const override;
    int set_uint32(unsigned value) override;
    int set_text(const char* text) override;
    int set_bytes(const void* data, size_t length) override;
    size_t length() const override;
    size_t index_length(bool implied) const override;
    unsigned element(size_t index, int* status) const override;
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;

    // IPmsOid
    unsigned compare_text(const char* text, int* status) const override;
    unsigned compare(const IPmsOid* other, int* status) const override;
    int remove_prefix_text(const char* prefix) override;
    int remove_prefix(const IPmsOid* prefix) override;
    int append_text(const char* text) override;
    int append_sub_id(unsigned value) override;
    int append_oid(const IPmsOid* other) override;
    int append_index_text(const char* text, int tag, bool implied) override;
    int append_value_index(const IPmsValue* value, bool implied) override;
    IPmsOid* split_front(size_t count, int* status) override;
    int move_front_to(IPmsOid* target, size_t count) override;
    unsigned pop_front(int* status) override;
    CPmcByteString* split_front_text(size_t count, int* status) override;
    int move_front_text_to(CPmcByteString* target, size_t count) override;
    IPmsValue* pop_front_value(int tag, int* status, bool implied, size_t count) override;
    int read_front_value(IPmsValue* value, bool implied, size_t count) override;
    int erase(size_t start, size_t count) override;
    IPmsValue* peek_front_value(int tag, int* status, bool implied) const override;
    int read_value(IPmsValue* value, bool implied) const override;
    int set_to_index_of(const IPmsValue* value, bool implied) override;

    CPmsValueBase* make_empty() const override;
    bool has_index_form() const override { return true; }

    // The dotted text.
    const char* text() const { return m_text.c_str(); }

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsOidValue() = default;

    // The byte offset where the component `index` begins, or the text's length past the end.
    size_t ComponentStart(size_t index) const;
    // Stores a new text (the count unknown); -3 when it cannot be stored.
    int StoreText(const char* text, size_t length);
    // True when the text could not be stored: CPmcText empties itself when memory runs out.
    bool Lost(size_t expected) const { return m_text.length() != expected; }

    CPmcText m_text;
    mutable int64_t m_count = 0; // -1: not counted
};

// The text of an OID, whatever its implementation: its get_bytes, as a view.
const char* pms_oid_text(const IPmsOid* oid, size_t* length);

// The order of two OIDs by their sub-identifiers as numbers (1.9 before 1.10), the order in
// which an agent walks its objects: negative when `a` comes first, 0 when they are the same,
// positive when `b` comes first. A proper prefix comes before the longer name. Components are
// compared by their digits, so no number is ever converted and nothing can overflow.
int pms_compare_oid_numbers(const IPmsOid* a, const IPmsOid* b);
