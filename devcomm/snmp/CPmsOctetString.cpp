/*
 * Holds OCTET STRING and the kinds built on it in one owned byte buffer; an address is the same
 * buffer with a fixed size, and its methods map the bytes to text, numbers and index form.
 * initialize must succeed before an address is used, because the address methods index the buffer
 * directly. Address indexes are read into a local array first, so a half-read address is not
 * stored. Each append_index has a read_from_index that expects the same leading numbers, and the
 * two must stay in step.
 */
#include "devcomm/snmp/CPmsOctetString.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsOid.h"
#include "devcomm/snmp/pms_text_scan.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

const CPmsOctetString* BytesOf(const IPmsValue* value)
{
    // Starts as null, so a query that writes nothing gives null. The query for 0x04 hands out a
    // CPmsOctetString pointer as void, which is why the cast back must name exactly that type.
    void* part = nullptr;
    value->query_interface(NPmsValueId::of_tag(0x04), &part);
    return static_cast<const CPmsOctetString*>(part);
}

int WriteFormatted(CPmcByteString* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WriteFormatted(CPmcByteString* out, const char* format, ...)
{
    if (!out) return NPmcStatus::kBadArgument;
    // The longest text written is an IPv6 address of eight groups of four digits and seven colons,
    // 39 characters.
    char text[96];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return NPmcStatus::kBadArgument;
    return out->set(text, static_cast<size_t>(n));
}

// Reads `count` "%d" fields of 0..255 separated by `separator` into `bytes`.
bool ReadDottedBytes(NPmsTextScan::CScanner& scan, unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        NPmsTextScan::CNumber n;
        if (i > 0 && !scan.literal('.')) return false;
        if (!scan.decimal(n) || !n.in_range(0, 255)) return false;
        bytes[i] = static_cast<unsigned char>(n.magnitude);
    }
    return true;
}

