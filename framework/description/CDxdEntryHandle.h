#pragma once
// The handle of one entry of a compiled device description.

#include "platform/types.h"

namespace Zqpf {

// Names an entry of the description's image by its index in the entry table; index 0 names no
// entry. The reserved field is always 0. A plain value: callers copy and keep handles for as
// long as the description lives. Where a query takes a parent handle, a null pointer means the
// top level of the description.
struct CDxdEntryHandle
{
    UINT64 reserved = 0;
    DWORD index = 0;

    friend bool operator==(const CDxdEntryHandle&, const CDxdEntryHandle&) = default;
};

} // namespace Zqpf
