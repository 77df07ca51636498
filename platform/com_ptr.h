#pragma once
// CComPtr: the one owner of a COM interface pointer in the project's code.
//
// It holds one reference: the destructor and Reset release it, Attach takes over a reference
// the caller owns, Receive hands out the address an interface call fills with a new reference,
// Detach gives the reference back to the caller as the last step of success. Not thread-safe:
// one owner at a time.

#include "platform/unknwn.h"

#include <utility>

template <typename T> class CComPtr
{
public:
    CComPtr() = default;
    // Adds a reference of its own to `object` (borrowed).
    explicit CComPtr(T* object) : m_object(object)
    {
        if (m_object) m_object->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.m_object) {}
    CComPtr(CComPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~CComPtr() { Reset(); }

    // Takes over one reference that the caller owns.
    void Attach(T* object)
    {
        Reset();
        m_object = object;
    }
    T* Detach() { return std::exchange(m_object, nullptr); }
    void Reset()
    {
        if (T* object = std::exchange(m_object, nullptr)) object->Release();
    }
    // For an out-parameter of an interface call: releases the held reference first.
    T** Receive()
    {
        Reset();
        return &m_object;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};