void PutBigEndian(unsigned char* at, unsigned value, size_t bytes)
{
    // The top byte goes first and bits above the given width are dropped: 161 in two bytes gives
    // 0x00 0xA1.
    for (size_t i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

unsigned GetBigEndian(const unsigned char* at, size_t bytes)
{
    unsigned value = 0;
    for (size_t i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

} // namespace

// OCTET STRING and the family's shared buffer

CPmsOctetString::~CPmsOctetString()
{
    delete[] m_data;
}

int CPmsOctetString::Reserve(size_t length)
{
    if (length <= m_capacity) return NPmcStatus::kOk;
    // Keeps the rounding below from wrapping around. Capacities are multiples of 128 and always
    // larger than the length: 127 gives 128, 128 gives 256 and 300 gives 384.
    if (length > static_cast<size_t>(-1) - 128) return NPmcStatus::kNoMemory;
    const size_t capacity = (length / 128 + 1) * 128;
    unsigned char* data = new (std::nothrow) unsigned char[capacity];
    if (!data) return NPmcStatus::kNoMemory;
    // The old content moves along before its buffer is freed; m_length itself does not change
    // here.
    if (m_length) std::memcpy(data, m_data, m_length);
    delete[] m_data;
    m_data = data;
    m_capacity = capacity;
    return NPmcStatus::kOk;
}

int CPmsOctetString::CopyBytes(const unsigned char* bytes, size_t length)
{
    // Returns before bytes is looked at, so a null pointer is allowed with length 0. The buffer is
    // kept for later use.
    if (length == 0) {
        m_length = 0;
        return NPmcStatus::kOk;
    }
    // The value's own content, whole or cut to a prefix, is already in place; this covers
    // assigning a value to itself.
    if (bytes == m_data && length <= m_length) {
        m_length = length;
        return NPmcStatus::kOk;
    }
    if (length > m_capacity) {
        // A new buffer, so that `bytes` may point into the old one.
        const size_t capacity = (length / 128 + 1) * 128;
        if (length > static_cast<size_t>(-1) - 128) return NPmcStatus::kNoMemory;
        unsigned char* data = new (std::nothrow) unsigned char[capacity];
        if (!data) return NPmcStatus::kNoMemory;
        std::memcpy(data, bytes, length);
        delete[] m_data;
        m_data = data;
        m_capacity = capacity;
    } else {
        // The source may be a later part of this same buffer, so the regions can overlap and
        // memcpy would not do.
        std::memmove(m_data, bytes, length);
    }
    m_length = length;
    return NPmcStatus::kOk;
}

int CPmsOctetString::initialize()
{
    // A fixed size of 0 marks a value of variable length, which needs no buffer until it has
    // content. The others get their full length at once, with zeroed bytes.
    if (m_fixedSize == 0) return NPmcStatus::kOk;
    const int reserved = Reserve(m_fixedSize);
    if (reserved != NPmcStatus::kOk) return reserved;
    std::memset(m_data, 0, m_fixedSize);
    m_length = m_fixedSize;
    return NPmcStatus::kOk;
}

int CPmsOctetString::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_octet_string(this) : NPmcStatus::kBadArgument;
}

int CPmsOctetString::assign(const IPmsValue* other)
{
    if (!other || other->get_type() != get_type()) return NPmcStatus::kBadArgument;
    const CPmsOctetString* bytes = BytesOf(other);
    if (!bytes) return NPmcStatus::kBadArgument;
    return CopyBytes(bytes->m_data, bytes->m_length);
}

void CPmsOctetString::clear()
{
    // A variable value becomes empty but keeps its buffer. A fixed-size one keeps its length and
    // has its bytes zeroed, so the address methods can still index all of them.
    if (m_fixedSize == 0)
        m_length = 0;
    else if (m_data)
        std::memset(m_data, 0, m_length);
}

bool CPmsOctetString::equals(const IPmsValue* other) const
{
    if (!other || other->get_type() != get_type()) return false;
    const CPmsOctetString* bytes = BytesOf(other);
    // Length 0 is settled without memcmp, since an empty value may have no buffer.
    return bytes && bytes->m_length == m_length &&
           (m_length == 0 || std::memcmp(bytes->m_data, m_data, m_length) == 0);
}

void CPmsOctetString::query_interface(unsigned id, void** out) const
{
    // A derived kind answers to 0x04 as well as to its own tag; BytesOf relies on this to reach
    // its bytes.
    if (out && (id == NPmsValueId::of_tag(m_tag) || id == NPmsValueId::of_tag(0x04))) {
        *out = const_cast<CPmsOctetString*>(this);
    } else {
        CPmsValueBase::query_interface(id, out);
    }
}

int CPmsOctetString::write_text(CPmcByteString* out) const
{
    if (!out) return NPmcStatus::kBadArgument;
    return out->set(m_data, m_length);
}

int CPmsOctetString::set_text(const char* text)
{
    // A null text empties the value. The length comes from strlen, so content with zero bytes
    // inside has to go through set_bytes.
    return CopyBytes(reinterpret_cast<const unsigned char*>(text), text ? std::strlen(text) : 0);
}

// Hands out the value's own buffer, not a copy, so the pointer is good only until the value is
// destroyed or its buffer is replaced. An empty value may give null with status kOk.
const unsigned char* CPmsOctetString::get_bytes(size_t* length, int* status) const
{
    if (!length) {
        Report(status, NPmcStatus::kBadArgument);
        return nullptr;
    }
    *length = m_length;
    Report(status, NPmcStatus::kOk);
    return m_data;
}

int CPmsOctetString::set_bytes(const void* data, size_t length)
{
    return CopyBytes(static_cast<const unsigned char*>(data), data ? length : 0);
}

size_t CPmsOctetString::index_length(bool implied) const
{
    return implied ? m_length : m_length + 1;
}

unsigned CPmsOctetString::element(size_t index, int* status) const
{
    if (index >= m_length) {
        Report(status, NPmcStatus::kBadArgument);
        // No byte can have this value, so it marks the failure even for a caller that passes no
        // status.
        return 0xFFFFFFFFu;
    }
    Report(status, NPmcStatus::kOk);
    return m_data[index];
}

int CPmsOctetString::AppendIndexBytes(IPmsOid* oid, const unsigned* prefix, size_t prefixCount) const
{
    if (!oid) return NPmcStatus::kBadArgument;
    // Room for prefix and content is checked together, so an index that is too long is refused
    // before the first append.
    if (!IndexFits(oid, prefixCount + m_length)) return NPmcStatus::kBadArgument;
    for (size_t i = 0; i < prefixCount; ++i) {
        const int status = oid->append_sub_id(prefix[i]);
        if (status != NPmcStatus::kOk) return status;
    }
    for (size_t i = 0; i < m_length; ++i) {
        const int status = oid->append_sub_id(m_data[i]);
        if (status != NPmcStatus::kOk) return status;
    }
    return NPmcStatus::kOk;
}

int CPmsOctetString::append_index(IPmsOid* oid, bool implied) const
{
    const unsigned length = static_cast<unsigned>(m_length);
    if (!implied && m_length > 0xFFFFFFFFu) return NPmcStatus::kBadArgument;
    return AppendIndexBytes(oid, &length, implied ? 0 : 1);
}

int CPmsOctetString::ReadIndexBytes(const IPmsOid* index, size_t first, size_t count)
{
    if (m_fixedSize == 0) {
        const int reserved = Reserve(count);
        if (reserved != NPmcStatus::kOk) return reserved;
    }
    for (size_t i = 0; i < count; ++i) {
        int status = NPmcStatus::kOk;
        const unsigned v = index->element(first + i, &status);
        if (status != NPmcStatus::kOk) return status;
        if (v > 255) return NPmcStatus::kBadIndex;
        m_data[i] = static_cast<unsigned char>(v);
        // The length grows with each stored byte, so after a bad sub-identifier a variable value
        // holds the bytes read before it. A fixed-size value keeps its length.
        if (m_fixedSize == 0) m_length = i + 1;
    }
    return NPmcStatus::kOk;
}

int CPmsOctetString::read_from_index(const IPmsOid* index, bool implied, size_t count)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    const size_t available = index->length();
    if (implied) {
        // An implied index carries no length, so the content is count sub-identifiers, or the
        // whole index when count is kPmsAll or too large.
        const size_t n = count == kPmsAll || count >= available ? available : count;
        return ReadIndexBytes(index, 0, n);
    }
    int status = NPmcStatus::kOk;
    const unsigned announced = index->element(0, &status);
    if (status != NPmcStatus::kOk) return status;
    // Tested before ReadIndexBytes reserves memory, so a huge announced length in a short index
    // causes no allocation.
    if (announced > available) return NPmcStatus::kBadIndex;
    return ReadIndexBytes(index, 1, announced);
}

CPmsValueBase* CPmsOctetString::make_empty() const
{
    return pms_make_value<CPmsOctetString>(nullptr);
}
CPmsValueBase* CPmsOpaque::make_empty() const
{
    return pms_make_value<CPmsOpaque>(nullptr);
}

// Reads the fixed number of index bytes of an address kind from `first` on; -401 when the index
// is too short or a sub-identifier is not a byte.
static int ReadFixedIndex(const IPmsOid* index, size_t first, size_t size, unsigned char* bytes)
{
    // The first test keeps the unsigned subtraction from wrapping when the index is shorter than
    // first.
    if (index->length() < first || index->length() - first < size) return NPmcStatus::kBadIndex;
    for (size_t i = 0; i < size; ++i) {
        int status = NPmcStatus::kOk;
        const unsigned v = index->element(first + i, &status);
        if (status != NPmcStatus::kOk) return status;
        if (v > 255) return NPmcStatus::kBadIndex;
        bytes[i] = static_cast<unsigned char>(v);
    }
    return NPmcStatus::kOk;
}

// Checks that sub-identifier `at` of the index is `expected`.
static int ExpectIndexNumber(const IPmsOid* index, size_t at, unsigned expected)
{
    int status = NPmcStatus::kOk;
    const unsigned v = index->element(at, &status);
    if (status != NPmcStatus::kOk) return status;
    return v == expected ? NPmcStatus::kOk : NPmcStatus::kBadIndex;
}

// Reads an address of `size` bytes from an index: after its length (`size`) unless implied;
// the value is left untouched when the index does not hold one.
static int ReadAddressIndex(const IPmsOid* index, bool implied, size_t size, unsigned char* value)
{
    if (!implied) {
        const int status = ExpectIndexNumber(index, 0, static_cast<unsigned>(size));
        if (status != NPmcStatus::kOk) return status;
    }
    // Sized for the largest caller, the 16 bytes of an IPv6 address.
    unsigned char bytes[16];
    if (size > sizeof bytes) return NPmcStatus::kBadArgument;
    const int status = ReadFixedIndex(index, implied ? 0 : 1, size, bytes);
    if (status == NPmcStatus::kOk) std::memcpy(value, bytes, size);
    return status;
}

// IpAddress

int CPmsIpAddress::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_ip_address(this) : NPmcStatus::kBadArgument;
}

