#pragma once
// The SNMP value interface: every value that travels in a variable binding.

#include <cstddef>

class CPmcByteString;
class IPmsOid;
class IPmsValue;

// The kinds of value by their tag: the ASN.1 / SMI tags of SNMP and three kinds of the library's
// own for transport addresses.
namespace NPmsTag {
inline constexpr int kInteger = 0x02;
inline constexpr int kOctetString = 0x04;
inline constexpr int kNull = 0x05;
inline constexpr int kOid = 0x06;
inline constexpr int kIpAddress = 0x40;
inline constexpr int kCounter32 = 0x41;
inline constexpr int kGauge32 = 0x42;
inline constexpr int kTimeTicks = 0x43;
inline constexpr int kOpaque = 0x44;
inline constexpr int kCounter64 = 0x46;
inline constexpr int kIpv6Address = 0x48;
inline constexpr int kNoSuchObject = 0x80;
inline constexpr int kNoSuchInstance = 0x81;
inline constexpr int kEndOfMibView = 0x82;
inline constexpr int kUdpAddress = 0xFF02;
inline constexpr int kIpxAddress = 0xFF03;
} // namespace NPmsTag

// The ids under which `query_interface` yields a part of a value. Code that must reach the
// concrete kind behind an IPmsValue asks `get_type` first and then the kind's id.
namespace NPmsValueId {
inline constexpr unsigned kValue = 0xFF00;    // the IPmsValue itself
inline constexpr unsigned kBase = 0xF000FF00; // the common base part
inline constexpr unsigned kOidShort = 6;      // the IPmsOid of an OBJECT IDENTIFIER
inline constexpr unsigned kException = 0xF000FF01;
inline constexpr unsigned kUdpAddress = 0xF000FF02;
inline constexpr unsigned kIpxAddress = 0xF000FF03;
// The kind's own part for the SMI tags: 0xF0000000 + tag.
constexpr unsigned of_tag(int tag)
{
    return 0xF0000000u + static_cast<unsigned>(tag);
}
} // namespace NPmsValueId

// The longest OBJECT IDENTIFIER that SNMP carries, in sub-identifiers. Index forms that would
// make a longer name are refused.
inline constexpr size_t kPmsMaxOidLength = 128;

// "All of them" as the count of an implied-length index read.
inline constexpr size_t kPmsAll = static_cast<size_t>(-1);

// The BER codec visits values through this interface; `accept` returns the visit's status.
class IPmsValueVisitor
{
public:
    virtual int visit_oid(IPmsValue* value) = 0;
    virtual int visit_octet_string(IPmsValue* value) = 0; // OCTET STRING and Opaque
    virtual int visit_integer(IPmsValue* value) = 0;
    virtual int visit_null(IPmsValue* value) = 0;
    virtual int visit_counter32(IPmsValue* value) = 0;
    virtual int visit_gauge32(IPmsValue* value) = 0;
    virtual int visit_time_ticks(IPmsValue* value) = 0;
    virtual int visit_counter64(IPmsValue* value) = 0;
    virtual int visit_ip_address(IPmsValue* value) = 0;
    virtual int visit_ipv6_address(IPmsValue* value) = 0;
    virtual int visit_udp_address(IPmsValue* value) = 0;
    virtual int visit_ipx_address(IPmsValue* value) = 0;
    virtual int visit_exception(IPmsValue* value) = 0;

protected:
    ~IPmsValueVisitor() = default;
};

