#pragma once
// The common base of every SNMP value kind: the default of every operation.

#include "devcomm/snmp/IPmsValue.h"

#include <new>

// Each kind derives from this base (directly or through its family) and overrides what it has.
// The defaults: `accept` -5; `clone` makes a new value of the same kind through `make_empty`
// and `assign`; `to_text` and `to_bytes` fill a new byte string through `write_text` and
// `write_bytes`; `set_text_string` and `set_bytes_string` pass the string's data on; the index
// operations -5 (`index_length` the `length`); every getter and setter a kind lacks -5 with its
// failure value. `query_interface` answers kValue and kBase here; kinds add their own ids.
//
// Values are made through the creation functions (pms_create.h) and ended with `destroy`.
class CPmsValueBase : public virtual IPmsValue
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    void destroy() override;
    IPmsValue* clone(int* status) const override;
    IPmsOid* get_oid() override;
    void query_interface(unsigned id, void** out) const override;
    bool is_valid() const override;
    int get_int32(int* status) const override;
    unsigned get_uint32(int* status) const override;
    CPmcByteString* to_text(int* status) const override;
    int write_text(CPmcByteString* out) const override;
    const unsigned char* get_bytes(size_t* length, int* status) const override;
    CPmcByteString* to_bytes(int* status) const override;
    int write_bytes(CPmcByteString* out) const override;
    unsigned short get_uint16(int* status) const override;
    unsigned get_high32(int* status) const override;
    unsigned get_low32(int* status) const override;
    int set_int32(int value) override;
    int set_uint32(unsigned value) override;
    int set_text(const char* text) override;
    int set_text_string(const CPmcByteString* text) override;
    int set_bytes(const void* data, size_t length) override;
    int set_bytes_string(const CPmcByteString* bytes) override;
    int set_uint16(unsigned short value) override;
    int set_high32(unsigned value) override;
    int set_low32(unsigned value) override;
    size_t length() const override;
    size_t index_length(bool implied) const override;
    unsigned element(size_t index, int* status) const override;
    int append_index(IPmsOid* oid, bool implied) const override;
    int set_oid_to_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;

    // A new value of this kind in its initial state (fixed-size kinds filled with zero bytes),
    // or null when memory runs out.
    virtual CPmsValueBase* make_empty() const = 0;
    // What makes a new value usable: fixed-size kinds grow their buffer here. 0 or -3.
    virtual int initialize() { return 0; }
    // True for the kinds that have an index form (numbers, byte buffers, OIDs).
    virtual bool has_index_form() const { return false; }

protected:
    CPmsValueBase() = default;
    CPmsValueBase(const CPmsValueBase&) = delete;
    CPmsValueBase& operator=(const CPmsValueBase&) = delete;
    virtual ~CPmsValueBase() = default;

    // Writes `status` through a status pointer that may be null.
    static void Report(int* status, int value)
    {
        if (status) *status = value;
    }
    // True when appending `count` sub-identifiers keeps `oid` within kPmsMaxOidLength.
    static bool IndexFits(const IPmsOid* oid, size_t count);
};

// Makes a value of kind T through `new (std::nothrow)` and `initialize`; null on failure with
// the status reported. The kinds' constructors are private and befriend this maker, so values
// are made only by it (and so by the creation functions).
template <class T> T* pms_make_value(int* status)
{
    T* value = new (std::nothrow) T;
    if (!value) {
        if (status) *status = -3;
        return nullptr;
    }
    const int initialized = value->initialize();
    if (initialized != 0) {
        value->destroy();
        if (status) *status = initialized;
        return nullptr;
    }
    if (status) *status = 0;
    return value;
}