unsigned CPmsIpAddress::get_uint32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    // The first byte is the highest whatever the machine's byte order: bytes 1, 2, 3, 4 give
    // 0x01020304.
    return GetBigEndian(m_data, 4);
}

int CPmsIpAddress::set_uint32(unsigned value)
{
    PutBigEndian(m_data, value, 4);
    return NPmcStatus::kOk;
}

int CPmsIpAddress::write_text(CPmcByteString* out) const
{
    return WriteFormatted(out, "%d.%d.%d.%d", m_data[0], m_data[1], m_data[2], m_data[3]);
}

int CPmsIpAddress::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    // Cleared before parsing, so a refused text leaves four zero bytes and not the earlier
    // address.
    clear();
    NPmsTextScan::CScanner scan(text);
    unsigned char bytes[4];
    if (!ReadDottedBytes(scan, bytes, 4)) return NPmcStatus::kBadArgument;
    std::memcpy(m_data, bytes, 4);
    return NPmcStatus::kOk;
}

int CPmsIpAddress::set_bytes(const void* data, size_t length)
{
    // The exact length is demanded because CopyBytes would otherwise change the length of a
    // fixed-size value.
    if (!data || length != 4) return NPmcStatus::kBadArgument;
    return CopyBytes(static_cast<const unsigned char*>(data), 4);
}

