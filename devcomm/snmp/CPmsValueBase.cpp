/*
 * Supplies default behaviour for SNMP values, so that a kind overrides just the operations it has.
 * Getters and setters refuse with kNotSupported, while composite operations are built on smaller
 * virtual ones: clone on make_empty and assign, to_text on write_text, to_bytes on write_bytes,
 * which in turn reads get_bytes. Overriding the small operation is therefore enough to make the
 * larger one work. Results go out through status pointers that may be null.
 */
#include "devcomm/snmp/CPmsValueBase.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcByteString.h"
#include "devcomm/snmp/IPmsOid.h"

int CPmsValueBase::accept(IPmsValueVisitor*)
{
    return NPmcStatus::kNotSupported;
}

void CPmsValueBase::destroy()
{
    delete this;
}

// Null means no copy was made, with the reason in status; a half-made copy is destroyed here. On
// success the caller owns the result and ends it with destroy.
IPmsValue* CPmsValueBase::clone(int* status) const
{
    CPmsValueBase* copy = make_empty();
    if (!copy) {
        Report(status, NPmcStatus::kNoMemory);
        return nullptr;
    }
    const int assigned = copy->assign(this);
    if (assigned != NPmcStatus::kOk) {
        copy->destroy();
        Report(status, assigned);
        return nullptr;
    }
    Report(status, NPmcStatus::kOk);
    return copy;
}

IPmsOid* CPmsValueBase::get_oid()
{
    return nullptr;
}

// The pointer is cast to the requested type before it becomes void*, because virtual inheritance
// can put IPmsValue at another address than this class. The caller must cast back to exactly that
// type. An unknown id writes null.
void CPmsValueBase::query_interface(unsigned id, void** out) const
{
    if (!out) return;
    if (id == NPmsValueId::kValue) {
        *out = const_cast<IPmsValue*>(static_cast<const IPmsValue*>(this));
    } else if (id == NPmsValueId::kBase) {
        *out = const_cast<CPmsValueBase*>(this);
    } else {
        *out = nullptr;
    }
}

bool CPmsValueBase::is_valid() const
{
    return true;
}

// -1 is also a legal INTEGER value, so only the status tells failure from a real -1.
int CPmsValueBase::get_int32(int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return -1;
}

unsigned CPmsValueBase::get_uint32(int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return 0xFFFFFFFFu;
}

// The string is returned even when write_text fails, so the caller must check status and still has
// a string to destroy. Null comes back only when memory runs out.
CPmcByteString* CPmsValueBase::to_text(int* status) const
{
    CPmcByteString* text = new (std::nothrow) CPmcByteString;
    if (!text) {
        Report(status, NPmcStatus::kNoMemory);
        return nullptr;
    }
    Report(status, write_text(text));
    return text;
}

int CPmsValueBase::write_text(CPmcByteString* out) const
{
    return out ? NPmcStatus::kNotSupported : NPmcStatus::kBadArgument;
}

const unsigned char* CPmsValueBase::get_bytes(size_t*, int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return nullptr;
}

CPmcByteString* CPmsValueBase::to_bytes(int* status) const
{
    CPmcByteString* bytes = new (std::nothrow) CPmcByteString;
    if (!bytes) {
        Report(status, NPmcStatus::kNoMemory);
        return nullptr;
    }
    Report(status, write_bytes(bytes));
    return bytes;
}

// The status from get_bytes decides, not the pointer, and nothing is written to the output string
// unless the read succeeded.
int CPmsValueBase::write_bytes(CPmcByteString* out) const
{
    if (!out) return NPmcStatus::kBadArgument;
    size_t length = 0;
    int status = NPmcStatus::kOk;
    const unsigned char* bytes = get_bytes(&length, &status);
    if (status != NPmcStatus::kOk) return status;
    return out->set(bytes, length);
}

unsigned short CPmsValueBase::get_uint16(int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return 0xFFFF;
}

unsigned CPmsValueBase::get_high32(int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return 0xFFFFFFFFu;
}

unsigned CPmsValueBase::get_low32(int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return 0xFFFFFFFFu;
}

int CPmsValueBase::set_int32(int)
{
    return NPmcStatus::kNotSupported;
}
int CPmsValueBase::set_uint32(unsigned)
{
    return NPmcStatus::kNotSupported;
}
int CPmsValueBase::set_text(const char*)
{
    return NPmcStatus::kNotSupported;
}

int CPmsValueBase::set_text_string(const CPmcByteString* text)
{
    if (!text) return NPmcStatus::kBadArgument;
    // An empty byte string has no data: it stands for the empty text.
    return set_text(text->data() ? text->data() : "");
}

int CPmsValueBase::set_bytes(const void*, size_t)
{
    return NPmcStatus::kNotSupported;
}

// The length travels with the data, so zero bytes inside survive, whereas set_text_string passes a
// plain C string that ends at the first one.
int CPmsValueBase::set_bytes_string(const CPmcByteString* bytes)
{
    if (!bytes) return NPmcStatus::kBadArgument;
    return set_bytes(bytes->data(), bytes->length());
}

int CPmsValueBase::set_uint16(unsigned short)
{
    return NPmcStatus::kNotSupported;
}
int CPmsValueBase::set_high32(unsigned)
{
    return NPmcStatus::kNotSupported;
}
int CPmsValueBase::set_low32(unsigned)
{
    return NPmcStatus::kNotSupported;
}
size_t CPmsValueBase::length() const
{
    return 0;
}
size_t CPmsValueBase::index_length(bool) const
{
    return length();
}

unsigned CPmsValueBase::element(size_t, int* status) const
{
    Report(status, NPmcStatus::kNotSupported);
    return 0xFFFFFFFFu;
}

int CPmsValueBase::append_index(IPmsOid*, bool) const
{
    return NPmcStatus::kNotSupported;
}

int CPmsValueBase::set_oid_to_index(IPmsOid* oid, bool implied) const
{
    // Kinds without an index form leave the OID as it is.
    if (!has_index_form()) return NPmcStatus::kNotSupported;
    if (!oid) return NPmcStatus::kBadArgument;
    // Cleared only after both checks, so a refused call leaves the OID intact. A failure inside
    // append_index comes after the old content is gone.
    oid->clear();
    return append_index(oid, implied);
}

int CPmsValueBase::read_from_index(const IPmsOid*, bool, size_t)
{
    return NPmcStatus::kNotSupported;
}

// Subtracting from the limit avoids the overflow that have + count could cause with a huge count.
// An OID already at the limit accepts only a count of 0.
bool CPmsValueBase::IndexFits(const IPmsOid* oid, size_t count)
{
    const size_t have = oid->length();
    return have <= kPmsMaxOidLength && count <= kPmsMaxOidLength - have;
}
