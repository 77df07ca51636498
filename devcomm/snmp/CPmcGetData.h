#pragma once
// The get-data client (see IPmcGetData).

#include "devcomm/snmp/CPmcSnmpClientCore.h"
#include "devcomm/snmp/IPmcGetData.h"

// Each request operation makes its own session dispatcher and ends it before it returns, so the
// client keeps no connection between requests; a walk keeps one dispatcher for all its steps.
// Made by pmc_create_get_data.
class CPmcGetData final : public IPmcGetData
{
public:
    void destroy() override;
    int set_community(const char* text) override;
    int init(const char* address, IPmcNetworkAddress::EProtocol protocol, USHORT port, int version,
             const PmcSnmpV3ParameterBlock* settings, ULONG timeout, ULONG retries, ULONG max_size) override;
    int add_oid_string(const char* oid, bool append_instance) override;
    int add_oid_string(const char* oid, const char* instance, int value) override;
    int set_data() override;
    int get_data(IPmsPduList* rows, const char* column) override;
    int get_data(char* buffer, size_t size) override;
    int get_data(int* values, size_t count) override;
    int get_data(int* value) override;
    int get_protocol_of(const char* address, IPmcNetworkAddress::EProtocol* protocol) override;

    // The target `init` made (tests look at what it was given), or null.
    const IPmsSnmpTarget* target() const { return m_core.target(); }

private:
    friend IPmcGetData* pmc_create_get_data(int* status);
    CPmcGetData() = default;
    ~CPmcGetData() override = default;

    // Sends the PDU as a request of `type` through a dispatcher of its own.
    int Exchange(int type);

    CPmcSnmpClientCore m_core;
};