int CPmsIpAddress::read_from_index(const IPmsOid* index, bool implied, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    return ReadAddressIndex(index, implied, 4, m_data);
}

CPmsValueBase* CPmsIpAddress::make_empty() const
{
    return pms_make_value<CPmsIpAddress>(nullptr);
}

// IPv6 address

int CPmsIpv6Address::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_ipv6_address(this) : NPmcStatus::kBadArgument;
}

int CPmsIpv6Address::write_text(CPmcByteString* out) const
{
    unsigned g[8];
    // Each group is two bytes. Groups print without leading zeros, and a run of zero groups is
    // written out in full.
    for (int i = 0; i < 8; ++i) g[i] = GetBigEndian(m_data + 2 * i, 2);
    return WriteFormatted(out, "%x:%x:%x:%x:%x:%x:%x:%x", g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7]);
}

int CPmsIpv6Address::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    clear();
    NPmsTextScan::CScanner scan(text);
    unsigned char bytes[16];
    // All eight groups must be present, so the short form with a double colon is refused. The
    // value then stays all zero, as bytes is copied only after the last group.
    for (size_t i = 0; i < 8; ++i) {
        NPmsTextScan::CNumber n;
        if (i > 0 && !scan.literal(':')) return NPmcStatus::kBadArgument;
        if (!scan.hex(n) || !n.in_range(0, 0xFFFF)) return NPmcStatus::kBadArgument;
        PutBigEndian(bytes + 2 * i, static_cast<unsigned>(n.magnitude), 2);
    }
    std::memcpy(m_data, bytes, 16);
    return NPmcStatus::kOk;
}

