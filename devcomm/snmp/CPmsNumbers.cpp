/*
 * Implements the SNMP number values on one pattern: a visitor is sent to the method of the value's
 * kind, assign and equals accept only a value of the same type, and text is range-checked before
 * it is stored. The 32-bit kinds share the helpers below for reading, printing and index form,
 * while Counter64 keeps two words and joins them for printing. A refused text leaves the old
 * number in place, but reading from an index clears first, so a failed read leaves 0.
 */
#include "devcomm/snmp/CPmsNumbers.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsOid.h"
#include "devcomm/snmp/pms_text_scan.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Reads one decimal field of a text by the C scanf rules into [low, high].
bool ReadDecimal(const char* text, int64_t low, uint64_t high, int64_t& value)
{
    NPmsTextScan::CScanner scan(text);
    NPmsTextScan::CNumber n;
    // The range is tested on the scanned number before it is converted, so for a Gauge32
    // 4294967295 passes and 4294967296 is refused.
    if (!scan.decimal(n) || !n.in_range(low, high)) return false;
    value = n.as_signed();
    return true;
}

int WriteNumber(CPmcByteString* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WriteNumber(CPmcByteString* out, const char* format, ...)
{
    if (!out) return NPmcStatus::kBadArgument;
    // The longest number printed is a Counter64 of 20 digits, which fits with its terminator.
    // vsnprintf returns the length it wanted, so a text that did not fit would be refused below
    // and not stored cut.
    char text[32];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (n < 0 || static_cast<size_t>(n) >= sizeof text) return NPmcStatus::kBadArgument;
    return out->set(text, static_cast<size_t>(n));
}

// The one sub-identifier of a number kind's index form.
int AppendNumberIndex(IPmsOid* oid, unsigned value, bool (*fits)(const IPmsOid*, size_t))
{
    if (!oid) return NPmcStatus::kBadArgument;
    // Room is checked before the append, so a refused number leaves the identifier as it was.
    if (!fits(oid, 1)) return NPmcStatus::kBadArgument;
    return oid->append_sub_id(value);
}

} // namespace

// INTEGER

int CPmsInteger::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_integer(this) : NPmcStatus::kBadArgument;
}

int CPmsInteger::assign(const IPmsValue* other)
{
    if (!other || other->get_type() != get_type()) return NPmcStatus::kBadArgument;
    m_value = other->get_int32(nullptr);
    return NPmcStatus::kOk;
}

bool CPmsInteger::equals(const IPmsValue* other) const
{
    return other && other->get_type() == get_type() && other->get_int32(nullptr) == m_value;
}

void CPmsInteger::query_interface(unsigned id, void** out) const
{
    if (out && id == NPmsValueId::of_tag(0x02))
        *out = const_cast<CPmsInteger*>(this);
    else
        CPmsValueBase::query_interface(id, out);
}

int CPmsInteger::get_int32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return m_value;
}

int CPmsInteger::set_int32(int value)
{
    m_value = value;
    return NPmcStatus::kOk;
}

int CPmsInteger::write_text(CPmcByteString* out) const
{
    return WriteNumber(out, "%d", m_value);
}

int CPmsInteger::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    int64_t value = 0;
    if (!ReadDecimal(text, INT32_MIN, INT32_MAX, value)) return NPmcStatus::kBadArgument;
    m_value = static_cast<int>(value);
    return NPmcStatus::kOk;
}

int CPmsInteger::append_index(IPmsOid* oid, bool) const
{
    // -1 goes into the index as 4294967295, and read_from_index casts it back to -1.
    return AppendNumberIndex(oid, static_cast<unsigned>(m_value), &IndexFits);
}

int CPmsInteger::read_from_index(const IPmsOid* index, bool, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    int status = NPmcStatus::kOk;
    const unsigned v = index->element(0, &status);
    if (status != NPmcStatus::kOk) return status;
    m_value = static_cast<int>(v);
    return NPmcStatus::kOk;
}

CPmsValueBase* CPmsInteger::make_empty() const
{
    return pms_make_value<CPmsInteger>(nullptr);
}

