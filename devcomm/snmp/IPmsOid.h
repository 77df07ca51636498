#pragma once
// The OBJECT IDENTIFIER interface: what is done to OIDs beyond what every value offers.

#include "devcomm/snmp/IPmsValue.h"

// An OBJECT IDENTIFIER is a value of tag 0x06 and an object of this interface in one; it is
// ended through the value's `destroy`. It is held as its dotted decimal text (1.3.6.1.2.1.1.2,
// no leading dot; the empty text is the empty OID). `set_text` and the text appends store what
// they are given without a test; `is_valid` is that test, and the creation from text refuses a
// text that fails it (a component with a leading zero, an empty component, any other character,
// or an arc above 4294967295).
//
// Comparisons go by characters, not by numbers (1.10 sorts before 1.9), with the component
// boundary rule that keeps 1.3.6.1.2.1.43 from being a prefix of 1.3.6.1.2.1.430.
//
// Statuses: 0 success, -2 null argument or no match, -3 memory, -7 an element past the end,
// -8 an element of the empty OID, -401 an index that announces more than it holds. Status
// pointers may be null. No lock.
class IPmsOid : public virtual IPmsValue
{
public:
    // Results of compare_text and compare.
    static constexpr unsigned kEqual = 0;
    static constexpr unsigned kThisIsPrefix = 1;  // this is a proper prefix of the other
    static constexpr unsigned kOtherIsPrefix = 2; // the other is a proper prefix of this
    static constexpr unsigned kThisFirst = 3;
    static constexpr unsigned kOtherFirst = 4;

    // A new OID with the same text; -3 and null when memory runs out.
    IPmsOid* clone(int* status) const override = 0;
    // One of the results above; 0xFFFFFFFF with status -2 for a null text.
    virtual unsigned compare_text(const char* text, int* status) const = 0;
    virtual unsigned compare(const IPmsOid* other, int* status) const = 0;
    // Erases the prefix's sub-identifiers from the front when the prefix is this OID or a
    // proper prefix of it; -2 otherwise (nothing changes).
    virtual int remove_prefix_text(const char* prefix) = 0;
    virtual int remove_prefix(const IPmsOid* prefix) = 0;
    // Appends a dot (unless empty) and the text as it is; null or empty does nothing. 0.
    virtual int append_text(const char* text) = 0;
    virtual int append_sub_id(unsigned value) = 0;
    // -2 for null; an empty other does nothing.
    virtual int append_oid(const IPmsOid* other) = 0;
    // Appends the index form of a value of `tag` read from `text`; the value's creation or
    // set_text failure is returned.
    virtual int append_index_text(const char* text, int tag, bool implied) = 0;
    virtual int append_value_index(const IPmsValue* value, bool implied) = 0;
    // A new OID with the first `count` sub-identifiers, which leave this one (all when count is
    // not below the length).
    virtual IPmsOid* split_front(size_t count, int* status) = 0;
    virtual int move_front_to(IPmsOid* target, size_t count) = 0;
    // The first sub-identifier, which leaves the OID; 0xFFFFFFFF with the element's status.
    virtual unsigned pop_front(int* status) = 0;
    // The text of the first `count` sub-identifiers as a new byte string; they leave the OID.
    virtual CPmcByteString* split_front_text(size_t count, int* status) = 0;
    virtual int move_front_text_to(CPmcByteString* target, size_t count) = 0;
    // A value of `tag` read from the leading index sub-identifiers, which leave the OID.
    virtual IPmsValue* pop_front_value(int tag, int* status, bool implied, size_t count) = 0;
    virtual int read_front_value(IPmsValue* value, bool implied, size_t count) = 0;
    // Removes `count` sub-identifiers from the start-th on (kPmsAll or past the end: to the
    // end); -2 when start is not below the length (nothing changes).
    virtual int erase(size_t start, size_t count) = 0;
    // A value of `tag` read from the leading index sub-identifiers; nothing leaves the OID.
    virtual IPmsValue* peek_front_value(int tag, int* status, bool implied) const = 0;
    virtual int read_value(IPmsValue* value, bool implied) const = 0;
    // This OID becomes the index form of `value`.
    virtual int set_to_index_of(const IPmsValue* value, bool implied) = 0;

protected:
    ~IPmsOid() = default;
};