int CPmsIpv6Address::set_bytes(const void* data, size_t length)
{
    if (!data || length != 16) return NPmcStatus::kBadArgument;
    return CopyBytes(static_cast<const unsigned char*>(data), 16);
}

int CPmsIpv6Address::read_from_index(const IPmsOid* index, bool implied, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    return ReadAddressIndex(index, implied, 16, m_data);
}

CPmsValueBase* CPmsIpv6Address::make_empty() const
{
    return pms_make_value<CPmsIpv6Address>(nullptr);
}

// UDP address

int CPmsUdpAddress::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_udp_address(this) : NPmcStatus::kBadArgument;
}

unsigned CPmsUdpAddress::get_uint32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return GetBigEndian(m_data, 4);
}

int CPmsUdpAddress::set_uint32(unsigned value)
{
    // Writes bytes 0 to 3 only; the port in bytes 4 and 5 stays as it was.
    PutBigEndian(m_data, value, 4);
    return NPmcStatus::kOk;
}

unsigned short CPmsUdpAddress::get_uint16(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return static_cast<unsigned short>(GetBigEndian(m_data + 4, 2));
}

int CPmsUdpAddress::set_uint16(unsigned short value)
{
    PutBigEndian(m_data + 4, value, 2);
    return NPmcStatus::kOk;
}

int CPmsUdpAddress::write_text(CPmcByteString* out) const
{
    return WriteFormatted(out, "%d.%d.%d.%d/%d", m_data[0], m_data[1], m_data[2], m_data[3],
                          static_cast<int>(GetBigEndian(m_data + 4, 2)));
}

int CPmsUdpAddress::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    clear();
    NPmsTextScan::CScanner scan(text);
    unsigned char bytes[4];
    if (!ReadDottedBytes(scan, bytes, 4)) return NPmcStatus::kBadArgument;
    // Stored before the port is read: when the port is absent or above 65535 the call fails with
    // the new address in place and port 0 from the clear.
    std::memcpy(m_data, bytes, 4);
    NPmsTextScan::CNumber port;
    if (!scan.literal('/') || !scan.decimal(port) || !port.in_range(0, 0xFFFF))
        return NPmcStatus::kBadArgument;
    PutBigEndian(m_data + 4, static_cast<unsigned>(port.magnitude), 2);
    return NPmcStatus::kOk;
}

int CPmsUdpAddress::set_bytes(const void* data, size_t length)
{
    if (!data || length != 6) return NPmcStatus::kBadArgument;
    return CopyBytes(static_cast<const unsigned char*>(data), 6);
}

size_t CPmsUdpAddress::index_length(bool implied) const
{
    // The leading 1 and six bytes make 7; the length adds one more unless implied.
    return implied ? 7 : 8;
}

int CPmsUdpAddress::append_index(IPmsOid* oid, bool implied) const
{
    // Implied drops the length 6 but keeps the leading 1, which read_from_index demands first.
    // Bytes 1, 2, 3, 4 with port 161 become 1.6.1.2.3.4.0.161, the port as its high and low byte.
    const unsigned prefix[2] = {1, 6};
    return AppendIndexBytes(oid, prefix, implied ? 1 : 2);
}

