#pragma once
// The one implementation of the owning list, and its two element policies.
//
// A sentinel-headed doubly linked ring of nodes {next, previous, element} with an element count.
// The lists of the object model are made by their creation functions
// (pms_create_snmp_packet_list, pms_create_pdu_list, pmc_create_network_address_list), which
// instantiate pmc_create_owning_list for their element; the element type needs a `destroy` or a
// `release` that ends it.

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/IPmcOwningList.h"

#include <new>

template <class T> struct CPmcListNode
{
    CPmcListNode* next;
    CPmcListNode* previous;
    T* element;
};

template <class T> class IPmcListIterator
{
public:
    explicit IPmcListIterator(CPmcListNode<T>* node) : m_node(node) {}
    CPmcListNode<T>* m_node;
};

// Owns its elements: stores each as given and ends it through its own `destroy` (or `release`,
// for elements such as network addresses whose ending operation has that name).
template <class T> class CPmcDestroyPolicy final : public IPmcElementPolicy<T>
{
public:
    T* acquire(T* element) override { return element; }
    void release(T* element) override
    {
        if (!element) return;
        if constexpr (requires { element->destroy(); }) {
            element->destroy();
        } else {
            element->release();
        }
    }
};

// Borrows its elements: stores each as given and never ends one.
template <class T> class CPmcBorrowPolicy final : public IPmcElementPolicy<T>
{
public:
    T* acquire(T* element) override { return element; }
    void release(T*) override {}
};

template <class T, class Policy> class CPmcOwningList final : public IPmcOwningList<T>
{
public:
    CPmcOwningList() { m_sentinel.next = m_sentinel.previous = &m_sentinel; }
    CPmcOwningList(const CPmcOwningList&) = delete;
    CPmcOwningList& operator=(const CPmcOwningList&) = delete;
    ~CPmcOwningList() { clear(); }

    int push_front(T* element) override { return Insert(m_sentinel.next, element); }
    int push_back(T* element) override { return Insert(&m_sentinel, element); }

    void pop_front() override
    {
        if (m_count) Release(Unlink(m_sentinel.next));
    }
    void pop_back() override
    {
        if (m_count) Release(Unlink(m_sentinel.previous));
    }

    void clear() override
    {
        while (m_count) Release(Unlink(m_sentinel.next));
    }

    size_t count() const override { return m_count; }

    IPmcListIterator<T>* begin(int* status) override
    {
        auto* it = new (std::nothrow) IPmcListIterator<T>(m_sentinel.next);
        if (status) *status = it ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
        return it;
    }
    void rewind(IPmcListIterator<T>* iterator) override
    {
        if (iterator) iterator->m_node = m_sentinel.next;
    }
    void end_iteration(IPmcListIterator<T>* iterator) override { delete iterator; }
    T* current(IPmcListIterator<T>* iterator) override
    {
        if (!iterator || iterator->m_node == &m_sentinel) return nullptr;
        return iterator->m_node->element;
    }
    void advance(IPmcListIterator<T>* iterator) override
    {
        if (iterator && iterator->m_node != &m_sentinel) iterator->m_node = iterator->m_node->next;
    }
    void erase_at(IPmcListIterator<T>* iterator) override
    {
        if (!iterator || m_count == 0 || iterator->m_node == &m_sentinel) return;
        CPmcListNode<T>* node = iterator->m_node;
        iterator->m_node = node->next;
        delete Unlink(node);
    }

    IPmcElementPolicy<T>* get_policy() override { return &m_policy; }

    void destroy() override { delete this; }

private:
    int Insert(CPmcListNode<T>* before, T* element)
    {
        if (!element) return NPmcStatus::kBadArgument;
        T* stored = m_policy.acquire(element);
        if (!stored) return NPmcStatus::kNoMemory;
        auto* node = new (std::nothrow) CPmcListNode<T>{before, before->previous, stored};
        if (!node) return NPmcStatus::kNoMemory;
        before->previous->next = node;
        before->previous = node;
        ++m_count;
        return NPmcStatus::kOk;
    }

    CPmcListNode<T>* Unlink(CPmcListNode<T>* node)
    {
        node->previous->next = node->next;
        node->next->previous = node->previous;
        --m_count;
        return node;
    }

    // Ends the node and lets the policy end its element.
    void Release(CPmcListNode<T>* node)
    {
        T* element = node->element;
        delete node;
        m_policy.release(element);
    }

    CPmcListNode<T> m_sentinel{nullptr, nullptr, nullptr};
    size_t m_count = 0;
    Policy m_policy;
};

// A new empty list that owns its elements; -3 and null when memory runs out. `status` may be
// null.
template <class T> IPmcOwningList<T>* pmc_create_owning_list(int* status)
{
    auto* list = new (std::nothrow) CPmcOwningList<T, CPmcDestroyPolicy<T>>;
    if (status) *status = list ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return list;
}

// A new empty list that only borrows its elements.
template <class T> IPmcOwningList<T>* pmc_create_borrowing_list(int* status)
{
    auto* list = new (std::nothrow) CPmcOwningList<T, CPmcBorrowPolicy<T>>;
    if (status) *status = list ? NPmcStatus::kOk : NPmcStatus::kNoMemory;
    return list;
}
