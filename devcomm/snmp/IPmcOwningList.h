#pragma once
// The owning list that the SNMP object model hands across its interfaces.
//
// A doubly linked list of interface pointers, walked with separate iterator objects. Its element
// policy decides what the list does with what it is given: the lists of packets (broadcast
// answers), PDUs (the rows of a walk) and network addresses (a name lookup) own their elements
// and end each through its own `destroy`; a few internal lists only borrow theirs.
//
// Iteration as the device readers do it:
//     IPmcListIterator<T>* it = list->begin(nullptr);
//     for (T* e; (e = list->current(it)) != nullptr; list->advance(it)) use(e);
//     list->end_iteration(it);
//
// An iterator stays valid while its element is in the list; removing that element through
// another iterator or pop_front/pop_back/clear leaves it dangling. No lock: a list is used by
// one thread at a time.

#include <cstddef>

// What a list does with its elements: `acquire` gives the pointer to store for an element it is
// handed (null refuses the element); `release` ends an element the list lets go of.
template <class T> class IPmcElementPolicy
{
public:
    virtual T* acquire(T* element) = 0;
    virtual void release(T* element) = 0;

protected:
    ~IPmcElementPolicy() = default;
};

// A position in one list; made by `begin`, ended by `end_iteration`. Opaque to callers.
template <class T> class IPmcListIterator;

template <class T> class IPmcOwningList
{
public:
    // Inserts `element` before the first one. 0; -2 for a null element; -3 when the policy
    // refuses it or memory runs out, the list then unchanged and the element still the caller's.
    // On success the list owns the element (as its policy says).
    virtual int push_front(T* element) = 0;
    // The same at the end.
    virtual int push_back(T* element) = 0;
    // Unlink the first (last) element and release it; nothing for an empty list.
    virtual void pop_front() = 0;
    virtual void pop_back() = 0;
    // Releases every element, first to last.
    virtual void clear() = 0;
    virtual size_t count() const = 0;

    // A new iterator on the first element (at the end for an empty list), with status 0; -3 and
    // null when memory runs out. `status` may be null.
    virtual IPmcListIterator<T>* begin(int* status) = 0;
    // Back on the first element; a null iterator is ignored.
    virtual void rewind(IPmcListIterator<T>* iterator) = 0;
    // Ends the iterator; null is ignored.
    virtual void end_iteration(IPmcListIterator<T>* iterator) = 0;
    // The element at the iterator, still the list's; null at the end or for a null iterator.
    virtual T* current(IPmcListIterator<T>* iterator) = 0;
    // To the next element; nothing at the end or for a null iterator.
    virtual void advance(IPmcListIterator<T>* iterator) = 0;
    // Unlinks the element at the iterator without releasing it (the caller takes it over,
    // usually after `current`) and moves the iterator to the next one. Nothing at the end, for
    // an empty list or a null iterator.
    virtual void erase_at(IPmcListIterator<T>* iterator) = 0;

    // The list's element policy, owned by the list.
    virtual IPmcElementPolicy<T>* get_policy() = 0;

    // Releases every element and ends the list.
    virtual void destroy() = 0;

protected:
    ~IPmcOwningList() = default;
};
