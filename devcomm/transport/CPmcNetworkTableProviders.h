#pragma once
// The two sources of the network tables: the IP Helper functions of "iphlpapi.dll" and the MIB-II
// extension agent "inetmib1.dll", each a library loaded by name and bound at run time.
//
// Statuses: -10 when the library or an entry point is missing, the extension agent refuses to
// start or a table query fails; -3 when memory runs out. A walk of the extension agent whose
// answers do not come after the names asked (an agent that does not advance) fails with -10
// rather than walking for ever.

#include "devcomm/transport/IPmcNetworkTableProvider.h"

#include "platform/iphelper.h"
#include "platform/snmp_extension.h"

#include <string>

// A library loaded by name and bound by the derived class, freed when the object ends.
class CPmcDynamicLibrary
{
public:
    CPmcDynamicLibrary() = default;
    CPmcDynamicLibrary(const CPmcDynamicLibrary&) = delete;
    CPmcDynamicLibrary& operator=(const CPmcDynamicLibrary&) = delete;
    virtual ~CPmcDynamicLibrary();

    // 0 when loaded and bound (at once when it was before); -10 when the library cannot be
    // loaded; else the status of `bind`.
    int load();

protected:
    virtual const char* library_file_name() const = 0;
    virtual int bind() = 0;
    HMODULE handle() const { return m_module; }

private:
    HMODULE m_module = nullptr;
    bool m_loaded = false;
};

class CPmcIpHelperTableProvider final : public CPmcDynamicLibrary, public IPmcNetworkTableProvider
{
public:
    // `file_name` names the library, "iphlpapi.dll" unless another is given.
    explicit CPmcIpHelperTableProvider(std::string file_name = "iphlpapi.dll") : m_file(std::move(file_name)) {}

    CPmcRouteRowList* get_route_table(int* status) override;
    INT32 get_number_of_interfaces(int* status) override;
    CPmcInterfaceRowList* get_interface_table(int* status) override;
    CPmcAddressRowList* get_address_table(int* status) override;

private:
    const char* library_file_name() const override { return m_file.c_str(); }
    int bind() override;

    std::string m_file;
    LPFN_GETIPFORWARDTABLE m_get_ip_forward_table = nullptr;
    LPFN_GETNUMBEROFINTERFACES m_get_number_of_interfaces = nullptr;
    LPFN_GETIFTABLE m_get_if_table = nullptr;
    LPFN_GETIPADDRTABLE m_get_ip_addr_table = nullptr;
};

class CPmcMib2TableProvider final : public CPmcDynamicLibrary, public IPmcNetworkTableProvider
{
public:
    explicit CPmcMib2TableProvider(std::string file_name = "inetmib1.dll") : m_file(std::move(file_name)) {}

    CPmcRouteRowList* get_route_table(int* status) override;
    INT32 get_number_of_interfaces(int* status) override;
    CPmcInterfaceRowList* get_interface_table(int* status) override;
    CPmcAddressRowList* get_address_table(int* status) override;

private:
    const char* library_file_name() const override { return m_file.c_str(); }
    int bind() override;
    // Walks the columns of `indexes` (a list of the objects below ended by 14), handing each
    // row's bindings to `add_row`; 0, or the failing status.
    template <class AddRow> int walk(const int* indexes, AddRow add_row);

    std::string m_file;
    PFNSNMPEXTENSIONINIT m_init = nullptr;
    PFNSNMPEXTENSIONINITEX m_init_ex = nullptr;
    PFNSNMPEXTENSIONQUERY m_query = nullptr;
    PFNSNMPEXTENSIONTRAP m_trap = nullptr;
};