int CPmsUdpAddress::read_from_index(const IPmsOid* index, bool implied, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    int status = ExpectIndexNumber(index, 0, 1);
    if (status == NPmcStatus::kOk && !implied) status = ExpectIndexNumber(index, 1, 6);
    if (status != NPmcStatus::kOk) return status;
    unsigned char bytes[6];
    // The address bytes start after the leading 1, and after the length too unless implied.
    status = ReadFixedIndex(index, implied ? 1 : 2, 6, bytes);
    if (status == NPmcStatus::kOk) std::memcpy(m_data, bytes, 6);
    return status;
}

CPmsValueBase* CPmsUdpAddress::make_empty() const
{
    return pms_make_value<CPmsUdpAddress>(nullptr);
}

// IPX address

int CPmsIpxAddress::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_ipx_address(this) : NPmcStatus::kBadArgument;
}

unsigned short CPmsIpxAddress::get_uint16(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return static_cast<unsigned short>(GetBigEndian(m_data + 10, 2));
}

int CPmsIpxAddress::set_uint16(unsigned short value)
{
    PutBigEndian(m_data + 10, value, 2);
    return NPmcStatus::kOk;
}

int CPmsIpxAddress::write_text(CPmcByteString* out) const
{
    // Four bytes, a colon, six bytes, a slash and the socket number from bytes 10 and 11. The ten
    // bytes are padded to two digits because set_text reads them back in pairs; the socket is not
    // padded, so 0x0451 prints as 451.
    const unsigned char* b = m_data;
    return WriteFormatted(out, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x/%x", b[0], b[1], b[2], b[3], b[4],
                          b[5], b[6], b[7], b[8], b[9], GetBigEndian(b + 10, 2));
}

int CPmsIpxAddress::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    clear();
    NPmsTextScan::CScanner scan(text);
    unsigned char bytes[12];
    for (size_t i = 0; i < 10; ++i) {
        NPmsTextScan::CNumber n;
        if (i == 4 && !scan.literal(':')) return NPmcStatus::kBadArgument;
        // Limited to two digits, because the bytes follow each other without a separator; only the
        // fifth has a colon before it.
        if (!scan.hex(n, 2) || !n.in_range(0, 255)) return NPmcStatus::kBadArgument;
        bytes[i] = static_cast<unsigned char>(n.magnitude);
    }
    NPmsTextScan::CNumber socket;
    if (!scan.literal('/') || !scan.hex(socket) || !socket.in_range(0, 0xFFFF))
        return NPmcStatus::kBadArgument;
    PutBigEndian(bytes + 10, static_cast<unsigned>(socket.magnitude), 2);
    std::memcpy(m_data, bytes, 12);
    return NPmcStatus::kOk;
}

int CPmsIpxAddress::set_bytes(const void* data, size_t length)
{
    if (!data || length != 12) return NPmcStatus::kBadArgument;
    return CopyBytes(static_cast<const unsigned char*>(data), 12);
}

size_t CPmsIpxAddress::index_length(bool implied) const
{
    return implied ? 13 : 14;
}

int CPmsIpxAddress::append_index(IPmsOid* oid, bool implied) const
{
    // The same form as the UDP address with its own two numbers; index_length and read_from_index
    // depend on them and must change with them.
    const unsigned prefix[2] = {5, 12};
    return AppendIndexBytes(oid, prefix, implied ? 1 : 2);
}

int CPmsIpxAddress::read_from_index(const IPmsOid* index, bool implied, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    int status = ExpectIndexNumber(index, 0, 5);
    if (status == NPmcStatus::kOk && !implied) status = ExpectIndexNumber(index, 1, 12);
    if (status != NPmcStatus::kOk) return status;
    unsigned char bytes[12];
    status = ReadFixedIndex(index, implied ? 1 : 2, 12, bytes);
    // Copied only when all twelve are bytes; otherwise the value stays zero from the clear above.
    if (status == NPmcStatus::kOk) std::memcpy(m_data, bytes, 12);
    return status;
}

CPmsValueBase* CPmsIpxAddress::make_empty() const
{
    return pms_make_value<CPmsIpxAddress>(nullptr);
}
