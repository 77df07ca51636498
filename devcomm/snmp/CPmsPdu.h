#pragma once
// The PDU of the SNMP object model.

#include "devcomm/snmp/IPmsPdu.h"

// See IPmsPdu. Made by pms_create_pdu; its constructor is private.
class CPmsPdu final : public IPmsPdu
{
public:
    void destroy() override;
    void clear() override;
    IPmsPdu* clone(int* status) const override;
    int copy_from(const IPmsPdu* other) override;
    int copy_header(const IPmsPdu* other) override;
    bool equals(const IPmsPdu* other) const override;
    int get_type() const override { return m_type; }
    void set_type(int code) override { m_type = code; }
    IPmsVarBindList* get_varbind_list() const override { return m_list; }
    void set_varbind_list(IPmsVarBindList* list) override;
    IPmsVarBindList* take_varbind_list() override;
    int add(IPmsOid* name, IPmsValue* value) override;
    int push_back(IPmsVarBind* binding) override;
    int add_front(IPmsOid* name, IPmsValue* value) override;
    int push_front(IPmsVarBind* binding) override;
    bool pop_front_pair(IPmsOid** name, IPmsValue** value) override;
    IPmsVarBind* pop_front() override;
    int get_request_id() const override { return m_requestId; }
    int get_error_status() const override { return m_errorStatus; }
    unsigned get_error_index() const override { return m_errorIndex; }
    void set_request_id(int id) override { m_requestId = id; }
    void set_error_status(int status) override { m_errorStatus = status; }
    void set_error_index(unsigned index) override { m_errorIndex = index; }
    IPmsValue* get_time_stamp() const override { return m_timeStamp; }
    IPmsOid* get_enterprise() const override { return m_enterprise; }
    IPmsValue* take_time_stamp() override;
    IPmsOid* take_enterprise() override;
    int set_time_stamp(IPmsValue* value) override;
    int set_enterprise(IPmsValue* value) override;
    unsigned get_agent_address() const override { return m_agentAddress; }
    void set_agent_address(unsigned address) override { m_agentAddress = address; }

    // A new PDU with type -1, request id 0, error status and index 0, no list and no trap
    // fields; null when memory runs out.
    static CPmsPdu* make();

private:
    CPmsPdu() = default;
    ~CPmsPdu();
    // The list, made when the PDU has none; null when it cannot be made.
    IPmsVarBindList* List();

    int m_type = -1;
    int m_requestId = 0;
    int m_errorStatus = 0;
    unsigned m_errorIndex = 0;
    IPmsVarBindList* m_list = nullptr;
    IPmsValue* m_timeStamp = nullptr;
    IPmsOid* m_enterprise = nullptr;
    unsigned m_agentAddress = 0;
};
