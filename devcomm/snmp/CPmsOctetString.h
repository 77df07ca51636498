#pragma once
// The byte-buffer kinds of SNMP value: OCTET STRING, Opaque and the fixed-size addresses
// (IpAddress, IPv6 address, and the library's UDP and IPX transport addresses).
//
// They share one byte buffer: raw bytes without a terminator, whose capacity grows in steps of
// 128 bytes ((n / 128 + 1) x 128 for n bytes) and never shrinks. A fixed-size kind holds exactly
// its size from creation on (zero bytes until set). Every byte-buffer kind answers the OCTET
// STRING id (0xF0000004) with this part, which is how `assign` and `equals` reach the bytes of
// another value of the same tag.
//
// Text forms: OCTET STRING and Opaque are their raw bytes. The addresses:
//   IpAddress  192.168.1.160                         "%d.%d.%d.%d"
//   IPv6       2001:db8:0:0:0:0:0:1                  eight groups "%x", no :: shortening
//   UDP        10.1.2.3/161                          "%d.%d.%d.%d/%d"
//   IPX        00000001:0080c7123456/4000            "%02x%02x%02x%02x:%02x..%02x/%x"
// read by the C scanf rules of the same formats (leading white space per field, what follows
// the last field ignored). A text with a field missing or out of range (an address byte above
// 255, an IPv6 group above ffff, a port or socket above 65535, any negative number) is refused
// with -2, never stored wrapped; the address kinds clear themselves first, and a UDP address
// whose port is refused keeps the address bytes it read.
//
// Index forms: a byte buffer is its length (left out when implied) and then one sub-identifier
// per byte; the UDP and IPX addresses are preceded by their transport domain, 1 and 5.

#include "devcomm/snmp/CPmsValueBase.h"

class CPmsOctetString : public CPmsValueBase
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override;
    int get_type() const override { return m_tag; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    int write_text(CPmcByteString* out) const override;
    // The characters as bytes; a null text empties the string.
    int set_text(const char* text) override;
    const unsigned char* get_bytes(size_t* length, int* status) const override;
    // Null data empties the string.
    int set_bytes(const void* data, size_t length) override;
    size_t length() const override { return m_length; }
    size_t index_length(bool implied) const override;
    unsigned element(size_t index, int* status) const override;
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;
    int initialize() override;
    bool has_index_form() const override { return true; }

    // Bytes of storage owned; for the tests of the growth rule.
    size_t capacity() const { return m_capacity; }

protected:
    CPmsOctetString(int tag, size_t fixedSize) : m_tag(tag), m_fixedSize(fixedSize) {}
    ~CPmsOctetString() override;

    // Replaces the content; length 0 keeps the storage. 0 or -3 (content unchanged).
    int CopyBytes(const unsigned char* bytes, size_t length);
    // Makes room for `length` bytes by the growth rule. 0 or -3.
    int Reserve(size_t length);
    // Reads `count` bytes of an index from sub-identifier `first` on, each 0-255.
    int ReadIndexBytes(const IPmsOid* index, size_t first, size_t count);
    // Appends `prefix` (when not null) and the bytes as sub-identifiers, after checking that
    // everything fits.
    int AppendIndexBytes(IPmsOid* oid, const unsigned* prefix, size_t prefixCount) const;

    unsigned char* m_data = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
    int m_tag;
    size_t m_fixedSize; // 0 for the variable-length kinds

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsOctetString() : CPmsOctetString(0x04, 0) {}
};

// Opaque: an OCTET STRING of its own tag, visited as one.
class CPmsOpaque final : public CPmsOctetString
{
public:
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsOpaque() : CPmsOctetString(0x44, 0) {}
};

// The four bytes of an IPv4 address; as a number, bytes 0-3 high byte first.
class CPmsIpAddress final : public CPmsOctetString
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    unsigned get_uint32(int* status) const override;
    int set_uint32(unsigned value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    int set_bytes(const void* data, size_t length) override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsIpAddress() : CPmsOctetString(0x40, 4) {}
};

class CPmsIpv6Address final : public CPmsOctetString
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    int set_bytes(const void* data, size_t length) override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsIpv6Address() : CPmsOctetString(0x48, 16) {}
};

// An IPv4 address in bytes 0-3 and a port in bytes 4-5, high byte first.
class CPmsUdpAddress final : public CPmsOctetString
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    unsigned get_uint32(int* status) const override;
    int set_uint32(unsigned value) override;
    unsigned short get_uint16(int* status) const override;
    int set_uint16(unsigned short value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    int set_bytes(const void* data, size_t length) override;
    size_t index_length(bool implied) const override;
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsUdpAddress() : CPmsOctetString(0xFF02, 6) {}
};

// A network number in bytes 0-3, a node in bytes 4-9 and a socket in bytes 10-11, high byte
// first.
class CPmsIpxAddress final : public CPmsOctetString
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    unsigned short get_uint16(int* status) const override;
    int set_uint16(unsigned short value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    int set_bytes(const void* data, size_t length) override;
    size_t index_length(bool implied) const override;
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsIpxAddress() : CPmsOctetString(0xFF03, 12) {}
};
