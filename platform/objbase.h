#pragma once
// The class factory through which an in-process server hands out its objects.

#include "platform/errors.h"
#include "platform/types.h"
#include "platform/unknwn.h"

struct IClassFactory : IUnknown
{
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The entry point of an in-process server.
using PLV_DLLGETCLASSOBJECT = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