// Gauge32, Counter32, TimeTicks

int CPmsGauge32::accept(IPmsValueVisitor* visitor)
{
    if (!visitor) return NPmcStatus::kBadArgument;
    // The visit follows the stored tag, because Counter32 and TimeTicks inherit this method;
    // Gauge32, tag 0x42, takes the default.
    switch (m_tag) {
    case 0x41:
        return visitor->visit_counter32(this);
    case 0x43:
        return visitor->visit_time_ticks(this);
    default:
        return visitor->visit_gauge32(this);
    }
}

int CPmsGauge32::assign(const IPmsValue* other)
{
    // The type is the tag, so a Gauge32 refuses a Counter32 even though both keep their number in
    // this class.
    if (!other || other->get_type() != get_type()) return NPmcStatus::kBadArgument;
    m_value = other->get_uint32(nullptr);
    return NPmcStatus::kOk;
}

bool CPmsGauge32::equals(const IPmsValue* other) const
{
    return other && other->get_type() == get_type() && other->get_uint32(nullptr) == m_value;
}

void CPmsGauge32::query_interface(unsigned id, void** out) const
{
    // A Counter32 or TimeTicks answers to 0x42 as well as to its own tag; either way the pointer
    // handed out is a CPmsGauge32.
    if (out && (id == NPmsValueId::of_tag(m_tag) || id == NPmsValueId::of_tag(0x42))) {
        *out = const_cast<CPmsGauge32*>(this);
    } else {
        CPmsValueBase::query_interface(id, out);
    }
}

unsigned CPmsGauge32::get_uint32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return m_value;
}

int CPmsGauge32::set_uint32(unsigned value)
{
    m_value = value;
    return NPmcStatus::kOk;
}

int CPmsGauge32::write_text(CPmcByteString* out) const
{
    return WriteNumber(out, "%u", m_value);
}

int CPmsGauge32::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    int64_t value = 0;
    if (!ReadDecimal(text, 0, UINT32_MAX, value)) return NPmcStatus::kBadArgument;
    m_value = static_cast<unsigned>(value);
    return NPmcStatus::kOk;
}

int CPmsGauge32::append_index(IPmsOid* oid, bool) const
{
    return AppendNumberIndex(oid, m_value, &IndexFits);
}

int CPmsGauge32::read_from_index(const IPmsOid* index, bool, size_t)
{
    if (!index) return NPmcStatus::kBadArgument;
    clear();
    int status = NPmcStatus::kOk;
    const unsigned v = index->element(0, &status);
    if (status != NPmcStatus::kOk) return status;
    m_value = v;
    return NPmcStatus::kOk;
}

CPmsValueBase* CPmsGauge32::make_empty() const
{
    return pms_make_value<CPmsGauge32>(nullptr);
}
// Needed for the tag: with the inherited method an empty value made from a Counter32 would be a
// Gauge32.
CPmsValueBase* CPmsCounter32::make_empty() const
{
    return pms_make_value<CPmsCounter32>(nullptr);
}
CPmsValueBase* CPmsTimeTicks::make_empty() const
{
    return pms_make_value<CPmsTimeTicks>(nullptr);
}

// Counter64

int CPmsCounter64::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_counter64(this) : NPmcStatus::kBadArgument;
}

int CPmsCounter64::assign(const IPmsValue* other)
{
    if (!other || other->get_type() != get_type()) return NPmcStatus::kBadArgument;
    m_high = other->get_high32(nullptr);
    m_low = other->get_low32(nullptr);
    return NPmcStatus::kOk;
}

bool CPmsCounter64::equals(const IPmsValue* other) const
{
    return other && other->get_type() == get_type() && other->get_high32(nullptr) == m_high &&
           other->get_low32(nullptr) == m_low;
}

void CPmsCounter64::query_interface(unsigned id, void** out) const
{
    if (out && id == NPmsValueId::of_tag(0x46))
        *out = const_cast<CPmsCounter64*>(this);
    else
        CPmsValueBase::query_interface(id, out);
}

unsigned CPmsCounter64::get_uint32(int* status) const
{
    return get_low32(status);
}

