#pragma once
// The spooler's two-call protocol for the record owners (CDriverInfo, CPrinterInfo,
// CSpoolJobInfo): ask for the size, allocate, fetch. Internal to the foundation.

#include "platform/types.h"

#include <memory>
#include <new>

namespace Zqpf::detail {

// Runs `call(buffer, size, &needed)` once without a buffer to learn the size and, when the size
// is not 0, once more with a new buffer of that size. Returns the filled buffer, or null when
// the size is 0, the allocation fails or the second call fails. Never throws. The buffer comes
// from operator new[], so it is aligned for every spooler record.
template <typename Call> std::unique_ptr<BYTE[]> FetchSpoolRecord(Call&& call) noexcept
{
    DWORD needed = 0;
    call(nullptr, 0, &needed);
    if (needed == 0) return nullptr;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer) return nullptr;
    DWORD again = 0;
    if (!call(buffer.get(), needed, &again)) return nullptr;
    return buffer;
}

} // namespace Zqpf::detail
