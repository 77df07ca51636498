#pragma once
// The variable binding of the SNMP object model.

#include "devcomm/snmp/IPmsVarBind.h"

// See IPmsVarBind. Made by pms_create_var_bind (or by the varbind list); its constructor is
// private.
class CPmsVarBind final : public IPmsVarBind
{
public:
    void destroy() override;
    IPmsVarBind* clone(int* status) const override;
    bool equals(const IPmsVarBind* other) const override;
    int set(IPmsOid* name, IPmsValue* value) override;
    int set_pair(IPmsOid* name, IPmsValue* value) override;
    void take(IPmsOid** name, IPmsValue** value) override;
    void set_oid(IPmsOid* name) override;
    void set_value(IPmsValue* value) override;
    IPmsOid* get_oid() const override { return m_name; }
    IPmsValue* get_value() const override { return m_value; }
    int get_status() const override { return m_status; }
    void set_status(int status) override { m_status = status; }

    // A new empty binding; null when memory runs out.
    static CPmsVarBind* make();

private:
    CPmsVarBind() = default;
    ~CPmsVarBind();

    IPmsOid* m_name = nullptr;
    IPmsValue* m_value = nullptr;
    int m_status = 0;
};
