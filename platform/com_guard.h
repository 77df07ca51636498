#pragma once
// The guard around the body of a COM method: no exception crosses an interface. Running out of
// memory becomes E_OUTOFMEMORY; anything else that escapes (a description that cannot be read,
// a bug) becomes E_FAIL.

#include "platform/errors.h"
#include "platform/types.h"

#include <new>

template <typename Body> HRESULT PlvGuardHresult(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}
