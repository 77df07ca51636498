#pragma once
// IUnknown: the base of every COM interface that crosses between the print core and the
// driver's plug-ins (the core's helper interfaces, the plug-in objects).
//
// An object counts its references: AddRef and Release answer the new count, and the last
// Release frees the object. QueryInterface hands out another interface of the same object
// with one more reference, or answers E_NOINTERFACE and sets *object to null. No method throws.

#include "platform/errors.h"
#include "platform/types.h"

struct IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are freed by their last Release, never through an interface pointer.
    ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
