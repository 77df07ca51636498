#pragma once
// CClassFactory: the class factory of the UI plug-in's module.
//
// One factory serves both classes of the module (it does not remember which was asked for).
// CreateInstance makes the UI plug-in object and asks it for the interface; when the object
// does not have it and the core is not the PostScript one (CoreDriverKind 0, or 2 while no core
// helper was published in the process), it makes the PrintTicket provider instead. So under the
// PostScript core a request for the provider fails with E_NOINTERFACE. The reference count and
// LockServer's counter are interlocked; any thread may call.

#include "platform/objbase.h"

namespace Zqpf {

class CClassFactory final : public IClassFactory
{
public:
    CClassFactory() = default;
    CClassFactory(const CClassFactory&) = delete;
    CClassFactory& operator=(const CClassFactory&) = delete;

    // IUnknown and IClassFactory.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // E_POINTER for a null `object`, CLASS_E_NOAGGREGATION with an outer object (nothing is
    // made), E_OUTOFMEMORY; otherwise the object's answer for `iid` (see above).
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    // Raises or lowers the module's lock count; S_OK.
    HRESULT LockServer(BOOL lock) override;

private:
    ~CClassFactory() = default;

    LONG volatile m_references = 1;
};

} // namespace Zqpf