unsigned CPmsCounter64::get_high32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return m_high;
}

unsigned CPmsCounter64::get_low32(int* status) const
{
    Report(status, NPmcStatus::kOk);
    return m_low;
}

int CPmsCounter64::set_uint32(unsigned value)
{
    m_high = 0;
    m_low = value;
    return NPmcStatus::kOk;
}

// Changes the upper half only. A full number needs both halves set; set_uint32 zeroes the upper
// one.
int CPmsCounter64::set_high32(unsigned value)
{
    m_high = value;
    return NPmcStatus::kOk;
}

int CPmsCounter64::set_low32(unsigned value)
{
    m_low = value;
    return NPmcStatus::kOk;
}

int CPmsCounter64::write_text(CPmcByteString* out) const
{
    // The widening must come before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    const uint64_t value = (static_cast<uint64_t>(m_high) << 32) | m_low;
    return WriteNumber(out, "%" PRIu64, value);
}

int CPmsCounter64::set_text(const char* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    // ReadDecimal does not serve here, as its signed result cannot hold numbers above INT64_MAX.
    // The lower bound 0 refuses negative numbers, so the magnitude is the whole value: 4294967301
    // splits into high 1 and low 5.
    NPmsTextScan::CScanner scan(text);
    NPmsTextScan::CNumber n;
    if (!scan.decimal(n) || !n.in_range(0, UINT64_MAX)) return NPmcStatus::kBadArgument;
    m_high = static_cast<unsigned>(n.magnitude >> 32);
    m_low = static_cast<unsigned>(n.magnitude & 0xFFFFFFFFu);
    return NPmcStatus::kOk;
}

CPmsValueBase* CPmsCounter64::make_empty() const
{
    return pms_make_value<CPmsCounter64>(nullptr);
}

// NULL

int CPmsNull::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_null(this) : NPmcStatus::kBadArgument;
}

int CPmsNull::assign(const IPmsValue* other)
{
    return other && other->get_type() == get_type() ? NPmcStatus::kOk : NPmcStatus::kBadArgument;
}

bool CPmsNull::equals(const IPmsValue* other) const
{
    return other && other->get_type() == get_type();
}

void CPmsNull::query_interface(unsigned id, void** out) const
{
    if (out && id == NPmsValueId::of_tag(0x05))
        *out = const_cast<CPmsNull*>(this);
    else
        CPmsValueBase::query_interface(id, out);
}

CPmsNull* CPmsNull::shared()
{
    // Built on the first call; the language makes this initialization run once even when several
    // threads arrive together.
    static CPmsNull value;
    return &value;
}

CPmsValueBase* CPmsNull::make_empty() const
{
    // Nothing is allocated, so this cannot return null, and the caller may destroy the result like
    // any other value.
    return shared();
}

// The exception values

int CPmsExceptionValue::accept(IPmsValueVisitor* visitor)
{
    return visitor ? visitor->visit_exception(this) : NPmcStatus::kBadArgument;
}

int CPmsExceptionValue::assign(const IPmsValue* other)
{
    // The type is the held tag, so a value with tag 0x80 refuses one with 0x81; set_tag is the way
    // to change it.
    if (!other || other->get_type() != get_type()) return NPmcStatus::kBadArgument;
    m_tag = other->get_type();
    return NPmcStatus::kOk;
}

bool CPmsExceptionValue::equals(const IPmsValue* other) const
{
    return other && other->get_type() == get_type();
}

void CPmsExceptionValue::query_interface(unsigned id, void** out) const
{
    // One id serves all three tags, so a caller still needs get_type to tell them apart.
    if (out && id == NPmsValueId::kException)
        *out = const_cast<CPmsExceptionValue*>(this);
    else
        CPmsValueBase::query_interface(id, out);
}

CPmsValueBase* CPmsExceptionValue::make_empty() const
{
    CPmsExceptionValue* value = pms_make_value<CPmsExceptionValue>(nullptr);
    // The constructor sets 0x80, so the tag has to be carried over separately.
    if (value) value->m_tag = m_tag;
    return value;
}
