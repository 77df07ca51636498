#pragma once
// The computer's IPv4 routing, interface and address tables as rows, and the interface of a
// source of them. Addresses and masks in the rows are in host byte order.

#include "platform/types.h"

#include <cstddef>
#include <new>
#include <vector>

struct PmcRouteRow
{
    UINT32 destination = 0;
    UINT32 mask = 0;
    UINT32 next_hop = 0;
    INT32 type = 0; // as the source gives it: 3 direct, 4 indirect ...
    INT32 interface_index = 0;
};

struct PmcInterfaceRow
{
    PmcInterfaceRow() = default;
    PmcInterfaceRow(const PmcInterfaceRow&) = delete;
    PmcInterfaceRow& operator=(const PmcInterfaceRow&) = delete;
    ~PmcInterfaceRow() { delete[] description; }

    char* description = nullptr; // owned, NUL-terminated: the source's bytes
    INT32 interface_index = 0;
    INT32 interface_type = 0;
};

struct PmcAddressRow
{
    INT32 interface_index = 0;
    UINT32 mask = 0;
    INT32 broadcast = 0; // as the source gives it (the lowest bit of the broadcast address)
    UINT32 address = 0;
};

// An ordered list of owned rows.
template <class Row> class CPmcRowList
{
public:
    CPmcRowList() = default;
    CPmcRowList(const CPmcRowList&) = delete;
    CPmcRowList& operator=(const CPmcRowList&) = delete;
    virtual ~CPmcRowList() { clear(); }

    // Destroys the list and every row.
    virtual void release() { delete this; }
    virtual bool is_empty() const { return m_rows.empty(); }
    virtual size_t count() const { return m_rows.size(); }
    // Null when the index is not below the count.
    virtual Row* at(size_t index) const { return index < m_rows.size() ? m_rows[index] : nullptr; }
    virtual Row* front() const { return m_rows.empty() ? nullptr : m_rows.front(); }
    // Destroys every row, last first.
    virtual void clear()
    {
        while (!m_rows.empty()) pop_back();
    }
    virtual void pop_back()
    {
        if (m_rows.empty()) return;
        delete m_rows.back();
        m_rows.pop_back();
    }
    // Takes the row; a null row is ignored. -3 (and the row destroyed) when the list cannot grow.
    virtual int push_back(Row* row)
    {
        if (!row) return 0;
        try {
            m_rows.push_back(row);
        } catch (const std::bad_alloc&) {
            delete row;
            return -3;
        }
        return 0;
    }

private:
    std::vector<Row*> m_rows;
};

class CPmcRouteRowList final : public CPmcRowList<PmcRouteRow>
{
};
class CPmcInterfaceRowList final : public CPmcRowList<PmcInterfaceRow>
{
};
class CPmcAddressRowList final : public CPmcRowList<PmcAddressRow>
{
};

// A source of the tables. Each call reads the table anew; the caller owns every list returned
// (null with the status on failure).
class IPmcNetworkTableProvider
{
public:
    virtual ~IPmcNetworkTableProvider() = default;
    virtual CPmcRouteRowList* get_route_table(int* status) = 0;
    virtual INT32 get_number_of_interfaces(int* status) = 0;
    virtual CPmcInterfaceRowList* get_interface_table(int* status) = 0;
    virtual CPmcAddressRowList* get_address_table(int* status) = 0;
};
