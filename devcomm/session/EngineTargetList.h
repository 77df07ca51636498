#pragma once
// The engines an SNMPv3 broadcast found.

#include <cstddef>

class IPmsSnmpTarget;

// A growable array of owned user-based targets, each holding the address of a device that
// answered the engine-discovery probe and that device's engine identifier, in the order found.
// Elements are ended by their own destroy; `clear` ends them from the last to the first.
class EngineTargetList
{
public:
    // A new empty list, or null when memory is short.
    static EngineTargetList* make();
    void destroy();

    bool is_empty() const { return m_count == 0; }
    size_t size() const { return m_count; }
    // Lent; null past the end.
    IPmsSnmpTarget* at(size_t index) const { return index < m_count ? m_items[index] : nullptr; }
    IPmsSnmpTarget* front() const { return at(0); }
    void clear();
    void pop_back();
    // Takes `target`; a null one is ignored (0). -3 when the array cannot grow (the caller keeps
    // the target).
    int push_back(IPmsSnmpTarget* target);

private:
    EngineTargetList() = default;
    ~EngineTargetList();
    EngineTargetList(const EngineTargetList&) = delete;
    EngineTargetList& operator=(const EngineTargetList&) = delete;

    IPmsSnmpTarget** m_items = nullptr;
    size_t m_count = 0;
    size_t m_capacity = 0;
};
