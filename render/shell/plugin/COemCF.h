#pragma once
// COemCF: the class factory of the rendering plug-in's module. CreateInstance makes a plug-in
// object (COemUni3) and asks it for the interface. The reference count and LockServer's counter
// are interlocked; any thread may call.

#include "platform/objbase.h"

namespace Zqpf {

class COemCF final : public IClassFactory
{
public:
    COemCF() = default;
    COemCF(const COemCF&) = delete;
    COemCF& operator=(const COemCF&) = delete;

    // IUnknown and IClassFactory give the factory; anything else E_NOINTERFACE.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // Deletes the factory at 0.
    ULONG Release() override;
    // E_POINTER for a null `object` (cleared otherwise), CLASS_E_NOAGGREGATION with an outer
    // object, E_OUTOFMEMORY; otherwise the new object's answer for `iid`.
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    // Raises or lowers the module's lock count; S_OK.
    HRESULT LockServer(BOOL lock) override;

private:
    ~COemCF() = default;

    LONG volatile m_references = 1;
};

} // namespace Zqpf
