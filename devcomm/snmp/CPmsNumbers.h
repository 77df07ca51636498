#pragma once
// The number kinds of SNMP value: INTEGER, the Gauge32 family (Gauge32, Counter32, TimeTicks),
// Counter64, NULL and the SNMPv2 exception values.
//
// Text forms: INTEGER in signed decimal, the Gauge32 family in unsigned decimal, Counter64 in
// unsigned decimal of its 64 bits. Reading takes a decimal field by the C scanf rules (leading
// white space, an optional sign, digits; what follows the digits is ignored) and refuses a text
// without digits or with a number outside the kind's range (-2), so a text never stores a
// wrapped value. Index form: the number as one sub-identifier (an INTEGER's 32 bits taken as
// unsigned); Counter64, NULL and the exception values have none (-5).

#include "devcomm/snmp/CPmsValueBase.h"

class CPmsInteger final : public CPmsValueBase
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override { m_value = 0; }
    int get_type() const override { return 0x02; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    int get_int32(int* status) const override;
    int set_int32(int value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    size_t length() const override { return 1; }
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;
    bool has_index_form() const override { return true; }

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsInteger() = default;
    int m_value = 0;
};

// Gauge32; Counter32 and TimeTicks differ from it only in tag, query id and visit.
class CPmsGauge32 : public CPmsValueBase
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override { m_value = 0; }
    int get_type() const override { return m_tag; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    unsigned get_uint32(int* status) const override;
    int set_uint32(unsigned value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    size_t length() const override { return 1; }
    int append_index(IPmsOid* oid, bool implied) const override;
    int read_from_index(const IPmsOid* index, bool implied, size_t count) override;
    CPmsValueBase* make_empty() const override;
    bool has_index_form() const override { return true; }

protected:
    explicit CPmsGauge32(int tag) : m_tag(tag) {}

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsGauge32() : m_tag(0x42) {}
    int m_tag;
    unsigned m_value = 0;
};

class CPmsCounter32 final : public CPmsGauge32
{
public:
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsCounter32() : CPmsGauge32(0x41) {}
};

class CPmsTimeTicks final : public CPmsGauge32
{
public:
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsTimeTicks() : CPmsGauge32(0x43) {}
};

class CPmsCounter64 final : public CPmsValueBase
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override { m_high = m_low = 0; }
    int get_type() const override { return 0x46; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    // The low word.
    unsigned get_uint32(int* status) const override;
    unsigned get_high32(int* status) const override;
    unsigned get_low32(int* status) const override;
    // low = value, high = 0.
    int set_uint32(unsigned value) override;
    int set_high32(unsigned value) override;
    int set_low32(unsigned value) override;
    int write_text(CPmcByteString* out) const override;
    int set_text(const char* text) override;
    size_t length() const override { return 1; }
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsCounter64() = default;
    unsigned m_high = 0;
    unsigned m_low = 0;
};

// A NULL holds nothing, so every NULL value of the process is one shared object whose
// `destroy` does nothing: the request bindings and the NULLs of an answer cost no memory.
class CPmsNull final : public CPmsValueBase
{
public:
    // The one NULL value; never fails.
    static CPmsNull* shared();

    void destroy() override {}
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override {}
    int get_type() const override { return 0x05; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    CPmsValueBase* make_empty() const override;

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsNull() = default;
};

// noSuchObject (0x80), noSuchInstance (0x81) and endOfMibView (0x82): the value holds its tag.
class CPmsExceptionValue final : public CPmsValueBase
{
public:
    int accept(IPmsValueVisitor* visitor) override;
    int assign(const IPmsValue* other) override;
    void clear() override {}
    int get_type() const override { return m_tag; }
    bool equals(const IPmsValue* other) const override;
    void query_interface(unsigned id, void** out) const override;
    CPmsValueBase* make_empty() const override;

    void set_tag(int tag) { m_tag = tag; }

private:
    template <class T> friend T* pms_make_value(int* status);
    CPmsExceptionValue() = default;
    int m_tag = 0x80;
};
