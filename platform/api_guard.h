#pragma once
// The one guard around the body of every exported platform call: no exception crosses it.
// Running out of memory becomes the out-of-memory code; anything else that escapes (a bug) the
// generic failure code. Platform code only.

#include "platform/errors.h"
#include "platform/types.h"

#include <new>

// For calls that answer a Win32 error code (LONG or DWORD).
template <typename Result, typename Body> Result PlvGuardStatus(Body&& body) noexcept
{
    try {
        return static_cast<Result>(body());
    } catch (const std::bad_alloc&) {
        return static_cast<Result>(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        return static_cast<Result>(ERROR_INVALID_FUNCTION);
    }
}

// For calls that answer a value and report failures through SetLastError; `failed` is the
// value that means failure (FALSE, a null handle, 0).
template <typename Result, typename Body> Result PlvGuardLastError(Result failed, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failed;
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return failed;
    }
}
