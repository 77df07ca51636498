#pragma once
// The reference count of a COM object that the platform makes itself (the shell's items and
// links, the file dialogs): born with one reference for its maker, deleted by the last Release.
// A class derives from it with the interfaces it implements and writes only QueryInterface and
// its own methods. One AddRef/Release pair overrides those of every interface base, so an
// object of several interfaces has one count.

#include "platform/types.h"

#include <atomic>

template <typename... Interfaces> class CPlvComObject : public Interfaces...
{
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        const ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }

protected:
    CPlvComObject() = default;
    virtual ~CPlvComObject() = default;

private:
    std::atomic<ULONG> m_refs{1};
};