// One SNMP value of any kind (see NPmsTag), made by the creation functions (pms_create.h).
//
// Statuses: 0 success; -2 bad argument (null pointer, kind mismatch in `assign`, wrong length,
// bad text); -3 memory exhausted; -5 the kind has no such operation; -7 and -8 from `element` of
// an OBJECT IDENTIFIER; -401 an OID that holds no valid index of the kind. Every status pointer
// may be null. An operation a kind does not have answers -5 and its failure value (0xFFFFFFFF,
// -1, 0xFFFF or null).
//
// Ownership: whoever creates a value owns it and ends it with `destroy`; a binding or PDU that
// is given a value owns it from then on. Copies never share what they own. No lock.
class IPmsValue
{
public:
    // Calls the visitor's operation for the kind; -5 for a kind without one.
    virtual int accept(IPmsValueVisitor* visitor) = 0;
    virtual void destroy() = 0;
    // A new value of the same kind and content (owned by the caller); -3 and null when memory
    // runs out.
    virtual IPmsValue* clone(int* status) const = 0;
    // Copies the content of a value of the same tag; -2 for null or another tag; -3 when the
    // buffer cannot grow (the content then unchanged).
    virtual int assign(const IPmsValue* other) = 0;
    // Zero or empty: strings become empty, fixed-size addresses all zero bytes, numbers 0.
    virtual void clear() = 0;
    virtual int get_type() const = 0;
    // Same tag and same content; an IpAddress never equals an OCTET STRING of the same bytes.
    virtual bool equals(const IPmsValue* other) const = 0;
    // The OID interface of an OBJECT IDENTIFIER, null for every other kind.
    virtual IPmsOid* get_oid() = 0;
    // Stores the part named by `id` (NPmsValueId), or null, into *out; nothing when out is null.
    virtual void query_interface(unsigned id, void** out) const = 0;
    virtual bool is_valid() const = 0;

    virtual int get_int32(int* status) const = 0;
    virtual unsigned get_uint32(int* status) const = 0;
    // A new byte string with the text form (owned by the caller); *status is the result of
    // write_text, and the string comes back even when that is not 0. -3 and null only when the
    // string cannot be made.
    virtual CPmcByteString* to_text(int* status) const = 0;
    // Replaces the content of `out` by the kind's text form; -2 for null; -5 for NULL and the
    // exception values.
    virtual int write_text(CPmcByteString* out) const = 0;
    // The content bytes and their count (still the value's); -2 and null for a null length.
    virtual const unsigned char* get_bytes(size_t* length, int* status) const = 0;
    virtual CPmcByteString* to_bytes(int* status) const = 0;
    virtual int write_bytes(CPmcByteString* out) const = 0;
    virtual unsigned short get_uint16(int* status) const = 0;
    virtual unsigned get_high32(int* status) const = 0;
    virtual unsigned get_low32(int* status) const = 0;

    virtual int set_int32(int value) = 0;
    virtual int set_uint32(unsigned value) = 0;
    // Parses the kind's text form; -2 for a null text or a text not in the form.
    virtual int set_text(const char* text) = 0;
    virtual int set_text_string(const CPmcByteString* text) = 0;
    virtual int set_bytes(const void* data, size_t length) = 0;
    virtual int set_bytes_string(const CPmcByteString* bytes) = 0;
    virtual int set_uint16(unsigned short value) = 0;
    virtual int set_high32(unsigned value) = 0;
    virtual int set_low32(unsigned value) = 0;

    // The element count: 1 for numbers, the byte count for byte buffers, the sub-identifier
    // count for an OID, 0 for NULL and the exception values.
    virtual size_t length() const = 0;
    // The number of sub-identifiers the value takes as a table index.
    virtual size_t index_length(bool implied) const = 0;
    // A byte of a byte buffer or a sub-identifier of an OID.
    virtual unsigned element(size_t index, int* status) const = 0;
    // Appends the value's index form to `oid`; -2 for a null OID or when the name would pass
    // kPmsMaxOidLength sub-identifiers (nothing appended then).
    virtual int append_index(IPmsOid* oid, bool implied) const = 0;
    // Empties `oid`, then append_index.
    virtual int set_oid_to_index(IPmsOid* oid, bool implied) const = 0;
    // Sets the value from the leading sub-identifiers of `index`; `count` is the number to take
    // for an implied-length kind (kPmsAll: all). May leave a partly read value on failure.
    virtual int read_from_index(const IPmsOid* index, bool implied, size_t count) = 0;

protected:
    ~IPmsValue() = default;
};
