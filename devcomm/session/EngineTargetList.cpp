/*
 * Keeps an owned, growing array of targets: push_back takes a target over, and pop_back, which
 * clear and the destructor rely on, ends the last one.
 */
#include "devcomm/session/EngineTargetList.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmsSnmpTarget.h"

#include <cstring>
#include <new>

EngineTargetList* EngineTargetList::make()
{
    return new (std::nothrow) EngineTargetList;
}

EngineTargetList::~EngineTargetList()
{
    clear();
    delete[] m_items;
}

void EngineTargetList::destroy()
{
    delete this;
}

void EngineTargetList::clear()
{
    while (m_count > 0) pop_back();
}

void EngineTargetList::pop_back()
{
    if (m_count == 0) return;
    m_items[--m_count]->destroy();
}

int EngineTargetList::push_back(IPmsSnmpTarget* target)
{
    if (!target) return NPmcStatus::kOk;
    if (m_count == m_capacity) {
        // Capacity goes 4, 8, 16 and so on. The old array is freed only after the copy, so a
        // failed allocation leaves the list unchanged.
        const size_t capacity = m_capacity ? m_capacity * 2 : 4;
        auto** items = new (std::nothrow) IPmsSnmpTarget*[capacity];
        if (!items) return NPmcStatus::kNoMemory;
        if (m_count) std::memcpy(items, m_items, m_count * sizeof *items);
        delete[] m_items;
        m_items = items;
        m_capacity = capacity;
    }
    m_items[m_count++] = target;
    return NPmcStatus::kOk;
}
