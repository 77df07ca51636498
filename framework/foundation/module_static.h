#pragma once
// CModuleStatic<T>: a process-wide object that must outlive static destruction and yet can be
// given back when the shared object that holds it is unloaded.
//
// A log or trace call may come from another static's destructor while the statics go at exit,
// so these objects are never destroyed by static destruction. A module that is unloaded in a
// running process (a plug-in freed by its host) would then leave them behind; its unload calls
// Release, which deletes the object. Every module that links the framework statically holds its
// own copy, so a release reaches only the objects of the module that makes it.
//
// Get makes the object at the first call, on any thread (two first calls at once make one
// object); after Release the next Get makes a fresh one. Release must not race with Get: it is
// called when nothing of the module runs any more.

#include <atomic>

namespace Zqpf {

template <typename T> class CModuleStatic
{
public:
    constexpr CModuleStatic() = default;
    CModuleStatic(const CModuleStatic&) = delete;
    CModuleStatic& operator=(const CModuleStatic&) = delete;

    T& Get()
    {
        T* object = m_object.load(std::memory_order_acquire);
        if (object) return *object;
        T* made = new T();
        if (m_object.compare_exchange_strong(object, made, std::memory_order_acq_rel)) return *made;
        delete made;
        return *object;
    }

    void Release() { delete m_object.exchange(nullptr, std::memory_order_acq_rel); }

private:
    // A trivial destructor on purpose: the object stays through static destruction.
    std::atomic<T*> m_object{nullptr};
};

} // namespace Zqpf
